#include "TDModule.h"
#include "TStartFixture.h"
#include "TTestMain.h"

#include <QFileInfo>
#include <QTest>

namespace {

const QString E1001 = QStringLiteral("E1001: Не возможно подключиться к файлу БД!\n"
                                     "Работа не возможна!\n"
                                     "Обратитесь к системному администратору.");

} // namespace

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
    void missingFile()
    {
        QFETCH(bool, fromHome);
        TStartFixture start;
        if (fromHome) {
            qunsetenv("USERPROFILE");
            qputenv("HOME", start.Profile().toLocal8Bit());
        }
        CurrentUser.Id = 9;
        CurrentClient.Id = 9;
        TDModule dm;
        start.Prepare(dm);
        dm.DataModuleCreate();

        QCOMPARE(DataFolder, start.DataFolder());
        QCOMPARE(CurrentUser.Id, 0);
        QCOMPARE(CurrentClient.Id, 0);
        QCOMPARE(start.Messages.Count("error"), 1);
        QCOMPARE(start.Messages.Texts(),
                 QStringList{QStringLiteral("E1000: Не найден файл БД!\nРабота не возможна!\n")
                             + QDir::toNativeSeparators(start.DatabasePath())
                             + QStringLiteral("\nОбратитесь к системному администратору.")});
        QVERIFY(!QFileInfo::exists(start.BackupFolder()));
        QVERIFY(start.Pauses.isEmpty());
        QVERIFY(!dm.IsConnected());
    }

    void fiveFailingAttempts()
    {
        TStartFixture start;
        QVERIFY(start.PlaceFile("not a database\n"));
        TDModule dm;
        start.Prepare(dm);
        dm.DataModuleCreate();

        QCOMPARE(start.Pauses, QList<int>(5, 5000));
        QCOMPARE(start.Attempts, (QList<int>{1, 2, 3, 4, 5}));
        QCOMPARE(start.Messages.Count("error"), 1);
        QCOMPARE(start.Messages.Texts(), QStringList{E1001});
        QVERIFY(!dm.IsConnected());
    }

    void firstAttemptSucceeds()
    {
        TStartFixture start;
        QString error;
        QVERIFY2(start.PlaceDatabase(&error), qPrintable(error));
        TDModule dm;
        start.Prepare(dm);
        dm.DataModuleCreate();

        QCOMPARE(start.Pauses, QList<int>{5000});
        QCOMPARE(start.Attempts, QList<int>{1});
        QVERIFY2(start.Messages.Texts().isEmpty(), qPrintable(start.Messages.Texts().join("; ")));
        QVERIFY(dm.IsConnected());
        QCOMPARE(dm.FullDBFileName(), start.DatabasePath());
        // The operator check ran: the default operators exist.
        QCOMPARE(dm.GetUserList(false).size(), 2);
        QCOMPARE(dm.LoginUser("admin", "Quorv947").Role, 1);
    }

    void nonIntegerVersionStopsBeforeOperatorCheck_data()
    {
        QTest::addColumn<QString>("version");
        QTest::newRow("word") << "abc";
        QTest::newRow("fraction") << "1.5";
    }
    void nonIntegerVersionStopsBeforeOperatorCheck()
    {
        QFETCH(QString, version);
        TStartFixture start;
        QString error;
        QVERIFY2(start.PlaceDatabase(&error), qPrintable(error));
        {
            TDModule setup;
            QVERIFY(setup.OpenDatabase(start.DatabasePath()));
            QVERIFY(setup.SetOption("DB_VERSION", version));
        }
        TDModule dm;
        start.Prepare(dm);
        dm.DataModuleCreate();

        QCOMPARE(start.Messages.Count("error"), 1);
        QVERIFY(start.Messages.Texts().constFirst().contains(version));
        QVERIFY(dm.IsConnected());
        QVERIFY(dm.GetUserList(false).isEmpty());
    }

    void emptyOrMissingVersion_data()
    {
        QTest::addColumn<bool>("present");
        QTest::addColumn<QStringList>("options");
        QTest::newRow("empty") << true << QStringList{"DB_VERSION="};
        QTest::newRow("missing") << false << QStringList{};
    }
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
        QCOMPARE(OptionRows(dm), options);
        QCOMPARE(dm.GetUserList(false).size(), 2);
    }
};

TARVELION_TEST_MAIN(TestStartup)
#include "TestStartup.moc"
