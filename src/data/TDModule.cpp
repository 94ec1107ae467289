#include "TDModule.h"

#include "TDbError.h"
#include "TMessageService.h"

#include <QAtomicInt>
#include <QSqlDatabase>
#include <QSqlError>

namespace {

QString NextConnectionName()
{
    static QAtomicInt counter;
    return QStringLiteral("tarvelion-%1").arg(counter.fetchAndAddRelaxed(1));
}

} // namespace

TDModule::TDModule(QObject *AParent)
    : QObject(AParent)
    , FConnectionName(NextConnectionName())
    , FSql(FConnectionName)
{
    FSql.SetConnectionLostHandler([this](const QString &AReason) { emit ConnectionLost(AReason); });
}

TDModule::~TDModule()
{
    // An archive under way is given up: it is made again at the next start.
    FBackupCancel = true;
    WaitForBackup();
    CloseDatabase();
}

bool TDModule::OpenDatabase(const QString &AFileName)
{
    CloseDatabase();
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), FConnectionName);
    db.setDatabaseName(AFileName);
    db.setUserName(QStringLiteral("SYSDBA"));
    db.setPassword(qEnvironmentVariable("TARVELION_DB_PASSWORD", QStringLiteral("plumbrick")));
    // Russian text round-trips only with a UTF8 connection.
    db.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=UTF8"));
    if (!db.open())
        return false;
    FFullDBFileName = AFileName;
    return true;
}

void TDModule::CloseDatabase()
{
    if (!QSqlDatabase::contains(FConnectionName))
        return;
    {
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
    if (!FMessages)
        return;
    if (ADetails.isEmpty())
        FMessages->Error(AText);
    else
        FMessages->ErrorWithDetails(AText, ADetails);
}
