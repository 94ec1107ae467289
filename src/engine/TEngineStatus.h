#pragma once

#include <QString>
#include <QStringList>

#include <ibase.h>

// The engine's message of a status vector, its lines joined by ASeparator.
inline QString EngineStatusText(const ISC_STATUS *AStatus, const QString &ASeparator)
{
    QStringList parts;
    char buffer[1024];
    const ISC_STATUS *vector = AStatus;
    while (fb_interpret(buffer, sizeof buffer, &vector))
        parts << QString::fromLocal8Bit(buffer);
    return parts.join(ASeparator);
}
