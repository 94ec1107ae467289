#include "TDModule.h"
#include "TStartFixture.h"
#include "TTestMain.h"
#include "TZipArchive.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>

#include <stdexcept>

#include <zip.h>

namespace {

const QDateTime Today(QDate(2026, 12, 12), QTime(9, 30));
const QString TodayArchive = QStringLiteral("ARX_DB_261212.ZIP");

// Entries of AFolder, folders marked with a trailing "/", in plain name order.
QStringList Entries(const QString &AFolder)
{
    QStringList names;
    const QFileInfoList entries = QDir(AFolder).entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &entry : entries)
        names << entry.fileName() + (entry.isDir() ? QStringLiteral("/") : QString());
    names.sort();
    return names;
}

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

// The entries of a ZIP archive, read back with libzip: name and content.
QList<QPair<QString, QByteArray>> ReadArchive(const QString &APath)
{
    QList<QPair<QString, QByteArray>> entries;
    int errorCode = 0;
    zip_t *archive
        = zip_open(QFile::encodeName(APath).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &errorCode);
    if (!archive)
        return entries;
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &stat);
        QByteArray content(static_cast<qsizetype>(stat.size), '\0');
        zip_file_t *file = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0);
        const zip_int64_t read = file ? zip_fread(file, content.data(), stat.size) : -1;
        if (file)
            zip_fclose(file);
        if (read != static_cast<zip_int64_t>(stat.size))
            content = "unreadable";
        entries << qMakePair(QString::fromUtf8(stat.name), content);
    }
    zip_close(archive);
    return entries;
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
        QTest::addColumn<bool>("madeToday");

        QTest::newRow("no backup folder")
            << QStringList{} << QStringList{TodayArchive} << QStringList{TodayArchive} << true;
        QTest::newRow("two older archives")
            << QStringList{"ARX_DB_261210.ZIP", "ARX_DB_261211.ZIP"}
            << QStringList{"ARX_DB_261210.ZIP", "ARX_DB_261211.ZIP", TodayArchive}
            << QStringList{"ARX_DB_261211.ZIP", TodayArchive} << true;
        QTest::newRow("three older archives")
            << QStringList{"ARX_DB_261208.ZIP", "ARX_DB_261209.ZIP", "ARX_DB_261211.ZIP"}
            << QStringList{"ARX_DB_261209.ZIP", "ARX_DB_261211.ZIP", TodayArchive}
            << QStringList{"ARX_DB_261211.ZIP", TodayArchive} << true;
        QTest::newRow("short names and hidden files")
            << QStringList{"ARX_DB_2612.ZIP", "notes.txt",           ".hidden",
                           "ARX_261212.tmp",  ".hidden_long_name_x", "ARX_DB_261211.ZIP"}
            << QStringList{".hidden_long_name_x", "ARX_DB_261211.ZIP", TodayArchive}
            << QStringList{"ARX_DB_261211.ZIP", TodayArchive} << true;
        QTest::newRow("today's archive present")
            << QStringList{"ARX_DB_261211.ZIP", TodayArchive}
            << QStringList{"ARX_DB_261211.ZIP", TodayArchive}
            << QStringList{"ARX_DB_261211.ZIP", TodayArchive} << false;
        QTest::newRow("letter case ignored")
            << QStringList{"arx_db_261209.zip", "ARX_DB_261210.ZIP", "ARX_DB_261211.ZIP"}
            << QStringList{"ARX_DB_261210.ZIP", "ARX_DB_261211.ZIP", TodayArchive}
            << QStringList{"ARX_DB_261211.ZIP", TodayArchive} << true;
        QTest::newRow("folders stay, long ones take a place")
            << QStringList{"old/", "ARX_DB_261210.ZIP", "ARX_DB_261211.ZIP",
                           "zz_folder_of_backups/"}
            << QStringList{"ARX_DB_261211.ZIP", TodayArchive, "old/", "zz_folder_of_backups/"}
            << QStringList{TodayArchive, "old/", "zz_folder_of_backups/"} << true;
        QTest::newRow("other long names take a place")
            << QStringList{"Z_some_other_file.txt", "ARX_DB_261210.ZIP", "ARX_DB_261211.ZIP"}
            << QStringList{"ARX_DB_261211.ZIP", TodayArchive, "Z_some_other_file.txt"}
            << QStringList{TodayArchive, "Z_some_other_file.txt"} << true;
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
        if (!before.isEmpty())
            MakeEntries(start.BackupFolder(), before);

        for (const QStringList &expected : {afterFirst, afterSecond}) {
            TDModule dm;
            start.Prepare(dm, Today);
            dm.DataModuleCreate();
            QVERIFY2(start.Messages.Texts().isEmpty(),
                     qPrintable(start.Messages.Texts().join("; ")));
            QVERIFY(dm.IsConnected());
            QCOMPARE(Entries(start.BackupFolder()), expected);
        }
        const QList<QPair<QString, QByteArray>> entries
            = ReadArchive(start.BackupFolder() + QChar('/') + TodayArchive);
        QCOMPARE(entries.size(), madeToday ? 1 : 0);
    }

    void archiveHoldsTheDatabaseFile()
    {
        TStartFixture start;
        QString error;
        QVERIFY2(start.PlaceDatabase(&error), qPrintable(error));
        QFile database(start.DatabasePath());
        QVERIFY(database.open(QIODevice::ReadOnly));
        const QByteArray content = database.readAll();
        database.close();
        QVERIFY(!content.isEmpty());

        TDModule dm;
        start.Prepare(dm, Today);
        dm.DataModuleCreate();
        QVERIFY(dm.IsConnected());
        const QList<QPair<QString, QByteArray>> entries
            = ReadArchive(start.BackupFolder() + QChar('/') + TodayArchive);
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries.constFirst().first, QStringLiteral("database.fdb"));
        QVERIFY(entries.constFirst().second == content);
    }

    void backupFolderCannotBeCreated()
    {
        TStartFixture start;
        QString error;
        QVERIFY2(start.PlaceDatabase(&error), qPrintable(error));
        QFile blocker(start.BackupFolder());
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();

        TDModule dm;
        start.Prepare(dm, Today);
        dm.DataModuleCreate();
        QVERIFY(start.Messages.Texts().isEmpty());
        QVERIFY(dm.IsConnected());
        QVERIFY(QFileInfo(start.BackupFolder()).isFile());
    }

    void failedBackupEndsStartUp()
    {
        TStartFixture start;
        QString error;
        QVERIFY2(start.PlaceDatabase(&error), qPrintable(error));
        // A folder where the archive is first written cannot be removed, so the write fails.
        MakeEntries(start.BackupFolder(), {"ARX_261212.tmp/"});

        TDModule dm;
        start.Prepare(dm, Today);
        dm.DataModuleCreate();
        QCOMPARE(start.Messages.Count("error"), 1);
        QVERIFY(start.Messages.Texts().constFirst().startsWith(
            QStringLiteral("Не удалось создать архив БД ")
            + QDir::toNativeSeparators(start.BackupFolder() + QChar('/') + TodayArchive)));
        QVERIFY(start.Pauses.isEmpty());
        QVERIFY(!dm.IsConnected());
        QCOMPARE(Entries(start.BackupFolder()), QStringList{"ARX_261212.tmp/"});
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
        if (sourceIsFolder)
            QVERIFY(QDir().mkpath(source));
        const QString target = dir.path() + QStringLiteral("/out/archive.zip");
        QVERIFY(QDir().mkpath(dir.path() + QStringLiteral("/out")));

        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 TZipArchive::WriteSingleFile(target, source, "source.fdb"));
        QCOMPARE(Entries(dir.path() + QStringLiteral("/out")), QStringList());
    }
};

TARVELION_TEST_MAIN(TestBackup)
#include "TestBackup.moc"
