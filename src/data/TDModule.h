#pragma once

#include "TActionLog.h"
#include "TClientInside.h"
#include "TClientListRow.h"
#include "TConflictRetry.h"
#include "TCorrections.h"
#include "TRecords.h"
#include "TSqlFilter.h"
#include "TWriteFailure.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class TDailyBackup;
class TMessageService;
class TSqlRunner;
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
    void DataModuleCreate();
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
    void SetBeforeArchiveCopy(std::function<void()> AHook);
    // Called inside UpdateUser and DeleteUser once their checks have passed, before they write
    // (tests hold one desk there while another saves).
    void SetUserWriteChecked(std::function<void()> AHook) { FUserWriteChecked = std::move(AHook); }
    // Told at the start of each attempt of a write's transaction (tests commit a change from
    // another connection there, to make the write conflict).
    void SetWriteAttemptHook(std::function<void(int AAttempt)> AHook);
    // How a write that met another desk's change of the same rows is run again: the deadline,
    // the waits, and the clock and sleep (tests pass ones that do not sleep).
    void SetConflictRetry(const TConflictRetry &ARetry);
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
    // E1005 when the open database's schema version is no version number or is newer than this
    // program knows: the program must neither migrate nor use it. Empty when it may be used (a
    // version not set included).
    QString SchemaVersionRefusal();
    // Whether the start-up refused the database with E1005; the program then ends instead of
    // going on to the login.
    bool IsStartRefused() const { return FStartRefused; }
    // The day's backup: at the first start of a day, a ZIP archive of the database file in the
    // folder "backup" beside the program (beside the database when the program's folder cannot
    // be written). The copy is taken under the engine's backup lock on a thread of its own, so
    // the database stays in use meanwhile; old archives are removed only once today's is there
    // (TDailyBackup; this module takes and lifts the lock).
    // The name's spelling is kept on purpose for stored data and callers.
    void ArxivData();
    // Whether the day's archive is still being written.
    bool IsBackupRunning() const;
    // Waits until the archive under way is complete (or failed), and finishes it.
    void WaitForBackup();
    // The folder of the archives chosen by the last backup; empty when there was none.
    QString BackupFolder() const;
    // Writes a row of the journal of actions as the logged-in operator (TActionLog has the
    // codes); throws on failure. Called inside the transaction of the action it records, so a
    // failed action leaves no row.
    void AddToDBLog(PClient AClient, int AActionType, int AParam1, int AParam2, TMoney AParamMoney,
                    const QString &AText = QString());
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
    // With AOnlyRole set (0 and up) an operator of another role is not let in: the login is
    // journaled as refused, nothing else of the operator changes, and *AOtherRole tells the
    // caller why.
    TUser LoginUser(const QString &ALogin, const QString &APassword, int AOnlyRole = -1,
                    bool *AOtherRole = nullptr);
    // The login and password typed at the kiosk's exit prompt: the active administrator they
    // are, Id 0 when they are not an administrator's. It is no login: the operator logged in
    // stays the kiosk's, no login time is stored, and the operators' stored failure counts are
    // left alone. Leaving and every refusal are journaled; the refusals are counted apart, in
    // this run, and slow down only this prompt.
    TUser CheckKioskLeave(const QString &ALogin, const QString &APassword);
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
    // Whether the logged-in operator is the self check-in kiosk (TRole::Kiosk): it may only
    // check clients in and out; every other write is refused with KioskRefusalText() and the
    // administrator's reads throw.
    bool IsKioskOperator() const;
    static QString KioskRefusalText();

    // --- Clients -------------------------------------------------------------------------

    int AddClient(PClient AClient);
    bool UpdateClient(PClient AClient);
    TClient GetClientById(int AClientId);
    TClientList GetClientList(bool AActiveOnly, const TSqlFilter &AFilter = {});
    // The clients list window's rows, with last check-in and visit status, in one statement.
    // AHeld: the rows the window still shows while this read runs; a row read again shares
    // their unchanged texts instead of holding a copy of its own. ASlice: the first rows only,
    // or a read that another thread may stop.
    TClientListRows GetClientListWithVisits(bool AActiveOnly, const TSqlFilter &AFilter = {},
                                            const TClientListRows &AHeld = {},
                                            const TClientListSlice &ASlice = {});

    // The client's photo as stored (JPEG); empty when the client has none.
    QByteArray GetClientPhoto(int AClientId);
    // Stores AJpeg as the client's photo in place of any earlier one; false when nothing was
    // stored (LastWriteError() says why).
    bool SetClientPhoto(int AClientId, const QByteArray &AJpeg);
    // Removes the client's photo; true also when there was none.
    bool DeleteClientPhoto(int AClientId);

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
    // Makes the overview's counters (TOverviewCounts.h) afresh, in one transaction (after a bulk
    // load with their triggers off).
    void RebuildOverviewCounts();
    // Merges the rows of each key of the overview's counters into one; the groups merged.
    int CompactOverviewCounts();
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
    bool StopVisit(PClient AClient, const QString &AComments,
                   const QDateTime &AOutTime = QDateTime());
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

    // --- Freezes and corrections ------------------------------------------------------------

    // The client's usable purchases with an end that a freeze from AFirstDay would move on:
    // services and packets not returned, whose uses are not all taken, ending after AFirstDay
    // begins and after now.
    TFreezeEntitlementList GetFreezableEntitlements(int AClientId, const QDate &AFirstDay);
    // The yearly limit of frozen days ("FREEZE_DAYS_PER_YEAR", 30 when not set; 0: none).
    int GetFreezeDaysPerYear();
    // The days the client's freezes cover within the 365 days that end on ALastDay.
    int GetFrozenDaysInYear(int AClientId, const QDate &ALastDay);
    // Freezes the client's memberships from AFirstDay (today or later) to ALastDay: moves the end
    // of each entitlement of GetFreezableEntitlements on by the days frozen, writes the freeze
    // and journals it, in one transaction; the new freeze's Id, 0 when refused
    // (LastWriteError()). Beyond the yearly limit only an administrator may freeze, and only
    // with AOverLimitConfirmed: otherwise LastFreezeOverLimit() is true.
    int FreezeClient(int AClientId, const QDate &AFirstDay, const QDate &ALastDay,
                     const QString &AReason, bool AOverLimitConfirmed = false);
    bool LastFreezeOverLimit() const { return FLastFreezeOverLimit; }
    // The freeze that covers ADay; Id 0 when none.
    TFreeze GetClientFreeze(int AClientId, const QDate &ADay);
    // The client's freezes not deleted, the latest first.
    TFreezeList GetClientFreezes(int AClientId);
    // Ends the freeze today: the ends it moved on are moved back by the days not used (today
    // and after), in one transaction, journaled.
    bool EndFreeze(int AFreezeId);

    // An administrator's: writes a payment of the opposite amount linked to APaymentId, lowers
    // the deposit and journals it, in one transaction; the reversal's Id, 0 when refused
    // (a payment reversed already or itself a reversal, a deposit that would go below zero).
    int ReversePayment(int APaymentId, const QString &AReason);
    // What a return of the purchase row AClientLinkId starts from; ClientLinkId 0 when none.
    TPurchaseReturnInfo GetPurchaseReturnInfo(int AClientLinkId);
    // An administrator's: returns the service or packet purchase AClientLinkId (a packet with
    // its services), crediting AAmount (0 up to the amount paid) to the deposit, journaled, in
    // one transaction. Refused for a service of a bought packet, a purchase returned already and
    // one in use in an open visit.
    bool ReturnPurchase(int AClientLinkId, TMoney AAmount, const QString &AReason);

    // Every client whose deposit is not the payments (reversals included) minus the purchases
    // (packets and services bought alone) plus the returns; by client Id.
    TBalanceMismatchList CheckBalances();
    // The payments, purchases, returns and visits of clients that do not exist, by kind and
    // client Id.
    TOrphanRowsList FindOrphanRows();
    // Every deposit against every payment, purchase and return, in one snapshot.
    TCentreTotals CentreTotals();

    // --- Service-use report ----------------------------------------------------------------

    // One record per service used at least once under AFilter, by service Id: Id, Name (empty
    // for a service deleted from the catalogue) and CountUsed.
    TServiceList GetServiceUse(const TServiceUseFilter &AFilter);
    // Counts the uses per day and service afresh from the visits (after a bulk load).
    void RebuildServiceUseCounts();
    // Merges the rows of each day and service into one; the number of groups merged.
    int CompactServiceUseCounts();

    // The statement runner of this module's connection (tests and tools use it directly,
    // through TSqlRunner.h).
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
    bool ConnectWithRetries(const TDatabaseLocation &ALocation);
    // Hands the daily archive this module's ways of taking and lifting the engine's backup
    // lock, and passes on its warnings and signals.
    void SetUpBackup();
    void BeginBackupLock();
    void EndBackupLock();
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
    // Throws TDbError when the kiosk asks for an administrator's reading or maintenance.
    void RefuseToKiosk() const;
    // Checks, inside a kiosk's check-in, that none of the rooms of AServices is full; the rooms'
    // rows are locked first, so that two kiosks cannot both let in the last one.
    void RequireKioskRoomsFree(const TServiceList &AServices);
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
    // The runner is the module's own: the statements' machinery stays out of this header.
    std::unique_ptr<TSqlRunner> FSqlRunner;
    TSqlRunner &FSql;
    QString FFullDBFileName;
    TWriteFailure FLastWrite;
    QString FLastOpenError;
    TSaleError FLastSaleError = TSaleError::None;
    bool FLastFreezeOverLimit = false;
    bool FIsServer = false;
    TMessageService *FMessages = nullptr;
    std::function<void(int)> FPause;
    std::function<void(int)> FConnectProgress;
    std::function<QDateTime()> FClock;
    std::function<void(int)> FLoginDelay;
    std::function<void()> FUserWriteChecked;
    int FFailedLogins = 0;
    // Refused tries at the kiosk's exit prompt in a row, in this run.
    int FFailedKioskLeaves = 0;
    // Set while a check-in or check-out runs: the only writes allowed to the kiosk.
    bool FKioskWrite = false;
    bool FStopRequested = false;
    bool FStartRefused = false;
    TDailyBackup *FBackup = nullptr;
};

// "30 дн.", "1 год", or "-" for periods without a count shown.
QString GetPeriodStr(int APeriod, int APeriodType);
