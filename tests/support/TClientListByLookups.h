#pragma once

#include "TClientListRow.h"
#include "TDModule.h"

// One client's row of the clients list as the lookups per client give it: the last visit and the
// open visits read for that client alone. The one-statement read is checked against this.
inline TClientListRow ClientListRowByLookups(TDModule &ADm, const TClient &AClient)
{
    const TVisit last = ADm.GetClientLastVisit(AClient.Id);
    const TVisitList current = ADm.GetClientCurrentVisits(AClient.Id);
    TClientListRow row;
    row.Id = AClient.Id;
    row.FullName = PersonName(AClient.LastName, AClient.FirstName, AClient.MiddleName);
    row.Bithday = AClient.Bithday;
    row.Gender = AClient.Gender;
    row.IsActive = AClient.IsActive;
    row.Summa = AClient.Summa;
    row.Status = last.Id == 0        ? TClientListRow::StatusNeverVisited
                 : current.isEmpty() ? TClientListRow::StatusNone
                                     : TClientListRow::StatusInside;
    if (last.Id > 0)
        row.LastEntryTime = last.InTime;
    return row;
}
