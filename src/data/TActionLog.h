#pragma once

#include "TMoney.h"
#include "TSqlFilter.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

// The journal of actions (the table ACTION_LOG): its action codes, rows and filter.
namespace TActionLog {

// ACTION_LOG.ACTION_TYPE. Check-in, payment and purchase keep the codes of the action log's
// callers (1, 3, 4).
enum TAction : int {
    CheckIn = 1,
    CheckOut = 2,
    Payment = 3,
    Purchase = 4,
    ClientCreated = 5,
    ClientChanged = 6,
    OperatorCreated = 7,
    OperatorChanged = 8,
    OperatorDeleted = 9,
    Login = 10,
    LoginRefused = 11,
    RoomAdded = 12,
    RoomChanged = 13,
    RoomDeleted = 14,
    ServiceAdded = 15,
    ServiceChanged = 16,
    ServiceDeleted = 17,
    PacketAdded = 18,
    PacketChanged = 19,
    PacketDeleted = 20,
    FreezeCreated = 21,
    FreezeEnded = 22,
    PaymentReversed = 23,
    PurchaseReturned = 24,
    // An administrator's login and password let the kiosk close; or were refused there.
    KioskLeft = 25,
    KioskLeaveRefused = 26,
};

// Every action, in code order.
QList<int> Actions();
// "Вход клиента", "Оплата", ...; empty for an unknown code.
QString ActionName(int AAction);

// The longest text a row keeps.
constexpr int DetailsLength = 250;

} // namespace TActionLog

// One row of the journal as the window shows it.
struct TActionLogEntry
{
    int Id = 0;
    QDateTime Time;
    int UserId = 0;
    QString UserName; // the operator's name as shown, else the login; empty when none
    int ClientId = 0;
    QString ClientName;
    int Action = 0;
    int Param1 = 0;
    int Param2 = 0;
    bool HasAmount = false;
    TMoney Amount;
    QString Details;
};
using TActionLogList = QList<TActionLogEntry>;

// The filter of the journal window: a period of days, an operator, a client and an action;
// each that is set (a valid date, an id or code above 0) narrows the list.
struct TActionLogFilter
{
    QDate From;
    QDate To;
    int UserId = 0;
    int ClientId = 0;
    int Action = 0;

    TSqlFilter Sql() const;
};
