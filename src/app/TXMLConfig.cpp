#include "TXMLConfig.h"

#include "TProgramPaths.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

#include <cerrno>
#include <sys/stat.h>

namespace {

constexpr qint64 MaxConfigSize = 1024 * 1024;

const char ConfigSkeleton[] = "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n"
                              "<config>\r\n"
                              "</config>\r\n";

void WriteSkeleton(const QString &AFileName)
{
    QSaveFile file(AFileName);
    const QByteArray bytes(ConfigSkeleton);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw TConfigWriteError(
            QStringLiteral("Не удалось создать файл настроек:\n%1").arg(AFileName));
}

// The XML reader knows only the Unicode encodings and Latin-1; the file declares windows-1251,
// so it is decoded here when the platform can and handed over as text.
bool ParseConfig(const QByteArray &ABytes, QDomDocument &ADocument)
{
    if (ADocument.setContent(ABytes))
        return true;
    QStringDecoder decoder("windows-1251");
    if (!decoder.isValid())
        decoder = QStringDecoder(QStringDecoder::Latin1);
    const QString text = decoder.decode(ABytes);
    if (decoder.hasError())
        return false;
    return bool(ADocument.setContent(text));
}

} // namespace

QString LoadXMLConfig(const QString &AFileName, QDomDocument &ADocument)
{
    ADocument.clear();
    const QByteArray path = QFile::encodeName(AFileName);
    struct stat info
    {
    };
    if (stat(path.constData(), &info) != 0) {
        if (errno == ENOENT && !QFileInfo(AFileName).isSymLink())
            WriteSkeleton(AFileName);
        if (stat(path.constData(), &info) != 0)
            return {};
    }
    // Neither a device, a pipe or a folder, nor a huge file is read: the program would wait
    // for ever or fill its memory. The file itself is left as it is.
    const QString name = QDir::toNativeSeparators(AFileName);
    if (!S_ISREG(info.st_mode))
        return QStringLiteral("Файл настроек %1 не прочитан: это не обычный файл.").arg(name);
    if (info.st_size > MaxConfigSize)
        return QStringLiteral("Файл настроек %1 не прочитан: он больше 1 МБ.").arg(name);

    QFile file(AFileName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // The file may have grown since it was looked at.
    const QByteArray bytes = file.read(MaxConfigSize + 1);
    if (bytes.size() > MaxConfigSize)
        return QStringLiteral("Файл настроек %1 не прочитан: он больше 1 МБ.").arg(name);
    if (!ParseConfig(bytes, ADocument))
        ADocument.clear();
    return {};
}

QString ConfigFolder(const QString &AProgramPath)
{
    if (IsWritableFolder(AProgramPath))
        return QDir(AProgramPath).absolutePath() + QLatin1Char('/');
    // A folder that cannot be made shows when the file cannot be written into it.
    const QString folder = UserConfigFolder();
    QDir().mkpath(folder);
    return folder + QLatin1Char('/');
}

QString ConfigDatabaseLocation(const QDomDocument &ADocument)
{
    return ADocument.documentElement()
        .firstChildElement(QStringLiteral("database"))
        .text()
        .trimmed();
}
