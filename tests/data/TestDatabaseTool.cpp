// ctest-label: slow
#include "TDModule.h"
#include "TDatabaseFile.h"
#include "TSchemaMigration.h"
#include "TTestDatabase.h"
#include "TTestMain.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

namespace {

// A run of the database tool with its own environment: the variables of AEnvironment are set
// (an empty value unsets one) and the profile folder is AProfile, so no password file of the
// user running the tests is read.
struct TToolProcess
{
    QProcess Process;

    void Start(const QStringList &AArguments, const QString &AProfile,
               const QList<QPair<QString, QString>> &AEnvironment = {})
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char *name :
             {"TARVELION_DB_PASSWORD", "TARVELION_DB_PASSWORD_FILE", "TARVELION_DATABASE"})
            environment.remove(QString::fromLatin1(name));
        environment.insert(QStringLiteral("USERPROFILE"), AProfile);
        environment.insert(QStringLiteral("HOME"), AProfile);
        for (const auto &[name, value] : AEnvironment) {
            if (value.isEmpty())
                environment.remove(name);
            else
                environment.insert(name, value);
        }
        Process.setProcessEnvironment(environment);
        Process.setWorkingDirectory(AProfile);
        Process.start(QStringLiteral(TARVELION_DB_TOOL), AArguments);
    }
};

int ClientCount(const QString &APath)
{
    TDModule dm;
    if (!dm.OpenDatabase(APath))
        return -1;
    int count = -1;
    dm.Sql().Select({"SELECT COUNT(*) AS N FROM CLIENTS"}, {},
                    [&](const TSqlRow &ARow) { count = ARow.Int("N"); });
    return count;
}

} // namespace

// The database tool under trial: why a database did not open, and signals while it works.
class TestDatabaseTool : public QObject
{
    Q_OBJECT

private slots:
    // Every command that opens a database says why it did not, as the program's start does.
    void openFailureReasons_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("database"); // "db", "random", "busy" or a server's name
        QTest::addColumn<QString>("password"); // "-": none; "file644": a file others can read
        QTest::addColumn<QStringList>("reasons");
        const QStringList busy{"E1001:", "База данных уже открыта другой копией программы"};
        QTest::newRow("report: busy file") << "report"
                                           << "busy"
                                           << "-" << busy;
        QTest::newRow("cards: busy file") << "cards"
                                          << "busy"
                                          << "-" << busy;
        QTest::newRow("report: not a database")
            << "report"
            << "random"
            << "-" << QStringList{"E1002: Файл не является базой данных!", "random.fdb"};
        QTest::newRow("demo: not a database")
            << "demo"
            << "random"
            << "-" << QStringList{"E1002: Файл не является базой данных!", "random.fdb"};
        QTest::newRow("report: password file others can read")
            << "report"
            << "db"
            << "file644" << QStringList{"E1001:", "Файл пароля", "не используется"};
        QTest::newRow("cards: no password for a server")
            << "cards"
            << "127.0.0.1/1:/srv/t.fdb"
            << "-" << QStringList{"E1001:", "127.0.0.1/1:/srv/t.fdb", "TARVELION_DB_PASSWORD"};
        QTest::newRow("report: unknown host")
            << "report"
            << "no-such-host.invalid:/srv/t.fdb"
            << "secret" << QStringList{"E1001:", "no-such-host.invalid:/srv/t.fdb", "Подробности:"};
    }
    void openFailureReasons()
    {
        QFETCH(QString, command);
        QFETCH(QString, database);
        QFETCH(QString, password);
        QFETCH(QStringList, reasons);
        TTestDatabase db;
        QVERIFY2(db.IsValid(), qPrintable(db.Error()));
        QTemporaryDir profile;
        QString path = database;
        QProcess holder;
        if (database == QLatin1String("db") || database == QLatin1String("busy")) {
            path = db.Path();
        } else if (database == QLatin1String("random")) {
            path = profile.filePath(QStringLiteral("random.fdb"));
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QByteArray bytes(100000, '\0');
            QRandomGenerator random(27);
            for (char &byte : bytes)
                byte = char(random.bounded(256));
            file.write(bytes);
        }
        if (database == QLatin1String("busy")) {
            // The engine's console program holds the database open in another process.
            const QString isql = QStandardPaths::findExecutable(QStringLiteral("isql-fb"));
            QVERIFY2(!isql.isEmpty(), "isql-fb (firebird3.0-utils) is needed");
            holder.start(isql, {QStringLiteral("-q"), QStringLiteral("-user"),
                                QStringLiteral("SYSDBA"), path});
            QVERIFY(holder.waitForStarted());
            holder.write("SELECT 'is' || 'open' FROM RDB$DATABASE;\n");
            QByteArray output;
            QTRY_VERIFY_WITH_TIMEOUT((output += holder.readAllStandardOutput()).contains("isopen"),
                                     20000);
        }
        QList<QPair<QString, QString>> environment;
        if (password == QLatin1String("file644")) {
            const QString file = profile.filePath(QStringLiteral("db.password"));
            QFile passwordFile(file);
            QVERIFY(passwordFile.open(QIODevice::WriteOnly));
            passwordFile.write("secret\n");
            passwordFile.close();
            QVERIFY(QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner
                                                    | QFile::ReadGroup | QFile::ReadOther));
            environment << qMakePair(QStringLiteral("TARVELION_DB_PASSWORD_FILE"), file);
        } else if (password != QLatin1String("-")) {
            environment << qMakePair(QStringLiteral("TARVELION_DB_PASSWORD"), password);
        }
        QStringList arguments{command, path};
        if (command == QLatin1String("report"))
            arguments << "--xlsx" << profile.filePath(QStringLiteral("report.xlsx"));
        else if (command == QLatin1String("cards"))
            arguments << "1"
                      << "--pdf" << profile.filePath(QStringLiteral("cards.pdf"));

        TToolProcess tool;
        tool.Start(arguments, profile.path(), environment);
        QVERIFY(tool.Process.waitForFinished(120000));
        if (holder.state() != QProcess::NotRunning) {
            holder.closeWriteChannel();
            holder.waitForFinished();
        }
        const QString errors = QString::fromUtf8(tool.Process.readAllStandardError());
        QCOMPARE(tool.Process.exitCode(), 1);
        for (const QString &reason : std::as_const(reasons))
            QVERIFY2(errors.contains(reason), qPrintable(errors));
        QVERIFY2(!errors.contains(QStringLiteral("не открыта"))
                     && !errors.contains(QStringLiteral("не удалось открыть")),
                 qPrintable(errors));
    }

    // TERM, INT and HUP stop the sample data: the clients under way are rolled back, the
    // database stays valid, and the exit code tells the signal.
    void demoStopsOnSignals_data()
    {
        QTest::addColumn<int>("signal");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("TERM") << int(SIGTERM) << 143;
        QTest::newRow("INT") << int(SIGINT) << 130;
        QTest::newRow("HUP") << int(SIGHUP) << 129;
    }
    void demoStopsOnSignals()
    {
        QFETCH(int, signal);
        QFETCH(int, exitCode);
        TTestDatabase db;
        QVERIFY2(db.IsValid(), qPrintable(db.Error()));
        QTemporaryDir profile;
        TToolProcess tool;
        tool.Process.setReadChannel(QProcess::StandardError);
        tool.Start({"demo", db.Path(), "--clients", "400000"}, profile.path());
        QVERIFY(tool.Process.waitForStarted());
        // Stopped once the first block of clients is written, in the middle of the work.
        QString errors;
        while (!errors.contains(QStringLiteral("клиенты:"))) {
            QVERIFY2(tool.Process.waitForReadyRead(60000), qPrintable(errors));
            errors += QString::fromUtf8(tool.Process.readAllStandardError());
        }
        ::kill(pid_t(tool.Process.processId()), signal);
        QVERIFY(tool.Process.waitForFinished(120000));
        errors += QString::fromUtf8(tool.Process.readAllStandardError());
        QCOMPARE(tool.Process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(tool.Process.exitCode(), exitCode);
        QVERIFY2(errors.contains(QStringLiteral("Прервано")), qPrintable(errors));
        QString error;
        QVERIFY2(TDatabaseFile::Validate(db.Path(), &error), qPrintable(error));
        QCOMPARE(ClientCount(db.Path()), 0);
    }

    // check proves every deposit of the sample data, and names the client whose deposit was
    // changed behind the program's back, with both figures.
    void checkProvesTheBalances_data()
    {
        QTest::addColumn<bool>("tamper");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("sample") << false << 0;
        QTest::newRow("tampered balance") << true << 1;
    }
    void checkProvesTheBalances()
    {
        QFETCH(bool, tamper);
        QFETCH(int, exitCode);
        TTestDatabase db;
        QVERIFY2(db.IsValid(), qPrintable(db.Error()));
        QTemporaryDir profile;
        TToolProcess demo;
        demo.Start({"demo", db.Path(), "--clients", "40"}, profile.path());
        QVERIFY(demo.Process.waitForFinished(120000));
        QCOMPARE(demo.Process.exitCode(), 0);
        QString name;
        if (tamper) {
            TDModule dm;
            QVERIFY(dm.OpenDatabase(db.Path()));
            dm.Sql().Select({"SELECT FIRST 1 SKIP 7 ID, LAST_NAME, FIRST_NAME, MIDDLE_NAME",
                             " FROM CLIENTS ORDER BY ID"},
                            {}, [&](const TSqlRow &ARow) {
                                name = QString::number(ARow.Int("ID")) + ' '
                                       + PersonName(ARow.Str("LAST_NAME"), ARow.Str("FIRST_NAME"),
                                                    ARow.Str("MIDDLE_NAME"));
                            });
            dm.Sql().Exec({"UPDATE CLIENTS SET SUMMA = SUMMA + 0.01 WHERE ID = :id_"},
                          {{"id_", name.section(' ', 0, 0).toInt()}});
            dm.CloseDatabase();
        }

        TToolProcess tool;
        tool.Start({"check", db.Path()}, profile.path());
        QVERIFY(tool.Process.waitForFinished(120000));
        const QString out = QString::fromUtf8(tool.Process.readAllStandardOutput());
        QCOMPARE(tool.Process.exitCode(), exitCode);
        if (tamper) {
            QCOMPARE(out.count(QStringLiteral("Клиент ")), 1);
            QVERIFY2(out.contains(QStringLiteral("Клиент ") + name + QStringLiteral(": депозит ")),
                     qPrintable(out));
        } else {
            QVERIFY2(out.contains(QStringLiteral("сходятся")), qPrintable(out));
        }
    }

    // option prints a value (the limit of freezes has one where none is stored) and sets one;
    // bad arguments exit with 2, a database that does not open with 3.
    void optionReadsAndWrites_data()
    {
        QTest::addColumn<QStringList>("arguments"); // after DATABASE; "-" as DATABASE: none
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("stored");
        QTest::newRow("default limit") << QStringList{"FREEZE_DAYS_PER_YEAR"} << 0 << "30\n"
                                       << "";
        QTest::newRow("set limit")
            << QStringList{"FREEZE_DAYS_PER_YEAR", "45"} << 0 << "FREEZE_DAYS_PER_YEAR=45\n"
            << "45";
        QTest::newRow("limit of 0")
            << QStringList{"FREEZE_DAYS_PER_YEAR", "0"} << 0 << "FREEZE_DAYS_PER_YEAR=0\n"
            << "0";
        QTest::newRow("negative limit") << QStringList{"FREEZE_DAYS_PER_YEAR", "-1"} << 2 << ""
                                        << "";
        QTest::newRow("schema version") << QStringList{"DB_VERSION", "1"} << 2 << ""
                                        << "";
        QTest::newRow("no name") << QStringList{} << 2 << ""
                                 << "";
        QTest::newRow("no database") << QStringList{"-", "FREEZE_DAYS_PER_YEAR"} << 3 << ""
                                     << "";
    }
    void optionReadsAndWrites()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, out);
        QFETCH(QString, stored);
        TTestDatabase db;
        QVERIFY2(db.IsValid(), qPrintable(db.Error()));
        QTemporaryDir profile;
        QString database = db.Path();
        if (!arguments.isEmpty() && arguments.first() == QLatin1String("-")) {
            database = profile.filePath(QStringLiteral("missing.fdb"));
            arguments.removeFirst();
        }
        TToolProcess tool;
        tool.Start(QStringList{"option", database} + arguments, profile.path());
        QVERIFY(tool.Process.waitForFinished(120000));
        QCOMPARE(tool.Process.exitCode(), exitCode);
        QCOMPARE(QString::fromUtf8(tool.Process.readAllStandardOutput()), out);
        TDModule dm;
        QVERIFY(dm.OpenDatabase(db.Path()));
        QCOMPARE(dm.GetOption(QStringLiteral("FREEZE_DAYS_PER_YEAR")), stored);
        QCOMPARE(dm.GetDBVersion(), TSchemaMigration::CurrentVersion);
    }
};

TARVELION_TEST_GUILESS_MAIN(TestDatabaseTool)
#include "TestDatabaseTool.moc"
