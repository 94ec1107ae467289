/*
 * Opens the bench database, brings its schema up to date when it is older than
 * TSchemaMigration::CurrentVersion, and compacts the overview counts, all before any timing so
 * their cost stays out of the medians. TimedRuns then times GetOverview and PlainStatements over
 * the first of this month through today. The part lambda times single statements of the overview
 * on their own. The last overview result is summarised on stderr, and the four key=value medians
 * are the only lines written to stdout.
 */
#include "TBenchMessages.h"
#include "TBenchSupport.h"
#include "TClientListRow.h"
#include "TDModule.h"
#include "TOverview.h"
#include "TSchemaMigration.h"
#include "TSqlRunner.h"

#include <QCoreApplication>
#include <QTextStream>

#include <ctime>

// The overview of this month on the sample database: GetOverview as the window reads it, against
// the plain grouped statements over the same period that compare the day of each row (which no
// index serves) instead of ranges of moments. A database of an older schema is brought up to
// date first. Each run is also timed in the process's CPU time (the embedded engine works in the
// process), which other work on a shared machine slows less than the clock.

namespace {

// Run count for both TimedRuns workloads; the per-statement parts below use a fixed three instead.
const int Runs = BenchScale(5, 1);

// CPU time used so far by all threads of the process, in milliseconds, for example 2 s and
// 500000000 ns give 2500 ms; only differences between two calls mean anything.
double CpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return now.tv_sec * 1000.0 + now.tv_nsec / 1e6;
}

// The medians of ARuns runs of AWork on the clock and in CPU time; each run is written to AErr.
std::pair<double, double> TimedRuns(const std::function<void()> &AWork, QTextStream &AErr,
                                    const char *AName)
{
    // Filled by the lambda on each call MedianRunMs makes, so the CPU median covers the same calls
    // as the clock median.
    QList<double> cpu;
    const double wall = MedianRunMs(
        Runs,
        [&] {
            const double start = CpuMs();
            AWork();
            cpu << CpuMs() - start;
            AErr << AName << " cpu: " << cpu.last() << " ms" << Qt::endl;
        },
        &AErr, AName);
    return {wall, MedianMs(cpu)};
}

// Five grouped statements whose rows are thrown away; BETWEEN on dates is inclusive, so today's
// rows are counted.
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
    // FIRST 10 with ORDER BY 3 DESC keeps the ten most-sold service and packet pairs.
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
    const int version = dm.GetDBVersion();
    if (version < TSchemaMigration::CurrentVersion) {
        // A single run, so MedianRunMs serves here just as a stopwatch for the migration.
        const double ms = MedianRunMs(1, [&] { dm.UpdateDBStructure(version); });
        err << "schema " << version << " -> " << dm.GetDBVersion() << ": " << ms << " ms"
            << Qt::endl;
    }
    dm.CompactOverviewCounts();

    const QDate today = dm.Now().date();
    // On the first of the month, from equals today and the period is one day long.
    const QDate from(today.year(), today.month(), 1);
    TOverview overview;
    const auto [overviewMs, overviewCpuMs]
        = TimedRuns([&] { overview = dm.GetOverview(from, today); }, err, "overview");
    const auto [plainMs, plainCpuMs]
        = TimedRuns([&] { PlainStatements(dm, from, today); }, err, "plain");
    // Where the time goes: the overview's slowest statements one by one.
    const QDateTime now = dm.Now();
    // Each part runs three times with its rows ignored; the parameters must match the names used
    // in ALines.
    const auto part = [&](const char *AName, const QStringList &ALines, const TSqlParams &AParams) {
        const double ms
            = MedianRunMs(3, [&] { dm.Sql().Select(ALines, AParams, [](const TSqlRow &) {}); });
        err << "part " << AName << ": " << ms << " ms" << Qt::endl;
    };
    part("visits per hour",
         {"SELECT VISIT_HOUR, SUM(CNT) FROM VISIT_HOUR_COUNTS",
          " WHERE VISIT_DATE BETWEEN :from_ AND :to_ GROUP BY 1"},
         {{"from_", from}, {"to_", today}});
    // Half-open range of moments: to_ is midnight after today, so all of today is included, for
    // example on the 15th every row before the 16th at 00:00.
    part("purchases per day",
         {"SELECT CAST(CS.CREATED_TIME AS DATE) AS D, SUM(CS.SUMMA) AS S FROM CLIENT_SERVICE CS",
          " WHERE CS.CREATED_TIME >= :from_ AND CS.CREATED_TIME < :to_ GROUP BY 1"},
         {{"from_", QDateTime(from, QTime(0, 0))},
          {"to_", QDateTime(today.addDays(1), QTime(0, 0))}});
    // The + 0 turns RETURN_TIME into an expression, which an index on that column cannot serve,
    // leaving the plan to the STOP_TIME conditions.
    part("active clients through the index of ends",
         {"SELECT COUNT(DISTINCT CS.ID_CLIENT) AS N FROM CLIENT_SERVICE CS",
          " JOIN SERVICES S ON S.ID = CS.ID_SERVICE JOIN CLIENTS C ON C.ID = CS.ID_CLIENT",
          " WHERE (CS.STOP_TIME IS NULL OR CS.STOP_TIME > :now_)",
          "   AND CS.ID_PACKET = 0 AND S.IS_ACTIVE > 0 AND C.IS_DELETED = 0",
          "   AND (CS.COUNT_INIT = 0 OR CS.COUNT_INIT > CS.COUNT_USED)",
          "   AND CS.RETURN_TIME + 0 IS NULL"},
         {{"now_", now}});
    part("entitlements without end",
         {"SELECT COUNT(*) FROM CLIENT_SERVICE WHERE STOP_TIME IS NULL"}, {});
    part("entitlements ending later",
         {"SELECT COUNT(*) FROM CLIENT_SERVICE WHERE STOP_TIME > :now_"}, {{"now_", now}});
    // soon.Values are the only parameters passed with this statement, so they must supply
    // :soonFrom_ and :soonUntil_ as well as whatever soon.Line() appends.
    const TSqlFilter soon = TClientVisitFilter::Make(TClientVisitFilter::EndingSoon, now);
    part("ending soon",
         {"SELECT COUNT(*) AS N FROM (SELECT DISTINCT E.ID_CLIENT FROM CLIENT_SERVICE E",
          " WHERE E.STOP_TIME > :soonFrom_ AND E.STOP_TIME <= :soonUntil_) K",
          " JOIN CLIENTS ON CLIENTS.ID = K.ID_CLIENT WHERE CLIENTS.IS_DELETED = 0 ", soon.Line()},
         soon.Values);
    // Totals the hourly counts of the overview from the last timed run.
    int visits = 0;
    for (const int n : overview.VisitsPerHour)
        visits += n;
    err << "period " << from.toString(Qt::ISODate) << " - " << today.toString(Qt::ISODate)
        << ": visits=" << visits << " payments=" << overview.TotalPaymentsIn.ToString()
        << " purchases=" << overview.TotalPurchases.ToString()
        << " reversals=" << overview.TotalReversals.ToString()
        << " returns=" << overview.TotalReturns.ToString() << " new=" << overview.NewClients
        << " active=" << overview.ActiveClients << " soon=" << overview.EndingSoon
        << " birthdays=" << overview.BirthdaysToday << Qt::endl;
    // Only these key=value lines go to stdout; every detail and per-run timing above went to
    // stderr.
    out << "overview_ms=" << overviewMs << Qt::endl;
    out << "overview_cpu_ms=" << overviewCpuMs << Qt::endl;
    out << "overview_plain_ms=" << plainMs << Qt::endl;
    out << "overview_plain_cpu_ms=" << plainCpuMs << Qt::endl;
    return 0;
}
