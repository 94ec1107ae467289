/*
 * Writes and reads the rows of the ACTION_LOG table. AddToDBLog fills in the logged-in user and
 * the client's id, then hands over to WriteLog. WriteLog turns zero ids into NULLs, keeps an
 * amount only when it is a TMoney, and inserts one row through FSql. GetActionLog lets only an
 * administrator read the journal. ReadActionLog joins user and client names onto each row and
 * returns the entries newest first.
 */
#include "TDModule.h"

#include "TActionLog.h"
#include "TDbError.h"
#include "TSalesHelpers.h"
#include "TSqlRunner.h"

// The journal of actions: its rows are written by the operations themselves, inside their own
// transactions, and read by the journal window.

namespace {

// One INSERT statement, split into pieces for FSql.Exec; WriteLog binds each :name_ placeholder.
const QStringList InsertLogRow = {
    "INSERT INTO ACTION_LOG ",
    "(ACTION_TIME, ID_USER, ID_CLIENT, ACTION_TYPE, ",
    " PARAM1, PARAM2, AMOUNT, DETAILS) ",
    "VALUES (:time_, :userId_, :clientId_, :action_, ",
    " :param1_, :param2_, :amount_, :details_)",
};

// An id of zero or below means "none" and is stored as a typed NULL int. So a call with no client
// writes NULL into ID_CLIENT, not 0.
QVariant IdOrNull(int AId)
{
    return AId > 0 ? QVariant(AId) : QVariant(QMetaType::fromType<int>());
}

} // namespace

void TDModule::AddToDBLog(PClient AClient, int AActionType, int AParam1, int AParam2,
                          TMoney AParamMoney, const QString &AText)
{
    // A null client is passed on as 0, which IdOrNull then turns into NULL; no time is given, so
    // WriteLog gets its default.
    WriteLog(CurrentUser.Id, AClient ? AClient->Id : 0, AActionType, AParam1, AParam2,
             QVariant::fromValue(AParamMoney), AText);
}

void TDModule::WriteLog(int AUserId, int AClientId, int AActionType, int AParam1, int AParam2,
                        const QVariant &AAmount, const QString &AText, const QDateTime &ATime)
{
    // Only a variant holding a TMoney yields an amount. Anything else becomes a NULL double, such
    // as the empty QVariant that LogCatalogueWrite sends for rooms, and ReadActionLog later
    // reports that row with HasAmount false.
    const QVariant amount = AAmount.metaType() == QMetaType::fromType<TMoney>()
                                ? AAmount.value<TMoney>().ToSqlValue()
                                : QVariant(QMetaType::fromType<double>());
    // An invalid ATime is replaced by Now(). The details have their whitespace collapsed and are
    // cut to TActionLog::DetailsLength characters.
    FSql.Exec(InsertLogRow, {{"time_", ATime.isValid() ? ATime : Now()},
                             {"userId_", IdOrNull(AUserId)},
                             {"clientId_", IdOrNull(AClientId)},
                             {"action_", AActionType},
                             {"param1_", IdOrNull(AParam1)},
                             {"param2_", IdOrNull(AParam2)},
                             {"amount_", amount},
                             {"details_", AText.simplified().left(TActionLog::DetailsLength)}});
}

TActionLogList TDModule::GetActionLog(const TSqlFilter &AFilter)
{
    // The journal tells who did what: an administrator's reading, checked against the stored
    // role of the operator logged in.
    if (!CurrentUserIsAdministrator())
        throw TDbError(QStringLiteral("Журнал действий доступен только администратору"));
    return ReadActionLog(AFilter);
}

TActionLogList TDModule::ReadActionLog(const TSqlFilter &AFilter)
{
    TActionLogList result;
    // The LEFT JOINs keep rows whose user or client is NULL or missing, with empty names. The (1 =
    // 1) lets AFilter.Line() be appended as it is, and rows with the same time are ordered by ID,
    // newest first.
    FSql.Select({"SELECT L.*, ", TSqlRunner::MoneyColumn("L.AMOUNT"),
                 ", U.LOGIN, U.LAST_NAME AS U_LAST, U.FIRST_NAME AS U_FIRST, ",
                 "  U.MIDDLE_NAME AS U_MIDDLE, C.LAST_NAME AS C_LAST, C.FIRST_NAME AS C_FIRST, ",
                 "  C.MIDDLE_NAME AS C_MIDDLE", " FROM ACTION_LOG L",
                 " LEFT JOIN USERS U ON U.ID = L.ID_USER",
                 " LEFT JOIN CLIENTS C ON C.ID = L.ID_CLIENT", " WHERE (1 = 1) ", AFilter.Line(),
                 " ORDER BY L.ACTION_TIME DESC, L.ID DESC"},
                AFilter.Values, [&](const TSqlRow &ARow) {
                    TActionLogEntry entry;
                    entry.Id = ARow.Int("ID");
                    entry.Time = ARow.DateTime("ACTION_TIME");
                    entry.UserId = ARow.Int("ID_USER");
                    entry.UserName
                        = PersonName(ARow.Str("U_LAST"), ARow.Str("U_FIRST"), ARow.Str("U_MIDDLE"));
                    // A user with no stored name parts is shown by login instead.
                    if (entry.UserName.isEmpty())
                        entry.UserName = ARow.Str("LOGIN");
                    entry.ClientId = ARow.Int("ID_CLIENT");
                    entry.ClientName
                        = PersonName(ARow.Str("C_LAST"), ARow.Str("C_FIRST"), ARow.Str("C_MIDDLE"));
                    entry.Action = ARow.Int("ACTION_TYPE");
                    entry.Param1 = ARow.Int("PARAM1");
                    entry.Param2 = ARow.Int("PARAM2");
                    // HasAmount tells a NULL amount apart from a zero one, because Amount is read
                    // either way.
                    entry.HasAmount = !ARow.IsNull("AMOUNT");
                    entry.Amount = ARow.Money("AMOUNT");
                    entry.Details = ARow.Str("DETAILS");
                    result << entry;
                });
    return result;
}
