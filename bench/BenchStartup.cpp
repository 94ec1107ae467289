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
// day: the backup archive is made; no pause before the connection) and one login.
int main(int argc, char *argv[])
{
    PrepareEngineEnvironment();
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);

    QString error;
    const QString sample = BenchDatabasePath(&error);
    if (sample.isEmpty()) {
        out << "no sample database: " << error << Qt::endl;
        return 1;
    }
    QTemporaryDir dir;
    const QString dataFolder = dir.path() + QStringLiteral("/AppData/Roaming/Tarvelio/");
    const QString database = dataFolder + QStringLiteral("database.fdb");
    if (!QDir().mkpath(dataFolder) || !QFile::copy(sample, database)) {
        out << "cannot copy " << sample << Qt::endl;
        return 1;
    }
    QFile::setPermissions(database, QFile::ReadOwner | QFile::WriteOwner);
    qputenv("USERPROFILE", dir.path().toLocal8Bit());
    ConfigData.ProgramPath = dir.path();

    constexpr int Runs = 3;
    QList<double> startTimings;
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
        out << "start " << i + 1 << ": " << startTimings.last() << " ms" << Qt::endl;
    }

    TDModule dm;
    if (!dm.OpenDatabase(database)) {
        out << "cannot open " << database << Qt::endl;
        return 1;
    }
    dm.CheckUserTable();
    QList<double> loginTimings;
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer timer;
        timer.start();
        dm.LoginUser(QStringLiteral("admin"),
                     qEnvironmentVariable("TARVELION_ADMIN_PASSWORD", QStringLiteral("Quorv947")));
        loginTimings << timer.nsecsElapsed() / 1e6;
    }
    out << "database_mb=" << QFileInfo(database).size() / (1024 * 1024)
        << " start_up_with_backup_ms=" << qRound(MedianMs(startTimings))
        << " login_ms=" << qRound(MedianMs(loginTimings)) << Qt::endl;
    return 0;
}
