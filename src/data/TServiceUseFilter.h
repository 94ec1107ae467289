#pragma once

#include "TSqlFilter.h"

#include <QDate>
#include <QList>
#include <QString>

// What the service-use report counts: visits checked in from the start of StartDate through the
// whole of EndDate (either may be empty: open on that side), of one client number, of clients
// whose surname, first name or patronymic contains ClientName in any letter case, and only the
// ServiceIds given. Empty or zero fields do not narrow.
struct TServiceUseFilter
{
    QDate StartDate;
    QDate EndDate;
    int ClientId = 0;
    QString ClientName;
    QList<int> ServiceIds;

    // True when the filter names clients, so the day counts alone cannot answer it.
    bool NarrowsClients() const { return ClientId != 0 || !ClientName.isEmpty(); }

    // The conditions over the visit rows CA, their services CAS and, when the name narrows, the
    // client row C (see NarrowsClients), each beginning with " AND ". Values are bound.
    TSqlFilter VisitConditions() const;
    // The conditions over the per-day counts U (dates and services only).
    TSqlFilter CountConditions() const;
};
