/*
 * Exercises the front-desk main window with Qt Test: each private slot is one case, and each
 * data-driven case pairs a _data method that builds rows with a body that fetches them. Most cases
 * build a TShell, which opens the test database through F.Db and F.Dm and then calls Build. They
 * drive the window by triggering its QActions, then read back labels, action states, MDI
 * sub-windows and the messages recorded in F.Messages or a local TMessageRecorder. State shared
 * with the window lives in the globals CurrentUser, CurrentClient and ConfigData and in
 * TTestListWindow's static counters, so init resets them before every case. The config cases
 * construct TFormMain directly over temporary folders and environment variables instead of the
 * shell.
 */
#include "TDModule.h"
#include "TDbError.h"
#include "TFormKiosk.h"
#include "TFormLogin.h"
#include "TFormMain.h"
#include "TFrontDeskShell.h"
#include "TLoginScript.h"
#include "TMessageRecorder.h"
#include "TNavigationPane.h"
#include "TReadOnlyFolder.h"
#include "TScopedEnvironment.h"
#include "TTestDatabase.h"
#include "TTestMain.h"
#include "TUserRows.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <memory>

#include <sys/stat.h>

namespace {

// The main window over a fresh database without rows, with its dialogs, as the program puts
// it together; not shown yet, nobody logged in.
struct TShell : TFrontDeskShell
{
    // With AConnect false the database is left unopened, so a case can see how the window behaves
    // when opening it failed; Build runs in both cases, so the window and its dialogs exist even
    // without a connection.
    explicit TShell(bool AConnect = true)
    {
        if (AConnect)
            F.Db.Open(F.Dm);
        Build();
    }

    // Reads the status-bar label named StatusPanelUser. After SetNewCurrentUser it holds the
    // operator's full name, or a placeholder when the user's Id is 0. Before the first
    // SetNewCurrentUser it is empty.
    QString StatusUser() const
    {
        return FormMain->findChild<QLabel *>(QStringLiteral("StatusPanelUser"))->text();
    }
    // Inserts an active user with the given login, password and role and a fixed three-part name,
    // and returns what TUserRows::Insert returns; callers treat a value above zero as the new
    // row's id. The status-bar checks after a login compare against this fixed name.
    int AddUser(const QString &ALogin, const QString &APassword, int ARole)
    {
        TUser user;
        user.Login = ALogin;
        user.Password = APassword;
        user.Role = ARole;
        user.LastName = QStringLiteral("Орлова");
        user.FirstName = QStringLiteral("Вера");
        user.MiddleName = QStringLiteral("Игоревна");
        user.IsActive = true;
        return TUserRows::Insert(F.Dm, user);
    }
};

// A list window of the tests: counts how often it was made and refreshed; its line edit
// stands for a filter the operator typed.
class TTestListWindow : public QWidget
{
public:
    // Shared by every instance and reset by init; listWindowBroughtToFront compares it across
    // triggers to tell a reused window from a newly made one.
    static inline int Created = 0;
    // Counts RefreshTable calls. RefreshListWindow on an open window raises it by one, and on a
    // closed window leaves it unchanged.
    static inline int Refreshed = 0;

    // The line edit is a child of the window, so it goes away with it; editActionsOnFocusedField
    // finds it by its object name, and listWindowBroughtToFront finds it by type.
    TTestListWindow()
    {
        ++Created;
        auto *edit = new QLineEdit(this);
        edit->setObjectName(QStringLiteral("editSample"));
    }
    void RefreshTable() { ++Refreshed; }
};

// Turns a menu into one comparable list: each action's caption, with "-" for each separator. For
// example, an edit menu of four items, a separator and one more item gives five captions and one
// "-".
QStringList MenuItems(const QMenu *AMenu)
{
    QStringList items;
    for (const QAction *action : AMenu->actions())
        items << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return items;
}

} // namespace

// Qt Test runs each private slot as a case. A slot named X_data supplies the rows for X,
// initTestCase runs once before all cases, and init runs before each one.
class TestFormMain : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void configFile_data();
    void configFile();
    void configFileUnwritable();
    void configFileInUserFolder_data();
    void configFileInUserFolder();
    void configFileSetAside_data();
    void configFileSetAside();
    void clientActions_data();
    void clientActions();
    void refreshCurrentClient();
    void birthdayInClientBox_data();
    void birthdayInClientBox();
    void printCardWithoutClient();
    void actionList();
    void menus();
    void toolBarsAndNavigation();
    void usersListForAdministratorOnly_data();
    void usersListForAdministratorOnly();
    void loginLoop();
    void loginCancelClosesWindow();
    void kioskOperatorGetsTheKiosk_data();
    void kioskOperatorGetsTheKiosk();
    void loginLookupFailureAsksAgain();
    void loginKeepsNoPassword();
    void loginFieldHoldsNoMoreThanALogin();
    void listWindowBroughtToFront();
    void actionErrorShownAndProgramGoesOn();
    void editActionsOnFocusedField();
};

void TestFormMain::initTestCase()
{
    // Closing the main window ends the program; here it must only end the case.
    QApplication::setQuitOnLastWindowClosed(false);
    QString error;
    // A failure here stops the run before any case, and QVERIFY2 prints the error text that
    // PristinePath filled in.
    QVERIFY2(!TTestDatabase::PristinePath(&error).isEmpty(), qPrintable(error));
}

void TestFormMain::init()
{
    // The login writes CurrentUser, and RefreshCurrentClient writes CurrentClient, so both globals
    // must start empty or a case would see the previous case's operator or client.
    CurrentUser = TUser();
    CurrentClient = TClient();
    // The chained assignment zeroes both counters at once.
    TTestListWindow::Created = TTestListWindow::Refreshed = 0;
}

// Four starts: no file, where the window writes the skeleton with CRLF line ends; the skeleton
// itself and a hand-edited file, each kept byte for byte; and a malformed file, also kept. In the
// malformed case the parse yields no root element, so the expected tag name is empty.
void TestFormMain::configFile_data()
{
    QTest::addColumn<QByteArray>("existing"); // null: no file yet
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<QString>("root");

    const QByteArray skeleton("<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n<config>\r\n"
                              "</config>\r\n");
    const QByteArray edited("<?xml version=\"1.0\"?>\n<config><desk n=\"2\"/></config>\n");
    const QByteArray malformed("<config><unclosed></config");
    QTest::newRow("first start") << QByteArray() << skeleton << "config";
    QTest::newRow("later start") << skeleton << skeleton << "config";
    QTest::newRow("edited by hand") << edited << edited << "config";
    QTest::newRow("malformed") << malformed << malformed << "";
}

void TestFormMain::configFile()
{
    QFETCH(QByteArray, existing);
    QFETCH(QByteArray, expected);
    QFETCH(QString, root);

    TMessageRecorder messages;
    QTemporaryDir folder;
    const QString fileName = folder.filePath(QStringLiteral("config.xml"));
    // isNull rather than isEmpty picks out the first-start row; every other row writes its bytes
    // before the window is built.
    if (!existing.isNull()) {
        QFile file(fileName);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(existing);
    }

    // The second argument is the program's folder. Constructing the window reads or creates
    // config.xml and fills the global ConfigData, so the checks below read ConfigData rather than
    // the window.
    TFormMain formMain(messages, folder.path());

    // ProgramPath keeps a trailing slash. When the program's folder can be written, the config
    // file's folder is that same path.
    QCOMPARE(ConfigData.ProgramPath, folder.path() + QLatin1Char('/'));
    QCOMPARE(ConfigData.XMLConfigFileName, QStringLiteral("config.xml"));
    QCOMPARE(ConfigData.XMLConfigFilePath, ConfigData.ProgramPath);
    QFile file(fileName);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // A byte comparison shows the window neither rewrites an existing file nor reformats the
    // skeleton it creates.
    QCOMPARE(file.readAll(), expected);
    QCOMPARE(formMain.XMLDocumentCfg().documentElement().tagName(), root);
    // Even the malformed row raises no message: a file that fails to parse is kept, not reported.
    QVERIFY(messages.Messages().isEmpty());
}

void TestFormMain::configFileUnwritable()
{
    TMessageRecorder messages;
    QTemporaryDir folder;
    // This folder is never created, so config.xml cannot be put in the program's folder.
    const QString missing = folder.filePath(QStringLiteral("missing"));
    // Neither the program's folder nor the user's settings folder can be written.
    const QString configHomePath = folder.filePath(QStringLiteral("settings"));
    QVERIFY(QDir().mkpath(configHomePath));
    // IsValid false means this user can still write the folder despite the permission change; the
    // case would then prove nothing, so it is skipped.
    TReadOnlyFolder readOnly(configHomePath);
    if (!readOnly.IsValid())
        QSKIP("the settings folder stays writable for this user");
    // Points the settings-folder lookup at the read-only folder for the lifetime of this object,
    // so both places the window could write to are closed.
    TScopedEnvironment configHome("XDG_CONFIG_HOME", configHomePath);

    TFormMain formMain(messages, missing);

    // Exactly one error names the file, and nothing is created. The title check shows the window
    // is still built after the failed write.
    QCOMPARE(messages.Count(QStringLiteral("error")), 1);
    QVERIFY(messages.Texts().constFirst().contains(QStringLiteral("config.xml")));
    QVERIFY(!QFile::exists(missing + QStringLiteral("/config.xml")));
    QCOMPARE(formMain.windowTitle(), QStringLiteral("Управление фитнес-центром"));
}

void TestFormMain::configFileInUserFolder_data()
{
    QTest::addColumn<bool>("configHomeSet");
    QTest::addColumn<QString>("expectedFolder"); // under the test's home folder
    // Folders are relative to the temporary home: with XDG_CONFIG_HOME set to home/settings the
    // file lands under it, and without it under home/.config, each time in a program-named
    // subfolder.
    QTest::newRow("XDG_CONFIG_HOME") << true << "settings/tarvelion/";
    QTest::newRow("default") << false << ".config/tarvelion/";
}

// An installed program's folder cannot be written: config.xml is the user's own then.
void TestFormMain::configFileInUserFolder()
{
    QFETCH(bool, configHomeSet);
    QFETCH(QString, expectedFolder);
    QTemporaryDir programDir;
    QTemporaryDir home;
    // Makes the program's folder read-only, as an installed program's would be, so the window must
    // fall back to the user's settings folder.
    TReadOnlyFolder readOnly(programDir.path());
    if (!readOnly.IsValid())
        QSKIP("the program's folder stays writable for this user");
    // Redirects HOME so that the default row lands inside the temporary home and the real user's
    // settings are never touched.
    TScopedEnvironment homeVariable("HOME", home.path());
    TScopedEnvironment configHome(
        "XDG_CONFIG_HOME", configHomeSet ? home.filePath(QStringLiteral("settings")) : QString());
    TMessageRecorder messages;

    TFormMain formMain(messages, programDir.path());

    // On failure, the recorded texts are joined one per line into the test output.
    QVERIFY2(messages.Messages().isEmpty(), qPrintable(messages.Texts().join('\n')));
    QCOMPARE(ConfigData.ProgramPath, programDir.path() + QLatin1Char('/'));
    QCOMPARE(ConfigData.XMLConfigFilePath, home.path() + QLatin1Char('/') + expectedFolder);
    QFile file(ConfigData.XMLConfigFilePath + QStringLiteral("config.xml"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll().startsWith("<?xml"));
    QCOMPARE(formMain.XMLDocumentCfg().documentElement().tagName(), QStringLiteral("config"));
    // The read-only program folder stays empty: the window wrote nothing there, not even a
    // temporary file.
    QVERIFY(QDir(programDir.path()).isEmpty());
}

void TestFormMain::configFileSetAside_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    // Three kinds of config.xml the window refuses to read, each with the reason that ends the
    // warning. The pipe and the folder share the same "not a regular file" reason.
    QTest::newRow("larger than 1 MB") << "large"
                                      << "он больше 1 МБ.";
    QTest::newRow("named pipe") << "pipe"
                                << "это не обычный файл.";
    QTest::newRow("folder") << "folder"
                            << "это не обычный файл.";
}

// A config.xml that could hang the start or fill the memory is not read, only named.
void TestFormMain::configFileSetAside()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    TMessageRecorder messages;
    QTemporaryDir folder;
    const QString fileName = folder.filePath(QStringLiteral("config.xml"));
    if (kind == QLatin1String("large")) {
        QFile file(fileName);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("<config>");
        // The padding alone is 1048576 bytes, and the two tags add 8 + 9 = 17, so the file is just
        // past one mebibyte.
        file.write(QByteArray(1024 * 1024, ' '));
        file.write("</config>");
    } else if (kind == QLatin1String("pipe")) {
        // Nobody writes into it: reading it would wait for ever.
        QCOMPARE(mkfifo(QFile::encodeName(fileName).constData(), 0600), 0);
    } else {
        // A directory is created under the name config.xml, so the path exists but is not a file.
        QVERIFY(QDir().mkpath(fileName));
    }
    // The size is taken before the start, so the check at the end can show the file was neither
    // written nor truncated.
    const qint64 size = QFileInfo(fileName).size();

    TFormMain formMain(messages, folder.path());

    // The whole message list must be this single text: the fixed prefix, the path with native
    // separators, and the row's reason.
    QCOMPARE(
        messages.Texts(),
        QStringList{
            QStringLiteral("Файл настроек %1 не прочитан: ").arg(QDir::toNativeSeparators(fileName))
            + reason});
    QCOMPARE(messages.Count(QStringLiteral("warning")), 1);
    // Unlike the malformed row of configFile, the document here is never parsed at all and stays
    // null.
    QVERIFY(formMain.XMLDocumentCfg().isNull());
    // Set aside as it is.
    QCOMPARE(QFileInfo(fileName).size(), size);
}

void TestFormMain::clientActions_data()
{
    // Rules the rows trace: id 0 means no client, so the label shows a disabled placeholder and
    // all four client actions are off. An inactive client shows its name but keeps entry, exit and
    // payment off. Buying needs an active client with a balance strictly above zero, so -1 and 0
    // kopecks keep it off and 1 kopeck turns it on.
    QTest::addColumn<int>("id");
    QTest::addColumn<bool>("active");
    QTest::addColumn<qint64>("kopecks");
    QTest::addColumn<QString>("lastName");
    QTest::addColumn<QString>("label");
    QTest::addColumn<bool>("labelEnabled");
    QTest::addColumn<bool>("inOutPay"); // Вход клиента, Выход клиента, Новая оплата
    QTest::addColumn<bool>("buy");

    // The label joins last, first and middle name with single spaces. The empty-names row shows
    // that no names give an empty but enabled label.
    const QString name = QStringLiteral("Петров Иван Сергеевич");
    QTest::newRow("no client") << 0 << true << qint64(500) << "Петров"
                               << "Клиент не выбран" << false << false << false;
    QTest::newRow("inactive") << 7 << false << qint64(500) << "Петров" << name << true << false
                              << false;
    QTest::newRow("active, below 0")
        << 7 << true << qint64(-1) << "Петров" << name << true << true << false;
    QTest::newRow("active, at 0") << 7 << true << qint64(0) << "Петров" << name << true << true
                                  << false;
    QTest::newRow("active, above 0")
        << 7 << true << qint64(1) << "Петров" << name << true << true << true;
    QTest::newRow("empty names") << 7 << true << qint64(100) << ""
                                 << "" << true << true << true;
}

void TestFormMain::clientActions()
{
    QFETCH(int, id);
    QFETCH(bool, active);
    QFETCH(qint64, kopecks);
    QFETCH(QString, lastName);
    QFETCH(QString, label);
    QFETCH(bool, labelEnabled);
    QFETCH(bool, inOutPay);
    QFETCH(bool, buy);

    TShell shell;
    // The box shows the previous client until the new one is set.
    CurrentClient.Id = 3;
    CurrentClient.IsActive = true;
    CurrentClient.Summa = TMoney::FromKopecks(100);
    CurrentClient.LastName = QStringLiteral("Прежний");
    shell.FormMain->SetNewCurrentClient(CurrentClient);

    // Starting from a default-constructed TClient keeps the previous client's fields from leaking
    // into this row.
    CurrentClient = TClient();
    CurrentClient.Id = id;
    CurrentClient.IsActive = active;
    CurrentClient.Summa = TMoney::FromKopecks(kopecks);
    // With an empty lastName all three names stay empty, which gives the empty-label row.
    if (!lastName.isEmpty()) {
        CurrentClient.LastName = lastName;
        CurrentClient.FirstName = QStringLiteral("Иван");
        CurrentClient.MiddleName = QStringLiteral("Сергеевич");
    }
    shell.FormMain->SetNewCurrentClient(CurrentClient);

    const auto *box = shell.FormMain->findChild<QLabel *>(QStringLiteral("LabelClientSelected"));
    QCOMPARE(box->text(), label);
    QCOMPARE(box->isEnabled(), labelEnabled);
    QCOMPARE(shell.Action("ActionClientIn")->isEnabled(), inOutPay);
    QCOMPARE(shell.Action("ActionClientOut")->isEnabled(), inOutPay);
    QCOMPARE(shell.Action("ActionPaymentNew")->isEnabled(), inOutPay);
    QCOMPARE(shell.Action("ActionClientBuyService")->isEnabled(), buy);
    // Print card stays enabled even with no client; printCardWithoutClient shows the action then
    // answers with a warning instead.
    QVERIFY(shell.Action("ActionClientPrintCard")->isEnabled());
    // The navigation pane's links follow their actions.
    TNavigationPane *pane = shell.FormMain->NavigationPane();
    // Group 0 is the clients group, as toolBarsAndNavigation lists, so its link buttons must take
    // their enabled state from the same actions.
    QCOMPARE(pane->LinkButton(0, shell.Action("ActionClientIn"))->isEnabled(), inOutPay);
    QVERIFY(pane->LinkButton(0, shell.Action("ActionClientPrintCard"))->isEnabled());
}

void TestFormMain::refreshCurrentClient()
{
    TShell shell;
    QVERIFY(shell.F.Dm.IsConnected());
    TClient client;
    client.LastName = QStringLiteral("Сидорова");
    client.FirstName = QStringLiteral("Анна");
    client.IsActive = true;
    const int id = shell.F.Dm.AddClient(&client);
    QVERIFY(id > 0);
    // The client is reread through GetClientById so that CurrentClient holds the stored values; a
    // new client has no payments, so buying starts disabled.
    CurrentClient = shell.F.Dm.GetClientById(id);
    shell.FormMain->SetNewCurrentClient(CurrentClient);
    QVERIFY(!shell.Action("ActionClientBuyService")->isEnabled());

    TPayment payment;
    payment.ClientId = id;
    payment.Summa = TMoney::FromKopecks(150000);
    QVERIFY(shell.F.Dm.AddPayment(&payment) > 0);
    // RefreshCurrentClient rereads the client and writes the new balance into the global
    // CurrentClient. The 150000-kopeck payment becomes its Summa and enables buying.
    shell.FormMain->RefreshCurrentClient();

    QCOMPARE(CurrentClient.Summa, TMoney::FromKopecks(150000));
    QVERIFY(shell.Action("ActionClientBuyService")->isEnabled());
    // The name shows only two parts because no middle name was stored.
    QCOMPARE(shell.FormMain->findChild<QLabel *>(QStringLiteral("LabelClientSelected"))->text(),
             QStringLiteral("Сидорова Анна"));
}

void TestFormMain::birthdayInClientBox_data()
{
    // The notice shows only when the birthday's day and month match the clock's date. A null date
    // and the 1900 stored-empty value never show; the latter matches day and month but still
    // counts as no birthday. A leap-day birthday shows on the last day of February in a common
    // year, but not on the 28th of a leap year.
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QDate>("birthday");
    QTest::addColumn<bool>("shown");
    QTest::newRow("today") << QDate(2026, 12, 13) << QDate(1990, 12, 13) << true;
    QTest::newRow("yesterday") << QDate(2026, 12, 13) << QDate(1990, 12, 12) << false;
    QTest::newRow("tomorrow") << QDate(2026, 12, 13) << QDate(1990, 12, 14) << false;
    QTest::newRow("none") << QDate(2026, 12, 13) << QDate() << false;
    QTest::newRow("stored empty") << QDate(2026, 1, 1) << QDate(1900, 1, 1) << false;
    QTest::newRow("29 February, common year") << QDate(2027, 2, 28) << QDate(2000, 2, 29) << true;
    QTest::newRow("29 February, leap year") << QDate(2028, 2, 28) << QDate(2000, 2, 29) << false;
}

void TestFormMain::birthdayInClientBox()
{
    QFETCH(QDate, today);
    QFETCH(QDate, birthday);
    QFETCH(bool, shown);
    TShell shell;
    // The fixed clock makes the result depend on the row's date, not on the day the test runs.
    shell.F.Dm.SetClock([today] { return QDateTime(today, QTime(9, 0)); });
    // Showing the window is needed because isVisible is false for any child of a hidden window,
    // whatever the notice's own state.
    shell.FormMain->show();
    CurrentClient = TClient();
    CurrentClient.Id = 5;
    CurrentClient.IsActive = true;
    CurrentClient.LastName = QStringLiteral("Именинникова");
    CurrentClient.Bithday = birthday;
    shell.FormMain->SetNewCurrentClient(CurrentClient);
    const auto *notice = shell.FormMain->findChild<QLabel *>(QStringLiteral("LabelClientBirthday"));
    QCOMPARE(notice->isVisible(), shown);
    // The text and tooltip are set in every row; only the visibility changes.
    QCOMPARE(notice->text(), QStringLiteral("ДР"));
    QCOMPARE(notice->toolTip(), QStringLiteral("У клиента сегодня день рождения"));
    // The name stays as it is; no client, no notice.
    QCOMPARE(shell.FormMain->findChild<QLabel *>(QStringLiteral("LabelClientSelected"))->text(),
             QStringLiteral("Именинникова"));
    CurrentClient = TClient();
    // A default TClient clears the notice again even after a birthday was shown.
    shell.FormMain->SetNewCurrentClient(CurrentClient);
    QVERIFY(!notice->isVisible());
}

void TestFormMain::printCardWithoutClient()
{
    TShell shell;
    // With no current client the action is enabled but answers with exactly one warning and
    // nothing else.
    shell.Action("ActionClientPrintCard")->trigger();
    QCOMPARE(shell.F.Messages.Count(QStringLiteral("warning")), 1);
    QCOMPARE(shell.F.Messages.Texts(), QStringList{QStringLiteral("Клиент не выбран!")});
}

void TestFormMain::actionList()
{
    TShell shell;
    QStringList names;
    QStringList captions;
    // ActionManagerMain yields the actions in a fixed order that this exact list pins down, so
    // adding or moving an action means updating it. Actions reached only from menus or the
    // navigation pane, such as ActionClientsInside, are not in it.
    for (const QAction *action : shell.FormMain->ActionManagerMain()) {
        names << action->objectName();
        captions << action->text();
    }
    QCOMPARE(names, (QStringList{"ActionClientsList",
                                 "ActionServicesList",
                                 "ActionPacketsList",
                                 "ActionRoomsList",
                                 "ActionOrdersList",
                                 "ActionPaymentsList",
                                 "ActionClientNew",
                                 "ActionFileExit",
                                 "EditCopy1",
                                 "EditCut1",
                                 "EditPaste1",
                                 "EditDelete1",
                                 "EditUndo1",
                                 "WindowCascade1",
                                 "WindowTileHorizontal1",
                                 "WindowTileVertical1",
                                 "WindowArrange1",
                                 "WindowMinimizeAll1",
                                 "WindowClose1",
                                 "ActionRoomNew",
                                 "ActionServiceNew",
                                 "ActionPacketNew",
                                 "ActionClientIn",
                                 "ActionClientOut",
                                 "ActionPaymentNew",
                                 "ActionClientBuyService",
                                 "ActionClientPrintCard",
                                 "ActionUserLogin",
                                 "ActionUserList",
                                 "ActionActionLog",
                                 "ActionReportService"}));
    // Positions 29 and 30 are the last two entries, ActionActionLog and ActionReportService.
    QCOMPARE(captions.at(29), QStringLiteral("Журнал действий"));
    QCOMPARE(captions.at(30), QStringLiteral("Отчет об использовании услуг"));
    QCOMPARE(shell.Action("ActionClientIn")->toolTip(),
             QStringLiteral("Регистрация входа клиента и начала оказания услуг"));
    QCOMPARE(shell.Action("ActionClientIn")->property("category").toString(),
             QStringLiteral("Клиенты"));
    QCOMPARE(shell.Action("EditDelete1")->shortcut(), QKeySequence(Qt::Key_Delete));
    QCOMPARE(shell.Action("EditUndo1")->shortcut(), QKeySequence(QStringLiteral("Ctrl+Z")));
    // Every action must carry an icon; a failure names the action without one.
    for (const QAction *action : shell.FormMain->ActionManagerMain())
        QVERIFY2(!action->icon().isNull(), qPrintable(action->objectName()));
    QCOMPARE(shell.FormMain->windowTitle(), QStringLiteral("Управление фитнес-центром"));
}

void TestFormMain::menus()
{
    TShell shell;
    const QMenuBar *bar = shell.FormMain->menuBar();
    QStringList titles;
    QList<QStringList> items;
    // Each top-level action's menu is flattened with MenuItems, so items.at(i) lines up with
    // titles.at(i).
    for (const QAction *top : bar->actions()) {
        titles << top->text();
        items << MenuItems(top->menu());
    }
    QCOMPARE(titles, (QStringList{"Файл", "Правка", "Клиенты", "Услуги", "Оплаты", "Отчеты",
                                  "Настройка", "Окно", "Справка"}));
    QCOMPARE(items.at(0), QStringList{"Выход"});
    QCOMPARE(items.at(1),
             (QStringList{"Копировать", "Вырезать", "Вставить", "Удалить", "-", "Отменить"}));
    QCOMPARE(items.at(2),
             (QStringList{"Вход клиента", "Выход клиента", "-", "Новый клиент", "Список клиентов",
                          "Сейчас в клубе", "-", "Печать пропуска", "Заморозить абонементы…"}));
    QCOMPARE(items.at(3), (QStringList{"Список услуг", "Список пакетов услуг"}));
    QCOMPARE(items.at(4), (QStringList{"Список платежей", "Новая оплата"}));
    QCOMPARE(items.at(5), (QStringList{"Отчет о пользовании услугами", "Обзор"}));
    QCOMPARE(items.at(6), (QStringList{"Список залов", "Список пользователей", "Журнал действий"}));
    QCOMPARE(items.at(7), (QStringList{"Каскадом", "Горизонтально", "Вертикально", "Упорядочить",
                                       "Свернуть все", "Закрыть окно"}));
    QCOMPARE(items.at(8), QStringList{"О программе"});

    // The items are the actions themselves; the report item runs the report action.
    QCOMPARE(bar->actions().at(2)->menu()->actions().at(0), shell.Action("ActionClientIn"));
    // The report item's caption differs from ActionReportService's own text, so it is a separate
    // action. The spy shows that triggering it triggers the report action exactly once.
    QAction *reportItem = bar->actions().at(5)->menu()->actions().at(0);
    QSignalSpy reportRuns(shell.Action("ActionReportService"), &QAction::triggered);
    reportItem->trigger();
    QCOMPARE(reportRuns.count(), 1);
    // It opens the report window; closed again, no child window remains.
    QMdiArea *mdi = shell.FormMain->MdiArea();
    // Exactly one sub-window opens, and its widget carries the menu item's caption as its title.
    QCOMPARE(mdi->subWindowList().size(), 1);
    QCOMPARE(mdi->subWindowList().first()->widget()->windowTitle(),
             QStringLiteral("Отчет о пользовании услугами"));
    QVERIFY(shell.FormMain->ListWindow(shell.Action("ActionReportService")));
    mdi->closeAllSubWindows();
    // QTRY_VERIFY keeps processing events until the reference clears, since it clears only once
    // the closed window is gone.
    QTRY_VERIFY(!shell.FormMain->ListWindow(shell.Action("ActionReportService")));
    // Disabling the report action disables the menu item as well, so the item follows the action's
    // state.
    shell.Action("ActionReportService")->setEnabled(false);
    QVERIFY(!reportItem->isEnabled());

    // The window actions wait for a child window.
    for (const QAction *action : bar->actions().at(7)->menu()->actions())
        QVERIFY(!action->isEnabled());
}

void TestFormMain::toolBarsAndNavigation()
{
    TShell shell;
    const QList<QToolBar *> toolBars = shell.FormMain->findChildren<QToolBar *>();
    // Exactly three toolbars, checked in the order findChildren returns them.
    QCOMPARE(toolBars.size(), 3);
    const QList<QStringList> expected
        = {{"ActionClientsList", "ActionClientNew"},
           {"ActionClientIn", "ActionClientOut", "-", "ActionPaymentNew", "ActionClientBuyService",
            "-", "", "", ""},
           {"ActionServicesList", "ActionPacketsList"}};
    for (int i = 0; i < toolBars.size(); ++i) {
        QToolBar *toolBar = toolBars.at(i);
        QVERIFY(!toolBar->isFloatable());
        QStringList names;
        for (QAction *action : toolBar->actions()) {
            names << (action->isSeparator() ? QStringLiteral("-") : action->objectName());
            // qobject_cast returns null for separators and other non-button widgets, so only real
            // tool buttons get the size and style checks.
            if (auto *button = qobject_cast<QToolButton *>(toolBar->widgetForAction(action))) {
                // The whole icon shows, and nothing but the icon.
                QVERIFY(button->width() >= button->iconSize().width());
                QVERIFY(button->height() >= button->iconSize().height());
                QCOMPARE(button->toolButtonStyle(), Qt::ToolButtonIconOnly);
            }
        }
        QCOMPARE(names, expected.at(i));
    }
    const auto *label = shell.FormMain->findChild<QLabel *>(QStringLiteral("LabelClientSelected"));
    QCOMPARE(label->alignment(), Qt::AlignCenter);
    QCOMPARE(label->text(), QStringLiteral("Клиент не выбран"));
    QVERIFY(!label->isEnabled());
    // A usual full name is read whole in the current-client box.
    const auto fits = [](const QLabel *ALabel) {
        // Laid out as showing the window would.
        if (QLayout *layout = ALabel->parentWidget()->layout()) {
            layout->invalidate();
            layout->activate();
        }
        return ALabel->fontMetrics().horizontalAdvance(ALabel->text())
               <= ALabel->contentsRect().width();
    };
    QVERIFY(fits(label));
    // Nine, nine and twelve letters plus two spaces make the 32 characters the box must show
    // whole.
    TClient longName; // 32 characters
    longName.Id = 1;
    longName.LastName = QStringLiteral("Кузнецова");
    longName.FirstName = QStringLiteral("Екатерина");
    longName.MiddleName = QStringLiteral("Владимировна");
    shell.FormMain->SetNewCurrentClient(longName);
    QVERIFY2(fits(label), qPrintable(label->text()));
    // Reset to no client so the box is back to its placeholder for the rest of the case.
    shell.FormMain->SetNewCurrentClient(TClient());
    // After the current-client box: the pass card field.
    const auto *card = shell.FormMain->findChild<QLineEdit *>(QStringLiteral("editCard"));
    QVERIFY(card);
    QCOMPARE(shell.FormMain->findChild<QLabel *>(QStringLiteral("LabelCard"))->text().trimmed(),
             QStringLiteral("Пропуск:"));

    TNavigationPane *pane = shell.FormMain->NavigationPane();
    // The first group, clients, is open at start.
    QCOMPARE(pane->OpenGroup(), 0);
    QStringList groups;
    QStringList links;
    for (int g = 0; g < pane->GroupCount(); ++g) {
        groups << pane->GroupCaption(g);
        for (const QAction *action : pane->GroupLinks(g))
            links << (action ? action->objectName() : QStringLiteral("-"));
    }
    QCOMPARE(groups, (QStringList{"Клиенты", "Услуги", "Оплаты", "Отчеты"}));
    QCOMPARE(links, (QStringList{"ActionClientIn", "ActionClientOut", "ActionClientNew",
                                 "ActionClientsList", "ActionClientsInside", "-",
                                 "ActionClientPrintCard", "ActionClientFreeze",
                                 "ActionServicesList", "ActionPacketsList", "ActionOrdersList",
                                 "ActionPaymentsList", "ActionReportService", "ActionOverview"}));

    const auto *status = shell.FormMain->findChild<QLabel *>(QStringLiteral("StatusPanelUser"));
    // Empty before any SetNewCurrentUser; usersListForAdministratorOnly shows that the placeholder
    // text appears only after a user with Id 0 is set.
    QVERIFY(status->text().isEmpty());
    QVERIFY(shell.FormMain->findChild<QLabel *>(QStringLiteral("StatusPanelSecond")));
    // A third panel tells who is inside, once an operator works.
    const auto *inside = shell.FormMain->findChild<QLabel *>(QStringLiteral("StatusPanelInside"));
    QVERIFY(inside->text().isEmpty());
    TUser user;
    user.Id = 1;
    user.LastName = QStringLiteral("Кузнецова");
    user.FirstName = QStringLiteral("Екатерина");
    user.MiddleName = QStringLiteral("Владимировна");
    shell.FormMain->SetNewCurrentUser(user);
    // SetNewCurrentUser fills the inside count; it is 0 because the fresh database has no clients.
    QCOMPARE(inside->text(), QStringLiteral("В клубе: 0"));
    // The operator's usual full name and the count are read whole.
    QVERIFY2(fits(status), qPrintable(status->text()));
    QVERIFY(fits(inside));
}

void TestFormMain::usersListForAdministratorOnly_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("role");
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("visible");

    // Judging by the row names, role 1 is administrator and role 0 manager. Id 0 means nobody is
    // logged in, so even role 1 keeps both lists hidden.
    QTest::newRow("nobody") << 0 << 1 << "< Нет пользователя >" << false;
    QTest::newRow("manager") << 4 << 0 << "Орлова Вера Игоревна" << false;
    QTest::newRow("administrator") << 5 << 1 << "Орлова Вера Игоревна" << true;
}

void TestFormMain::usersListForAdministratorOnly()
{
    QFETCH(int, id);
    QFETCH(int, role);
    QFETCH(QString, status);
    QFETCH(bool, visible);

    TShell shell;
    QAction *usersList = shell.Action("ActionUserList");
    QAction *actionLog = shell.Action("ActionActionLog");
    // Both actions are hidden before any user is set.
    QVERIFY(!usersList->isVisible());
    QVERIFY(!actionLog->isVisible());
    // Registering a factory lets triggering the action open a test window that ListWindow then
    // returns, or null when nothing was opened.
    shell.FormMain->RegisterListWindow<TTestListWindow>(usersList,
                                                        [] { return new TTestListWindow; });
    shell.FormMain->RegisterListWindow<TTestListWindow>(actionLog,
                                                        [] { return new TTestListWindow; });

    CurrentUser.Id = id;
    CurrentUser.Role = role;
    CurrentUser.LastName = QStringLiteral("Орлова");
    CurrentUser.FirstName = QStringLiteral("Вера");
    CurrentUser.MiddleName = QStringLiteral("Игоревна");
    shell.FormMain->SetNewCurrentUser(CurrentUser);

    QCOMPARE(shell.StatusUser(), status);
    QCOMPARE(usersList->isVisible(), visible);
    // Even triggered some other way, the list opens only for an administrator.
    usersList->trigger();
    QCOMPARE(shell.FormMain->ListWindow(usersList) != nullptr, visible);
    // The journal of actions likewise.
    QCOMPARE(actionLog->isVisible(), visible);
    actionLog->trigger();
    QCOMPARE(shell.FormMain->ListWindow(actionLog) != nullptr, visible);
}

void TestFormMain::loginLoop()
{
    TShell shell;
    QVERIFY(shell.AddUser(QStringLiteral("vera"), QStringLiteral("Secret 1"), 1) > 0);
    // The first answer uses a wrong password. In the second, the empty login takes whatever the
    // dialog already holds, so the retry must keep "vera" for the right password to succeed.
    TLoginScript script(shell.FormMain->FormLogin(),
                        {{QStringLiteral("vera"), QStringLiteral("wrong")},
                         {QString(), QStringLiteral("Secret 1")}});

    // The whole login loop runs inside this trigger, so the script's records are complete when it
    // returns.
    shell.Action("ActionUserLogin")->trigger();

    // The wrong password gets the same "user not found" warning, only once.
    QCOMPARE(shell.F.Messages.Texts(), QStringList{QStringLiteral("Пользователь не найден")});
    QCOMPARE(shell.F.Messages.Count(QStringLiteral("warning")), 1);
    // The second time round the login is kept and the password emptied.
    QCOMPARE(script.SeenLogins, (QStringList{"", "vera"}));
    QCOMPARE(script.SeenPasswords, (QStringList{"", ""}));
    QVERIFY(CurrentUser.Id > 0);
    QCOMPARE(shell.StatusUser(), QStringLiteral("Орлова Вера Игоревна"));
    // Role 1 makes the user list visible once the login succeeds.
    QVERIFY(shell.Action("ActionUserList")->isVisible());
}

void TestFormMain::loginCancelClosesWindow()
{
    TShell shell;
    // The false third field makes the script refuse the dialog instead of accepting it.
    TLoginScript script(shell.FormMain->FormLogin(), {{QStringLiteral("x"), {}, false}});
    shell.FormMain->show();
    QVERIFY(shell.FormMain->isVisible());
    // The login starts from the first show, once the window is up.
    QCoreApplication::sendPostedEvents(shell.FormMain.get());

    // The dialog appeared once, the refusal hid the main window, nobody was logged in and nothing
    // was reported.
    QCOMPARE(script.SeenLogins.size(), 1);
    QVERIFY(!shell.FormMain->isVisible());
    QCOMPARE(CurrentUser.Id, 0);
    QVERIFY(shell.F.Messages.Messages().isEmpty());
}

void TestFormMain::kioskOperatorGetsTheKiosk_data()
{
    QTest::addColumn<bool>("kioskStart");
    QTest::addColumn<QStringList>("messages");
    // From the main window, a kiosk user's login switches to the kiosk without any message.
    QTest::newRow("the kiosk's operator at the main window's login") << false << QStringList();
    // Started as the kiosk, the manager's login is not let in.
    QTest::newRow("--kiosk") << true
                             << QStringList{
                                    QStringLiteral("Войдите под пользователем с ролью «Киоск».")};
}

void TestFormMain::kioskOperatorGetsTheKiosk()
{
    QFETCH(bool, kioskStart);
    QFETCH(QStringList, messages);
    TShell shell;
    // The manager's id is kept so the journal and LAST_LOGIN can be checked for exactly this user.
    const int vera
        = shell.AddUser(QStringLiteral("vera"), QStringLiteral("Secret 1"), TRole::Manager);
    QVERIFY(vera > 0);
    QVERIFY(shell.AddUser(QStringLiteral("door"), QStringLiteral("Secret 2"), TRole::Kiosk) > 0);
    QList<TLoginScript::TAnswer> answers{{QStringLiteral("door"), QStringLiteral("Secret 2")}};
    if (kioskStart)
        answers.prepend({QStringLiteral("vera"), QStringLiteral("Secret 1")});
    TLoginScript script(shell.FormMain->FormLogin(), answers);

    if (kioskStart) {
        // StartKioskLogin posts the login, so sendPostedEvents runs it before the checks.
        shell.FormMain->StartKioskLogin();
        QCoreApplication::sendPostedEvents(shell.FormMain.get());
    } else {
        shell.FormMain->show();
        shell.Action("ActionUserLogin")->trigger();
    }

    QCOMPARE(shell.F.Messages.Texts(), messages);
    QCOMPARE(CurrentUser.Role, TRole::Kiosk);
    // Both rows end the same way: the kiosk form is shown full-screen and frameless on its waiting
    // screen, and the main window is hidden.
    TFormKiosk *kiosk = shell.FormMain->FormKiosk();
    QVERIFY(kiosk);
    QVERIFY(kiosk->isVisible());
    QVERIFY(kiosk->isFullScreen());
    QVERIFY(kiosk->windowFlags().testFlag(Qt::FramelessWindowHint));
    QVERIFY(!shell.FormMain->isVisible());
    QCOMPARE(kiosk->Screen(), TFormKiosk::TScreen::Waiting);

    // The manager refused at the kiosk's login is journaled as refused, and not logged in.
    QList<int> journal;
    bool lastLogin = false;
    // Select binds the named parameter u_ and calls the lambda once per row, collecting this
    // user's journal entries.
    shell.F.Dm.Sql().Select({"SELECT ACTION_TYPE FROM ACTION_LOG WHERE ID_USER = :u_"},
                            {{"u_", vera}},
                            [&](const TSqlRow &ARow) { journal << ARow.Int("ACTION_TYPE"); });
    shell.F.Dm.Sql().Select(
        {"SELECT LAST_LOGIN FROM USERS WHERE ID = :u_"}, {{"u_", vera}},
        [&](const TSqlRow &ARow) { lastLogin = ARow.DateTime("LAST_LOGIN").isValid(); });
    // Only the refused kiosk start journals the manager, exactly once with LoginRefused. In
    // neither row does LAST_LOGIN get a valid value, so the refusal does not count as a login.
    QCOMPARE(journal, kioskStart ? QList<int>{TActionLog::LoginRefused} : QList<int>());
    QVERIFY(!lastLogin);
}

void TestFormMain::loginLookupFailureAsksAgain()
{
    TShell shell(false); // the database failed to open
    // The first answer fails because the lookup itself fails, not the password. The second keeps
    // the login and then refuses the dialog.
    TLoginScript script(shell.FormMain->FormLogin(), {{QStringLiteral("vera"), QStringLiteral("x")},
                                                      {QString(), QStringLiteral("y"), false}});
    shell.FormMain->show();

    shell.Action("ActionUserLogin")->trigger();

    // One error for the failed lookup, then the dialog is asked again with the login kept and the
    // password emptied; the final refusal hides the window.
    QCOMPARE(shell.F.Messages.Count(QStringLiteral("error")), 1);
    QCOMPARE(script.SeenLogins, (QStringList{"", "vera"}));
    QCOMPARE(script.SeenPasswords, (QStringList{"", ""}));
    QVERIFY(!shell.FormMain->isVisible());
}

// The password leaves the dialog as soon as it was checked, wrong or right, and the field's
// undo history does not keep it either.
void TestFormMain::loginKeepsNoPassword()
{
    TShell shell;
    QVERIFY(shell.AddUser(QStringLiteral("vera"), QStringLiteral("Secret 1"), 1) > 0);
    // Looked up on the dialog that FormLogin returns and the script answers, so the field is read
    // after both attempts.
    auto *password = shell.FormMain->FormLogin()->findChild<QLineEdit *>("editPassword");
    TLoginScript script(shell.FormMain->FormLogin(),
                        {{QStringLiteral("vera"), QStringLiteral("wrong")},
                         {QString(), QStringLiteral("Secret 1")}});

    shell.Action("ActionUserLogin")->trigger();

    QVERIFY(CurrentUser.Id > 0);
    QVERIFY(password->text().isEmpty());
    QVERIFY(!password->isUndoAvailable());
    QVERIFY(!password->isRedoAvailable());
}

// A text longer than any stored login cannot be typed: it could only fail.
void TestFormMain::loginFieldHoldsNoMoreThanALogin()
{
    TShell shell;
    auto *login = shell.FormMain->FormLogin()->findChild<QLineEdit *>("editLogin");
    // Cleared first so that the count depends only on the typed text, not on any login already
    // held.
    login->clear();
    QTest::keyClicks(login, QString(260, QChar('a')));
    // 260 characters are typed but only 250 are kept.
    QCOMPARE(login->text().size(), 250);
}

void TestFormMain::listWindowBroughtToFront()
{
    TShell shell;
    QAction *clients = shell.Action("ActionClientsList");
    QAction *services = shell.Action("ActionServicesList");
    shell.FormMain->RegisterListWindow<TTestListWindow>(clients,
                                                        [] { return new TTestListWindow; });
    shell.FormMain->RegisterListWindow<TTestListWindow>(services,
                                                        [] { return new TTestListWindow; });
    QMdiArea *mdi = shell.FormMain->MdiArea();
    shell.FormMain->show();

    clients->trigger();
    QWidget *first = shell.FormMain->ListWindow(clients);
    QVERIFY(first);
    // The first list window opens in a maximized sub-window, and the window actions become enabled
    // once a child exists.
    QVERIFY(first->parentWidget()->isMaximized());
    QVERIFY(shell.Action("WindowCascade1")->isEnabled());
    services->trigger();
    // Opening the second list makes its sub-window the active one.
    QCOMPARE(mdi->activeSubWindow()->widget(), shell.FormMain->ListWindow(services));
    QCOMPARE(TTestListWindow::Created, 2);
    first->findChild<QLineEdit *>()->setText(QStringLiteral("Петров"));

    // Triggering an open list again brings back the same widget: nothing new is made, nothing is
    // refreshed, the typed filter is kept and there are still two sub-windows.
    clients->trigger();
    QCOMPARE(shell.FormMain->ListWindow(clients), first);
    QCOMPARE(mdi->activeSubWindow()->widget(), first);
    QCOMPARE(TTestListWindow::Created, 2);
    QCOMPARE(TTestListWindow::Refreshed, 0);
    QCOMPARE(first->findChild<QLineEdit *>()->text(), QStringLiteral("Петров"));
    QCOMPARE(mdi->subWindowList().size(), 2);

    // On an open window, RefreshListWindow reaches RefreshTable once.
    shell.FormMain->RefreshListWindow(clients);
    QCOMPARE(TTestListWindow::Refreshed, 1);

    // Closed windows clear their reference; the next open makes a fresh one.
    shell.Action("WindowClose1")->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!shell.FormMain->ListWindow(clients));
    // On a closed list, refreshing does nothing; the count stays 1.
    shell.FormMain->RefreshListWindow(clients);
    QCOMPARE(TTestListWindow::Refreshed, 1);
    mdi->closeAllSubWindows();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // With no sub-windows left, the window actions are disabled again.
    QVERIFY(!shell.Action("WindowCascade1")->isEnabled());
    QVERIFY(!shell.Action("WindowClose1")->isEnabled());
    clients->trigger();
    QVERIFY(shell.FormMain->ListWindow(clients));
    // The next trigger builds a third window instead of reusing the closed one.
    QCOMPARE(TTestListWindow::Created, 3);
}

void TestFormMain::actionErrorShownAndProgramGoesOn()
{
    TShell shell;
    QAction *rooms = shell.Action("ActionRoomsList");
    // The factory throws TDbError, standing for a lost connection while opening a list.
    shell.FormMain->RegisterListWindow<TTestListWindow>(rooms, []() -> TTestListWindow * {
        throw TDbError(QStringLiteral("Соединение с базой данных потеряно"));
    });

    rooms->trigger();

    // The trigger catches the error and shows its text as a single error message. No list window
    // is kept, and the case goes on, so the program keeps running.
    QCOMPARE(shell.F.Messages.Count(QStringLiteral("error")), 1);
    QCOMPARE(shell.F.Messages.Texts(),
             QStringList{QStringLiteral("Соединение с базой данных потеряно")});
    QVERIFY(!shell.FormMain->ListWindow(rooms));
}

void TestFormMain::editActionsOnFocusedField()
{
    TShell shell;
    QAction *clients = shell.Action("ActionClientsList");
    shell.FormMain->RegisterListWindow<TTestListWindow>(clients,
                                                        [] { return new TTestListWindow; });
    shell.FormMain->show();
    // Making the main window active lets focusWidget report the edit, and the edit actions act on
    // whichever field has focus.
    QApplication::setActiveWindow(shell.FormMain.get());
    clients->trigger();
    auto *edit = shell.FormMain->findChild<QLineEdit *>(QStringLiteral("editSample"));
    edit->setFocus();
    QCOMPARE(QApplication::focusWidget(), edit);
    QTest::keyClicks(edit, QStringLiteral("Ivanov"));
    QVERIFY(shell.Action("EditCut1")->isEnabled());

    // The edit actions, traced: cut everything leaves it empty with the text on the clipboard; two
    // pastes double it; deleting the first six characters leaves one copy; undo restores both;
    // copy, clear and paste give both again.
    edit->selectAll();
    shell.Action("EditCut1")->trigger();
    QVERIFY(edit->text().isEmpty());
    shell.Action("EditPaste1")->trigger();
    shell.Action("EditPaste1")->trigger();
    QCOMPARE(edit->text(), QStringLiteral("IvanovIvanov"));
    edit->setSelection(0, 6);
    shell.Action("EditDelete1")->trigger();
    QCOMPARE(edit->text(), QStringLiteral("Ivanov"));
    shell.Action("EditUndo1")->trigger();
    QCOMPARE(edit->text(), QStringLiteral("IvanovIvanov"));
    edit->selectAll();
    shell.Action("EditCopy1")->trigger();
    edit->clear();
    shell.Action("EditPaste1")->trigger();
    QCOMPARE(edit->text(), QStringLiteral("IvanovIvanov"));
}

// The moc include that follows is needed because this Q_OBJECT class is declared in a .cpp file
// rather than in a header.
TARVELION_TEST_MAIN(TestFormMain)
#include "TestFormMain.moc"
