#pragma once

#include <QList>
#include <QString>

#include <functional>

class QTextStream;
class TDModule;

// Before the application object: the embedded engine's environment and, unless one is chosen,
// the offscreen platform, so a benchmark with windows runs without a display.
void PrepareBenchEnvironment();

// The sample database of the benchmarks: the file named by TARVELION_BENCH_DB (a file in the
// temporary folder when unset), made there with BenchSampleClients() demo clients when it is
// missing. Empty with AError filled on failure.
QString BenchDatabasePath(QString *AError);

// The clients of the sample when it is made: TARVELION_BENCH_CLIENTS, else 100,000.
int BenchSampleClients();

// Whether this is the suite's smoke run (TARVELION_BENCH_SMOKE set, and not to 0): each
// benchmark measures once, at a small scale, only to show that it still can measure; its
// figures mean nothing.
bool BenchSmoke();
// AFull (runs, sizes, durations), or ASmoke in the smoke run.
int BenchScale(int AFull, int ASmoke);

// The median of a set of timings in milliseconds (or of any other figures).
double MedianMs(QList<double> ATimings);

// Runs AWork ARuns times and gives the median of its times in milliseconds. With AOut and
// AName, each run's time is written as "AName run N: T ms".
double MedianRunMs(int ARuns, const std::function<void()> &AWork, QTextStream *AOut = nullptr,
                   const char *AName = nullptr);

// Copies the sample database to ATarget (its folder must exist), readable by its owner only;
// false, with the reason written to AOut, when there is none or it cannot be copied.
bool CopyBenchDatabase(const QString &ATarget, QTextStream &AOut);

// Opens the sample database in ADModule; false, with the reason written to AOut, when there is
// none or it cannot be opened.
bool OpenBenchDatabase(TDModule &ADModule, QTextStream &AOut);
