#pragma once

#include "TMoney.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

// One open visit of the list of who is inside now: the client, the check-in, the services of
// the visit with their rooms, and the client's balance.
struct TClientInside
{
    int VisitId = 0;
    int ClientId = 0;
    QString ClientName; // "LastName FirstName MiddleName", trimmed
    QDateTime InTime;
    QStringList Services; // in the order they were recorded
    QStringList Rooms;    // the distinct rooms of those services, in the same order
    TMoney Summa;
};

using TClientInsideList = QList<TClientInside>;
