/*
 * Helpers for the sales operations: storing moments as nullable values, changing a client's
 * deposit with an UPDATE that returns the new balance, and checking that a referenced row exists.
 * Each check throws TWriteRefused when it fails, so the caller's operation stops at that point.
 */
#include "TSalesHelpers.h"

#include "TDbError.h"
#include "TSqlRunner.h"

namespace TSales {

QVariant Moment(const QDateTime &AValue)
{
    // A typed null QVariant makes an invalid moment reach the column as NULL.
    return AValue.isValid() ? QVariant(AValue) : QVariant(QMetaType::fromType<QDateTime>());
}

// The amount is subtracted here and added in CreditDeposit; RETURNING hands back the balance after
// the change.
const QStringList ChargeDeposit = {
    "UPDATE CLIENTS ",
    "SET SUMMA = SUMMA - :summa_ ",
    "WHERE ID = :clientId_",
    "RETURNING ID, " + TSqlRunner::MoneyColumn("SUMMA"),
};

const QStringList CreditDeposit = {
    "UPDATE CLIENTS ",
    "SET SUMMA = SUMMA + :summa_ ",
    "WHERE ID = :clientId_",
    "RETURNING ID, " + TSqlRunner::MoneyColumn("SUMMA"),
};

TMoney ChangeDeposit(const TSqlRunner &ASql, const QStringList &AStatement, int AClientId,
                     TMoney AAmount)
{
    bool found = false;
    bool inRange = true;
    TMoney balance;
    // When no client row matches, the callback does not set found, so the refusal below follows.
    ASql.ExecReturning(AStatement, {{"summa_", AAmount.ToSqlValue()}, {"clientId_", AClientId}},
                       [&](const TSqlRow &ARow) {
                           found = !ARow.IsNull("ID");
                           // The column holds more than the amounts that can be read back.
                           try {
                               balance = ARow.Money("SUMMA");
                           } catch (const TDbError &) {
                               inRange = false;
                           }
                       });
    if (!found)
        throw TWriteRefused(TWriteRefused::TKind::RecordGone,
                            TWriteFailure::GoneText(TWriteFailure::TRecord::Client));
    // The balance was changed but cannot be read back, so the operation is refused rather than
    // returning a wrong balance.
    if (!inRange)
        throw TWriteRefused(TWriteRefused::TKind::Amount,
                            QStringLiteral("Остаток на счёте клиента вышел бы за допустимые "
                                           "пределы."));
    return balance;
}

void RequireRow(const TSqlRunner &ASql, const char *ATable, int AId, TWriteFailure::TRecord ARecord,
                bool ALiveOnly)
{
    bool found = false;
    // The table name is one of the program's own.
    QString sql = QStringLiteral("SELECT 1 FROM %1 WHERE ID = :id_").arg(QLatin1String(ATable));
    // COALESCE counts a NULL IS_DELETED as a live row.
    if (ALiveOnly)
        sql += QStringLiteral(" AND COALESCE(IS_DELETED, 0) = 0");
    // Any returned row sets found; no row means the record is gone.
    ASql.Select({sql}, {{"id_", AId}}, [&](const TSqlRow &) { found = true; });
    if (!found)
        throw TWriteRefused(TWriteRefused::TKind::RecordGone, TWriteFailure::GoneText(ARecord));
}

int CatalogueUses(const TSqlRunner &ASql, int AServiceId)
{
    int uses = 0;
    bool found = false;
    ASql.Select({"SELECT COUNT_INIT FROM SERVICES WHERE ID = :id_"}, {{"id_", AServiceId}},
                [&](const TSqlRow &ARow) {
                    uses = ARow.Int("COUNT_INIT");
                    found = true;
                });
    // found tells a missing service apart from COUNT_INIT 0, which means unlimited uses.
    if (!found)
        throw TWriteRefused(TWriteRefused::TKind::RecordGone,
                            TWriteFailure::GoneText(TWriteFailure::TRecord::Service));
    return uses;
}

} // namespace TSales
