/*
 * Checks the journal of actions window against a database that TShell fills before the main window
 * shows. TShell::Open logs in as administrator, adds two clients, three payments, a comment change
 * and one purchase, and only then shows the main window. The first test opens the journal through
 * the main window's action, sets the action and client filters and presses "buttonFilter". It then
 * compares the model's action, amount and user columns and the totals label, and checks that "Все"
 * resets the filters. Another test checks that list windows open wide enough for every column, and
 * the last checks that a manager gets no rows and one error.
 */
#include "TActionLogTableModel.h"
#include "TColumnChecks.h"
#include "TDateBox.h"
#include "TFormActionLog.h"
#include "TFormMain.h"
#include "TFrontDeskShell.h"
#include "TGridView.h"
#include "TTestMain.h"
#include "TUserRows.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>

// The journal of actions window, opened from the main window over a real database: newest
// first, its filters, and an administrator's window only.
class TestFormActionLog : public QObject
{
    Q_OBJECT

private:
    // The main window over clients with payments, a changed comment and a purchase, an
    // administrator logged in.
    struct TShell : TFrontDeskShell
    {
        // Ids of the administrator and the two clients as the data module returned them; they stay
        // 0 until Open has run.
        int Admin = 0;
        int Ivanov = 0;
        int Petrova = 0;

        bool Open()
        {
            // If the fixture's database does not open, nothing is written and the caller's QVERIFY
            // fails.
            if (!F.Open())
                return false;
            // The administrator is made the acting user before any row is written, so every
            // journal row names the same user; the test expects "Действующий" in every user cell.
            Admin = TUserRows::ActAsAdministrator(F.Dm);
            Ivanov = F.Client(QStringLiteral("Иванов"), TMoney());
            Petrova = F.Client(QStringLiteral("Петрова"), TMoney());
            // Ivanov, Petrova, Ivanov: three payments of 500,00 each (50000 kopecks), two for
            // Ivanov and one for Petrova. With the comment change and the purchase this gives the
            // five journal rows the test counts.
            for (const int client : {Ivanov, Petrova, Ivanov}) {
                TPayment payment;
                payment.ClientId = client;
                payment.Summa = TMoney::FromKopecks(50000);
                // AddPayment returning zero or less counts as a failure and stops the setup.
                if (F.Dm.AddPayment(&payment) <= 0)
                    return false;
            }
            // Petrova's comment is changed so the journal holds a "Изменение клиента" row. That
            // row has no amount, which is why its amount cell is expected empty.
            TClient client = F.Dm.GetClientById(Petrova);
            client.Comments = QStringLiteral("VIP");
            if (!F.Dm.UpdateClient(&client))
                return false;
            // BuyService takes no client argument here; Ivanov is set as CurrentClient just before
            // it is called.
            CurrentClient = F.Dm.GetClientById(Ivanov);
            TService pool = F.Rows->Service(
                F.Rows->AddService(QStringLiteral("Бассейн"), TMoney::FromKopecks(30000), 4));
            // BuyService must return exactly 1; any other value stops the setup. The purchase
            // costs 300,00 and is the newest row, so it comes first in the list.
            if (F.Dm.BuyService(&pool, F.Clock, QString()) != 1)
                return false;
            // The main window is shown only once all the rows are in place, so the journal reads
            // complete data when it opens.
            return Show();
        }
        // Opens the journal through the main window's "ActionActionLog" action; managerIsRefused
        // expects null when that action is hidden.
        TFormActionLog *OpenLog() { return OpenList<TFormActionLog>("ActionActionLog"); }
    };

    // Collects the display text of one column over the top-level rows, from top to bottom; an
    // empty model gives an empty list.
    static QStringList Column(const QAbstractItemModel *AModel, int AColumn)
    {
        QStringList texts;
        for (int row = 0; row < AModel->rowCount(); ++row)
            texts << AModel->index(row, AColumn).data().toString();
        return texts;
    }

private slots:
    // The tests change the global CurrentUser and CurrentClient (Open sets the client,
    // managerIsRefused sets the user), so both are reset before each test.
    void init()
    {
        CurrentUser = TUser();
        CurrentClient = TClient();
    }

    void newestFirstWithFilters_data()
    {
        QTest::addColumn<QString>("action"); // the text chosen in "Действие", empty for any
        QTest::addColumn<bool>("petrova");   // Petrova's number in "ID клиента"
        QTest::addColumn<QStringList>("actions");
        QTest::addColumn<QStringList>("amounts");
        // Money paid in and money spent are summed apart.
        QTest::addColumn<QString>("totals");
        // Newest first: the purchase, then the comment change, then the three payments. The
        // payments total 3 × 500,00 = 1 500,00, and the purchase's 300,00 is summed on its own.
        QTest::newRow("all") << "" << false
                             << QStringList{"Покупка", "Изменение клиента", "Оплата", "Оплата",
                                            "Оплата"}
                             << QStringList{"300,00", "", "500,00", "500,00", "500,00"}
                             << "Записей: 5   Оплаты: 1 500,00   Покупки: 300,00";
        QTest::newRow("payments") << "Оплата" << false << QStringList{"Оплата", "Оплата", "Оплата"}
                                  << QStringList{"500,00", "500,00", "500,00"}
                                  << "Записей: 3   Оплаты: 1 500,00   Покупки: 0,00";
        QTest::newRow("purchases")
            << "Покупка" << false << QStringList{"Покупка"} << QStringList{"300,00"}
            << "Записей: 1   Оплаты: 0,00   Покупки: 300,00";
        // With only the client filter set, Petrova's own two entries remain: her comment change
        // and her single payment.
        QTest::newRow("Petrova") << "" << true << QStringList{"Изменение клиента", "Оплата"}
                                 << QStringList{"", "500,00"}
                                 << "Записей: 2   Оплаты: 500,00   Покупки: 0,00";
        QTest::newRow("Petrova's payments")
            << "Оплата" << true << QStringList{"Оплата"} << QStringList{"500,00"}
            << "Записей: 1   Оплаты: 500,00   Покупки: 0,00";
    }
    void newestFirstWithFilters()
    {
        QFETCH(QString, action);
        QFETCH(bool, petrova);
        QFETCH(QStringList, actions);
        QFETCH(QStringList, amounts);
        QFETCH(QString, totals);
        TShell shell;
        QVERIFY(shell.Open());
        TFormActionLog *window = shell.OpenLog();
        QVERIFY(window);
        // The model tester checks the model's consistency through the filter and the reset, and
        // reports any breach as a QtTest failure.
        QAbstractItemModelTester tester(window->Model(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(window->windowTitle(), QStringLiteral("Журнал действий"));
        QCOMPARE(window->Model()->rowCount(), 5);

        auto *comboAction = window->findChild<QComboBox *>(QStringLiteral("comboAction"));
        auto *spinClient = window->findChild<QSpinBox *>(QStringLiteral("spinClientId"));
        auto *comboUser = window->findChild<QComboBox *>(QStringLiteral("comboUser"));
        QVERIFY(comboAction && spinClient && comboUser);
        QCOMPARE(comboAction->count(), 27);
        // findData must find the administrator at an index past 0, so the first entry of the user
        // list is something other than a user.
        QVERIFY(comboUser->findData(shell.Admin) > 0);
        // findText selects the entry by its shown text. The "all" rows leave the action combo as
        // it opened.
        if (!action.isEmpty())
            comboAction->setCurrentIndex(comboAction->findText(action));
        if (petrova)
            spinClient->setValue(shell.Petrova);
        // Nothing is filtered until the button is clicked; setting the boxes alone changes no
        // rows.
        QTest::mouseClick(window->findChild<QPushButton *>(QStringLiteral("buttonFilter")),
                          Qt::LeftButton);

        QCOMPARE(Column(window->Model(), TActionLogTableModel::ColAction), actions);
        QCOMPARE(Column(window->Model(), TActionLogTableModel::ColAmount), amounts);
        // Every shown row was written by the same acting user.
        for (const QString &user : Column(window->Model(), TActionLogTableModel::ColUser))
            QCOMPARE(user, QStringLiteral("Действующий"));
        QCOMPARE(window->findChild<QLabel *>(QStringLiteral("labelTotals"))->text(), totals);

        // "Все" empties the boxes and lists everything again.
        QTest::mouseClick(window->findChild<QPushButton *>(QStringLiteral("buttonAll")),
                          Qt::LeftButton);
        // After "Все" the five rows are back, the action combo is at its first entry and the
        // client box is at 0.
        QCOMPARE(window->Model()->rowCount(), 5);
        QCOMPARE(comboAction->currentIndex(), 0);
        QCOMPARE(spinClient->value(), 0);
        // No message of any kind may have been recorded during the test.
        QVERIFY(shell.F.Messages.Messages().isEmpty());
    }

    // List windows open maximized in the main window's work area: their columns get the room of
    // the window as laid out, so names and actions show whole.
    void opensFittedInTheMainWindow_data()
    {
        QTest::addColumn<QString>("action");
        // The window's title and the main window's action name that opens it.
        QTest::newRow("journal of actions") << "ActionActionLog";
        QTest::newRow("payments") << "ActionPaymentsList";
    }
    void opensFittedInTheMainWindow()
    {
        QFETCH(QString, action);
        TShell shell;
        QVERIFY(shell.Open());
        // The main window gets a fixed size and is exposed before the list opens, so the list is
        // laid out in a real work area.
        shell.FormMain->resize(1200, 700);
        QVERIFY(QTest::qWaitForWindowExposed(shell.FormMain.get()));
        QAction *open = shell.FormMain->findChild<QAction *>(action);
        QVERIFY(open);
        open->trigger();
        // ListWindow returns the window the given action opened, or null.
        QWidget *window = shell.FormMain->ListWindow(open);
        QVERIFY(window);
        // Lets pending layout and resize events run, so the column widths are final before they
        // are measured.
        QCoreApplication::processEvents();

        const auto *grid = window->findChild<TGridView *>();
        QVERIFY(grid);
        QVERIFY(grid->model()->rowCount() > 0);
        // NarrowColumn returns a text naming any column that is too narrow for its content, or an
        // empty string; the text becomes the failure message.
        const QString narrow = NarrowColumn(grid);
        QVERIFY2(narrow.isEmpty(), qPrintable(narrow));
    }

    // A window opened some other way for a manager reads nothing: the data module refuses.
    void managerIsRefused()
    {
        TShell shell;
        QVERIFY(shell.Open());
        // A new user who is not an administrator; inserting it gives the id that makes it
        // CurrentUser.
        TUser manager;
        manager.Login = QStringLiteral("vera");
        manager.Password = QStringLiteral("Secret 1");
        manager.IsActive = true;
        CurrentUser = TUser();
        CurrentUser.Id = TUserRows::Insert(shell.F.Dm, manager);
        // SetNewCurrentUser tells the main window about the switch, so it hides the actions the
        // manager may not use.
        shell.FormMain->SetNewCurrentUser(CurrentUser);
        QAction *action = shell.FormMain->findChild<QAction *>(QStringLiteral("ActionActionLog"));
        QVERIFY(!action->isVisible());
        // With the action hidden, OpenList gives no window.
        QVERIFY(!shell.OpenLog());

        // Built directly on the data module, bypassing the main window; the refusal must then come
        // from the data module.
        TFormActionLog window(shell.F.Dm, shell.F.Messages);
        window.show();
        QCOMPARE(window.Model()->rowCount(), 0);
        // Exactly one error is recorded, and its text mentions "администратор".
        QCOMPARE(shell.F.Messages.Count("error"), 1);
        QVERIFY(shell.F.Messages.Texts().constFirst().contains(QStringLiteral("администратор")));
    }
};

TARVELION_TEST_MAIN(TestFormActionLog)
#include "TestFormActionLog.moc"
