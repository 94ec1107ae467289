#include "TCardScanner.h"
#include "TDateBox.h"
#include "TFormClientIn.h"
#include "TFormClientPayments.h"
#include "TFormClientServices.h"
#include "TFormFreeze.h"
#include "TFormPaymentReversal.h"
#include "TFormPayments.h"
#include "TFormPurchaseReturn.h"
#include "TFrontDeskShell.h"
#include "TGroupedGrid.h"
#include "TGuiInput.h"
#include "TMoneyEdit.h"
#include "TPaymentsTableModel.h"
#include "TTestMain.h"
#include "TUserRows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>

// The freeze, the return and the reversal from the windows: what the operator types reaches the
// database, a refusal is told and the window keeps what was typed, and check-in of a frozen
// client (from the menu or by card) offers to end the freeze.
class TestCorrectionWindows : public QObject
{
    Q_OBJECT

    // The usable lists compare ends with the engine's own clock, not the module's: the
    // service lasts long enough to be usable on any day these tests run.
    static constexpr int EndDays = 1000;

    struct TShell : TFrontDeskShell
    {
        int ClientId = 0;
        int Link = 0;
        QDateTime End;

        // A client with 5000,00 paid in and a 1000,00 service bought with it, ending in EndDays
        // days; the operator logged in is an administrator when AAdministrator.
        bool Open(bool AAdministrator)
        {
            if (!TFrontDeskShell::Open())
                return false;
            if (AAdministrator) {
                TUserRows::ActAsAdministrator(F.Dm);
            } else {
                TUser manager;
                manager.Login = QStringLiteral("desk");
                manager.Password = QStringLiteral("acting");
                manager.IsActive = true;
                CurrentUser = TUser();
                CurrentUser.Id = TUserRows::Insert(F.Dm, manager);
            }
            FormMain->SetNewCurrentUser(CurrentUser);
            ClientId = F.Client(QStringLiteral("Морозова"), TMoney());
            TPayment payment;
            payment.ClientId = ClientId;
            payment.Summa = TMoney::FromKopecks(500000);
            if (F.Dm.AddPayment(&payment) == 0)
                return false;
            const int room = F.Rows->AddRoom(QStringLiteral("Зал"));
            TService gym = F.Rows->Service(F.Rows->AddService(QStringLiteral("Тренажёрный зал"),
                                                              TMoney::FromKopecks(100000), 0, true,
                                                              EndDays, 3, room));
            if (F.Dm.BuyService(&gym, F.Clock, QString()) == 0)
                return false;
            Link = F.Dm.GetClientServiceList(ClientId, false).value(0).ClientLinkId;
            End = F.Clock.addDays(EndDays);
            CurrentClient = F.Dm.GetClientById(ClientId);
            FormMain->SetNewCurrentClient(CurrentClient);
            return Link > 0;
        }

        QDateTime StopTime() const
        {
            QDateTime stop;
            F.Dm.Sql().Select({"SELECT STOP_TIME FROM CLIENT_SERVICE WHERE ID = :id_"},
                              {{"id_", Link}},
                              [&](const TSqlRow &ARow) { stop = ARow.DateTime("STOP_TIME"); });
            return stop;
        }
    };

    // Runs AOpen, which opens a modal window of class TWindow made on the spot, with
    // AWhileShown acting on it; false when none showed.
    template<typename TWindow>
    static bool WithModal(const std::function<void()> &AOpen,
                          const std::function<void(TWindow *)> &AWhileShown)
    {
        bool shown = false;
        QTimer::singleShot(0, [&] {
            auto *window = qobject_cast<TWindow *>(QApplication::activeModalWidget());
            if (!window)
                return;
            shown = true;
            AWhileShown(window);
            if (window->isVisible())
                window->reject();
        });
        AOpen();
        return shown;
    }

private slots:
    void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }

    // The freeze from the client menu: the entitlement and its ends are listed, and saving
    // moves them on. Beyond the limit an operator is refused (the window keeps the reason) and
    // an administrator is asked.
    void freezeFromTheMenu_data()
    {
        QTest::addColumn<bool>("administrator");
        QTest::addColumn<int>("days");
        QTest::addColumn<bool>("stored");
        QTest::newRow("within the limit") << false << 10 << true;
        QTest::newRow("beyond the limit, operator") << false << 40 << false;
        QTest::newRow("beyond the limit, administrator") << true << 40 << true;
    }
    void freezeFromTheMenu()
    {
        QFETCH(bool, administrator);
        QFETCH(int, days);
        QFETCH(bool, stored);
        TShell s;
        QVERIFY2(s.Open(administrator), qPrintable(s.F.Db.Error()));
        QStringList listed;
        bool keptReason = false;
        QVERIFY(WithModal<TFormFreeze>(
            [&] { s.Action("ActionClientFreeze")->trigger(); },
            [&](TFormFreeze *AForm) {
                auto *tree = AForm->findChild<QTreeWidget *>();
                AForm->findChild<QSpinBox *>("editDays")->setValue(days);
                for (int column = 0; column < 3; ++column)
                    listed << tree->topLevelItem(0)->text(column);
                TGuiInput::TypeText(AForm->findChild<QLineEdit *>("editReason"),
                                    QStringLiteral("отпуск"));
                TFrontDeskFixture::Click(AForm, "buttonSave");
                keptReason = AForm->isVisible()
                             && AForm->findChild<QLineEdit *>("editReason")->text()
                                    == QStringLiteral("отпуск");
            }));

        QCOMPARE(listed,
                 (QStringList{QStringLiteral("Тренажёрный зал"), s.End.toString("dd.MM.yyyy HH:mm"),
                              s.End.addDays(days).toString("dd.MM.yyyy HH:mm")}));
        QCOMPARE(s.StopTime(), stored ? s.End.addDays(days) : s.End);
        QCOMPARE(keptReason, !stored);
        const QString last = s.F.Clock.date().addDays(days - 1).toString("dd.MM.yyyy");
        if (stored)
            QCOMPARE(s.F.Messages.Texts().last(),
                     QStringLiteral("Абонементы клиента заморожены до ") + last + '.');
        if (administrator)
            QVERIFY(
                s.F.Messages.Texts().first().endsWith(QStringLiteral("Заморозить сверх предела?")));
        if (!stored)
            QVERIFY(s.F.Messages.Texts().last().contains(
                QStringLiteral("Заморозить сверх предела может только администратор.")));
    }

    // The freeze's days are typed as the filters' date boxes take them: the last day follows a
    // typed first day, and a day that is no date, or lies before today, is refused with the
    // filters' message while the window keeps it.
    void freezeDaysTyped_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QDate>("first"); // invalid: refused
        QTest::newRow("with dots") << "03.01.2027" << QDate(2027, 1, 3);
        QTest::newRow("digits only") << "03012027" << QDate(2027, 1, 3);
        QTest::newRow("short") << "3.1.27" << QDate(2027, 1, 3);
        QTest::newRow("no such day") << "31.02.2027" << QDate();
        QTest::newRow("before today") << "01.03.2026" << QDate();
        QTest::newRow("emptied") << "" << QDate();
    }
    void freezeDaysTyped()
    {
        QFETCH(QString, typed);
        QFETCH(QDate, first);
        TShell s;
        QVERIFY2(s.Open(false), qPrintable(s.F.Db.Error()));
        QString lastShown, kept;
        QVERIFY(WithModal<TFormFreeze>(
            [&] { s.Action("ActionClientFreeze")->trigger(); },
            [&](TFormFreeze *AForm) {
                auto *box = AForm->findChild<TDateBox *>("editFirstDay");
                QApplication::setActiveWindow(AForm);
                QTest::mouseClick(box, Qt::LeftButton);
                QTRY_VERIFY(box->hasFocus());
                QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
                if (typed.isEmpty())
                    QTest::keyClick(box, Qt::Key_Backspace);
                else
                    QTest::keyClicks(box, typed);
                QTest::keyClick(box, Qt::Key_Tab);
                lastShown = AForm->findChild<TDateBox *>("editLastDay")->text();
                TFrontDeskFixture::Click(AForm, "buttonSave");
                kept = AForm->isVisible() ? box->text() : QString();
            }));
        const QList<TFreeze> freezes = s.F.Dm.GetClientFreezes(s.ClientId);
        if (first.isValid()) {
            QCOMPARE(lastShown, first.addDays(13).toString("dd.MM.yyyy"));
            QCOMPARE(freezes.size(), 1);
            QCOMPARE(freezes.first().FirstDay, first);
            QCOMPARE(freezes.first().LastDay, first.addDays(13));
        } else {
            QVERIFY(freezes.isEmpty());
            QCOMPARE(kept, typed);
            QCOMPARE(s.F.Messages.Texts(), QStringList{TDateBox::UnreadableText()});
        }
    }

    // A frozen client, from the menu and by card: the check-in is refused with the freeze's last
    // day and the offer to end it; ending it opens the check-in window at once.
    void checkInOfAFrozenClient_data()
    {
        QTest::addColumn<bool>("byCard");
        QTest::addColumn<bool>("unfreeze");
        QTest::newRow("menu, kept frozen") << false << false;
        QTest::newRow("menu, unfrozen") << false << true;
        QTest::newRow("card, kept frozen") << true << false;
        QTest::newRow("card, unfrozen") << true << true;
    }
    void checkInOfAFrozenClient()
    {
        QFETCH(bool, byCard);
        QFETCH(bool, unfreeze);
        TShell s;
        QVERIFY2(s.Open(false), qPrintable(s.F.Db.Error()));
        const QDate today = s.F.Clock.date();
        QVERIFY(s.F.Dm.FreezeClient(s.ClientId, today, today.addDays(6), QString()) > 0);
        s.F.Messages.Clear();
        s.F.Messages.SetNextAnswer(unfreeze);

        const bool opened = TGuiInput::RunModal(
            s.FormMain->FormClientIn(),
            [&] {
                if (byCard)
                    s.FormMain->ScanCard(QString::number(s.ClientId));
                else
                    s.Action("ActionClientIn")->trigger();
                return true;
            },
            [] {});

        QCOMPARE(
            s.F.Messages.Texts().value(0),
            QStringLiteral("Абонементы клиента заморожены до 08.03.2026.\nРазморозить сейчас?"));
        QCOMPARE(opened, unfreeze);
        QCOMPARE(s.F.Dm.GetClientFreeze(s.ClientId, today).Id == 0, unfreeze);
        QCOMPARE(s.StopTime(), unfreeze ? s.End : s.End.addDays(7));
    }

    // The return from the paid-services window: the whole amount of an unused service is
    // proposed, the deposit is credited, and the row tells of the return.
    void returnFromThePaidServices()
    {
        TShell s;
        QVERIFY2(s.Open(true), qPrintable(s.F.Db.Error()));
        TFormClientServices *form = s.FormMain->FormClientServices();
        QString proposed;
        QString state;
        QVERIFY(TGuiInput::RunModal(
            form, [&] { return form->Execute(&CurrentClient); },
            [&] {
                auto *tree = form->findChild<QTreeWidget *>("treeList");
                tree->setCurrentItem(tree->topLevelItem(0));
                QVERIFY(WithModal<TFormPurchaseReturn>(
                    [&] { TFrontDeskFixture::Click(form, "buttonReturn"); },
                    [&](TFormPurchaseReturn *AReturn) {
                        proposed = AReturn->findChild<TMoneyEdit *>("editSumma")->text();
                        TGuiInput::TypeText(AReturn->findChild<QLineEdit *>("editReason"),
                                            QStringLiteral("переезд"));
                        TFrontDeskFixture::Click(AReturn, "buttonSave");
                    }));
                form->findChild<QCheckBox *>("checkActiveOnly")->click();
                state = tree->topLevelItem(0)->text(10);
            }));

        TMoney value;
        QVERIFY(TMoney::TryParse(proposed, &value));
        QCOMPARE(value, TMoney::FromKopecks(100000));
        QCOMPARE(s.F.Rows->Deposit(s.ClientId), TMoney::FromKopecks(500000));
        QCOMPARE(state, QStringLiteral("Возврат 02.03.2026: 1 000,00 (переезд)"));
        QVERIFY(s.F.Dm.CheckBalances().isEmpty());
    }

    // The reversal from the payments list: the reason is asked, a refusal keeps it, and the
    // list shows the reversal as such with a net total.
    void reversalFromThePaymentsList_data()
    {
        QTest::addColumn<bool>("spent");
        QTest::newRow("deposit untouched") << false;
        QTest::newRow("deposit spent: refused") << true;
    }
    void reversalFromThePaymentsList()
    {
        QFETCH(bool, spent);
        TShell s;
        QVERIFY2(s.Open(true), qPrintable(s.F.Db.Error()));
        if (!spent)
            QVERIFY(s.F.Dm.ReturnPurchase(s.Link, TMoney::FromKopecks(100000), QString()));
        s.Action("ActionPaymentsList")->trigger();
        auto *list
            = qobject_cast<TFormPayments *>(s.FormMain->ListWindow(s.Action("ActionPaymentsList")));
        QVERIFY(list);
        auto *grid = list->findChild<TGroupedGrid *>();
        grid->View()->setCurrentIndex(grid->FromSource(list->Model()->index(0, 0)));
        s.F.Messages.Clear();
        bool keptReason = false;
        QVERIFY(WithModal<TFormPaymentReversal>(
            [&] { list->ReverseCurrent(); },
            [&](TFormPaymentReversal *AForm) {
                auto *reason = AForm->findChild<QLineEdit *>("editReason");
                TGuiInput::TypeText(reason, QStringLiteral("не тот клиент"));
                TFrontDeskFixture::Click(AForm, "buttonSave");
                keptReason
                    = AForm->isVisible() && reason->text() == QStringLiteral("не тот клиент");
            }));

        QCOMPARE(keptReason, spent);
        QCOMPARE(list->Model()->rowCount(), spent ? 1 : 2);
        if (spent) {
            QVERIFY(s.F.Messages.Texts().last().contains(
                QStringLiteral("Депозит клиента (4 000,00) меньше суммы платежа (5 000,00)")));
            QCOMPARE(s.F.Rows->Deposit(s.ClientId), TMoney::FromKopecks(400000));
        } else {
            QCOMPARE(list->Model()->index(1, 5).data().toString(),
                     QStringLiteral("Сторно платежа № 1: не тот клиент"));
            QCOMPARE(list->Model()->index(0, 5).data().toString(),
                     QStringLiteral("[сторнирован, сторно № 2]"));
            QCOMPARE(list->Model()->Total(), TMoney());
            QCOMPARE(s.F.Rows->Deposit(s.ClientId), TMoney());
        }
        QVERIFY(s.F.Dm.CheckBalances().isEmpty());
    }

    // "Заморожены" lists the clients whom a freeze covers today.
    void clientsListShowsTheFrozen()
    {
        TShell s;
        QVERIFY2(s.Open(false), qPrintable(s.F.Db.Error()));
        s.F.Client(QStringLiteral("Летова"), TMoney());
        const QDate today = s.F.Clock.date();
        QVERIFY(s.F.Dm.FreezeClient(s.ClientId, today, today.addDays(3), QString()) > 0);
        s.Action("ActionClientsList")->trigger();
        auto *clients
            = qobject_cast<TFormClients *>(s.FormMain->ListWindow(s.Action("ActionClientsList")));
        QVERIFY(clients);
        auto *combo = clients->findChild<QComboBox *>("comboVisits");
        QCOMPARE(combo->itemText(4), QStringLiteral("Заморожены"));
        combo->setCurrentIndex(4);
        QTest::mouseClick(clients->findChild<QPushButton *>("buttonFilter"), Qt::LeftButton);
        auto *view = clients->findChild<TGridView *>();
        QCOMPARE(view->model()->rowCount(), 1);
        QVERIFY(
            view->model()->index(0, 1).data().toString().startsWith(QStringLiteral("Морозова")));
    }
};

TARVELION_TEST_MAIN(TestCorrectionWindows)
#include "TestCorrectionWindows.moc"
