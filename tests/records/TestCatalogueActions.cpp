#include "../frontdesk/TFrontDeskFixture.h"
#include "TFormClientIn.h"
#include "TFormClientOut.h"
#include "TFormMain.h"
#include "TFormPacket.h"
#include "TFormPackets.h"
#include "TFormRoom.h"
#include "TFormRooms.h"
#include "TFormService.h"
#include "TFormServices.h"
#include "TGridView.h"
#include "TListModel.h"
#include "TTestMain.h"

#include <QAction>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <QToolButton>

// The catalogue through the main window: the six actions, the band buttons bound to them, the
// refresh of an open list after a new record, and the rooms list following check-in and out.
class TestCatalogueActions : public QObject
{
    Q_OBJECT

private:
    struct TShell
    {
        TFrontDeskFixture F;
        QTemporaryDir ProgramDir;
        std::unique_ptr<TFormMain> FormMain;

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
        QAction *Action(const QString &AName) const
        {
            return FormMain->findChild<QAction *>(AName);
        }
        TListWindow *Open(const QString &AListAction)
        {
            Action(AListAction)->trigger();
            return qobject_cast<TListWindow *>(FormMain->ListWindow(Action(AListAction)));
        }
        // Triggers the "new" action; its editor gets the name typed and is saved or closed.
        bool RunNew(const QString &AAction, QDialog *AEditor, const QString &AName, bool ASave)
        {
            return TFrontDeskFixture::Run(
                AEditor,
                [&] {
                    Action(AAction)->trigger();
                    return true;
                },
                [&] {
                    AEditor->findChild<QLineEdit *>("editName")->setText(AName);
                    TFrontDeskFixture::Click(AEditor, ASave ? "buttonSave" : "buttonClose");
                });
        }
    };

    // The second column of every list here is the name.
    static QStringList Names(const QAbstractItemModel *AModel)
    {
        QStringList names;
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
        QTest::newRow("rooms") << "ActionRoomsList" << "ActionRoomNew"
                               << "Спортивные залы и объекты" << "Новый зал";
        QTest::newRow("services") << "ActionServicesList" << "ActionServiceNew" << "Список услуг"
                                  << "Новая услуга";
        QTest::newRow("packets") << "ActionPacketsList" << "ActionPacketNew"
                                 << "Список пакетов услуг" << "Новый пакет услуг";
    }
    void listActionsOpenTheirWindows()
    {
        QFETCH(QString, listAction);
        QFETCH(QString, newAction);
        QFETCH(QString, title);
        QFETCH(QString, newCaption);
        TShell s;
        QVERIFY(s.Open());
        TListWindow *window = s.Open(listAction);
        QVERIFY(window);
        QCOMPARE(window->windowTitle(), title);
        QVERIFY(window->parentWidget()->isMaximized());
        auto *button = window->findChild<QToolButton *>("buttonNew");
        QCOMPARE(button->defaultAction(), s.Action(newAction));
        QCOMPARE(button->text(), newCaption);
        QVERIFY(window->Grid()->IsEmptyTextShown());
        // A second trigger brings the same window to the front.
        QCOMPARE(s.Open(listAction), window);
        QCOMPARE(s.FormMain->MdiArea()->subWindowList().size(), 1);
    }

    void newRecordRefreshesTheOpenList_data()
    {
        QTest::addColumn<QString>("listAction");
        QTest::addColumn<QString>("newAction");
        QTest::addColumn<int>("dialog"); // position among the dialogs made at start
        QTest::newRow("room") << "ActionRoomsList" << "ActionRoomNew" << 1;
        QTest::newRow("service") << "ActionServicesList" << "ActionServiceNew" << 2;
        QTest::newRow("packet") << "ActionPacketsList" << "ActionPacketNew" << 3;
    }
    void newRecordRefreshesTheOpenList()
    {
        QFETCH(QString, listAction);
        QFETCH(QString, newAction);
        QFETCH(int, dialog);
        TShell s;
        QVERIFY(s.Open());
        auto *editor = qobject_cast<QDialog *>(s.FormMain->Dialogs().at(dialog));
        // Without an open list the new record is stored all the same.
        QVERIFY(s.RunNew(newAction, editor, QStringLiteral("Первый"), true));
        TListWindow *window = s.Open(listAction);
        const QAbstractItemModel *model = window->Grid()->model();
        QCOMPARE(Names(model), QStringList{"Первый"});
        // A cancelled editor leaves the list as it was.
        QVERIFY(s.RunNew(newAction, editor, QStringLiteral("Отменённый"), false));
        QCOMPARE(Names(model), QStringList{"Первый"});
        QVERIFY(s.RunNew(newAction, editor, QStringLiteral("Второй"), true));
        QCOMPARE(Names(model), (QStringList{"Второй", "Первый"}));
        QVERIFY(s.F.Messages.Messages().isEmpty());
    }

    // The open rooms list follows check-in and check-out through the main window.
    void roomsListFollowsCheckInAndOut()
    {
        TShell s;
        QVERIFY(s.Open());
        TRoom gymRoom;
        gymRoom.Name = QStringLiteral("Зал");
        gymRoom.IsActive = true;
        const int gym = s.F.Dm.AddRoom(&gymRoom);
        TRoom poolRoom = gymRoom;
        poolRoom.Name = QStringLiteral("Бассейн");
        const int pool = s.F.Dm.AddRoom(&poolRoom);
        const int fitness = s.F.Rows->AddService("Фитнес", TMoney(), 0, true, 0, 0, gym);
        const int swim = s.F.Rows->AddService("Плавание", TMoney(), 0, true, 0, 0, pool);
        const int client = s.F.Client(QStringLiteral("Входящая"), TMoney::FromKopecks(100));
        s.F.Rows->AddEntitlement(client, fitness, 0, 0);
        s.F.Rows->AddEntitlement(client, swim, 0, 0);
        s.FormMain->SetNewCurrentClient(CurrentClient);
        auto *rooms = qobject_cast<TFormRooms *>(s.Open(QStringLiteral("ActionRoomsList")));
        QVERIFY(rooms);
        const auto inside = [&](int ARoomId) {
            return rooms->Model()
                ->index(rooms->Model()->FindRow(ARoomId), TFormRooms::ColVolumeNow)
                .data()
                .toInt();
        };
        QCOMPARE(inside(gym), 0);
        QCOMPARE(inside(pool), 0);

        TFormClientIn *in = s.FormMain->FormClientIn();
        QVERIFY(TFrontDeskFixture::Run(
            in,
            [&] {
                s.Action(QStringLiteral("ActionClientIn"))->trigger();
                return true;
            },
            [&] {
                auto *tree = in->findChild<TCheckTreeList *>("treeServices");
                for (int i = 0; i < tree->topLevelItemCount(); ++i)
                    TFrontDeskFixture::Toggle(tree, tree->topLevelItem(i));
                TFrontDeskFixture::Click(in, "buttonSave");
            }));
        QCOMPARE(inside(gym), 1);
        QCOMPARE(inside(pool), 1);

        TFormClientOut *out = s.FormMain->FormClientOut();
        QVERIFY(TFrontDeskFixture::Run(
            out,
            [&] {
                s.Action(QStringLiteral("ActionClientOut"))->trigger();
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
