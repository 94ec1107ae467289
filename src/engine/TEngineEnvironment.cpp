#include "TEngineEnvironment.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

#include <ibase.h>

namespace {

// The engine shuts itself down on TERM and INT when no other handler is installed before its
// first attachment; the connection is then gone while the windows stay open. Refusing the
// shutdown keeps the database usable until the program closes it in order.
int RefuseSignalShutdown(const int AReason, const int, void *)
{
    return AReason == fb_shutrsn_signal ? 1 : 0;
}

bool IsPrivateFolderOf(const QByteArray &APath, uid_t AUid)
{
    struct stat info
    {
    };
    if (lstat(APath.constData(), &info) != 0)
        return false;
    return S_ISDIR(info.st_mode) && info.st_uid == AUid && (info.st_mode & 077) == 0;
}

} // namespace

bool MakePrivateFolder(const QString &AFolder, uid_t AUid)
{
    const QByteArray path = QFile::encodeName(QDir::cleanPath(AFolder));
    if (mkdir(path.constData(), 0700) != 0 && errno == ENOENT) {
        const QString parent = QFileInfo(QDir::cleanPath(AFolder)).path();
        if (parent == AFolder || !QDir().mkpath(parent))
            return false;
        mkdir(path.constData(), 0700);
    }
    // A folder of our own made earlier with a looser mode is tightened; one of somebody else,
    // or a link, is never used.
    struct stat info
    {
    };
    if (lstat(path.constData(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == AUid
        && (info.st_mode & 077) != 0)
        chmod(path.constData(), 0700);
    return IsPrivateFolderOf(path, AUid);
}

QString PrivateLockFolder(const QString &ARuntimeDir, const QString &ATempDir, uid_t AUid)
{
    if (!ARuntimeDir.isEmpty() && IsPrivateFolderOf(QFile::encodeName(ARuntimeDir), AUid)) {
        const QString folder = QDir::cleanPath(ARuntimeDir) + QStringLiteral("/tarvelion-firebird");
        if (MakePrivateFolder(folder, AUid))
            return folder;
    }
    // A shared temporary folder: a name taken by somebody else first is never used.
    const QString folder
        = QDir::cleanPath(ATempDir) + QStringLiteral("/tarvelion-") + QString::number(AUid);
    if (MakePrivateFolder(folder, AUid))
        return folder;
    QByteArray pattern = QFile::encodeName(folder + QStringLiteral("-XXXXXX"));
    if (mkdtemp(pattern.data()) && IsPrivateFolderOf(pattern, AUid))
        return QFile::decodeName(pattern);
    return {};
}

void PrepareEngineEnvironment()
{
    if (qEnvironmentVariableIsEmpty("TZ")) {
        const QFileInfo localtime(QStringLiteral("/etc/localtime"));
        if (localtime.exists()) {
            const QString zoneFile = localtime.canonicalFilePath();
            qputenv("TZ", (QStringLiteral(":") + zoneFile).toLocal8Bit());
            tzset();
        }
    }
    if (!qEnvironmentVariableIsEmpty("FIREBIRD_LOCK")) {
        // The folder given is the caller's choice; when the program makes it, it is private.
        MakePrivateFolder(qEnvironmentVariable("FIREBIRD_LOCK"), geteuid());
    } else {
        const QString lockDir = PrivateLockFolder(qEnvironmentVariable("XDG_RUNTIME_DIR"),
                                                  QDir::tempPath(), geteuid());
        if (!lockDir.isEmpty())
            qputenv("FIREBIRD_LOCK", QFile::encodeName(lockDir));
    }
    ISC_STATUS_ARRAY status{};
    fb_shutdown_callback(status, RefuseSignalShutdown, fb_shut_confirmation, nullptr);
}

void EndProcessAfterEngineWork(int ACode)
{
    std::fflush(nullptr);
    _exit(ACode);
}
