#include "TBenchMessages.h"
#include "TBenchSupport.h"
#include "TCardScanDecision.h"
#include "TClientCard.h"
#include "TClientsInsideTableModel.h"
#include "TClientsTableModel.h"
#include "TDModule.h"
#include "TDatabaseCreator.h"
#include "TDateBox.h"
#include "TDemoGenerator.h"
#include "TFirebirdClient.h"
#include "TFormClient.h"
#include "TFormClients.h"
#include "TFormClientsInside.h"
#include "TFormPayments.h"
#include "TFormReportService.h"
#include "TGridView.h"
#include "TGroupedGrid.h"
#include "TPaymentsTableModel.h"
#include "TSchemaMigration.h"
#include "TServiceUseTableModel.h"
#include "TSqlRunner.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QTest>
#include <QTextStream>
#include <QTimer>

#include <functional>
#include <time.h>

// How the cost of the daily operations grows with the register: samples of 25,000, 100,000 and
// 400,000 clients (the 100,000 one is the benchmarks' own sample, the others lie beside it and
// are made once), the same operations on each, and the growth from the smallest to the largest
// against what may grow. The samples keep their proportions at every size (clients inside,
// payments per month, visits per client), so a list returns rows in proportion to the clients,
// while what one client concerns, and what the kept counters serve, should hardly grow.
//
// Arguments: the sizes to measure (all three when none; in the smoke run the suite's sample and
// one of half its size). Every figure is the median of a few
// runs, on the clock and in the process's processor time (the embedded engine works in this
// process, so the latter holds the database's work too, and other programs on a shared machine
// disturb it far less).

namespace {

const QList<int> DefaultSizes{25000, 100000, 400000};
const int Runs = BenchScale(5, 1);
const int ListRuns = BenchScale(3, 1);
// Typed into the clients list's search field, one letter at a time: a surname of the sample's.
const QString Surname = QStringLiteral("Виноградов");
// The longest a list window may take to show its rows before the run is given up.
constexpr qint64 GiveUpMs = 10 * 60 * 1000;

double CpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// What the engine did for the sample's connection so far: page fetches (from its cache or the
// file), pages read from the file, and records read in table order and through an index. Where a
// figure grows, these tell whether the engine did more work and of which kind.
struct TEngineWork
{
    double Fetches = 0;
    double PageReads = 0;
    double SeqReads = 0;
    double IdxReads = 0;
};
TEngineWork operator-(const TEngineWork &A, const TEngineWork &B)
{
    return {A.Fetches - B.Fetches, A.PageReads - B.PageReads, A.SeqReads - B.SeqReads,
            A.IdxReads - B.IdxReads};
}
// Reads the counters of the measured connection; unset for work of other connections.
std::function<TEngineWork()> ReadEngineWork;
// What one reading of the counters adds to them, taken off every difference.
TEngineWork ReadingCost;

TEngineWork EngineWork(const TDModule &ADm)
{
    TEngineWork work;
    ADm.Sql().Select({"SELECT O.MON$PAGE_FETCHES AS F, O.MON$PAGE_READS AS P,",
                      " R.MON$RECORD_SEQ_READS AS S,", " R.MON$RECORD_IDX_READS AS I",
                      " FROM MON$ATTACHMENTS A",
                      " JOIN MON$IO_STATS O ON O.MON$STAT_ID = A.MON$STAT_ID",
                      " JOIN MON$RECORD_STATS R ON R.MON$STAT_ID = A.MON$STAT_ID",
                      " WHERE A.MON$ATTACHMENT_ID = CURRENT_CONNECTION"},
                     {}, [&](const TSqlRow &ARow) {
                         work = {double(ARow.Int64("F")), double(ARow.Int64("P")),
                                 double(ARow.Int64("S")), double(ARow.Int64("I"))};
                     });
    return work;
}

TEngineWork WorkSince(const TEngineWork &AStart)
{
    if (!ReadEngineWork)
        return {-1, -1, -1, -1};
    return ReadEngineWork() - AStart - ReadingCost;
}

struct TFigure
{
    double Ms = -1;
    double CpuMs = -1;
    // Per run.
    TEngineWork Work{-1, -1, -1, -1};
};

// The medians of ARuns runs of AWork, and the engine's work per run; APrepare runs before
// each, outside the timing and the counting.
TFigure Measure(int ARuns, const std::function<void()> &AWork,
                const std::function<void()> &APrepare = {})
{
    QList<double> wall;
    QList<double> cpu;
    TEngineWork work;
    for (int run = 0; run < ARuns; ++run) {
        if (APrepare)
            APrepare();
        const TEngineWork start = ReadEngineWork ? ReadEngineWork() : TEngineWork();
        QElapsedTimer timer;
        const double cpuStart = CpuMs();
        timer.start();
        AWork();
        wall << timer.nsecsElapsed() / 1e6;
        cpu << CpuMs() - cpuStart;
        const TEngineWork done = WorkSince(start);
        work = {work.Fetches + done.Fetches, work.PageReads + done.PageReads,
                work.SeqReads + done.SeqReads, work.IdxReads + done.IdxReads};
    }
    if (!ReadEngineWork)
        return {MedianMs(wall), MedianMs(cpu)};
    return {MedianMs(wall),
            MedianMs(cpu),
            {work.Fetches / ARuns, work.PageReads / ARuns, work.SeqReads / ARuns,
             work.IdxReads / ARuns}};
}

// Processes events until ADone holds, waking at least every millisecond; false when it did not
// hold within GiveUpMs.
bool ProcessEventsUntil(const std::function<bool()> &ADone)
{
    QElapsedTimer guard;
    guard.start();
    QTimer wake;
    wake.start(1);
    while (!ADone()) {
        if (guard.elapsed() > GiveUpMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

QString SamplePath(int AClients, QString *AError)
{
    const QString main = BenchDatabasePath(AError);
    if (main.isEmpty() || AClients == BenchSampleClients())
        return main;
    return QFileInfo(main).absolutePath() + QStringLiteral("/growth-%1.fdb").arg(AClients);
}

// The sample of AClients clients, made as the benchmarks' own sample is when it is missing.
bool EnsureSample(const QString &APath, int AClients, QTextStream &AErr)
{
    if (QFileInfo::exists(APath))
        return true;
    AErr << "Готовлю базу для замеров (" << AClients << " клиентов): " << APath << Qt::endl;
    QString error;
    const QString script = TDatabaseCreator::LoadSchemaScript(&error);
    if (script.isEmpty() || !TDatabaseCreator::CreateDatabase(APath, script, &error, false)) {
        AErr << "cannot create " << APath << ": " << error << Qt::endl;
        return false;
    }
    QElapsedTimer timer;
    timer.start();
    const double cpuStart = CpuMs();
    TDemoOptions options;
    options.Clients = AClients;
    options.Progress = [&](const QString &AText) {
        AErr << QString::number(timer.elapsed() / 1000.0, 'f', 1) << " с (процессор "
             << QString::number((CpuMs() - cpuStart) / 1000.0, 'f', 1) << " с)  " << AText
             << Qt::endl;
    };
    if (!FillDemoDatabase(APath, options, &error)) {
        QFile::remove(APath);
        AErr << "cannot fill " << APath << ": " << error << Qt::endl;
        return false;
    }
    return true;
}

int FirstInt(const TDModule &ADm, const QStringList &ALines)
{
    int value = 0;
    ADm.Sql().Select(ALines, {}, [&](const TSqlRow &ARow) { value = ARow.Int("N"); });
    return value;
}

// An active client outside the club, with an entitlement of unlimited uses to check in with,
// from the middle of the smallest sample: the samples come from the same seed, so that client is
// the same person with the same purchases and visits at every size (in a sample smaller than the
// smallest, as the smoke run's, from its middle). Id 0 when there is none.
TClient CheckInClient(TDModule &ADm, int AClients, TService *AService)
{
    QList<int> candidates;
    ADm.Sql().Select({"SELECT FIRST 5000 ID FROM CLIENTS",
                      " WHERE ID > :from_ AND IS_ACTIVE = 1 AND IS_DELETED = 0",
                      "   AND COALESCE(OPEN_VISITS, 0) = 0 ORDER BY ID"},
                     {{"from_", qMin(DefaultSizes.constFirst(), AClients) / 2}},
                     [&](const TSqlRow &ARow) { candidates << ARow.Int("ID"); });
    for (const int id : std::as_const(candidates)) {
        for (const TService &service : ADm.GetClientServiceList(id, true)) {
            if (service.CountInit == 0) {
                *AService = service;
                return ADm.GetClientById(id);
            }
        }
    }
    return {};
}

// The figures of one sample, by name, and the rows behind the lists.
struct TSample
{
    int Clients = 0;
    QMap<QString, TFigure> Figures;
    QMap<QString, int> Rows;
};

// Each figure and what it may grow by, in the order of the table.
struct TTarget
{
    const char *Name;
    // The rows whose growth the figure may follow; empty when it should hardly grow (1.5 times).
    const char *Rows;
};
const TTarget Targets[] = {
    {"checkin_ms", nullptr},
    {"card_lookup_ms", nullptr},
    {"entitlements_ms", nullptr},
    {"inside_ms", "inside_rows"},
    {"search_keystroke_ms", "clients"},
    {"payments_month_ms", "payments_month_rows"},
    {"report_month_ms", nullptr},
    {"first_screen_ms", nullptr},
    {"whole_list_ms", "clients"},
    {"start_ms", nullptr},
};
constexpr double FlatGrowth = 1.5;
constexpr double FirstScreenMs = 300;

bool MeasureSample(int AClients, TSample *ASample, QTextStream &AOut, QTextStream &AErr)
{
    QString error;
    const QString path = SamplePath(AClients, &error);
    if (path.isEmpty()) {
        AErr << "no sample database: " << error << Qt::endl;
        return false;
    }
    if (!EnsureSample(path, AClients, AErr))
        return false;
    // The samples are scratch data: without forced writes, as the benchmarks' own sample is
    // made, so a check-in costs the same whatever tool made the file.
    if (!TFirebirdClient::WriteForcedWrites(path, false, &error)) {
        AErr << "cannot switch forced writes off in " << path << ": " << error << Qt::endl;
        return false;
    }
    ASample->Clients = AClients;
    auto figure = [&](const QString &AName, const TFigure &AFigure) {
        ASample->Figures.insert(AName, AFigure);
        AOut << AName << "_" << AClients << "=" << QString::number(AFigure.Ms, 'f', 2) << " "
             << AName << "_cpu_" << AClients << "=" << QString::number(AFigure.CpuMs, 'f', 2);
        if (AFigure.Work.Fetches >= 0)
            AOut << " " << AName << "_fetches_" << AClients << "=" << qRound(AFigure.Work.Fetches)
                 << " " << AName << "_page_reads_" << AClients << "="
                 << qRound(AFigure.Work.PageReads) << " " << AName << "_seq_reads_" << AClients
                 << "=" << qRound(AFigure.Work.SeqReads) << " " << AName << "_idx_reads_"
                 << AClients << "=" << qRound(AFigure.Work.IdxReads);
        AOut << Qt::endl;
    };
    auto rows = [&](const QString &AName, int ARows) {
        ASample->Rows.insert(AName, ARows);
        AOut << AName << "_" << AClients << "=" << ARows << Qt::endl;
    };

    TDModule dm;
    if (!dm.OpenDatabase(path)) {
        AErr << "cannot open " << path << Qt::endl;
        return false;
    }
    // The counters are read on this connection only while it is open.
    struct TStopReading
    {
        ~TStopReading() { ReadEngineWork = nullptr; }
    } stopReading;
    TBenchMessages messages;
    dm.SetMessageService(&messages);
    // A sample made before the latest schema is brought up to it first.
    if (dm.GetDBVersion() < TSchemaMigration::CurrentVersion
        && dm.UpdateDBStructure(dm.GetDBVersion()) != TSchemaMigration::CurrentVersion) {
        AErr << "cannot bring " << path << " up to the current schema" << Qt::endl;
        return false;
    }
    CurrentUser.Id = FirstInt(dm, {"SELECT FIRST 1 ID AS N FROM USERS ORDER BY ID"});
    ReadEngineWork = [&dm] {
        return EngineWork(dm);
    };
    ReadingCost = {};
    ReadingCost = WorkSince(ReadEngineWork());
    rows("clients", FirstInt(dm, {"SELECT COUNT(*) AS N FROM CLIENTS WHERE IS_DELETED = 0"}));

    // What one client concerns: a check-in with one entitlement (the visit is closed again
    // before each run, outside the timing), the card read at the desk, the entitlements.
    TService service;
    TClient client = CheckInClient(dm, AClients, &service);
    if (client.Id == 0) {
        AErr << "no client with an unlimited entitlement in " << path << Qt::endl;
        return false;
    }
    CurrentClient = client;
    AErr << AClients << ": client " << client.Id << " checks in with " << service.Name << Qt::endl;
    bool checkedIn = true;
    figure("checkin_ms",
           Measure(
               Runs, [&] { checkedIn = dm.StartVisit(&client, {service}, {}) && checkedIn; },
               [&] { dm.StopVisit(&client, QString()); }));
    dm.StopVisit(&client, QString());
    if (!checkedIn) {
        AErr << "the check-in failed" << Qt::endl;
        return false;
    }
    const QString card = CardBarcodeText(client.Id);
    TCardScan scan;
    ReadCardScan(dm, card);
    figure("card_lookup_ms", Measure(Runs, [&] { scan = ReadCardScan(dm, card); }));
    if (scan.Client.Id != client.Id || scan.Decision.Action != TCardScanDecision::CheckIn) {
        AErr << "the card " << card << " was not read as the client's check-in" << Qt::endl;
        return false;
    }
    figure("entitlements_ms", Measure(Runs, [&] {
               dm.GetClientServiceList(client.Id, true);
               dm.GetClientPacketList(client.Id, true);
           }));

    // "Сейчас в клубе": the read and the filled grid.
    {
        TFormClientsInside inside(dm, messages);
        inside.resize(1029, 534);
        inside.show();
        QApplication::processEvents();
        figure("inside_ms", Measure(Runs, [&] {
                   inside.RefreshTable();
                   QApplication::processEvents();
               }));
        rows("inside_rows", inside.Model()->rowCount());
    }

    // A month of payments and of the service-use report: the month half a year before the
    // sample's last closed visit, well inside its history at every size.
    QDate last;
    dm.Sql().Select({"SELECT MAX(IN_TIME) AS T FROM CLIENT_ACTION WHERE OUT_TIME IS NOT NULL"}, {},
                    [&](const TSqlRow &ARow) { last = ARow.DateTime("T").date(); });
    const QDate monthFirst = QDate(last.year(), last.month(), 1).addMonths(-6);
    const QDate monthLast = monthFirst.addMonths(1).addDays(-1);
    AErr << AClients << ": month " << monthFirst.toString(Qt::ISODate) << Qt::endl;
    {
        TFormPayments payments(dm, messages);
        payments.findChild<TDateBox *>(QStringLiteral("dateFrom"))->SetValue(monthFirst);
        payments.findChild<TDateBox *>(QStringLiteral("dateTo"))->SetValue(monthLast);
        payments.findChild<QPushButton *>(QStringLiteral("buttonFilter"))->click();
        figure("payments_month_ms", Measure(Runs, [&] { payments.RefreshTable(); }));
        rows("payments_month_rows", payments.Model()->rowCount());
    }
    {
        TFormReportService report(dm, messages);
        report.show();
        report.findChild<TDateBox *>(QStringLiteral("dateStart"))->SetValue(monthFirst);
        report.findChild<TDateBox *>(QStringLiteral("dateEnd"))->SetValue(monthLast);
        auto *filter = report.findChild<QPushButton *>(QStringLiteral("buttonFilter"));
        filter->click();
        figure("report_month_ms", Measure(Runs, [&] {
                   filter->click();
                   QApplication::processEvents();
               }));
        rows("report_month_rows", report.Model()->rowCount());
    }

    // The clients list: from the window's first refresh, when it is shown, until its view shows
    // a screenful of rows (drawn), and until every client is in. Events are processed all the
    // while, so rows read in the background or on demand are counted as they come.
    const int clients = ASample->Rows.value("clients");
    QList<double> firstScreen, firstScreenCpu, whole, wholeCpu;
    TEngineWork listWork;
    for (int run = 0; run < ListRuns; ++run) {
        TFormClient editor(dm, messages);
        TFormClients window(dm, messages, editor);
        window.resize(1029, 534);
        auto *grid = window.findChild<TGroupedGrid *>(QStringLiteral("gridClients"));
        QAbstractItemView *view = grid ? grid->View() : nullptr;
        if (!view) {
            AErr << "the clients list has no view" << Qt::endl;
            return false;
        }
        auto screenful = [view] {
            return view->isVisible()
                   && view->indexAt(QPoint(1, view->viewport()->height() - 1)).isValid();
        };
        const TEngineWork workStart = ReadEngineWork();
        QElapsedTimer timer;
        const double cpuStart = CpuMs();
        timer.start();
        window.show();
        const bool shown = ProcessEventsUntil(screenful);
        QApplication::processEvents(); // the drawing of those rows
        firstScreen << timer.nsecsElapsed() / 1e6;
        firstScreenCpu << CpuMs() - cpuStart;
        const bool complete
            = ProcessEventsUntil([&] { return window.Model()->Rows().size() >= clients; });
        QApplication::processEvents();
        whole << timer.nsecsElapsed() / 1e6;
        wholeCpu << CpuMs() - cpuStart;
        const TEngineWork done = WorkSince(workStart);
        listWork = {listWork.Fetches + done.Fetches / ListRuns,
                    listWork.PageReads + done.PageReads / ListRuns,
                    listWork.SeqReads + done.SeqReads / ListRuns,
                    listWork.IdxReads + done.IdxReads / ListRuns};
        if (!shown || !complete) {
            AErr << "the clients list did not show its rows: " << window.Model()->Rows().size()
                 << " of " << clients << Qt::endl;
            return false;
        }
    }
    figure("first_screen_ms", {MedianMs(firstScreen), MedianMs(firstScreenCpu)});
    figure("whole_list_ms", {MedianMs(whole), MedianMs(wholeCpu), listWork});

    // A search keystroke: the slowest letter of the surname typed into the list's field.
    {
        TFormClient editor(dm, messages);
        TFormClients window(dm, messages, editor);
        window.resize(1029, 534);
        window.show();
        ProcessEventsUntil([&] { return window.Model()->Rows().size() >= clients; });
        auto *edit = window.findChild<QLineEdit *>(QStringLiteral("editText"));
        QList<QList<double>> perKey(Surname.size());
        QList<QList<double>> perKeyCpu(Surname.size());
        TEngineWork keyWork;
        const double keys = double(ListRuns) * double(Surname.size());
        for (int run = 0; run < ListRuns; ++run) {
            edit->selectAll();
            QTest::keyClick(edit, Qt::Key_Backspace);
            QApplication::processEvents();
            for (qsizetype i = 0; i < Surname.size(); ++i) {
                const TFigure key = Measure(1, [&] {
                    QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(Surname.at(i)),
                                        Qt::NoModifier);
                    QApplication::processEvents(); // the redraw
                });
                perKey[i] << key.Ms;
                perKeyCpu[i] << key.CpuMs;
                keyWork = {keyWork.Fetches + key.Work.Fetches / keys,
                           keyWork.PageReads + key.Work.PageReads / keys,
                           keyWork.SeqReads + key.Work.SeqReads / keys,
                           keyWork.IdxReads + key.Work.IdxReads / keys};
            }
        }
        // The work is that of an average keystroke.
        TFigure slowest{0, 0, keyWork};
        for (qsizetype i = 0; i < Surname.size(); ++i) {
            slowest.Ms = qMax(slowest.Ms, MedianMs(perKey.at(i)));
            slowest.CpuMs = qMax(slowest.CpuMs, MedianMs(perKeyCpu.at(i)));
        }
        figure("search_keystroke_ms", slowest);
        rows("search_rows", window.Model()->rowCount());
    }

    // The start of the data module on the sample, until it is ready for the login. The day's
    // archive that the start begins in the background is given up at once, outside the timing:
    // its cost is the file's size, not the register's. The new module's connection is not the
    // one whose work is counted.
    ReadEngineWork = nullptr;
    dm.CloseDatabase();
    const QString startFolder = QFileInfo(path).absolutePath() + QStringLiteral("/growth-start");
    QDir().mkpath(startFolder);
    ConfigData.ProgramPath = startFolder;
    qputenv("USERPROFILE", QFile::encodeName(startFolder));
    qputenv("TARVELION_DATABASE", QFile::encodeName(path));
    bool started = true;
    auto startOnce = [&] {
        TDModule module;
        module.SetMessageService(&messages);
        QElapsedTimer timer;
        const double cpuStart = CpuMs();
        timer.start();
        module.DataModuleCreate();
        const TFigure time{timer.nsecsElapsed() / 1e6, CpuMs() - cpuStart};
        started = started && module.IsConnected();
        module.RequestStop();
        module.WaitForBackup();
        return time;
    };
    startOnce(); // the first start of the day may bring the file up to date
    QList<double> startWall, startCpu;
    for (int run = 0; run < Runs; ++run) {
        const TFigure time = startOnce();
        startWall << time.Ms;
        startCpu << time.CpuMs;
    }
    qunsetenv("TARVELION_DATABASE");
    QDir(startFolder).removeRecursively();
    if (!started) {
        AErr << "the data module did not start on " << path << Qt::endl;
        return false;
    }
    figure("start_ms", {MedianMs(startWall), MedianMs(startCpu)});
    return true;
}

QString Cell(double AValue, int AWidth, int APrecision = 1)
{
    return (AValue < 0 ? QStringLiteral("-") : QString::number(AValue, 'f', APrecision))
        .rightJustified(AWidth);
}

} // namespace

int main(int argc, char *argv[])
{
    PrepareBenchEnvironment();
    QApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);

    QList<int> sizes;
    for (int i = 1; i < argc; ++i) {
        bool ok = false;
        const int size = QString::fromLocal8Bit(argv[i]).toInt(&ok);
        if (!ok || size <= 0) {
            err << "usage: BenchGrowth [CLIENTS...]" << Qt::endl;
            return 2;
        }
        sizes << size;
    }
    // The smoke run: the suite's small sample and one of half its size beside it.
    if (sizes.isEmpty() && BenchSmoke())
        sizes = {BenchSampleClients() / 2, BenchSampleClients()};
    if (sizes.isEmpty())
        sizes = DefaultSizes;

    QList<TSample> samples;
    bool ok = true;
    for (const int size : std::as_const(sizes)) {
        TSample sample;
        if (!MeasureSample(size, &sample, out, err)) {
            ok = false;
            continue;
        }
        samples << sample;
    }
    if (samples.isEmpty())
        return 1;

    // The table: sizes across, figures down (on the clock, processor time in brackets).
    constexpr int NameWidth = 22;
    constexpr int Width = 22;
    out << Qt::endl << QString().leftJustified(NameWidth);
    for (const TSample &sample : std::as_const(samples))
        out << QString::number(sample.Clients).rightJustified(Width);
    out << Qt::endl;
    for (const TTarget &target : Targets) {
        out << QString::fromLatin1(target.Name).leftJustified(NameWidth);
        for (const TSample &sample : std::as_const(samples)) {
            const TFigure figure = sample.Figures.value(target.Name);
            out << (Cell(figure.Ms, 10) + QStringLiteral(" (") + Cell(figure.CpuMs, 0)
                    + QStringLiteral(")"))
                       .rightJustified(Width);
        }
        out << Qt::endl;
    }
    out << Qt::endl
        << "engine work per run: page fetches, pages read from the file (records read in "
           "order / by index)"
        << Qt::endl;
    for (const TTarget &target : Targets) {
        if (samples.constFirst().Figures.value(target.Name).Work.Fetches < 0)
            continue;
        out << QString::fromLatin1(target.Name).leftJustified(NameWidth);
        for (const TSample &sample : std::as_const(samples)) {
            const TEngineWork work = sample.Figures.value(target.Name).Work;
            out << (QString::number(qRound(work.Fetches)) + QStringLiteral(", ")
                    + QString::number(qRound(work.PageReads)) + QStringLiteral(" (")
                    + QString::number(qRound(work.SeqReads)) + QStringLiteral(" / ")
                    + QString::number(qRound(work.IdxReads)) + QStringLiteral(")"))
                       .rightJustified(Width);
        }
        out << Qt::endl;
    }
    out << Qt::endl;
    for (const QString &name : samples.constFirst().Rows.keys()) {
        out << name.leftJustified(NameWidth);
        for (const TSample &sample : std::as_const(samples))
            out << QString::number(sample.Rows.value(name)).rightJustified(Width);
        out << Qt::endl;
    }

    // The growth from the smallest sample to the largest, against what may grow.
    const TSample &small = samples.constFirst();
    const TSample &large = samples.constLast();
    if (samples.size() < 2)
        return ok ? 0 : 1;
    out << Qt::endl
        << "growth " << large.Clients << "/" << small.Clients
        << " (clock, processor time; target; holds on the clock, in processor time)" << Qt::endl;
    for (const TTarget &target : Targets) {
        const TFigure a = small.Figures.value(target.Name);
        const TFigure b = large.Figures.value(target.Name);
        const double growth = b.Ms / a.Ms;
        const double cpuGrowth = b.CpuMs / a.CpuMs;
        QString aim;
        bool holds = false;
        bool cpuHolds = false;
        if (QLatin1String(target.Name) == QLatin1String("first_screen_ms")) {
            aim = QStringLiteral("<= %1 ms at %2").arg(FirstScreenMs).arg(large.Clients);
            holds = b.Ms <= FirstScreenMs;
            cpuHolds = b.CpuMs <= FirstScreenMs;
        } else if (target.Rows) {
            const double rowGrowth
                = double(large.Rows.value(target.Rows)) / qMax(1, small.Rows.value(target.Rows));
            aim = QStringLiteral("<= %1 (%2)").arg(rowGrowth, 0, 'f', 2).arg(target.Rows);
            holds = growth <= rowGrowth;
            cpuHolds = cpuGrowth <= rowGrowth;
        } else {
            aim = QStringLiteral("<= %1").arg(FlatGrowth, 0, 'f', 1);
            holds = growth <= FlatGrowth;
            cpuHolds = cpuGrowth <= FlatGrowth;
        }
        out << QString::fromLatin1(target.Name).leftJustified(NameWidth)
            << QString::number(growth, 'f', 2).rightJustified(7) << " "
            << QString::number(cpuGrowth, 'f', 2).rightJustified(7) << "  " << aim.leftJustified(34)
            << (holds ? "holds" : "MISSES") << ", " << (cpuHolds ? "holds" : "MISSES") << Qt::endl;
        out << target.Name << "_growth=" << QString::number(growth, 'f', 2) << " " << target.Name
            << "_cpu_growth=" << QString::number(cpuGrowth, 'f', 2) << Qt::endl;
    }
    return ok ? 0 : 1;
}
