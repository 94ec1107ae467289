/*
 * Tests how the program finds its database and its password. TDatabaseLocation::Parse splits a
 * text into host, port and path and rebuilds the connect string. ChooseDatabaseLocation lets the
 * TARVELION_DATABASE variable win over the configured value, and DatabasePassword looks first in a
 * variable and then in a password file. Environment variables are set through TScopedEnvironment
 * for the length of each test, and TStartFixture supplies the folders and the start-up run of
 * TDModule.
 */
#include "TDModule.h"
#include "TDatabaseLocation.h"
#include "TScopedEnvironment.h"
#include "TStartFixture.h"
#include "TTestMain.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {

// Writes the content and then sets the permission bits through chmod, because the password
// reader's choice depends on them. Returns false on a failed open, a short write or a failed
// chmod.
bool WriteFile(const QString &APath, const QByteArray &AContent, int AMode)
{
    QFile file(APath);
    if (!file.open(QIODevice::WriteOnly) || file.write(AContent) != AContent.size())
        return false;
    file.close();
    return chmod(QFile::encodeName(APath).constData(), mode_t(AMode)) == 0;
}

} // namespace

// Where the database is (a file or a server's database) and where its password comes from.
class TestDatabaseLocation : public QObject
{
    Q_OBJECT

private slots:
    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("connect");
        QTest::newRow("file") << "/data/database.fdb" << true << "" << 0 << "/data/database.fdb"
                              << "/data/database.fdb";
        // A colon inside a path that begins with a slash is read as part of the file name, not as
        // the end of a host.
        QTest::newRow("file with colon") << "/data/a:b.fdb" << true << "" << 0 << "/data/a:b.fdb"
                                         << "/data/a:b.fdb";
        QTest::newRow("relative file") << "./base.fdb" << true << "" << 0 << "./base.fdb"
                                       << "./base.fdb";
        QTest::newRow("server") << "fitness-db:/var/lib/firebird/data/tarvelion.fdb" << true
                                << "fitness-db" << 0 << "/var/lib/firebird/data/tarvelion.fdb"
                                << "fitness-db:/var/lib/firebird/data/tarvelion.fdb";
        // Surrounding spaces are trimmed, and the port follows the host after a slash; the connect
        // string is rebuilt without the spaces.
        QTest::newRow("server and port")
            << " 192.168.1.5/3051:/srv/db.fdb " << true << "192.168.1.5" << 3051 << "/srv/db.fdb"
            << "192.168.1.5/3051:/srv/db.fdb";
        // The text after the colon need not be a path, so an alias is kept as it stands in Path.
        QTest::newRow("alias") << "server:tarvelion" << true << "server" << 0 << "tarvelion"
                               << "server:tarvelion";
        QTest::newRow("empty") << "  " << false << "" << 0 << ""
                               << "";
        QTest::newRow("no path") << "server/3050:" << false << "" << 0 << ""
                                 << "";
        // Both 0 here and 70000 in the next row are refused as ports.
        QTest::newRow("port 0") << "server/0:/db.fdb" << false << "" << 0 << ""
                                << "";
        QTest::newRow("port too big") << "server/70000:/db.fdb" << false << "" << 0 << ""
                                      << "";
        // A space inside the host name is refused.
        QTest::newRow("bad host") << "my server:/db.fdb" << false << "" << 0 << ""
                                  << "";
    }
    void parse()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QString error;
        const TDatabaseLocation location = TDatabaseLocation::Parse(text, &error);
        QCOMPARE(location.IsValid(), valid);
        // An invalid location must come with an error text and a valid one with none; the fields
        // are checked only for valid rows.
        QCOMPARE(error.isEmpty(), valid);
        if (!valid)
            return;
        QTEST(location.Host, "host");
        QTEST(location.Port, "port");
        QTEST(location.Path, "path");
        QTEST(location.ConnectString(), "connect");
        // IsServer is true exactly when a host was given.
        QCOMPARE(location.IsServer(), !location.Host.isEmpty());
    }

    void environmentOverridesConfig_data()
    {
        QTest::addColumn<QString>("environment");
        QTest::addColumn<QString>("configured");
        QTest::addColumn<QString>("expected");
        // An empty configured value falls back to the default path passed in.
        QTest::newRow("default") << QString() << ""
                                 << "/home/a/database.fdb";
        QTest::newRow("config.xml") << QString() << " db:/srv/t.fdb "
                                    << "db:/srv/t.fdb";
        QTest::newRow("environment") << "db/3051:/srv/t.fdb"
                                     << "db:/srv/x.fdb"
                                     << "db/3051:/srv/t.fdb";
        // An empty variable counts as unset, so the configured value wins.
        QTest::newRow("empty environment") << ""
                                           << "/srv/y.fdb"
                                           << "/srv/y.fdb";
    }
    void environmentOverridesConfig()
    {
        QFETCH(QString, environment);
        QFETCH(QString, configured);
        const TScopedEnvironment variable("TARVELION_DATABASE", environment);
        QTEST(ChooseDatabaseLocation(configured, QStringLiteral("/home/a/database.fdb")),
              "expected");
    }

    // The password: the variable first, then a file only its owner can read; the built-in one
    // only for a local file, which the embedded engine opens without checking it.
    void password_data()
    {
        QTest::addColumn<QString>("variable");
        QTest::addColumn<QString>("fileKind"); // "", "named", "default"
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("server");
        QTest::addColumn<QString>("expected");
        // The variable wins even over a readable named file.
        QTest::newRow("variable") << "fromenv"
                                  << "named" << 0600 << true << "fromenv";
        QTest::newRow("named file") << QString() << "named" << 0600 << true << "s3cret";
        QTest::newRow("file in data folder") << QString() << "default" << 0400 << true << "s3cret";
        // A file that the group or others can read is ignored. For a local database this does not
        // fall back to the built-in password either; the result is empty, with an error.
        QTest::newRow("file readable by group") << QString() << "named" << 0640 << true << "";
        QTest::newRow("file readable by all") << QString() << "default" << 0644 << false << "";
        // A server with no password from any source gets none, and an error.
        QTest::newRow("server without password") << QString() << "" << 0 << true << "";
        // A local file with no variable and no file gets the built-in password.
        QTest::newRow("local file without password")
            << QString() << "" << 0 << false << "plumbrick";
    }
    void password()
    {
        QFETCH(QString, variable);
        QFETCH(QString, fileKind);
        QFETCH(int, mode);
        QFETCH(bool, server);
        QFETCH(QString, expected);
        TStartFixture start;
        QVERIFY(QDir().mkpath(start.DataFolder()));
        // A default file sits in the data folder as database.password. A named file sits in the
        // program folder and is named through TARVELION_DB_PASSWORD_FILE.
        const QString file = fileKind == QLatin1String("default")
                                 ? start.DataFolder() + QStringLiteral("database.password")
                                 : start.ProgramFolder() + QStringLiteral("/db.password");
        if (!fileKind.isEmpty())
            QVERIFY(WriteFile(file, "s3cret\nsecond line\n", mode));
        const TScopedEnvironment password("TARVELION_DB_PASSWORD", variable);
        const TScopedEnvironment named("TARVELION_DB_PASSWORD_FILE",
                                       fileKind == QLatin1String("named") ? file : QString());
        const TDatabaseLocation location = TDatabaseLocation::Parse(
            server ? QStringLiteral("db:/srv/t.fdb") : QStringLiteral("/srv/t.fdb"));
        QString error;
        QCOMPARE(DatabasePassword(location, &error), expected);
        // An empty password always comes with an error, and a found one with none.
        QCOMPARE(error.isEmpty(), !expected.isEmpty());
    }

    // The target has owner-only mode, yet reaching it through a symbolic link makes the password
    // empty and gives an error.
    void passwordFileThroughLinkRefused()
    {
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("real"));
        QVERIFY(WriteFile(target, "s3cret\n", 0600));
        const QString link = dir.filePath(QStringLiteral("link"));
        QVERIFY(QFile::link(target, link));
        const TScopedEnvironment password("TARVELION_DB_PASSWORD", QString());
        const TScopedEnvironment named("TARVELION_DB_PASSWORD_FILE", link);
        QString error;
        QVERIFY(DatabasePassword(TDatabaseLocation::Parse("db:/t.fdb"), &error).isEmpty());
        QVERIFY(!error.isEmpty());
    }

    // The start-up opens the file that config.xml names, and TARVELION_DATABASE wins over it.
    void startUpOpensConfiguredFile_data()
    {
        QTest::addColumn<bool>("fromEnvironment");
        QTest::newRow("config.xml") << false;
        QTest::newRow("TARVELION_DATABASE") << true;
    }
    void startUpOpensConfiguredFile()
    {
        QFETCH(bool, fromEnvironment);
        TStartFixture start;
        QString error;
        QVERIFY2(start.PlaceDatabase(&error), qPrintable(error));
        const QString elsewhere = start.ProgramFolder() + QStringLiteral("/shared.fdb");
        // The database is moved so that only the setting under test can lead the start-up to it.
        QVERIFY(QFile::rename(start.DatabasePath(), elsewhere));
        // In the environment row config.xml points at the old, now missing path, so only the
        // variable can lead to the moved file.
        ConfigData.DataFilePath = fromEnvironment ? start.DatabasePath() : elsewhere;
        const TScopedEnvironment variable("TARVELION_DATABASE",
                                          fromEnvironment ? elsewhere : QString());
        TDModule dm;
        start.Prepare(dm);
        dm.DataModuleCreate();
        dm.WaitForBackup();
        QVERIFY2(dm.IsConnected(), qPrintable(start.Messages.Texts().join("; ")));
        QCOMPARE(dm.FullDBFileName(), elsewhere);
        QVERIFY(!dm.IsServerDatabase());
        // A successful start shows no message at all.
        QVERIFY2(start.Messages.Texts().isEmpty(), qPrintable(start.Messages.Texts().join("; ")));
    }

    // A server named without a password is refused at once, without waiting for attempts.
    void serverWithoutPasswordRefusedAtOnce()
    {
        TStartFixture start;
        const TScopedEnvironment variable("TARVELION_DATABASE", "127.0.0.1/1:/srv/t.fdb");
        const TScopedEnvironment password("TARVELION_DB_PASSWORD", QString());
        const TScopedEnvironment named("TARVELION_DB_PASSWORD_FILE", QString());
        TDModule dm;
        start.Prepare(dm);
        dm.DataModuleCreate();
        QVERIFY(!dm.IsConnected());
        // No pauses were recorded, so the start-up did not wait between connection attempts.
        QVERIFY(start.Pauses.isEmpty());
        QCOMPARE(start.Messages.Count("error"), 1);
        const QString text = start.Messages.Texts().constFirst();
        // The single error names the location and the variable where the password was looked for.
        QVERIFY2(text.startsWith("E1001:") && text.contains("127.0.0.1/1:/srv/t.fdb")
                     && text.contains("TARVELION_DB_PASSWORD"),
                 qPrintable(text));
        // A failed start leaves no backup folder behind.
        QVERIFY(!QFileInfo::exists(start.BackupFolder()));
    }
};

TARVELION_TEST_GUILESS_MAIN(TestDatabaseLocation)
#include "TestDatabaseLocation.moc"
