#include "TClientsTableModel.h"
#include "TFormClientIn.h"
#include "TFormClientOut.h"
#include "TFormClientPayments.h"
#include "TFormClientServices.h"
#include "TFormClientVisits.h"
#include "TFormClients.h"
#include "TFormMain.h"
#include "TFormPayment.h"
#include "TFormServiceSelect.h"
#include "TFrontDeskFixture.h"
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
    struct TShell
    {
        TFrontDeskFixture F;
        QTemporaryDir ProgramDir;
        std::unique_ptr<TFormMain> FormMain;
        TFormClients *Clients = nullptr;

        bool Open()
        {
            if (!F.Open())
                return false;
            FormMain = std::make_unique<TFormMain>(F.Messages, ProgramDir.path());
            FormMain->SetDModule(&F.Dm);
            FormMain->CreateDialogs();
            FormMain->show();
            return true;
        }
        QAction *Action(const char *AName) const
        {
            return FormMain->findChild<QAction *>(QLatin1String(AName));
        }
        // Triggers AAction, which opens ADialog modally, with AWhileShown acting on it.
        bool Run(const char *AAction, QDialog *ADialog, const std::function<void()> &AWhileShown)
        {
            return TFrontDeskFixture::Run(
                ADialog,
                [&] {
                    Action(AAction)->trigger();
                    return true;
                },
                AWhileShown);
        }
        // Opens the clients list and clicks the client's row, as the operator chooses a client.
        void ChooseInList(int AClientId)
        {
            Action("ActionClientsList")->trigger();
            Clients
                = qobject_cast<TFormClients *>(FormMain->ListWindow(Action("ActionClientsList")));
            QVERIFY(Clients);
            auto *view = Clients->findChild<TGridView *>();
            const QModelIndex index = view->model()->index(0, 0);
            QCOMPARE(index.data().toInt(), AClientId);
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                              view->visualRect(index).center());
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
            QAction *item = nullptr;
            for (QAction *action : Clients->ContextMenu()->actions())
                if (action->text() == AItem)
                    item = action;
            if (!item)
                return false;
            return TFrontDeskFixture::Run(
                ADialog,
                [&] {
                    item->trigger();
                    return true;
                },
                AWhileShown);
        }
    };

private slots:
    void dialogsCaptionsAndSizes_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("fixed");
        // Positions among the dialogs created at start.
        QTest::newRow("room") << 1 << "Спортзал или объект" << QSize(456, 303) << true;
        QTest::newRow("service") << 2 << "Услуга" << QSize(540, 465) << true;
        QTest::newRow("packet") << 3 << "Пакет услуг" << QSize(538, 580) << true;
        QTest::newRow("payment") << 4 << "Поступление платежа клиента" << QSize(456, 240) << true;
        QTest::newRow("purchase") << 5 << "Выбор услуг" << QSize(740, 499) << true;
        QTest::newRow("services") << 6 << "Оплаченные услуги" << QSize(879, 488) << true;
        QTest::newRow("visits") << 7 << "Визиты посетителя" << QSize(676, 488) << true;
        QTest::newRow("payments") << 8 << "Платежи клиента" << QSize(676, 488) << true;
        QTest::newRow("check-in") << 9 << "Вход клиента" << QSize(664, 476) << false;
        QTest::newRow("check-out") << 11 << "Выход клиента" << QSize(646, 405) << false;
    }

    void dialogsCaptionsAndSizes()
    {
        QFETCH(int, position);
        QFETCH(QString, title);
        QFETCH(QSize, size);
        QFETCH(bool, fixed);
        TShell s;
        QVERIFY(s.Open());
        QWidget *dialog = s.FormMain->Dialogs().at(position);
        QCOMPARE(dialog->windowTitle(), title);
        QCOMPARE(dialog->size(), size);
        QCOMPARE(dialog->minimumSize() == dialog->maximumSize(), fixed);
        QVERIFY(dialog->isHidden());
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
        s.FormMain->SetNewCurrentClient(CurrentClient);
        CurrentClient = TClient();
        QVERIFY(!s.Run("ActionPaymentNew", s.FormMain->FormPayment(), [] {}));
        QVERIFY(!s.Run("ActionClientBuyService", s.FormMain->FormServiceSelect(), [] {}));
        QVERIFY(!s.Run("ActionClientIn", s.FormMain->FormClientIn(), [] {}));
        QVERIFY(!s.Run("ActionClientOut", s.FormMain->FormClientOut(), [] {}));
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
            TDModule other;
            QVERIFY(s.F.Db.Open(other));
            other.Sql().Exec(
                {"DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID <> CURRENT_CONNECTION"}, {});
        }
        TFormPayment *payment = s.FormMain->FormPayment();
        QVERIFY(s.Run("ActionPaymentNew", payment, [&] {
            payment->findChild<TMoneyEdit *>("editSumma")->setText("1500");
            TFrontDeskFixture::Click(payment, "buttonSave");
        }));
        QCOMPARE(s.F.Messages.Count("error"), 1);
        QVERIFY2(s.F.Messages.Texts().constFirst().startsWith(
                     QStringLiteral("Нет связи с базой данных!")),
                 qPrintable(s.F.Messages.Texts().join("; ")));
        TDModule other;
        QVERIFY(s.F.Db.Open(other));
        QCOMPARE(TSalesFixture(other).CountRows("PAYMENTS"), 0);
        QCOMPARE(TSalesFixture(other).Deposit(client), TMoney());
    }

    void aDayAtTheFrontDesk()
    {
        TShell s;
        QVERIFY(s.Open());
        s.F.Rows->AddService("Аэробика", TMoney::FromKopecks(60000), 2);
        const int pool = s.F.Rows->AddService("Бассейн", TMoney::FromKopecks(40000));
        s.F.Rows->AddPacket("Пакет", TMoney::FromKopecks(50000), {pool});
        const int client = s.F.Rows->AddClient("Дневная", TMoney(), "Мария");
        s.ChooseInList(client);
        QVERIFY(s.Action("ActionPaymentNew")->isEnabled());
        QVERIFY(!s.Action("ActionClientBuyService")->isEnabled());
        QCOMPARE(s.ListStatus(), QStringLiteral("не посещал"));

        // A payment raises the balance, and with it the purchase becomes possible.
        TFormPayment *payment = s.FormMain->FormPayment();
        QVERIFY(s.Run("ActionPaymentNew", payment, [&] {
            payment->findChild<TMoneyEdit *>("editSumma")->setText("1500");
            TFrontDeskFixture::Click(payment, "buttonSave");
        }));
        QCOMPARE(s.F.Rows->Deposit(client), TMoney::FromKopecks(150000));
        QVERIFY(s.Action("ActionClientBuyService")->isEnabled());

        TFormServiceSelect *select = s.FormMain->FormServiceSelect();
        QVERIFY(s.Run("ActionClientBuyService", select, [&] {
            QCOMPARE(select->findChild<TMoneyEdit *>("editSumma")->Value(),
                     TMoney::FromKopecks(150000));
            auto *tree = select->findChild<TCheckTreeList *>("treeServices");
            QCOMPARE(TFrontDeskFixture::Column(tree, 1),
                     (QStringList{"Аэробика", "Бассейн", "Пакет"}));
            TFrontDeskFixture::Toggle(tree, tree->topLevelItem(0));
            TFrontDeskFixture::Toggle(tree, tree->topLevelItem(2));
            TFrontDeskFixture::Click(select, "buttonSelect");
        }));
        QCOMPARE(s.F.Rows->Deposit(client), TMoney::FromKopecks(40000));

        TFormClientIn *in = s.FormMain->FormClientIn();
        s.F.Clock = QDateTime(QDate(2026, 3, 2), QTime(11, 0, 20));
        QVERIFY(s.Run("ActionClientIn", in, [&] {
            auto *tree = in->findChild<TCheckTreeList *>("treeServices");
            QCOMPARE(TFrontDeskFixture::Column(tree, 1),
                     (QStringList{"Аэробика", "Бассейн", "Пакет"}));
            TFrontDeskFixture::Toggle(tree, tree->topLevelItem(0));
            TFrontDeskFixture::Click(in, "buttonSave");
        }));
        QCOMPARE(s.ListStatus(), QStringLiteral("сейчас"));

        TFormClientOut *out = s.FormMain->FormClientOut();
        // The exit is entered once it has happened.
        s.F.Clock = QDateTime(QDate(2026, 3, 2), QTime(12, 40));
        QVERIFY(s.Run("ActionClientOut", out, [&] {
            auto *tree = out->findChild<TCheckTreeList *>("treeServices");
            QCOMPARE(TFrontDeskFixture::Column(tree, 3), QStringList{"11:00 02.03.26"});
            TFrontDeskFixture::Toggle(tree, tree->topLevelItem(0));
            out->findChild<QTimeEdit *>("timeExit")->setTime(QTime(12, 30));
            out->findChild<QPlainTextEdit *>("memoComment")->setPlainText("до завтра");
            TFrontDeskFixture::Click(out, "buttonSave");
        }));
        QCOMPARE(s.ListStatus(), QStringLiteral("-"));
        const TVisit visit = s.F.Dm.GetClientLastVisit(client);
        QCOMPARE(visit.OutTime, QDateTime(QDate(2026, 3, 2), QTime(12, 30)));
        QCOMPARE(visit.Comments, QStringLiteral("до завтра"));

        // Out already: "Выход клиента" stays enabled and says so instead of opening the window.
        QVERIFY(s.Action("ActionClientOut")->isEnabled());
        QVERIFY(!s.Run("ActionClientOut", out, [] {}));

        QCOMPARE(s.F.Messages.Texts(),
                 (QStringList{"Выбранные услуги куплены клиентом", "Вход клиента зарегистрирован",
                              "Выход клиента зарегистрирован", "Клиент не находится в клубе."}));

        // The account windows from the clients list's context menu.
        TFormClientServices *services = s.FormMain->FormClientServices();
        QVERIFY(s.RunMenu("Услуги", services, [&] {
            auto *tree = services->findChild<QTreeWidget *>("treeList");
            QCOMPARE(TFrontDeskFixture::Column(tree, 1),
                     (QStringList{"Аэробика", "Бассейн", "Пакет"}));
            QCOMPARE(TFrontDeskFixture::Column(tree, 4), (QStringList{"1", "0", ""}));
        }));
        TFormClientPayments *payments = s.FormMain->FormClientPayments();
        QVERIFY(s.RunMenu("Платежи", payments, [&] {
            auto *tree = payments->findChild<QTreeWidget *>("treeList");
            QCOMPARE(TFrontDeskFixture::Column(tree, 2), QStringList{"1 500,00"});
        }));
        TFormClientVisits *visits = s.FormMain->FormClientVisits();
        QVERIFY(s.RunMenu("Посещения", visits, [&] {
            auto *tree = visits->findChild<QTreeWidget *>("treeList");
            QCOMPARE(TFrontDeskFixture::Column(tree, 2), QStringList{"02.03.2026 12:30"});
            QCOMPARE(TFrontDeskFixture::Column(tree, 3), QStringList{"Аэробика"});
        }));
    }
};

TARVELION_TEST_MAIN(TestFrontDeskDay)
#include "TestFrontDeskDay.moc"
