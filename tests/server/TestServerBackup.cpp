/*
 * Tests the database tool's backup, restore and report commands against the private Firebird
 * server. initTestCase loads the server's state once and fails without it. Each test then works on
 * its own temporary database and folder. Contents reduces a database to sorted text lines, so a
 * restored copy can be compared with the data written before the backup. The wrong-password tests
 * set TARVELION_DB_PASSWORD only around one tool run and unset it right after, so that later
 * connections take the password from the server's file again.
 */
#include "TDModule.h"
#include "TSalesFixture.h"
#include "TTestMain.h"
#include "TTestServer.h"
#include "TToolRun.h"
#include "TZipArchive.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

TToolResult RunTool(const QStringList &AArguments)
{
    // The leading :: calls the shared global runner rather than this function, which would
    // otherwise call itself.
    return ::RunTool(QStringLiteral(TARVELION_DB_TOOL), AArguments);
}

// Clients, balances and visits of a database as one comparable text.
QStringList Contents(const TDModule &ADm)
{
    QStringList rows;
    // The balance is scaled to whole kopecks as BIGINT, so it compares exactly; e.g. 12.34 becomes
    // 1234.
    ADm.Sql().Select({"SELECT C.ID, C.LAST_NAME, CAST(C.SUMMA * 100 AS BIGINT) AS K,",
                      " (SELECT COUNT(*) FROM CLIENT_ACTION A WHERE A.ID_CLIENT = C.ID) AS VISITS,",
                      " (SELECT COUNT(*) FROM PAYMENTS P WHERE P.ID_CLIENT = C.ID) AS PAYMENTS",
                      " FROM CLIENTS C ORDER BY C.ID"},
                     {}, [&](const TSqlRow &ARow) {
                         // One line per client: id, last name, kopecks, visits, payments.
                         rows << QStringLiteral("%1 %2 %3 %4 %5")
                                     .arg(ARow.Int("ID"))
                                     .arg(ARow.Str("LAST_NAME"))
                                     .arg(ARow.Int64("K"))
                                     .arg(ARow.Int("VISITS"))
                                     .arg(ARow.Int("PAYMENTS"));
                     });
    int journal = 0;
    ADm.Sql().Select({"SELECT COUNT(*) AS N FROM ACTION_LOG"}, {},
                     [&](const TSqlRow &ARow) { journal = ARow.Int("N"); });
    // The journal size goes last as a single total, since its rows are not counted per client.
    rows << QStringLiteral("journal %1").arg(journal);
    return rows;
}

} // namespace

// Backups of a server's database with the database tool, and restores of both kinds of archive.
class TestServerBackup : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TARVELION_REQUIRE_SERVER(FServer); }

    // The server's archive (the engine's backup) and a daily archive (the file) of the same
    // database bring back the same clients, balances and visits.
    void bothKindsRestoreTheSameData()
    {
        TTestDatabase db;
        QVERIFY2(db.IsValid(), qPrintable(db.Error()));
        QTemporaryDir folder;
        QStringList expected;
        {
            // The data module lives in a block, so its connection is closed before the tool backs
            // up the database and before the file is zipped.
            TDModule dm;
            QVERIFY2(dm.OpenDatabase(FServer.Location(db.Path())), qPrintable(dm.LastOpenError()));
            TSalesFixture fixture(dm);
            const int service
                = fixture.AddService(QStringLiteral("Зал"), TMoney::FromKopecks(25050));
            // Each of the two clients pays 1000.01, buys the 250.50 service and starts a visit.
            for (const QString &name : {QStringLiteral("Сидорова"), QStringLiteral("Кузнецов")}) {
                const int client = fixture.AddClient(name);
                fixture.ChooseClient(client);
                TPayment payment;
                payment.ClientId = client;
                payment.Summa = TMoney::FromKopecks(100001);
                QVERIFY(dm.AddPayment(&payment) > 0);
                TService bought = fixture.Service(service);
                QVERIFY(dm.BuyService(&bought, dm.Now(), QString()) == 1);
                TClient visitor = dm.GetClientById(client);
                QVERIFY(dm.StartVisit(&visitor, {bought}, {}));
            }
            expected = Contents(dm);
        }
        // Older archives of the rotation, and a file of somebody else that stays.
        for (const char *name :
             {"ARX_DB_200101.ZIP", "ARX_DB_200102.ZIP", "ARX_DB_200103.ZIP", "notes.txt"}) {
            QFile file(folder.filePath(QString::fromLatin1(name)));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }

        // The backup goes through the server's name for the database, as a desk would reach it.
        const TToolResult backup = RunTool({"backup", FServer.Location(db.Path()), folder.path()});
        QVERIFY2(backup.ExitCode == 0, qPrintable(backup.Err));
        const QString archive = folder.filePath(
            QStringLiteral("ARX_DB_%1.ZIP").arg(QDate::currentDate().toString("yyMMdd")));
        // The oldest archive, ARX_DB_200101, is gone, two older ones stay beside today's, and
        // notes.txt is untouched.
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files, QDir::Name),
                 (QStringList{"ARX_DB_200102.ZIP", "ARX_DB_200103.ZIP",
                              QFileInfo(archive).fileName(), "notes.txt"}));
        // The server's kind holds only the engine's backup, database.fbk.
        QCOMPARE(TZipArchive::EntryNames(archive), QStringList{"database.fbk"});
        // The archive must not be readable by group or others.
        QCOMPARE(QFile::permissions(archive) & (QFile::ReadGroup | QFile::ReadOther),
                 QFile::Permissions());

        // The daily kind: the database file itself, as the program's start writes it.
        const QString daily = folder.filePath(QStringLiteral("daily.zip"));
        TZipArchive::WriteSingleFile(daily, db.Path(), QStringLiteral("database.fdb"));

        for (const QString &source : {archive, daily}) {
            // The targets are named after their archives, e.g. ARX_DB_yyMMdd.fdb and daily.fdb, so
            // the two restores never collide.
            const QString target = folder.filePath(QFileInfo(source).baseName() + ".fdb");
            const TToolResult restore = RunTool({"restore", source, target});
            QVERIFY2(restore.ExitCode == 0, qPrintable(source + ": " + restore.Err));
            TDModule restored;
            // The restored file is opened by its plain path, not through the server.
            QVERIFY2(restored.OpenDatabase(target), qPrintable(restored.LastOpenError()));
            QCOMPARE(Contents(restored), expected);
            // A restore never overwrites a file.
            const TToolResult again = RunTool({"restore", source, target});
            QVERIFY(again.ExitCode != 0);
            QVERIFY2(again.Err.contains(QStringLiteral("уже существует")), qPrintable(again.Err));
        }
    }

    void backupFailuresAreReported_data()
    {
        // An empty database means the test's own database file.
        QTest::addColumn<QString>("database");
        QTest::addColumn<QString>("password");
        QTest::newRow("no such database on the server") << "/nowhere/missing.fdb" << QString();
        QTest::newRow("wrong password") << ""
                                        << "not-the-password";
    }
    void backupFailuresAreReported()
    {
        QFETCH(QString, database);
        QFETCH(QString, password);
        TTestDatabase db;
        QVERIFY2(db.IsValid(), qPrintable(db.Error()));
        QTemporaryDir folder;
        // The password is set only for the wrong-password row; otherwise the file from Load
        // applies.
        if (!password.isEmpty())
            qputenv("TARVELION_DB_PASSWORD", password.toUtf8());
        const TToolResult backup = RunTool(
            {"backup", FServer.Location(database.isEmpty() ? db.Path() : database), folder.path()});
        // Unset at once, so the following tests fall back to the password file.
        qunsetenv("TARVELION_DB_PASSWORD");
        QVERIFY(backup.ExitCode != 0);
        QVERIFY2(backup.Err.startsWith(QStringLiteral("Ошибка:")), qPrintable(backup.Err));
        // A failed backup leaves nothing in the folder.
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList());
    }

    // The tool tells why a server's database did not open, as the program's start does.
    void toolTellsARefusedPassword()
    {
        TTestDatabase db;
        QVERIFY2(db.IsValid(), qPrintable(db.Error()));
        QTemporaryDir folder;
        qputenv("TARVELION_DB_PASSWORD", "not-the-password");
        // The report command serves here only to reach the open error.
        const TToolResult report = RunTool({"report", FServer.Location(db.Path()), "--xlsx",
                                            folder.filePath(QStringLiteral("r.xlsx"))});
        qunsetenv("TARVELION_DB_PASSWORD");
        QCOMPARE(report.ExitCode, 1);
        // The message must carry the error code, the server location and the refusal text.
        QVERIFY2(report.Err.contains(QStringLiteral("E1001:"))
                     && report.Err.contains(FServer.Location(db.Path()))
                     && report.Err.contains(
                         QStringLiteral("Сервер не принял пароль подключения к базе данных")),
                 qPrintable(report.Err));
    }

private:
    // Loaded once in initTestCase and shared by every test.
    TTestServer FServer;
};

TARVELION_TEST_GUILESS_MAIN(TestServerBackup)
#include "TestServerBackup.moc"
