#pragma once

#include "TClientListRow.h"
#include "TSqlFilter.h"

#include <QObject>
#include <QString>
#include <QThreadPool>

#include <functional>
#include <memory>

// Reads the whole clients list on a thread of its own, through a connection of its own to the
// same database (the data module serves one thread only), while the window already shows the
// first rows it read itself. The rows are handed over on the owner's thread.
class TClientListLoader : public QObject
{
    Q_OBJECT

public:
    explicit TClientListLoader(QObject *AParent = nullptr);
    // Gives up the read under way and waits for its thread.
    ~TClientListLoader() override;

    // Starts reading the list of ADatabase (a name TDModule::OpenDatabase takes) under AFilter,
    // with room for AExpectedRows; a read under way is given up first.
    void Start(const QString &ADatabase, const TSqlFilter &AFilter, qsizetype AExpectedRows);
    // Lets go of ARows on the reading thread, before any read started after this: the rows of a
    // long list take as long to free as a first screen takes to read.
    void Dispose(TClientListRows ARows);
    // Gives up the read under way: its rows never come. Returns at once; the read ends at the
    // next row it takes.
    void Cancel();
    bool IsLoading() const { return FLoad != nullptr; }
    // Waits until the read under way is done and hands it over (Loaded or Failed) before it
    // returns; nothing when none is under way.
    void Wait();
    // Called on the reading thread once the rows are read, before they are handed over (tests
    // hold the read there to act on the window meanwhile).
    void SetAfterRead(std::function<void()> AHook) { FAfterRead = std::move(AHook); }

signals:
    // The whole list, in the order of the data module's read.
    void Loaded(const TClientListRows &ARows);
    // The read failed; AText says why, as the operator is told.
    void Failed(const QString &AText);

private:
    struct TLoad;

    void Complete(int ALoad);

    // One thread that stays: every read after the first finds the heap the one before it freed.
    QThreadPool FThread;
    std::shared_ptr<TLoad> FLoad;
    int FLoadNumber = 0;
    std::function<void()> FAfterRead;
};
