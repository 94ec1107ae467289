/*
 * Drives the rooms list and the room editor against a real database through the catalog fixture.
 * Each test stores rooms, and for occupancy also clients and visits, through the data module,
 * shows the list, and reads the grid model cell by cell. The helpers find a room's row by its Id
 * through the model's FindRow, so a test names cells by room rather than by row position. Editor
 * tests give the fixture's Edit or EditInList two things: the call that opens the dialog and the
 * steps to perform while it is shown.
 */
#include "TCatalogFixture.h"
#include "TFitChecks.h"
#include "TFormRoom.h"
#include "TFormRooms.h"
#include "TGridView.h"
#include "TGuiInput.h"
#include "TTestMain.h"

#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QToolButton>

// The rooms list and the room editor on a real database: the shared list window's band, grid,
// deletion and row editing, and the count of clients inside each room.
class TestFormRooms : public QObject
{
    Q_OBJECT

private:
    // Room helpers on top of the catalog fixture. Index, Cell and Ids read the form's model as it
    // is at that moment, so a change written straight to the database shows in them only after the
    // list reloads or rewrites that row.
    struct TFixture : TCatalogFixture<TFormRoom, TFormRooms>
    {
        // Stores the room through the data module and returns the Id it was given; every later
        // lookup in the list goes by that Id.
        int AddRoom(const QString &AName, int AVolume, bool AActive,
                    const QString &AComments = QString())
        {
            TRoom room;
            room.Name = AName;
            room.Volume = AVolume;
            room.IsActive = AActive;
            room.Comments = AComments;
            return Dm.AddRoom(&room);
        }
        TGridView *View() const { return Form->Grid(); }
        // Turns a room Id into a model index via FindRow. The name column is the default because
        // selecting and editing a row is done on that cell.
        QModelIndex Index(int ARoomId, int AColumn = TFormRooms::ColName) const
        {
            return Form->Model()->index(Form->Model()->FindRow(ARoomId), AColumn);
        }
        QVariant Cell(int ARoomId, int AColumn, int ARole = Qt::DisplayRole) const
        {
            return Index(ARoomId, AColumn).data(ARole);
        }
        // Room Ids in the model's row order, so one comparison checks both which rooms are listed
        // and how they are sorted.
        QList<int> Ids() const
        {
            QList<int> ids;
            for (const TRoom &room : Form->Model()->Rows())
                ids << room.Id;
            return ids;
        }
        // A client inside now, with a visit holding services in the given rooms.
        int CheckIn(const QString &AName, const QList<int> &ARoomIds)
        {
            // Each room Id gets its own active service. Its name joins the client name and the
            // room Id, so a room passed twice gets two services with the same name.
            TClient client = Dm.GetClientById(Rows->AddClient(AName));
            TServiceList services;
            for (const int roomId : ARoomIds) {
                TService service;
                // The room is given when the service is created and also set on the copy put in
                // the list, so the visit started below carries it.
                service.Id = Rows->AddService(AName + QString::number(roomId), TMoney(), 0, true, 0,
                                              0, roomId);
                service.RoomId = roomId;
                services << service;
            }
            // Returns 0 when the visit could not be started, so a positive result tells the caller
            // the client is inside.
            return Dm.StartVisit(&client, services, {}) ? client.Id : 0;
        }
        bool CheckOut(int AClientId)
        {
            // Reads the client back by Id before stopping, so the caller only needs the Id; the
            // result tells whether the stop succeeded.
            TClient client = Dm.GetClientById(AClientId);
            return Dm.StopVisit(&client, QString());
        }
    };

private slots:
    void listShowsEveryRoomNotDeleted()
    {
        TFixture f;
        QVERIFY(f.Start());
        const QString longName = QStringLiteral("Большой зал для групповых занятий йогой");
        const int yoga = f.AddRoom(longName, 25, true, QStringLiteral("второй этаж"));
        const int box = f.AddRoom(QStringLiteral("Бокс"), 8, false);
        const int gone = f.AddRoom(QStringLiteral("Архив"), 1, true);
        // Deleted right after it was added: it must be absent from the list that follows.
        f.Dm.DeleteRoomById(gone);
        f.Show();

        QCOMPARE(f.Form->windowTitle(), QStringLiteral("Спортивные залы и объекты"));
        QCOMPARE(f.Captions(), (QStringList{"ID", "Название", "Вместимость", "Занято сейчас",
                                            "Активен", "Описание"}));
        // By name; the deleted room is not listed.
        QCOMPARE(f.Ids(), (QList<int>{box, yoga}));
        // The long name comes through the model in full, not shortened.
        QCOMPARE(f.Cell(yoga, TFormRooms::ColName).toString(), longName);
        QCOMPARE(f.Cell(yoga, TFormRooms::ColVolume).toInt(), 25);
        // No one has checked in, so the room's occupancy is 0.
        QCOMPARE(f.Cell(yoga, TFormRooms::ColVolumeNow).toInt(), 0);
        QCOMPARE(f.Cell(yoga, TFormRooms::ColComments).toString(), QStringLiteral("второй этаж"));
        QCOMPARE(f.Cell(yoga, TFormRooms::ColIsActive, Qt::CheckStateRole).toInt(),
                 int(Qt::Checked));
        QCOMPARE(f.Cell(box, TFormRooms::ColIsActive, Qt::CheckStateRole).toInt(),
                 int(Qt::Unchecked));
        // The active column carries only a check state; its display role is empty, so no text
        // shows next to the box.
        QVERIFY(!f.Cell(box, TFormRooms::ColIsActive).isValid());
        QVERIFY(!f.View()->IsEmptyTextShown());
        // Focus starts on the first row in name order, which here is the inactive room.
        QCOMPARE(f.Form->FocusedId(), box);
        QCOMPARE(f.Form->findChild<QPushButton *>("buttonDelete")->text(),
                 QStringLiteral("Удалить"));
    }

    // With no rows the grid shows its placeholder text, and clicking Delete asks nothing.
    void emptyListShowsTheEmptyTextAndDeletesNothing()
    {
        TFixture f;
        QVERIFY(f.Start());
        f.Show();
        QVERIFY(f.View()->IsEmptyTextShown());
        QCOMPARE(f.View()->EmptyText(), QStringLiteral("<Данные не найдены>"));
        QTest::mouseClick(f.Form->findChild<QPushButton *>("buttonDelete"), Qt::LeftButton);
        // Not even a confirmation is shown: with nothing selected, the delete stops before asking.
        QVERIFY(f.Messages.Messages().isEmpty());
    }

    void deleteAsksFirst_data()
    {
        // Each row answers the delete confirmation one way: yes removes the room from the list, no
        // keeps it.
        QTest::addColumn<bool>("yes");
        QTest::newRow("yes deletes") << true;
        QTest::newRow("no keeps") << false;
    }
    void deleteAsksFirst()
    {
        QFETCH(bool, yes);
        TFixture f;
        QVERIFY(f.Start());
        const int first = f.AddRoom(QStringLiteral("Аэробика"), 20, true);
        const int second = f.AddRoom(QStringLiteral("Бассейн"), 30, true);
        f.Show();
        f.View()->setCurrentIndex(f.Index(second));
        // The answer to the confirmation comes from the row's flag.
        f.ClickDelete(yes);

        QCOMPARE(f.Messages.Messages().size(), 1);
        QCOMPARE(f.Messages.Messages().at(0).Kind, QStringLiteral("confirm"));
        QCOMPARE(f.Messages.Messages().at(0).Text,
                 QStringLiteral("Вы хотите удалить выбранный элемент?"));
        QCOMPARE(f.Ids(), yes ? QList<int>{first} : (QList<int>{first, second}));
        // The data module's list of rooms agrees with the grid, yet the room can still be read by
        // its Id below.
        QCOMPARE(f.Dm.GetRoomList(false).size(), yes ? 1 : 2);
        QCOMPARE(f.Dm.GetRoomById(second).Id, second); // marked, not removed
    }

    void newRoomOpensEmptyAndActive()
    {
        TFixture f;
        QVERIFY(f.Start());
        // The editor showed another room before: nothing of it stays.
        const int old = f.AddRoom(QStringLiteral("Старый"), 3, false, QStringLiteral("заметка"));
        // Opening an existing room and closing it leaves that room's values in the editor;
        // Execute(0) below must clear them all.
        QVERIFY(f.Edit([&] { return f.Editor->Execute(old); },
                       [&] { f.Click(f.Editor.get(), "buttonClose"); }));
        bool stored = false;
        QVERIFY(f.Edit(
            [&] { return f.Editor->Execute(0); },
            [&] {
                QCOMPARE(f.Editor->windowTitle(), QStringLiteral("Спортзал или объект"));
                QCOMPARE(UnfitPart(f.Editor.get()), QString());
                QVERIFY(f.Editor->findChild<QLineEdit *>("editName")->text().isEmpty());
                QCOMPARE(f.Editor->findChild<QSpinBox *>("spinVolume")->value(), 0);
                QVERIFY(
                    f.Editor->findChild<QPlainTextEdit *>("memoComments")->toPlainText().isEmpty());
                // A new room starts active, unlike the inactive room the editor showed just
                // before.
                QVERIFY(f.Editor->findChild<QCheckBox *>("checkActive")->isChecked());
                TGuiInput::TypeText(f.Editor->findChild<QLineEdit *>("editName"),
                                    QStringLiteral("Тренажёрный"));
                f.Editor->findChild<QSpinBox *>("spinVolume")->setValue(40);
                f.Click(f.Editor.get(), "buttonSave");
            },
            &stored));
        QVERIFY(stored);
        // After the save, Editor->Room() holds the new Id, which is used to read back what was
        // stored.
        const TRoom room = f.Dm.GetRoomById(f.Editor->Room().Id);
        QCOMPARE(room.Name, QStringLiteral("Тренажёрный"));
        QCOMPARE(room.Volume, 40);
        QVERIFY(room.IsActive);
    }

    // A room without a name cannot be told apart in any list: the editor refuses it, stays open
    // with what was typed, and saves once a name is given.
    void namelessRoomIsRefused()
    {
        TFixture f;
        QVERIFY(f.Start());
        bool stored = false;
        QVERIFY(f.Edit([&] { return f.Editor->Execute(0); },
                       [&] {
                           auto *name = f.Editor->findChild<QLineEdit *>("editName");
                           // Only spaces: the name check treats this as no name at all.
                           name->setText(QStringLiteral("   "));
                           f.Editor->findChild<QSpinBox *>("spinVolume")->setValue(12);
                           f.Click(f.Editor.get(), "buttonSave");
                           QVERIFY(f.Editor->isVisible());
                           QCOMPARE(f.Messages.Texts(), QStringList{"Задайте название зала."});
                           QCOMPARE(f.Messages.Count("warning"), 1);
                           // The volume typed before the refusal is still there, so nothing has to
                           // be typed again.
                           QCOMPARE(f.Editor->findChild<QSpinBox *>("spinVolume")->value(), 12);
                           // The refused save wrote nothing to the database.
                           QVERIFY(f.Dm.GetRoomList(false).isEmpty());
                           TGuiInput::TypeText(name, QStringLiteral("Малый"));
                           f.Click(f.Editor.get(), "buttonSave");
                       },
                       &stored));
        QVERIFY(stored);
        // The refusal looked past the spaces, but the save stores the text as typed. TypeText
        // added the name after the spaces, so they lead the stored name.
        QCOMPARE(f.Dm.GetRoomById(f.Editor->Room().Id).Name, QStringLiteral("   Малый"));
    }

    void doubleClickEditsOnlyItsRow()
    {
        TFixture f;
        QVERIFY(f.Start());
        const int first = f.AddRoom(QStringLiteral("Аэробика"), 20, true);
        const int second = f.AddRoom(QStringLiteral("Бассейн"), 30, true);
        // One client inside the second room gives it an occupancy of 1, so the test can check that
        // an edit leaves that count as it was.
        QVERIFY(f.CheckIn(QStringLiteral("Пловцов"), {second}) > 0);
        f.Show();
        QCOMPARE(f.Cell(second, TFormRooms::ColVolumeNow).toInt(), 1);
        // Written behind the list's back: shown only after a reload.
        f.Dm.Sql().Exec({"UPDATE ROOMS SET NAME = 'Изменён' WHERE ID = :id_"}, {{"id_", first}});
        // The editor is opened from the list on the second room's row, and the checks that follow
        // read that row's cells.
        QVERIFY(f.EditInList(f.Index(second), [&] {
            auto *name = f.Editor->findChild<QLineEdit *>("editName");
            QCOMPARE(name->text(), QStringLiteral("Бассейн"));
            // selectAll makes TypeText replace the old name rather than insert into it.
            name->selectAll();
            TGuiInput::TypeText(name, QStringLiteral("Малый бассейн"));
            f.Editor->findChild<QSpinBox *>("spinVolume")->setValue(12);
            f.Editor->findChild<QCheckBox *>("checkActive")->setChecked(false);
            f.Click(f.Editor.get(), "buttonSave");
        }));
        QCOMPARE(f.Cell(second, TFormRooms::ColName).toString(), QStringLiteral("Малый бассейн"));
        QCOMPARE(f.Cell(second, TFormRooms::ColVolume).toInt(), 12);
        QCOMPARE(f.Cell(second, TFormRooms::ColIsActive, Qt::CheckStateRole).toInt(),
                 int(Qt::Unchecked));
        // Occupancy is still 1 after the edited row is rewritten.
        QCOMPARE(f.Cell(second, TFormRooms::ColVolumeNow).toInt(), 1);
        // The first room still shows its old name: only the edited row was re-read, so the
        // database change made behind the list stays unseen.
        QCOMPARE(f.Cell(first, TFormRooms::ColName).toString(), QStringLiteral("Аэробика"));
        QCOMPARE(f.Ids(), (QList<int>{first, second})); // not reloaded
        // Focus stays on the row that was edited.
        QCOMPARE(f.Form->FocusedId(), second);
        QCOMPARE(f.Dm.GetRoomById(second).Name, QStringLiteral("Малый бассейн"));

        // Closing the editor changes nothing.
        QVERIFY(f.EditInList(f.Index(second), [&] {
            f.Editor->findChild<QLineEdit *>("editName")->setText(QStringLiteral("Другое"));
            f.Click(f.Editor.get(), "buttonClose");
        }));
        // Closing dropped the name typed before it, both in the list and in the database.
        QCOMPARE(f.Cell(second, TFormRooms::ColName).toString(), QStringLiteral("Малый бассейн"));
        QCOMPARE(f.Dm.GetRoomById(second).Name, QStringLiteral("Малый бассейн"));
    }

    // "Занято сейчас": distinct clients inside now with a service of the room in their visit.
    void occupancyCountsWhoIsInside()
    {
        TFixture f;
        QVERIFY(f.Start());
        const int gym = f.AddRoom(QStringLiteral("Зал"), 20, true);
        const int pool = f.AddRoom(QStringLiteral("Бассейн"), 10, true);
        const int left = f.CheckIn(QStringLiteral("Ушедший"), {gym});
        // A visit that was started and then stopped must not be counted.
        QVERIFY(f.CheckOut(left));
        f.Show();
        QCOMPARE(f.Cell(gym, TFormRooms::ColVolumeNow).toInt(), 0);
        QCOMPARE(f.Cell(pool, TFormRooms::ColVolumeNow).toInt(), 0);

        // Two services of one room in one visit count the client once.
        const int both = f.CheckIn(QStringLiteral("Двойной"), {gym, gym, pool});
        // The single client, only in the gym.
        const int one = f.CheckIn(QStringLiteral("Одиночный"), {gym});
        QVERIFY(both > 0 && one > 0);
        // The list does not follow new visits by itself; RefreshTable reloads it before the counts
        // are read.
        f.Form->RefreshTable();
        // Gym: the double client, counted once despite two gym services, plus the single client
        // gives 2. Pool: only the double client, giving 1.
        QCOMPARE(f.Cell(gym, TFormRooms::ColVolumeNow).toInt(), 2);
        QCOMPARE(f.Cell(pool, TFormRooms::ColVolumeNow).toInt(), 1);

        QVERIFY(f.CheckOut(both));
        f.Form->RefreshTable();
        // Stopping the double client's visit takes the gym from 2 to 1 and the pool from 1 to 0.
        QCOMPARE(f.Cell(gym, TFormRooms::ColVolumeNow).toInt(), 1);
        QCOMPARE(f.Cell(pool, TFormRooms::ColVolumeNow).toInt(), 0);
    }

    void modelPassesTheTester()
    {
        TFixture f;
        QVERIFY(f.Start());
        f.AddRoom(QStringLiteral("Аэробика"), 20, true);
        f.Show();
        // The tester watches the model for as long as it lives, so the refresh and the row update
        // below are checked for consistent signals; any failure is reported as a QtTest failure.
        QAbstractItemModelTester tester(f.Form->Model(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        f.Form->RefreshTable();
        // UpdateRow is handed the model's own first row, which drives the one-row change path.
        f.Form->Model()->UpdateRow(f.Form->Model()->Row(0));
    }
};

TARVELION_TEST_MAIN(TestFormRooms)
#include "TestFormRooms.moc"
