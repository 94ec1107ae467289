#include "TArchiveRotation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

TArchiveRotation PlanArchiveRotation(const QString &AFolder, const QDate &AToday)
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
    QList<QPair<QDate, QString>> archives;
    const QFileInfoList entries
        = dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        const QString name = entry.fileName();
        if (partial.match(name).hasMatch() && !entry.isDir()) {
            QFile::remove(entry.filePath());
            continue;
        }
        // Only archives of the days before today take a place among the two kept: today's is
        // kept apart (so that restarting the program never costs an archive), one dated after
        // today (a clock set wrong) never pushes today's out, and any other entry is somebody
        // else's.
        const QRegularExpressionMatch match = archive.match(name);
        if (!match.hasMatch() || entry.isDir())
            continue;
        const QDate date(2000 + match.captured(1).toInt(), match.captured(2).toInt(),
                         match.captured(3).toInt());
        if (!date.isValid() || date >= today)
            continue;
        archives << qMakePair(date, name);
    }
    // Newest first; of two names for one day (letter case apart) the one sorting last counts
    // as the newer.
    std::sort(archives.begin(), archives.end(),
              [](const QPair<QDate, QString> &ALeft, const QPair<QDate, QString> &ARight) {
                  return ALeft.first != ARight.first ? ALeft.first > ARight.first
                                                     : ALeft.second > ARight.second;
              });
    for (qsizetype i = 2; i < archives.size(); ++i)
        plan.Obsolete << dir.filePath(archives.at(i).second);
    return plan;
}
