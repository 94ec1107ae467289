/*
 * Builds the Russian messages that name a file or folder and say why it was not written, or why it
 * is refused as an output. FileErrorText turns a system error number into a cause. The
 * FileNotWrittenText overloads put a cause after the file's name, and the one taking a number
 * first turns ENOENT into a missing-folder cause. Every path shown goes through Native.
 * DatabaseFileProblem and the TOutputRefusal texts only word a decision the caller has already
 * made.
 */
#include "TFileErrors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

namespace {

// Paths in messages are shown with the platform's own separators, for example backslashes on
// Windows.
QString Native(const QString &AFileName)
{
    return QDir::toNativeSeparators(AFileName);
}

} // namespace

QString FileErrorText(int AErrno)
{
    // Only the errors a file write is expected to meet get a worded cause. Any other nonzero
    // number is shown as it is, so AErrno 22 gives the system-error text with 22 in it.
    switch (AErrno) {
    case EACCES:
    case EPERM:
        return QStringLiteral("нет прав на запись");
    case EROFS:
        return QStringLiteral("диск доступен только для чтения");
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("нет места на диске");
    case EFBIG:
        return QStringLiteral("файл слишком велик для этого диска");
    case ENOENT:
        return QStringLiteral("файл или папка не найдены");
    case EEXIST:
        return QStringLiteral("файл уже существует");
    case ENOTDIR:
        return QStringLiteral("на месте папки находится файл");
    case EISDIR:
        return QStringLiteral("на месте файла находится папка");
    case ENAMETOOLONG:
        return QStringLiteral("слишком длинное имя файла");
    case EIO:
        return QStringLiteral("ошибка ввода-вывода");
    // Zero means no error number was known at all. TFilePlacement::Commit passes it when nothing
    // was pending and no error was saved.
    case 0:
        return QStringLiteral("неизвестная ошибка");
    default:
        return QStringLiteral("системная ошибка %1").arg(AErrno);
    }
}

QString FileNotWrittenText(const QString &AFileName, int AErrno)
{
    QString cause = FileErrorText(AErrno);
    // Writing a new file, "not found" can only be its folder.
    if (AErrno == ENOENT)
        cause = QStringLiteral("папка %1 не найдена")
                    .arg(Native(QFileInfo(AFileName).absolutePath()));
    return FileNotWrittenText(AFileName, cause);
}

QString FileNotWrittenText(const QString &AFileName, const QString &ACause)
{
    return QStringLiteral("Файл %1 не записан: %2").arg(Native(AFileName), ACause);
}

QString FolderMadeText(const QString &AFolder)
{
    return QStringLiteral("Папка %1 не найдена и создана.").arg(Native(AFolder));
}

QString FolderNotMadeText(const QString &AFolder, int AErrno, const QString &AInstead)
{
    // An empty AFolder means no documents folder was known, so the text only says it was not found
    // and carries no error number.
    const QString missing = AFolder.isEmpty()
                                ? QStringLiteral("Папка документов не найдена.")
                                : QStringLiteral("Папка %1 не найдена и не создана: %2.")
                                      .arg(Native(AFolder), FileErrorText(AErrno));
    // Without a fallback folder the message ends with the failure. Otherwise a sentence naming the
    // home folder is appended.
    if (AInstead.isEmpty())
        return missing;
    return missing + QStringLiteral(" Файл сохранен в домашнюю папку %1.").arg(Native(AInstead));
}

QString DatabaseFileProblem(const QString &APath)
{
    const QFileInfo info(APath);
    // A path where nothing exists is not this function's concern, so it gives empty, just as for a
    // regular file.
    if (!info.exists())
        return {};
    if (info.isDir())
        return QStringLiteral("%1 — это папка, а не файл базы данных").arg(Native(APath));
    // After the folder check, anything that is not a regular file (a device, a socket, a pipe)
    // gets the second text. QFileInfo follows symbolic links, so a link to a regular file passes.
    if (!info.isFile())
        return QStringLiteral("%1 — не обычный файл и не база данных").arg(Native(APath));
    return {};
}

namespace TOutputRefusal {

QString IsDatabaseRead(const QString &AFileName)
{
    return QStringLiteral("Файл %1 не записан: это та база данных, из которой читаются данные")
        .arg(Native(AFileName));
}

QString IsDatabase(const QString &AFileName)
{
    return QStringLiteral("Файл %1 не записан: это база данных Firebird, она не перезаписывается")
        .arg(Native(AFileName));
}

QString ReadOnly(const QString &AFileName)
{
    return QStringLiteral("Файл %1 не записан: он доступен только для чтения и не заменяется")
        .arg(Native(AFileName));
}

// AFolder picks the ending: a folder is in the way, or some other non-regular file is.
QString NotRegular(const QString &AFileName, bool AFolder)
{
    return QStringLiteral("Файл %1 не записан: %2")
        .arg(Native(AFileName), AFolder ? QStringLiteral("на этом месте находится папка")
                                        : QStringLiteral("на этом месте не обычный файл"));
}

QString Exists(const QString &AFileName)
{
    return QStringLiteral("Файл %1 не записан: файл уже существует").arg(Native(AFileName));
}

} // namespace TOutputRefusal
