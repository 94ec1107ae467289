#include "TFilePlacement.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <filesystem>

namespace {

std::function<bool()> &PlacementStop()
{
    static std::function<bool()> stop;
    return stop;
}

} // namespace

void SetPlacementStop(std::function<bool()> AStop)
{
    PlacementStop() = std::move(AStop);
}

bool PutFileInPlace(const QString &APartial, const QString &AFileName, bool AReplace)
{
    if (PlacementStop() && PlacementStop()()) {
        QFile::remove(APartial);
        return false;
    }
    bool renamed = false;
    if (AReplace) {
        std::error_code error;
        std::filesystem::rename(QFile::encodeName(APartial).constData(),
                                QFile::encodeName(AFileName).constData(), error);
        renamed = !error;
    } else {
        renamed = QFile::rename(APartial, AFileName);
    }
    if (!renamed)
        QFile::remove(APartial);
    return renamed;
}

QString TemporaryFileFor(const QString &AFileName, bool AReplace, QString *AError)
{
    if (!AReplace && QFileInfo::exists(AFileName)) {
        if (AError)
            *AError = QStringLiteral("Файл уже существует: %1")
                          .arg(QDir::toNativeSeparators(AFileName));
        return {};
    }
    const QString partial = AFileName + QStringLiteral(".part");
    QFile::remove(partial);
    return partial;
}
