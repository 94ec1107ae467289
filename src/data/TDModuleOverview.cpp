#include "TClientListRow.h"
#include "TDModule.h"
#include "TOverview.h"
#include "TSqlRunner.h"

#include <algorithm>

// The overview window's figures. Every statement reads a period's rows through the index of its
// moment (check-ins, payments) or a few small tables (rooms, presence), not the whole history.

namespace {

QDateTime DayStart(const QDate &ADay)
{
    return QDateTime(ADay, QTime(0, 0));
}

// Check-ins per hour of the day from the start of AFrom to the end of ATo.
std::array<int, 24> VisitsPerHour(const TSqlRunner &ASql, const QDate &AFrom, const QDate &ATo)
{
    std::array<int, 24> hours{};
    ASql.Select({"SELECT EXTRACT(HOUR FROM CA.IN_TIME) AS H, COUNT(*) AS N",
                 " FROM CLIENT_ACTION CA", " WHERE CA.IN_TIME >= :from_ AND CA.IN_TIME < :to_",
                 "   AND CA.ACTION_TYPE = 1", " GROUP BY 1"},
                {{"from_", DayStart(AFrom)}, {"to_", DayStart(ATo.addDays(1))}},
                [&](const TSqlRow &ARow) {
                    const int hour = ARow.Int("H");
                    if (hour >= 0 && hour < 24)
                        hours[hour] = ARow.Int("N");
                });
    return hours;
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
        for (int week = 1; week <= Weeks; ++week) {
            const QDate day = AFrom.addDays(-7 * week);
            const std::array<int, 24> hours = VisitsPerHour(FSql, day, day);
            for (int h = 0; h < 24; ++h)
                overview.ComparisonPerHour[h] += hours[h] / double(Weeks);
        }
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
    FSql.Select({"SELECT T.D, " + TSqlRunner::MoneyColumn("T.S"),
                 " FROM (SELECT CAST(P.CREATED_TIME AS DATE) AS D, SUM(P.SUMMA) AS S",
                 "   FROM PAYMENTS P",
                 "   WHERE P.CREATED_TIME >= :from_ AND P.CREATED_TIME < :to_", "   GROUP BY 1) T"},
                {{"from_", from}, {"to_", to}}, [&](const TSqlRow &ARow) {
                    if (TOverviewDay *day = dayAt(ARow.Date("D")))
                        day->PaymentsIn = ARow.Money("S");
                });
    // A sale is a service bought alone or a packet's own row, as the sales journal counts them.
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
    overview.NewClients = count({"SELECT COUNT(*) AS N FROM CLIENTS", " WHERE IS_DELETED = 0",
                                 "   AND CREATED_TIME >= :from_ AND CREATED_TIME < :to_"},
                                {{"from_", from}, {"to_", to}});
    // With something usable now, as the check-in window lists entitlements.
    overview.ActiveClients = count(
        {"SELECT COUNT(DISTINCT CS.ID_CLIENT) AS N", " FROM CLIENT_SERVICE CS",
         " JOIN SERVICES S ON S.ID = CS.ID_SERVICE", " JOIN CLIENTS C ON C.ID = CS.ID_CLIENT",
         " WHERE CS.ID_PACKET = 0 AND S.IS_ACTIVE > 0 AND C.IS_DELETED = 0",
         "   AND (CS.STOP_TIME IS NULL OR CS.STOP_TIME > :now_)",
         "   AND (CS.COUNT_INIT = 0 OR CS.COUNT_INIT > CS.COUNT_USED)"},
        {{"now_", now}});
    // The clients list's "Скоро заканчивается", counted.
    const TSqlFilter soon = TClientVisitFilter::Make(TClientVisitFilter::EndingSoon, now);
    overview.EndingSoon = count(
        {"SELECT COUNT(*) AS N FROM CLIENTS WHERE IS_DELETED = 0 ", soon.Line()}, soon.Values);
    overview.BirthdaysToday = count({"SELECT COUNT(*) AS N FROM CLIENTS",
                                     " WHERE IS_DELETED = 0 AND BIRTHDAY > DATE '1900-01-01'",
                                     "   AND EXTRACT(MONTH FROM BIRTHDAY) = :month_",
                                     "   AND EXTRACT(DAY FROM BIRTHDAY) = :day_"},
                                    {{"month_", now.date().month()}, {"day_", now.date().day()}});
    return overview;
}
