#pragma once

#include <QString>
#include <QtGlobal>

#include <functional>

// Sample data for a new database: rooms, services, packets, clients with their payments,
// purchases and visits. Used by "tarvelion-db demo" and by the benchmarks.
struct TDemoOptions
{
    int Clients = 1000;
    // The same seed and day give the same data.
    quint32 Seed = 20240917;
    // Told now and then how far the work is ("клиенты: 20000 из 100000").
    std::function<void(const QString &AProgress)> Progress;
    // Asked between steps whether to give up: the clients written so far are then rolled back
    // and the result is false with the error "прервано".
    std::function<bool()> Stopped;
};

// Fills the database file APath (made from the schema, without clients or catalogue yet).
// False with AError filled on failure.
bool FillDemoDatabase(const QString &APath, const TDemoOptions &AOptions, QString *AError);
