/*
 * Tests the program's start-up through TProgramStart. It covers the order in which the windows and
 * the data module are created, what an injected pause sees while the connection waits, the errors
 * for a missing, broken or newer database, the login run on first show, and the Russian locale and
 * program icon on every window. Each test builds a fresh profile under the temporary folder that
 * USERPROFILE points to and puts in it a copy of the test database, a spoiled file or nothing. It
 * then creates a TProgramStart with a recording message sink, a temporary program folder and a
 * pause callback that never really waits.
 */
#include "TDModule.h"
#include "TFormMain.h"
#include "TFormSplash.h"
#include "TLoginScript.h"
#include "TMessageRecorder.h"
#include "TProgramStart.h"
#include "TSchemaMigration.h"
#include "TTestDatabase.h"
#include "TTestMain.h"

#include <QDir>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

namespace {

// What the injected pause saw of the start while the data module waited.
struct TPauseSeen
{
    // The wait the start asked for; every row expects 5000.
    int Milliseconds = 0;
    // Read from the global ConfigData at the moment of the pause, so it shows whether the main
    // window had already filled it in; expected with a trailing slash.
    QString ProgramPath;
    // Whether config.xml already existed in the program folder when the pause ran.
    bool ConfigWritten = false;
    bool SplashVisible = false;
    QString SplashText;
};

// Remembers whether the splash window was out of the way when a message came.
class TSplashCheckingRecorder : public TMessageRecorder
{
public:
    // Set only after the TProgramStart is built; while null, each message is recorded as arriving
    // with the splash hidden.
    const TProgramStart *Start = nullptr;
    // One entry per error message, in arrival order.
    QList<bool> SplashVisible;

    void Error(const QString &AText) override
    {
        // Recorded before the base class handles the message, so the value is the splash state at
        // the moment the message came.
        SplashVisible << (Start && Start->Splash() && Start->Splash()->isVisible());
        TMessageRecorder::Error(AText);
    }
    void ErrorWithDetails(const QString &AText, const QString &ADetails) override
    {
        SplashVisible << (Start && Start->Splash() && Start->Splash()->isVisible());
        TMessageRecorder::ErrorWithDetails(AText, ADetails);
    }
};

} // namespace

// The start of the program: its order, the splash window during the connection, the login.
class TestProgramStart : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void creationOrder_data();
    void creationOrder();
    void firstShowRunsLogin();
    void russianAndOwnIconEverywhere();

private:
    // Fills the data folder of the profile: "database", "garbage" or nothing.
    void PrepareProfile(const QByteArray &AKind);

    QTemporaryDir FProfile;
    TTestDatabase FDatabase;
};

void TestProgramStart::initTestCase()
{
    // Without this, hiding or closing the last window during a test could end the application.
    QApplication::setQuitOnLastWindowClosed(false);
    QVERIFY2(FDatabase.IsValid(), qPrintable(FDatabase.Error()));
    // Redirects the profile folder, so PrepareProfile's AppData/Roaming/Tarvelio path is the one
    // the program reads.
    qputenv("USERPROFILE", FProfile.path().toLocal8Bit());
    // firstShowRunsLogin logs in as admin with this first password.
    qputenv("TARVELION_ADMIN_PASSWORD", "Start test 1");
    qputenv("TARVELION_MANAGER_PASSWORD", "Start test 2");
}

void TestProgramStart::init()
{
    // Runs before every test function and every data row; removeRecursively deletes the folder
    // itself, so it is created again.
    QDir(FProfile.path()).removeRecursively();
    QDir().mkpath(FProfile.path());
}

void TestProgramStart::PrepareProfile(const QByteArray &AKind)
{
    const QString folder = FProfile.path() + QStringLiteral("/AppData/Roaming/Tarvelio");
    QVERIFY(QDir().mkpath(folder));
    const QString target = folder + QStringLiteral("/database.fdb");
    // "database" and "newer" get a copy of the test database, "garbage" gets a text file and any
    // other kind such as "nothing" leaves the folder empty; the copy is made owner-writable so the
    // program can open it for writing.
    if (AKind == "database" || AKind == "newer") {
        QVERIFY(QFile::copy(FDatabase.Path(), target));
        QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    }
    if (AKind == "newer") {
        // Marks the copy as one schema version past TSchemaMigration::CurrentVersion, so the start
        // meets a database from a newer program.
        TDModule dm;
        QVERIFY(dm.OpenDatabase(target));
        QVERIFY(dm.SetOption(QStringLiteral("DB_VERSION"),
                             QString::number(TSchemaMigration::CurrentVersion + 1)));
    } else if (AKind == "garbage") {
        QFile file(target);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a database");
    }
}

// A row gives the profile kind, the expected number of pauses, the splash text at the last pause,
// the expected error prefix, and whether the database ends connected and the start refused.
void TestProgramStart::creationOrder_data()
{
    QTest::addColumn<QByteArray>("profile"); // what the data folder holds
    QTest::addColumn<int>("pauses");
    QTest::addColumn<QString>("lastSplash");
    QTest::addColumn<QString>("message"); // how the error starts; empty: none
    QTest::addColumn<bool>("connected");
    QTest::addColumn<bool>("refused"); // the start ends without the main window

    // A good database still gives exactly one pause, with the splash at the first of five
    // attempts, and no message.
    QTest::newRow("connects") << QByteArray("database") << 1
                              << "Подключение к базе данных…\nПопытка 1 из 5"
                              << "" << true << false;
    // With no file there is no pause at all, only the E1000 error.
    QTest::newRow("no database file") << QByteArray("nothing") << 0 << ""
                                      << "E1000" << false << false;
    // Waiting cannot mend a file that is no database: said after the first attempt.
    QTest::newRow("not a database")
        << QByteArray("garbage") << 1 << "Подключение к базе данных…\nПопытка 1 из 5"
        << "E1002" << false << false;
    // A database of a newer program is not worked on: the start stops and never logs in.
    QTest::newRow("newer schema version")
        << QByteArray("newer") << 1 << "Подключение к базе данных…\nПопытка 1 из 5"
        << "E1005" << false << true;
}

void TestProgramStart::creationOrder()
{
    QFETCH(QByteArray, profile);
    QFETCH(int, pauses);
    QFETCH(QString, lastSplash);
    QFETCH(QString, message);
    QFETCH(bool, connected);
    QFETCH(bool, refused);

    PrepareProfile(profile);
    QTemporaryDir programDir;
    TSplashCheckingRecorder messages;
    QList<TPauseSeen> seen;
    // The pause callback dereferences this, so a pause before it is set at the line after the
    // constructor would crash; pauses are expected only inside Create.
    TProgramStart *startRef = nullptr;
    TProgramOptions options;
    options.Messages = &messages;
    options.ProgramPath = programDir.path();
    // Takes a snapshot of the start at each pause and returns at once, so the test does not wait
    // 5000 ms.
    options.Pause = [&](int AMilliseconds) {
        seen << TPauseSeen{AMilliseconds, ConfigData.ProgramPath,
                           QFile::exists(programDir.filePath(QStringLiteral("config.xml"))),
                           startRef->Splash()->isVisible(), startRef->Splash()->Text()};
    };
    TProgramStart start(options);
    startRef = &start;
    messages.Start = &start;

    start.Create();

    // The full creation order: the main window first, the data module second, the login and user
    // forms last.
    QCOMPARE(
        start.CreationOrder(),
        (QStringList{"TFormMain", "TDModule", "TFormClient", "TFormRoom", "TFormService",
                     "TFormPacket", "TFormPayment", "TFormServiceSelect", "TFormClientServices",
                     "TFormClientVisits", "TFormClientPayments", "TFormClientIn", "TFormPrint",
                     "TFormClientOut", "TFormLogin", "TFormUser"}));
    QCOMPARE(seen.size(), pauses);
    for (const TPauseSeen &pause : seen) {
        QCOMPARE(pause.Milliseconds, 5000);
        // The main window came first: the data module finds the program folder filled in.
        QCOMPARE(pause.ProgramPath, programDir.path() + QLatin1Char('/'));
        QVERIFY(pause.ConfigWritten);
        QVERIFY(pause.SplashVisible);
    }
    // constLast is only safe when at least one pause was seen.
    if (pauses > 0)
        QCOMPARE(seen.constLast().SplashText, lastSplash);
    // The day's archive is made only of a database that opened.
    QCOMPARE(QDir(programDir.filePath(QStringLiteral("backup"))).exists(), connected);
    // In every row the splash is gone once Create returns.
    QVERIFY(!start.Splash()->isVisible());
    QCOMPARE(start.DModule()->IsConnected(), connected);
    QCOMPARE(start.IsRefused(), refused);
    if (message.isEmpty()) {
        QVERIFY(messages.Messages().isEmpty());
    } else {
        QCOMPARE(messages.Count(QStringLiteral("error")), 1);
        QVERIFY(messages.Texts().constFirst().startsWith(message));
        // Exactly one recorded error, and it came after the splash had been hidden.
        QCOMPARE(messages.SplashVisible, QList<bool>{false});
    }
    // Nothing is shown before the main window.
    QVERIFY(!start.FormMain()->isVisible());
    QVERIFY(!start.FormMain()->FormLogin()->isVisible());
}

// Show must run the login once, and a successful admin login must show the main window with that
// user's name and the user list action.
void TestProgramStart::firstShowRunsLogin()
{
    PrepareProfile("database");
    QTemporaryDir programDir;
    TMessageRecorder messages;
    TProgramStart start(TProgramOptions{&messages, programDir.path(), [](int) {
                                        }});
    start.Create();
    QVERIFY(start.DModule()->IsConnected());
    TLoginScript script(start.FormMain()->FormLogin(),
                        {{QStringLiteral("admin"), QStringLiteral("Start test 1")}});

    start.Show();
    // Delivers the events that Show posted to the main window; the login checked below depends on
    // them being processed.
    QCoreApplication::sendPostedEvents(start.FormMain());

    QCOMPARE(script.SeenLogins.size(), 1);
    QVERIFY(CurrentUser.Id > 0);
    // Role 1 is the admin role this test expects; the visible ActionUserList below goes with it.
    QCOMPARE(CurrentUser.Role, 1);
    QVERIFY(start.FormMain()->isVisible());
    const auto *status = start.FormMain()->findChild<QLabel *>(QStringLiteral("StatusPanelUser"));
    QCOMPARE(status->text(),
             PersonName(CurrentUser.LastName, CurrentUser.FirstName, CurrentUser.MiddleName));
    QVERIFY(start.FormMain()->findChild<QAction *>(QStringLiteral("ActionUserList"))->isVisible());
    QVERIFY(messages.Messages().isEmpty());
}

void TestProgramStart::russianAndOwnIconEverywhere()
{
    // Resets the locale and the window icon first, so only Create can have set them to Russian and
    // the program's icon.
    QLocale::setDefault(QLocale::c());
    QApplication::setWindowIcon(QIcon());
    // No database, so the test also covers windows created when the connection fails.
    PrepareProfile("nothing");
    QTemporaryDir programDir;
    TMessageRecorder messages;
    TProgramStart start(TProgramOptions{&messages, programDir.path(), [](int) {
                                        }});
    start.Create();

    QCOMPARE(QLocale().language(), QLocale::Russian);
    QCOMPARE(start.FormMain()->locale().language(), QLocale::Russian);
    // The program's own picture, not the toolkit's logo, on the main window and every dialog.
    QVERIFY(QFile::exists(QStringLiteral(":/icons/tarvelion.svg")));
    // The reference picture: the program icon rendered at 48 by 48.
    const QImage own = TProgramStart::ProgramIcon().pixmap(48, 48).toImage();
    QVERIFY(!own.isNull());
    QCOMPARE(QApplication::windowIcon().pixmap(48, 48).toImage(), own);
    // The main window, the splash and each QDialog child of the main window; more than five are
    // required so that dialogs are really checked.
    QList<QWidget *> windows{start.FormMain(), start.Splash()};
    for (QDialog *dialog : start.FormMain()->findChildren<QDialog *>())
        windows << dialog;
    QVERIFY(windows.size() > 5);
    for (QWidget *window : std::as_const(windows))
        QVERIFY2(window->windowIcon().pixmap(48, 48).toImage() == own,
                 window->metaObject()->className());
}

TARVELION_TEST_MAIN(TestProgramStart)
#include "TestProgramStart.moc"
