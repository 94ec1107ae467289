#include "TBenchMessages.h"
#include "TBenchSupport.h"
#include "TClientListByLookups.h"
#include "TClientListRow.h"
#include "TClientsTableModel.h"
#include "TDModule.h"
#include "TFormClient.h"
#include "TFormClients.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QTextStream>

#include <sys/resource.h>

// The clients list window on the sample database: a refresh from the query to the drawn grid,
// against GetClientList alone and against the lookups per client (GetClientLastVisit and
// GetClientCurrentVisits for each client). The lookups run over an even sample of the clients
// and are scaled to all of them; the same sample checks that both give the same rows.

namespace {

constexpr int Runs = 5;
constexpr int LookupSample = 2000;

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

bool SameRow(const TClientListRow &A, const TClientListRow &B)
{
    return A.Id == B.Id && A.Name == B.Name && A.Bithday == B.Bithday && A.Gender == B.Gender
           && A.IsActive == B.IsActive && A.Summa == B.Summa && A.Status == B.Status
           && A.LastEntryTime == B.LastEntryTime;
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
    QApplication::processEvents();
    const double refreshMs = MedianRunMs(
        Runs,
        [&] {
            window->RefreshTable();
            QApplication::processEvents(); // the one redraw
        },
        &err, "refresh");
    const double peakMb = PeakMb();
    // Where a refresh goes: the read alone.
    const double readMs = MedianRunMs(Runs, [&] { dm.GetClientListWithVisits(false); });
    err << "GetClientListWithVisits alone: " << readMs << " ms" << Qt::endl;
    const TClientListRows rows = window->Model()->Rows();
    err << "rows=" << rows.size() << " peak after the window: " << peakMb << " MB" << Qt::endl;

    TClientList clients;
    const double listMs
        = MedianRunMs(Runs, [&] { clients = dm.GetClientList(false); }, &err, "GetClientList");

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
                    || rows.value(sample.at(k)).Name != expected.Name)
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

    out << "refresh_ms=" << qRound(refreshMs) << " get_client_list_ms=" << qRound(listMs)
        << " two_lookups_ms=" << qRound(twoLookupsMs) << " peak_mb=" << qRound(peakMb) << Qt::endl;
    return mismatches == 0 && rows.size() == clients.size() ? 0 : 1;
}
