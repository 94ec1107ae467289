#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

// The daily archives of a backup folder: "ARX_DB_yymmdd.ZIP", of which the day's and the two
// before it are kept.
struct TArchiveRotation
{
    QString Folder;
    QString Archive;      // the day's archive
    QString Partial;      // where the day's archive is written before it is named
    QStringList Obsolete; // archives to remove once the day's is complete
};

// Plans the day AToday's archive in AFolder and removes leftovers of interrupted archives
// ("ARX_yymmdd.tmp..."). With ARemoveShortNames (the program's own "backup" folder) it also
// removes every file whose name is shorter than an archive's; a folder that a user names keeps
// its other files.
TArchiveRotation PlanArchiveRotation(const QString &AFolder, const QDate &AToday,
                                     bool ARemoveShortNames);
