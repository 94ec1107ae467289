#include "TBenchMessages.h"
#include "TBenchSupport.h"
#include "TClientListByLookups.h"
#include "TClientListRow.h"
#include "TClientsTableModel.h"
#include "TDModule.h"
#include "TFormClient.h"
#include "TFormClients.h"
#include "TGridView.h"
#include "TGroupedGrid.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QTextStream>

#include <functional>

#include <sys/resource.h>
#include <time.h>

// The clients list window on the sample database: a refresh from the query to the drawn grid,
// against GetClientList alone and against the lookups per client (GetClientLastVisit and
// GetClientCurrentVisits for each client). The lookups run over an even sample of the clients
// and are scaled to all of them; the same sample checks that both give the same rows. The refresh
// and the read are also timed in the process's CPU time, which other work on a shared machine
// disturbs far less than the time on the clock. The first screen is timed apart: the refresh
// until the grid has drawn a screenful of rows, while the rest is still read in the background
// (its CPU time is the window's thread's alone).

namespace {

const int Runs = BenchScale(5, 1);
const int LookupSample = BenchScale(2000, 100);

double PeakMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0; // kilobytes on Linux
}

double Ms(const QElapsedTimer &ATimer)
{
    return ATimer.nsecsElapsed() / 1e6;
}

double CpuMs(clockid_t AClock = CLOCK_PROCESS_CPUTIME_ID)
{
    timespec now{};
    clock_gettime(AClock, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// The medians of ARuns runs of AWork: on the clock and in CPU time. Each run is written as
// "AName run N: T ms (C ms CPU)".
struct TTimes
{
    double Ms = 0;
    double CpuMs = 0;
};
TTimes MedianRuns(int ARuns, const std::function<void()> &AWork, QTextStream &AOut,
                  const char *AName)
{
    QList<double> wall;
    QList<double> cpu;
    for (int run = 1; run <= ARuns; ++run) {
        QElapsedTimer timer;
        const double cpuStart = CpuMs();
        timer.start();
        AWork();
        wall << Ms(timer);
        cpu << CpuMs() - cpuStart;
        AOut << AName << " run " << run << ": " << wall.last() << " ms (" << cpu.last()
             << " ms CPU)" << Qt::endl;
    }
    return {MedianMs(wall), MedianMs(cpu)};
}

bool SameRow(const TClientListRow &A, const TClientListRow &B)
{
    return A.Id == B.Id && A.FullName == B.FullName && A.Bithday == B.Bithday
           && A.Gender == B.Gender && A.IsActive == B.IsActive && A.Summa == B.Summa
           && A.Status == B.Status && A.LastEntryTime == B.LastEntryTime;
}

} // namespace

int main(int argc, char *argv[])
{
    PrepareBenchEnvironment();
    QApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);

    TDModule dm;
    if (!OpenBenchDatabase(dm, err))
        return 1;
    TBenchMessages messages;
    dm.SetMessageService(&messages);

    // The window first, so the peak memory is the filled window's.
    TFormClient editor(dm, messages);
    auto *window = new TFormClients(dm, messages, editor);
    window->resize(1029, 534);
    window->show(); // its first refresh
    window->WaitForLoad();
    QApplication::processEvents();
    // The first screen: from the refresh until the grid has drawn a screenful of rows (its last
    // visible line holds a row); the rest of the list is then waited for outside the time.
    TGridView *view = window->findChild<TGroupedGrid *>("gridClients")->View();
    int screenRows = 0;
    QList<double> firstWall;
    QList<double> firstCpu;
    for (int run = 1; run <= Runs; ++run) {
        QElapsedTimer timer;
        // The window's own thread only: the rest of the list is read meanwhile on another one.
        const double cpuStart = CpuMs(CLOCK_THREAD_CPUTIME_ID);
        timer.start();
        window->RefreshTable();
        QApplication::processEvents(); // the drawing of the first rows
        firstWall << Ms(timer);
        firstCpu << CpuMs(CLOCK_THREAD_CPUTIME_ID) - cpuStart;
        const QModelIndex last = view->indexAt(QPoint(5, view->viewport()->height() - 2));
        screenRows = last.isValid() ? last.row() + 1 : 0;
        err << "first screen run " << run << ": " << firstWall.last() << " ms (" << firstCpu.last()
            << " ms CPU), " << window->Model()->rowCount() << " rows" << Qt::endl;
        window->WaitForLoad();
    }
    const TTimes firstScreen{MedianMs(firstWall), MedianMs(firstCpu)};
    err << "rows on the first screen: " << screenRows << Qt::endl;
    // A whole refresh: the first screen, the rest read in the background, the whole list shown.
    const TTimes refresh = MedianRuns(
        Runs,
        [&] {
            window->RefreshTable();
            QApplication::processEvents();
            window->WaitForLoad();
            QApplication::processEvents(); // the redraw with the whole list
        },
        err, "refresh");
    const double peakMb = PeakMb();
    // Where a refresh goes: the read alone.
    const double readMs = MedianRunMs(Runs, [&] { dm.GetClientListWithVisits(false); });
    err << "GetClientListWithVisits alone: " << readMs << " ms" << Qt::endl;
    const TClientListRows rows = window->Model()->Rows();
    err << "rows=" << rows.size() << " peak after the window: " << peakMb << " MB" << Qt::endl;

    TClientList clients;
    const TTimes list = MedianRuns(
        Runs, [&] { clients = dm.GetClientList(false); }, err, "GetClientList");
    const double listMs = list.Ms;

    // The lookups per client over an even sample, in the list's order.
    const int step = qMax(1, int(clients.size() / LookupSample));
    QList<int> sample;
    for (int i = 0; i < clients.size(); i += step)
        sample << i;
    QHash<int, int> rowOfId;
    for (int i = 0; i < rows.size(); ++i)
        rowOfId.insert(rows.at(i).Id, i);
    QList<double> lookups;
    int mismatches = 0;
    for (int run = 0; run < 3; ++run) {
        QElapsedTimer timer;
        timer.start();
        TClientListRows perClient;
        perClient.reserve(sample.size());
        for (int i : sample) {
            const TClient &client = clients.at(i);
            perClient << ClientListRowByLookups(dm, client);
        }
        lookups << Ms(timer);
        err << "lookups for " << sample.size() << " clients " << run + 1 << ": " << lookups.last()
            << " ms" << Qt::endl;
        if (run == 0) {
            for (int k = 0; k < sample.size(); ++k) {
                const TClientListRow &expected = perClient.at(k);
                const int at = rowOfId.value(expected.Id, -1);
                // The same row, and a client of the same name at that place of the order
                // (clients of equal names may come in either order).
                if (at < 0 || !SameRow(rows.at(at), expected)
                    || rows.value(sample.at(k)).FullName != expected.FullName)
                    ++mismatches;
            }
        }
    }
    const double twoLookupsMs
        = listMs + MedianMs(lookups) * double(clients.size()) / double(sample.size());
    err << "clients=" << clients.size() << " sample=" << sample.size()
        << " mismatches=" << mismatches << " (lookups scaled from the sample)" << Qt::endl;
    if (rows.size() != clients.size())
        err << "row counts differ: " << rows.size() << " / " << clients.size() << Qt::endl;
    delete window;

    out << "first_screen_ms=" << qRound(firstScreen.Ms)
        << " first_screen_cpu_ms=" << qRound(firstScreen.CpuMs)
        << " first_screen_rows=" << screenRows << " refresh_ms=" << qRound(refresh.Ms)
        << " get_client_list_ms=" << qRound(listMs) << " two_lookups_ms=" << qRound(twoLookupsMs)
        << " peak_mb=" << qRound(peakMb) << " refresh_cpu_ms=" << qRound(refresh.CpuMs)
        << " get_client_list_cpu_ms=" << qRound(list.CpuMs)
        << " refresh_ratio=" << QString::number(refresh.Ms / listMs, 'f', 2)
        << " refresh_cpu_ratio=" << QString::number(refresh.CpuMs / list.CpuMs, 'f', 2) << Qt::endl;
    return mismatches == 0 && rows.size() == clients.size() && screenRows > 0 ? 0 : 1;
}
