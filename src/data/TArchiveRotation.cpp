#include "TArchiveRotation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace {

// Names shorter than an archive name ("ARX_DB_yymmdd.ZIP").
constexpr int ArchiveNameLength = 17;

} // namespace

TArchiveRotation PlanArchiveRotation(const QString &AFolder, const QDate &AToday,
                                     bool ARemoveShortNames)
{
    TArchiveRotation plan;
    plan.Folder = AFolder;
    const QDate today = AToday;
    const QString day = today.toString(QStringLiteral("yyMMdd"));
    const QDir dir(AFolder);
    plan.Archive = dir.filePath(QStringLiteral("ARX_DB_%1.ZIP").arg(day));
    // Written under a name of its own first: a leftover of an interrupted start is removed by
    // the next one, and the archive name appears only for a complete archive.
    plan.Partial = dir.filePath(QStringLiteral("ARX_%1.tmp").arg(day));

    static const QRegularExpression partial(QStringLiteral("^ARX_\\d{6}\\.tmp(\\..+)?$"),
                                            QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression archive(
        QStringLiteral("^ARX_DB_(\\d\\d)(\\d\\d)(\\d\\d)\\.ZIP$"),
        QRegularExpression::CaseInsensitiveOption);
    QStringList names;
    const QFileInfoList entries
        = dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        const QString name = entry.fileName();
        if (partial.match(name).hasMatch() && !entry.isDir()) {
            QFile::remove(entry.filePath());
            continue;
        }
        // QFile::remove does not remove folders: they stay, as a failed deletion does.
        if (ARemoveShortNames && name.size() < ArchiveNameLength) {
            QFile::remove(entry.filePath());
            continue;
        }
        // Only archives take a place among the kept ones; an archive dated after today (a clock
        // set wrong) is kept aside and never pushes today's out.
        const QRegularExpressionMatch match = archive.match(name);
        if (!match.hasMatch() || entry.isDir())
            continue;
        const QDate date(2000 + match.captured(1).toInt(), match.captured(2).toInt(),
                         match.captured(3).toInt());
        if (date.isValid() && date > today)
            continue;
        names << name;
    }
    std::sort(names.begin(), names.end(), [](const QString &ALeft, const QString &ARight) {
        const int order = ALeft.compare(ARight, Qt::CaseInsensitive);
        return order != 0 ? order < 0 : ALeft < ARight;
    });
    while (names.size() > 2)
        plan.Obsolete << dir.filePath(names.takeFirst());
    return plan;
}
