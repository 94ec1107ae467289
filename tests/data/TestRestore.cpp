/*
 * Tests the database tool's restore and backup commands by running its executable as a separate
 * process, then checking the exit code, the output, the files left on disk and the data in the
 * restored database. DailyArchive produces the day's archive through the data module itself. It
 * places a database and adds one client through a short-lived module. A second module is then
 * prepared with the fixed clock, created, and awaited until its backup ends. restoresTheDatabase
 * and refuses start from that archive, while backupTwiceADay needs only the placed database.
 */
#include "TDModule.h"
#include "TDatabaseFile.h"
#include "TStartFixture.h"
#include "TTestMain.h"
#include "TToolRun.h"
#include "TZipArchive.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

#include <sys/stat.h>

namespace {

// Fixed clock for DailyArchive; the archive name it returns encodes this day as yyMMdd.
const QDateTime Today(QDate(2026, 12, 12), QTime(9, 30));

TToolResult RunTool(const QStringList &AArguments)
{
    // Runs the tool executable whose path the build supplies, passing the arguments on; the result
    // carries ExitCode, Out and Err.
    return ::RunTool(QStringLiteral(TARVELION_DB_TOOL), AArguments);
}

} // namespace

// "tarvelion-db restore ARCHIVE PATH": a daily archive back into a database file of its own.
class TestRestore : public QObject
{
    Q_OBJECT

private:
    // A day's archive as the program makes it, of a database with one client.
    static QString DailyArchive(TStartFixture &AStart)
    {
        QString error;
        // Every failure below returns an empty path, which the callers catch with
        // QFileInfo::exists.
        if (!AStart.PlaceDatabase(&error))
            return {};
        {
            // This module lives only in this block, so it is destroyed before dm below is created
            // on the same file.
            TDModule setup;
            if (!setup.OpenDatabase(AStart.DatabasePath()))
                return {};
            TClient client;
            client.LastName = QStringLiteral("Вчерашняя");
            client.IsActive = true;
            // AddClient gives the new id; zero or less is taken as failure.
            if (setup.AddClient(&client) <= 0)
                return {};
        }
        TDModule dm;
        // Prepare comes before DataModuleCreate, and the path is returned only after
        // WaitForBackup, so the archive is there when the caller checks it.
        AStart.Prepare(dm, Today);
        dm.DataModuleCreate();
        dm.WaitForBackup();
        // ARX_DB_ followed by Today as yyMMdd, inside the module's backup folder.
        return dm.BackupFolder() + QStringLiteral("/ARX_DB_261212.ZIP");
    }

private slots:
    void restoresTheDatabase()
    {
        TStartFixture start;
        const QString archive = DailyArchive(start);
        QVERIFY(QFileInfo::exists(archive));
        // A fresh name in the program folder, so the restore writes a new file rather than
        // replacing one.
        const QString target = start.ProgramFolder() + QStringLiteral("/restored.fdb");

        const TToolResult run = RunTool({"restore", archive, target});
        QVERIFY2(run.ExitCode == 0, qPrintable(QString::number(run.ExitCode) + run.Err));
        // The tool names the restored file on its standard output.
        QVERIFY(run.Out.contains(target));
        struct stat info
        {
        };
        // The permission bits masked with 0777 must be exactly 0600: read and write for the owner
        // only.
        QCOMPARE(stat(QFile::encodeName(target).constData(), &info), 0);
        QCOMPARE(int(info.st_mode & 0777), 0600);
        QString error;
        QVERIFY2(TDatabaseFile::Validate(target, &error), qPrintable(error));
        TDModule restored;
        QVERIFY(restored.OpenDatabase(target));
        const TClientList clients = restored.GetClientList(false);
        QCOMPARE(clients.size(), 1);
        QCOMPARE(clients.constFirst().LastName, QStringLiteral("Вчерашняя"));
        // DailyArchive adds no users, so both of these come with the archived database itself.
        QCOMPARE(restored.GetUserList(false).size(), 2);
        // The program folder must hold nothing but the restored file, with no unpacked copy or
        // part left over.
        QCOMPARE(QDir(start.ProgramFolder()).entryList(QDir::Files), QStringList{"restored.fdb"});
    }

    // "tarvelion-db backup" run several times a day keeps the day's archive and the two
    // before it, and leaves every other file of the folder alone.
    void backupTwiceADay()
    {
        TStartFixture start;
        QString error;
        QVERIFY2(start.PlaceDatabase(&error), qPrintable(error));
        const QString folder = start.ProgramFolder() + QStringLiteral("/archives");
        QVERIFY(QDir().mkpath(folder));
        // The real date, because the tool runs as its own process and names archives by the system
        // clock, not by Today.
        const QDate today = QDate::currentDate();
        auto archive = [](const QDate &ADay) {
            return QStringLiteral("ARX_DB_%1.ZIP").arg(ADay.toString(QStringLiteral("yyMMdd")));
        };
        // Empty files for the three days before today, plus one file that is not an archive.
        for (const QString &name : {archive(today.addDays(-3)), archive(today.addDays(-2)),
                                    archive(today.addDays(-1)), QStringLiteral("notes.txt")}) {
            QFile file(folder + QChar('/') + name);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        // After a run, the archive from three days back is gone, today's is added and notes.txt
        // stays.
        const QStringList expected{archive(today.addDays(-2)), archive(today.addDays(-1)),
                                   archive(today), QStringLiteral("notes.txt")};
        // A second run on the same day must leave the same listing: no extra archive and no
        // further deletion.
        for (int run = 0; run < 2; ++run) {
            const TToolResult backup = RunTool({"backup", start.DatabasePath(), folder});
            QVERIFY2(backup.ExitCode == 0, qPrintable(backup.Err));
            // Sorted by name, the yyMMdd names fall in date order and the lower-case notes.txt
            // sorts after the upper-case archive names.
            QCOMPARE(QDir(folder).entryList(QDir::Files, QDir::Name), expected);
        }
    }

    // kind picks the setup; reason is text the tool's error output must contain.
    void refuses_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("target exists") << "exists"
                                       << "уже существует";
        QTest::newRow("not an archive") << "not zip"
                                        << "не распакован";
        QTest::newRow("damaged database in it") << "damaged"
                                                << "нет исправной базы данных";
    }
    void refuses()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        TStartFixture start;
        // The archive may be swapped below for one made to fail.
        QString archive = DailyArchive(start);
        QVERIFY(QFileInfo::exists(archive));
        const QString folder = start.ProgramFolder() + QStringLiteral("/restore");
        QVERIFY(QDir().mkpath(folder));
        const QString target = folder + QStringLiteral("/database.fdb");
        // The target already holds content, which the refusal must leave untouched.
        if (kind == QLatin1String("exists")) {
            QFile file(target);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("today's work");
        } else if (kind == QLatin1String("not zip")) {
            // 5000 bytes of 'a' under an archive-style name, which cannot be unpacked.
            archive = start.ProgramFolder() + QStringLiteral("/ARX_DB_261211.ZIP");
            QFile file(archive);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(5000, 'a'));
        } else {
            // A database whose pages after the header were overwritten.
            const QString damaged = start.ProgramFolder() + QStringLiteral("/damaged.fdb");
            QVERIFY(QFile::copy(start.DatabasePath(), damaged));
            QFile file(damaged);
            QVERIFY(file.open(QIODevice::ReadWrite));
            // The overwrite starts 32768 bytes in and covers 131072 bytes, so the file's first
            // 32768 bytes stay as they were.
            file.seek(16384 * 2);
            file.write(QByteArray(16384 * 8, 'Z'));
            file.close();
            archive = start.ProgramFolder() + QStringLiteral("/ARX_DB_261210.ZIP");
            // A well-formed single-entry zip holding the damaged copy as database.fdb, so
            // unpacking works and only the database check fails.
            TZipArchive::WriteSingleFile(archive, damaged, QStringLiteral("database.fdb"));
        }

        const TToolResult run = RunTool({"restore", archive, target});
        // Every refusal exits with 1.
        QCOMPARE(run.ExitCode, 1);
        QVERIFY2(run.Err.contains(reason), qPrintable(run.Err));
        // An existing target keeps its bytes; in the other cases the restore folder, where only
        // the target would go, must be empty.
        if (kind == QLatin1String("exists")) {
            QFile file(target);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), QByteArray("today's work"));
        } else {
            // Nothing is left behind, not even a part.
            QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                     QStringList());
        }
    }
};

TARVELION_TEST_GUILESS_MAIN(TestRestore)
#include "TestRestore.moc"
