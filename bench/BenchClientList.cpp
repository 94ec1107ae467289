/*
 * Calls GetClientList several times after one untimed call, printing each run's time and then the
 * median with the last run's client count.
 */
#include "TBenchSupport.h"
#include "TDModule.h"
#include "TEngineEnvironment.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>

// Times GetClientList over the sample database (all clients, no filter).
int main(int argc, char *argv[])
{
    PrepareEngineEnvironment();
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);

    TDModule dm;
    if (!OpenBenchDatabase(dm, out))
        return 1;

    const int Runs = BenchScale(7, 1);
    QList<double> timings;
    qsizetype clients = 0;
    dm.GetClientList(false); // warms the page cache
    for (int i = 0; i < Runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        const TClientList list = dm.GetClientList(false);
        timings << timer.nsecsElapsed() / 1e6;
        // Only the last run's count is reported, since each run reads the same unfiltered list.
        clients = list.size();
        out << "run " << i + 1 << ": " << timings.last() << " ms" << Qt::endl;
    }
    out << "get_client_list_ms=" << qRound(MedianMs(timings)) << " clients=" << clients << Qt::endl;
    return 0;
}
