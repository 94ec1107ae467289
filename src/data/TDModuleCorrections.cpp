/*
 * Freezes memberships, reverses payments, returns purchases, and checks stored deposits against
 * the money rows. A freeze moves the STOP_TIME of each usable entitlement later by its length and
 * records which rows it moved, so EndFreeze can move exactly those rows back by the days left
 * unused. Each write runs in a RunWrite lambda that locks the row it acts on with WITH LOCK,
 * checks it, and throws TWriteRefused to refuse. The checks and the return info read several
 * selects inside one TransactionOrThrow so that they all see the same state. FreezeClient also
 * sets FLastFreezeOverLimit, so a caller can tell a refusal that an administrator may confirm.
 */
#include "TDModule.h"

#include "TDbError.h"
#include "TKnownOptions.h"
#include "TSalesHelpers.h"
#include "TSqlRunner.h"

#include <algorithm>

// Freezes of memberships, reversals of payments, returns of purchases and the proof of every
// balance. Each write runs in one transaction with its journal row.

using namespace TSales;

namespace {

// Every message and journal text shows days in dd.MM.yyyy.
QString DayText(const QDate &ADay)
{
    return ADay.toString(QStringLiteral("dd.MM.yyyy"));
}

// Throws out of the surrounding RunWrite lambda, so nothing after the call runs and RunWrite
// reports a Constraint refusal with this text.
[[noreturn]] void Refuse(const QString &AText)
{
    throw TWriteRefused(TWriteRefused::TKind::Constraint, AText);
}

TFreeze ReadFreeze(const TSqlRow &ARow)
{
    TFreeze freeze;
    freeze.Id = ARow.Int("ID");
    freeze.ClientId = ARow.Int("ID_CLIENT");
    freeze.FirstDay = ARow.Date("FIRST_DAY");
    freeze.LastDay = ARow.Date("LAST_DAY");
    freeze.Reason = ARow.Str("REASON");
    freeze.CreatedBy = ARow.Int("CREATED_BY");
    freeze.CreatedTime = ARow.DateTime("CREATED_TIME");
    freeze.EndedBy = ARow.Int("ENDED_BY");
    freeze.EndedTime = ARow.DateTime("ENDED_TIME");
    return freeze;
}

// The days of AFirst..ALast that fall within AFrom..ATo.
int OverlapDays(const QDate &AFirst, const QDate &ALast, const QDate &AFrom, const QDate &ATo)
{
    const QDate first = std::max(AFirst, AFrom);
    const QDate last = std::min(ALast, ATo);
    // Both ranges are inclusive. With a freeze from day 10 to day 20 and a window from day 15
    // onward, first is 15 and last is 20, giving 5 + 1 = 6 days. Disjoint ranges give 0.
    return first <= last ? int(first.daysTo(last)) + 1 : 0;
}

// A purchase row as a return and its checks see it.
struct TPurchaseRow
{
    // Stays false when no row has the id; every other field then keeps its default.
    bool Found = false;
    int ClientId = 0;
    int ServiceId = 0;
    int PacketId = 0;
    int PacketPurchaseId = 0;
    bool IsReturned = false;
    TMoney Summa;
    QString Name;
};

TPurchaseRow ReadPurchaseRow(const TSqlRunner &ASql, int AClientLinkId, bool ALock)
{
    TPurchaseRow row;
    QStringList lines
        = {"SELECT ID_CLIENT, ID_SERVICE, ID_PACKET, ID_PACKET_PURCHASE, RETURN_TIME,",
           " " + TSqlRunner::MoneyColumn("SUMMA"), " FROM CLIENT_SERVICE WHERE ID = :id_"};
    // ReturnPurchase locks the row until its transaction ends, while GetPurchaseReturnInfo only
    // reads it.
    if (ALock)
        lines << " WITH LOCK";
    ASql.Select(lines, {{"id_", AClientLinkId}}, [&](const TSqlRow &ARow) {
        row.Found = true;
        row.ClientId = ARow.Int("ID_CLIENT");
        row.ServiceId = ARow.Int("ID_SERVICE");
        row.PacketId = ARow.Int("ID_PACKET");
        row.PacketPurchaseId = ARow.Int("ID_PACKET_PURCHASE");
        row.IsReturned = !ARow.IsNull("RETURN_TIME");
        // A null exact amount reads as the default TMoney instead of being converted.
        row.Summa = ARow.IsNull("SUMMA_EXACT") ? TMoney() : ARow.Money("SUMMA");
    });
    if (!row.Found)
        return row;
    // A row with no service and a packet id is a packet purchase, so its name comes from PACKETS.
    // Any other row is named from SERVICES.
    const bool isPacket = row.ServiceId == 0 && row.PacketId > 0;
    ASql.Select({isPacket ? "SELECT NAME FROM PACKETS WHERE ID = :id_"
                          : "SELECT NAME FROM SERVICES WHERE ID = :id_"},
                {{"id_", isPacket ? row.PacketId : row.ServiceId}},
                [&](const TSqlRow &ARow) { row.Name = ARow.Str("NAME"); });
    return row;
}

// Whether a use was taken of the purchase row or, for a packet, of any of its services.
bool PurchaseUsed(const TSqlRunner &ASql, int AClientLinkId)
{
    bool used = false;
    // Matches the purchase row and the service rows a packet purchase gave. A null COUNT_USED
    // counts as 0, and FIRST 1 stops at the first use found.
    ASql.Select({"SELECT FIRST 1 1 AS X FROM CLIENT_SERVICE",
                 " WHERE (ID = :id_ OR ID_PACKET_PURCHASE = :id_) AND COALESCE(COUNT_USED, 0) > 0"},
                {{"id_", AClientLinkId}}, [&](const TSqlRow &) { used = true; });
    return used;
}

} // namespace

QString FrozenUntilText(const QDate &ALastDay)
{
    return QStringLiteral("Абонементы клиента заморожены до %1.").arg(DayText(ALastDay));
}

QString PaymentNote(const TPayment &APayment)
{
    // A row that is itself a reversal (ReversedId) is checked first. The second form is for an
    // original that was reversed, and trimmed drops the trailing space when it has no comments.
    if (APayment.ReversedId > 0)
        return QStringLiteral("Сторно платежа № %1: %2")
            .arg(APayment.ReversedId)
            .arg(APayment.Comments);
    if (APayment.ReversalId > 0)
        return QStringLiteral("[сторнирован, сторно № %1] %2")
            .arg(APayment.ReversalId)
            .arg(APayment.Comments)
            .trimmed();
    return APayment.Comments;
}

QString SaleNote(const TSale &ASale)
{
    // An invalid ReturnTime means the sale was not returned, so only its comments show.
    if (!ASale.ReturnTime.isValid())
        return ASale.Comments;
    QString text = QStringLiteral("[возврат %1: %2")
                       .arg(DayText(ASale.ReturnTime.date()), ASale.ReturnSumma.ToDisplayString());
    // The reason is added only when there is one; the bracket closes after it and the comments
    // follow.
    if (!ASale.ReturnReason.isEmpty())
        text += QStringLiteral(", ") + ASale.ReturnReason;
    return (text + QStringLiteral("] ") + ASale.Comments).trimmed();
}

// --- Freezes ---------------------------------------------------------------------------------

TFreezeEntitlementList TDModule::GetFreezableEntitlements(int AClientId, const QDate &AFirstDay)
{
    // Only entitlements still running after the later of now and the start of the first day are
    // extended. One that ends before the freeze starts is left alone, and a NULL STOP_TIME never
    // matches the comparison.
    const QDateTime from = std::max(Now(), AFirstDay.startOfDay());
    TFreezeEntitlementList result;
    // Returned rows and rows with no uses left are excluded, while COUNT_INIT 0 counts as
    // unlimited. There is no ID_PACKET filter, so service rows given by a packet are listed too.
    // The two LEFT JOINs name a service row from SERVICES and a packet row from PACKETS.
    FSql.Select(
        {"SELECT S.ID, S.ID_SERVICE, S.ID_PACKET, S.STOP_TIME,",
         " COALESCE(V.NAME, K.NAME) AS ITEM_NAME", " FROM CLIENT_SERVICE S",
         " LEFT JOIN SERVICES V ON V.ID = S.ID_SERVICE AND S.ID_SERVICE > 0",
         " LEFT JOIN PACKETS K ON K.ID = S.ID_PACKET AND COALESCE(S.ID_SERVICE, 0) = 0",
         " WHERE S.ID_CLIENT = :clientId_", "   AND S.STOP_TIME > :from_",
         "   AND S.RETURN_TIME IS NULL",
         "   AND (COALESCE(S.COUNT_INIT, 0) = 0 OR S.COUNT_INIT > COALESCE(S.COUNT_USED, 0))",
         " ORDER BY S.STOP_TIME, S.ID"},
        {{"clientId_", AClientId}, {"from_", from}}, [&](const TSqlRow &ARow) {
            TFreezeEntitlement item;
            item.ClientLinkId = ARow.Int("ID");
            item.IsPacket = ARow.Int("ID_SERVICE") == 0 && ARow.Int("ID_PACKET") > 0;
            item.Name = ARow.Str("ITEM_NAME");
            item.StopTime = ARow.DateTime("STOP_TIME");
            result << item;
        });
    return result;
}

int TDModule::GetFreezeDaysPerYear()
{
    // Turns the stored option text into a day count; FreezeClient treats 0 or less as no limit.
    return FindKnownOption(TFreezeLimit::OptionName)->ValueOf(GetOption(TFreezeLimit::OptionName));
}

int TDModule::GetFrozenDaysInYear(int AClientId, const QDate &ALastDay)
{
    // The window is WindowDays long and ends on ALastDay inclusive: it starts WindowDays - 1 days
    // before ALastDay.
    const QDate from = ALastDay.addDays(1 - TFreezeLimit::WindowDays);
    int days = 0;
    FSql.Select(
        {"SELECT FIRST_DAY, LAST_DAY FROM CLIENT_FREEZES",
         " WHERE ID_CLIENT = :clientId_ AND COALESCE(IS_DELETED, 0) = 0",
         "   AND LAST_DAY >= :from_ AND FIRST_DAY <= :to_"},
        {{"clientId_", AClientId}, {"from_", from}, {"to_", ALastDay}}, [&](const TSqlRow &ARow) {
            // A freeze that reaches outside the window counts only its days inside it.
            days += OverlapDays(ARow.Date("FIRST_DAY"), ARow.Date("LAST_DAY"), from, ALastDay);
        });
    return days;
}

int TDModule::FreezeClient(int AClientId, const QDate &AFirstDay, const QDate &ALastDay,
                           const QString &AReason, bool AOverLimitConfirmed)
{
    // Cleared first, so a refusal raised before the write cannot leave the value of an earlier
    // call.
    FLastFreezeOverLimit = false;
    const QDateTime now = Now();
    // The first day may be today but not earlier.
    if (!AFirstDay.isValid() || AFirstDay < now.date())
        return RefuseWrite(TWriteFailure::TReason::Constraint,
                           QStringLiteral("Заморозка начинается сегодня или позже."));
    if (!ALastDay.isValid() || ALastDay < AFirstDay)
        return RefuseWrite(TWriteFailure::TReason::Constraint,
                           QStringLiteral("Последний день заморозки раньше первого."));
    // Inclusive count: a freeze whose first and last day are the same lasts 1 day.
    const int days = int(AFirstDay.daysTo(ALastDay)) + 1;
    int freezeId = 0;
    bool overLimit = false;
    RunWrite([&] {
        overLimit = false;
        freezeId = 0;
        // The client's row is held until the end, so that two desks cannot both freeze within
        // the limit that only one of them may use.
        bool found = false;
        FSql.Select({"SELECT ID FROM CLIENTS WHERE ID = :id_ AND COALESCE(IS_DELETED, 0) = 0",
                     " WITH LOCK"},
                    {{"id_", AClientId}}, [&](const TSqlRow &) { found = true; });
        // A missing client and a client marked deleted are both refused as gone.
        if (!found)
            throw TWriteRefused(TWriteRefused::TKind::RecordGone,
                                TWriteFailure::GoneText(TWriteFailure::TRecord::Client));
        bool overlaps = false;
        // Both ranges are inclusive, so an existing freeze that ends on AFirstDay already
        // overlaps. This refusal also keeps the limit sum below from counting any day twice.
        FSql.Select({"SELECT FIRST 1 ID FROM CLIENT_FREEZES",
                     " WHERE ID_CLIENT = :clientId_ AND COALESCE(IS_DELETED, 0) = 0",
                     "   AND LAST_DAY >= :first_ AND FIRST_DAY <= :last_"},
                    {{"clientId_", AClientId}, {"first_", AFirstDay}, {"last_", ALastDay}},
                    [&](const TSqlRow &) { overlaps = true; });
        if (overlaps)
            Refuse(QStringLiteral("На эти дни у клиента уже есть заморозка."));
        const int limit = GetFreezeDaysPerYear();
        if (limit > 0) {
            const QDate from = ALastDay.addDays(1 - TFreezeLimit::WindowDays);
            // Existing freezes in the window plus the new freeze's days in it. Example: a limit of
            // 30 with 20 days already frozen and a new freeze of 15 days gives 35, which is over
            // the limit.
            const int total = GetFrozenDaysInYear(AClientId, ALastDay)
                              + OverlapDays(AFirstDay, ALastDay, from, ALastDay);
            if (total > limit) {
                const QString text
                    = QStringLiteral("Годовой предел заморозки — %1 дн. за 365 дней; с этой "
                                     "заморозкой было бы %2 дн.")
                          .arg(limit)
                          .arg(total);
                // A user who is not an administrator is refused outright. An administrator is
                // refused with overLimit set until the call repeats with AOverLimitConfirmed.
                if (!CurrentUserIsAdministrator())
                    Refuse(text
                           + QStringLiteral(" Заморозить сверх предела может только "
                                            "администратор."));
                if (!AOverLimitConfirmed) {
                    overLimit = true;
                    Refuse(text);
                }
            }
        }
        // The entitlements are chosen before the freeze row exists, and each one is then linked to
        // the freeze and moved.
        const TFreezeEntitlementList items = GetFreezableEntitlements(AClientId, AFirstDay);
        freezeId = FSql.InsertReturningId(
            {"INSERT INTO CLIENT_FREEZES (ID_CLIENT, FIRST_DAY, LAST_DAY, REASON,",
             " CREATED_BY, CREATED_TIME, IS_DELETED)",
             " VALUES (:clientId_, :first_, :last_, :reason_, :userId_, :time_, 0)",
             " RETURNING ID"},
            {{"clientId_", AClientId},
             {"first_", AFirstDay},
             {"last_", ALastDay},
             {"reason_", AReason},
             {"userId_", CurrentUser.Id},
             {"time_", now}});
        for (const TFreezeEntitlement &item : items) {
            FSql.Exec({"INSERT INTO CLIENT_FREEZE_SERVICE (ID_FREEZE, ID_CLIENT_SERVICE)",
                       " VALUES (:freezeId_, :linkId_)"},
                      {{"freezeId_", freezeId}, {"linkId_", item.ClientLinkId}});
            // Moves the stop later by the freeze length; a 10-day freeze moves each linked stop 10
            // days later.
            FSql.Exec({"UPDATE CLIENT_SERVICE SET STOP_TIME = DATEADD(CAST(:days_ AS INTEGER) DAY "
                       "TO STOP_TIME)",
                       " WHERE ID = :linkId_"},
                      {{"days_", days}, {"linkId_", item.ClientLinkId}});
        }
        WriteLog(CurrentUser.Id, AClientId, TActionLog::FreezeCreated, freezeId, 0, QVariant(),
                 QStringLiteral("%1–%2 (%3 дн.): %4")
                     .arg(DayText(AFirstDay), DayText(ALastDay))
                     .arg(days)
                     .arg(AReason),
                 now);
    });
    // True only when the write was refused for being over the limit, which the caller can then
    // repeat with confirmation. An empty FLastWrite is what marks success here.
    FLastFreezeOverLimit = overLimit && !FLastWrite.IsEmpty();
    // 0 on any refusal.
    return FLastWrite.IsEmpty() ? freezeId : 0;
}

TFreeze TDModule::GetClientFreeze(int AClientId, const QDate &ADay)
{
    TFreeze result;
    // FIRST 1 with LAST_DAY DESC picks the covering freeze that ends last. When no freeze covers
    // ADay, the default TFreeze is returned.
    FSql.Select({"SELECT FIRST 1 * FROM CLIENT_FREEZES",
                 " WHERE ID_CLIENT = :clientId_ AND COALESCE(IS_DELETED, 0) = 0",
                 "   AND FIRST_DAY <= :day_ AND LAST_DAY >= :day_", " ORDER BY LAST_DAY DESC"},
                {{"clientId_", AClientId}, {"day_", ADay}},
                [&](const TSqlRow &ARow) { result = ReadFreeze(ARow); });
    return result;
}

TFreezeList TDModule::GetClientFreezes(int AClientId)
{
    TFreezeList result;
    // A freeze ended before its first day is marked deleted by EndFreeze, so it does not appear
    // here.
    FSql.Select({"SELECT * FROM CLIENT_FREEZES",
                 " WHERE ID_CLIENT = :clientId_ AND COALESCE(IS_DELETED, 0) = 0",
                 " ORDER BY FIRST_DAY DESC, ID DESC"},
                {{"clientId_", AClientId}},
                [&](const TSqlRow &ARow) { result << ReadFreeze(ARow); });
    return result;
}

bool TDModule::EndFreeze(int AFreezeId)
{
    const QDateTime now = Now();
    const QDate today = now.date();
    return RunWrite([&] {
        TFreeze freeze;
        FSql.Select({"SELECT * FROM CLIENT_FREEZES",
                     " WHERE ID = :id_ AND COALESCE(IS_DELETED, 0) = 0", " WITH LOCK"},
                    {{"id_", AFreezeId}}, [&](const TSqlRow &ARow) { freeze = ReadFreeze(ARow); });
        // Id 0 means no live freeze has that id. A freeze whose last day is already past is
        // refused as well.
        if (freeze.Id == 0 || freeze.LastDay < today)
            Refuse(QStringLiteral("Заморозка уже закончилась."));
        // Today is no longer frozen: the client may come in at once.
        const int unused = int(std::max(today, freeze.FirstDay).daysTo(freeze.LastDay)) + 1;
        // Example: a freeze from day 10 to 20 ended on day 15 has begun. Its unused days are 15 to
        // 20, which is 6, and it keeps days 10 to 14. Ended on day 10 or earlier it has not begun:
        // all 11 days are unused and the row is marked deleted.
        const bool begun = freeze.FirstDay < today;
        FSql.Exec({"UPDATE CLIENT_FREEZES SET ENDED_BY = :userId_, ENDED_TIME = :time_,",
                   " LAST_DAY = :last_, IS_DELETED = :deleted_", " WHERE ID = :id_"},
                  {{"userId_", CurrentUser.Id},
                   {"time_", now},
                   {"last_", begun ? today.addDays(-1) : freeze.LastDay},
                   {"deleted_", begun ? 0 : 1},
                   {"id_", AFreezeId}});
        // Only the rows this freeze moved are moved back, by the unused days; rows with a NULL
        // STOP_TIME are skipped.
        FSql.Exec({"UPDATE CLIENT_SERVICE SET STOP_TIME = DATEADD(CAST(:days_ AS INTEGER) DAY "
                   "TO STOP_TIME)",
                   " WHERE STOP_TIME IS NOT NULL AND ID IN (SELECT F.ID_CLIENT_SERVICE",
                   "   FROM CLIENT_FREEZE_SERVICE F WHERE F.ID_FREEZE = :id_)"},
                  {{"days_", -unused}, {"id_", AFreezeId}});
        // The journal shows the freeze's days as they were read before the update.
        WriteLog(CurrentUser.Id, freeze.ClientId, TActionLog::FreezeEnded, AFreezeId, 0, QVariant(),
                 QStringLiteral("%1–%2, не использовано %3 дн.")
                     .arg(DayText(freeze.FirstDay), DayText(freeze.LastDay))
                     .arg(unused),
                 now);
    });
}

// --- Reversals and returns -------------------------------------------------------------------

int TDModule::ReversePayment(int APaymentId, const QString &AReason)
{
    const QDateTime now = Now();
    int reversalId = 0;
    const bool ok = RunWrite([&] {
        reversalId = 0;
        // The check runs inside the write, so the refusal goes through RunWrite like every other
        // refusal.
        if (!CurrentUserIsAdministrator())
            Refuse(QStringLiteral("Сторнировать платёж может только администратор."));
        // The payment's row is held until the end: of two desks reversing it at once, the
        // second waits, then finds the reversal of the first.
        bool found = false;
        bool isReversal = false;
        int clientId = 0;
        TMoney amount;
        FSql.Select({"SELECT ID_CLIENT, ID_REVERSED, " + TSqlRunner::MoneyColumn("SUMMA"),
                     " FROM PAYMENTS WHERE ID = :id_", " WITH LOCK"},
                    {{"id_", APaymentId}}, [&](const TSqlRow &ARow) {
                        found = true;
                        clientId = ARow.Int("ID_CLIENT");
                        // A non-null ID_REVERSED marks a row that is itself a reversal.
                        isReversal = !ARow.IsNull("ID_REVERSED");
                        amount = ARow.IsNull("SUMMA_EXACT") ? TMoney() : ARow.Money("SUMMA");
                    });
        if (!found)
            throw TWriteRefused(TWriteRefused::TKind::RecordGone,
                                QStringLiteral("Платёж не найден."));
        if (isReversal)
            Refuse(QStringLiteral("Этот платёж сам является сторно: его нельзя сторнировать."));
        // Because the original row is locked, a second desk reaches this select only after the
        // first has committed, and so it sees the first desk's reversal.
        int existing = 0;
        FSql.Select({"SELECT ID FROM PAYMENTS WHERE ID_REVERSED = :id_"}, {{"id_", APaymentId}},
                    [&](const TSqlRow &ARow) { existing = ARow.Int("ID"); });
        if (existing > 0)
            Refuse(QStringLiteral("Платёж уже сторнирован (сторно № %1).").arg(existing));
        // The reversal is a new payment of the negated amount that points at the original through
        // ID_REVERSED.
        reversalId = FSql.InsertReturningId(
            {"INSERT INTO PAYMENTS (ID_CLIENT, SUMMA, CREATED_BY, COMMENTS, CREATED_TIME,",
             " ID_REVERSED)",
             " VALUES (:clientId_, :summa_, :managerId_, :comment_, :time_, :reversed_)",
             " RETURNING ID"},
            {{"clientId_", clientId},
             {"summa_", (-amount).ToSqlValue()},
             {"managerId_", CurrentUser.Id},
             {"comment_", AReason},
             {"time_", now},
             {"reversed_", APaymentId}});
        const TMoney balance = ChangeDeposit(FSql, CreditDeposit, clientId, -amount);
        // Example: a deposit of 300 and a payment of 500 leave -200, so the reversal is refused.
        // The message shows 300, which is balance + amount, beside 500. The reversal of a negative
        // payment raises the deposit and is never refused here.
        if (amount > TMoney() && balance < TMoney())
            throw TWriteRefused(
                TWriteRefused::TKind::LowBalance,
                QStringLiteral("Депозит клиента (%1) меньше суммы платежа (%2): сначала "
                               "верните покупки, сделанные на эти деньги.")
                    .arg((balance + amount).ToDisplayString(), amount.ToDisplayString()));
        WriteLog(CurrentUser.Id, clientId, TActionLog::PaymentReversed, reversalId, APaymentId,
                 QVariant::fromValue(-amount), AReason, now);
    });
    return ok ? reversalId : 0;
}

TPurchaseReturnInfo TDModule::GetPurchaseReturnInfo(int AClientLinkId)
{
    TPurchaseReturnInfo info;
    TPurchaseRow row;
    // Both reads share one transaction, so the used flag belongs to the same state as the row.
    FSql.TransactionOrThrow([&] {
        row = ReadPurchaseRow(FSql, AClientLinkId, false);
        if (row.Found)
            info.IsUsed = PurchaseUsed(FSql, AClientLinkId);
    });
    // For an unknown id the default info is returned with its ClientLinkId left as default.
    if (!row.Found)
        return info;
    info.ClientLinkId = AClientLinkId;
    info.ClientId = row.ClientId;
    info.Name = row.Name;
    info.IsPacket = row.ServiceId == 0 && row.PacketId > 0;
    // A service given by a packet purchase cannot be returned alone (see ReturnPurchase).
    info.InPacket = row.PacketPurchaseId > 0;
    info.IsReturned = row.IsReturned;
    info.Paid = row.Summa;
    return info;
}

bool TDModule::ReturnPurchase(int AClientLinkId, TMoney AAmount, const QString &AReason)
{
    const QDateTime now = Now();
    return RunWrite([&] {
        if (!CurrentUserIsAdministrator())
            Refuse(QStringLiteral("Вернуть покупку может только администратор."));
        // Locked so that two returns of the same purchase cannot both pass the checks below.
        const TPurchaseRow row = ReadPurchaseRow(FSql, AClientLinkId, true);
        if (!row.Found)
            throw TWriteRefused(TWriteRefused::TKind::RecordGone,
                                QStringLiteral("Покупка не найдена."));
        if (row.PacketPurchaseId > 0)
            Refuse(QStringLiteral("Услуга входит в купленный пакет: вернуть можно только пакет "
                                  "целиком."));
        if (row.IsReturned)
            Refuse(QStringLiteral("Покупка уже возвращена."));
        // Any amount from 0 up to what was paid is allowed, both ends included.
        if (AAmount < TMoney() || AAmount > row.Summa)
            throw TWriteRefused(
                TWriteRefused::TKind::Amount,
                QStringLiteral("Сумма возврата — от 0 до %1.").arg(row.Summa.ToDisplayString()));
        // A visit still open may be using it: its services are those of the purchase (a
        // packet's: the services it gave).
        bool inUse = false;
        // A visit counts as open when it has ACTION_TYPE 1 and no OUT_TIME, and it blocks the
        // return when it uses the purchase's own service or any service a packet purchase gave.
        FSql.Select({"SELECT FIRST 1 1 AS X FROM CLIENT_ACTION A",
                     " JOIN CLIENT_ACTION_SERVICE V ON V.ID_ACTION = A.ID",
                     " WHERE A.ID_CLIENT = :clientId_ AND A.ACTION_TYPE = 1",
                     "   AND A.OUT_TIME IS NULL",
                     "   AND V.ID_SERVICE IN (SELECT S.ID_SERVICE FROM CLIENT_SERVICE S",
                     "     WHERE (S.ID = :id_ OR S.ID_PACKET_PURCHASE = :id_)",
                     "       AND S.ID_SERVICE > 0)"},
                    {{"clientId_", row.ClientId}, {"id_", AClientLinkId}},
                    [&](const TSqlRow &) { inUse = true; });
        if (inUse)
            Refuse(QStringLiteral("Покупка используется в открытом визите клиента: сначала "
                                  "оформите выход клиента."));
        // Only the purchase row carries the returned amount; the packet's service rows get the
        // time, user and reason.
        FSql.Exec({"UPDATE CLIENT_SERVICE SET RETURN_TIME = :time_, RETURN_BY = :userId_,",
                   " RETURN_SUMMA = :summa_, RETURN_REASON = :reason_", " WHERE ID = :id_"},
                  {{"time_", now},
                   {"userId_", CurrentUser.Id},
                   {"summa_", AAmount.ToSqlValue()},
                   {"reason_", AReason},
                   {"id_", AClientLinkId}});
        // The services of a packet go back with it; the amount is the packet's alone.
        FSql.Exec({"UPDATE CLIENT_SERVICE SET RETURN_TIME = :time_, RETURN_BY = :userId_,",
                   " RETURN_REASON = :reason_",
                   " WHERE ID_PACKET_PURCHASE = :id_ AND RETURN_TIME IS NULL"},
                  {{"time_", now},
                   {"userId_", CurrentUser.Id},
                   {"reason_", AReason},
                   {"id_", AClientLinkId}});
        // The deposit rises by the returned amount.
        ChangeDeposit(FSql, CreditDeposit, row.ClientId, AAmount);
        const bool isPacket = row.ServiceId == 0 && row.PacketId > 0;
        // The object is the purchase row, and the second id is the packet or the service.
        WriteLog(CurrentUser.Id, row.ClientId, TActionLog::PurchaseReturned, AClientLinkId,
                 isPacket ? row.PacketId : row.ServiceId, QVariant::fromValue(AAmount),
                 (isPacket ? QStringLiteral("Пакет: ") : QStringLiteral("Услуга: ")) + row.Name
                     + QStringLiteral(". ") + AReason,
                 now);
    });
}

// --- Balances ---------------------------------------------------------------------------------

TBalanceMismatchList TDModule::CheckBalances()
{
    // A packet's service rows carry their prices for information only: the purchases are the
    // packet rows and the services bought alone, which have no packet purchase. That test is an
    // expression ("+ 0") so that the engine finds each client's rows by the client alone: with
    // the packet-purchase index beside it, every client's sum walked all the rows without a packet
    // purchase, and the check of 100,000 clients took minutes instead of seconds.
    const QString computed = QStringLiteral(
        "CAST(COALESCE((SELECT SUM(P.SUMMA) FROM PAYMENTS P WHERE P.ID_CLIENT = C.ID), 0)"
        " - COALESCE((SELECT SUM(S.SUMMA) FROM CLIENT_SERVICE S"
        "     WHERE S.ID_CLIENT = C.ID AND S.ID_PACKET_PURCHASE + 0 IS NULL), 0)"
        " + COALESCE((SELECT SUM(S.RETURN_SUMMA) FROM CLIENT_SERVICE S"
        "     WHERE S.ID_CLIENT = C.ID AND S.ID_PACKET_PURCHASE + 0 IS NULL), 0)"
        " AS NUMERIC(18, 2))");
    TBalanceMismatchList result;
    // Per client, the expected deposit is payments minus purchases plus returns. Example: payments
    // 1000, purchases 700 and returns 100 give 400, so a stored 450 is listed with Deposit 450 and
    // Computed 400. Both sides are cast to NUMERIC(18, 2), so the comparison is exact to the cent.
    FSql.TransactionOrThrow([&] {
        FSql.Select({"SELECT T.ID, T.LAST_NAME, T.FIRST_NAME, T.MIDDLE_NAME,",
                     " " + TSqlRunner::MoneyColumn("T.SUMMA") + ", "
                         + TSqlRunner::MoneyColumn("T.COMPUTED"),
                     " FROM (SELECT C.ID, C.LAST_NAME, C.FIRST_NAME, C.MIDDLE_NAME,",
                     "   CAST(COALESCE(C.SUMMA, 0) AS NUMERIC(18, 2)) AS SUMMA,",
                     "   " + computed + " AS COMPUTED", "   FROM CLIENTS C) T",
                     " WHERE T.SUMMA <> T.COMPUTED", " ORDER BY T.ID"},
                    {}, [&](const TSqlRow &ARow) {
                        TBalanceMismatch row;
                        row.ClientId = ARow.Int("ID");
                        row.ClientName = PersonName(ARow.Str("LAST_NAME"), ARow.Str("FIRST_NAME"),
                                                    ARow.Str("MIDDLE_NAME"));
                        row.Deposit = ARow.Money("SUMMA");
                        row.Computed = ARow.Money("COMPUTED");
                        result << row;
                    });
    });
    return result;
}

TOrphanRowsList TDModule::FindOrphanRows()
{
    // The purchases with money are the packet rows and the services bought alone, as for a
    // client's deposit; a packet's service rows count as rows only.
    struct TKindQuery
    {
        TOrphanRows::TKind Kind;
        const char *Table;
        const char *Amount;
        const char *Where;
    };
    // Each kind counts the rows whose ID_CLIENT matches no client, with a NULL client reported as
    // client 0. Visits count rows only, with an amount of 0.
    static const TKindQuery Queries[] = {
        {TOrphanRows::TKind::Payments, "PAYMENTS", "R.SUMMA", "1 = 1"},
        {TOrphanRows::TKind::Purchases, "CLIENT_SERVICE",
         "IIF(R.ID_PACKET_PURCHASE IS NULL, R.SUMMA, 0)", "1 = 1"},
        {TOrphanRows::TKind::Returns, "CLIENT_SERVICE",
         "IIF(R.ID_PACKET_PURCHASE IS NULL, R.RETURN_SUMMA, 0)", "R.RETURN_TIME IS NOT NULL"},
        {TOrphanRows::TKind::Visits, "CLIENT_ACTION", "0", "1 = 1"},
    };
    TOrphanRowsList result;
    FSql.TransactionOrThrow([&] {
        for (const TKindQuery &query : Queries) {
            const QString table = QString::fromLatin1(query.Table);
            const QString amount = QString::fromLatin1(query.Amount);
            // One result row per missing client id for each kind, ordered by that id.
            FSql.Select({"SELECT T.CLIENT_ID, T.N, " + TSqlRunner::MoneyColumn("T.AMOUNT"),
                         " FROM (SELECT COALESCE(R.ID_CLIENT, 0) AS CLIENT_ID, COUNT(*) AS N,",
                         "   CAST(COALESCE(SUM(" + amount + "), 0) AS NUMERIC(18, 2)) AS AMOUNT",
                         "   FROM " + table + " R", "   WHERE " + QString::fromLatin1(query.Where),
                         "     AND NOT EXISTS (SELECT 1 FROM CLIENTS C WHERE C.ID = R.ID_CLIENT)",
                         "   GROUP BY 1) T", " ORDER BY T.CLIENT_ID"},
                        {}, [&](const TSqlRow &ARow) {
                            TOrphanRows rows;
                            rows.Kind = query.Kind;
                            rows.ClientId = ARow.Int("CLIENT_ID");
                            rows.Rows = ARow.Int("N");
                            rows.Amount = ARow.Money("AMOUNT");
                            result << rows;
                        });
        }
    });
    return result;
}

TCentreTotals TDModule::CentreTotals()
{
    TCentreTotals totals;
    FSql.TransactionOrThrow([&] {
        // The same sums that CheckBalances compares client by client, taken over all rows,
        // including those of missing clients. RDB$DATABASE supplies the single row that the four
        // subqueries hang on.
        FSql.Select(
            {"SELECT " + TSqlRunner::MoneyColumn("T.DEPOSITS") + ", "
                 + TSqlRunner::MoneyColumn("T.PAYMENTS") + ", "
                 + TSqlRunner::MoneyColumn("T.PURCHASES") + ", "
                 + TSqlRunner::MoneyColumn("T.RETURNED"),
             " FROM (SELECT",
             "   CAST((SELECT COALESCE(SUM(C.SUMMA), 0) FROM CLIENTS C) AS NUMERIC(18, 2))",
             "     AS DEPOSITS,",
             "   CAST((SELECT COALESCE(SUM(P.SUMMA), 0) FROM PAYMENTS P) AS NUMERIC(18, 2))",
             "     AS PAYMENTS,", "   CAST((SELECT COALESCE(SUM(S.SUMMA), 0) FROM CLIENT_SERVICE S",
             "     WHERE S.ID_PACKET_PURCHASE IS NULL) AS NUMERIC(18, 2)) AS PURCHASES,",
             "   CAST((SELECT COALESCE(SUM(S.RETURN_SUMMA), 0) FROM CLIENT_SERVICE S",
             "     WHERE S.ID_PACKET_PURCHASE IS NULL) AS NUMERIC(18, 2)) AS RETURNED",
             "   FROM RDB$DATABASE) T"},
            {}, [&](const TSqlRow &ARow) {
                totals.Deposits = ARow.Money("DEPOSITS");
                totals.Payments = ARow.Money("PAYMENTS");
                totals.Purchases = ARow.Money("PURCHASES");
                totals.Returns = ARow.Money("RETURNED");
            });
    });
    return totals;
}
