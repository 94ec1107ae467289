/*
 * Reads and writes client records in CLIENTS. AddClient and UpdateClient start from the same
 * parameter set built by ClientParams, add their own audit fields, and run the statement together
 * with its journal entry inside one RunWrite call. GetClientById and GetClientList skip rows
 * marked deleted and turn each row into a TClient through ReadClient, so both select the money
 * column that ReadClient reads.
 */
#include "TDModule.h"

#include "TDbError.h"
#include "TSqlRunner.h"

#include <exception>

// Client records.

namespace {

// An empty date of the editor is stored as 1 January 1900, so it reads back as a date.
QDate ClientDate(const QDate &ADate)
{
    // An invalid date and any date before year 1 both become 1900-01-01; every other valid date
    // passes through unchanged.
    if (!ADate.isValid() || ADate < QDate(1, 1, 1))
        return QDate(1900, 1, 1);
    return ADate;
}

// The values that AddClient and UpdateClient write alike.
TSqlParams ClientParams(const TClient &AClient)
{
    // The keys must match the placeholders of both the INSERT in AddClient and the UPDATE in
    // UpdateClient. The two dates go through ClientDate, and the flag is written as 1 or 0.
    return {
        {QStringLiteral("lastName_"), AClient.LastName},
        {QStringLiteral("firstName_"), AClient.FirstName},
        {QStringLiteral("middleName_"), AClient.MiddleName},
        {QStringLiteral("phone_"), AClient.Phone},
        {QStringLiteral("email_"), AClient.Email},
        {QStringLiteral("birthday_"), ClientDate(AClient.Bithday)},
        {QStringLiteral("gender_"), AClient.Gender},
        {QStringLiteral("address_"), AClient.Address},
        {QStringLiteral("ps_number_"), AClient.PassportNumber},
        {QStringLiteral("ps_date_"), ClientDate(AClient.PassportDate)},
        {QStringLiteral("ps_issue_"), AClient.PassportIssue},
        {QStringLiteral("comments_"), AClient.Comments},
        {QStringLiteral("isActive_"), AClient.IsActive ? 1 : 0},
    };
}

// Reads columns by name, so the select must include every column listed here. It must also include
// the MoneyColumn("SUMMA") text that Money("SUMMA") reads; both callers add it beside CLIENTS.*.
TClient ReadClient(const TSqlRow &ARow)
{
    TClient client;
    client.Id = ARow.Int("ID");
    client.LastName = ARow.Str("LAST_NAME");
    client.FirstName = ARow.Str("FIRST_NAME");
    client.MiddleName = ARow.Str("MIDDLE_NAME");
    client.Phone = ARow.Str("PHONE");
    client.Email = ARow.Str("EMAIL");
    client.Bithday = ARow.Date("BIRTHDAY");
    client.Gender = ARow.Int("GENDER");
    client.Address = ARow.Str("ADDRESS");
    client.PassportNumber = ARow.Str("PASSPORT_NUMBER");
    client.PassportDate = ARow.Date("PASSPORT_DATE");
    client.PassportIssue = ARow.Str("PASSPORT_ISSUE");
    client.Comments = ARow.Str("COMMENTS");
    client.IsActive = ARow.Flag("IS_ACTIVE");
    client.Summa = ARow.Money("SUMMA");
    return client;
}

} // namespace

int TDModule::AddClient(PClient AClient)
{
    // A null client is refused before any statement runs, and the result of RefuseWrite is
    // returned as the id.
    if (!AClient)
        return RefuseWrite(TWriteFailure::TReason::Database, TWriteFailure::DatabaseText());
    TSqlParams params = ClientParams(*AClient);
    // Only the insert carries the creation time and user; UpdateClient adds its own update time
    // and user.
    params << qMakePair(QStringLiteral("createdTime_"), QVariant(Now()))
           << qMakePair(QStringLiteral("createdBy_"), QVariant(CurrentUser.Id));
    int id = 0;
    const bool ok = RunWrite([&] {
        id = FSql.InsertReturningId(
            {"INSERT INTO CLIENTS ", "(LAST_NAME, FIRST_NAME, MIDDLE_NAME, ",
             "PHONE, EMAIL, BIRTHDAY, ", "GENDER, ADDRESS, PASSPORT_NUMBER, ",
             "PASSPORT_DATE, PASSPORT_ISSUE, COMMENTS, ", "IS_ACTIVE, CREATED_TIME, CREATED_BY) ",
             "VALUES (:lastName_, :firstName_, :middleName_, ", ":phone_, :email_, :birthday_, ",
             ":gender_, :address_, :ps_number_, ", ":ps_date_, :ps_issue_, :comments_, ",
             ":isActive_, :createdTime_, :createdBy_)", " RETURNING ID"},
            params);
        // The journal entry comes after the insert because it needs the new id, which it uses both
        // as the client and as the object.
        WriteLog(CurrentUser.Id, id, TActionLog::ClientCreated, id, 0, QVariant(),
                 PersonName(AClient->LastName, AClient->FirstName, AClient->MiddleName));
    });
    // A failed write returns 0 even if the insert had already produced an id.
    return ok ? id : 0;
}

bool TDModule::UpdateClient(PClient AClient)
{
    if (!AClient)
        return RefuseWrite(TWriteFailure::TReason::Database, TWriteFailure::DatabaseText());
    TSqlParams params = ClientParams(*AClient);
    params << qMakePair(QStringLiteral("updatedTime_"), QVariant(Now()))
           << qMakePair(QStringLiteral("updatedBy_"), QVariant(CurrentUser.Id))
           << qMakePair(QStringLiteral("clientId_"), QVariant(AClient->Id));
    return RunWrite([&] {
        const int changed = FSql.Exec(
            {"UPDATE CLIENTS SET ", "LAST_NAME = :lastName_, ", "FIRST_NAME = :firstName_, ",
             "MIDDLE_NAME = :middleName_, ", "PHONE = :phone_, ", "EMAIL = :email_, ",
             "BIRTHDAY = :birthday_, ", "GENDER = :gender_, ", "ADDRESS = :address_, ",
             "PASSPORT_NUMBER = :ps_number_, ", "PASSPORT_DATE = :ps_date_, ",
             "PASSPORT_ISSUE = :ps_issue_, ", "COMMENTS = :comments_, ", "IS_ACTIVE = :isActive_, ",
             "UPDATED_TIME = :updatedTime_, ", "UPDATED_BY = :updatedBy_ ",
             "WHERE ID = :clientId_"},
            params);
        // No changed row means no client has that ID. Throwing here skips the journal entry and
        // turns the whole write into a RecordGone refusal.
        if (changed == 0)
            throw TWriteRefused(TWriteRefused::TKind::RecordGone,
                                TWriteFailure::GoneText(TWriteFailure::TRecord::Client));
        WriteLog(CurrentUser.Id, AClient->Id, TActionLog::ClientChanged, AClient->Id, 0, QVariant(),
                 PersonName(AClient->LastName, AClient->FirstName, AClient->MiddleName));
    });
}

TClient TDModule::GetClientById(int AClientId)
{
    TClient result;
    // An Id of 0 tells the caller that no live client has this id.
    result.Id = 0;
    FSql.Select({"SELECT CLIENTS.*, " + TSqlRunner::MoneyColumn("SUMMA"), " FROM CLIENTS",
                 " WHERE IS_DELETED=0 ", "   AND ID = :clientId_"},
                {{"clientId_", AClientId}}, [&](const TSqlRow &ARow) {
                    // Only the first row is taken, so a second match could not overwrite it.
                    if (result.Id == 0)
                        result = ReadClient(ARow);
                });
    return result;
}

TClientList TDModule::GetClientList(bool AActiveOnly, const TSqlFilter &AFilter)
{
    TClientList result;
    QStringList lines{"SELECT CLIENTS.*, " + TSqlRunner::MoneyColumn("SUMMA"), " FROM CLIENTS",
                      " WHERE (IS_DELETED = 0) "};
    if (AActiveOnly)
        lines << " AND (IS_ACTIVE > 0)";
    // The filter text is appended straight after the WHERE clause, so it must start with AND or be
    // empty; its values are bound from AFilter.Values.
    lines << AFilter.Line();
    lines << " ORDER BY LAST_NAME, FIRST_NAME, MIDDLE_NAME";
    FSql.Select(lines, AFilter.Values,
                [&](const TSqlRow &ARow) { result.append(ReadClient(ARow)); });
    return result;
}
