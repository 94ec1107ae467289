#include "TProgramPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <unistd.h>

QString ProgramVersion()
{
    return QStringLiteral(TARVELION_VERSION);
}

QString InstalledDataFolder()
{
    // Relative to the programs, so an unpacked package finds its own files too.
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QLatin1Char('/')
                           + QStringLiteral(TARVELION_DATA_FROM_BIN));
}

QString UserConfigFolder()
{
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is not valid and counts as unset.
    if (base.isEmpty() || QDir::isRelativePath(base))
        base = QDir::homePath() + QStringLiteral("/.config");
    return QDir::cleanPath(base + QStringLiteral("/tarvelion"));
}

bool IsWritableFolder(const QString &AFolder)
{
    return access(QFile::encodeName(AFolder).constData(), W_OK | X_OK) == 0;
}
