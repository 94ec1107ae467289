#pragma once

#include "TRecords.h"

class TSqlRow;

// Reading catalogue rows into records, shared by the catalogue and the client entitlement reads.

// The catalogue fields of a service that every read fills: Id, Name, Comments, Price, Period,
// PeriodType, the start and stop fields, UpdatedTime, UpdatedByUserId, IsActive. The rest stay
// 0 or false.
TService ReadCatalogService(const TSqlRow &ARow);

// Every field of a packet row; Services stays empty.
TPacket ReadPacket(const TSqlRow &ARow);
