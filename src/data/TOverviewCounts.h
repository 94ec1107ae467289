#pragma once

class TSqlRunner;

// The counters the overview reads instead of the history: check-ins per day and hour
// (VISIT_HOUR_COUNTS) and the clients who can use something by the day it ends
// (CLIENTS.USABLE_UNTIL and USABLE_END_COUNTS). Their triggers keep them; these make them afresh
// (after a bulk load with the triggers off, or when a migration adds them) and merge their rows.
// None opens a transaction of its own.
namespace TOverviewCounts {

// Counts the check-ins per day and hour afresh from the visits.
void RebuildVisitHours(const TSqlRunner &ASql);

// Sets every client's usable-until afresh from the purchases, and counts them by end day.
void RebuildUsableUntil(const TSqlRunner &ASql);

// Merges the rows of each key of both counters into one; the number of groups merged.
int Compact(const TSqlRunner &ASql);

} // namespace TOverviewCounts
