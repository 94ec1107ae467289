#pragma once

#include <QString>

// The sample database of the benchmarks: the file named by TARVELION_BENCH_DB (a file in the
// temporary folder when unset), made there with 100,000 demo clients when it is missing.
// Empty with AError filled on failure.
QString BenchDatabasePath(QString *AError);

// The median of a set of timings in milliseconds.
double MedianMs(QList<double> ATimings);
