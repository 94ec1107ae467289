#pragma once

#include <QString>

#include <functional>

// Sample data for a new database: rooms, services, packets, clients with their payments,
// purchases and visits. Used by "tarvelion-db demo" and by the benchmarks.
struct TDemoOptions
{
    int Clients = 1000;
    // Told now and then how far the work is ("клиенты: 20000 из 100000").
    std::function<void(const QString &AProgress)> Progress;
};

// Fills the database file APath (made from the schema, otherwise empty). False with AError
// filled on failure.
bool FillDemoDatabase(const QString &APath, const TDemoOptions &AOptions, QString *AError);
