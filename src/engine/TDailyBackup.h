#pragma once

#include "TArchiveRotation.h"

#include <QDate>
#include <QObject>
#include <QString>

#include <atomic>
#include <functional>

class QThread;

// The day's archive of a local database file: "ARX_DB_yymmdd.ZIP" in the folder "backup" beside
// the program (beside the database when the program's folder cannot be made), written on a
// thread of its own while the engine's backup lock is held, so the database stays in use
// meanwhile. The two newest archives of the days before are kept; older ones are removed only
// once the day's archive is complete.
//
// Taking and lifting the lock are statements of the open connection: the owner hands them in
// (SetLock). Both run on the owner's thread; each returns why it failed, empty when it did not.
class TDailyBackup : public QObject
{
    Q_OBJECT

public:
    using TLockStep = std::function<QString()>;

    explicit TDailyBackup(QObject *AParent = nullptr);
    // An archive still under way is given up, without lifting the lock: the owner waits for it
    // (Wait) while its connection is still open.
    ~TDailyBackup() override;

    // ABegin takes the engine's backup lock, AEnd lifts one if it is held (one left by a start
    // that ended abruptly too).
    void SetLock(TLockStep ABegin, TLockStep AEnd);
    // Told why an archive could not be made, in the words the operator is shown.
    void SetWarning(std::function<void(const QString &AText)> AWarning)
    {
        FWarning = std::move(AWarning);
    }
    // Called on the archive's thread before it copies the database (tests hold it there to
    // write meanwhile).
    void SetBeforeCopy(std::function<void()> AHook) { FBeforeCopy = std::move(AHook); }

    // Makes the day AToday's archive of the database file ADatabaseFile; AProgramFolder is the
    // program's folder (may be empty). Returns at once: the copy goes on in the background,
    // Progress tells how far it is and Finished when it is done. When the day's archive is
    // there already, only the old archives are removed. A failure is told through the warning.
    void Start(const QString &ADatabaseFile, const QString &AProgramFolder, const QDate &AToday);
    // Gives up an archive under way (it leaves no file and no warning).
    void Cancel() { FCancel = true; }
    // For the end of the program: gives up an archive under way and any started after this.
    void RequestStop();
    bool IsRunning() const { return FThread != nullptr; }
    // Waits until the archive under way is complete (or failed), and finishes it.
    void Wait();
    // The folder of the archives chosen by the last Start; empty when there was none.
    const QString &Folder() const { return FFolder; }

signals:
    // APercent of the database copied.
    void Progress(int APercent);
    // The archive is complete (AOk) or failed; a failure was also told through the warning.
    void Finished(bool AOk);

private:
    bool PrepareFolder(const QString &ADatabaseFile, const QString &AProgramFolder,
                       QString *AFolder, QString *AReason) const;
    void Complete();
    void Warn(const QString &AArchive, const QString &AReason) const;

    TLockStep FBeginLock;
    TLockStep FEndLock;
    std::function<void(const QString &)> FWarning;
    std::function<void()> FBeforeCopy;
    bool FStopRequested = false;
    QString FFolder;
    TArchiveRotation FRotation;
    QThread *FThread = nullptr;
    QString FError;
    std::atomic<bool> FCancel{false};
    std::atomic<int> FProgress{-1};
};
