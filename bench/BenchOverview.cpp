#include "TBenchMessages.h"
#include "TBenchSupport.h"
#include "TClientListRow.h"
#include "TDModule.h"
#include "TOverview.h"
#include "TSqlRunner.h"

#include <QCoreApplication>
#include <QTextStream>

// The overview of this month on the sample database: GetOverview as the window reads it, against
// the plain grouped statements over the same period that compare the day of each row (which no
// index serves) instead of ranges of moments.

namespace {

constexpr int Runs = 5;

void PlainStatements(const TDModule &ADm, const QDate &AFrom, const QDate &ATo)
{
    const TSqlParams period{{"from_", AFrom}, {"to_", ATo}};
    const auto ignore = [](const TSqlRow &) {
    };
    ADm.Sql().Select({"SELECT EXTRACT(HOUR FROM IN_TIME) AS H, COUNT(*) AS N FROM CLIENT_ACTION",
                      " WHERE ACTION_TYPE = 1 AND CAST(IN_TIME AS DATE) BETWEEN :from_ AND :to_",
                      " GROUP BY 1"},
                     period, ignore);
    ADm.Sql().Select({"SELECT CAST(CREATED_TIME AS DATE) AS D, SUM(SUMMA) AS S FROM PAYMENTS",
                      " WHERE CAST(CREATED_TIME AS DATE) BETWEEN :from_ AND :to_ GROUP BY 1"},
                     period, ignore);
    ADm.Sql().Select({"SELECT CAST(CREATED_TIME AS DATE) AS D, SUM(SUMMA) AS S FROM CLIENT_SERVICE",
                      " WHERE CAST(CREATED_TIME AS DATE) BETWEEN :from_ AND :to_",
                      "   AND ID_PACKET_PURCHASE IS NULL GROUP BY 1"},
                     period, ignore);
    ADm.Sql().Select({"SELECT FIRST 10 ID_SERVICE, ID_PACKET, COUNT(*) AS N FROM CLIENT_SERVICE",
                      " WHERE CAST(CREATED_TIME AS DATE) BETWEEN :from_ AND :to_",
                      "   AND ID_PACKET_PURCHASE IS NULL GROUP BY 1, 2 ORDER BY 3 DESC"},
                     period, ignore);
    ADm.Sql().Select({"SELECT COUNT(*) AS N FROM CLIENTS",
                      " WHERE CAST(CREATED_TIME AS DATE) BETWEEN :from_ AND :to_"},
                     period, ignore);
}

} // namespace

int main(int argc, char *argv[])
{
    PrepareBenchEnvironment();
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);

    TDModule dm;
    if (!OpenBenchDatabase(dm, err))
        return 1;
    TBenchMessages messages;
    dm.SetMessageService(&messages);

    const QDate today = dm.Now().date();
    const QDate from(today.year(), today.month(), 1);
    TOverview overview;
    const double overviewMs = MedianRunMs(
        Runs, [&] { overview = dm.GetOverview(from, today); }, &err, "overview");
    const double plainMs = MedianRunMs(
        Runs, [&] { PlainStatements(dm, from, today); }, &err, "plain");
    // Where the time goes: the overview's statements one by one, as GetOverview writes them.
    const TSqlParams range{{"from_", QDateTime(from, QTime(0, 0))},
                           {"to_", QDateTime(today.addDays(1), QTime(0, 0))}};
    const auto part = [&](const char *AName, const QStringList &ALines, const TSqlParams &AParams) {
        const double ms
            = MedianRunMs(1, [&] { dm.Sql().Select(ALines, AParams, [](const TSqlRow &) {}); });
        err << "part " << AName << ": " << ms << " ms" << Qt::endl;
    };
    part("visits per hour",
         {"SELECT EXTRACT(HOUR FROM CA.IN_TIME) AS H, COUNT(*) AS N FROM CLIENT_ACTION CA",
          " WHERE CA.IN_TIME >= :from_ AND CA.IN_TIME < :to_ AND CA.ACTION_TYPE = 1 GROUP BY 1"},
         range);
    part("payments per day",
         {"SELECT CAST(P.CREATED_TIME AS DATE) AS D, SUM(P.SUMMA) AS S FROM PAYMENTS P",
          " WHERE P.CREATED_TIME >= :from_ AND P.CREATED_TIME < :to_ GROUP BY 1"},
         range);
    part("purchases per day",
         {"SELECT CAST(CS.CREATED_TIME AS DATE) AS D, SUM(CS.SUMMA) AS S FROM CLIENT_SERVICE CS",
          " WHERE CS.CREATED_TIME >= :from_ AND CS.CREATED_TIME < :to_ GROUP BY 1"},
         range);
    part("active clients",
         {"SELECT COUNT(DISTINCT CS.ID_CLIENT) AS N FROM CLIENT_SERVICE CS",
          " JOIN SERVICES S ON S.ID = CS.ID_SERVICE JOIN CLIENTS C ON C.ID = CS.ID_CLIENT",
          " WHERE CS.ID_PACKET = 0 AND S.IS_ACTIVE > 0 AND C.IS_DELETED = 0",
          "   AND (CS.STOP_TIME IS NULL OR CS.STOP_TIME > :now_)",
          "   AND (CS.COUNT_INIT = 0 OR CS.COUNT_INIT > CS.COUNT_USED)"},
         {{"now_", dm.Now()}});
    const TSqlFilter soon = TClientVisitFilter::Make(TClientVisitFilter::EndingSoon, dm.Now());
    part("ending soon", {"SELECT COUNT(*) AS N FROM CLIENTS WHERE IS_DELETED = 0 ", soon.Line()},
         soon.Values);
    part("birthdays",
         {"SELECT COUNT(*) AS N FROM CLIENTS WHERE IS_DELETED = 0",
          " AND EXTRACT(MONTH FROM BIRTHDAY) = 12 AND EXTRACT(DAY FROM BIRTHDAY) = 13"},
         {});
    int visits = 0;
    for (const int n : overview.VisitsPerHour)
        visits += n;
    err << "period " << from.toString(Qt::ISODate) << " - " << today.toString(Qt::ISODate)
        << ": visits=" << visits << " payments=" << overview.TotalPaymentsIn.ToString()
        << " purchases=" << overview.TotalPurchases.ToString()
        << " active=" << overview.ActiveClients << " soon=" << overview.EndingSoon
        << " birthdays=" << overview.BirthdaysToday << Qt::endl;
    out << "overview_ms=" << overviewMs << Qt::endl;
    out << "overview_plain_ms=" << plainMs << Qt::endl;
    return 0;
}
