/*
 * Benchmarks the service-use report by setting a direct grouped SQL count beside the report
 * window's own filtering, which is driven through its widgets found by object name. main opens the
 * sample database, finds the busiest month and the top client by query, shows the form, then times
 * the plain count and each button click with MedianRunMs. The whole-history grid is compared with
 * the plain count as "id:count" strings, and the errors and warnings the form raises are collected
 * by a silent message service. A mismatch or any such message makes the exit code 1.
 */
#include "TBenchSupport.h"
#include "TDModule.h"
#include "TDateBox.h"
#include "TFormReportService.h"
#include "TMessageService.h"
#include "TServiceUseTableModel.h"
#include "TSqlRunner.h"

#include <QApplication>
#include <QPushButton>
#include <QSpinBox>
#include <QTextStream>

#include <functional>

// Times the service-use report over the sample database: the plain count over the visit rows,
// and the report window's grid filled for the whole history, the busiest month and the client
// with the most visits.
namespace {

// Shows nothing: a message in a benchmark is a failure that the result line reports.
class TSilentMessages : public TMessageService
{
public:
    // Errors and warnings are kept so that main can count them and fail the run; information
    // messages are dropped.
    void Error(const QString &AText) override { Failures << AText; }
    void Warning(const QString &AText) override { Failures << AText; }
    void Information(const QString &) override {}
    // Any question is answered yes, with nothing shown.
    bool Confirm(const QString &) override { return true; }
    QStringList Failures;
};

// Builds the report's figures straight from SQL, one "id:count" line per service over the actions
// of type 1. The ACondition lines are appended after the fixed WHERE, so each must begin with AND.
// AParams are bound together with the fixed :actionType_ parameter.
QStringList PlainCount(const TDModule &ADm, const QStringList &ACondition,
                       const TSqlParams &AParams)
{
    QStringList lines{"SELECT CAS.ID_SERVICE AS ID, COUNT(*) AS cnt ",
                      " FROM CLIENT_ACTION CA, CLIENT_ACTION_SERVICE CAS ",
                      " WHERE (CA.ID = CAS.ID_ACTION) ", "   AND (CA.ACTION_TYPE = :actionType_) "};
    // GROUP BY comes after the extra conditions, so they filter the rows before counting.
    lines << ACondition << " GROUP BY CAS.ID_SERVICE";
    TSqlParams params = AParams;
    params.append({"actionType_", 1});
    QStringList rows;
    // No ORDER BY is given, so rows come in the order the database yields them. The unquoted alias
    // cnt is read back as CNT.
    ADm.Sql().Select(lines, params, [&](const TSqlRow &ARow) {
        rows << QStringLiteral("%1:%2").arg(ARow.Int("ID")).arg(ARow.Int("CNT"));
    });
    return rows;
}

// Renders the form's model rows in the same "id:count" shape as PlainCount, so the two lists
// compare directly.
QStringList Shown(const TFormReportService &AForm)
{
    QStringList rows;
    for (const TService &s : AForm.Model()->Rows())
        rows << QStringLiteral("%1:%2").arg(s.Id).arg(s.CountUsed);
    return rows;
}

} // namespace

int main(int argc, char *argv[])
{
    // Must run before QApplication exists; it also picks the offscreen platform unless one is set.
    PrepareBenchEnvironment();
    QApplication app(argc, argv);
    QTextStream out(stdout);

    TDModule dm;
    if (!OpenBenchDatabase(dm, out))
        return 1;

    // The busiest month and the client with the most visits.
    QDate monthStart;
    // Groups the type-1 actions by year and month of IN_TIME and keeps the group with the most
    // rows. monthStart becomes its first day and stays a null QDate when there are no rows.
    dm.Sql().Select(
        {"SELECT FIRST 1 EXTRACT(YEAR FROM IN_TIME) AS Y, EXTRACT(MONTH FROM IN_TIME) AS M",
         " FROM CLIENT_ACTION WHERE ACTION_TYPE = 1 GROUP BY 1, 2 ORDER BY COUNT(*) DESC"},
        {}, [&](const TSqlRow &ARow) { monthStart = QDate(ARow.Int("Y"), ARow.Int("M"), 1); });
    // The first of the next month minus one day is the month's last day, whether that is the 28th
    // or the 31st.
    const QDate monthEnd = monthStart.addMonths(1).addDays(-1);
    // Stays 0 when there are no type-1 actions.
    int client = 0;
    dm.Sql().Select({"SELECT FIRST 1 ID_CLIENT FROM CLIENT_ACTION WHERE ACTION_TYPE = 1",
                     " GROUP BY ID_CLIENT ORDER BY COUNT(*) DESC"},
                    {}, [&](const TSqlRow &ARow) { client = ARow.Int("ID_CLIENT"); });

    TSilentMessages messages;
    TFormReportService form(dm, messages);
    form.show(); // the first show fills the grid once, which also warms the page cache
    // These names must match the form's widgets for the calls below to reach them.
    auto *start = form.findChild<TDateBox *>("dateStart");
    auto *end = form.findChild<TDateBox *>("dateEnd");
    auto *clientBox = form.findChild<QSpinBox *>("spinClientId");
    auto *filter = form.findChild<QPushButton *>("buttonFilter");
    auto *all = form.findChild<QPushButton *>("buttonAll");

    QStringList plainAll;
    // Runs 3 times, or once in the smoke run. The last whole-history result is kept for the
    // comparison with the grid.
    const double plain = MedianRunMs(
        BenchScale(3, 1), [&] { plainAll = PlainCount(dm, {}, {}); }, &out, "plain");
    const double plainMonth = MedianRunMs(
        BenchScale(3, 1),
        [&] {
            // A half-open range runs from midnight of the first day up to, but not including,
            // midnight after the last day, so actions at any hour of the last day are counted.
            PlainCount(dm, {"AND (CA.IN_TIME >= :s_) AND (CA.IN_TIME < :e_)"},
                       {{"s_", QDateTime(monthStart, QTime(0, 0))},
                        {"e_", QDateTime(monthEnd.addDays(1), QTime(0, 0))}});
        },
        &out, "plain month");

    // Each click of buttonAll refills the grid over the whole history.
    const double whole = MedianRunMs(
        BenchScale(7, 1), [&] { all->click(); }, &out, "all");
    // QStringList equality is order-sensitive: the grid must hold exactly the services of the
    // plain count, in the same order.
    const bool equal = Shown(form) == plainAll;

    // The dates are set before timing, so each filter click applies the month range.
    start->SetValue(monthStart);
    end->SetValue(monthEnd);
    const double month = MedianRunMs(
        BenchScale(7, 1), [&] { filter->click(); }, &out, "month");
    const int monthRows = form.Model()->rowCount();

    // The dates are cleared and the client is set, so the next clicks filter by client rather than
    // by month.
    start->Clear();
    end->Clear();
    clientBox->setValue(client);
    const double oneClient = MedianRunMs(
        BenchScale(7, 1), [&] { filter->click(); }, &out, "client");
    const int clientRows = form.Model()->rowCount();

    out << "month=" << monthStart.toString(Qt::ISODate) << " client=" << client
        << " month_rows=" << monthRows << " client_rows=" << clientRows
        << " report_plain_month_ms=" << qRound(plainMonth)
        << " all_equals_plain=" << (equal ? 1 : 0) << " messages=" << messages.Failures.size()
        << Qt::endl;
    out << "report_all_ms=" << qRound(whole) << " report_plain_ms=" << qRound(plain)
        << " report_month_ms=" << qRound(month) << " report_client_ms=" << qRound(oneClient)
        << Qt::endl;
    // Exits with 0 only when the grid matched the plain count and no error or warning was raised.
    return equal && messages.Failures.isEmpty() ? 0 : 1;
}
