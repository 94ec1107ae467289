/*
 * Checks PrivateLockFolder, which picks the engine's lock folder from an optional runtime folder,
 * a temporary folder and the effective user id. Each data row starts from a fresh QTemporaryDir
 * with run and tmp subfolders. It may first occupy the per-user name tarvelion-<uid> under tmp
 * with a folder, a link, a file or a folder owned by someone else, and it names which place the
 * result must be. Whatever is chosen, the result must be a real directory, not a link, owned by
 * the user and with mode 0700.
 */
#include "TEngineEnvironment.h"
#include "TTestMain.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Gives the permission bits of the path itself rather than of a link's target, since lstat does
// not follow links, and -1 when the path cannot be examined.
int Mode(const QString &APath)
{
    struct stat info
    {
    };
    if (lstat(QFile::encodeName(APath).constData(), &info) != 0)
        return -1;
    return int(info.st_mode & 0777);
}

} // namespace

// The engine's lock folder: private to the user, under a name nobody else could take first.
class TestEngineEnvironment : public QObject
{
    Q_OBJECT

private slots:
    void lockFolder_data()
    {
        QTest::addColumn<QString>("runtime");  // "private", "open" or "" (none)
        QTest::addColumn<QString>("squatter"); // what waits in the temporary folder
        QTest::addColumn<QString>("expected"); // "runtime", "temp" or "other"
        QTest::newRow("private runtime folder") << "private"
                                                << ""
                                                << "runtime";
        QTest::newRow("no runtime folder") << ""
                                           << ""
                                           << "temp";
        QTest::newRow("runtime folder others may enter") << "open"
                                                         << ""
                                                         << "temp";
        QTest::newRow("our own private folder there") << ""
                                                      << "own"
                                                      << "temp";
        QTest::newRow("our own open folder there") << ""
                                                   << "open"
                                                   << "temp";
        QTest::newRow("link there") << ""
                                    << "link"
                                    << "other";
        QTest::newRow("file there") << ""
                                    << "file"
                                    << "other";
        // Handing a folder to uid 65534 with chown needs root, so this row is added only when the
        // test runs as root.
        if (geteuid() == 0)
            QTest::newRow("another user's folder there") << ""
                                                         << "foreign"
                                                         << "other";
    }
    void lockFolder()
    {
        QFETCH(QString, runtime);
        QFETCH(QString, squatter);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        const QString runtimeDir = dir.filePath(QStringLiteral("run"));
        const QString tempDir = dir.filePath(QStringLiteral("tmp"));
        QVERIFY(QDir().mkpath(runtimeDir) && QDir().mkpath(tempDir));
        // Qt's flags 0x7755 mean mode 0755, open to group and others, and 0x7700 mean 0700. The
        // folder is made even for the empty runtime column, but then it is not passed below.
        QVERIFY(QFile::setPermissions(runtimeDir, runtime == QLatin1String("open")
                                                      ? QFile::Permissions(0x7755)
                                                      : QFile::Permissions(0x7700)));
        const uid_t uid = geteuid();
        const QString named = tempDir + QStringLiteral("/tarvelion-") + QString::number(uid);
        const QByteArray namedPath = QFile::encodeName(named);
        if (squatter == QLatin1String("own")) {
            QCOMPARE(mkdir(namedPath.constData(), 0700), 0);
        } else if (squatter == QLatin1String("open")) {
            // mkdir's mode is reduced by the umask, so chmod afterwards makes the folder really
            // 0777. The row still expects this same name back, with mode 0700 by the end.
            QCOMPARE(mkdir(namedPath.constData(), 0777), 0);
            QCOMPARE(chmod(namedPath.constData(), 0777), 0);
        } else if (squatter == QLatin1String("link")) {
            QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("elsewhere"))));
            QCOMPARE(
                symlink(QFile::encodeName(dir.filePath(QStringLiteral("elsewhere"))).constData(),
                        namedPath.constData()),
                0);
        } else if (squatter == QLatin1String("file")) {
            QFile file(named);
            QVERIFY(file.open(QIODevice::WriteOnly));
        } else if (squatter == QLatin1String("foreign")) {
            QCOMPARE(mkdir(namedPath.constData(), 0700), 0);
            QCOMPARE(chown(namedPath.constData(), 65534, 65534), 0);
        }

        // An empty runtime column passes a null QString in place of a runtime folder.
        const QString folder
            = PrivateLockFolder(runtime.isEmpty() ? QString() : runtimeDir, tempDir, uid);

        QVERIFY(!folder.isEmpty());
        // A private runtime folder wins; otherwise the per-user name under tmp is used. When that
        // name is held by a link, a file or a foreign folder, the result must be a different path
        // that begins with the held name.
        if (expected == QLatin1String("runtime"))
            QCOMPARE(folder, runtimeDir + QStringLiteral("/tarvelion-firebird"));
        else if (expected == QLatin1String("temp"))
            QCOMPARE(folder, named);
        else
            QVERIFY(folder != named && folder.startsWith(named));
        QCOMPARE(Mode(folder), 0700);
        struct stat info
        {
        };
        QCOMPARE(lstat(QFile::encodeName(folder).constData(), &info), 0);
        // S_ISDIR on lstat's result rejects a symbolic link even when it points at a directory.
        QVERIFY(S_ISDIR(info.st_mode));
        QCOMPARE(info.st_uid, uid);
    }
};

TARVELION_TEST_GUILESS_MAIN(TestEngineEnvironment)
#include "TestEngineEnvironment.moc"
