#include "TClientListLoader.h"

#include "TDModule.h"
#include "TDbError.h"

#include <QThread>

#include <algorithm>
#include <atomic>

struct TClientListLoader::TLoad
{
    std::atomic<bool> Stop{false};
    TClientListRows Rows;
    bool Done = false;
    QString Error;
};

TClientListLoader::TClientListLoader(QObject *AParent)
    : QObject(AParent)
{}

TClientListLoader::~TClientListLoader()
{
    Cancel();
    for (QThread *thread : FGivenUp) {
        thread->wait();
        delete thread;
    }
}

void TClientListLoader::Start(const QString &ADatabase, const TSqlFilter &AFilter,
                              qsizetype AExpectedRows)
{
    Cancel();
    auto load = std::make_shared<TLoad>();
    // The thread sees only its own copies and the shared load, never this object: a read given
    // up may outlive the window that started it by a moment.
    FThread = QThread::create([load, ADatabase, AFilter, AExpectedRows] {
        try {
            TDModule module;
            if (!module.OpenDatabase(ADatabase)) {
                load->Error = module.LastOpenError();
                return;
            }
            TClientListPart part;
            part.Expected = AExpectedRows;
            part.Stop = &load->Stop;
            load->Rows = module.GetClientListWithVisits(false, AFilter, {}, part);
            load->Done = true;
        } catch (const std::exception &error) {
            load->Error = ExceptionText(error);
        }
    });
    FLoad = load;
    const int number = ++FLoadNumber;
    connect(
        FThread, &QThread::finished, this, [this, number] { Complete(number); },
        Qt::QueuedConnection);
    FThread->start();
}

void TClientListLoader::Cancel()
{
    if (!FThread)
        return;
    FLoad->Stop = true;
    QThread *thread = FThread;
    disconnect(thread, nullptr, this, nullptr);
    FGivenUp.push_back(thread);
    connect(
        thread, &QThread::finished, this, [this, thread] { Release(thread); },
        Qt::QueuedConnection);
    FThread = nullptr;
    FLoad.reset();
}

void TClientListLoader::Release(QThread *AThread)
{
    const auto it = std::find(FGivenUp.begin(), FGivenUp.end(), AThread);
    if (it == FGivenUp.end())
        return;
    FGivenUp.erase(it);
    AThread->wait();
    delete AThread;
}

void TClientListLoader::Wait()
{
    if (FThread) {
        FThread->wait();
        Complete(FLoadNumber);
    }
}

void TClientListLoader::Complete(int ALoad)
{
    // A read given up or handed over already.
    if (!FThread || ALoad != FLoadNumber)
        return;
    FThread->wait();
    delete FThread;
    FThread = nullptr;
    const std::shared_ptr<TLoad> load = std::move(FLoad);
    if (!load->Done) {
        emit Failed(load->Error.isEmpty() ? QStringLiteral("Нет подключения к базе данных")
                                          : load->Error);
        return;
    }
    // The rows go over whole; the load keeps no second reference to them.
    const TClientListRows rows = std::move(load->Rows);
    emit Loaded(rows);
}
