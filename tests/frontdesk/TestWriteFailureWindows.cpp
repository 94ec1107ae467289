/*
 * Makes every window that saves to the database fail on its save, and checks what is left
 * afterwards. Cases() builds one TCase per window from small helpers that return the open, fill
 * and check callbacks. The data function turns each case's index into a test row, and the test
 * rebuilds Cases() to pick that case. Before the save, the database is set to refuse the case's
 * statement on its table. Afterwards the test checks for one message of the expected kind and
 * headline that carries the database's reason, the window still open with its input, and unchanged
 * stored rows, catalogue counts and main-window state. A second test does the same for deleting a
 * room from its list window.
 */
#include "TCheckTreeList.h"
#include "TClientsTableModel.h"
#include "TFormClient.h"
#include "TFormClientIn.h"
#include "TFormClientOut.h"
#include "TFormPacket.h"
#include "TFormPayment.h"
#include "TFormRoom.h"
#include "TFormService.h"
#include "TFormServiceSelect.h"
#include "TFormUser.h"
#include "TFrontDeskShell.h"
#include "TGuiInput.h"
#include "TListWindow.h"
#include "TMoneyEdit.h"
#include "TTestMain.h"
#include "TUserRows.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

// Every window that writes, made to fail by the database: the reason is shown, the window stays
// open with what was typed or ticked, nothing is written and the main window is as it was.
class TestWriteFailureWindows : public QObject
{
    Q_OBJECT

    struct TCase
    {
        // This is the row name in the data table. "check-out" also selects the extra setup of an
        // open visit.
        const char *Name;
        // The table whose writes the database refuses, and the statements refused.
        const char *Table;
        // Passed to Refuse with Table, for example INSERT, or UPDATE for check-out.
        const char *Event;
        // The dialog under test in the main window.
        std::function<QDialog *(TFormMain &)> Dialog;
        // Opens the dialog (modal); runs until it closes.
        std::function<void(TFrontDeskShell &)> Open;
        // Types and ticks, then saves.
        std::function<void(QDialog *)> Fill;
        // Whether the dialog still holds what Fill gave it.
        std::function<bool(QDialog *)> Kept;
        // The start of the message shown, and its kind.
        const char *Kind;
        // The message must start with this text and must also contain the database's reason.
        QString Headline;
    };

    // Looks up a child of the dialog by object name, so the names must match the forms' widgets.
    template<class T> static T *Child(QDialog *ADialog, const char *AName)
    {
        return ADialog->findChild<T *>(QLatin1String(AName));
    }
    // The lambda keeps only the pointer AAction, so the name must outlive it. The string literals
    // used here do.
    static std::function<void(TFrontDeskShell &)> Trigger(const char *AAction)
    {
        return [AAction](TFrontDeskShell &AShell) {
            AShell.Action(AAction)->trigger();
        };
    }
    // Types into the line edit ALine and saves with AButton.
    static std::function<void(QDialog *)> TypeAndSave(const char *ALine, const QString &AText,
                                                      const char *AButton = "buttonSave")
    {
        // Captures by value, because the lambda runs long after this call. The edit is cleared
        // first, so typing replaces any default text.
        return [=](QDialog *ADialog) {
            auto *edit = Child<QLineEdit>(ADialog, ALine);
            edit->clear();
            TGuiInput::TypeText(edit, AText);
            TFrontDeskFixture::Click(ADialog, AButton);
        };
    }
    static std::function<bool(QDialog *)> Holds(const char *ALine, const QString &AText)
    {
        return [=](QDialog *ADialog) {
            // The text must match exactly, after the failed save.
            return Child<QLineEdit>(ADialog, ALine)->text() == AText;
        };
    }
    // Ticks the first row of treeServices and presses AButton. Purchase, check-in and check-out
    // all use it.
    static std::function<void(QDialog *)> TickFirstAnd(const char *AButton)
    {
        return [=](QDialog *ADialog) {
            auto *tree = Child<TCheckTreeList>(ADialog, "treeServices");
            TFrontDeskFixture::Toggle(tree, tree->topLevelItem(0));
            TFrontDeskFixture::Click(ADialog, AButton);
        };
    }
    static bool FirstTicked(QDialog *ADialog)
    {
        auto *tree = Child<TCheckTreeList>(ADialog, "treeServices");
        // Column 0 carries the tick.
        return tree->topLevelItem(0)->checkState(0) == Qt::Checked;
    }

    // Each entry follows TCase's field order: name, table, event, dialog getter, opener, filler,
    // kept-check, kind and headline.
    static QList<TCase> Cases()
    {
        return {
            {"payment", "PAYMENTS", "INSERT", [](TFormMain &M) { return M.FormPayment(); },
             Trigger("ActionPaymentNew"),
             [](QDialog *D) {
                 // The field is cleared, then "1500" is typed. The kept-check expects it back as
                 // 150000 kopecks.
                 auto *summa = Child<TMoneyEdit>(D, "editSumma");
                 summa->clear();
                 TGuiInput::TypeText(summa, QStringLiteral("1500"));
                 TGuiInput::TypeText(Child<QPlainTextEdit>(D, "memoComment"),
                                     QStringLiteral("наличные"));
                 TFrontDeskFixture::Click(D, "buttonSave");
             },
             [](QDialog *D) {
                 return Child<TMoneyEdit>(D, "editSumma")->Value() == TMoney::FromKopecks(150000)
                        && Child<QPlainTextEdit>(D, "memoComment")->toPlainText()
                               == QStringLiteral("наличные");
             },
             "error", QStringLiteral("Платёж не сохранён.")},
            {"client", "CLIENTS", "INSERT", [](TFormMain &M) { return M.FormClient(); },
             Trigger("ActionClientNew"), TypeAndSave("editLastName", QStringLiteral("Новикова")),
             Holds("editLastName", QStringLiteral("Новикова")), "error",
             QStringLiteral("Клиент не сохранён.")},
            {"room", "ROOMS", "INSERT", [](TFormMain &M) { return M.FormRoom(); },
             Trigger("ActionRoomNew"), TypeAndSave("editName", QStringLiteral("Бассейн")),
             Holds("editName", QStringLiteral("Бассейн")), "error",
             QStringLiteral("Помещение не сохранено.")},
            {"service", "SERVICES", "INSERT", [](TFormMain &M) { return M.FormService(); },
             Trigger("ActionServiceNew"), TypeAndSave("editName", QStringLiteral("Бокс")),
             Holds("editName", QStringLiteral("Бокс")), "error",
             QStringLiteral("Услуга не сохранена.")},
            {"packet", "PACKETS", "INSERT", [](TFormMain &M) { return M.FormPacket(); },
             Trigger("ActionPacketNew"), TypeAndSave("editName", QStringLiteral("Утро")),
             Holds("editName", QStringLiteral("Утро")), "error",
             QStringLiteral("Пакет не сохранён.")},
            {"operator", "USERS", "INSERT", [](TFormMain &M) { return M.FormUser(); },
             [](TFrontDeskShell &S) { S.FormMain->FormUser()->Execute(0); },
             [](QDialog *D) {
                 // The login and both password fields are filled consistently, so the refused
                 // INSERT is the only thing that can stop the save.
                 TGuiInput::TypeText(Child<QLineEdit>(D, "editLogin"), QStringLiteral("кассир"));
                 TGuiInput::TypeText(Child<QLineEdit>(D, "editPassword"), QStringLiteral("п1"));
                 TGuiInput::TypeText(Child<QLineEdit>(D, "editPasswordRepeat"),
                                     QStringLiteral("п1"));
                 TFrontDeskFixture::Click(D, "buttonSave");
             },
             Holds("editLogin", QStringLiteral("кассир")), "error",
             QStringLiteral("Пользователь не сохранён.")},
            {"purchase", "CLIENT_SERVICE", "INSERT",
             [](TFormMain &M) { return M.FormServiceSelect(); }, Trigger("ActionClientBuyService"),
             TickFirstAnd("buttonSelect"), FirstTicked, "error",
             QStringLiteral("Не куплены клиентом: ")},
            {"check-in", "CLIENT_ACTION", "INSERT", [](TFormMain &M) { return M.FormClientIn(); },
             Trigger("ActionClientIn"), TickFirstAnd("buttonSave"), FirstTicked, "warning",
             QStringLiteral("При регистрирации входа клиента произошла ошибка!")},
            {"check-out", "CLIENT_ACTION", "UPDATE", [](TFormMain &M) { return M.FormClientOut(); },
             Trigger("ActionClientOut"), TickFirstAnd("buttonSave"), FirstTicked, "warning",
             QStringLiteral("При регистрирации выхода клиента произошла ошибка!")},
        };
    }

    // What the main window shows of the current client and of the list.
    static QStringList MainWindowState(TFrontDeskShell &AShell, TFormClients *AClients)
    {
        // The state is the current client's id, then each label's objectName=text, then every
        // column of the list's first row. Comparing this before and after shows whether the
        // failure touched the main window.
        QStringList state{QString::number(CurrentClient.Id)};
        for (QLabel *label : AShell.FormMain->findChildren<QLabel *>())
            state << label->objectName() + '=' + label->text();
        const QAbstractItemModel *model = AClients->Model();
        for (int column = 0; column < model->columnCount(); ++column)
            state << model->index(0, column).data().toString();
        return state;
    }

private slots:
    void refusedSaveKeepsTheWindow_data()
    {
        // Rows carry only an index into Cases(), so TCase, which holds std::function members,
        // needs no metatype registration.
        QTest::addColumn<int>("index");
        const QList<TCase> cases = Cases();
        for (int i = 0; i < cases.size(); ++i)
            QTest::newRow(cases.at(i).Name) << i;
    }
    void refusedSaveKeepsTheWindow()
    {
        QFETCH(int, index);
        // Cases() builds the same list in the same order on every call, so the index picks the
        // matching case.
        const TCase c = Cases().at(index);
        TFrontDeskShell s;
        QVERIFY(s.Open());
        // Administrator rights are set and passed to the main window before any catalogue or
        // operator window opens.
        TUserRows::ActAsAdministrator(s.F.Dm);
        s.FormMain->SetNewCurrentUser(CurrentUser);
        // The 100000-kopeck deposit is enough to buy Йога at 500 kopecks in the purchase case.
        const int client = s.F.Client(QStringLiteral("Постоянная"), TMoney::FromKopecks(100000));
        const int service
            = s.F.Rows->AddService(QStringLiteral("Йога"), TMoney::FromKopecks(500), 10);
        const int entitlement = s.F.Rows->AddEntitlement(client, service, 10, 0);
        // Check-out needs an open visit, so one is started on the client's entitlement. Every
        // other case starts with the client out of the club.
        if (QByteArray(c.Name) == "check-out") {
            TService used = s.F.Dm.GetServiceById(service);
            used.ClientLinkId = entitlement;
            QVERIFY(s.F.Dm.StartVisit(&CurrentClient, {used}, {}));
        }
        TFormClients *clients = s.ChooseFirstInList();
        QVERIFY(clients);
        QCOMPARE(CurrentClient.Id, client);
        // Three baselines are taken before the refusal: the main window's state, a snapshot of
        // stored rows, and the total of catalogue rows.
        const QStringList shown = MainWindowState(s, clients);
        const QStringList stored = s.F.Rows->Snapshot();
        const int catalogue = s.F.Rows->CountRows("ROOMS") + s.F.Rows->CountRows("SERVICES")
                              + s.F.Rows->CountRows("PACKETS") + s.F.Rows->CountRows("USERS")
                              + s.F.Rows->CountRows("CLIENTS");
        // The condition 1 = 1 makes the refusal match every row of the table for that statement.
        s.F.Rows->Refuse(QString::fromLatin1(c.Table), QString::fromLatin1(c.Event),
                         QStringLiteral("1 = 1"));
        // Clearing drops the setup's messages, so the count below sees only the save's.
        s.F.Messages.Clear();

        QDialog *dialog = c.Dialog(*s.FormMain);
        bool stayedOpen = false;
        bool kept = false;
        // Fill runs inside the modal loop, and visibility and input are read right after the save
        // while the dialog is still up.
        QVERIFY(TGuiInput::RunModal(
            dialog,
            [&] {
                c.Open(s);
                return true;
            },
            [&] {
                c.Fill(dialog);
                stayedOpen = dialog->isVisible();
                kept = c.Kept(dialog);
            }));
        QVERIFY(stayedOpen);
        QVERIFY(kept);
        // Exactly one message is expected, of the case's kind, starting with its headline and
        // containing the database's reason.
        QCOMPARE(s.F.Messages.Messages().size(), 1);
        const TMessageRecorder::TMessage message = s.F.Messages.Messages().constFirst();
        QCOMPARE(message.Kind, QString::fromLatin1(c.Kind));
        QVERIFY2(message.Text.startsWith(c.Headline), qPrintable(message.Text));
        QVERIFY2(message.Text.contains(TWriteFailure::DatabaseText()), qPrintable(message.Text));
        QCOMPARE(s.F.Rows->Snapshot(), stored);
        QCOMPARE(s.F.Rows->CountRows("ROOMS") + s.F.Rows->CountRows("SERVICES")
                     + s.F.Rows->CountRows("PACKETS") + s.F.Rows->CountRows("USERS")
                     + s.F.Rows->CountRows("CLIENTS"),
                 catalogue);
        // The labels and the list's first row must show what they showed before the attempt.
        QCOMPARE(MainWindowState(s, clients), shown);
    }

    // A list removes a row only once its record was deleted, and otherwise says why.
    void refusedDeleteKeepsTheRow()
    {
        TFrontDeskShell s;
        QVERIFY(s.Open());
        TUserRows::ActAsAdministrator(s.F.Dm);
        s.FormMain->SetNewCurrentUser(CurrentUser);
        s.F.Rows->AddRoom(QStringLiteral("Зал"));
        s.Action("ActionRoomsList")->trigger();
        auto *rooms
            = qobject_cast<TListWindow *>(s.FormMain->ListWindow(s.Action("ActionRoomsList")));
        QVERIFY(rooms);
        QCOMPARE(rooms->Grid()->model()->rowCount(), 1);
        // UPDATE, not DELETE, is refused, because the delete from the list reaches ROOMS as an
        // update, as the failure below shows.
        s.F.Rows->Refuse(QStringLiteral("ROOMS"), QStringLiteral("UPDATE"),
                         QStringLiteral("1 = 1"));
        s.F.Messages.Clear();
        // The row stays in both the grid and the table. The error text is the headline, a newline,
        // and then the database's reason.
        rooms->DeleteFocused();
        QCOMPARE(rooms->Grid()->model()->rowCount(), 1);
        QCOMPARE(s.F.Messages.Count("error"), 1);
        QVERIFY(s.F.Messages.Texts().constLast().startsWith(QStringLiteral("Запись не удалена.\n")
                                                            + TWriteFailure::DatabaseText()));
        QCOMPARE(s.F.Rows->CountRows("ROOMS"), 1);
    }
};

TARVELION_TEST_MAIN(TestWriteFailureWindows)
#include "TestWriteFailureWindows.moc"
