/*
 * Drives one client through a day at the front desk in a running main window. TShell opens it on a
 * test database, picks the client in the clients list, and triggers main-window actions or
 * context-menu items. Each of these shows a modal dialog that a callback fills while it is up.
 * Afterwards the tests check the recorded messages, the rows and deposits in the database, and the
 * list's status column. The day test builds its state step by step: payment comes before purchase,
 * purchase before check-in, and check-in before check-out.
 */
#include "TClientsTableModel.h"
#include "TFitChecks.h"
#include "TFormClientIn.h"
#include "TFormClientOut.h"
#include "TFormClientPayments.h"
#include "TFormClientServices.h"
#include "TFormClientVisits.h"
#include "TFormClients.h"
#include "TFormMain.h"
#include "TFormPayment.h"
#include "TFormServiceSelect.h"
#include "TFrontDeskShell.h"
#include "TGridView.h"
#include "TMoneyEdit.h"
#include "TTestMain.h"

#include <QAction>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTimeEdit>

// A client's day at the front desk, driven through the main window's actions and the clients
// list's context menu: payment, purchase, check-in, check-out and the account windows.
class TestFrontDeskDay : public QObject
{
    Q_OBJECT

private:
    // The main window with the clients list the operator chose a client in.
    struct TShell : TFrontDeskShell
    {
        // Set by ChooseInList. ListStatus and RunMenu dereference it, so ChooseInList must run
        // first.
        TFormClients *Clients = nullptr;

        // Opens the clients list and clicks the client's row, as the operator chooses a client.
        void ChooseInList(int AClientId)
        {
            // ChooseFirstInList clicks the top row, so the wanted client has to be listed first.
            // The two checks below confirm that it was and that it became CurrentClient.
            Clients = ChooseFirstInList();
            QVERIFY(Clients);
            QCOMPARE(Clients->findChild<TGridView *>()->model()->index(0, 0).data().toInt(),
                     AClientId);
            QCOMPARE(CurrentClient.Id, AClientId);
        }
        QString ListStatus() const
        {
            return Clients->Model()->index(0, TClientsTableModel::ColStatusStr).data().toString();
        }
        // Opens an account window from the clients list's context menu.
        bool RunMenu(const QString &AItem, QDialog *ADialog,
                     const std::function<void()> &AWhileShown)
        {
            // If several actions carry the text, the last one found is used. If none does, RunMenu
            // returns false without showing the dialog.
            QAction *item = nullptr;
            for (QAction *action : Clients->ContextMenu()->actions())
                if (action->text() == AItem)
                    item = action;
            if (!item)
                return false;
            // The opener triggers the menu item and AWhileShown acts on the dialog while it is up.
            // The tests expect true when the window opened.
            return TGuiInput::RunModal(
                ADialog,
                [&] {
                    item->trigger();
                    return true;
                },
                AWhileShown);
        }
    };

private slots:
    // Each row names a dialog by its object name, the caption it must carry, and whether its size
    // is fixed. Only check-in and check-out are resizable.
    void dialogsCaptionsAndFit_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("fixed");
        QTest::newRow("room") << "TFormRoom"
                              << "Спортзал или объект" << true;
        QTest::newRow("service") << "TFormService"
                                 << "Услуга" << true;
        QTest::newRow("packet") << "TFormPacket"
                                << "Пакет услуг" << true;
        QTest::newRow("payment") << "TFormPayment"
                                 << "Поступление платежа клиента" << true;
        QTest::newRow("purchase") << "TFormServiceSelect"
                                  << "Выбор услуг" << true;
        QTest::newRow("services") << "TFormClientServices"
                                  << "Оплаченные услуги" << true;
        QTest::newRow("visits") << "TFormClientVisits"
                                << "Визиты посетителя" << true;
        QTest::newRow("payments") << "TFormClientPayments"
                                  << "Платежи клиента" << true;
        QTest::newRow("check-in") << "TFormClientIn"
                                  << "Вход клиента" << false;
        QTest::newRow("check-out") << "TFormClientOut"
                                   << "Выход клиента" << false;
    }

    // The dialogs are made hidden with the main window; each shows all of its contents.
    void dialogsCaptionsAndFit()
    {
        QFETCH(QString, name);
        QFETCH(QString, title);
        QFETCH(bool, fixed);
        TShell s;
        QVERIFY(s.Open());
        // findChild searches by object name under the main window, so each dialog must be a child
        // of FormMain named after its class.
        auto *dialog = s.FormMain->findChild<QDialog *>(name);
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), title);
        // A dialog counts as fixed when its minimum and maximum sizes are equal, so it cannot be
        // resized.
        QCOMPARE(dialog->minimumSize() == dialog->maximumSize(), fixed);
        QVERIFY(dialog->isHidden());
        // An empty result from UnfitPart is the pass condition.
        QCOMPARE(UnfitPart(dialog), QString());
    }

    void clientActionsNeedAClient()
    {
        TShell s;
        QVERIFY2(s.Open(), qPrintable(s.F.Db.Error()));
        for (const char *name :
             {"ActionClientIn", "ActionClientOut", "ActionPaymentNew", "ActionClientBuyService"})
            QVERIFY2(!s.Action(name)->isEnabled(), name);
        // A client who was current is gone by the time the action runs.
        s.F.Client("Ушедшая", TMoney::FromKopecks(1000));
        // The main window is told of a client, which enables the actions. The global CurrentClient
        // is then cleared, so each handler must notice the missing client itself.
        s.FormMain->SetNewCurrentClient(CurrentClient);
        CurrentClient = TClient();
        // False means the dialog never opened, so the empty while-shown callbacks never run.
        QVERIFY(!s.RunAction("ActionPaymentNew", s.FormMain->FormPayment(), [] {}));
        QVERIFY(!s.RunAction("ActionClientBuyService", s.FormMain->FormServiceSelect(), [] {}));
        QVERIFY(!s.RunAction("ActionClientIn", s.FormMain->FormClientIn(), [] {}));
        QVERIFY(!s.RunAction("ActionClientOut", s.FormMain->FormClientOut(), [] {}));
        // Only one message is recorded for all four attempts.
        QCOMPARE(s.F.Messages.Texts(), QStringList{"Клиент не выбран!"});
        QCOMPARE(s.F.Rows->CountRows("PAYMENTS"), 0);
    }

    // The database goes away under the running program: saving a payment says so, and nothing
    // is written.
    void paymentWithTheConnectionGone()
    {
        TShell s;
        QVERIFY(s.Open());
        const int client = s.F.Rows->AddClient("Платящая", TMoney(), "Мария");
        s.ChooseInList(client);
        {
            // A second connection deletes every attachment except its own from Firebird's
            // monitoring table, which cuts off the shell's connection. The block closes this
            // second connection before the save.
            TDModule other;
            QVERIFY(s.F.Db.Open(other));
            other.Sql().Exec(
                {"DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID <> CURRENT_CONNECTION"}, {});
        }
        TFormPayment *payment = s.FormMain->FormPayment();
        // The amount is typed in roubles: "1500" would be 150000 kopecks.
        QVERIFY(s.RunAction("ActionPaymentNew", payment, [&] {
            payment->findChild<TMoneyEdit *>("editSumma")->setText("1500");
            TFrontDeskFixture::Click(payment, "buttonSave");
        }));
        // The joined list of texts is printed if the check fails.
        QCOMPARE(s.F.Messages.Count("error"), 1);
        QVERIFY2(s.F.Messages.Texts().constFirst().startsWith(
                     QStringLiteral("Нет связи с базой данных!")),
                 qPrintable(s.F.Messages.Texts().join("; ")));
        // A fresh connection checks that nothing got through: there is no payment row and the
        // deposit is still zero.
        TDModule other;
        QVERIFY(s.F.Db.Open(other));
        QCOMPARE(TSalesFixture(other).CountRows("PAYMENTS"), 0);
        QCOMPARE(TSalesFixture(other).Deposit(client), TMoney());
    }

    void aDayAtTheFrontDesk()
    {
        TShell s;
        QVERIFY(s.Open());
        // Prices are in kopecks: Аэробика costs 600.00, Бассейн 400.00, and the packet that holds
        // the pool 500.00.
        s.F.Rows->AddService("Аэробика", TMoney::FromKopecks(60000), 2);
        const int pool = s.F.Rows->AddService("Бассейн", TMoney::FromKopecks(40000));
        s.F.Rows->AddPacket("Пакет", TMoney::FromKopecks(50000), {pool});
        const int client = s.F.Rows->AddClient("Дневная", TMoney(), "Мария");
        s.ChooseInList(client);
        // With a zero deposit the client can pay but cannot buy yet.
        QVERIFY(s.Action("ActionPaymentNew")->isEnabled());
        QVERIFY(!s.Action("ActionClientBuyService")->isEnabled());
        QCOMPARE(s.ListStatus(), QStringLiteral("не посещал"));

        // A payment raises the balance, and with it the purchase becomes possible.
        TFormPayment *payment = s.FormMain->FormPayment();
        QVERIFY(s.RunAction("ActionPaymentNew", payment, [&] {
            payment->findChild<TMoneyEdit *>("editSumma")->setText("1500");
            TFrontDeskFixture::Click(payment, "buttonSave");
        }));
        // Typing "1500" stores 150000 kopecks, which becomes the whole deposit.
        QCOMPARE(s.F.Rows->Deposit(client), TMoney::FromKopecks(150000));
        QVERIFY(s.Action("ActionClientBuyService")->isEnabled());

        TFormServiceSelect *select = s.FormMain->FormServiceSelect();
        QVERIFY(s.RunAction("ActionClientBuyService", select, [&] {
            // The purchase window starts from the client's balance.
            QCOMPARE(select->findChild<TMoneyEdit *>("editSumma")->Value(),
                     TMoney::FromKopecks(150000));
            auto *tree = select->findChild<TCheckTreeList *>("treeServices");
            QCOMPARE(TFrontDeskFixture::Column(tree, 1),
                     (QStringList{"Аэробика", "Бассейн", "Пакет"}));
            // Аэробика (600.00) and Пакет (500.00) are ticked, leaving 1500.00 − 1100.00 = 400.00.
            // That is the 40000 kopecks checked below.
            TFrontDeskFixture::Toggle(tree, tree->topLevelItem(0));
            TFrontDeskFixture::Toggle(tree, tree->topLevelItem(2));
            TFrontDeskFixture::Click(select, "buttonSelect");
        }));
        QCOMPARE(s.F.Rows->Deposit(client), TMoney::FromKopecks(40000));

        TFormClientIn *in = s.FormMain->FormClientIn();
        // The fixture's clock gives the entry time. Its seconds are dropped in the time shown at
        // check-out.
        s.F.Clock = QDateTime(QDate(2026, 3, 2), QTime(11, 0, 20));
        QVERIFY(s.RunAction("ActionClientIn", in, [&] {
            auto *tree = in->findChild<TCheckTreeList *>("treeServices");
            QCOMPARE(TFrontDeskFixture::Column(tree, 1),
                     (QStringList{"Аэробика", "Бассейн", "Пакет"}));
            // Only Аэробика is used for this visit.
            TFrontDeskFixture::Toggle(tree, tree->topLevelItem(0));
            TFrontDeskFixture::Click(in, "buttonSave");
        }));
        // "сейчас" marks the client as in the club.
        QCOMPARE(s.ListStatus(), QStringLiteral("сейчас"));

        TFormClientOut *out = s.FormMain->FormClientOut();
        // The exit is entered once it has happened.
        s.F.Clock = QDateTime(QDate(2026, 3, 2), QTime(12, 40));
        QVERIFY(s.RunAction("ActionClientOut", out, [&] {
            auto *tree = out->findChild<TCheckTreeList *>("treeServices");
            // Column 3 holds the open visit's entry time, to the minute.
            QCOMPARE(TFrontDeskFixture::Column(tree, 3), QStringList{"11:00 02.03.26"});
            TFrontDeskFixture::Toggle(tree, tree->topLevelItem(0));
            out->findChild<QTimeEdit *>("timeExit")->setTime(QTime(12, 30));
            out->findChild<QPlainTextEdit *>("memoComment")->setPlainText("до завтра");
            TFrontDeskFixture::Click(out, "buttonSave");
        }));
        QCOMPARE(s.ListStatus(), QStringLiteral("-"));
        // The stored exit is the typed 12:30, not the clock's time.
        const TVisit visit = s.F.Dm.GetClientLastVisit(client);
        QCOMPARE(visit.OutTime, QDateTime(QDate(2026, 3, 2), QTime(12, 30)));
        QCOMPARE(visit.Comments, QStringLiteral("до завтра"));

        // Out already: "Выход клиента" stays enabled and says so instead of opening the window.
        QVERIFY(s.Action("ActionClientOut")->isEnabled());
        // The action stays enabled for a client who has left, but it returns false, and "Клиент не
        // находится в клубе." becomes the fourth message below.
        QVERIFY(!s.RunAction("ActionClientOut", out, [] {}));

        // The payment itself adds no message; only the purchase, check-in, check-out and refused
        // check-out do.
        QCOMPARE(s.F.Messages.Texts(),
                 (QStringList{"Выбранные услуги куплены клиентом", "Вход клиента зарегистрирован",
                              "Выход клиента зарегистрирован", "Клиент не находится в клубе."}));

        // The account windows from the clients list's context menu.
        TFormClientServices *services = s.FormMain->FormClientServices();
        QVERIFY(s.RunMenu("Услуги", services, [&] {
            auto *tree = services->findChild<QTreeWidget *>("treeList");
            QCOMPARE(TFrontDeskFixture::Column(tree, 1),
                     (QStringList{"Аэробика", "Бассейн", "Пакет"}));
            // After one visit that used Аэробика, the rows read 1, 0 and empty.
            QCOMPARE(TFrontDeskFixture::Column(tree, 4), (QStringList{"1", "0", ""}));
        }));
        TFormClientPayments *payments = s.FormMain->FormClientPayments();
        QVERIFY(s.RunMenu("Платежи", payments, [&] {
            auto *tree = payments->findChild<QTreeWidget *>("treeList");
            // The single payment is formatted with a space for thousands and a comma for decimals.
            QCOMPARE(TFrontDeskFixture::Column(tree, 2), QStringList{"1 500,00"});
        }));
        TFormClientVisits *visits = s.FormMain->FormClientVisits();
        QVERIFY(s.RunMenu("Посещения", visits, [&] {
            auto *tree = visits->findChild<QTreeWidget *>("treeList");
            // The visit row shows the typed exit time and the service used.
            QCOMPARE(TFrontDeskFixture::Column(tree, 2), QStringList{"02.03.2026 12:30"});
            QCOMPARE(TFrontDeskFixture::Column(tree, 3), QStringList{"Аэробика"});
        }));
    }
};

TARVELION_TEST_MAIN(TestFrontDeskDay)
#include "TestFrontDeskDay.moc"
