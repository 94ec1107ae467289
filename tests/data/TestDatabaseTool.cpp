// ctest-label: slow
#include "TDModule.h"
#include "TDatabaseFile.h"
#include "TSchemaMigration.h"
#include "TStartFixture.h"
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
    // The running child; tests may set it up before Start, as demoStopsOnSignals does with its
    // read channel, or read from it directly after the run.
    QProcess Process;

    // AWrapper: a program (with its arguments) that runs the tool, e.g. as another user.
    void Start(const QStringList &AArguments, const QString &AProfile,
               const QList<QPair<QString, QString>> &AEnvironment = {},
               const QStringList &AWrapper = {})
    {
        // Starts from the test's own environment and removes the three tool variables, so a
        // password or database set in the shell running the tests cannot change which database
        // opens or which password is used; each case adds back only what its AEnvironment names.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char *name :
             {"TARVELION_DB_PASSWORD", "TARVELION_DB_PASSWORD_FILE", "TARVELION_DATABASE"})
            environment.remove(QString::fromLatin1(name));
        // Both home variables point at the temporary profile, so any lookup of a per-user file
        // under the home folder lands in an empty folder the test owns.
        environment.insert(QStringLiteral("USERPROFILE"), AProfile);
        environment.insert(QStringLiteral("HOME"), AProfile);
        // The rows are applied in order after the removals above; an empty value removes the name.
        // For example, checkTellsWhatTheFileIs passes XDG_RUNTIME_DIR with QString(), and the tool
        // then runs without it.
        for (const auto &[name, value] : AEnvironment) {
            if (value.isEmpty())
                environment.remove(name);
            else
                environment.insert(name, value);
        }
        Process.setProcessEnvironment(environment);
        // The working folder is the profile too, so anything written relative to the current
        // folder lands where commandsStopOnSignals lists the files afterwards.
        Process.setWorkingDirectory(AProfile);
        // With a wrapper, its first word is the program and the rest come before the tool's path.
        // For example, {setpriv, "--reuid=65534", ...} starts setpriv --reuid=65534 ... TOOL check
        // PATH, so the wrapper execs the tool with the arguments unchanged.
        if (AWrapper.isEmpty())
            Process.start(QStringLiteral(TARVELION_DB_TOOL), AArguments);
        else
            Process.start(AWrapper.first(),
                          AWrapper.mid(1) + QStringList{TARVELION_DB_TOOL} + AArguments);
    }
    // Runs to the end; the exit code, -1 when it did not end normally.
    int Finish()
    {
        // Waits at most 120 s. A timeout and a death by signal (CrashExit) both give -1, so they
        // cannot pass for an expected code such as 2. The codes 129, 130 and 143 still come
        // through here, because the tool exits normally with them.
        if (!Process.waitForFinished(120000) || Process.exitStatus() != QProcess::NormalExit)
            return -1;
        // The code is only meaningful after a normal exit, which the line above has ensured.
        return Process.exitCode();
    }
    // Returns what stderr still holds, so call it once after Finish; a second call returns only
    // what arrived since.
    QString Err() { return QString::fromUtf8(Process.readAllStandardError()); }
};

// Returns the SHA-256 of the file's bytes, or an empty array when the file cannot be opened. Two
// unreadable or missing files therefore compare equal. The callers take a digest before and after
// a run to prove that no byte changed.
QByteArray Digest(const QString &APath)
{
    QFile file(APath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // The hash reads the open device to its end, so large database files are not loaded whole by
    // this code.
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&file);
    return hash.result();
}

// The arguments of a command that writes AOutput from ADatabase (cards: of client 1).
QStringList WritingCommand(const QString &ACommand, const QString &ADatabase,
                           const QString &AOutput)
{
    // Any command word other than export or report falls through to cards. Cards always asks for
    // client 1, which is why outputFailuresAreTold first fills the database with one sample
    // client.
    if (ACommand == QLatin1String("export"))
        return {"export", "clients", ADatabase, "--xlsx", AOutput};
    if (ACommand == QLatin1String("report"))
        return {"report", ADatabase, "--xlsx", AOutput};
    return {"cards", ADatabase, "1", "--pdf", AOutput};
}

// Library texts (libxlsxwriter's, Qt's, the system's) that must never reach the user.
const QStringList ForeignTexts{"[ERROR]", "Error", "error", "No such", "permission", "Zip"};

// A run of the tool to its end: the exit code (-1 when it did not end normally) and its texts.
struct TToolEnd
{
    // Stays -1 when the run times out or does not end normally; the texts then stay empty on
    // timeout.
    int ExitCode = -1;
    QString Out;
    QString Err;
};

// Like TToolProcess::Finish, but it also collects stdout, so tests can check what the tool printed
// as well as its errors. Only the environment can be varied here; no wrapper is taken.
TToolEnd RunToEnd(const QStringList &AArguments, const QString &AProfile,
                  const QList<QPair<QString, QString>> &AEnvironment = {})
{
    TToolProcess tool;
    tool.Start(AArguments, AProfile, AEnvironment);
    TToolEnd end;
    // On timeout it returns at once with ExitCode -1 and both texts empty, so a hung tool fails
    // the caller's exit-code comparison.
    if (!tool.Process.waitForFinished(120000))
        return end;
    // An abnormal end keeps ExitCode at -1, but the texts are still read below so a failure
    // message can show them.
    if (tool.Process.exitStatus() == QProcess::NormalExit)
        end.ExitCode = tool.Process.exitCode();
    end.Out = QString::fromUtf8(tool.Process.readAllStandardOutput());
    end.Err = QString::fromUtf8(tool.Process.readAllStandardError());
    return end;
}

// Counts the rows of CLIENTS through the program's own module, in this process. It gives -1 when
// the database does not open, and also when the query delivers no row, because count keeps its
// start value.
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
        // Each row runs one command against one kind of database and expects exit 1 with every
        // listed text in stderr.
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("database"); // "db", "random", "busy" or a server's name
        // Any value other than "-" and "file644" is passed as the password itself, as "secret" is
        // for the unknown host.
        QTest::addColumn<QString>("password"); // "-": none; "file644": a file others can read
        QTest::addColumn<QStringList>("reasons");
        // Both parts must appear, the code and the sentence; the same list serves the report and
        // the cards rows.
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
    // Builds the database or file each row asks for, optionally holds it open from a second
    // process, then runs the tool and checks that it names the specific reason rather than a
    // generic failure.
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
            // 100000 bytes from a generator seeded with 27, so every run writes the same
            // non-database file; the reason text must name it as random.fdb.
            QByteArray bytes(100000, '\0');
            QRandomGenerator random(27);
            for (char &byte : bytes)
                byte = char(random.bounded(256));
            file.write(bytes);
        }
        // In the busy case the engine's console tool connects as SYSDBA and keeps the session open
        // until its input closes. That way the file is held by another process for the whole tool
        // run.
        if (database == QLatin1String("busy")) {
            // The engine's console program holds the database open in another process.
            const QString isql = QStandardPaths::findExecutable(QStringLiteral("isql-fb"));
            QVERIFY2(!isql.isEmpty(), "isql-fb (firebird3.0-utils) is needed");
            holder.start(isql, {QStringLiteral("-q"), QStringLiteral("-user"),
                                QStringLiteral("SYSDBA"), path});
            QVERIFY(holder.waitForStarted());
            // The literal is built by concatenation so that "isopen" can only appear once the
            // engine has evaluated the query, not from an echo of the statement text, which never
            // contains the joined word.
            holder.write("SELECT 'is' || 'open' FROM RDB$DATABASE;\n");
            QByteArray output;
            // The macro re-evaluates the whole expression on each try, so output keeps growing
            // across tries until "isopen" arrives or 20 s pass.
            QTRY_VERIFY_WITH_TIMEOUT((output += holder.readAllStandardOutput()).contains("isopen"),
                                     20000);
        }
        QList<QPair<QString, QString>> environment;
        // The file is written with mode 0644, so group and others can read it; the tool must
        // refuse to use it and say so.
        if (password == QLatin1String("file644")) {
            const QString file = profile.filePath(QStringLiteral("db.password"));
            QFile passwordFile(file);
            QVERIFY(passwordFile.open(QIODevice::WriteOnly));
            passwordFile.write("secret\n");
            passwordFile.close();
            // The permissions are set after writing, so the file the tool sees has the 0644 mode
            // regardless of the umask in force.
            QVERIFY(QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner
                                                    | QFile::ReadGroup | QFile::ReadOther));
            environment << qMakePair(QStringLiteral("TARVELION_DB_PASSWORD_FILE"), file);
        } else if (password != QLatin1String("-")) {
            environment << qMakePair(QStringLiteral("TARVELION_DB_PASSWORD"), password);
        }
        // Report and cards need an output path, all kept inside the profile; demo is given only
        // the database.
        QStringList arguments{command, path};
        if (command == QLatin1String("report"))
            arguments << "--xlsx" << profile.filePath(QStringLiteral("report.xlsx"));
        else if (command == QLatin1String("cards"))
            arguments << "1"
                      << "--pdf" << profile.filePath(QStringLiteral("cards.pdf"));

        TToolProcess tool;
        tool.Start(arguments, profile.path(), environment);
        // The tool has to finish before the holder is stopped, so the database stays held for the
        // whole run.
        QVERIFY(tool.Process.waitForFinished(120000));
        // The holder only runs in the busy rows. Closing its input ends isql's session so it can
        // exit, and its wait keeps the file from staying open into the next row.
        if (holder.state() != QProcess::NotRunning) {
            holder.closeWriteChannel();
            holder.waitForFinished();
        }
        const QString errors = QString::fromUtf8(tool.Process.readAllStandardError());
        // Every row, whatever the reason, expects exit code 1.
        QCOMPARE(tool.Process.exitCode(), 1);
        for (const QString &reason : std::as_const(reasons))
            QVERIFY2(errors.contains(reason), qPrintable(errors));
        // Neither generic "not opened" nor "failed to open" wording may appear: the specific
        // reason must take its place, not be added to it.
        QVERIFY2(!errors.contains(QStringLiteral("не открыта"))
                     && !errors.contains(QStringLiteral("не удалось открыть")),
                 qPrintable(errors));
    }

    // An output is never written over the database being read, however its name is spelled (a
    // hard link too), nor over another database or a read-only file: exit 2, the file named,
    // and nothing touched.
    void outputNeverOverwritesADatabase_data()
    {
        // Target picks how the output path is spelled or what stands at it; refusal is the text
        // expected after the file name.
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("target"); // "db", "dot", "link", "other", "readonly"
        QTest::addColumn<QString>("refusal");
        // One text per kind of refusal: the database being read, another Firebird database, and a
        // read-only file.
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
    // Each row points the output at something that must not be replaced, runs the writing command,
    // and proves by digests that neither the output nor the database changed.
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
        // The same file spelled DIR/./NAME, so comparing the strings alone would not show that it
        // is the database.
        if (target == "dot") {
            output = database.absolutePath() + "/./" + database.fileName();
        } else if (target == "link") {
            output = profile.filePath("db-link.fdb");
            QCOMPARE(link(QFile::encodeName(db.Path()).constData(),
                          QFile::encodeName(output).constData()),
                     0);
        } else if (target == "other") {
            // A byte copy of the database is a separate file that still carries a Firebird header.
            output = profile.filePath("other.fdb");
            QVERIFY(QFile::copy(db.Path(), output));
        } else if (target == "readonly") {
            output = profile.filePath("kept.out");
            QFile file(output);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("kept");
            file.close();
            // Mode 0444 makes the file read-only for its owner too; the kept contents let the
            // digest prove it was not replaced.
            QCOMPARE(chmod(QFile::encodeName(output).constData(), 0444), 0);
        }
        // Both digests are taken before the run. After it they must match exactly, so even a
        // truncation followed by a rewrite of the same bytes would be caught only if the bytes
        // differed.
        const QByteArray before = Digest(output);
        const QByteArray databaseBefore = Digest(db.Path());

        TToolProcess tool;
        tool.Start(WritingCommand(command, db.Path(), output), profile.path());
        // Every row expects exit 2.
        QCOMPARE(tool.Finish(), 2);
        const QString errors = tool.Err();
        // The message quotes the output as it was given; for the dot row that is the spelling with
        // "/./", not a cleaned-up path.
        QVERIFY2(errors.contains("Ошибка: Файл " + output + " не записан: " + refusal),
                 qPrintable(errors));
        QCOMPARE(Digest(output), before);
        QCOMPARE(Digest(db.Path()), databaseBefore);
        // The database file must still begin with a Firebird header after the run.
        QVERIFY(TDatabaseFile::HasFirebirdHeader(db.Path()));
        // No file named after the output with ".part" added may be left behind.
        QVERIFY(!QFileInfo::exists(output + ".part"));
    }

    // Every output that cannot be written is told in Russian with the file and its cause, and
    // no library text gets through; a name that fits the file system is written under it.
    void outputFailuresAreTold_data()
    {
        // Cause is the text after the file name; exitCode 0 means the file is expected to be
        // written.
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("target"); // "missing", "folder", "long255", "long256", "full"
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("cause"); // after "Файл FILE не записан: "; %1: the folder
        // Four rows per command, twelve in all, plus the folder row, which exists for export only:
        // thirteen rows.
        for (const char *command : {"export", "report", "cards"}) {
            QTest::addRow("%s: missing folder", command)
                << command << "missing" << 1 << "папка %1 не найдена";
            // The empty cause is never used, since a row with exit code 0 returns before the
            // message is built.
            QTest::addRow("%s: name of 255 characters", command) << command << "long255" << 0 << "";
            QTest::addRow("%s: name of 256 characters", command)
                << command << "long256" << 1 << "слишком длинное имя файла";
            QTest::addRow("%s: disk full", command)
                << command << "full" << 1 << "нет места на диске";
        }
        QTest::newRow("export: a folder") << "export"
                                          << "folder" << 2 << "на этом месте находится папка";
    }
    // Provokes a failure of the output file (missing folder, over-long name, full disk, a folder
    // in the way) and checks the exit code, the exact last line of stderr, that no library text
    // got through, and that no stray file was left.
    void outputFailuresAreTold()
    {
        QFETCH(QString, command);
        QFETCH(QString, target);
        QFETCH(int, exitCode);
        QFETCH(QString, cause);
        TTestDatabase db;
        QVERIFY2(db.IsValid(), qPrintable(db.Error()));
        QTemporaryDir profile;
        // Cards always asks for client 1, so one sample client is written first; that run must end
        // with 0.
        if (command == "cards") {
            TToolProcess demo;
            demo.Start({"demo", db.Path(), "--clients", "1"}, profile.path());
            QCOMPARE(demo.Finish(), 0);
        }
        const QString suffix = command == "cards" ? ".pdf" : ".xlsx";
        QString folder = profile.filePath("out");
        // The out folder exists in every row, even where the output is placed elsewhere.
        QVERIFY(QDir().mkdir(folder));
        QStringList wrapper;
        QString output = folder + "/file" + suffix;
        if (target == "missing") {
            // Neither nofolder nor its sub folder exists; the cause then names the full folder
            // path through %1.
            folder = profile.filePath("nofolder/sub");
            output = folder + "/out" + suffix;
        } else if (target == "folder") {
            // The output path is the existing out folder itself; this row expects exit 2, not 1.
            output = folder;
        } else if (target.startsWith("long")) {
            // Takes the number after "long" as the whole file-name length, suffix included. For
            // long255 with ".xlsx" that is 250 letters n plus 5 characters, 255 in all; for ".pdf"
            // it is 251 plus 4. 255 is the usual name limit of Linux file systems, so 256 must be
            // refused.
            const int length = target.mid(4).toInt();
            output = folder + "/" + QString(length - suffix.size(), QLatin1Char('n')) + suffix;
        } else if (target == "full") {
            // A small file system of its own, filled up, in a mount namespace of the tool's run.
            const QString unshare = QStandardPaths::findExecutable("unshare");
            // Making a mount namespace needs privileges. A trial run of unshare with true shows
            // whether this machine allows it; if not, the row is skipped.
            if (unshare.isEmpty() || QProcess::execute(unshare, {"-m", "true"}) != 0)
                QSKIP("no mount namespace can be made here");
            // In a private mount namespace, sh mounts a 64 KiB tmpfs over the out folder ($0),
            // fills it with dd until no space is left, and execs the tool ($@, the arguments Start
            // appends). Exit 99 marks a failed mount. Private propagation keeps the mount from
            // appearing outside the tool's run.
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
        // 99 comes only from the wrapper's mount step, so the row is skipped rather than failed.
        if (code == 99)
            QSKIP("a file system cannot be mounted here");
        QVERIFY2(code == exitCode, qPrintable(QString::number(code) + "\n" + errors));
        // Checked for every row, successes included, before the message is looked at.
        for (const QString &foreign : ForeignTexts)
            QVERIFY2(!errors.contains(foreign), qPrintable(errors));
        // Only long255 rows get here: the file must exist under the full 255-character name.
        if (exitCode == 0) {
            QVERIFY(QFileInfo(output).isFile());
            return;
        }
        // Only the missing-folder cause has %1; it becomes nofolder/sub, not the output's own
        // name.
        if (cause.contains("%1"))
            cause = cause.arg(folder);
        const QString expected = "Ошибка: Файл " + output + " не записан: " + cause + "\n";
        // endsWith makes the refusal the last line of stderr, with nothing printed after it.
        QVERIFY2(errors.endsWith(expected), qPrintable(errors));
        // The folder row's output is the folder itself, which must remain; every other output must
        // not exist.
        if (target != "folder")
            QVERIFY(!QFileInfo::exists(output));
        // No file, hidden ones included, may stay in the output's folder. The missing row has no
        // such folder. The full row is also left out of this check. For the folder row the folder
        // listed is the profile, the parent of out.
        if (target != "missing" && target != "full")
            QCOMPARE(QDir(QFileInfo(output).absolutePath())
                         .entryList(QDir::Files | QDir::Hidden | QDir::System),
                     QStringList{});
    }

    // check says what the file is when it is no database it can read: a folder, or a file the
    // user may not read (not "read only", and not "not found").
    void checkTellsWhatTheFileIs_data()
    {
        // File is "folder" or "unreadable"; notSaid is a text that must not appear.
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
    // Runs check on a folder or on an unreadable file and expects exit 3, the reason text, the
    // path, and not the wrong diagnosis.
    void checkTellsWhatTheFileIs()
    {
        QFETCH(QString, file);
        QFETCH(QString, reason);
        QFETCH(QString, notSaid);
        TTestDatabase db;
        QVERIFY2(db.IsValid(), qPrintable(db.Error()));
        QTemporaryDir profile;
        // db.Folder() is a directory, so by default check is handed a folder instead of a database
        // file.
        QString path = db.Folder();
        QStringList wrapper;
        QList<QPair<QString, QString>> environment;
        if (file == "unreadable") {
            // Root reads any file: the tool runs as nobody, on the database of root's (0600).
            const QString setpriv = QStandardPaths::findExecutable("setpriv");
            // Only a root run can both make the file unreadable to another user and switch to that
            // user, hence the skip otherwise.
            if (setpriv.isEmpty() || geteuid() != 0)
                QSKIP("needs root and setpriv to run the tool as another user");
            path = db.Path();
            // The database becomes 0600, so only root may read it. Its folder and the profile get
            // 0755 so the other user can still reach the path and find the file, only not read it.
            QCOMPARE(chmod(QFile::encodeName(path).constData(), 0600), 0);
            for (const QString &folder : {db.Folder(), profile.path()})
                QCOMPARE(chmod(QFile::encodeName(folder).constData(), 0755), 0);
            // A lock folder open to everyone (0777) lets the engine, running as the other user,
            // make its lock files there instead of in places that user cannot write.
            const QString locks = profile.filePath("locks");
            QVERIFY(QDir().mkdir(locks));
            QCOMPARE(chmod(QFile::encodeName(locks).constData(), 0777), 0);
            environment << qMakePair(QStringLiteral("FIREBIRD_LOCK"), locks)
                        << qMakePair(QStringLiteral("XDG_RUNTIME_DIR"), QString());
            // uid and gid 65534 with no supplementary groups, so no group that root belongs to
            // grants read access.
            wrapper = QStringList{setpriv, "--reuid=65534", "--regid=65534", "--clear-groups"};
        }
        TToolProcess tool;
        tool.Start({"check", path}, profile.path(), environment, wrapper);
        const int code = tool.Finish();
        const QString errors = tool.Err();
        // Both rows expect exit 3, and the message must include the path passed in.
        QVERIFY2(code == 3, qPrintable(QString::number(code) + "\n" + errors));
        QVERIFY2(errors.contains(reason), qPrintable(errors));
        QVERIFY2(errors.contains(path), qPrintable(errors));
        // A folder must not be reported as not found, and the unreadable file must not be reported
        // under code E1004.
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
        // Client 999999 is one the test database does not hold; the tool must refuse with 2
        // instead of writing an empty workbook.
        tool.Start({"report", db.Path(), "--client", "999999", "--xlsx", xlsx}, profile.path());
        QCOMPARE(tool.Finish(), 2);
        const QString errors = tool.Err();
        QVERIFY2(errors.contains("клиента с номером 999999 нет в базе данных"), qPrintable(errors));
        // No xlsx file may be left after the refusal.
        QVERIFY(!QFileInfo::exists(xlsx));
    }

    // TERM, INT and HUP stop the sample data: the clients under way are rolled back, the
    // database stays valid, and the exit code tells the signal.
    void demoStopsOnSignals_data()
    {
        QTest::addColumn<int>("signal");
        QTest::addColumn<int>("exitCode");
        // Each code is 128 plus the signal's number: 15 gives 143, 2 gives 130, 1 gives 129.
        QTest::newRow("TERM") << int(SIGTERM) << 143;
        QTest::newRow("INT") << int(SIGINT) << 130;
        QTest::newRow("HUP") << int(SIGHUP) << 129;
    }
    // Starts a long sample-data run, sends a real signal from outside once the first progress line
    // appears, then checks the exit code, the database's validity, and that no client stayed.
    void demoStopsOnSignals()
    {
        QFETCH(int, signal);
        QFETCH(int, exitCode);
        TTestDatabase db;
        QVERIFY2(db.IsValid(), qPrintable(db.Error()));
        QTemporaryDir profile;
        TToolProcess tool;
        // waitForReadyRead watches the current read channel, so it is switched to stderr, where
        // the progress lines arrive, before the start.
        tool.Process.setReadChannel(QProcess::StandardError);
        // 400000 clients keeps the run going long enough for the signal to arrive in the middle of
        // the work.
        tool.Start({"demo", db.Path(), "--clients", "400000"}, profile.path());
        QVERIFY(tool.Process.waitForStarted());
        // Stopped once the first block of clients is written, in the middle of the work.
        QString errors;
        // Reads stderr until the first "клиенты:" progress line, waiting up to 60 s for each
        // piece; the text gathered so far is shown if a wait fails.
        while (!errors.contains(QStringLiteral("клиенты:"))) {
            QVERIFY2(tool.Process.waitForReadyRead(60000), qPrintable(errors));
            errors += QString::fromUtf8(tool.Process.readAllStandardError());
        }
        ::kill(pid_t(tool.Process.processId()), signal);
        QVERIFY(tool.Process.waitForFinished(120000));
        errors += QString::fromUtf8(tool.Process.readAllStandardError());
        // A normal exit shows the tool caught the signal and exited by itself with 128 plus its
        // number, rather than being killed by it.
        QCOMPARE(tool.Process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(tool.Process.exitCode(), exitCode);
        QVERIFY2(errors.contains(QStringLiteral("Прервано")), qPrintable(errors));
        QString error;
        QVERIFY2(TDatabaseFile::Validate(db.Path(), &error), qPrintable(error));
        // Zero clients means even the block already reported as written was rolled back.
        QCOMPARE(ClientCount(db.Path()), 0);
    }

    // check proves every deposit of the sample data, and names the client whose deposit was
    // changed behind the program's back, with both figures.
    void checkProvesTheBalances_data()
    {
        // Tamper adds a cent to one client's deposit; the run then expects exit 1 instead of 0.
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
        // 40 sample clients, more than the eight the tampering query skips past.
        demo.Start({"demo", db.Path(), "--clients", "40"}, profile.path());
        QVERIFY(demo.Process.waitForFinished(120000));
        QCOMPARE(demo.Process.exitCode(), 0);
        QString name;
        if (tamper) {
            TDModule dm;
            QVERIFY(dm.OpenDatabase(db.Path()));
            // SKIP 7 with FIRST 1 takes the eighth client by ID. name becomes "ID FULLNAME", the
            // form the check line is expected to use.
            dm.Sql().Select({"SELECT FIRST 1 SKIP 7 ID, LAST_NAME, FIRST_NAME, MIDDLE_NAME",
                             " FROM CLIENTS ORDER BY ID"},
                            {}, [&](const TSqlRow &ARow) {
                                name = QString::number(ARow.Int("ID")) + ' '
                                       + PersonName(ARow.Str("LAST_NAME"), ARow.Str("FIRST_NAME"),
                                                    ARow.Str("MIDDLE_NAME"));
                            });
            // One cent is added to SUMMA only. The ID comes back from name's first word, so the
            // changed row is the one named.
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
            // Exactly one client line: only the changed client is reported, together with both
            // figures.
            QCOMPARE(out.count(QStringLiteral("Клиент ")), 1);
            QVERIFY2(out.contains(QStringLiteral("Клиент ") + name + QStringLiteral(": депозит ")),
                     qPrintable(out));
        } else {
            // Without tampering, the output must say that the figures agree.
            QVERIFY2(out.contains(QStringLiteral("сходятся")), qPrintable(out));
        }
    }

    // Rows written behind the program's back whose client does not exist (the schema has no
    // foreign keys to stop them): check lists them by kind and client, and the centre's totals
    // show the money that is on no deposit.
    void checkFindsMoneyOfNoClient_data()
    {
        // Which rows of no client to add; lines must appear in stdout, and difference is the
        // expected total gap.
        QTest::addColumn<QString>("rows");
        QTest::addColumn<QStringList>("lines");  // %1: the client deleted
        QTest::addColumn<QString>("difference"); // empty: the totals agree
        // The sign follows the money. A payment of no client is on no deposit, so the difference
        // is -500,00; an unreturned purchase gives 300,00; a purchase of 300 with 100 returned
        // gives 200,00.
        QTest::newRow("payment of no client")
            << "payment"
            << QStringList{"Платежи клиента 999999, которого нет в базе: 1 на сумму 500,00"}
            << "-500,00";
        QTest::newRow("purchase of no client")
            << "purchase"
            << QStringList{"Покупки клиента 888888, которого нет в базе: 1 на сумму 300,00"}
            << "300,00";
        QTest::newRow("returned purchase of no client")
            << "return"
            << QStringList{"Покупки клиента 888888, которого нет в базе: 1 на сумму 300,00",
                           "Возвраты клиента 888888, которого нет в базе: 1 на сумму 100,00"}
            << "200,00";
        QTest::newRow("visit of no client")
            << "visit" << QStringList{"Посещения клиента 777777, которого нет в базе: 1"} << "";
        QTest::newRow("client with a deposit deleted outright")
            << "deleted"
            << QStringList{"Платежи клиента %1, которого нет в базе: 1 на сумму 1 400,00"}
            << "-1 400,00";
    }
    // Adds one client whose books agree, plus the rows a row asks for, then checks that check
    // exits with 1, lists the rows by kind and client, counts one client of such rows, and shows
    // the difference only where money is involved.
    void checkFindsMoneyOfNoClient()
    {
        QFETCH(QString, rows);
        QFETCH(QStringList, lines);
        QFETCH(QString, difference);
        TTestDatabase db;
        QVERIFY2(db.IsValid(), qPrintable(db.Error()));
        QTemporaryDir profile;
        // The ID of the client deleted in the "deleted" row; 0 in the other rows.
        int deleted = 0;
        {
            TDModule dm;
            QVERIFY(dm.OpenDatabase(db.Path()));
            const TSqlRunner &sql = dm.Sql();
            // A client whose books agree, beside the rows of no client.
            sql.Exec({"INSERT INTO CLIENTS (LAST_NAME, SUMMA) VALUES ('Верная', 250)"}, {});
            sql.Exec({"INSERT INTO PAYMENTS (ID_CLIENT, SUMMA, CREATED_TIME)",
                      " SELECT MAX(ID), 250, CURRENT_TIMESTAMP FROM CLIENTS"},
                     {});
            if (rows == QLatin1String("payment"))
                sql.Exec({"INSERT INTO PAYMENTS (ID_CLIENT, SUMMA, CREATED_TIME)",
                          " VALUES (999999, 500, CURRENT_TIMESTAMP)"},
                         {});
            // Outside the return row both return columns are passed as typed nulls, so the
            // purchase is not returned.
            if (rows == QLatin1String("purchase") || rows == QLatin1String("return"))
                sql.Exec({"INSERT INTO CLIENT_SERVICE (ID_CLIENT, ID_SERVICE, ID_PACKET, SUMMA,",
                          " CREATED_TIME, RETURN_TIME, RETURN_SUMMA)",
                          " VALUES (888888, 0, 0, 300, CURRENT_TIMESTAMP, :returned_, :back_)"},
                         {{"returned_", rows == QLatin1String("return")
                                            ? QVariant(QDateTime::currentDateTime())
                                            : QVariant(QMetaType(QMetaType::QDateTime))},
                          {"back_", rows == QLatin1String("return")
                                        ? QVariant(100)
                                        : QVariant(QMetaType(QMetaType::Int))}});
            if (rows == QLatin1String("visit"))
                sql.Exec({"INSERT INTO CLIENT_ACTION (ID_CLIENT, ACTION_TYPE, IN_TIME, OUT_TIME,",
                          " CREATED_TIME)",
                          " VALUES (777777, 1, CURRENT_TIMESTAMP, CURRENT_TIMESTAMP,",
                          " CURRENT_TIMESTAMP)"},
                         {});
            // A client with 1400 and a matching payment is added, then the client alone is
            // deleted, which leaves the payment with no client.
            if (rows == QLatin1String("deleted")) {
                sql.Exec({"INSERT INTO CLIENTS (LAST_NAME, SUMMA) VALUES ('Ушедшая', 1400)"}, {});
                sql.Select({"SELECT MAX(ID) AS ID FROM CLIENTS"}, {},
                           [&](const TSqlRow &ARow) { deleted = ARow.Int("ID"); });
                sql.Exec({"INSERT INTO PAYMENTS (ID_CLIENT, SUMMA, CREATED_TIME)",
                          " VALUES (:id_, 1400, CURRENT_TIMESTAMP)"},
                         {{"id_", deleted}});
                sql.Exec({"DELETE FROM CLIENTS WHERE ID = :id_"}, {{"id_", deleted}});
            }
        }

        // check is run only after the block has ended the module's lifetime.
        const TToolEnd end = RunToEnd({"check", db.Path()}, profile.path());
        QVERIFY2(end.ExitCode == 1, qPrintable(end.Out + end.Err));
        for (const QString &line : std::as_const(lines))
            QVERIFY2(end.Out.contains(QString(line).replace("%1", QString::number(deleted)) + '\n'),
                     qPrintable(end.Out));
        QVERIFY2(end.Out.contains(QStringLiteral("Итого по центру: депозиты ")),
                 qPrintable(end.Out));
        // The count is of clients, not of rows. In the return row, the purchase and the return
        // both belong to 888888, so the count is still 1.
        QVERIFY2(end.Out.contains(QStringLiteral("Есть записи клиентов, которых нет в базе: 1\n")),
                 qPrintable(end.Out));
        // The difference line must appear exactly when the row gives one; the visit row has no
        // money, so it expects none.
        QCOMPARE(end.Out.contains(QStringLiteral("Итоги центра не сходятся: разница ") + difference
                                  + '\n'),
                 !difference.isEmpty());
        // The agreeing client must produce no per-client deposit line.
        QVERIFY(!end.Out.contains(QStringLiteral("Клиент ")));
        QVERIFY(!end.Out.contains(QStringLiteral("сходятся с платежами")));
    }

    // option prints a value (the limit of freezes has one where none is stored) and sets one;
    // only the options the program reads are known, each within its range, the name matched
    // after its blanks are cut; bad arguments exit with 2, a database that does not open with 3.
    // The schema version stays the program's own whatever blanks its name is given with.
    void optionReadsAndWrites_data()
    {
        // "-" in place of the first argument makes the test pass a missing database file instead.
        QTest::addColumn<QStringList>("arguments"); // after DATABASE; "-" as DATABASE: none
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("errors"); // texts that stderr holds
        // known is the list of options the tool prints with some refusals; range is the text for a
        // value out of bounds.
        const QStringList known{"Известные параметры:", "  FREEZE_DAYS_PER_YEAR — "};
        const QStringList range{"FREEZE_DAYS_PER_YEAR — целое число от 0 до 365, по умолчанию 30"};
        // Nothing is stored, yet the read prints 30; stored stays empty.
        QTest::newRow("default limit") << QStringList{"FREEZE_DAYS_PER_YEAR"} << 0 << "30\n"
                                       << "" << QStringList{};
        QTest::newRow("set limit")
            << QStringList{"FREEZE_DAYS_PER_YEAR", "45"} << 0 << "FREEZE_DAYS_PER_YEAR=45\n"
            << "45" << QStringList{};
        QTest::newRow("limit of 0")
            << QStringList{"FREEZE_DAYS_PER_YEAR", "0"} << 0 << "FREEZE_DAYS_PER_YEAR=0\n"
            << "0" << QStringList{};
        QTest::newRow("name and value with blanks")
            << QStringList{" FREEZE_DAYS_PER_YEAR ", " 365 "} << 0 << "FREEZE_DAYS_PER_YEAR=365\n"
            << "365" << QStringList{};
        QTest::newRow("negative limit") << QStringList{"FREEZE_DAYS_PER_YEAR", "-1"} << 2 << ""
                                        << "" << range;
        QTest::newRow("limit above the year")
            << QStringList{"FREEZE_DAYS_PER_YEAR", "366"} << 2 << ""
            << "" << range;
        // 2001 digits make a number far beyond 365, and it must be reported with the range
        // message.
        QTest::newRow("value of 2001 characters")
            << QStringList{"FREEZE_DAYS_PER_YEAR", QString(2001, QChar('7'))} << 2 << ""
            << "" << range;
        QTest::newRow("schema version") << QStringList{"DB_VERSION", "1"} << 2 << ""
                                        << "" << QStringList{"DB_VERSION меняет только программа"};
        // The trailing blank is cut before matching, so this is still DB_VERSION and is refused.
        QTest::newRow("schema version with a blank, a word")
            << QStringList{"DB_VERSION ", "abc"} << 2 << ""
            << "" << QStringList{"DB_VERSION меняет только программа"} + known;
        QTest::newRow("schema version with a blank, a number")
            << QStringList{" DB_VERSION", "1"} << 2 << ""
            << "" << QStringList{"DB_VERSION меняет только программа"};
        QTest::newRow("unknown name set")
            << QStringList{"FREEZE_DAYS", "10"} << 2 << ""
            << "" << QStringList{"неизвестный параметр «FREEZE_DAYS»"} + known;
        // DB_VERSION may not even be read through option; it counts as unknown.
        QTest::newRow("unknown name read")
            << QStringList{"DB_VERSION"} << 2 << ""
            << "" << QStringList{"неизвестный параметр «DB_VERSION»"} + known;
        // Names match in letter case only as written.
        QTest::newRow("name in other letter case")
            << QStringList{"freeze_days_per_year", "10"} << 2 << ""
            << "" << QStringList{"неизвестный параметр"};
        QTest::newRow("name of 101 characters")
            << QStringList{QString(101, QChar('N')), "1"} << 2 << ""
            << "" << QStringList{"неизвестный параметр"} + known;
        // With no option name, only the exit code 2 and an empty stdout are checked.
        QTest::newRow("no name") << QStringList{} << 2 << ""
                                 << "" << QStringList{};
        QTest::newRow("no database") << QStringList{"-", "FREEZE_DAYS_PER_YEAR"} << 3 << ""
                                     << "" << QStringList{};
    }
    // Runs option with each row's arguments, then reopens the database to check what was stored,
    // that the schema version stays the program's own, and how many option rows exist.
    void optionReadsAndWrites()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, out);
        QFETCH(QString, stored);
        QFETCH(QStringList, errors);
        TTestDatabase db;
        QVERIFY2(db.IsValid(), qPrintable(db.Error()));
        QTemporaryDir profile;
        QString database = db.Path();
        // "-" is replaced by a path in the profile that does not exist, and dropped from the
        // arguments.
        if (!arguments.isEmpty() && arguments.first() == QLatin1String("-")) {
            database = profile.filePath(QStringLiteral("missing.fdb"));
            arguments.removeFirst();
        }
        const TToolEnd end = RunToEnd(QStringList{"option", database} + arguments, profile.path());
        QCOMPARE(end.ExitCode, exitCode);
        QCOMPARE(end.Out, out);
        for (const QString &error : std::as_const(errors))
            QVERIFY2(end.Err.contains(error), qPrintable(end.Err));
        // A length is never told as an amount.
        QVERIFY2(!end.Err.contains(QStringLiteral("Сумма")), qPrintable(end.Err));
        TDModule dm;
        QVERIFY(dm.OpenDatabase(db.Path()));
        // Compares the stored value directly; an empty string means the tool stored nothing.
        QCOMPARE(dm.GetOption(QStringLiteral("FREEZE_DAYS_PER_YEAR")), stored);
        QCOMPARE(dm.GetDBVersion(), TSchemaMigration::CurrentVersion);
        // One option row when nothing was stored, two when FREEZE_DAYS_PER_YEAR was, so the tool
        // adds no other row.
        QCOMPARE(OptionRows(dm).size(), stored.isEmpty() ? 1 : 2);
    }

    // A database whose schema version is no number, or newer than the program knows, is refused
    // with the start's own message: check and option exit with 3, the lists with 1.
    void unknownSchemaVersionIsRefused_data()
    {
        QTest::addColumn<QStringList>("command"); // DATABASE follows the first word
        QTest::addColumn<QString>("version");
        QTest::addColumn<int>("exitCode");
        // One above the version the program knows.
        const QString newer = QString::number(TSchemaMigration::CurrentVersion + 1);
        QTest::newRow("check, a word") << QStringList{"check"} << "abc" << 3;
        QTest::newRow("check, newer") << QStringList{"check"} << newer << 3;
        QTest::newRow("option read, a word")
            << QStringList{"option", "FREEZE_DAYS_PER_YEAR"} << "abc" << 3;
        QTest::newRow("option set, newer")
            << QStringList{"option", "FREEZE_DAYS_PER_YEAR", "10"} << newer << 3;
        // Export is the one list command here, and it expects exit 1 instead of 3.
        QTest::newRow("export, a fraction") << QStringList{"export", "payments"} << "1.5" << 1;
    }
    // Writes a bad DB_VERSION straight into the database, runs the command, and checks the start's
    // refusal, that nothing was printed or written, and that the stored options are as before.
    void unknownSchemaVersionIsRefused()
    {
        QFETCH(QStringList, command);
        QFETCH(QString, version);
        QFETCH(int, exitCode);
        TTestDatabase db;
        QVERIFY2(db.IsValid(), qPrintable(db.Error()));
        QTemporaryDir profile;
        {
            TDModule dm;
            QVERIFY(dm.OpenDatabase(db.Path()));
            // The braces end dm's lifetime before the tool starts, so only the tool has the
            // database in use.
            QVERIFY(dm.SetOption(QStringLiteral("DB_VERSION"), version));
        }
        QStringList arguments = command;
        const QString xlsx = profile.filePath(QStringLiteral("list.xlsx"));
        // export takes a list name before DATABASE, so the database goes after it. Other commands
        // get it as the second word, e.g. {"option", DB, "FREEZE_DAYS_PER_YEAR", "10"}.
        if (arguments.first() == QLatin1String("export"))
            arguments << db.Path() << "--xlsx" << xlsx;
        else
            arguments.insert(1, db.Path());
        const TToolEnd end = RunToEnd(arguments, profile.path());
        QCOMPARE(end.ExitCode, exitCode);
        QVERIFY2(
            end.Err.contains(QStringLiteral("E1005: Неизвестная версия БД!\nРабота не возможна!")),
            qPrintable(end.Err));
        // The refusal must also show the stored value, e.g. "abc" or "1.5".
        QVERIFY2(end.Err.contains(version), qPrintable(end.Err));
        QVERIFY(end.Out.isEmpty());
        QVERIFY(!QFile::exists(xlsx));
        TDModule dm;
        QVERIFY(dm.OpenDatabase(db.Path()));
        // The version stays as set, and FREEZE_DAYS_PER_YEAR stays unset, so even the "option set"
        // row wrote nothing.
        QCOMPARE(dm.GetOption(QStringLiteral("DB_VERSION")), version);
        QCOMPARE(dm.GetOption(QStringLiteral("FREEZE_DAYS_PER_YEAR")), QString());
    }

    // TERM, INT and HUP stop every command where the tool looks for them: the exit code tells
    // the signal, and nothing half done is left. The signal is sent by the tool itself at the
    // named step, so the test knows where it came.
    void commandsStopOnSignals_data()
    {
        // point names the step at which the tool sends itself the signal; "POINT:N" means the N-th
        // time that step is reached.
        QTest::addColumn<QStringList>("command"); // DATABASE follows the first word
        QTest::addColumn<QString>("point");
        QTest::addColumn<int>("signal");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("check, after the deposits")
            << QStringList{"check"} << "check-balances" << int(SIGTERM) << 143;
        QTest::newRow("check, after the rows of no client")
            << QStringList{"check"} << "check-orphans" << int(SIGHUP) << 129;
        QTest::newRow("create, in the middle of the script")
            << QStringList{"create"} << "create-statement:20" << int(SIGTERM) << 143;
        QTest::newRow("create, once made")
            << QStringList{"create"} << "create-done" << int(SIGINT) << 130;
        QTest::newRow("export, before the workbook is placed")
            << QStringList{"export", "sales"} << "place" << int(SIGTERM) << 143;
        QTest::newRow("export, once the list is read")
            << QStringList{"export", "clients"} << "export-read" << int(SIGINT) << 130;
        QTest::newRow("report, before the workbook is placed")
            << QStringList{"report"} << "place" << int(SIGHUP) << 129;
        QTest::newRow("option, before it is written")
            << QStringList{"option", "FREEZE_DAYS_PER_YEAR", "10"} << "option" << int(SIGTERM)
            << 143;
    }
    // Runs a command with TARVELION_DB_SIGNAL_AT naming a step and a signal, then checks the exit
    // code, the interruption message, that no result was printed, that the old workbook is intact
    // and the profile holds nothing new, and that no option was written.
    void commandsStopOnSignals()
    {
        QFETCH(QStringList, command);
        QFETCH(QString, point);
        QFETCH(int, signal);
        QFETCH(int, exitCode);
        TTestDatabase db;
        QVERIFY2(db.IsValid(), qPrintable(db.Error()));
        QTemporaryDir profile;
        // create makes new.fdb in the profile instead of using the test database, so no file of
        // that name may remain after the run.
        const bool creates = command.first() == QLatin1String("create");
        const QString database = creates ? profile.filePath(QStringLiteral("new.fdb")) : db.Path();
        // An older workbook of the name stays as it was.
        const QString xlsx = profile.filePath(QStringLiteral("book.xlsx"));
        {
            QFile old(xlsx);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("the old workbook");
        }
        QStringList arguments = command;
        if (arguments.first() == QLatin1String("export")) {
            arguments << database << "--xlsx" << xlsx;
        } else {
            arguments.insert(1, database);
            if (arguments.first() == QLatin1String("report"))
                arguments << "--xlsx" << xlsx;
        }
        // The signal number is put after the step's name. For example, "create-statement:20" with
        // SIGTERM (15) gives "create-statement:15:20", and "place" with SIGHUP gives "place:1".
        QString hook = point;
        if (hook.contains(QLatin1Char(':'))) // "POINT:N": the signal at the N-th time
            hook = point.section(QLatin1Char(':'), 0, 0) + QLatin1Char(':')
                   + QString::number(signal) + QLatin1Char(':')
                   + point.section(QLatin1Char(':'), 1);
        else
            hook = point + QLatin1Char(':') + QString::number(signal);
        const TToolEnd end = RunToEnd(arguments, profile.path(),
                                      {qMakePair(QStringLiteral("TARVELION_DB_SIGNAL_AT"), hook)});

        QCOMPARE(end.ExitCode, exitCode);
        // The message must carry the signal's number, e.g. 15 for TERM.
        QVERIFY2(end.Err.contains(QStringLiteral("Прервано (сигнал %1)").arg(signal)),
                 qPrintable(end.Err));
        // Nothing that tells of a result.
        QVERIFY2(!end.Out.contains(QStringLiteral("сходятся")) && !end.Out.contains("Итого")
                     && !end.Out.contains(QStringLiteral("Записано"))
                     && !end.Out.contains(QStringLiteral("Создана"))
                     && !end.Out.contains(QStringLiteral("=")),
                 qPrintable(end.Out));
        QFile old(xlsx);
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("the old workbook"));
        // book.xlsx must be the only file in the profile, hidden ones included, so the run left no
        // new database, temporary file or part of a workbook.
        QCOMPARE(QDir(profile.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{"book.xlsx"});
        // FREEZE_DAYS_PER_YEAR stays unset in the test database, so the option row wrote nothing
        // and no other command set it.
        if (!creates) {
            TDModule dm;
            QVERIFY(dm.OpenDatabase(db.Path()));
            QCOMPARE(dm.GetOption(QStringLiteral("FREEZE_DAYS_PER_YEAR")), QString());
        }
    }
};

TARVELION_TEST_GUILESS_MAIN(TestDatabaseTool)
#include "TestDatabaseTool.moc"
