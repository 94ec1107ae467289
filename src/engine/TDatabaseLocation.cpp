/*
 * Turns the text that names the database into a local path or a server location, and finds the
 * password to connect with. The location comes from the environment, the configuration or a
 * default file, in that order. The password comes from the environment, a named password file or
 * the per-user one. Failing that, a built-in value is used for local files only. A password file
 * is opened with checks made on the opened descriptor itself.
 */
#include "TDatabaseLocation.h"

#include "TFileErrors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The embedded engine checks no password; the connection still names one.
const char EmbeddedPassword[] = "plumbrick";
// Password files larger than this are refused, and at most this many bytes are read.
constexpr qint64 MaxPasswordFileSize = 4096;

// Returns false so callers can set the error and return in one statement.
bool Fail(QString *AError, const QString &AText)
{
    if (AError)
        *AError = AText;
    return false;
}

// The first line of a password file that only its owner, this user, may read.
QString ReadPasswordFile(const QString &AFileName, QString *AError)
{
    const QString name = QDir::toNativeSeparators(AFileName);
    const QByteArray path = QFile::encodeName(AFileName);
    // Opened without following a link, and checked on what was opened.
    const int fd = open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) {
        Fail(AError,
             QStringLiteral("Файл пароля %1 не прочитан: %2").arg(name, FileErrorText(errno)));
        return {};
    }
    struct stat info
    {
    };
    QString refusal;
    // Checks run in order and the first refusal is reported: not a regular file, another owner,
    // any group or other permission bit set, too large.
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
        refusal = QStringLiteral("это не обычный файл");
    else if (info.st_uid != geteuid())
        refusal = QStringLiteral("его владелец - другой пользователь");
    else if ((info.st_mode & 077) != 0)
        refusal = QStringLiteral("его могут читать другие пользователи (нужны права 0600)");
    else if (info.st_size > MaxPasswordFileSize)
        refusal = QStringLiteral("он слишком велик");
    if (!refusal.isEmpty()) {
        close(fd);
        Fail(AError, QStringLiteral("Файл пароля %1 не используется: %2").arg(name, refusal));
        return {};
    }
    QFile file;
    QByteArray bytes;
    // With AutoCloseHandle the QFile owns the descriptor and closes it; if it cannot take it, the
    // descriptor is closed here.
    if (file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        bytes = file.read(MaxPasswordFileSize);
    else
        close(fd);
    // Only the first line counts, with a trailing CR removed, so a file written with Windows line
    // endings gives the same password.
    const qsizetype end = bytes.indexOf('\n');
    if (end >= 0)
        bytes.truncate(end);
    if (bytes.endsWith('\r'))
        bytes.chop(1);
    // An empty password sets the error, and the empty string is still returned.
    if (bytes.isEmpty())
        Fail(AError, QStringLiteral("Файл пароля %1 пуст").arg(name));
    return QString::fromUtf8(bytes);
}

} // namespace

// A local location gives its path unchanged. Host "server", Port 3050 and Path "/data/a.fdb" give
// "server/3050:/data/a.fdb", and with Port 0 "server:/data/a.fdb".
QString TDatabaseLocation::ConnectString() const
{
    if (!IsServer())
        return Path;
    QString text = Host;
    if (Port > 0)
        text += QChar('/') + QString::number(Port);
    return text + QChar(':') + Path;
}

QString TDatabaseLocation::DisplayName() const
{
    return IsServer() ? ConnectString() : QDir::toNativeSeparators(Path);
}

TDatabaseLocation TDatabaseLocation::Parse(const QString &AText, QString *AError)
{
    TDatabaseLocation location;
    const QString text = AText.trimmed();
    if (text.isEmpty()) {
        Fail(AError, QStringLiteral("Место базы данных не задано"));
        return location;
    }
    const qsizetype colon = text.indexOf(QChar(':'));
    // No colon, or a leading "/" or ".", means a local file, so "./a:b.fdb" stays a path.
    if (colon < 0 || text.startsWith(QChar('/')) || text.startsWith(QChar('.'))) {
        location.Path = text;
        return location;
    }
    // The part before the first colon must be a host of letters, digits, ".", "_" or "-",
    // optionally followed by "/" and one to five digits.
    static const QRegularExpression server(QStringLiteral("^([A-Za-z0-9._-]+)(?:/([0-9]{1,5}))?$"));
    const QRegularExpressionMatch match = server.match(text.left(colon));
    const QString path = text.mid(colon + 1).trimmed();
    // With no port the capture is empty and toInt gives 0, the server's default.
    const int port = match.captured(2).toInt();
    // "server/99999:/a.fdb" fails the range check. On any failure the location keeps an empty
    // Path, so IsValid() is false.
    if (!match.hasMatch() || path.isEmpty()
        || (!match.captured(2).isEmpty() && (port < 1 || port > 65535))) {
        Fail(AError, QStringLiteral("Место базы данных \"%1\" не понято: ожидается путь к файлу "
                                    "или сервер:путь, сервер/порт:путь")
                         .arg(text));
        return location;
    }
    location.Host = match.captured(1);
    location.Port = port;
    location.Path = path;
    return location;
}

QString ChooseDatabaseLocation(const QString &AConfigured, const QString &ADefaultFile)
{
    // Both values are trimmed, and a text of spaces alone counts as not set.
    const QString fromEnvironment = qEnvironmentVariable("TARVELION_DATABASE").trimmed();
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    if (!AConfigured.trimmed().isEmpty())
        return AConfigured.trimmed();
    return ADefaultFile;
}

QString UserDataFolder()
{
    QString profile = qEnvironmentVariable("USERPROFILE");
    if (profile.isEmpty())
        profile = qEnvironmentVariable("HOME");
    // cleanPath drops any trailing "/" of the profile, so exactly one "/" joins it to the folder.
    return QDir::cleanPath(profile) + QStringLiteral("/AppData/Roaming/Tarvelio/");
}

QString DatabasePassword(const TDatabaseLocation &ALocation, QString *AError)
{
    const QString fromEnvironment = qEnvironmentVariable("TARVELION_DB_PASSWORD");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    const QString named = qEnvironmentVariable("TARVELION_DB_PASSWORD_FILE");
    if (!named.isEmpty())
        return ReadPasswordFile(named, AError);
    const QString defaultFile = UserDataFolder() + QStringLiteral("database.password");
    // A dangling link does not exist but still goes to the reader, which refuses it with a message
    // instead of falling through to the default.
    if (QFileInfo::exists(defaultFile) || QFileInfo(defaultFile).isSymLink())
        return ReadPasswordFile(defaultFile, AError);
    if (!ALocation.IsServer())
        return QString::fromLatin1(EmbeddedPassword);
    Fail(AError, QStringLiteral("Не задан пароль для базы данных на сервере: переменная "
                                "TARVELION_DB_PASSWORD или файл пароля"));
    return {};
}
