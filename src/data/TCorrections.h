#pragma once

#include "TMoney.h"
#include "TRecords.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

// Freezes of a client's memberships, and the corrections of money: reversals of payments and
// returns of purchases.

// The option of the yearly limit of frozen days, and its value where it is not set.
namespace TFreezeLimit {
inline const QString OptionName = QStringLiteral("FREEZE_DAYS_PER_YEAR");
constexpr int DefaultDays = 30;
// The limit is counted over this many days that end on the freeze's last day.
constexpr int WindowDays = 365;
} // namespace TFreezeLimit

// "Абонементы клиента заморожены до dd.MM.yyyy.": why a check-in of a frozen client is refused.
QString FrozenUntilText(const QDate &ALastDay);

// The note of a payment as the lists show it: a reversal says which payment it reverses and why,
// a reversed payment says by which reversal; other payments show their comments.
QString PaymentNote(const TPayment &APayment);
// The note of a sale as the sales journal shows it: a returned one says when, how much went back
// and why, before its comments.
QString SaleNote(const TSale &ASale);

// One freeze (CLIENT_FREEZES).
struct TFreeze
{
    int Id = 0;
    int ClientId = 0;
    QDate FirstDay;
    QDate LastDay; // after an early end: the last day actually frozen
    QString Reason;
    int CreatedBy = 0;
    QDateTime CreatedTime;
    int EndedBy = 0;
    QDateTime EndedTime; // invalid unless ended early

    int Days() const { return FirstDay.isValid() ? int(FirstDay.daysTo(LastDay)) + 1 : 0; }
};
using TFreezeList = QList<TFreeze>;

// An entitlement that a freeze from a given day would move on: a usable service or packet
// purchase of the client with an end.
struct TFreezeEntitlement
{
    int ClientLinkId = 0; // CLIENT_SERVICE.ID
    QString Name;
    bool IsPacket = false;
    QDateTime StopTime; // its end now
};
using TFreezeEntitlementList = QList<TFreezeEntitlement>;

// What a return of a purchase starts from.
struct TPurchaseReturnInfo
{
    int ClientLinkId = 0;
    int ClientId = 0;
    QString Name;
    bool IsPacket = false;
    // A service row written by a packet purchase: it is returned only with its packet.
    bool InPacket = false;
    bool IsReturned = false;
    // Whether any use was taken of it (of any of its services, for a packet).
    bool IsUsed = false;
    TMoney Paid; // the amount the purchase charged (the packet row's for a packet)
};

// A client whose deposit does not equal what the payments, purchases and returns give.
struct TBalanceMismatch
{
    int ClientId = 0;
    QString ClientName;
    TMoney Deposit;  // CLIENTS.SUMMA
    TMoney Computed; // payments (reversals included) - purchases + returns
};
using TBalanceMismatchList = QList<TBalanceMismatch>;

// Rows of one kind that name a client who is not in CLIENTS (no foreign key stops a row written
// by hand, and a client row deleted by hand leaves its rows behind): their money is on no
// client's deposit.
struct TOrphanRows
{
    enum class TKind { Payments, Purchases, Returns, Visits };
    TKind Kind = TKind::Payments;
    int ClientId = 0; // 0 where a row names no client at all
    int Rows = 0;
    // Payments: their sum; purchases: the packets' and the services' bought alone; returns:
    // the amounts given back. Zero for visits.
    TMoney Amount;
};
using TOrphanRowsList = QList<TOrphanRows>;

// The centre's books as a whole: every client row's deposit against every payment minus every
// purchase plus every return, whoever they name. They differ when money was put on or taken off
// a deposit behind the program's back, or left with rows whose client is gone.
struct TCentreTotals
{
    TMoney Deposits;
    TMoney Payments;
    TMoney Purchases;
    TMoney Returns;

    TMoney Computed() const { return Payments - Purchases + Returns; }
    bool Agree() const { return Deposits == Computed(); }
};
