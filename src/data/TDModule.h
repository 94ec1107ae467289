#pragma once

#include "TActionLog.h"
#include "TArchiveRotation.h"
#include "TClientInside.h"
#include "TClientListRow.h"
#include "TRecords.h"
#include "TSqlFilter.h"
#include "TSqlRunner.h"
#include "TWriteFailure.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>

class QThread;
class TMessageService;
struct TDatabaseLocation;
struct TOverview;
struct TServiceUseFilter;

// The one data-access object: owns the database connection and every statement of the system.
// Writes report failure through their result (false, 0), leave nothing half done and say why in
// LastWriteError(); reads throw TDbError to the caller.
class TDModule : public QObject
{
    Q_OBJECT

public:
    explicit TDModule(QObject *AParent = nullptr);
    ~TDModule() override;

    // --- Start-up, connection, options, backup, action log -------------------------------

    // Start-up: data folder, connection with retries, schema version, operators, and then the
    // day's backup, which goes on in the background (see ArxivData).
    void DataModuleCreate(QObject *Sender = nullptr);
    // Asks a start-up still waiting for the database to give up, and a backup under way to stop
    // (it leaves no archive); for the end of the program.
    void RequestStop();

    // Injected services. The pause is used before every connection attempt (5000 ms);
    // tests pass one that does not sleep.
    void SetMessageService(TMessageService *AMessages) { FMessages = AMessages; }
    void SetPause(std::function<void(int AMilliseconds)> APause) { FPause = std::move(APause); }
    // Told before each connection attempt (1..5), so a splash window can say what happens.
    void SetConnectProgress(std::function<void(int AAttempt)> AProgress)
    {
        FConnectProgress = std::move(AProgress);
    }
    // Waits before a login that follows five failed ones in a row (the growing delay); tests
    // pass one that records instead of waiting.
    void SetLoginDelay(std::function<void(int AMilliseconds)> ADelay)
    {
        FLoginDelay = std::move(ADelay);
    }
    // Called on the archive's thread before it copies the database (tests hold it there to
    // write meanwhile).
    void SetBeforeArchiveCopy(std::function<void()> AHook)
    {
        FBeforeArchiveCopy = std::move(AHook);
    }
    // Called inside UpdateUser and DeleteUser once their checks have passed, before they write
    // (tests hold one desk there while another saves).
    void SetUserWriteChecked(std::function<void()> AHook) { FUserWriteChecked = std::move(AHook); }
    // Told at the start of each attempt of a write's transaction (tests commit a change from
    // another connection there, to make the write conflict).
    void SetWriteAttemptHook(std::function<void(int AAttempt)> AHook)
    {
        FSql.SetAttemptStarted(std::move(AHook));
    }
    // The clock of the module (tests move it to a chosen day); local time.
    void SetClock(std::function<QDateTime()> AClock) { FClock = std::move(AClock); }
    QDateTime Now() const { return FClock ? FClock() : QDateTime::currentDateTime(); }

    // Opens AFileName as the module's database (one attempt); false when it cannot be opened,
    // LastOpenError() then says why. AFileName is a local file or a server database
    // "host[/port]:path" (see TDatabaseLocation); the password comes from DatabasePassword.
    bool OpenDatabase(const QString &AFileName);
    const QString &LastOpenError() const { return FLastOpenError; }
    // Why AFileName does not open, in the message that the start-up would show (E1000 to
    // E1004 with the reason); ADetails receives the engine's own text. For the database tool,
    // after OpenDatabase failed.
    QString OpenFailureText(const QString &AFileName, QString *ADetails = nullptr) const;
    // Whether the open database is one on a Firebird server rather than a local file.
    bool IsServerDatabase() const { return FIsServer; }
    void CloseDatabase();
    bool IsConnected() const;
    QString ConnectionName() const { return FConnectionName; }
    QString FullDBFileName() const { return FFullDBFileName; }

    QString GetOption(const QString &AName);
    bool SetOption(const QString &AName, const QString &AValue);
    int GetDBVersion();
    int UpdateDBStructure(int ADBVer);
    // The day's backup: at the first start of a day, a ZIP archive of the database file in the
    // folder "backup" beside the program (beside the database when the program's folder cannot
    // be written). The copy is taken under the engine's backup lock on a thread of its own, so
    // the database stays in use meanwhile; old archives are removed only once today's is there.
    void ArxivData();
    // Whether the day's archive is still being written.
    bool IsBackupRunning() const { return FBackupThread != nullptr; }
    // Waits until the archive under way is complete (or failed), and finishes it.
    void WaitForBackup();
    // The folder of the archives chosen by the last backup; empty when there was none.
    QString BackupFolder() const { return FBackupFolder; }
    // Writes a row of the journal of actions as the logged-in operator (TActionLog has the
    // codes); throws on failure. Called inside the transaction of the action it records, so a
    // failed action leaves no row.
    void AddToDBLog(PClient AClient, int AActionType, int AParam1, int AParam2,
                    TMoney AParamMoney, const QString &AText = QString());
    // The journal of actions, newest first; AFilter is made by TActionLogFilter. An
    // administrator's reading only (throws TDbError otherwise).
    TActionLogList GetActionLog(const TSqlFilter &AFilter = {});
    // The same journal as the database's owner reads it (the command-line tool), without an
    // operator's check.
    TActionLogList ReadActionLog(const TSqlFilter &AFilter = {});

    // Why the last write of this module stored nothing, for the operator (the same texts on
    // every window); empty after a write that succeeded. The details are the engine's own text.
    const QString &LastWriteError() const { return FLastWrite.Text; }
    const QString &LastWriteErrorDetails() const { return FLastWrite.Details; }
    const TWriteFailure &LastWriteFailure() const { return FLastWrite; }

    // --- Operators and login -------------------------------------------------------------

    // The active operator with that login and password, Id 0 when none; stores the login time.
    TUser LoginUser(const QString &ALogin, const QString &APassword);
    void CheckUserTable();
    // The three operator writes are an administrator's: each reads the logged-in operator's
    // stored role first. They refuse a login that another operator has (in any letter case),
    // a new operator without a password, and leaving no active administrator; DeleteUser also
    // refuses the logged-in operator. LastUserError() then says why.
    int AddUser(PUser AUser);
    bool UpdateUser(PUser AUser);
    bool DeleteUser(PUser AUser);
    // Why the last operator write failed; empty after a success (LastWriteError()).
    const QString &LastUserError() const { return FLastWrite.Text; }
    TUser GetUserById(int AUserId);
    TUserList GetUserList(bool AActiveOnly, const TSqlFilter &AFilter = {});
    QString GetRoleName(int ARole);

    // --- Clients -------------------------------------------------------------------------

    int AddClient(PClient AClient);
    bool UpdateClient(PClient AClient);
    TClient GetClientById(int AClientId);
    TClientList GetClientList(bool AActiveOnly, const TSqlFilter &AFilter = {});
    // The clients list window's rows, with last check-in and visit status, in one statement.
    // AHeld: the rows the window still shows while this read runs; a row read again shares
    // their unchanged texts instead of holding a copy of its own.
    TClientListRows GetClientListWithVisits(bool AActiveOnly, const TSqlFilter &AFilter = {},
                                            const TClientListRows &AHeld = {});

    // --- Rooms, services, packets, periods -----------------------------------------------

    int AddRoom(PRoom ARoom);
    bool UpdateRoom(PRoom ARoom);
    // The three catalogue deletes mark the row deleted; false (LastWriteError() says why) when
    // no row was marked.
    bool DeleteRoomById(int AItemId);
    TRoom GetRoomById(int ARoomId);
    TRoomList GetRoomList(bool AActiveOnly);
    // GetRoomList with VolumeNow filled: the number of distinct clients inside now (an open
    // visit) with a service recorded in the room, counted in the same statement.
    TRoomList GetRoomListWithVolumeNow(bool AActiveOnly);
    // The overview of the whole days AFrom to ATo (TOverview.h): who is inside per room, the
    // check-ins per hour with their comparison, the money per day, the ten sold most and the
    // figures of the clients, at the module's moment.
    TOverview GetOverview(const QDate &AFrom, const QDate &ATo);
    // Every room's name by its Id, deleted rooms too: services may still name them.
    QHash<int, QString> GetRoomNames();

    int AddService(PService AService);
    bool UpdateService(PService AService);
    bool DeleteServiceById(int AItemId);
    TService GetServiceById(int AServiceId);
    TServiceList GetServiceList(bool AActiveOnly);

    int AddPacket(PPacket APacket);
    bool UpdatePacket(PPacket APacket);
    bool DeletePacketById(int AItemId);
    TPacket GetPacketById(int APacketId);
    TPacketList GetPacketList(bool AActiveOnly);

    QString GetPeriodTypeStr(int APeriodType);

    // --- Purchases, entitlements, visits, payments ---------------------------------------

    // Both buy for CurrentClient; 1 when everything was written, 0 when nothing was. The
    // client's balance is read under a row lock inside the purchase's transaction: a price above
    // it is refused (LastSaleError() then tells LowBalance), whatever another desk did meanwhile.
    int BuyService(PService AService, const QDateTime &ATimeStart, const QString &AComments);
    int BuyPacket(PPacket APacket, const QDateTime &ATimeStart, const QString &AComments);
    // Why the last purchase wrote nothing; None after one that was written. LastWriteError()
    // has the text.
    enum class TSaleError { None, LowBalance, Failed };
    TSaleError LastSaleError() const { return FLastSaleError; }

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
    // Every open visit, earliest check-in first, with its client, services and rooms. The open
    // visits are reached through the index on OUT_TIME, not by reading all visits.
    TClientInsideList GetClientsInside();
    // How many clients are inside now (with at least one open visit).
    int GetClientsInsideCount();

    int AddPayment(PPayment APayment);
    bool UpdatePayment(PPayment APayment);
    TPayment GetPaymentById(int APaymentId);
    // Oldest first (then by id); AFilter is made by TPaymentFilter or names a client.
    TPaymentList GetPaymentList(const TSqlFilter &AFilter = {});
    // The statement GetPaymentList runs (the benchmark runs it alone, for comparison).
    static QStringList PaymentListStatement(const TSqlFilter &AFilter = {});
    // The sales journal: one row per service sold alone and per packet sold (the service rows a
    // packet purchase writes belong to its sale and are not listed), oldest first. AFilter is
    // made by TSaleFilter.
    TSaleList GetSaleList(const TSqlFilter &AFilter = {});
    // The statement GetSaleList runs (the benchmark runs it alone, for comparison).
    static QStringList SaleListStatement(const TSqlFilter &AFilter = {});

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

signals:
    // A statement found the connection to the database gone: nothing of the operation was
    // stored. AReason is the engine's text.
    void ConnectionLost(const QString &AReason);
    // The day's archive is being written: AProgress percent of the database copied.
    void BackupProgress(int AProgress);
    // The day's archive is complete (AOk) or failed; a failure was also shown as a warning.
    void BackupFinished(bool AOk);

private:
    void ShowError(const QString &AText, const QString &ADetails = QString());
    void ShowBackupWarning(const QString &AArchive, const QString &AReason);
    bool ConnectWithRetries(const TDatabaseLocation &ALocation);
    bool PrepareBackupFolder(QString *AFolder, QString *AReason) const;
    TArchiveRotation PlanRotation(const QString &AFolder) const;
    void EndBackupLock();
    void CompleteBackup();
    // A row of the journal of actions: AAmount is a TMoney or null (no amount); ATime is the
    // moment the operation took for itself, now when invalid.
    void WriteLog(int AUserId, int AClientId, int AActionType, int AParam1, int AParam2,
                  const QVariant &AAmount, const QString &AText,
                  const QDateTime &ATime = QDateTime());
    // Whether the logged-in operator is an active administrator by the stored role.
    bool CurrentUserIsAdministrator();
    // Runs a write in one transaction: true when it was committed; false when anything
    // failed, nothing of it then remains and FLastWrite says why.
    bool RunWrite(const std::function<void()> &ABody);
    // Runs a purchase through RunWrite and sets FLastSaleError.
    void RunSale(const std::function<void()> &ABody);
    // A write refused before it began: records why and returns false.
    bool RefuseWrite(TWriteFailure::TReason AReason, const QString &AText);
    // A catalogue row (room, service or packet) as the journal tells of it: its name and price.
    struct TCatalogueState
    {
        QString Name;
        bool HasPrice = false;
        TMoney Price;
    };
    // The row AItemId of the catalogue table that the journal code AAction is about.
    TCatalogueState ReadCatalogueState(int AAction, int AItemId);
    // Journals the catalogue write AAction of the row AItemId inside the write's transaction,
    // with the row as it is now; ABefore (a change) adds the old price when it changed.
    void LogCatalogueWrite(int AAction, int AItemId, const TCatalogueState *ABefore = nullptr);
    // The failed logins in a row stored for the operator AUserId (0: logins naming nobody),
    // and one more of them, in the transaction of the refused login's journal row.
    int StoredLoginFailures(int AUserId);
    void CountLoginFailure(int AUserId);

    QString FConnectionName;
    TSqlRunner FSql;
    QString FFullDBFileName;
    TWriteFailure FLastWrite;
    QString FLastOpenError;
    TSaleError FLastSaleError = TSaleError::None;
    bool FIsServer = false;
    TMessageService *FMessages = nullptr;
    std::function<void(int)> FPause;
    std::function<void(int)> FConnectProgress;
    std::function<QDateTime()> FClock;
    std::function<void(int)> FLoginDelay;
    std::function<void()> FBeforeArchiveCopy;
    std::function<void()> FUserWriteChecked;
    int FFailedLogins = 0;
    bool FStopRequested = false;
    QString FBackupFolder;
    TArchiveRotation FRotation;
    QThread *FBackupThread = nullptr;
    QString FBackupError;
    std::atomic<bool> FBackupCancel{false};
    std::atomic<int> FBackupProgress{-1};
};

// "30 дн.", "1 год", or "-" for periods without a count shown.
QString GetPeriodStr(int APeriod, int APeriodType);
