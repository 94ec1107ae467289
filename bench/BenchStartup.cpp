#include "TBenchSupport.h"
#include "TDModule.h"
#include "TEngineEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>

// Times the start-up of the data module on a copy of the sample database (first start of a
// day: the backup archive is made; no pause before the connection): until the module is ready
// for the login, and until the day's archive, written in the background, is complete. Then
// the login: right, with a wrong password, and with a login nobody has (these two must take
// the same time).
int main(int argc, char *argv[])
{
    PrepareEngineEnvironment();
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);

    QTemporaryDir dir;
    const QString dataFolder = dir.path() + QStringLiteral("/AppData/Roaming/Tarvelio/");
    const QString database = dataFolder + QStringLiteral("database.fdb");
    if (!QDir().mkpath(dataFolder) || !CopyBenchDatabase(database, out))
        return 1;
    qputenv("USERPROFILE", dir.path().toLocal8Bit());
    ConfigData.ProgramPath = dir.path();

    const int Runs = BenchScale(3, 1);
    QList<double> startTimings;
    QList<double> backupTimings;
    for (int i = 0; i < Runs; ++i) {
        QDir(dir.path() + QStringLiteral("/backup")).removeRecursively();
        TDModule dm;
        QElapsedTimer timer;
        timer.start();
        dm.DataModuleCreate();
        startTimings << timer.nsecsElapsed() / 1e6;
        if (!dm.IsConnected()) {
            out << "start-up failed" << Qt::endl;
            return 1;
        }
        dm.WaitForBackup();
        backupTimings << timer.nsecsElapsed() / 1e6;
        if (QDir(dm.BackupFolder()).entryList({QStringLiteral("ARX_DB_*.ZIP")}).isEmpty()) {
            out << "no archive was made" << Qt::endl;
            return 1;
        }
        out << "start " << i + 1 << ": ready " << startTimings.last() << " ms, archive "
            << backupTimings.last() << " ms" << Qt::endl;
    }

    TDModule dm;
    if (!dm.OpenDatabase(database)) {
        out << "cannot open " << database << Qt::endl;
        return 1;
    }
    dm.CheckUserTable();
    // The failed logins are not slowed down here: the delay after five is not what is timed.
    dm.SetLoginDelay([](int) {});
    const QString password
        = qEnvironmentVariable("TARVELION_ADMIN_PASSWORD", QStringLiteral("Quorv947"));
    auto timeLogin = [&dm](const QString &ALogin, const QString &APassword) {
        QList<double> timings;
        for (int i = 0; i < 5; ++i) {
            QElapsedTimer timer;
            timer.start();
            dm.LoginUser(ALogin, APassword);
            timings << timer.nsecsElapsed() / 1e6;
        }
        return qRound(MedianMs(timings));
    };
    const int loginMs = timeLogin(QStringLiteral("admin"), password);
    const int wrongPasswordMs = timeLogin(QStringLiteral("admin"), QStringLiteral("wrong"));
    const int unknownLoginMs = timeLogin(QStringLiteral("nobody"), QStringLiteral("wrong"));
    out << "database_mb=" << QFileInfo(database).size() / (1024 * 1024)
        << " start_up_with_backup_ms=" << qRound(MedianMs(startTimings))
        << " backup_done_ms=" << qRound(MedianMs(backupTimings)) << " login_ms=" << loginMs
        << " login_wrong_password_ms=" << wrongPasswordMs << " login_unknown_ms=" << unknownLoginMs
        << Qt::endl;
    return 0;
}
