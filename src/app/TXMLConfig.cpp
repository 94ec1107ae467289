#include "TXMLConfig.h"

#include <QDomDocument>
#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

namespace {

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

void LoadXMLConfig(const QString &AFileName, QDomDocument &ADocument)
{
    if (!QFile::exists(AFileName))
        WriteSkeleton(AFileName);

    ADocument.clear();
    QFile file(AFileName);
    if (!file.open(QIODevice::ReadOnly))
        return;
    if (!ParseConfig(file.readAll(), ADocument))
        ADocument.clear();
}
