/*
 * Holds the connection side of the data module. Each module gets its own Qt SQL connection name,
 * builds its TSqlRunner on that name and owns its daily backup object. Opening parses the
 * location, fetches the password and opens a Firebird (QIBASE) connection. Closing makes the
 * runner forget its statements before it removes the connection. Writes go through RunWrite, which
 * keeps exceptions in FLastWrite and holds a kiosk operator to check-ins and check-outs.
 */
#include "TDModule.h"

#include "TDailyBackup.h"
#include "TDatabaseLocation.h"
#include "TDbError.h"
#include "TMessageService.h"
#include "TSqlRunner.h"

#include <QAtomicInt>
#include <QSqlDatabase>
#include <QSqlError>

namespace {

QString NextConnectionName()
{
    // One atomic counter for the whole process, since loader threads create modules too, so no two
    // connections get the same name.
    static QAtomicInt counter;
    return QStringLiteral("tarvelion-%1").arg(counter.fetchAndAddRelaxed(1));
}

} // namespace

// The header's member order matters here: the name is built before the runner that takes it, and
// the runner before FSql is bound to it.
TDModule::TDModule(QObject *AParent)
    : QObject(AParent)
    , FConnectionName(NextConnectionName())
    , FSqlRunner(std::make_unique<TSqlRunner>(FConnectionName))
    , FSql(*FSqlRunner)
    , FBackup(new TDailyBackup(this))
{
    FSql.SetConnectionLostHandler([this](const QString &AReason) { emit ConnectionLost(AReason); });
    SetUpBackup();
}

TDModule::~TDModule()
{
    // An archive under way is given up: it is made again at the next start.
    FBackup->Cancel();
    WaitForBackup();
    CloseDatabase();
}

void TDModule::SetWriteAttemptHook(std::function<void(int AAttempt)> AHook)
{
    FSql.SetAttemptStarted(std::move(AHook));
}

void TDModule::SetConflictRetry(const TConflictRetry &ARetry)
{
    FSql.SetConflictRetry(ARetry);
}

bool TDModule::OpenDatabase(const QString &AFileName)
{
    // A connection already under this name is removed first, so the same module can open again.
    CloseDatabase();
    FLastOpenError.clear();
    const TDatabaseLocation location = TDatabaseLocation::Parse(AFileName, &FLastOpenError);
    if (!location.IsValid())
        return false;
    const QString password = DatabasePassword(location, &FLastOpenError);
    if (password.isEmpty())
        return false;
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), FConnectionName);
    db.setDatabaseName(location.ConnectString());
    db.setUserName(QStringLiteral("SYSDBA"));
    db.setPassword(password);
    // Russian text round-trips only with a UTF8 connection.
    db.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=UTF8"));
    if (!db.open()) {
        FLastOpenError = db.lastError().text().trimmed();
        return false;
    }
    FFullDBFileName = AFileName;
    FIsServer = location.IsServer();
    return true;
}

void TDModule::CloseDatabase()
{
    if (!QSqlDatabase::contains(FConnectionName))
        return;
    // The statements kept on the connection go with it.
    FSql.Forget();
    {
        // The handle is scoped so that it is gone before removeDatabase, which Qt otherwise
        // reports as a connection still in use.
        QSqlDatabase db = QSqlDatabase::database(FConnectionName, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(FConnectionName);
}

bool TDModule::IsConnected() const
{
    return FSql.IsOpen();
}

void TDModule::ShowError(const QString &AText, const QString &ADetails)
{
    // Without a message service nothing is shown.
    if (!FMessages)
        return;
    if (ADetails.isEmpty())
        FMessages->Error(AText);
    else
        FMessages->ErrorWithDetails(AText, ADetails);
}

bool TDModule::RunWrite(const std::function<void()> &ABody)
{
    FLastWrite = TWriteFailure();
    // The kiosk's refusal is recorded as a constraint failure before any transaction starts.
    if (IsKioskOperator() && !FKioskWrite)
        return RefuseWrite(TWriteFailure::TReason::Constraint, KioskRefusalText());
    try {
        FSql.TransactionOrThrow(ABody);
        return true;
    } catch (const std::exception &error) {
        // Only std::exception is kept as a failure; exceptions of other types pass on to the
        // caller.
        FLastWrite = TWriteFailure::FromException(error);
    }
    return false;
}

bool TDModule::IsKioskOperator() const
{
    // An Id of 0 means nobody is logged in, and then no role is checked.
    return CurrentUser.Id > 0 && CurrentUser.Role == TRole::Kiosk;
}

QString TDModule::KioskRefusalText()
{
    return QStringLiteral("Киоску разрешены только вход и выход клиентов.");
}

void TDModule::RefuseToKiosk() const
{
    // Unlike RunWrite, this throws, for the paths that report failure by exception.
    if (IsKioskOperator())
        throw TDbError(KioskRefusalText());
}

bool TDModule::RefuseWrite(TWriteFailure::TReason AReason, const QString &AText)
{
    FLastWrite = TWriteFailure::Refused(AReason, AText);
    return false;
}
