// ctest-label: slow
#include "TDModule.h"
#include "TTestDatabase.h"
#include "TTestMain.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

namespace {

// Whether the process APid has its own handler for ASignal (the caught-signals mask of Linux).
bool Catches(qint64 APid, int ASignal)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(APid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("SigCgt:"))
            return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (ASignal - 1)) & 1;
    }
    return false;
}

} // namespace

// The real program, sent TERM, INT or HUP: it closes its windows and its database in order and
// ends within seconds, and the database is left whole and unlocked.
class TestShutdownSignal : public QObject
{
    Q_OBJECT

private slots:
    void endsInOrder_data()
    {
        QTest::addColumn<int>("signal");
        QTest::addColumn<bool>("atLogin"); // else while it waits to connect
        QTest::newRow("TERM at the login") << int(SIGTERM) << true;
        QTest::newRow("INT at the login") << int(SIGINT) << true;
        QTest::newRow("HUP at the login") << int(SIGHUP) << true;
        QTest::newRow("TERM before the connection") << int(SIGTERM) << false;
    }
    void endsInOrder()
    {
        QFETCH(int, signal);
        QFETCH(bool, atLogin);
        QTemporaryDir dir;
        const QString programFolder = dir.filePath(QStringLiteral("program"));
        const QString program = programFolder + QStringLiteral("/tarvelion");
        const QString dataFolder = dir.filePath(QStringLiteral("profile/AppData/Roaming/Tarvelio"));
        const QString database = dataFolder + QStringLiteral("/database.fdb");
        QString error;
        const QString pristine = TTestDatabase::PristinePath(&error);
        QVERIFY2(!pristine.isEmpty(), qPrintable(error));
        QVERIFY(QDir().mkpath(programFolder) && QDir().mkpath(dataFolder));
        // A copy of the program, so its folder (config.xml, backup) is the test's own.
        QVERIFY(QFile::copy(QStringLiteral(TARVELION_PROGRAM), program));
        QVERIFY(QFile::copy(pristine, database));
        QVERIFY(QFile::setPermissions(database, QFile::ReadOwner | QFile::WriteOwner));

        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("USERPROFILE"), dir.filePath(QStringLiteral("profile")));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process.setProcessEnvironment(environment);
        process.start(program, {});
        QVERIFY(process.waitForStarted());
        const qint64 pid = process.processId();
        QTRY_VERIFY_WITH_TIMEOUT(Catches(pid, signal), 20000);
        if (atLogin) {
            // The day's archive is complete once the program runs its event loop at the login.
            QTRY_VERIFY_WITH_TIMEOUT(!QDir(programFolder + QStringLiteral("/backup"))
                                          .entryList({QStringLiteral("ARX_DB_*.ZIP")}, QDir::Files)
                                          .isEmpty(),
                                     60000);
        }

        QCOMPARE(kill(pid_t(pid), signal), 0);
        QVERIFY2(process.waitForFinished(10000), "the program did not end");
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 0);

        TDModule dm;
        QVERIFY(dm.OpenDatabase(database));
        int state = -1;
        dm.Sql().Select({"SELECT MON$BACKUP_STATE FROM MON$DATABASE"}, {},
                        [&](const TSqlRow &ARow) { state = ARow.Int("MON$BACKUP_STATE"); });
        QCOMPARE(state, 0);
        QCOMPARE(dm.GetUserList(false).size(), atLogin ? 2 : 0);
    }
};

TARVELION_TEST_MAIN(TestShutdownSignal)
#include "TestShutdownSignal.moc"
