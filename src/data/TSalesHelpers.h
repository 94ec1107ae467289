#pragma once

#include "TMoney.h"
#include "TSqlFilter.h"
#include "TWriteFailure.h"

#include <QDateTime>
#include <QStringList>
#include <QVariant>

class TSqlRow;
class TSqlRunner;

// What the purchase, entitlement, visit and payment operations of TDModule share.
namespace TSales {

// CLIENT_ACTION.ACTION_TYPE of a visit.
constexpr int VisitActionType = 1;

// An empty moment is stored as NULL, never as a made-up date.
QVariant Moment(const QDateTime &AValue);

extern const QStringList ChargeDeposit;
extern const QStringList CreditDeposit;

// Money that reaches no client row would be lost: the whole operation is refused instead.
// Returns the client's balance after the change.
TMoney ChangeDeposit(const TSqlRunner &ASql, const QStringList &AStatement, int AClientId,
                     TMoney AAmount);

// Refuses the operation (throws TWriteRefused) when ATable has no row AId, or, with ALiveOnly,
// when the row is marked deleted.
void RequireRow(const TSqlRunner &ASql, const char *ATable, int AId, TWriteFailure::TRecord ARecord,
                bool ALiveOnly = false);

// The number of uses one purchase of the catalogue service gives (0: no limit); throws when the
// service does not exist.
int CatalogueUses(const TSqlRunner &ASql, int AServiceId);

} // namespace TSales
