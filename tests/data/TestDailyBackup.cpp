#include "TDailyBackup.h"
#include "TTestMain.h"
#include "TZipArchive.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

namespace {

const QDate Today(2026, 12, 12);

// A database file and the program's folder in a temporary folder, and the daily archive with
// lock steps that write down when and on which thread they ran.
struct TBackupSetup
{
    QTemporaryDir Dir;
    QString Database;
    QString Program;
    TDailyBackup Backup;
    QStringList Steps;
    QStringList Warnings;

    TBackupSetup()
        : Database(Dir.path() + QStringLiteral("/database.fdb"))
        , Program(Dir.path() + QStringLiteral("/program"))
    {
        QDir().mkpath(Program);
        QFile file(Database);
        if (file.open(QIODevice::WriteOnly))
            file.write("pages of the database");
        Backup.SetWarning([this](const QString &AText) { Warnings << AText; });
    }

    // A lock step that is written down as AName and fails with AFailure (when not empty).
    TDailyBackup::TLockStep Step(const QString &AName, const QString &AFailure = {})
    {
        return [this, AName, AFailure] {
            Steps << AName
                         + (QThread::currentThread() == thread() ? QString()
                                                                 : QStringLiteral("@worker"));
            return AFailure;
        };
    }
    QThread *thread() const { return Backup.thread(); }
    QString Folder() const { return Program + QStringLiteral("/backup"); }
    QString Archive() const { return Folder() + QStringLiteral("/ARX_DB_261212.ZIP"); }
};

} // namespace

// The day's archive on its own: it takes and lifts the engine's backup lock only through the
// steps its owner hands it, on the owner's thread, and holds the lock while the file is copied.
class TestDailyBackup : public QObject
{
    Q_OBJECT

private slots:
    void lockIsHeldWhileTheFileIsCopied()
    {
        TBackupSetup setup;
        setup.Backup.SetLock(setup.Step(QStringLiteral("begin")),
                             setup.Step(QStringLiteral("end")));
        setup.Backup.SetBeforeCopy([&] { setup.Steps << QStringLiteral("copy"); });
        QSignalSpy finished(&setup.Backup, &TDailyBackup::Finished);

        setup.Backup.Start(setup.Database, setup.Program, Today);
        QVERIFY(setup.Backup.IsRunning());
        setup.Backup.Wait();

        // A lock left behind is lifted first, and again just before the lock is taken.
        QCOMPARE(setup.Steps, (QStringList{"end", "end", "begin", "copy", "end"}));
        QVERIFY(!setup.Backup.IsRunning());
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.at(0).at(0).toBool(), true);
        QCOMPARE(setup.Backup.Folder(), setup.Folder());
        QCOMPARE(TZipArchive::EntryNames(setup.Archive()), QStringList{"database.fdb"});
        QCOMPARE(setup.Warnings, QStringList());
    }

    void lockFailure_data()
    {
        QTest::addColumn<bool>("beginFails");
        QTest::addColumn<int>("endFailsFrom"); // the first call of the lifting step that fails
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<int>("finished");

        // Taking the lock fails: nothing is copied.
        QTest::newRow("taking") << true << 0 << QStringList{"end", "end", "begin"} << 0;
        // A lock left behind cannot be lifted: it is not taken again, nothing is copied.
        QTest::newRow("lifting one left behind") << false << 2 << QStringList{"end", "end"} << 0;
        // The lock cannot be lifted after the copy: the copy is not kept.
        QTest::newRow("lifting after the copy")
            << false << 3 << QStringList{"end", "end", "begin", "end"} << 1;
    }

    void lockFailure()
    {
        QFETCH(bool, beginFails);
        QFETCH(int, endFailsFrom);
        QFETCH(QStringList, steps);
        QFETCH(int, finished);
        TBackupSetup setup;
        const QString refused = QStringLiteral("lock refused");
        int ends = 0;
        const TDailyBackup::TLockStep end = setup.Step(QStringLiteral("end"));
        setup.Backup.SetLock(
            setup.Step(QStringLiteral("begin"), beginFails ? refused : QString()), [&] {
                end();
                ++ends;
                return endFailsFrom > 0 && ends >= endFailsFrom ? refused : QString();
            });
        QSignalSpy finishedSpy(&setup.Backup, &TDailyBackup::Finished);

        setup.Backup.Start(setup.Database, setup.Program, Today);
        setup.Backup.Wait();

        QCOMPARE(setup.Steps, steps);
        QVERIFY(!setup.Backup.IsRunning());
        QCOMPARE(finishedSpy.count(), finished);
        if (finished > 0)
            QCOMPARE(finishedSpy.at(0).at(0).toBool(), false);
        QCOMPARE(setup.Warnings,
                 QStringList{QStringLiteral("Не удалось создать архив БД %1:\nlock refused\n"
                                            "Работа продолжается без нового архива.")
                                 .arg(QDir::toNativeSeparators(setup.Archive()))});
        QCOMPARE(QDir(setup.Folder()).entryList(QDir::Files), QStringList());
    }
};

TARVELION_TEST_MAIN(TestDailyBackup)
#include "TestDailyBackup.moc"
