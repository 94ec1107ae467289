#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

// The daily archives of a backup folder: "ARX_DB_yymmdd.ZIP", of which the day's and the two
// newest before that day are kept.
struct TArchiveRotation
{
    QString Folder;
    QString Archive;      // the day's archive
    QString Partial;      // where the day's archive is written before it is named
    QStringList Obsolete; // archives to remove once the day's is complete
};

// Plans the day AToday's archive in AFolder and removes leftovers of interrupted archives
// ("ARX_yymmdd.tmp..."). Only archives of the days before AToday are rotated out, so a further
// start on the same day removes none; every other file in the folder is left alone.
TArchiveRotation PlanArchiveRotation(const QString &AFolder, const QDate &AToday);
