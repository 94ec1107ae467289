#include "TDemoGenerator.h"

bool FillDemoDatabase(const QString &, const TDemoOptions &, QString *AError)
{
    if (AError)
        *AError = QStringLiteral("not written yet");
    return false;
}
