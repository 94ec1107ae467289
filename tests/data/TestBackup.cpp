/*
 * Tests the database archive that TDModule makes when it starts. TStartFixture lays out the
 * program, backup and data folders with a database, Prepare fixes the start time at Today,
 * DataModuleCreate starts the module and WaitForBackup waits for the archive. The rotation rows
 * fill a backup folder, start twice and compare its entries after each start. Other tests hold the
 * copy back through SetBeforeArchiveCopy to write or ask for a stop meanwhile, make folders
 * read-only or blocked, and check permission bits on disk and inside the ZIP. The helpers at the
 * top read folders, the engine's backup state and archives with libzip, apart from TZipArchive.
 */
#include "TDModule.h"
#include "TDatabaseFile.h"
#include "TReadOnlyFolder.h"
#include "TStartFixture.h"
#include "TTestMain.h"
#include "TZipArchive.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <stdexcept>

#include <zip.h>

namespace {

// The one start time of every test. Its archive name carries the date as year, month and day,
// 261212.
const QDateTime Today(QDate(2026, 12, 12), QTime(9, 30));
const QString TodayArchive = QStringLiteral("ARX_DB_261212.ZIP");

// Entries of AFolder, folders marked with a trailing "/", in plain name order.
QStringList Entries(const QString &AFolder)
{
    // Hidden and system entries are listed too, so that hidden files can be shown to survive. The
    // final sort() gives plain code-point order: "." before digits and letters, capitals before
    // lower case.
    QStringList names;
    const QFileInfoList entries = QDir(AFolder).entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &entry : entries)
        names << entry.fileName() + (entry.isDir() ? QStringLiteral("/") : QString());
    names.sort();
    return names;
}

// A name ending in "/" becomes a folder and any other name a file holding "old". Such a file is no
// valid ZIP, which rotation relies on when it counts the entries of today's archive.
void MakeEntries(const QString &AFolder, const QStringList &ANames)
{
    QDir().mkpath(AFolder);
    for (const QString &name : ANames) {
        if (name.endsWith(QChar('/'))) {
            QDir().mkpath(AFolder + QChar('/') + name);
        } else {
            QFile file(AFolder + QChar('/') + name);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("old");
        }
    }
}

// The engine's backup lock: 0 none, 1 held.
int BackupState(const TDModule &ADm)
{
    // The state stays -1 when the select yields no row, and -1 matches neither expected value.
    int state = -1;
    ADm.Sql().Select({"SELECT MON$BACKUP_STATE FROM MON$DATABASE"}, {},
                     [&](const TSqlRow &ARow) { state = ARow.Int("MON$BACKUP_STATE"); });
    return state;
}

// The permission bits of a file or folder.
int Mode(const QString &APath)
{
    // The stat structure is zero-initialised before the call fills it.
    struct stat info
    {
    };
    // A path that cannot be stat'ed gives -1, which matches neither 0600 nor 0700.
    if (stat(QFile::encodeName(APath).constData(), &info) != 0)
        return -1;
    // Masking with 0777 keeps the permission bits and drops the file-type bits of st_mode.
    return int(info.st_mode & 0777);
}

// The entries of a ZIP archive, read back with libzip: name and content.
QList<QPair<QString, QByteArray>> ReadArchive(const QString &APath)
{
    // ZIP_CHECKCONS has libzip check the archive's consistency on open, so a damaged or non-ZIP
    // file yields no entries at all.
    QList<QPair<QString, QByteArray>> entries;
    int errorCode = 0;
    zip_t *archive
        = zip_open(QFile::encodeName(APath).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &errorCode);
    // A missing or unreadable archive gives an empty list; rotation counts that as no archive made
    // today.
    if (!archive)
        return entries;
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &stat);
        // The buffer is sized from the entry's stored size and then filled from the opened entry.
        QByteArray content(static_cast<qsizetype>(stat.size), '\0');
        zip_file_t *file = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0);
        const zip_int64_t read = file ? zip_fread(file, content.data(), stat.size) : -1;
        if (file)
            zip_fclose(file);
        // An entry that cannot be opened, or reads short, keeps its name but gets the content
        // "unreadable".
        if (read != static_cast<zip_int64_t>(stat.size))
            content = "unreadable";
        entries << qMakePair(QString::fromUtf8(stat.name), content);
    }
    zip_close(archive);
    return entries;
}

// The Unix permission bits an archive's entries are stored with (-1 for an entry without them).
QList<int> EntryModes(const QString &APath)
{
    QList<int> modes;
    int errorCode = 0;
    zip_t *archive = zip_open(QFile::encodeName(APath).constData(), ZIP_RDONLY, &errorCode);
    if (!archive)
        return modes;
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_uint8_t system = 0;
        zip_uint32_t attributes = 0;
        zip_file_get_external_attributes(archive, zip_uint64_t(i), 0, &system, &attributes);
        // Entries made on Unix keep st_mode in the upper 16 bits of their external attributes.
        // Shifting by 16 and masking 0777 gives, for example, 0600.
        modes << (system == ZIP_OPSYS_UNIX ? int((attributes >> 16) & 0777) : -1);
    }
    zip_close(archive);
    return modes;
}

} // namespace

// The backup made at start-up: rotation of the backup folder and the day's archive.
class TestBackup : public QObject
{
    Q_OBJECT

private slots:
    void rotation_data()
    {
        QTest::addColumn<QStringList>("before"); // empty: no backup folder yet
        QTest::addColumn<QStringList>("afterFirst");
        QTest::addColumn<QStringList>("afterSecond");
        // Whether this start writes today's archive anew; it is false where today's archive was
        // already there.
        QTest::addColumn<bool>("madeToday");

        // A further start on the same day keeps what the first one kept.
        QTest::newRow("no backup folder")
            << QStringList{} << QStringList{TodayArchive} << QStringList{TodayArchive} << true;
        // Two older archives and today's make three, and none is removed.
        QTest::newRow("two older archives")
            << QStringList{"ARX_DB_261210.ZIP", "ARX_DB_261211.ZIP"}
            << QStringList{"ARX_DB_261210.ZIP", "ARX_DB_261211.ZIP", TodayArchive}
            << QStringList{"ARX_DB_261210.ZIP", "ARX_DB_261211.ZIP", TodayArchive} << true;
        // With three older archives, the oldest, 261208, is removed, so three archives stay: two
        // older ones and today's.
        QTest::newRow("three older archives")
            << QStringList{"ARX_DB_261208.ZIP", "ARX_DB_261209.ZIP", "ARX_DB_261211.ZIP"}
            << QStringList{"ARX_DB_261209.ZIP", "ARX_DB_261211.ZIP", TodayArchive}
            << QStringList{"ARX_DB_261209.ZIP", "ARX_DB_261211.ZIP", TodayArchive} << true;
        // Files that are not archives are somebody else's, whatever the length of their names.
        QTest::newRow("short names and hidden files")
            << QStringList{"ARX_DB_2612.ZIP", "notes.txt",           ".hidden",
                           "ARX_261212.tmp",  ".hidden_long_name_x", "ARX_DB_261211.ZIP"}
            << QStringList{".hidden",           ".hidden_long_name_x", "ARX_DB_2612.ZIP",
                           "ARX_DB_261211.ZIP", TodayArchive,          "notes.txt"}
            << QStringList{".hidden",           ".hidden_long_name_x", "ARX_DB_2612.ZIP",
                           "ARX_DB_261211.ZIP", TodayArchive,          "notes.txt"}
            << true;
        // A name with day 99, one with ".bak" after it and one with a prefix are not counted. Of
        // the valid names, 261208 and 261209 stay beside today's.
        QTest::newRow("names like an archive's")
            << QStringList{"ARX_DB_261299.ZIP", "ARX_DB_261208.ZIP", "ARX_DB_261209.ZIP",
                           "ARX_DB_261210.ZIP.bak", "old_ARX_DB_261201.ZIP"}
            << QStringList{"ARX_DB_261208.ZIP", "ARX_DB_261209.ZIP", "ARX_DB_261210.ZIP.bak",
                           TodayArchive,        "ARX_DB_261299.ZIP", "old_ARX_DB_261201.ZIP"}
            << QStringList{"ARX_DB_261208.ZIP", "ARX_DB_261209.ZIP", "ARX_DB_261210.ZIP.bak",
                           TodayArchive,        "ARX_DB_261299.ZIP", "old_ARX_DB_261201.ZIP"}
            << true;
        // Today's archive is kept rather than made again, and the oldest, 261209, is removed. The
        // placeholder file holds "old", so ReadArchive finds no entry and madeToday is false.
        QTest::newRow("today's archive present")
            << QStringList{"ARX_DB_261209.ZIP", "ARX_DB_261210.ZIP", "ARX_DB_261211.ZIP",
                           TodayArchive}
            << QStringList{"ARX_DB_261210.ZIP", "ARX_DB_261211.ZIP", TodayArchive}
            << QStringList{"ARX_DB_261210.ZIP", "ARX_DB_261211.ZIP", TodayArchive} << false;
        // The lower-case name counts as the oldest archive and is removed, while the upper-case
        // names and today's stay.
        QTest::newRow("letter case ignored")
            << QStringList{"arx_db_261209.zip", "ARX_DB_261210.ZIP", "ARX_DB_261211.ZIP"}
            << QStringList{"ARX_DB_261210.ZIP", "ARX_DB_261211.ZIP", TodayArchive}
            << QStringList{"ARX_DB_261210.ZIP", "ARX_DB_261211.ZIP", TodayArchive} << true;
        // Only archives take the places: other entries neither hold one nor are removed.
        QTest::newRow("folders and stray files hold no place")
            << QStringList{"old/", "ARX_DB_261210.ZIP", "ARX_DB_261211.ZIP",
                           "zz_folder_of_backups/", "Z_some_other_file.txt"}
            << QStringList{"ARX_DB_261210.ZIP",
                           "ARX_DB_261211.ZIP",
                           TodayArchive,
                           "Z_some_other_file.txt",
                           "old/",
                           "zz_folder_of_backups/"}
            << QStringList{"ARX_DB_261210.ZIP",
                           "ARX_DB_261211.ZIP",
                           TodayArchive,
                           "Z_some_other_file.txt",
                           "old/",
                           "zz_folder_of_backups/"}
            << true;
        // What an interrupted start left (its own partial file and libzip's) is removed.
        QTest::newRow("partial archives removed")
            << QStringList{"ARX_261211.tmp", "ARX_261212.tmp.Xa81Qz", "ARX_DB_261211.ZIP"}
            << QStringList{"ARX_DB_261211.ZIP", TodayArchive}
            << QStringList{"ARX_DB_261211.ZIP", TodayArchive} << true;
        // Archives dated after today (a clock set wrong) are kept and never push today's out.
        QTest::newRow("archives from the future")
            << QStringList{"ARX_DB_261210.ZIP", "ARX_DB_261211.ZIP", "ARX_DB_261230.ZIP",
                           "ARX_DB_270101.ZIP"}
            << QStringList{"ARX_DB_261210.ZIP", "ARX_DB_261211.ZIP", TodayArchive,
                           "ARX_DB_261230.ZIP", "ARX_DB_270101.ZIP"}
            << QStringList{"ARX_DB_261210.ZIP", "ARX_DB_261211.ZIP", TodayArchive,
                           "ARX_DB_261230.ZIP", "ARX_DB_270101.ZIP"}
            << true;
    }
    void rotation()
    {
        QFETCH(QStringList, before);
        QFETCH(QStringList, afterFirst);
        QFETCH(QStringList, afterSecond);
        QFETCH(bool, madeToday);
        TStartFixture start;
        QString error;
        QVERIFY2(start.PlaceDatabase(&error), qPrintable(error));
        // An empty list leaves the backup folder uncreated, so the start has to make it.
        if (!before.isEmpty())
            MakeEntries(start.BackupFolder(), before);

        // Each start uses a new TDModule with the same folders and the same Today. The second
        // start must leave the folder just as the first did.
        for (const QStringList &expected : {afterFirst, afterSecond}) {
            TDModule dm;
            start.Prepare(dm, Today);
            dm.DataModuleCreate();
            dm.WaitForBackup();
            // A good start shows no message at all, warnings included.
            QVERIFY2(start.Messages.Texts().isEmpty(),
                     qPrintable(start.Messages.Texts().join("; ")));
            QVERIFY(dm.IsConnected());
            QCOMPARE(Entries(start.BackupFolder()), expected);
        }
        // Only an archive written by the start opens as a ZIP. It must hold exactly one entry, the
        // database.
        const QList<QPair<QString, QByteArray>> entries
            = ReadArchive(start.BackupFolder() + QChar('/') + TodayArchive);
        QCOMPARE(entries.size(), madeToday ? 1 : 0);
    }

    // The archive is a database of its own: unpacked, the engine finds nothing wrong in it, and
    // it holds the state of the start (the operators made then), not what was written while it
    // was being made. Meanwhile the module is ready and the database in use.
    void archiveIsAConsistentDatabase()
    {
        TStartFixture start;
        QString error;
        QVERIFY2(start.PlaceDatabase(&error), qPrintable(error));
        QSemaphore copyMayStart;
        TDModule dm;
        start.Prepare(dm, Today);
        // The hook blocks the copy on the semaphore until release. Meanwhile the module must
        // already be connected, with the engine's backup lock held.
        dm.SetBeforeArchiveCopy([&] { copyMayStart.acquire(); });
        dm.DataModuleCreate();
        QVERIFY(dm.IsConnected());
        QVERIFY(dm.IsBackupRunning());
        QCOMPARE(BackupState(dm), 1);
        TClient client;
        client.LastName = QStringLiteral("Записанная");
        client.IsActive = true;
        // Twenty clients are written while the copy waits; the live database keeps them and the
        // archive must not.
        for (int i = 0; i < 20; ++i)
            QVERIFY(dm.AddClient(&client) > 0);
        copyMayStart.release();
        dm.WaitForBackup();
        QVERIFY2(start.Messages.Texts().isEmpty(), qPrintable(start.Messages.Texts().join("; ")));
        QVERIFY(!dm.IsBackupRunning());
        // Once the archive is done, the backup lock is released again.
        QCOMPARE(BackupState(dm), 0);
        QCOMPARE(dm.GetClientList(false).size(), 20);

        const QString copy = start.ProgramFolder() + QStringLiteral("/copy.fdb");
        // The archived database is unpacked beside the program and checked by the engine before it
        // is opened.
        TZipArchive::ExtractSingleFile(start.BackupFolder() + QChar('/') + TodayArchive,
                                       QStringLiteral("database.fdb"), copy);
        QVERIFY2(TDatabaseFile::Validate(copy, &error), qPrintable(error));
        TDModule archived;
        QVERIFY(archived.OpenDatabase(copy));
        QCOMPARE(BackupState(archived), 0);
        // No client and two users: the archive holds the database as it was at the start, not the
        // clients written during the copy.
        QCOMPARE(archived.GetClientList(false).size(), 0);
        QCOMPARE(archived.GetUserList(false).size(), 2);
    }

    // Archives and their folder are for their owner's eyes only, also a folder that was there.
    void privateArchive_data()
    {
        QTest::addColumn<bool>("folderThere");
        QTest::newRow("new folder") << false;
        QTest::newRow("open folder there") << true;
    }
    void privateArchive()
    {
        QFETCH(bool, folderThere);
        TStartFixture start;
        QString error;
        QVERIFY2(start.PlaceDatabase(&error), qPrintable(error));
        if (folderThere) {
            QVERIFY(QDir().mkpath(start.BackupFolder()));
            // A backup folder that is already there is opened to others for reading, so the start
            // must narrow it to 0700 itself.
            QVERIFY(QFile::setPermissions(start.BackupFolder(),
                                          QFile::permissions(start.BackupFolder())
                                              | QFile::ReadOther | QFile::ExeOther));
        }
        TDModule dm;
        start.Prepare(dm, Today);
        dm.DataModuleCreate();
        dm.WaitForBackup();
        // The folder is private to its owner, and the archive can be read and written by its owner
        // alone.
        QCOMPARE(Mode(start.BackupFolder()), 0700);
        QCOMPARE(Mode(start.BackupFolder() + QChar('/') + TodayArchive), 0600);
        // unzip gives the database the mode stored with its entry.
        QCOMPARE(EntryModes(start.BackupFolder() + QChar('/') + TodayArchive), QList<int>{0600});
    }

    // While an archive is written, whatever file holds it is for its owner's eyes only, in a
    // folder that others may read too.
    void privateWhileWritten()
    {
        QTemporaryDir folder;
        // Others may read the folder, so only the temporary file's own mode keeps the archive
        // private while it is written.
        QVERIFY(QFile::setPermissions(folder.path(), QFile::permissions(folder.path())
                                                         | QFile::ReadOther | QFile::ExeOther));
        const QString source = folder.filePath(QStringLiteral("source.fdb"));
        {
            QFile file(source);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // 3 << 20 bytes, 3 MiB, give the writer data enough to call Progress; the test
            // requires at least one call.
            file.write(QByteArray(3 << 20, 'd'));
        }
        const QString archive = folder.filePath(QStringLiteral("ARX_261212.tmp"));
        QStringList seen;
        TZipArchive::TOptions options;
        // On each progress call, every file other than the source is recorded with its mode in
        // octal: these are the files that hold the archive while it is written.
        options.Progress = [&](qint64, qint64) {
            const QFileInfoList entries = QDir(folder.path()).entryInfoList(QDir::Files);
            for (const QFileInfo &entry : entries) {
                if (entry.fileName() != QLatin1String("source.fdb"))
                    seen << QStringLiteral("%1 %2")
                                .arg(entry.fileName())
                                .arg(Mode(entry.filePath()), 0, 8);
            }
        };
        TZipArchive::WriteSingleFile(archive, source, QStringLiteral("database.fdb"), options);
        QVERIFY(!seen.isEmpty());
        // Every file seen while writing must have had mode 600, not only the finished archive.
        for (const QString &entry : std::as_const(seen))
            QVERIFY2(entry.endsWith(QLatin1String(" 600")), qPrintable(entry));
        // The finished archive and the mode stored with its one entry are both 0600.
        QCOMPARE(Mode(archive), 0600);
        QCOMPARE(EntryModes(archive), QList<int>{0600});
    }

    // A start that cannot open the database leaves the archives as they are, however often
    // it is tried.
    void failedStartsKeepTheArchives()
    {
        TStartFixture start;
        // 50000 bytes of "x" stand where the database should be, so no start can connect.
        QVERIFY(start.PlaceFile(QByteArray(50000, 'x')));
        const QStringList before{"ARX_DB_261209.ZIP", "ARX_DB_261210.ZIP", "ARX_DB_261211.ZIP"};
        MakeEntries(start.BackupFolder(), before);
        // Two failed starts are made to show that repeating them still removes no archive.
        for (int i = 0; i < 2; ++i) {
            TDModule dm;
            start.Prepare(dm, Today);
            dm.DataModuleCreate();
            QVERIFY(!dm.IsConnected());
            QVERIFY(!dm.IsBackupRunning());
        }
        // The folder is exactly as before: no archive removed, no partial file left behind.
        QCOMPARE(Entries(start.BackupFolder()), before);
    }

    // Where the archive goes when folders cannot be written; a failed archive is a warning
    // with its reason, and the program works on.
    void unwritableFolders_data()
    {
        QTest::addColumn<bool>("programReadOnly");
        QTest::addColumn<bool>("backupReadOnly");
        QTest::addColumn<bool>("dataReadOnly");
        QTest::addColumn<QString>("archiveIn"); // "program", "data" or "" (none made)
        // With the program folder read-only, the archive goes to the backup folder beside the
        // database, with no warning.
        QTest::newRow("program folder read-only") << true << false << false << "data";
        // A read-only backup folder yields no archive and a warning, while the older archives stay
        // as they are.
        QTest::newRow("backup folder read-only") << false << true << false << "";
        QTest::newRow("program and data folders read-only") << true << false << true << "";
    }
    void unwritableFolders()
    {
        QFETCH(bool, programReadOnly);
        QFETCH(bool, backupReadOnly);
        QFETCH(bool, dataReadOnly);
        QFETCH(QString, archiveIn);
        TStartFixture start;
        QString error;
        QVERIFY2(start.PlaceDatabase(&error), qPrintable(error));
        MakeEntries(start.BackupFolder(),
                    {"ARX_DB_261209.ZIP", "ARX_DB_261210.ZIP", "ARX_DB_261211.ZIP"});
        const QString dataBackup = start.DataFolder() + QStringLiteral("backup");
        // The backup folder is removed before the program folder is made read-only, so the start
        // cannot create the folder there.
        if (programReadOnly)
            QVERIFY(QDir(start.BackupFolder()).removeRecursively());
        std::unique_ptr<TReadOnlyFolder> program, backup, data;
        if (programReadOnly)
            program = std::make_unique<TReadOnlyFolder>(start.ProgramFolder());
        if (backupReadOnly)
            backup = std::make_unique<TReadOnlyFolder>(start.BackupFolder());
        if (dataReadOnly) {
            // The database file itself stays writable; only no new entry can be made beside it.
            data = std::make_unique<TReadOnlyFolder>(start.DataFolder());
        }
        // When a folder could not be made read-only, the test is skipped instead of failing.
        for (const auto *folder : {program.get(), backup.get(), data.get()})
            if (folder && !folder->IsValid())
                QSKIP("a read-only folder cannot be made here");

        TDModule dm;
        start.Prepare(dm, Today);
        dm.DataModuleCreate();
        dm.WaitForBackup();
        QVERIFY(dm.IsConnected());
        // Two users are read back, which shows the database opened and in use despite the failed
        // archive.
        QCOMPARE(dm.GetUserList(false).size(), 2);
        if (archiveIn.isEmpty()) {
            QCOMPARE(start.Messages.Count("warning"), 1);
            const QString text = start.Messages.Texts().constFirst();
            QVERIFY2(text.startsWith(QStringLiteral("Не удалось создать архив БД")),
                     qPrintable(text));
            QVERIFY2(text.contains(QStringLiteral("нет прав на запись")), qPrintable(text));
            QVERIFY2(text.endsWith(QStringLiteral("Работа продолжается без нового архива.")),
                     qPrintable(text));
            // No English word of a library is mixed in (the paths aside).
            QString words = text;
            // Tokens containing "/" are taken as paths and removed before the text is searched for
            // Latin letters.
            words.remove(QRegularExpression(QStringLiteral("\\S*/\\S*")));
            QVERIFY2(!words.contains(QRegularExpression(QStringLiteral("[A-Za-z]"))),
                     qPrintable(text));
            // A failed archive must still release the backup lock.
            QCOMPARE(BackupState(dm), 0);
            if (backupReadOnly)
                QCOMPARE(
                    Entries(start.BackupFolder()),
                    (QStringList{"ARX_DB_261209.ZIP", "ARX_DB_261210.ZIP", "ARX_DB_261211.ZIP"}));
        } else {
            QVERIFY2(start.Messages.Texts().isEmpty(),
                     qPrintable(start.Messages.Texts().join("; ")));
            // BackupFolder() reports the fallback in the data folder, and it holds only today's
            // archive, private to its owner.
            QCOMPARE(dm.BackupFolder(), dataBackup);
            QCOMPARE(Entries(dataBackup), QStringList{TodayArchive});
            QCOMPARE(Mode(dataBackup), 0700);
        }
    }

    // A program asked to end while the archive is written leaves no archive, no partial file
    // and no lock on the database; the next start makes the archive.
    void stopDuringTheArchive()
    {
        TStartFixture start;
        QString error;
        QVERIFY2(start.PlaceDatabase(&error), qPrintable(error));
        QSemaphore copyMayStart;
        {
            TDModule dm;
            start.Prepare(dm, Today);
            // The copy waits on the semaphore, so the stop is requested while the archive is still
            // pending.
            dm.SetBeforeArchiveCopy([&] { copyMayStart.acquire(); });
            dm.DataModuleCreate();
            QVERIFY(dm.IsBackupRunning());
            // The stop is requested before the copy may start; WaitForBackup then returns once the
            // stopped backup has ended.
            dm.RequestStop();
            copyMayStart.release();
            dm.WaitForBackup();
            // Even a stopped backup releases the engine's lock.
            QCOMPARE(BackupState(dm), 0);
        }
        // A stop asked for by the program is no failure, so no warning is shown.
        QVERIFY2(start.Messages.Texts().isEmpty(), qPrintable(start.Messages.Texts().join("; ")));
        // Neither an archive nor a partial file is left behind.
        QCOMPARE(Entries(start.BackupFolder()), QStringList());
        TDModule dm;
        start.Prepare(dm, Today);
        dm.DataModuleCreate();
        dm.WaitForBackup();
        // The next start finds no archive of today and makes one.
        QCOMPARE(Entries(start.BackupFolder()), QStringList{TodayArchive});
    }

    // A file named "backup" beside the program: the archive goes beside the database.
    void backupFolderCannotBeCreated()
    {
        TStartFixture start;
        QString error;
        QVERIFY2(start.PlaceDatabase(&error), qPrintable(error));
        // An empty file takes the backup folder's path, so no folder can be created there.
        QFile blocker(start.BackupFolder());
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();

        TDModule dm;
        start.Prepare(dm, Today);
        dm.DataModuleCreate();
        dm.WaitForBackup();
        QVERIFY(start.Messages.Texts().isEmpty());
        QVERIFY(dm.IsConnected());
        // The blocking file is left as it is, and the archive goes to the data folder's backup
        // instead.
        QVERIFY(QFileInfo(start.BackupFolder()).isFile());
        QCOMPARE(Entries(start.DataFolder() + QStringLiteral("backup")), QStringList{TodayArchive});
    }

    void failedBackupWarnsAndGoesOn()
    {
        TStartFixture start;
        QString error;
        QVERIFY2(start.PlaceDatabase(&error), qPrintable(error));
        // A folder where the archive is first written cannot be removed, so the write fails.
        MakeEntries(start.BackupFolder(), {"ARX_261212.tmp/", "ARX_DB_261208.ZIP",
                                           "ARX_DB_261209.ZIP", "ARX_DB_261210.ZIP"});

        TDModule dm;
        start.Prepare(dm, Today);
        dm.DataModuleCreate();
        dm.WaitForBackup();
        // Exactly one warning, and it names the final archive path in native separators, not the
        // folder that blocked the write.
        QCOMPARE(start.Messages.Count("warning"), 1);
        QVERIFY(start.Messages.Texts().constFirst().startsWith(
            QStringLiteral("Не удалось создать архив БД ")
            + QDir::toNativeSeparators(start.BackupFolder() + QChar('/') + TodayArchive)));
        // Exactly one pause, of 5000, is recorded by the fixture.
        QCOMPARE(start.Pauses, QList<int>{5000});
        QVERIFY(dm.IsConnected());
        // The database stays connected and the backup lock is released after the failure.
        QCOMPARE(BackupState(dm), 0);
        // Without today's archive no older one is given up.
        QCOMPARE(Entries(start.BackupFolder()),
                 (QStringList{"ARX_261212.tmp/", "ARX_DB_261208.ZIP", "ARX_DB_261209.ZIP",
                              "ARX_DB_261210.ZIP"}));
    }

    void failedWriteLeavesNoArchive_data()
    {
        QTest::addColumn<bool>("sourceIsFolder");
        QTest::newRow("missing source") << false;
        QTest::newRow("source is a folder") << true;
    }
    void failedWriteLeavesNoArchive()
    {
        QFETCH(bool, sourceIsFolder);
        QTemporaryDir dir;
        const QString source = dir.path() + QStringLiteral("/source.fdb");
        // The source is either missing or a folder, and neither can be read as a file.
        if (sourceIsFolder)
            QVERIFY(QDir().mkpath(source));
        const QString target = dir.path() + QStringLiteral("/out/archive.zip");
        QVERIFY(QDir().mkpath(dir.path() + QStringLiteral("/out")));

        // WriteSingleFile must throw std::runtime_error instead of writing a partial archive.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 TZipArchive::WriteSingleFile(target, source, "source.fdb"));
        // The target folder stays empty: neither the archive nor any temporary file is left in it.
        QCOMPARE(Entries(dir.path() + QStringLiteral("/out")), QStringList());
    }
};

// As in the other test file, the .moc include compiles the Q_OBJECT code of this class declared in
// the .cpp.
TARVELION_TEST_GUILESS_MAIN(TestBackup)
#include "TestBackup.moc"
