// ctest-label: slow
#include "TDModule.h"
#include "TDatabaseFile.h"
#include "TSchemaMigration.h"
#include "TTestDatabase.h"
#include "TTestMain.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A run of the database tool with its own environment: the variables of AEnvironment are set
// (an empty value unsets one) and the profile folder is AProfile, so no password file of the
// user running the tests is read.
struct TToolProcess
{
    QProcess Process;

    // AWrapper: a program (with its arguments) that runs the tool, e.g. as another user.
    void Start(const QStringList &AArguments, const QString &AProfile,
               const QList<QPair<QString, QString>> &AEnvironment = {},
               const QStringList &AWrapper = {})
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
        if (AWrapper.isEmpty())
            Process.start(QStringLiteral(TARVELION_DB_TOOL), AArguments);
        else
            Process.start(AWrapper.first(),
                          AWrapper.mid(1) + QStringList{TARVELION_DB_TOOL} + AArguments);
    }
    // Runs to the end; the exit code, -1 when it did not end normally.
    int Finish()
    {
        if (!Process.waitForFinished(120000) || Process.exitStatus() != QProcess::NormalExit)
            return -1;
        return Process.exitCode();
    }
    QString Err() { return QString::fromUtf8(Process.readAllStandardError()); }
};

QByteArray Digest(const QString &APath)
{
    QFile file(APath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&file);
    return hash.result();
}

// The arguments of a command that writes AOutput from ADatabase (cards: of client 1).
QStringList WritingCommand(const QString &ACommand, const QString &ADatabase,
                           const QString &AOutput)
{
    if (ACommand == QLatin1String("export"))
        return {"export", "clients", ADatabase, "--xlsx", AOutput};
    if (ACommand == QLatin1String("report"))
        return {"report", ADatabase, "--xlsx", AOutput};
    return {"cards", ADatabase, "1", "--pdf", AOutput};
}

// Library texts (libxlsxwriter's, Qt's, the system's) that must never reach the user.
const QStringList ForeignTexts{"[ERROR]", "Error", "error", "No such", "permission", "Zip"};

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

    // An output is never written over the database being read, however its name is spelled (a
    // hard link too), nor over another database or a read-only file: exit 2, the file named,
    // and nothing touched.
    void outputNeverOverwritesADatabase_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("target"); // "db", "dot", "link", "other", "readonly"
        QTest::addColumn<QString>("refusal");
        const QString read = "это та база данных, из которой читаются данные";
        const QString other = "это база данных Firebird, она не перезаписывается";
        const QString readOnly = "он доступен только для чтения и не заменяется";
        QTest::newRow("export over the database") << "export"
                                                  << "db" << read;
        QTest::newRow("export over dir/./db.fdb") << "export"
                                                  << "dot" << read;
        QTest::newRow("export over a hard link") << "export"
                                                 << "link" << read;
        QTest::newRow("report over the database") << "report"
                                                  << "db" << read;
        QTest::newRow("report over dir/./db.fdb") << "report"
                                                  << "dot" << read;
        QTest::newRow("cards over the database") << "cards"
                                                 << "db" << read;
        QTest::newRow("cards over a hard link") << "cards"
                                                << "link" << read;
        QTest::newRow("export over another database") << "export"
                                                      << "other" << other;
        QTest::newRow("cards over another database") << "cards"
                                                     << "other" << other;
        QTest::newRow("export over a read-only file") << "export"
                                                      << "readonly" << readOnly;
        QTest::newRow("report over a read-only file") << "report"
                                                      << "readonly" << readOnly;
        QTest::newRow("cards over a read-only file") << "cards"
                                                     << "readonly" << readOnly;
    }
    void outputNeverOverwritesADatabase()
    {
        QFETCH(QString, command);
        QFETCH(QString, target);
        QFETCH(QString, refusal);
        TTestDatabase db;
        QVERIFY2(db.IsValid(), qPrintable(db.Error()));
        QTemporaryDir profile;
        const QFileInfo database(db.Path());
        QString output = db.Path();
        if (target == "dot") {
            output = database.absolutePath() + "/./" + database.fileName();
        } else if (target == "link") {
            output = profile.filePath("db-link.fdb");
            QCOMPARE(link(QFile::encodeName(db.Path()).constData(),
                          QFile::encodeName(output).constData()),
                     0);
        } else if (target == "other") {
            output = profile.filePath("other.fdb");
            QVERIFY(QFile::copy(db.Path(), output));
        } else if (target == "readonly") {
            output = profile.filePath("kept.out");
            QFile file(output);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("kept");
            file.close();
            QCOMPARE(chmod(QFile::encodeName(output).constData(), 0444), 0);
        }
        const QByteArray before = Digest(output);
        const QByteArray databaseBefore = Digest(db.Path());

        TToolProcess tool;
        tool.Start(WritingCommand(command, db.Path(), output), profile.path());
        QCOMPARE(tool.Finish(), 2);
        const QString errors = tool.Err();
        QVERIFY2(errors.contains("Ошибка: Файл " + output + " не записан: " + refusal),
                 qPrintable(errors));
        QCOMPARE(Digest(output), before);
        QCOMPARE(Digest(db.Path()), databaseBefore);
        QVERIFY(TDatabaseFile::HasFirebirdHeader(db.Path()));
        QVERIFY(!QFileInfo::exists(output + ".part"));
    }

    // Every output that cannot be written is told in Russian with the file and its cause, and
    // no library text gets through; a name that fits the file system is written under it.
    void outputFailuresAreTold_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("target"); // "missing", "folder", "long255", "long256", "full"
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("cause"); // after "Файл FILE не записан: "; %1: the folder
        for (const char *command : {"export", "report", "cards"}) {
            QTest::addRow("%s: missing folder", command)
                << command << "missing" << 1 << "папка %1 не найдена";
            QTest::addRow("%s: name of 255 characters", command) << command << "long255" << 0 << "";
            QTest::addRow("%s: name of 256 characters", command)
                << command << "long256" << 1 << "слишком длинное имя файла";
            QTest::addRow("%s: disk full", command)
                << command << "full" << 1 << "нет места на диске";
        }
        QTest::newRow("export: a folder") << "export"
                                          << "folder" << 2 << "на этом месте находится папка";
    }
    void outputFailuresAreTold()
    {
        QFETCH(QString, command);
        QFETCH(QString, target);
        QFETCH(int, exitCode);
        QFETCH(QString, cause);
        TTestDatabase db;
        QVERIFY2(db.IsValid(), qPrintable(db.Error()));
        QTemporaryDir profile;
        if (command == "cards") {
            TToolProcess demo;
            demo.Start({"demo", db.Path(), "--clients", "1"}, profile.path());
            QCOMPARE(demo.Finish(), 0);
        }
        const QString suffix = command == "cards" ? ".pdf" : ".xlsx";
        QString folder = profile.filePath("out");
        QVERIFY(QDir().mkdir(folder));
        QStringList wrapper;
        QString output = folder + "/file" + suffix;
        if (target == "missing") {
            folder = profile.filePath("nofolder/sub");
            output = folder + "/out" + suffix;
        } else if (target == "folder") {
            output = folder;
        } else if (target.startsWith("long")) {
            const int length = target.mid(4).toInt();
            output = folder + "/" + QString(length - suffix.size(), QLatin1Char('n')) + suffix;
        } else if (target == "full") {
            // A small file system of its own, filled up, in a mount namespace of the tool's run.
            const QString unshare = QStandardPaths::findExecutable("unshare");
            if (unshare.isEmpty() || QProcess::execute(unshare, {"-m", "true"}) != 0)
                QSKIP("no mount namespace can be made here");
            wrapper = QStringList{unshare,
                                  "-m",
                                  "--propagation",
                                  "private",
                                  "sh",
                                  "-c",
                                  "mount -t tmpfs -o size=64k tmpfs \"$0\" || exit 99; "
                                  "dd if=/dev/zero of=\"$0/fill\" bs=4k 2>/dev/null; exec \"$@\"",
                                  folder};
        }

        TToolProcess tool;
        tool.Start(WritingCommand(command, db.Path(), output), profile.path(), {}, wrapper);
        const int code = tool.Finish();
        const QString errors = tool.Err();
        if (code == 99)
            QSKIP("a file system cannot be mounted here");
        QVERIFY2(code == exitCode, qPrintable(QString::number(code) + "\n" + errors));
        for (const QString &foreign : ForeignTexts)
            QVERIFY2(!errors.contains(foreign), qPrintable(errors));
        if (exitCode == 0) {
            QVERIFY(QFileInfo(output).isFile());
            return;
        }
        if (cause.contains("%1"))
            cause = cause.arg(folder);
        const QString expected = "Ошибка: Файл " + output + " не записан: " + cause + "\n";
        QVERIFY2(errors.endsWith(expected), qPrintable(errors));
        if (target != "folder")
            QVERIFY(!QFileInfo::exists(output));
        if (target != "missing" && target != "full")
            QCOMPARE(QDir(QFileInfo(output).absolutePath())
                         .entryList(QDir::Files | QDir::Hidden | QDir::System),
                     QStringList{});
    }

    // check says what the file is when it is no database it can read: a folder, or a file the
    // user may not read (not "read only", and not "not found").
    void checkTellsWhatTheFileIs_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("notSaid");
        QTest::newRow("a folder") << "folder"
                                  << "это папка, а не файл базы данных"
                                  << "не найден";
        QTest::newRow("an unreadable file") << "unreadable"
                                            << "Нет прав на чтение файла БД."
                                            << "E1004";
    }
    void checkTellsWhatTheFileIs()
    {
        QFETCH(QString, file);
        QFETCH(QString, reason);
        QFETCH(QString, notSaid);
        TTestDatabase db;
        QVERIFY2(db.IsValid(), qPrintable(db.Error()));
        QTemporaryDir profile;
        QString path = db.Folder();
        QStringList wrapper;
        QList<QPair<QString, QString>> environment;
        if (file == "unreadable") {
            // Root reads any file: the tool runs as nobody, on the database of root's (0600).
            const QString setpriv = QStandardPaths::findExecutable("setpriv");
            if (setpriv.isEmpty() || geteuid() != 0)
                QSKIP("needs root and setpriv to run the tool as another user");
            path = db.Path();
            QCOMPARE(chmod(QFile::encodeName(path).constData(), 0600), 0);
            for (const QString &folder : {db.Folder(), profile.path()})
                QCOMPARE(chmod(QFile::encodeName(folder).constData(), 0755), 0);
            const QString locks = profile.filePath("locks");
            QVERIFY(QDir().mkdir(locks));
            QCOMPARE(chmod(QFile::encodeName(locks).constData(), 0777), 0);
            environment << qMakePair(QStringLiteral("FIREBIRD_LOCK"), locks)
                        << qMakePair(QStringLiteral("XDG_RUNTIME_DIR"), QString());
            wrapper = QStringList{setpriv, "--reuid=65534", "--regid=65534", "--clear-groups"};
        }
        TToolProcess tool;
        tool.Start({"check", path}, profile.path(), environment, wrapper);
        const int code = tool.Finish();
        const QString errors = tool.Err();
        QVERIFY2(code == 3, qPrintable(QString::number(code) + "\n" + errors));
        QVERIFY2(errors.contains(reason), qPrintable(errors));
        QVERIFY2(errors.contains(path), qPrintable(errors));
        QVERIFY2(!errors.contains(notSaid), qPrintable(errors));
    }

    // A report of a client who does not exist is refused, not written empty.
    void reportOfAnUnknownClient()
    {
        TTestDatabase db;
        QVERIFY2(db.IsValid(), qPrintable(db.Error()));
        QTemporaryDir profile;
        const QString xlsx = profile.filePath("report.xlsx");
        TToolProcess tool;
        tool.Start({"report", db.Path(), "--client", "999999", "--xlsx", xlsx}, profile.path());
        QCOMPARE(tool.Finish(), 2);
        const QString errors = tool.Err();
        QVERIFY2(errors.contains("клиента с номером 999999 нет в базе данных"), qPrintable(errors));
        QVERIFY(!QFileInfo::exists(xlsx));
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
