/*
 * Turns one catalogue result row into a TService or a TPacket by reading thirteen columns by name
 * through TSqlRow's typed getters. The two readers read the same column names into the same
 * fields, so one statement's row can feed either reader. A column added to one reader stays unread
 * by the other until it is added there too.
 */
#include "TCatalogRows.h"

#include "TSqlRunner.h"

TService ReadCatalogService(const TSqlRow &ARow)
{
    TService service;
    service.Id = ARow.Int("ID");
    service.Name = ARow.Str("NAME");
    service.Comments = ARow.Str("COMMENTS");
    service.Price = ARow.Money("PRICE");
    service.Period = ARow.Int("PERIOD");
    service.PeriodType = ARow.Int("PERIOD_TYPE");
    service.StartDate = ARow.Date("START_DATE");
    service.StartTime = ARow.Time("START_TIME");
    service.StopDate = ARow.Date("STOP_DATE");
    service.StopTime = ARow.Time("STOP_TIME");
    service.UpdatedTime = ARow.DateTime("UPDATED_TIME");
    service.UpdatedByUserId = ARow.Int("UPDATED_BY");
    service.IsActive = ARow.Flag("IS_ACTIVE");
    return service;
}

// Services is left as the default TPacket has it; nothing in this row fills it.
TPacket ReadPacket(const TSqlRow &ARow)
{
    TPacket packet;
    packet.Id = ARow.Int("ID");
    packet.Name = ARow.Str("NAME");
    packet.Comments = ARow.Str("COMMENTS");
    packet.Price = ARow.Money("PRICE");
    packet.Period = ARow.Int("PERIOD");
    packet.PeriodType = ARow.Int("PERIOD_TYPE");
    packet.StartDate = ARow.Date("START_DATE");
    packet.StartTime = ARow.Time("START_TIME");
    packet.StopDate = ARow.Date("STOP_DATE");
    packet.StopTime = ARow.Time("STOP_TIME");
    packet.UpdatedTime = ARow.DateTime("UPDATED_TIME");
    packet.UpdatedByUserId = ARow.Int("UPDATED_BY");
    packet.IsActive = ARow.Flag("IS_ACTIVE");
    return packet;
}
