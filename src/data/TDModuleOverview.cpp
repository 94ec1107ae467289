#include "TClientListRow.h"
#include "TDModule.h"
#include "TOverview.h"
#include "TOverviewCounts.h"
#include "TSqlRunner.h"

#include <algorithm>

// The overview window's figures. Every statement reads a period through an index of its moment
// (payments, sales, returns, the clients who joined), a kept counter (check-ins per hour) or a
// few small tables (rooms, presence), never the whole history.

namespace {

QDateTime DayStart(const QDate &ADay)
{
    return QDateTime(ADay, QTime(0, 0));
}

// Check-ins per hour of the day on the days ADays, from the kept counts.
std::array<int, 24> VisitsPerHour(const TSqlRunner &ASql, const QString &ADays,
                                  const TSqlParams &AParams)
{
    std::array<int, 24> hours{};
    ASql.Select({"SELECT VISIT_HOUR AS H, SUM(CNT) AS N FROM VISIT_HOUR_COUNTS", " WHERE " + ADays,
                 " GROUP BY VISIT_HOUR"},
                AParams, [&](const TSqlRow &ARow) {
                    const int hour = ARow.Int("H");
                    if (hour >= 0 && hour < 24)
                        hours[hour] = ARow.Int("N");
                });
    return hours;
}

std::array<int, 24> VisitsPerHour(const TSqlRunner &ASql, const QDate &AFrom, const QDate &ATo)
{
    return VisitsPerHour(ASql, QStringLiteral("VISIT_DATE BETWEEN :from_ AND :to_"),
                         {{"from_", AFrom}, {"to_", ATo}});
}

} // namespace

TOverview TDModule::GetOverview(const QDate &AFrom, const QDate &ATo)
{
    TOverview overview;
    overview.From = AFrom;
    overview.To = ATo;
    const QDateTime from = DayStart(AFrom);
    const QDateTime to = DayStart(ATo.addDays(1));
    const QDateTime now = Now();

    for (const TRoom &room : GetRoomListWithVolumeNow(true))
        overview.Rooms << TOverviewRoom{room.Name, room.Volume, room.VolumeNow};

    overview.VisitsPerHour = VisitsPerHour(FSql, AFrom, ATo);
    const qint64 length = AFrom.daysTo(ATo) + 1;
    if (length == 1) {
        constexpr int Weeks = 4;
        const std::array<int, 24> hours = VisitsPerHour(
            FSql, QStringLiteral("VISIT_DATE IN (:week1_, :week2_, :week3_, :week4_)"),
            {{"week1_", AFrom.addDays(-7)},
             {"week2_", AFrom.addDays(-14)},
             {"week3_", AFrom.addDays(-21)},
             {"week4_", AFrom.addDays(-7 * Weeks)}});
        for (int h = 0; h < 24; ++h)
            overview.ComparisonPerHour[h] = hours[h] / double(Weeks);
    } else {
        const std::array<int, 24> hours
            = VisitsPerHour(FSql, AFrom.addDays(-length), AFrom.addDays(-1));
        for (int h = 0; h < 24; ++h)
            overview.ComparisonPerHour[h] = hours[h];
    }

    for (QDate day = AFrom; day <= ATo; day = day.addDays(1))
        overview.Days << TOverviewDay{day, {}, {}, {}, {}};
    const auto dayAt = [&](const QDate &ADay) -> TOverviewDay * {
        const qint64 i = AFrom.daysTo(ADay);
        return i >= 0 && i < overview.Days.size() ? &overview.Days[i] : nullptr;
    };
    // Payments in on the day they were made; a reversal (its amount is the opposite of the
    // payment's) on the day it was made, as a positive amount.
    FSql.Select(
        {"SELECT T.D, " + TSqlRunner::MoneyColumn("T.S") + ", " + TSqlRunner::MoneyColumn("T.R"),
         " FROM (SELECT CAST(P.CREATED_TIME AS DATE) AS D,",
         "   SUM(IIF(P.ID_REVERSED IS NULL, P.SUMMA, 0)) AS S,",
         "   SUM(IIF(P.ID_REVERSED IS NULL, 0, -P.SUMMA)) AS R", "   FROM PAYMENTS P",
         "   WHERE P.CREATED_TIME >= :from_ AND P.CREATED_TIME < :to_", "   GROUP BY 1) T"},
        {{"from_", from}, {"to_", to}}, [&](const TSqlRow &ARow) {
            if (TOverviewDay *day = dayAt(ARow.Date("D"))) {
                day->PaymentsIn = ARow.Money("S");
                day->Reversals = ARow.Money("R");
            }
        });
    // Returns on the day they were made, with the amount credited back (on a packet's own row).
    FSql.Select({"SELECT T.D, " + TSqlRunner::MoneyColumn("T.S"),
                 " FROM (SELECT CAST(CS.RETURN_TIME AS DATE) AS D, SUM(CS.RETURN_SUMMA) AS S",
                 "   FROM CLIENT_SERVICE CS",
                 "   WHERE CS.RETURN_TIME >= :from_ AND CS.RETURN_TIME < :to_",
                 "     AND CS.RETURN_SUMMA IS NOT NULL", "   GROUP BY 1) T"},
                {{"from_", from}, {"to_", to}}, [&](const TSqlRow &ARow) {
                    if (TOverviewDay *day = dayAt(ARow.Date("D")))
                        day->Returns = ARow.Money("S");
                });
    const QStringList sales{
        "   FROM CLIENT_SERVICE CS",
        "   WHERE CS.CREATED_TIME >= :from_ AND CS.CREATED_TIME < :to_",
        "     AND ((CS.ID_SERVICE = 0 AND CS.ID_PACKET > 0)",
        "       OR (CS.ID_SERVICE > 0 AND CS.ID_PACKET = 0 AND CS.ID_PACKET_PURCHASE IS NULL))"};
    FSql.Select(QStringList{"SELECT T.D, " + TSqlRunner::MoneyColumn("T.S"),
                            " FROM (SELECT CAST(CS.CREATED_TIME AS DATE) AS D, SUM(CS.SUMMA) AS S"}
                    + sales + QStringList{"   GROUP BY 1) T"},
                {{"from_", from}, {"to_", to}}, [&](const TSqlRow &ARow) {
                    if (TOverviewDay *day = dayAt(ARow.Date("D")))
                        day->Purchases = ARow.Money("S");
                });
    for (const TOverviewDay &day : std::as_const(overview.Days)) {
        overview.TotalPaymentsIn += day.PaymentsIn;
        overview.TotalPurchases += day.Purchases;
        overview.TotalReversals += day.Reversals;
        overview.TotalReturns += day.Returns;
    }

    // The sales the centre kept: one returned with its whole amount credited back is no sale,
    // a partial return lowers the money of the sale it returned (on the sale's own row, so
    // whenever it was made).
    FSql.Select(
        QStringList{"SELECT FIRST 10 T.ID_SERVICE, T.ID_PACKET, T.N, ",
                    "  " + TSqlRunner::MoneyColumn("T.S") + ", ",
                    "  COALESCE(PK.NAME, SV.NAME, '') AS ITEM_NAME",
                    " FROM (SELECT CS.ID_SERVICE, CS.ID_PACKET, COUNT(*) AS N,",
                    "   SUM(COALESCE(CS.SUMMA, 0) - COALESCE(CS.RETURN_SUMMA, 0)) AS S"}
            + sales
            + QStringList{"     AND (CS.RETURN_TIME IS NULL",
                          "       OR COALESCE(CS.RETURN_SUMMA, 0) < COALESCE(CS.SUMMA, 0))",
                          "   GROUP BY CS.ID_SERVICE, CS.ID_PACKET) T",
                          " LEFT JOIN PACKETS PK ON PK.ID = T.ID_PACKET AND T.ID_SERVICE = 0",
                          " LEFT JOIN SERVICES SV ON SV.ID = T.ID_SERVICE AND T.ID_PACKET = 0",
                          " ORDER BY T.N DESC, T.S DESC, 5"},
        {{"from_", from}, {"to_", to}}, [&](const TSqlRow &ARow) {
            overview.TopSold << TOverviewSold{ARow.Str("ITEM_NAME"), ARow.Int("ID_SERVICE") == 0,
                                              ARow.Int("N"), ARow.Money("S")};
        });

    const auto count = [&](const QStringList &ALines, const TSqlParams &AParams) {
        int n = 0;
        FSql.Select(ALines, AParams, [&](const TSqlRow &ARow) { n = ARow.Int("N"); });
        return n;
    };
    overview.NewClients
        = count({"SELECT COUNT(*) AS N FROM CLIENTS",
                 " WHERE CREATED_TIME >= :from_ AND CREATED_TIME < :to_", "   AND IS_DELETED = 0"},
                {{"from_", from}, {"to_", to}});
    // With something usable now, as the check-in window lists entitlements: the clients counted
    // by the day their last usable entitlement ends, after today, and those whose one ends later
    // today.
    overview.ActiveClients = count(
        {"SELECT (SELECT COALESCE(SUM(CNT), 0) FROM USABLE_END_COUNTS WHERE END_DATE > :today_)",
         "  + (SELECT COUNT(*) FROM CLIENTS WHERE USABLE_UNTIL > :now_",
         "       AND USABLE_UNTIL < :tomorrow_ AND IS_DELETED = 0) AS N", " FROM RDB$DATABASE"},
        {{"today_", now.date()}, {"now_", now}, {"tomorrow_", DayStart(now.date().addDays(1))}});
    // The clients list's "Скоро заканчивается", counted. Whoever it lists holds an entitlement
    // that ends within its days, so only the holders of those (found by the index of the ends)
    // are tested against the list's own condition.
    const TSqlFilter soon = TClientVisitFilter::Make(TClientVisitFilter::EndingSoon, now);
    overview.EndingSoon
        = count({"SELECT COUNT(*) AS N", " FROM (SELECT DISTINCT E.ID_CLIENT FROM CLIENT_SERVICE E",
                 "       WHERE E.STOP_TIME > :soonFrom_ AND E.STOP_TIME <= :soonUntil_) K",
                 " JOIN CLIENTS ON CLIENTS.ID = K.ID_CLIENT", " WHERE CLIENTS.IS_DELETED = 0 ",
                 soon.Line()},
                soon.Values);
    // The same expression as the index of birthdays.
    overview.BirthdaysToday
        = count({"SELECT COUNT(*) AS N FROM CLIENTS",
                 " WHERE EXTRACT(MONTH FROM BIRTHDAY) * 100 + EXTRACT(DAY FROM BIRTHDAY) = :key_",
                 "   AND IS_DELETED = 0 AND BIRTHDAY > DATE '1900-01-01'"},
                {{"key_", now.date().month() * 100 + now.date().day()}});
    return overview;
}

void TOverviewCounts::RebuildVisitHours(const TSqlRunner &ASql)
{
    ASql.Exec({"DELETE FROM VISIT_HOUR_COUNTS"}, {});
    ASql.Exec({"INSERT INTO VISIT_HOUR_COUNTS (VISIT_DATE, VISIT_HOUR, CNT)",
               "SELECT CAST(IN_TIME AS DATE), EXTRACT(HOUR FROM IN_TIME), COUNT(*)",
               "  FROM CLIENT_ACTION WHERE ACTION_TYPE = 1 GROUP BY 1, 2"},
              {});
}

void TOverviewCounts::RebuildUsableUntil(const TSqlRunner &ASql)
{
    // In one pass over the purchases, not client by client: the procedure the triggers call
    // looks each client's purchases up through the index, which at hundreds of thousands of
    // clients takes minutes. The rule is the procedure's (CLIENT_USABLE_UNTIL_SET).
    ASql.Exec({"UPDATE CLIENTS SET USABLE_UNTIL = NULL WHERE USABLE_UNTIL IS NOT NULL"}, {});
    ASql.Exec({"MERGE INTO CLIENTS C", "USING (SELECT CS.ID_CLIENT,",
               "              MAX(COALESCE(CS.STOP_TIME, TIMESTAMP '3000-01-01 00:00:00')) AS U",
               "         FROM CLIENT_SERVICE CS JOIN SERVICES S ON S.ID = CS.ID_SERVICE",
               "        WHERE CS.ID_PACKET = 0 AND S.IS_ACTIVE > 0",
               "          AND (CS.COUNT_INIT = 0 OR CS.COUNT_INIT > CS.COUNT_USED)",
               "          AND CS.RETURN_TIME IS NULL", "        GROUP BY CS.ID_CLIENT) X",
               "   ON C.ID = X.ID_CLIENT", " WHEN MATCHED THEN UPDATE SET USABLE_UNTIL = X.U"},
              {});
    // The clients' trigger adds a row per change; the counts are then made whole in one pass.
    ASql.Exec({"DELETE FROM USABLE_END_COUNTS"}, {});
    ASql.Exec({"INSERT INTO USABLE_END_COUNTS (END_DATE, CNT)",
               "SELECT CAST(USABLE_UNTIL AS DATE), COUNT(*) FROM CLIENTS",
               " WHERE USABLE_UNTIL IS NOT NULL AND IS_DELETED = 0 GROUP BY 1"},
              {});
}

namespace {

// Merges the rows of each value of AKeys in ATable (a counter of +N and -N rows in CNT).
int CompactCounter(const TSqlRunner &ASql, const QString &ATable, const QStringList &AKeys)
{
    QStringList matches;
    for (const QString &key : AKeys)
        matches << key + " IS NOT DISTINCT FROM :" + key.toLower() + "_";
    const QString keys = AKeys.join(", ");
    QList<QPair<TSqlParams, qint64>> groups;
    ASql.Select({"SELECT " + keys + ", SUM(CNT) AS CNT_SUM FROM " + ATable, " GROUP BY " + keys,
                 " HAVING COUNT(*) > 1"},
                {}, [&](const TSqlRow &ARow) {
                    TSqlParams key;
                    for (const QString &column : AKeys)
                        key.append({column.toLower() + "_", ARow.Value(qPrintable(column))});
                    groups.append({key, ARow.Int64("CNT_SUM")});
                });
    QStringList values;
    for (const QString &key : AKeys)
        values << ":" + key.toLower() + "_";
    for (const auto &[key, count] : std::as_const(groups)) {
        ASql.Exec({"DELETE FROM " + ATable, " WHERE " + matches.join(" AND ")}, key);
        if (count != 0) {
            TSqlParams row = key;
            row.append({"cnt_", count});
            ASql.Exec({"INSERT INTO " + ATable + " (" + keys + ", CNT)",
                       " VALUES (" + values.join(", ") + ", :cnt_)"},
                      row);
        }
    }
    return int(groups.size());
}

} // namespace

int TOverviewCounts::Compact(const TSqlRunner &ASql)
{
    return CompactCounter(ASql, QStringLiteral("VISIT_HOUR_COUNTS"),
                          {QStringLiteral("VISIT_DATE"), QStringLiteral("VISIT_HOUR")})
           + CompactCounter(ASql, QStringLiteral("USABLE_END_COUNTS"),
                            {QStringLiteral("END_DATE")});
}

void TDModule::RebuildOverviewCounts()
{
    RefuseToKiosk();
    FSql.TransactionOrThrow([this] {
        TOverviewCounts::RebuildVisitHours(FSql);
        TOverviewCounts::RebuildUsableUntil(FSql);
    });
}

int TDModule::CompactOverviewCounts()
{
    RefuseToKiosk();
    int merged = 0;
    // One snapshot transaction: the rows deleted are exactly the rows summed; rows other desks
    // add meanwhile are not seen and stay.
    FSql.TransactionOrThrow([&] { merged = TOverviewCounts::Compact(FSql); });
    return merged;
}
