/*
 * Makes the day's backup archive of the database. Start secures the folder, plans the rotation,
 * checks that the archive can be written and takes the engine's backup lock through the owner's
 * callbacks. It then copies the file into the partial archive on a QThread. When the thread ends,
 * Complete runs on the owner's thread through a queued signal: it lifts the lock, renames the
 * partial file to the day's archive, removes the obsolete archives and emits Finished. FCancel and
 * FProgress are atomics shared with the worker, and FError is read only after the thread has been
 * waited for.
 */
#include "TDailyBackup.h"

#include "TDatabaseFile.h"
#include "TFileErrors.h"
#include "TZipArchive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

TDailyBackup::TDailyBackup(QObject *AParent)
    : QObject(AParent)
{}

TDailyBackup::~TDailyBackup()
{
    // The worker uses this object's members, so it is joined before the object goes. The partial
    // file it leaves is then removed.
    if (!FThread)
        return;
    FCancel = true;
    FThread->wait();
    delete FThread;
    FThread = nullptr;
    QFile::remove(FRotation.Partial);
}

void TDailyBackup::SetLock(TLockStep ABegin, TLockStep AEnd)
{
    FBeginLock = std::move(ABegin);
    FEndLock = std::move(AEnd);
}

void TDailyBackup::RequestStop()
{
    // FStopRequested is copied into FCancel by every later Start, so an archive started after this
    // is given up at once.
    FStopRequested = true;
    FCancel = true;
}

bool TDailyBackup::PrepareFolder(const QString &ADatabaseFile, const QString &AProgramFolder,
                                 QString *AFolder, QString *AReason) const
{
    // The folder beside the program; when that one cannot be made, the one beside the database.
    QStringList candidates;
    // The error keeps the errno of the last candidate that failed, and the message names that last
    // candidate, the folder beside the database.
    if (!AProgramFolder.isEmpty())
        candidates << QDir::cleanPath(AProgramFolder) + QStringLiteral("/backup");
    candidates << QFileInfo(ADatabaseFile).absolutePath() + QStringLiteral("/backup");
    int error = 0;
    for (const QString &folder : std::as_const(candidates)) {
        const QByteArray path = QFile::encodeName(folder);
        // An existing folder (EEXIST) is accepted. The stat below then rejects a plain file of
        // that name with ENOTDIR.
        if (mkdir(path.constData(), 0700) != 0 && errno != EEXIST) {
            error = errno;
            continue;
        }
        struct stat info
        {
        };
        if (stat(path.constData(), &info) != 0 || !S_ISDIR(info.st_mode)) {
            error = ENOTDIR;
            continue;
        }
        // The archives hold personal data and password hashes: the owner's eyes only.
        if (info.st_uid == geteuid() && (info.st_mode & 077) != 0)
            chmod(path.constData(), 0700);
        *AFolder = folder;
        return true;
    }
    *AReason = QStringLiteral("не удалось создать папку %1: %2")
                   .arg(QDir::toNativeSeparators(candidates.constLast()), FileErrorText(error));
    return false;
}

void TDailyBackup::Start(const QString &ADatabaseFile, const QString &AProgramFolder,
                         const QDate &AToday)
{
    // Cleared first, so Folder() is empty whenever this Start fails to find a folder.
    FFolder.clear();
    // A failure here is told by the second try, just before the lock is taken.
    if (FEndLock)
        FEndLock();
    QString folder;
    QString reason;
    if (!PrepareFolder(ADatabaseFile, AProgramFolder, &folder, &reason)) {
        Warn(QString(), reason);
        return;
    }
    FFolder = folder;
    FRotation = PlanArchiveRotation(folder, AToday);
    // When today's archive already exists, nothing is copied and neither Progress nor Finished is
    // emitted.
    if (QFileInfo::exists(FRotation.Archive)) {
        for (const QString &name : std::as_const(FRotation.Obsolete))
            QFile::remove(name);
        return;
    }
    // Whether the archive can be written is known before the database is locked and read.
    const QByteArray partial = QFile::encodeName(FRotation.Partial);
    // The file is created exclusively and removed at once. The errno from open, such as EACCES,
    // becomes the warning's reason.
    const int probe = open(partial.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (probe < 0) {
        Warn(FRotation.Archive, FileErrorText(errno));
        return;
    }
    close(probe);
    unlink(partial.constData());

    // The engine writes nothing into the file while its backup lock is held (changes wait
    // beside it), so the copy is consistent while the program works on.
    QString lockError = FEndLock ? FEndLock() : QString();
    if (lockError.isEmpty() && FBeginLock)
        lockError = FBeginLock();
    if (!lockError.isEmpty()) {
        Warn(FRotation.Archive, lockError);
        return;
    }
    // This resets a Cancel() left from an earlier run, but keeps a RequestStop().
    FCancel = FStopRequested;
    // Starting at -1 makes even a first value of 0 differ, so it is emitted.
    FProgress = -1;
    FError.clear();
    // The thread only reads the database file and writes the archive; it never uses the
    // connection, which stays on the owner's thread.
    const QString source = ADatabaseFile;
    const QString target = FRotation.Partial;
    const QString entryName = QFileInfo(ADatabaseFile).fileName();
    FThread = QThread::create([this, source, target, entryName] {
        if (FBeforeCopy)
            FBeforeCopy();
        TZipArchive::TOptions options;
        options.Cancel = &FCancel;
        options.Filter = TDatabaseFile::ClearBackupLock;
        options.Progress = [this](qint64 ADone, qint64 ATotal) {
            // For example, 350 of 1400 bytes gives 25, and a total of 0 reports 100. exchange
            // emits each changed value only once, and the signal is queued to the owner's thread.
            const int percent = ATotal > 0 ? int(ADone * 100 / ATotal) : 100;
            if (FProgress.exchange(percent) != percent)
                QMetaObject::invokeMethod(
                    this, [this, percent] { emit Progress(percent); }, Qt::QueuedConnection);
        };
        try {
            TZipArchive::WriteSingleFile(target, source, entryName, options);
        } catch (const TZipError &error) {
            FError = error.Message();
        } catch (const std::exception &error) {
            FError = QString::fromUtf8(error.what());
        }
    });
    // Queued, so Complete runs on the owner's thread, where the lock callbacks must run.
    connect(FThread, &QThread::finished, this, &TDailyBackup::Complete, Qt::QueuedConnection);
    FThread->start();
}

void TDailyBackup::Wait()
{
    if (FThread) {
        FThread->wait();
        // The queued call that arrives later finds FThread null and returns.
        Complete();
    }
}

void TDailyBackup::Complete()
{
    // This guard lets Complete run once, whether it is reached through Wait or through the
    // finished signal.
    if (!FThread)
        return;
    FThread->wait();
    delete FThread;
    FThread = nullptr;

    QString reason = FError;
    // The lock is lifted whether the copy succeeded or not. A copy error takes precedence over a
    // lock error.
    const QString lockError = FEndLock ? FEndLock() : QString();
    if (reason.isEmpty())
        reason = lockError;
    // QFile::rename does not overwrite, so an archive that appeared meanwhile gives the EEXIST
    // text and any other failure gives EACCES.
    if (reason.isEmpty() && !QFile::rename(FRotation.Partial, FRotation.Archive))
        reason
            = QFileInfo::exists(FRotation.Archive) ? FileErrorText(EEXIST) : FileErrorText(EACCES);
    if (!reason.isEmpty()) {
        QFile::remove(FRotation.Partial);
        // A cancelled archive fails silently but still emits Finished(false).
        if (!FCancel)
            Warn(FRotation.Archive, reason);
        emit Finished(false);
        return;
    }
    for (const QString &name : std::as_const(FRotation.Obsolete))
        QFile::remove(name);
    emit Finished(true);
}

void TDailyBackup::Warn(const QString &AArchive, const QString &AReason) const
{
    if (!FWarning)
        return;
    // The archive name is empty when no folder could be made.
    const QString what = AArchive.isEmpty() ? QStringLiteral("Не удалось создать архив БД:")
                                            : QStringLiteral("Не удалось создать архив БД %1:")
                                                  .arg(QDir::toNativeSeparators(AArchive));
    FWarning(what + QChar('\n') + AReason
             + QStringLiteral("\nРабота продолжается без нового архива."));
}
