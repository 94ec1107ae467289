#pragma once

#include "TClientListRow.h"
#include "TRecords.h"
#include "TSqlFilter.h"
#include "TSqlRunner.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <functional>

class TMessageService;
struct TServiceUseFilter;

// The one data-access object: owns the database connection and every statement of the system.
// Writes report failure through their result (false, 0) and leave nothing half done; reads throw
// TDbError to the caller.
class TDModule : public QObject
{
    Q_OBJECT

public:
    explicit TDModule(QObject *AParent = nullptr);
    ~TDModule() override;

    // --- Start-up, connection, options, backup, action log -------------------------------

    // Start-up: data folder, backup, connection with retries, schema version, operators.
    void DataModuleCreate(QObject *Sender = nullptr);

    // Injected services. The pause is used before every connection attempt (5000 ms);
    // tests pass one that does not sleep.
    void SetMessageService(TMessageService *AMessages) { FMessages = AMessages; }
    void SetPause(std::function<void(int AMilliseconds)> APause) { FPause = std::move(APause); }
    // Told before each connection attempt (1..5), so a splash window can say what happens.
    void SetConnectProgress(std::function<void(int AAttempt)> AProgress)
    {
        FConnectProgress = std::move(AProgress);
    }
    // The clock of the module (tests move it to a chosen day); local time.
    void SetClock(std::function<QDateTime()> AClock) { FClock = std::move(AClock); }
    QDateTime Now() const { return FClock ? FClock() : QDateTime::currentDateTime(); }

    // Opens AFileName as the module's database (one attempt); false when it cannot be opened.
    bool OpenDatabase(const QString &AFileName);
    void CloseDatabase();
    bool IsConnected() const;
    QString ConnectionName() const { return FConnectionName; }
    QString FullDBFileName() const { return FFullDBFileName; }

    QString GetOption(const QString &AName);
    bool SetOption(const QString &AName, const QString &AValue);
    int GetDBVersion();
    int UpdateDBStructure(int ADBVer);
    void ArxivData();
    void AddToDBLog(PClient AClient, int AActionType, int AParam1, int AParam2,
                    TMoney AParamMoney);

    // --- Operators and login -------------------------------------------------------------

    TUser LoginUser(const QString &ALogin, const QString &APassword);
    void CheckUserTable();
    int AddUser(PUser AUser);
    bool UpdateUser(PUser AUser);
    bool DeleteUser(PUser AUser);
    TUser GetUserById(int AUserId);
    TUserList GetUserList(bool AActiveOnly, const TSqlFilter &AFilter = {});
    QString GetRoleName(int ARole);

    // --- Clients -------------------------------------------------------------------------

    int AddClient(PClient AClient);
    bool UpdateClient(PClient AClient);
    TClient GetClientById(int AClientId);
    TClientList GetClientList(bool AActiveOnly, const TSqlFilter &AFilter = {});
    // The clients list window's rows, with last check-in and visit status, in one statement.
    TClientListRows GetClientListWithVisits(bool AActiveOnly, const TSqlFilter &AFilter = {});

    // --- Rooms, services, packets, periods -----------------------------------------------

    int AddRoom(PRoom ARoom);
    bool UpdateRoom(PRoom ARoom);
    void DeleteRoomById(int AItemId);
    TRoom GetRoomById(int ARoomId);
    TRoomList GetRoomList(bool AActiveOnly);

    int AddService(PService AService);
    bool UpdateService(PService AService);
    void DeleteServiceById(int AItemId);
    TService GetServiceById(int AServiceId);
    TServiceList GetServiceList(bool AActiveOnly);

    int AddPacket(PPacket APacket);
    bool UpdatePacket(PPacket APacket);
    void DeletePacketById(int AItemId);
    TPacket GetPacketById(int APacketId);
    TPacketList GetPacketList(bool AActiveOnly);

    QString GetPeriodTypeStr(int APeriodType);

    // --- Purchases, entitlements, visits, payments ---------------------------------------

    // Both buy for CurrentClient; 1 when everything was written, 0 when nothing was.
    int BuyService(PService AService, const QDateTime &ATimeStart, const QString &AComments);
    int BuyPacket(PPacket APacket, const QDateTime &ATimeStart, const QString &AComments);

    TServiceList GetClientServiceList(int AClientId, bool AActiveOnly);
    TPacketList GetClientPacketList(int AClientId, bool AActiveOnly);

    bool StartVisit(PClient AClient, const TServiceList &AServices, const TPacketList &APackets);
    // Closes the client's most recent open visit at AOutTime (now when invalid); a moment after
    // now is refused.
    bool StopVisit(PClient AClient, const TServiceList &AServices, const TPacketList &APackets,
                   const QString &AComments, const QDateTime &AOutTime = QDateTime());
    TVisitList GetClientCurrentVisits(int AClientId);
    TVisit GetClientLastVisit(int AClientId);
    TVisitList GetClientVisitList(int AClientId, const TSqlFilter &AFilter = {});
    // All the client's visits, oldest first, each with the services recorded in it (Id = the
    // visit's service line, Name and Price from the catalogue).
    TVisitList GetClientVisitListWithServices(int AClientId);

    int AddPayment(PPayment APayment);
    bool UpdatePayment(PPayment APayment);
    TPayment GetPaymentById(int APaymentId);
    TPaymentList GetPaymentList(const TSqlFilter &AFilter = {});

    // --- Service-use report ----------------------------------------------------------------

    // One record per service used at least once under AFilter, by service Id: Id, Name (empty
    // for a service deleted from the catalogue) and CountUsed.
    TServiceList GetServiceUse(const TServiceUseFilter &AFilter);
    // Counts the uses per day and service afresh from the visits (after a bulk load).
    void RebuildServiceUseCounts();
    // Merges the rows of each day and service into one; the number of groups merged.
    int CompactServiceUseCounts();

    // The statement runner of this module's connection (tests and tools use it directly).
    const TSqlRunner &Sql() const { return FSql; }

private:
    void ShowError(const QString &AText);

    QString FConnectionName;
    TSqlRunner FSql;
    QString FFullDBFileName;
    TMessageService *FMessages = nullptr;
    std::function<void(int)> FPause;
    std::function<void(int)> FConnectProgress;
    std::function<QDateTime()> FClock;
};

// "30 дн.", "1 год", or "-" for periods without a count shown.
QString GetPeriodStr(int APeriod, int APeriodType);
