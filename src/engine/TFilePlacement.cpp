#include "TFilePlacement.h"

#include <QFile>

#include <filesystem>

bool PutFileInPlace(const QString &APartial, const QString &AFileName, bool AReplace)
{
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
