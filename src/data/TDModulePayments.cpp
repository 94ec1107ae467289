#include "TDModule.h"

#include "TSalesHelpers.h"
#include "TSqlRunner.h"

#include <algorithm>

// Payments into a client's deposit and their reads. A payment and its credit to the deposit are
// written in one transaction.

using namespace TSales;

namespace {

TPayment ReadPayment(const TSqlRow &ARow)
{
    TPayment payment;
    payment.Id = ARow.Int("ID");
    payment.ClientId = ARow.Int("ID_CLIENT");
    payment.ClientName
        = PersonName(ARow.Str("LAST_NAME"), ARow.Str("FIRST_NAME"), ARow.Str("MIDDLE_NAME"));
    payment.Summa = ARow.Money("SUMMA");
    payment.PayTime = ARow.DateTime("CREATED_TIME");
    payment.ManagerId = ARow.Int("CREATED_BY");
    payment.Comments = ARow.Str("COMMENTS");
    payment.ReversedId = ARow.Int("ID_REVERSED");
    payment.ReversalId = ARow.Int("REVERSAL_ID");
    return payment;
}

const QStringList SelectPayments = {
    "SELECT PAYMENTS.*, CLIENTS.FIRST_NAME, " + TSqlRunner::MoneyColumn("PAYMENTS.SUMMA") + ", ",
    "  CLIENTS.LAST_NAME, CLIENTS.MIDDLE_NAME, ",
    "  (SELECT R.ID FROM PAYMENTS R WHERE R.ID_REVERSED = PAYMENTS.ID) AS REVERSAL_ID ",
    " FROM PAYMENTS, CLIENTS",
};

} // namespace

int TDModule::AddPayment(PPayment APayment)
{
    if (!APayment)
        return RefuseWrite(TWriteFailure::TReason::Database, TWriteFailure::DatabaseText());
    const QDateTime now = Now();
    int paymentId = 0;
    const bool ok = RunWrite([&] {
        // The client's row first: a payment that has to wait for another desk's change of the
        // same deposit has done nothing else yet, and no other desk can change the row between
        // the start of the transaction and its lock but in that one statement (a change there
        // is a conflict, and the payment is run again).
        ChangeDeposit(FSql, CreditDeposit, APayment->ClientId, APayment->Summa);
        const int id = FSql.InsertReturningId(
            {"INSERT INTO PAYMENTS ", "(ID_CLIENT, SUMMA, CREATED_BY, ", " COMMENTS, CREATED_TIME)",
             "VALUES (:clientId_, :summa_, :managerId_, ", " :comment_, :created_time_)",
             "RETURNING ID"},
            {{"clientId_", APayment->ClientId},
             {"summa_", APayment->Summa.ToSqlValue()},
             {"managerId_", CurrentUser.Id},
             {"comment_", APayment->Comments},
             {"created_time_", now}});
        WriteLog(CurrentUser.Id, APayment->ClientId, TActionLog::Payment, id, 0,
                 QVariant::fromValue(APayment->Summa), APayment->Comments, now);
        paymentId = id;
    });
    return ok ? paymentId : 0;
}

bool TDModule::UpdatePayment(PPayment)
{
    // A payment is never changed once written.
    return RefuseWrite(TWriteFailure::TReason::Constraint,
                       QStringLiteral("Записанный платёж не изменяется."));
}

TPayment TDModule::GetPaymentById(int APaymentId)
{
    TPayment result;
    bool found = false;
    FSql.Select(SelectPayments
                    + QStringList{" WHERE (PAYMENTS.ID = :paymentId_) ",
                                  "   AND (PAYMENTS.ID_CLIENT = CLIENTS.ID) "},
                {{"paymentId_", APaymentId}}, [&](const TSqlRow &row) {
                    if (found)
                        return;
                    found = true;
                    result = ReadPayment(row);
                });
    return result;
}

QStringList TDModule::PaymentListStatement(const TSqlFilter &AFilter)
{
    QStringList lines = SelectPayments;
    lines << " WHERE (PAYMENTS.ID_CLIENT = CLIENTS.ID) ";
    if (!AFilter.IsEmpty())
        lines << AFilter.Line();
    return lines;
}

TPaymentList TDModule::GetPaymentList(const TSqlFilter &AFilter)
{
    TPaymentList result;
    FSql.Select(PaymentListStatement(AFilter), AFilter.IsEmpty() ? TSqlParams() : AFilter.Values,
                [&](const TSqlRow &row) { result << ReadPayment(row); });
    // Ordered here, by the moment and then the id, rather than by the database: its sort carries
    // every selected column at its declared width (the comments alone take 8000 bytes a row),
    // which made the read of every payment three times slower than the read itself.
    std::stable_sort(result.begin(), result.end(), [](const TPayment &A, const TPayment &B) {
        return A.PayTime != B.PayTime ? A.PayTime < B.PayTime : A.Id < B.Id;
    });
    return result;
}
