/*
 * Sets two environment variables for the embedded engine before anything else reads them, leaving
 * any value the user already set in place.
 */
#include "TEngineEnvironment.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <cstdlib>
#include <unistd.h>

void PrepareEngineEnvironment()
{
    if (qEnvironmentVariableIsEmpty("TZ")) {
        const QFileInfo localtime(QStringLiteral("/etc/localtime"));
        if (localtime.exists()) {
            const QString zoneFile = localtime.canonicalFilePath();
            // A leading colon makes the C library read the zone from that file; tzset applies it
            // to this process at once.
            qputenv("TZ", (QStringLiteral(":") + zoneFile).toLocal8Bit());
            tzset();
        }
    }
    if (!qEnvironmentVariableIsEmpty("FIREBIRD_LOCK")) {
        QDir().mkpath(qEnvironmentVariable("FIREBIRD_LOCK"));
    } else {
        QString base = qEnvironmentVariable("XDG_RUNTIME_DIR");
        // Falls back to a folder in the temp path named by the user id, so accounts sharing that
        // path do not share one lock folder.
        if (base.isEmpty() || !QFileInfo(base).isWritable())
            base = QDir::tempPath() + QStringLiteral("/tarvelion-") + QString::number(getuid());
        const QString lockDir = base + QStringLiteral("/tarvelion-firebird");
        QDir().mkpath(lockDir);
        qputenv("FIREBIRD_LOCK", lockDir.toLocal8Bit());
    }
}
