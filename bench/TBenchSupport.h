#pragma once

#include <QString>

class QTextStream;
class TDModule;

// The sample database of the benchmarks: the file named by TARVELION_BENCH_DB (a file in the
// temporary folder when unset), made there with 100,000 demo clients when it is missing.
// Empty with AError filled on failure.
QString BenchDatabasePath(QString *AError);

// The median of a set of timings in milliseconds.
double MedianMs(QList<double> ATimings);

// Opens the sample database in ADModule; false, with the reason written to AOut, when there is
// none or it cannot be opened.
bool OpenBenchDatabase(TDModule &ADModule, QTextStream &AOut);
