/*
 * Drives DataModuleCreate, the start-up of the data module, through a TStartFixture that supplies
 * the data folder and the database file and records the connection attempts, the pauses and the
 * messages of the start. Each slot builds a fixture, arranges the file as missing, unusable, held
 * open, or a valid database with a chosen DB_VERSION, and calls Prepare on a fresh TDModule before
 * DataModuleCreate. It then checks the message texts, the attempt and pause lists, whether the
 * module ended connected, and that a failed start left no backup folder. The globals DataFolder,
 * CurrentUser and CurrentClient are read back after the start.
 */
#include "TDModule.h"
#include "TSchemaMigration.h"
#include "TStartFixture.h"
#include "TTestMain.h"

#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTest>

// The start-up of the data module: data folder, connection attempts, schema version, operators.
class TestStartup : public QObject
{
    Q_OBJECT

private slots:
    void missingFile_data()
    {
        QTest::addColumn<bool>("fromHome");
        QTest::newRow("USERPROFILE") << false;
        QTest::newRow("HOME without USERPROFILE") << true;
    }
    // With fromHome the profile is found through HOME alone, since USERPROFILE is removed first;
    // the data folder must come out the same either way.
    void missingFile()
    {
        QFETCH(bool, fromHome);
        TStartFixture start;
        if (fromHome) {
            qunsetenv("USERPROFILE");
            qputenv("HOME", start.Profile().toLocal8Bit());
        }
        // Set to a non-zero value beforehand so that the reset to 0 by a failed start can be seen.
        CurrentUser.Id = 9;
        CurrentClient.Id = 9;
        TDModule dm;
        start.Prepare(dm);
        dm.DataModuleCreate();

        QCOMPARE(DataFolder, start.DataFolder());
        QCOMPARE(CurrentUser.Id, 0);
        QCOMPARE(CurrentClient.Id, 0);
        QCOMPARE(start.Messages.Count("error"), 1);
        // The path in the message uses the platform's native separators.
        QCOMPARE(start.Messages.Texts(),
                 QStringList{QStringLiteral("E1000: Не найден файл БД!\nРабота не возможна!\n")
                             + QDir::toNativeSeparators(start.DatabasePath())
                             + QStringLiteral("\nОбратитесь к системному администратору.")});
        QVERIFY(!QFileInfo::exists(start.BackupFolder()));
        // A missing file is reported without any connection attempt, so no pause is recorded.
        QVERIFY(start.Pauses.isEmpty());
        QVERIFY(!dm.IsConnected());
    }

    // Waiting can cure only a database held by another copy of the program: five attempts,
    // then E1001 naming the cause. A file that is no database, is damaged or may not be
    // written is named at once. The engine's own text goes into the details.
    void openFailures_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("attempts");
        QTest::addColumn<QString>("text");
        const QString advice = QStringLiteral("Обратитесь к системному администратору.");
        QTest::newRow("random bytes")
            << "random" << 1
            << "E1002: Файл не является базой данных!\nРабота не возможна!\n%1\n" + advice;
        QTest::newRow("empty file")
            << "empty" << 1
            << "E1002: Файл не является базой данных!\nРабота не возможна!\n%1\n" + advice;
        QTest::newRow("damaged database") << "damaged" << 1
                                          << "E1003: Файл БД повреждён!\nРабота не возможна!\n%1\n"
                                             "Восстановите базу данных из архива. "
                                                 + advice;
        QTest::newRow("read-only file")
            << "read-only" << 1
            << "E1004: Файл БД доступен только для чтения!\nРабота не возможна!\n%1\n" + advice;
        QTest::newRow("open in another program")
            << "busy" << 5
            << "E1001: Не возможно подключиться к файлу БД!\n"
               "База данных уже открыта другой копией программы\nРабота не возможна!\n"
                   + advice;
    }
    void openFailures()
    {
        QFETCH(QString, file);
        QFETCH(int, attempts);
        QFETCH(QString, text);
        TStartFixture start;
        QString error;
        QProcess holder;
        if (file == QLatin1String("random")) {
            // Drawn from a fixed seed, so every run places the same 100000 bytes.
            QByteArray bytes(100000, '\0');
            QRandomGenerator random(18);
            for (char &byte : bytes)
                byte = char(random.bounded(256));
            QVERIFY(start.PlaceFile(bytes));
        } else if (file == QLatin1String("empty")) {
            QVERIFY(start.PlaceFile(QByteArray()));
        } else {
            QVERIFY2(start.PlaceDatabase(&error), qPrintable(error));
        }
        if (file == QLatin1String("damaged")) {
            // Pages after the header overwritten, as by a failing disk.
            QFile database(start.DatabasePath());
            QVERIFY(database.open(QIODevice::ReadWrite));
            // Two bytes at offset 16 are read as a little-endian page size: bytes 0x00, 0x20 give
            // 0x2000 = 8192, and the ten pages from 8192 up to 90112 are then overwritten.
            database.seek(16);
            const QByteArray size = database.read(2);
            const int pageSize = uchar(size[0]) | (uchar(size[1]) << 8);
            // Below 1024 the read did not find a plausible page size and the overwrite would hit
            // the header itself.
            QVERIFY(pageSize >= 1024);
            database.seek(pageSize);
            // The first page stays intact, so the file still looks like a database, and the
            // failure is reported as damage rather than as a foreign file.
            database.write(QByteArray(pageSize * 10, 'Z'));
        } else if (file == QLatin1String("read-only")) {
            // The owner may read only: the engine can find the database but can't write to it.
            QVERIFY(QFile::setPermissions(start.DatabasePath(), QFile::ReadOwner));
        } else if (file == QLatin1String("busy")) {
            // The engine's own console program holds the database open in another process.
            const QString isql = QStandardPaths::findExecutable(QStringLiteral("isql-fb"));
            QVERIFY2(!isql.isEmpty(), "isql-fb (firebird3.0-utils) is needed");
            holder.start(isql, {QStringLiteral("-q"), QStringLiteral("-user"),
                                QStringLiteral("SYSDBA"), start.DatabasePath()});
            QVERIFY(holder.waitForStarted());
            // The result is built by concatenation, so "isopen" appears only in the answer of the
            // engine, not in an echo of the command, and the wait below ends only once the
            // database is really open.
            holder.write("SELECT 'is' || 'open' FROM RDB$DATABASE;\n");
            QByteArray output;
            QTRY_VERIFY_WITH_TIMEOUT((output += holder.readAllStandardOutput()).contains("isopen"),
                                     20000);
        }
        TDModule dm;
        start.Prepare(dm);
        dm.DataModuleCreate();
        // Closing the input ends the console program, which lets go of the database before the
        // next slot places its own file.
        if (holder.state() != QProcess::NotRunning) {
            holder.closeWriteChannel();
            holder.waitForFinished();
        }

        QCOMPARE(start.Attempts.size(), attempts);
        // Every attempt is preceded by one pause of 5000 ms, so the pause list has as many entries
        // as there are attempts.
        QCOMPARE(start.Pauses, QList<int>(attempts, 5000));
        QCOMPARE(start.Messages.Count("error"), 1);
        QCOMPARE(start.Messages.Texts(),
                 QStringList{text.contains(QStringLiteral("%1"))
                                 ? text.arg(QDir::toNativeSeparators(start.DatabasePath()))
                                 : text});
        // The engine's own text goes into the details of the single error message, which must not
        // be empty.
        QVERIFY(!start.Messages.Messages().constFirst().Details.isEmpty());
        QVERIFY(!dm.IsConnected());
        QVERIFY(!QFileInfo::exists(start.BackupFolder()));
    }

    void firstAttemptSucceeds()
    {
        TStartFixture start;
        QString error;
        QVERIFY2(start.PlaceDatabase(&error), qPrintable(error));
        TDModule dm;
        start.Prepare(dm);
        dm.DataModuleCreate();

        // A pause comes even before a first attempt that succeeds.
        QCOMPARE(start.Pauses, QList<int>{5000});
        QCOMPARE(start.Attempts, QList<int>{1});
        QVERIFY2(start.Messages.Texts().isEmpty(), qPrintable(start.Messages.Texts().join("; ")));
        QVERIFY(dm.IsConnected());
        QCOMPARE(dm.FullDBFileName(), start.DatabasePath());
        // The operator check ran: the default operators exist.
        QCOMPARE(dm.GetUserList(false).size(), 2);
        // The default administrator's password logs in and carries role 1.
        QCOMPARE(dm.LoginUser("admin", "Quorv947").Role, 1);
    }

    // A schema version that is no version number, or newer than this program knows: E1005
    // with the value, and the start ends there, before any migration, the operator check and
    // the archive; the database is left as it was and closed.
    void unknownVersionStopsTheStart_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("reason");
        const QString word = QStringLiteral("не является номером версии");
        QTest::newRow("word") << "abc" << word;
        QTest::newRow("fraction") << "1.5" << word;
        QTest::newRow("negative") << "-1" << word;
        // One past the newest version this program knows.
        QTest::newRow("newer") << QString::number(TSchemaMigration::CurrentVersion + 1)
                               << QStringLiteral(
                                      "новее версии %1, с которой работает эта программа")
                                      .arg(TSchemaMigration::CurrentVersion);
    }
    void unknownVersionStopsTheStart()
    {
        QFETCH(QString, version);
        QFETCH(QString, reason);
        TStartFixture start;
        QString error;
        QVERIFY2(start.PlaceDatabase(&error), qPrintable(error));
        {
            // Set up in its own scope, so the setup module's connection is gone before the start
            // opens the file.
            TDModule setup;
            QVERIFY(setup.OpenDatabase(start.DatabasePath()));
            QVERIFY(setup.SetOption("DB_VERSION", version));
        }
        TDModule dm;
        start.Prepare(dm);
        dm.DataModuleCreate();

        QCOMPARE(start.Messages.Count("error"), 1);
        const QString text = start.Messages.Texts().constFirst();
        // The error starts with its code, the two fixed lines and the path, then the value and the
        // reason.
        QVERIFY2(
            text.startsWith(QStringLiteral("E1005: Неизвестная версия БД!\nРабота не возможна!\n")
                            + start.DatabasePath() + QLatin1Char('\n')),
            qPrintable(text));
        QVERIFY2(text.contains(version) && text.contains(reason), qPrintable(text));
        QVERIFY(text.endsWith(QStringLiteral("Обратитесь к системному администратору.")));
        QVERIFY(dm.IsStartRefused());
        QVERIFY(!dm.IsConnected());
        QVERIFY(!QFileInfo::exists(start.BackupFolder()));
        // Reopened afterwards: no operators were created and DB_VERSION still holds the value that
        // stopped the start.
        TDModule after;
        QVERIFY(after.OpenDatabase(start.DatabasePath()));
        QVERIFY(after.GetUserList(false).isEmpty());
        QCOMPARE(after.GetOption("DB_VERSION"), version);
    }

    void emptyOrMissingVersion_data()
    {
        QTest::addColumn<bool>("present");
        QTest::addColumn<QStringList>("options");
        QTest::newRow("empty") << true << QStringList{"DB_VERSION="};
        QTest::newRow("missing") << false << QStringList{};
    }
    // An empty or missing DB_VERSION counts as version 0 and starts without any message.
    void emptyOrMissingVersion()
    {
        QFETCH(bool, present);
        QFETCH(QStringList, options);
        TStartFixture start;
        QString error;
        QVERIFY2(start.PlaceDatabase(&error), qPrintable(error));
        {
            TDModule setup;
            QVERIFY(setup.OpenDatabase(start.DatabasePath()));
            if (present)
                QVERIFY(setup.SetOption("DB_VERSION", ""));
            else
                setup.Sql().Exec({"DELETE FROM OPTIONS"}, {});
        }
        TDModule dm;
        start.Prepare(dm);
        dm.DataModuleCreate();

        QVERIFY2(start.Messages.Texts().isEmpty(), qPrintable(start.Messages.Texts().join("; ")));
        QVERIFY(dm.IsConnected());
        QCOMPARE(dm.GetDBVersion(), 0);
        // The OPTIONS rows stay as they were, the empty DB_VERSION row included or absent.
        QCOMPARE(OptionRows(dm), options);
        QCOMPARE(dm.GetUserList(false).size(), 2);
    }
};

TARVELION_TEST_GUILESS_MAIN(TestStartup)
#include "TestStartup.moc"
