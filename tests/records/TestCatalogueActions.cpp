/*
 * Drives the front desk's catalogue through its main window and its editors. TShell extends the
 * main window shell with two helpers: one opens a list window by its action name, and the other
 * runs a "new" action with its editor filled in and then saved or closed. Data-driven slots repeat
 * each check for rooms, services and packets. A function-pointer column lets one slot open each
 * editor type on an id that was never stored. The last slot stocks two rooms, a service in each
 * and a client, then checks in and out through the modal forms and reads the open rooms list after
 * each step.
 */
#include "TFormClientIn.h"
#include "TFormClientOut.h"
#include "TFormMain.h"
#include "TFormPacket.h"
#include "TFormPackets.h"
#include "TFormRoom.h"
#include "TFormRooms.h"
#include "TFormService.h"
#include "TFormServices.h"
#include "TFrontDeskShell.h"
#include "TGridView.h"
#include "TListModel.h"
#include "TTestMain.h"

#include <QAction>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <QToolButton>

// Opens a catalogue editor of its own on the record AId.
using TOpenEditor = bool (*)(TDModule &ADm, TMessageService &AMessages, int AId);

// The catalogue through the main window: the six actions, the band buttons bound to them, the
// refresh of an open list after a new record, and the rooms list following check-in and out;
// and each catalogue editor asked for a record that is gone.
class TestCatalogueActions : public QObject
{
    Q_OBJECT

private:
    // The main window; the catalogue's "new" actions type a name into their editor.
    struct TShell : TFrontDeskShell
    {
        TListWindow *OpenList(const QString &AListAction)
        {
            // OpenList is a template in the base shell. Fixing its type to TListWindow lets the
            // tests compare the returned window and reach its grid without casts.
            return TFrontDeskShell::OpenList<TListWindow>(qPrintable(AListAction));
        }
        // Triggers the "new" action; its editor gets the name typed and is saved or closed.
        bool RunNew(const QString &AAction, QDialog *AEditor, const QString &AName, bool ASave)
        {
            // The lambda captures by reference, which holds because it is handed to RunAction and
            // used within this call. The fill-in works on AEditor, so callers pass the dialog the
            // action opens, found by its object name under the main window.
            return RunAction(qPrintable(AAction), AEditor, [&] {
                AEditor->findChild<QLineEdit *>("editName")->setText(AName);
                TFrontDeskFixture::Click(AEditor, ASave ? "buttonSave" : "buttonClose");
            });
        }
    };

    // The second column of every list here is the name.
    static QStringList Names(const QAbstractItemModel *AModel)
    {
        QStringList names;
        // Column 1 is read with the display role. A row without a name adds an empty string rather
        // than being skipped, so the list always has rowCount() entries.
        for (int i = 0; i < AModel->rowCount(); ++i)
            names << AModel->index(i, 1).data().toString();
        return names;
    }

private slots:
    void listActionsOpenTheirWindows_data()
    {
        QTest::addColumn<QString>("listAction");
        QTest::addColumn<QString>("newAction");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("newCaption");
        // Each row pairs a list action with the "new" action that the list's button must carry,
        // plus the expected window title and button caption.
        QTest::newRow("rooms") << "ActionRoomsList"
                               << "ActionRoomNew"
                               << "Спортивные залы и объекты"
                               << "Новый зал";
        QTest::newRow("services") << "ActionServicesList"
                                  << "ActionServiceNew"
                                  << "Список услуг"
                                  << "Новая услуга";
        QTest::newRow("packets") << "ActionPacketsList"
                                 << "ActionPacketNew"
                                 << "Список пакетов услуг"
                                 << "Новый пакет услуг";
    }
    void listActionsOpenTheirWindows()
    {
        QFETCH(QString, listAction);
        QFETCH(QString, newAction);
        QFETCH(QString, title);
        QFETCH(QString, newCaption);
        TShell s;
        QVERIFY(s.Open());
        // isMaximized is asked of parentWidget because the list sits inside an MDI sub-window, and
        // it is that frame which is maximised.
        TListWindow *window = s.OpenList(listAction);
        QVERIFY(window);
        QCOMPARE(window->windowTitle(), title);
        QVERIFY(window->parentWidget()->isMaximized());
        // The button's defaultAction must be the shell's own "new" action, so the caption compared
        // next comes from that action.
        auto *button = window->findChild<QToolButton *>("buttonNew");
        QCOMPARE(button->defaultAction(), s.Action(qPrintable(newAction)));
        QCOMPARE(button->text(), newCaption);
        // A fresh database holds no records, so the grid shows its empty text.
        QVERIFY(window->Grid()->IsEmptyTextShown());
        // A second trigger brings the same window to the front.
        QCOMPARE(s.OpenList(listAction), window);
        // A single sub-window in the MDI area proves that the second trigger did not build a
        // second copy.
        QCOMPARE(s.FormMain->MdiArea()->subWindowList().size(), 1);
    }

    void newRecordRefreshesTheOpenList_data()
    {
        QTest::addColumn<QString>("listAction");
        QTest::addColumn<QString>("newAction");
        QTest::addColumn<QString>("editorName");
        // editorName is the object name of the editor dialog that the test looks up among the main
        // window's children.
        QTest::newRow("room") << "ActionRoomsList"
                              << "ActionRoomNew"
                              << "TFormRoom";
        QTest::newRow("service") << "ActionServicesList"
                                 << "ActionServiceNew"
                                 << "TFormService";
        QTest::newRow("packet") << "ActionPacketsList"
                                << "ActionPacketNew"
                                << "TFormPacket";
    }
    void newRecordRefreshesTheOpenList()
    {
        QFETCH(QString, listAction);
        QFETCH(QString, newAction);
        QFETCH(QString, editorName);
        TShell s;
        QVERIFY(s.Open());
        // The editor is one dialog owned by the main window, and every RunNew below reuses it. A
        // cancelled run must therefore leave it ready for the next one.
        auto *editor = s.FormMain->findChild<QDialog *>(editorName);
        QVERIFY(editor);
        // Without an open list the new record is stored all the same.
        QVERIFY(s.RunNew(newAction, editor, QStringLiteral("Первый"), true));
        // The list opens only after the first save, so it has to read the stored record from the
        // database.
        TListWindow *window = s.OpenList(listAction);
        // The model pointer is taken once and the later checks read through it. Each save must
        // therefore refresh this very model rather than give the grid a new one.
        const QAbstractItemModel *model = window->Grid()->model();
        QCOMPARE(Names(model), QStringList{"Первый"});
        // A cancelled editor leaves the list as it was.
        QVERIFY(s.RunNew(newAction, editor, QStringLiteral("Отменённый"), false));
        QCOMPARE(Names(model), QStringList{"Первый"});
        QVERIFY(s.RunNew(newAction, editor, QStringLiteral("Второй"), true));
        // Both saved names are expected, with Второй ahead of Первый, and the cancelled name never
        // appears.
        QCOMPARE(Names(model), (QStringList{"Второй", "Первый"}));
        // No message was recorded across all three runs, whether saved or cancelled.
        QVERIFY(s.F.Messages.Messages().isEmpty());
    }

    void goneRecordWarnsAndDoesNotOpen_data()
    {
        QTest::addColumn<TOpenEditor>("open");
        QTest::addColumn<int>("id"); // never stored
        QTest::addColumn<QString>("warning");
        // The lambdas capture nothing, which lets each one convert to the plain function pointer
        // TOpenEditor. Each builds its editor on the stack and returns Execute's result.
        QTest::newRow("room") << TOpenEditor(
            [](TDModule &ADm, TMessageService &AMessages, int AId) {
                return TFormRoom(ADm, AMessages).Execute(AId);
            }) << 999 << "Объект не найден!\nПовторите операцию.";
        QTest::newRow("service") << TOpenEditor(
            [](TDModule &ADm, TMessageService &AMessages, int AId) {
                return TFormService(ADm, AMessages).Execute(AId);
            }) << 404 << "Услуга не найдена!\nПовторите операцию.";
        QTest::newRow("packet") << TOpenEditor(
            [](TDModule &ADm, TMessageService &AMessages, int AId) {
                return TFormPacket(ADm, AMessages).Execute(AId);
            }) << 77 << "Объект не найден!\nПовторите операцию.";
    }
    // An editor asked for a record that is not there says so once and does not open.
    void goneRecordWarnsAndDoesNotOpen()
    {
        QFETCH(TOpenEditor, open);
        QFETCH(int, id);
        QFETCH(QString, warning);
        TFrontDeskFixture f;
        QVERIFY(f.Open());
        // A false result means the editor did not open for the missing id.
        QVERIFY(!open(f.Dm, f.Messages, id));
        // Exactly one message is allowed: a second warning, or an error beside the warning, fails
        // this count.
        QCOMPARE(f.Messages.Messages().size(), 1);
        QCOMPARE(f.Messages.Messages().at(0).Kind, QStringLiteral("warning"));
        QCOMPARE(f.Messages.Messages().at(0).Text, warning);
    }

    // The open rooms list follows check-in and check-out through the main window.
    void roomsListFollowsCheckInAndOut()
    {
        TShell s;
        QVERIFY(s.Open());
        TRoom gymRoom;
        gymRoom.Name = QStringLiteral("Зал");
        gymRoom.IsActive = true;
        // The pool is a copy of the gym room, so it is active too and differs only by name.
        const int gym = s.F.Dm.AddRoom(&gymRoom);
        TRoom poolRoom = gymRoom;
        poolRoom.Name = QStringLiteral("Бассейн");
        const int pool = s.F.Dm.AddRoom(&poolRoom);
        // The last argument ties each service to a room: fitness to the gym and swimming to the
        // pool.
        const int fitness = s.F.Rows->AddService("Фитнес", TMoney(), 0, true, 0, 0, gym);
        const int swim = s.F.Rows->AddService("Плавание", TMoney(), 0, true, 0, 0, pool);
        // The client gets a balance of 100 kopecks and an entitlement to each service, so the
        // check-in form can offer both.
        const int client = s.F.Client(QStringLiteral("Входящая"), TMoney::FromKopecks(100));
        s.F.Rows->AddEntitlement(client, fitness, 0, 0);
        s.F.Rows->AddEntitlement(client, swim, 0, 0);
        s.FormMain->SetNewCurrentClient(CurrentClient);
        auto *rooms = qobject_cast<TFormRooms *>(s.OpenList(QStringLiteral("ActionRoomsList")));
        QVERIFY(rooms);
        // The room is looked up by id on every call, so the count is read from whichever row holds
        // that room after the list refreshes.
        const auto inside = [&](int ARoomId) {
            return rooms->Model()
                ->index(rooms->Model()->FindRow(ARoomId), TFormRooms::ColVolumeNow)
                .data()
                .toInt();
        };
        QCOMPARE(inside(gym), 0);
        QCOMPARE(inside(pool), 0);

        TFormClientIn *in = s.FormMain->FormClientIn();
        // The first lambda triggers the check-in action. The second toggles every top-level
        // service in the form's tree and clicks save, so each room should gain one visitor.
        QVERIFY(TGuiInput::RunModal(
            in,
            [&] {
                s.Action("ActionClientIn")->trigger();
                return true;
            },
            [&] {
                auto *tree = in->findChild<TCheckTreeList *>("treeServices");
                for (int i = 0; i < tree->topLevelItemCount(); ++i)
                    TFrontDeskFixture::Toggle(tree, tree->topLevelItem(i));
                TFrontDeskFixture::Click(in, "buttonSave");
            }));
        // Each room counts one visitor, read from the list that was already open before check-in.
        QCOMPARE(inside(gym), 1);
        QCOMPARE(inside(pool), 1);

        TFormClientOut *out = s.FormMain->FormClientOut();
        // Check-out repeats the same steps on the out form, toggling every service, which brings
        // both counts back to zero.
        QVERIFY(TGuiInput::RunModal(
            out,
            [&] {
                s.Action("ActionClientOut")->trigger();
                return true;
            },
            [&] {
                auto *tree = out->findChild<TCheckTreeList *>("treeServices");
                for (int i = 0; i < tree->topLevelItemCount(); ++i)
                    TFrontDeskFixture::Toggle(tree, tree->topLevelItem(i));
                TFrontDeskFixture::Click(out, "buttonSave");
            }));
        QCOMPARE(inside(gym), 0);
        QCOMPARE(inside(pool), 0);
    }
};

TARVELION_TEST_MAIN(TestCatalogueActions)
#include "TestCatalogueActions.moc"
