/*
 * Tests that printing client cards, from the main window for the current client and from the
 * clients list for the selected rows, opens the print form with a barcode for each of those
 * clients. Each test builds a TShell. It opens a fresh database, copies the card template from the
 * source folder into the program folder and makes that folder current. It then shows the main
 * window with a user already logged in. ShownCodes renders every page of the print form and
 * decodes its barcodes, so a test can compare them with the ids of the clients it added. init
 * clears the global current user and client between tests.
 */
#include "TCardChecks.h"
#include "TClientsTableModel.h"
#include "TFormClients.h"
#include "TFormMain.h"
#include "TFormPrint.h"
#include "TFrontDeskShell.h"
#include "TGridView.h"
#include "TGroupedGrid.h"
#include "TTestMain.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace TCardChecks;

// "Печать пропуска" of the main window and the clients list's cards of several clients.
class TestPrintCardActions : public QObject
{
    Q_OBJECT

private:
    // The main window over a fresh database, with the shipped template in the working folder.
    struct TShell : TFrontDeskShell
    {
        // The folder that was current before Open changes it; the destructor goes back to it, so
        // later tests resolve relative paths as before.
        QString OldFolder = QDir::currentPath();

        ~TShell() { QDir::setCurrent(OldFolder); }

        // The database without the fixture's rows: the clients here are made one by one.
        bool Open()
        {
            if (!F.Db.Open(F.Dm))
                return false;
            // The copy fails when the variable is unset, because the path then starts at the root,
            // or when the target already exists; either makes Open false.
            if (!QFile::copy(qEnvironmentVariable("TARVELION_SOURCE_DIR")
                                 + QStringLiteral("/src/reports/client_card.fr3"),
                             ProgramDir.filePath(QStringLiteral("client_card.fr3"))))
                return false;
            QDir::setCurrent(ProgramDir.path());
            // Someone is logged in, so the first show asks for no login.
            CurrentUser.Id = 1;
            // Open is true only when the window shows and its print form exists, so the tests use
            // FormPrint afterwards without a null check.
            return Show() && FormMain->FormPrint() != nullptr;
        }
        int AddClient(const QString &ALast, const QString &AFirst)
        {
            TClient client;
            client.LastName = ALast;
            client.FirstName = AFirst;
            client.IsActive = true;
            // The id the data module returns is what the expected barcodes are built from.
            return F.Dm.AddClient(&client);
        }
        QStringList ShownCodes() const
        {
            QStringList codes;
            const TCardPages &pages = FormMain->FormPrint()->Pages();
            for (int page = 0; page < pages.PageCount(); ++page)
                codes << DecodeBarcodes(RenderPage(pages, page));
            // Sorted, so comparisons do not depend on where the cards sit on the pages.
            codes.sort();
            return codes;
        }
    };

private slots:
    void initTestCase();
    void init();
    void printCurrentClient();
    void cardsOfSelectedClients_data();
    void cardsOfSelectedClients();
};

void TestPrintCardActions::initTestCase()
{
    // Keeps the application alive when a shell's windows close at the end of a test.
    QApplication::setQuitOnLastWindowClosed(false);
    QString error;
    // Without a pristine database the whole case stops here with the reason.
    QVERIFY2(!TTestDatabase::PristinePath(&error).isEmpty(), qPrintable(error));
}

void TestPrintCardActions::init()
{
    // These globals are read by the shell and its actions; resetting them keeps one test's client
    // out of the next.
    CurrentUser = TUser();
    CurrentClient = TClient();
}

void TestPrintCardActions::printCurrentClient()
{
    TShell shell;
    QVERIFY(shell.Open());
    const int id = shell.AddClient(QStringLiteral("Белова"), QStringLiteral("Ольга"));
    CurrentClient = shell.F.Dm.GetClientById(id);
    // The client is made current both globally and in the main window before the action runs.
    shell.FormMain->SetNewCurrentClient(CurrentClient);

    shell.Action("ActionClientPrintCard")->trigger();

    TFormPrint *print = shell.FormMain->FormPrint();
    QVERIFY(shell.F.Messages.Messages().isEmpty());
    QVERIFY(print->isVisible());
    QCOMPARE(print->Card().Fio(), QStringLiteral("Белова Ольга"));
    // One card, one code: "000" followed by the id, e.g. id 7 gives "0007".
    QCOMPARE(shell.ShownCodes(), QStringList{QStringLiteral("000") + QString::number(id)});
}

void TestPrintCardActions::cardsOfSelectedClients_data()
{
    QTest::addColumn<QList<int>>("clicked"); // rows ctrl-clicked, in the order of loading
    // Nine cards spill onto a second page, while three fit on one.
    QTest::addColumn<int>("pages");          // 0: no card, a warning instead

    QTest::newRow("three") << QList<int>{0, 2, 3} << 1;
    QTest::newRow("one") << QList<int>{1} << 1;
    QTest::newRow("nine") << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8} << 2;
    QTest::newRow("none") << QList<int>{} << 0;
}

void TestPrintCardActions::cardsOfSelectedClients()
{
    QFETCH(QList<int>, clicked);
    QFETCH(int, pages);
    TShell shell;
    QVERIFY(shell.Open());
    QList<int> ids;
    // Nine clients, enough for the highest clicked row, 8.
    for (int i = 0; i < 9; ++i)
        ids << shell.AddClient(QStringLiteral("Клиент%1").arg(i), QStringLiteral("Тест"));
    auto *list = qobject_cast<TFormClients *>(
        shell.FormMain->OpenListWindow(shell.Action("ActionClientsList")));
    QVERIFY(list);
    auto *grid = list->findChild<TGroupedGrid *>(QStringLiteral("gridClients"));
    TGridView *view = grid->View();

    // A plain click on the first row, then ctrl-clicks on the others.
    view->clearSelection();
    QStringList expected;
    for (const int row : clicked) {
        // The row number is in the model's order; FromSource maps it to where the grid shows that
        // row.
        const QModelIndex index = grid->FromSource(list->Model()->index(row, 0));
        // Scrolled into view first, so the visual rect lies inside the viewport and the click
        // lands on the row.
        view->scrollTo(index);
        QTest::mouseClick(view->viewport(), Qt::LeftButton,
                          expected.isEmpty() ? Qt::NoModifier : Qt::ControlModifier,
                          view->visualRect(index).center());
        // The expected code comes from the same model row that was clicked.
        expected << QStringLiteral("000") + QString::number(list->Model()->Rows().at(row).Id);
    }
    expected.sort();
    // Each click selected exactly one distinct row.
    QCOMPARE(list->SelectedClientIds().size(), clicked.size());
    // No row chosen and nobody current: there is no card to print.
    if (clicked.isEmpty())
        CurrentClient = TClient();

    list->findChild<QAction *>(QStringLiteral("actionPrintCards"))->trigger();

    TFormPrint *print = shell.FormMain->FormPrint();
    if (pages == 0) {
        // The warning is the only message, and the print form stays hidden.
        QCOMPARE(shell.F.Messages.Texts(), QStringList{QStringLiteral("Клиент не выбран!")});
        QVERIFY(!print->isVisible());
        return;
    }
    QVERIFY(shell.F.Messages.Messages().isEmpty());
    QVERIFY(print->isVisible());
    QCOMPARE(print->Pages().PageCount(), pages);
    // The cards shown are exactly the clicked clients, one barcode each.
    QCOMPARE(shell.ShownCodes(), expected);
}

TARVELION_TEST_MAIN(TestPrintCardActions)

#include "TestPrintCardActions.moc"
