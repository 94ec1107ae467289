#include "TClientListRow.h"
#include "TDModule.h"
#include "TOverview.h"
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

    FSql.Select(
        QStringList{"SELECT FIRST 10 T.ID_SERVICE, T.ID_PACKET, T.N, ",
                    "  " + TSqlRunner::MoneyColumn("T.S") + ", ",
                    "  COALESCE(PK.NAME, SV.NAME, '') AS ITEM_NAME",
                    " FROM (SELECT CS.ID_SERVICE, CS.ID_PACKET, COUNT(*) AS N, SUM(CS.SUMMA) AS S"}
            + sales
            + QStringList{"   GROUP BY CS.ID_SERVICE, CS.ID_PACKET) T",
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
    // With something usable now, as the check-in window lists entitlements. The ends serve as
    // the index: an entitlement without an end, or ending later.
    overview.ActiveClients = count(
        {"SELECT COUNT(DISTINCT CS.ID_CLIENT) AS N", " FROM CLIENT_SERVICE CS",
         " JOIN SERVICES S ON S.ID = CS.ID_SERVICE", " JOIN CLIENTS C ON C.ID = CS.ID_CLIENT",
         " WHERE (CS.STOP_TIME IS NULL OR CS.STOP_TIME > :now_)",
         "   AND CS.ID_PACKET = 0 AND S.IS_ACTIVE > 0 AND C.IS_DELETED = 0",
         "   AND (CS.COUNT_INIT = 0 OR CS.COUNT_INIT > CS.COUNT_USED)",
         "   AND CS.RETURN_TIME + 0 IS NULL"},
        {{"now_", now}});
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

void TDModule::RebuildVisitHourCounts()
{
    RefuseToKiosk();
    FSql.TransactionOrThrow([this] {
        FSql.Exec({"DELETE FROM VISIT_HOUR_COUNTS"}, {});
        FSql.Exec({"INSERT INTO VISIT_HOUR_COUNTS (VISIT_DATE, VISIT_HOUR, CNT)",
                   "SELECT CAST(IN_TIME AS DATE), EXTRACT(HOUR FROM IN_TIME), COUNT(*)",
                   "  FROM CLIENT_ACTION WHERE ACTION_TYPE = 1 GROUP BY 1, 2"},
                  {});
    });
}

int TDModule::CompactVisitHourCounts()
{
    RefuseToKiosk();
    struct TGroup
    {
        QVariant Date;
        QVariant Hour;
        qint64 Count = 0;
    };
    int merged = 0;
    // One snapshot transaction: the rows deleted are exactly the rows summed; rows other desks
    // add meanwhile are not seen and stay.
    FSql.TransactionOrThrow([&] {
        QList<TGroup> groups;
        FSql.Select({"SELECT VISIT_DATE, VISIT_HOUR, SUM(CNT) AS CNT FROM VISIT_HOUR_COUNTS",
                     " GROUP BY VISIT_DATE, VISIT_HOUR HAVING COUNT(*) > 1"},
                    {}, [&groups](const TSqlRow &ARow) {
                        groups.append({ARow.Value("VISIT_DATE"), ARow.Value("VISIT_HOUR"),
                                       ARow.Int64("CNT")});
                    });
        for (const TGroup &group : std::as_const(groups)) {
            const TSqlParams key{{"date_", group.Date}, {"hour_", group.Hour}};
            FSql.Exec({"DELETE FROM VISIT_HOUR_COUNTS",
                       " WHERE VISIT_DATE IS NOT DISTINCT FROM :date_",
                       "   AND VISIT_HOUR IS NOT DISTINCT FROM :hour_"},
                      key);
            if (group.Count != 0) {
                TSqlParams values = key;
                values.append({"cnt_", group.Count});
                FSql.Exec({"INSERT INTO VISIT_HOUR_COUNTS (VISIT_DATE, VISIT_HOUR, CNT)",
                           " VALUES (:date_, :hour_, :cnt_)"},
                          values);
            }
            ++merged;
        }
    });
    return merged;
}
