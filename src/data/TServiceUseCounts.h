#pragma once

class TSqlRunner;

// The per-day, per-service use counts (SERVICE_USE_COUNTS) as a whole: made afresh from the
// visits, and checked against them.
namespace TServiceUseCounts {

// Counts the uses per check-in day and service afresh from the visits, in one transaction.
void Rebuild(const TSqlRunner &ASql);

// True when the counts add up to the number of services recorded at check-ins. Counts that
// were never filled fall short by every visit made before their triggers existed.
bool AddUp(const TSqlRunner &ASql);

} // namespace TServiceUseCounts
