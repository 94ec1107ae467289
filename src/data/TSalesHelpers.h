#pragma once

#include "TMoney.h"
#include "TSqlFilter.h"

#include <QDateTime>
#include <QStringList>
#include <QVariant>

class TSqlRow;
class TSqlRunner;

// What the purchase, entitlement, visit and payment operations of TDModule share.
namespace TSales {

// CLIENT_ACTION.ACTION_TYPE of a visit.
constexpr int VisitActionType = 1;

// Events of the action log.
constexpr int LogVisit = 1;
constexpr int LogPayment = 3;
constexpr int LogPurchase = 4;

// An empty moment is stored as NULL, never as a made-up date.
QVariant Moment(const QDateTime &AValue);

// A filter is placed after the statement's own conditions and must join them with AND.
QString FilterLine(const TSqlFilter &AFilter);

extern const QStringList ChargeDeposit;
extern const QStringList CreditDeposit;

// Money that reaches no client row would be lost: the whole operation is refused instead.
void ChangeDeposit(const TSqlRunner &ASql, const QStringList &AStatement, int AClientId,
                   TMoney AAmount);

} // namespace TSales
