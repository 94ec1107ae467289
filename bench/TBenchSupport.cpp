#include "TBenchSupport.h"

#include <QList>

#include <algorithm>

QString BenchDatabasePath(QString *AError)
{
    if (AError)
        *AError = QStringLiteral("not written yet");
    return QString();
}

double MedianMs(QList<double> ATimings)
{
    if (ATimings.isEmpty())
        return 0;
    std::sort(ATimings.begin(), ATimings.end());
    const qsizetype n = ATimings.size();
    return n % 2 ? ATimings[n / 2] : (ATimings[n / 2 - 1] + ATimings[n / 2]) / 2.0;
}
