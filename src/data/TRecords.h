#pragma once

#include "TMoney.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QTime>

// The shared records that travel between the data module and the windows.
// An empty date, time or moment is the invalid (null) value; an Id of 0 means "none".

struct TService;
struct TPacket;
using TServiceList = QList<TService>;
using TPacketList = QList<TPacket>;

// Gender codes (TClient::Gender, TUser::Gender), as stored in GENDER.
namespace TGender {
constexpr int NotSet = 0;
constexpr int Male = 1;
constexpr int Female = 2;
} // namespace TGender

// Period type codes (TService::PeriodType, TPacket::PeriodType), as stored in PERIOD_TYPE: the
// unit in which Period counts. Their order is the order of the units in the editors' lists.
namespace TPeriodType {
constexpr int Once = 0;
constexpr int Minutes = 1;
constexpr int Hours = 2;
constexpr int Days = 3;
constexpr int Weeks = 4;
constexpr int Months = 5;
constexpr int Years = 6;
} // namespace TPeriodType

// Role codes (TUser::Role), as stored in ROLE; they equal the positions of the roles' names in
// the user editor's role list.
namespace TRole {
constexpr int Manager = 0;
constexpr int Administrator = 1;
// The self check-in screen by the entrance: it checks clients in and out and does nothing else.
constexpr int Kiosk = 2;
} // namespace TRole

struct TClient
{
    int Id = 0;
    QString FirstName;
    QString LastName;
    QString MiddleName;
    QString Phone;
    QString Email;
    QDate Bithday; // spelling kept on purpose for stored data and callers
    int Gender = TGender::NotSet;
    QString Address;
    QString PassportNumber;
    QDate PassportDate;
    QString PassportIssue;
    QDateTime CreatedTime;
    bool IsActive = false;
    bool IsDeleted = false;
    QDateTime DeletedTime;
    TMoney Summa; // the deposit balance
    QString Comments;
};

struct TRoom
{
    int Id = 0;
    QString Name;
    QString Comments;
    int Volume = 0;
    int VolumeNow = 0;
    bool IsActive = false;
};

struct TService
{
    int Id = 0;
    QString Name;
    QString Comments;
    int CountInit = 0; // uses per purchase; 0 unlimited
    int CountUsed = 0;
    TMoney Price;
    int Period = 0;
    int PeriodType = TPeriodType::Once;
    int RoomId = 0;
    int Volume = 0;
    QDate StartDate;
    QTime StartTime;
    QDate StopDate;
    QTime StopTime;
    bool IsActive = false;
    QDateTime UpdatedTime;
    int UpdatedByUserId = 0;
    bool InPacketOnly = false;
    int ClientLinkId = 0;      // the client's entitlement row (CLIENT_SERVICE.ID)
    int PacketPurchaseId = 0;  // the packet purchase it came with; 0: the service bought alone
    QDateTime ClientStartTime; // the start of that entitlement, as chosen at the purchase
    QDateTime ClientStopTime;  // the end of that entitlement; invalid when it has none
    TMoney ClientSumma;        // the amount that entitlement's purchase recorded
    QDateTime ReturnTime;      // when that entitlement was returned; invalid while it stands
    TMoney ReturnSumma;        // the amount its return credited
    QString ReturnReason;
    QDate FrozenUntil; // the last day of the latest freeze that moved its end on
};

struct TPacket
{
    int Id = 0;
    QString Name;
    QString Comments;
    TMoney Price;
    int Period = 0;
    int PeriodType = TPeriodType::Once;
    QDate StartDate;
    QTime StartTime;
    QDate StopDate;
    QTime StopTime;
    bool IsActive = false;
    QDateTime UpdatedTime;
    int UpdatedByUserId = 0;
    TServiceList Services;
    int ClientLinkId = 0;      // the client's purchase row of the packet (CLIENT_SERVICE.ID)
    QDateTime ClientStartTime; // the start of that purchase
    QDateTime ClientStopTime;  // the end of that purchase; invalid when it has none
    TMoney ClientSumma;        // the amount the purchase charged
    QDateTime ReturnTime;      // when the purchase was returned; invalid while it stands
    TMoney ReturnSumma;        // the amount its return credited
    QString ReturnReason;
    QDate FrozenUntil; // the last day of the latest freeze that moved its end on
};

struct TVisit
{
    int Id = 0;
    int ClientId = 0;
    QDateTime InTime;
    QDateTime OutTime;
    int ServiceId = 0;
    int PacketId = 0;
    int ManagerId = 0;
    QString Comments;
    TMoney InMoney;
    TMoney OutMoney;
    TMoney Summa;
    QDateTime CreatedTime;
    TServiceList Services;
    TPacketList Packets;
};

struct TPayment
{
    int Id = 0;
    int ClientId = 0;
    QString ClientName;
    TMoney Summa;
    QDateTime PayTime;
    int ManagerId = 0;
    QString Comments;
    int ReversedId = 0; // on a reversal (сторно): the payment it reverses
    int ReversalId = 0; // the reversal of this payment; 0 while it stands
};

// One sale of the sales journal: a service sold alone, or a packet with the services it gave.
struct TSale
{
    int Id = 0; // the purchase row (CLIENT_SERVICE.ID)
    QDateTime SaleTime;
    int ClientId = 0;
    QString ClientName;
    bool IsPacket = false;
    int ItemId = 0; // the service's or the packet's Id
    QString ItemName;
    TMoney Price;
    QString Comments;
    QDateTime ReturnTime; // when the sale was returned; invalid while it stands
    TMoney ReturnSumma;   // the amount its return credited
    QString ReturnReason;
};

struct TUser
{
    int Id = 0;
    QString FirstName;
    QString LastName;
    QString MiddleName;
    QString Phone;
    QString Email;
    QString Login;
    QString Password;
    QDate Bithday; // spelling kept on purpose for stored data and callers
    int Gender = TGender::NotSet;
    QString Address;
    QDateTime CreatedTime;
    bool IsActive = false;
    bool IsDeleted = false;
    QDateTime DeletedTime;
    QString Comments;
    int Role = TRole::Manager;
    int AccessRights = 0;
    QDateTime LastLogin; // the last successful login; invalid when never
};

struct TConfigData
{
    QString ProgramPath;
    QString DataFilePath;
    QString XMLConfigFileName;
    QString XMLConfigFilePath;
};

using TClientList = QList<TClient>;
using TRoomList = QList<TRoom>;
using TVisitList = QList<TVisit>;
using TPaymentList = QList<TPayment>;
using TSaleList = QList<TSale>;
using TUserList = QList<TUser>;

using PClient = TClient *;
using PRoom = TRoom *;
using PService = TService *;
using PPacket = TPacket *;
using PPayment = TPayment *;
using PUser = TUser *;

// "LastName FirstName MiddleName", trimmed: how a person's name is shown everywhere.
QString PersonName(const QString &ALastName, const QString &AFirstName, const QString &AMiddleName);
// Whether ADay is the birthday of someone born on ABirthday (28 February for 29 February in a
// common year). No birthday (empty or the stored 1 January 1900) is nobody's.
bool IsBirthday(const QDate &ABirthday, const QDate &ADay);

// Program-wide state shared by the windows and the data module.
extern TUser CurrentUser;
extern TClient CurrentClient;
extern TConfigData ConfigData;
extern QString DataFolder;
