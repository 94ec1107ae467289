#pragma once

#include <QString>

// Every text that tells why a file was not written or not read, and why an output is refused,
// in Russian: the file is always named, the cause follows.

// The reason of a failed file operation, from the system's error number.
QString FileErrorText(int AErrno);

// "Файл F не записан: <cause>", where a missing folder is named as such.
QString FileNotWrittenText(const QString &AFileName, int AErrno);
QString FileNotWrittenText(const QString &AFileName, const QString &ACause);

// The documents folder AFolder was missing and has been made.
QString FolderMadeText(const QString &AFolder);
// The documents folder AFolder (empty: none is known) was missing and could not be made (AErrno);
// the file goes into AInstead (the home folder) when that is not empty.
QString FolderNotMadeText(const QString &AFolder, int AErrno, const QString &AInstead);

// Why a local path that exists names no database file (a folder, a device): empty when it is a
// regular file or nothing at all. A file that may not be read is the engine's to tell.
QString DatabaseFileProblem(const QString &APath);

// Why an output may not be written at AFileName (see TFilePlacement::Refusal).
namespace TOutputRefusal {
QString IsDatabaseRead(const QString &AFileName);
QString IsDatabase(const QString &AFileName);
QString ReadOnly(const QString &AFileName);
QString NotRegular(const QString &AFileName, bool AFolder);
QString Exists(const QString &AFileName);
} // namespace TOutputRefusal
