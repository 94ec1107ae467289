/*
 * Runs the program against a Firebird server, each test on a fresh test database that is reached
 * through the server's location for its path. The first test opens the database directly and
 * checks that the connection really crosses the network and that a client row goes in and comes
 * back. The other two go through the full start-up with a TStartFixture. The location, and in one
 * case a wrong password, are set as environment variables that last only for that test. The
 * fixture records the messages the start-up gives and its connection attempts.
 */
#include "TDModule.h"
#include "TScopedEnvironment.h"
#include "TStartFixture.h"
#include "TTestMain.h"
#include "TTestServer.h"

#include <QFileInfo>
#include <QTest>

// The program against a database on a Firebird server: it opens, works the same, and the
// start-up leaves its archives to the database tool.
class TestServerDatabase : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TARVELION_REQUIRE_SERVER(FServer); }

    void opensThroughServer()
    {
        TTestDatabase db;
        QVERIFY2(db.IsValid(), qPrintable(db.Error()));
        TDModule dm;
        QVERIFY2(dm.OpenDatabase(FServer.Location(db.Path())), qPrintable(dm.LastOpenError()));
        QVERIFY(dm.IsServerDatabase());
        QString protocol;
        // The monitoring row for this very connection names its remote protocol, so TCPv4 shows
        // that the attachment went through the server and not straight to the file.
        dm.Sql().Select({"SELECT MON$REMOTE_PROTOCOL AS P FROM MON$ATTACHMENTS",
                         "WHERE MON$ATTACHMENT_ID = CURRENT_CONNECTION"},
                        {}, [&](const TSqlRow &ARow) { protocol = ARow.Str("P").trimmed(); });
        QCOMPARE(protocol, QStringLiteral("TCPv4"));

        TClient client;
        client.LastName = QStringLiteral("Серверова");
        client.FirstName = QStringLiteral("Анна");
        client.IsActive = true;
        const int id = dm.AddClient(&client);
        QVERIFY(id > 0);
        QCOMPARE(dm.GetClientById(id).LastName, client.LastName);
    }

    void startUpWarnsOfServerBackups()
    {
        TStartFixture start;
        TTestDatabase db;
        QVERIFY2(db.IsValid(), qPrintable(db.Error()));
        // The start-up takes the database from TARVELION_DATABASE, as FullDBFileName later shows,
        // so the server location reaches it only through this variable.
        const TScopedEnvironment location("TARVELION_DATABASE", FServer.Location(db.Path()));
        TDModule dm;
        start.Prepare(dm);
        dm.DataModuleCreate();
        QVERIFY2(dm.IsConnected(), qPrintable(start.Messages.Texts().join("; ")));
        QVERIFY(dm.IsServerDatabase());
        QCOMPARE(dm.FullDBFileName(), FServer.Location(db.Path()));
        // The one message is a warning that points to the database tool, and no backup is started
        // or folder made, because on a server the start-up does not archive itself.
        QCOMPARE(start.Messages.Count("warning"), 1);
        QCOMPARE(start.Messages.Messages().size(), 1);
        QVERIFY(start.Messages.Texts().constFirst().contains("tarvelion-db backup"));
        QVERIFY(!dm.IsBackupRunning());
        QVERIFY(!QFileInfo::exists(start.BackupFolder()));
        // The start-up still leaves a working database: the administrator account logs in with
        // role 1.
        QCOMPARE(dm.LoginUser("admin", "Quorv947").Role, 1);
    }

    void wrongPasswordNamesServer()
    {
        TStartFixture start;
        TTestDatabase db;
        QVERIFY2(db.IsValid(), qPrintable(db.Error()));
        const TScopedEnvironment location("TARVELION_DATABASE", FServer.Location(db.Path()));
        // Only the password is wrong, so the server is reached and then refuses the login, which
        // is a different case from a location that cannot be reached.
        const TScopedEnvironment password("TARVELION_DB_PASSWORD", "not-the-password");
        TDModule dm;
        start.Prepare(dm);
        dm.DataModuleCreate();
        QVERIFY(!dm.IsConnected());
        // Waiting cannot mend a refused password: no further attempt, and the reason is in the
        // message itself.
        QCOMPARE(start.Attempts, (QList<int>{1}));
        QCOMPARE(start.Messages.Count("error"), 1);
        const auto &message = start.Messages.Messages().constFirst();
        // The text is built from the fixed lines, the server location as given and the server's
        // reason, so the operator can see which database refused and what to check.
        QCOMPARE(
            message.Text,
            QStringLiteral("E1001: Не возможно подключиться к файлу БД!\nРабота не возможна!\n")
                + FServer.Location(db.Path())
                + QStringLiteral("\nСервер не принял пароль подключения к базе данных "
                                 "(TARVELION_DB_PASSWORD или файл пароля).\n"
                                 "Обратитесь к системному администратору."));
        QVERIFY(!message.Details.isEmpty());
    }

private:
    TTestServer FServer;
};

TARVELION_TEST_GUILESS_MAIN(TestServerDatabase)
#include "TestServerDatabase.moc"
