/*
 * Runs each clients-list read as a job on a one-thread pool, through a TDModule of its own opened
 * by database name. A queued call to Complete then hands the result over on the object's thread.
 * Each read gets a shared TLoad and a number. Cancel sets the load's Stop flag and drops the
 * object's reference: the job still ends, but Complete ignores it. Wait drains the pool and
 * completes at once.
 */
#include "TClientListLoader.h"

#include "TDModule.h"
#include "TDbError.h"

#include <atomic>

// Both the object and the job hold this load, so a load given up lives until its job ends. Stop is
// atomic because Cancel sets it while the job reads; only the job writes the other fields.
struct TClientListLoader::TLoad
{
    std::atomic<bool> Stop{false};
    TClientListRows Rows;
    bool Done = false;
    QString Error;
};

TClientListLoader::TClientListLoader(QObject *AParent)
    : QObject(AParent)
{
    // One thread that never expires runs the jobs in start order, so rows given to Dispose before
    // a Start are freed before that read begins.
    FThread.setMaxThreadCount(1);
    FThread.setExpiryTimeout(-1);
}

TClientListLoader::~TClientListLoader()
{
    Cancel();
    FThread.waitForDone();
}

void TClientListLoader::Start(const QString &ADatabase, const TSqlFilter &AFilter,
                              qsizetype AExpectedRows)
{
    Cancel();
    auto load = std::make_shared<TLoad>();
    FLoad = load;
    // The number lets Complete tell the current load from a queued completion of an earlier one.
    const int number = ++FLoadNumber;
    // A read given up before still ends first, at its next row. This object outlives the read:
    // its destructor waits for the thread.
    FThread.start([this, load, number, ADatabase, AFilter, AExpectedRows, afterRead = FAfterRead] {
        try {
            TDModule module;
            if (!module.OpenDatabase(ADatabase)) {
                load->Error = module.LastOpenError();
            } else {
                TClientListSlice slice;
                slice.Expected = AExpectedRows;
                slice.Stop = &load->Stop;
                load->Rows = module.GetClientListWithVisits(false, AFilter, {}, slice);
                load->Done = true;
            }
        } catch (const std::exception &error) {
            load->Error = ExceptionText(error);
        }
        if (afterRead)
            afterRead();
        // A stopped load posts nothing; if Stop is set just after this check, Complete still finds
        // FLoad reset or the number moved on.
        if (!load->Stop)
            QMetaObject::invokeMethod(
                this, [this, number] { Complete(number); }, Qt::QueuedConnection);
    });
}

void TClientListLoader::Dispose(TClientListRows ARows)
{
    if (ARows.isEmpty())
        return;
    // The lambda owns the rows, and the assignment frees them on the pool's thread rather than the
    // caller's.
    FThread.start([rows = std::move(ARows)]() mutable { rows = {}; });
}

void TClientListLoader::Cancel()
{
    if (!FLoad)
        return;
    FLoad->Stop = true;
    FLoad.reset();
}

void TClientListLoader::Wait()
{
    if (!FLoad)
        return;
    FThread.waitForDone();
    // The job's queued Complete may still be pending; this call hands the rows over now, and the
    // later queued call finds FLoad empty.
    Complete(FLoadNumber);
}

void TClientListLoader::Complete(int ALoad)
{
    // A read given up, or handed over already.
    if (!FLoad || ALoad != FLoadNumber)
        return;
    const std::shared_ptr<TLoad> load = std::move(FLoad);
    if (!load->Done) {
        // A read that did not finish and left no reason is reported as no connection.
        emit Failed(load->Error.isEmpty() ? QStringLiteral("Нет подключения к базе данных")
                                          : load->Error);
        return;
    }
    // The rows go over whole; the load keeps no second reference to them.
    const TClientListRows rows = std::move(load->Rows);
    emit Loaded(rows);
}
