#include "TDatabaseFile.h"
#include "TFileErrors.h"
#include "TFilePlacement.h"
#include "TScopedEnvironment.h"
#include "TTestDatabase.h"
#include "TTestMain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int Mode(const QString &APath)
{
    struct stat info
    {
    };
    return stat(QFile::encodeName(APath).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

bool WriteFile(const QString &APath, const QByteArray &AData)
{
    QFile file(APath);
    return file.open(QIODevice::WriteOnly) && file.write(AData) == AData.size();
}

// A regular file's bytes; empty for anything else.
QByteArray Content(const QString &APath)
{
    QFile file(APath);
    return QFileInfo(APath).isFile() && file.open(QIODevice::ReadOnly) ? file.readAll()
                                                                       : QByteArray();
}

QStringList Entries(const QString &AFolder)
{
    return QDir(AFolder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                                   QDir::Name);
}

} // namespace

// Where finished files are written: never over the database being read or another database,
// never silently over a read-only file, readable by the owner only, and every failure told in
// Russian with the file and its cause.
class TestFilePlacement : public QObject
{
    Q_OBJECT

private slots:
    // The cause of a failed write, from the system's error number, after the file's name.
    void causesAreTold_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("cause");
        QTest::newRow("missing folder") << int(ENOENT) << "папка /нет/папки не найдена";
        QTest::newRow("no permission") << int(EACCES) << "нет прав на запись";
        QTest::newRow("not permitted") << int(EPERM) << "нет прав на запись";
        QTest::newRow("disk full") << int(ENOSPC) << "нет места на диске";
        QTest::newRow("quota") << int(EDQUOT) << "нет места на диске";
        QTest::newRow("name too long") << int(ENAMETOOLONG) << "слишком длинное имя файла";
        QTest::newRow("read-only disk") << int(EROFS) << "диск доступен только для чтения";
        QTest::newRow("folder is a file") << int(ENOTDIR) << "на месте папки находится файл";
        QTest::newRow("input/output") << int(EIO) << "ошибка ввода-вывода";
    }
    void causesAreTold()
    {
        QFETCH(int, code);
        QFETCH(QString, cause);
        QCOMPARE(FileNotWrittenText("/нет/папки/отчет.xlsx", code),
                 "Файл /нет/папки/отчет.xlsx не записан: " + cause);
    }

    // An output is refused, naming it, where it would destroy what must stay: the database being
    // read however it is spelled (device and inode, so a hard link too), any Firebird database,
    // a folder, and a file made read-only; an existing file only when it may not be replaced.
    void refusals_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("replace");
        QTest::addColumn<QString>("refusal"); // empty: allowed
        const QString read = "это та база данных, из которой читаются данные";
        QTest::newRow("the database") << "db" << true << read;
        QTest::newRow("the database through ./") << "dot" << true << read;
        QTest::newRow("the database through ..") << "dotdot" << true << read;
        QTest::newRow("a hard link to the database") << "link" << true << read;
        QTest::newRow("a symbolic link to the database") << "symlink" << true << read;
        QTest::newRow("another database")
            << "other" << true << "это база данных Firebird, она не перезаписывается";
        QTest::newRow("a folder") << "folder" << true << "на этом месте находится папка";
        QTest::newRow("a read-only file")
            << "readonly" << true << "он доступен только для чтения и не заменяется";
        QTest::newRow("an existing file kept") << "plain" << false << "файл уже существует";
        QTest::newRow("an existing file replaced") << "plain" << true << "";
        QTest::newRow("a new file") << "new" << false << "";
    }
    void refusals()
    {
        QFETCH(QString, target);
        QFETCH(bool, replace);
        QFETCH(QString, refusal);
        TTestDatabase db;
        QVERIFY2(db.IsValid(), qPrintable(db.Error()));
        QTemporaryDir dir;
        const QString folder = QFileInfo(db.Path()).absolutePath();
        const QString name = QFileInfo(db.Path()).fileName();
        QString path;
        if (target == "db") {
            path = db.Path();
        } else if (target == "dot") {
            path = folder + "/./" + name;
        } else if (target == "dotdot") {
            path = folder + "/../" + QFileInfo(folder).fileName() + "/" + name;
        } else if (target == "link") {
            path = dir.filePath("ссылка.xlsx");
            QCOMPARE(
                link(QFile::encodeName(db.Path()).constData(), QFile::encodeName(path).constData()),
                0);
        } else if (target == "symlink") {
            path = dir.filePath("ярлык.xlsx");
            QVERIFY(QFile::link(db.Path(), path));
        } else if (target == "other") {
            path = dir.filePath("другая.fdb");
            QVERIFY(QFile::copy(db.Path(), path));
        } else if (target == "folder") {
            path = dir.filePath("папка");
            QVERIFY(QDir().mkdir(path));
        } else if (target == "readonly" || target == "plain") {
            path = dir.filePath("отчет.xlsx");
            QVERIFY(WriteFile(path, "старый"));
            if (target == "readonly")
                QVERIFY(chmod(QFile::encodeName(path).constData(), 0444) == 0);
        } else {
            path = dir.filePath("новый.xlsx");
        }
        TFilePlacement::TOptions options;
        options.Replace = replace;
        options.Database = db.Path();
        const QString text = TFilePlacement::Refusal(path, options);
        if (refusal.isEmpty()) {
            QVERIFY2(text.isEmpty(), qPrintable(text));
            return;
        }
        QCOMPARE(text, "Файл " + path + " не записан: " + refusal);
        // Writing is refused the same way, and touches nothing.
        const QByteArray before = Content(path);
        TFilePlacement file;
        QVERIFY(!file.Begin(path, options));
        QCOMPARE(file.Error(), text);
        QCOMPARE(Content(path), before);
        QVERIFY(!QFileInfo::exists(TFilePlacement::TemporaryNameFor(path)));
    }

    // The header tells a Firebird database from other files.
    void firebirdHeader()
    {
        TTestDatabase db;
        QVERIFY2(db.IsValid(), qPrintable(db.Error()));
        QVERIFY(TDatabaseFile::HasFirebirdHeader(db.Path()));
        QTemporaryDir dir;
        const QString plain = dir.filePath("книга.xlsx");
        QVERIFY(WriteFile(plain, QByteArray("PK\x03\x04", 4) + QByteArray(100, 'x')));
        QVERIFY(!TDatabaseFile::HasFirebirdHeader(plain));
        QVERIFY(!TDatabaseFile::HasFirebirdHeader(dir.filePath("нет.fdb")));
    }

    // A file whose name fits the file system is written under it even when the name and
    // ".part" would not fit; a longer name is told as too long and leaves nothing.
    void longNames_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("written");
        for (const int length : {250, 251, 253, 255})
            QTest::addRow("%d characters", length) << length << true;
        QTest::newRow("256 characters") << 256 << false;
    }
    void longNames()
    {
        QFETCH(int, length);
        QFETCH(bool, written);
        QTemporaryDir dir;
        const QString path = dir.filePath(QString(length - 5, QLatin1Char('a')) + ".xlsx");
        TFilePlacement file;
        const bool done = file.Begin(path, {}) && file.Write("книга") && file.Commit();
        QCOMPARE(done, written);
        if (written) {
            QVERIFY(QFileInfo(path).isFile());
            QCOMPARE(Entries(dir.path()).size(), 1);
        } else {
            QCOMPARE(file.Error(), "Файл " + path + " не записан: слишком длинное имя файла");
            QVERIFY(Entries(dir.path()).isEmpty());
        }
    }

    // What is exported holds personal data: the file is its owner's only, whatever the umask
    // and whatever the mode of the file it replaces.
    void ownerOnly()
    {
        QTemporaryDir dir;
        const mode_t old = umask(022);
        const QString path = dir.filePath("клиенты.xlsx");
        TFilePlacement first;
        QVERIFY(first.Begin(path, {}));
        QCOMPARE(Mode(first.TemporaryName()), 0600);
        QVERIFY(first.Write("первая"));
        QVERIFY(first.Commit());
        QCOMPARE(Mode(path), 0600);

        QVERIFY(chmod(QFile::encodeName(path).constData(), 0644) == 0);
        TFilePlacement::TOptions replace;
        replace.Replace = true;
        TFilePlacement second;
        QVERIFY(second.Begin(path, replace));
        QVERIFY(second.Write("вторая"));
        QVERIFY(second.Commit());
        umask(old);
        QCOMPARE(Mode(path), 0600);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(file.readAll()), QStringLiteral("вторая"));
    }

    // A writer that failed leaves no temporary file and the older file as it was; its cause is
    // told, and a folder gone is found out when the writer did not say.
    void failureLeavesNothing()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("отчет.xlsx");
        QVERIFY(WriteFile(path, "старый"));
        TFilePlacement::TOptions replace;
        replace.Replace = true;
        {
            TFilePlacement file;
            QVERIFY(file.Begin(path, replace));
            QVERIFY(!file.Fail(ENOSPC));
            QCOMPARE(file.Error(), "Файл " + path + " не записан: нет места на диске");
            QVERIFY(!file.Commit());
        }
        QCOMPARE(Entries(dir.path()), QStringList{"отчет.xlsx"});
        QCOMPARE(QFileInfo(path).size(), qint64(6 * 2));

        // Given up without a word: the temporary file goes with the object.
        {
            TFilePlacement file;
            QVERIFY(file.Begin(path, replace));
            QVERIFY(QFileInfo::exists(file.TemporaryName()));
        }
        QCOMPARE(Entries(dir.path()), QStringList{"отчет.xlsx"});

        const QString missing = dir.filePath("нет/отчет.xlsx");
        TFilePlacement file;
        QVERIFY(!file.Begin(missing, {}));
        QCOMPARE(file.Error(),
                 "Файл " + missing + " не записан: папка " + dir.filePath("нет") + " не найдена");
    }

    // The documents folder of the windows' exports: made when missing, else the home folder,
    // and the operator is told which.
    void outputFolder_data()
    {
        QTest::addColumn<QString>("folder"); // "there", "missing", "blocked" (a file on its way)
        QTest::addColumn<QString>("used");   // "folder" or "home"
        QTest::addColumn<QString>("note");
        QTest::newRow("there") << "there"
                               << "folder"
                               << "";
        QTest::newRow("missing") << "missing"
                                 << "folder"
                                 << "Папка %1 не найдена и создана.";
        QTest::newRow("cannot be made")
            << "blocked"
            << "home"
            << "Папка %1 не найдена и не создана: на месте папки находится файл. Файл сохранен "
               "в домашнюю папку %2.";
    }
    void outputFolder()
    {
        QFETCH(QString, folder);
        QFETCH(QString, used);
        QFETCH(QString, note);
        QTemporaryDir dir;
        const QString home = dir.filePath("дом");
        QVERIFY(QDir().mkdir(home));
        const TScopedEnvironment homeSetting("HOME", home);
        QString documents = dir.filePath("Документы");
        if (folder == "there") {
            QVERIFY(QDir().mkdir(documents));
        } else if (folder == "blocked") {
            QVERIFY(WriteFile(dir.filePath("файл"), "x"));
            documents = dir.filePath("файл/Документы");
        }
        QString told;
        const QString chosen = TFilePlacement::OutputFolder(documents, &told);
        QCOMPARE(chosen, used == "home" ? home : documents);
        QVERIFY(QFileInfo(chosen).isDir());
        QCOMPARE(told, note.isEmpty() ? QString() : QString(note).arg(documents, home));
    }
};

TARVELION_TEST_GUILESS_MAIN(TestFilePlacement)
#include "TestFilePlacement.moc"
