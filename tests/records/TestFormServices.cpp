/*
 * Drives the services list and the service editor against a real database through the catalog
 * fixture. Tests store rooms and services through the data module, show the list, and read the
 * grid model's display strings column by column. The fixture's Service builds a record with every
 * field set, so each column can be checked against a known value. Index and Cell find a row by
 * service Id through FindRow. Editor tests give Edit or EditInList the call that opens the dialog
 * and the steps to perform while it is shown. Further tests start a visit to follow a service's
 * room Id into the visit records, and resize the window to check column widths.
 */
#include "TCatalogFixture.h"
#include "TColumnChecks.h"
#include "TDateBox.h"
#include "TFormService.h"
#include "TFormServices.h"
#include "TGridView.h"
#include "TGuiInput.h"
#include "TMoneyEdit.h"
#include "TTestMain.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTimeEdit>

// The services list and the service editor on a real database: the columns, the room a service
// is held in (by its Id, also when the room was made inactive), editing and deleting.
class TestFormServices : public QObject
{
    Q_OBJECT

private:
    // Service helpers on top of the catalog fixture; rooms are created only to be linked to
    // services by their Id.
    struct TFixture : TCatalogFixture<TFormService, TFormServices>
    {
        // Rooms are active unless asked otherwise. An inactive room is left out of the editor's
        // room choice unless the service already uses it.
        int AddRoom(const QString &AName, bool AActive = true)
        {
            TRoom room;
            room.Name = AName;
            room.IsActive = AActive;
            return Dm.AddRoom(&room);
        }
        // Every field is set away from its default, so each column of the list can be checked
        // against a known value. A RoomId of 0 stands for no room: it leaves the room cell empty
        // and is what is stored when the placeholder is chosen.
        static TService Service(const QString &AName, int ARoomId = 0)
        {
            TService service;
            service.Name = AName;
            // 123450 kopecks, shown in the price column as 1 234,50.
            service.Price = TMoney::FromKopecks(123450);
            service.CountInit = 8;
            service.Period = 30;
            // Period type 1 shows in the list's period-type column as minutes.
            service.PeriodType = 1;
            service.RoomId = ARoomId;
            service.Volume = 15;
            service.StartDate = QDate(2025, 2, 3);
            service.StartTime = QTime(7, 30);
            service.StopDate = QDate(2027, 4, 5);
            service.StopTime = QTime(22, 45);
            service.IsActive = true;
            service.Comments = QStringLiteral("описание");
            return service;
        }
        // Takes the record by value, so AddService gets a pointer to this copy and the caller's
        // record stays as built. Returns the new Id.
        int AddService(TService AService) { return Dm.AddService(&AService); }
        QModelIndex Index(int AId, int AColumn = TFormServices::ColName) const
        {
            return Form->Model()->index(Form->Model()->FindRow(AId), AColumn);
        }
        // Display text only; the check-state column is read through Index with Qt::CheckStateRole
        // instead.
        QString Cell(int AId, int AColumn) const { return Index(AId, AColumn).data().toString(); }
    };

private slots:
    void listShowsEveryColumn()
    {
        TFixture f;
        QVERIFY(f.Start());
        const int hall = f.AddRoom(QStringLiteral("Большой зал"));
        TService plain = TFixture::Service(
            QStringLiteral("Абонемент на групповые занятия в большом зале"), hall);
        const int full = f.AddService(plain);
        TService bare = TFixture::Service(QStringLiteral("Массаж"));
        bare.IsActive = false;
        // Packet-only has no column of its own, as the captions show, but the row must still be
        // listed.
        bare.InPacketOnly = true;
        const int noRoom = f.AddService(bare);
        const int gone = f.AddService(TFixture::Service(QStringLiteral("Удалённая")));
        // Deleted right after it was added, so it must not appear.
        f.Dm.DeleteServiceById(gone);
        f.Show();

        QCOMPARE(f.Form->windowTitle(), QStringLiteral("Список услуг"));
        QCOMPARE(f.Captions(),
                 (QStringList{"ID", "Название", "Стоимость", "Активен", "Колич.", "Дата начала",
                              "Время начала", "Период", "Тип периода", "Дата окончания",
                              "Время окончания", "Зал", "Вместимость", "Описание"}));
        // Two rows: the deleted service is left out.
        QCOMPARE(f.Form->Model()->rowCount(), 2);
        QCOMPARE(f.Cell(full, TFormServices::ColName), plain.Name);
        // Thousands are grouped with a space and kopecks follow a comma: 123450 kopecks becomes 1
        // 234,50.
        QCOMPARE(f.Cell(full, TFormServices::ColPrice), QStringLiteral("1 234,50"));
        QCOMPARE(f.Cell(full, TFormServices::ColCountInit), QStringLiteral("8"));
        // Dates are shown day.month.year and times as hours:minutes with leading zeros.
        QCOMPARE(f.Cell(full, TFormServices::ColStartDate), QStringLiteral("03.02.2025"));
        QCOMPARE(f.Cell(full, TFormServices::ColStartTime), QStringLiteral("07:30"));
        QCOMPARE(f.Cell(full, TFormServices::ColPeriod), QStringLiteral("30"));
        QCOMPARE(f.Cell(full, TFormServices::ColPeriodType), QStringLiteral("Минуты"));
        QCOMPARE(f.Cell(full, TFormServices::ColStopDate), QStringLiteral("05.04.2027"));
        QCOMPARE(f.Cell(full, TFormServices::ColStopTime), QStringLiteral("22:45"));
        // The room cell shows the name of the room whose Id the service holds.
        QCOMPARE(f.Cell(full, TFormServices::ColRoom), QStringLiteral("Большой зал"));
        QCOMPARE(f.Cell(full, TFormServices::ColVolume), QStringLiteral("15"));
        QCOMPARE(f.Cell(full, TFormServices::ColComments), QStringLiteral("описание"));
        QCOMPARE(f.Index(full, TFormServices::ColIsActive).data(Qt::CheckStateRole).toInt(),
                 int(Qt::Checked));
        // Inactive and sold only in packets: listed like any other, unticked, with no room.
        QCOMPARE(f.Index(noRoom, TFormServices::ColIsActive).data(Qt::CheckStateRole).toInt(),
                 int(Qt::Unchecked));
        QCOMPARE(f.Cell(noRoom, TFormServices::ColRoom), QString());
        // Focus starts on the service that has a room.
        QCOMPARE(f.Form->FocusedId(), full);
    }

    void newServiceOpensWithItsDefaults()
    {
        TFixture f;
        QVERIFY(f.Start());
        const int hall = f.AddRoom(QStringLiteral("Зал"));
        const int shown = f.AddService(TFixture::Service(QStringLiteral("Прежняя"), hall));
        // The editor showed another service before: nothing of it stays.
        QVERIFY(f.Edit([&] { return f.Editor->Execute(shown); },
                       [&] { f.Click(f.Editor.get(), "buttonClose"); }));
        bool stored = false;
        QVERIFY(f.Edit(
            [&] { return f.Editor->Execute(0); },
            [&] {
                QCOMPARE(f.Editor->windowTitle(), QStringLiteral("Услуга"));
                QVERIFY(f.Field<QLineEdit>("editName")->text().isEmpty());
                QCOMPARE(f.Field<TMoneyEdit>("editPrice")->Value(), TMoney());
                // A new service starts on the no-room placeholder, the combo's first entry.
                QCOMPARE(f.Field<QComboBox>("comboRoom")->currentText(), QStringLiteral("---"));
                // No period type is chosen (index -1), even though the list of types starts with
                // the one-off entry; that -1 is what gets saved.
                QCOMPARE(f.Field<QComboBox>("comboPeriodType")->currentIndex(), -1);
                QCOMPARE(f.Field<QComboBox>("comboPeriodType")->itemText(0),
                         QStringLiteral("Разово"));
                QCOMPARE(f.Field<QSpinBox>("spinPeriod")->value(), 0);
                QCOMPARE(f.Field<QSpinBox>("spinCount")->value(), 0);
                QCOMPARE(f.Field<QSpinBox>("spinVolume")->value(), 0);
                // A new service starts in 2010 and stops in 2030, while the start box still
                // accepts dates back to 1900.
                QCOMPARE(f.Field<TDateBox>("dateStart")->text(), QStringLiteral("01.01.2010"));
                QCOMPARE(f.Field<TDateBox>("dateStop")->text(), QStringLiteral("01.01.2030"));
                QCOMPARE(f.Field<QTimeEdit>("timeStart")->text(), QStringLiteral("00:00"));
                QCOMPARE(f.Field<QTimeEdit>("timeStop")->text(), QStringLiteral("00:00"));
                QCOMPARE(f.Field<TDateBox>("dateStart")->Minimum(), QDate(1900, 1, 1));
                // Unlike a new room, a new service starts inactive and not packet-only.
                QVERIFY(!f.Field<QCheckBox>("checkActive")->isChecked());
                QVERIFY(!f.Field<QCheckBox>("checkInPacketOnly")->isChecked());
                QVERIFY(f.Field<QPlainTextEdit>("memoComments")->toPlainText().isEmpty());
                // Only a name is given, so every other field is saved with its default, as checked
                // after the editor returns.
                f.Field<QLineEdit>("editName")->setText(QStringLiteral("Новая"));
                f.Click(f.Editor.get(), "buttonSave");
            },
            &stored));
        QVERIFY(stored);
        const TService service = f.Dm.GetServiceById(f.Editor->Service().Id);
        QCOMPARE(service.Name, QStringLiteral("Новая"));
        // The unchosen period type is stored as -1, matching the combo's current index.
        QCOMPARE(service.PeriodType, -1);
        QCOMPARE(service.RoomId, 0);
        QCOMPARE(service.StartDate, QDate(2010, 1, 1));
        QCOMPARE(service.StopDate, QDate(2030, 1, 1));
        QCOMPARE(service.StartTime, QTime(0, 0));
        QVERIFY(!service.IsActive);
    }

    // The editor opens on the stored room, also one made inactive since; saving keeps it, and
    // a check-in copies the room's Id into the visit.
    void editorKeepsTheStoredRoom_data()
    {
        QTest::addColumn<bool>("roomActive");
        QTest::newRow("active room") << true;
        QTest::newRow("room made inactive") << false;
    }
    void editorKeepsTheStoredRoom()
    {
        QFETCH(bool, roomActive);
        TFixture f;
        QVERIFY(f.Start());
        // Rooms sort on both sides of the linked one, so a combo that fell back to its first entry
        // or to a neighbour would show the wrong name.
        f.AddRoom(QStringLiteral("Аэробика"));
        const int room = f.AddRoom(QStringLiteral("Бассейн"));
        f.AddRoom(QStringLiteral("Йога"));
        const int id = f.AddService(TFixture::Service(QStringLiteral("Плавание"), room));
        // The room is made inactive after the service was linked to it, so only the stored Id ties
        // the two.
        if (!roomActive) {
            TRoom stored = f.Dm.GetRoomById(room);
            stored.IsActive = false;
            QVERIFY(f.Dm.UpdateRoom(&stored));
        }
        bool stored = false;
        QVERIFY(f.Edit([&] { return f.Editor->Execute(id); },
                       [&] {
                           auto *combo = f.Field<QComboBox>("comboRoom");
                           QCOMPARE(combo->currentText(), QStringLiteral("Бассейн"));
                           QCOMPARE(combo->itemText(0), QStringLiteral("---"));
                           // Four entries in both rows. Active: placeholder plus three rooms.
                           // Inactive: placeholder, two active rooms, and the stored room, which
                           // stays offered because the service uses it.
                           QCOMPARE(combo->count(), 4);
                           f.Click(f.Editor.get(), "buttonSave");
                       },
                       &stored));
        QVERIFY(stored);
        // Saving without touching the combo keeps the same room Id, inactive or not.
        QCOMPARE(f.Dm.GetServiceById(id).RoomId, room);

        const int client = f.Rows->AddClient(QStringLiteral("Пловчиха"));
        // Gives the client an entitlement to the service, so it appears in the client's service
        // list that StartVisit is given.
        f.Rows->AddEntitlement(client, id, 0, 0);
        TClient visitor = f.Dm.GetClientById(client);
        QVERIFY(f.Dm.StartVisit(&visitor, f.Dm.GetClientServiceList(client, true), {}));
        // Stays -1 if the query returns no row, so the comparison below also fails in that case.
        int visitRoom = -1;
        // If several rows came back, the last one read would win; this test starts one visit with
        // one service, so the table holds one row.
        f.Dm.Sql().Select({"SELECT ID_ROOM FROM CLIENT_ACTION_SERVICE"}, {},
                          [&](const TSqlRow &ARow) { visitRoom = ARow.Int("ID_ROOM"); });
        QCOMPARE(visitRoom, room);
    }

    void choosingARoomStoresItsId()
    {
        TFixture f;
        QVERIFY(f.Start());
        f.AddRoom(QStringLiteral("Аэробика"));
        const int yoga = f.AddRoom(QStringLiteral("Йога"));
        f.AddRoom(QStringLiteral("Старый"), false); // not offered
        const int id = f.AddService(TFixture::Service(QStringLiteral("Растяжка")));
        QVERIFY(f.Edit([&] { return f.Editor->Execute(id); },
                       [&] {
                           auto *combo = f.Field<QComboBox>("comboRoom");
                           QCOMPARE(combo->currentText(), QStringLiteral("---"));
                           // Placeholder plus the two active rooms; the inactive room is not
                           // offered because this service does not use it.
                           QCOMPARE(combo->count(), 3);
                           // Chosen by name rather than by position, so the stored Id must be that
                           // room's.
                           combo->setCurrentIndex(combo->findText(QStringLiteral("Йога")));
                           f.Click(f.Editor.get(), "buttonSave");
                       }));
        QCOMPARE(f.Dm.GetServiceById(id).RoomId, yoga);
        QVERIFY(f.Edit([&] { return f.Editor->Execute(id); },
                       [&] {
                           // Index 0 is the placeholder; choosing it stores room Id 0.
                           f.Field<QComboBox>("comboRoom")->setCurrentIndex(0);
                           f.Click(f.Editor.get(), "buttonSave");
                       }));
        QCOMPARE(f.Dm.GetServiceById(id).RoomId, 0);
    }

    // The columns follow the window: a name is shown whole at the list's normal size, after the
    // window grows and after an edit made it longer; the description gives way first.
    void columnsFollowTheWindow()
    {
        TFixture f;
        QVERIFY(f.Start());
        const int hall = f.AddRoom(QStringLiteral("Большой зал"));
        TService service = TFixture::Service(QStringLiteral("Абонемент на месяц безлимит"), hall);
        service.Comments = QStringLiteral("Для тех, кто занимается каждый день и в любое время");
        const int id = f.AddService(service);
        f.AddService(TFixture::Service(QStringLiteral("Бокс"), hall));
        const int pool = f.AddService(
            TFixture::Service(QStringLiteral("Бассейн, 8 посещений за 2 недели"), hall));
        f.Show();
        TGridView *grid = f.Form->Grid();
        // A column is whole when it is at least as wide as the wider of its content hint and its
        // header hint. The hint is called through QAbstractItemView, where sizeHintForColumn is
        // public.
        const auto whole = [grid](int AColumn) {
            const QAbstractItemView *view = grid;
            return grid->columnWidth(AColumn) >= std::max(view->sizeHintForColumn(AColumn),
                                                          grid->header()->sectionSizeHint(AColumn));
        };
        // At the list's own size, once it is laid out.
        f.Form->resize(1210, 561);
        // QTRY_VERIFY waits until the layout has passed the resize on to the viewport before
        // widths are judged.
        QTRY_VERIFY(grid->viewport()->width() > 1100);
        QTRY_VERIFY(whole(TFormServices::ColName));
        QVERIFY(whole(TFormServices::ColRoom));

        f.Form->resize(1600, 1000);
        // An empty NarrowColumn result is the pass condition, and the same text is printed when
        // the check fails.
        QTRY_VERIFY2(NarrowColumn(grid).isEmpty(), qPrintable(NarrowColumn(grid)));
        QCOMPARE(f.Cell(pool, TFormServices::ColName),
                 QStringLiteral("Бассейн, 8 посещений за 2 недели"));

        // Narrower than the columns need: the description gives up its width first.
        f.Form->resize(1250, 600);
        // At this size the description falls short of its hints while the name keeps its full
        // width.
        QTRY_VERIFY(!whole(TFormServices::ColComments));
        QVERIFY(whole(TFormServices::ColName));

        QVERIFY(f.EditInList(f.Index(id), [&] {
            f.Field<QLineEdit>("editName")
                ->setText(QStringLiteral("Абонемент на полгода без ограничений"));
            f.Click(f.Editor.get(), "buttonSave");
        }));
        QCOMPARE(f.Cell(id, TFormServices::ColName),
                 QStringLiteral("Абонемент на полгода без ограничений"));
        // Checked at once, without waiting, so the column widths must already fit the longer name
        // once the row has been rewritten.
        QVERIFY(whole(TFormServices::ColName));
    }

    // A price below zero is refused in the editor, which stays open with what was typed; 0 is
    // saved (a free service).
    void priceBelowZeroIsRefused()
    {
        TFixture f;
        QVERIFY(f.Start());
        bool stored = false;
        QVERIFY(f.Edit(
            [&] { return f.Editor->Execute(0); },
            [&] {
                f.Field<QLineEdit>("editName")->setText(QStringLiteral("Бокс"));
                // Typed as text, so the editor reads the negative amount the way a user's input
                // would be read.
                f.Field<TMoneyEdit>("editPrice")->setText(QStringLiteral("-500"));
                f.Click(f.Editor.get(), "buttonSave");
                QVERIFY(f.Editor->isVisible());
                QCOMPARE(f.Messages.Texts(), QStringList{"Стоимость не может быть меньше нуля."});
                QCOMPARE(f.Messages.Count("warning"), 1);
                // The refused price text is kept as typed, and nothing was stored.
                QCOMPARE(f.Field<TMoneyEdit>("editPrice")->text(), QStringLiteral("-500"));
                QVERIFY(f.Dm.GetServiceList(false).isEmpty());
                f.Field<TMoneyEdit>("editPrice")->setText(QStringLiteral("0"));
                f.Click(f.Editor.get(), "buttonSave");
            },
            &stored));
        QVERIFY(stored);
        // Zero is accepted and stored equal to the default TMoney.
        QCOMPARE(f.Dm.GetServiceById(f.Editor->Service().Id).Price, TMoney());
    }

    void doubleClickRewritesOnlyItsRow()
    {
        TFixture f;
        QVERIFY(f.Start());
        const int hall = f.AddRoom(QStringLiteral("Зал"));
        const int first = f.AddService(TFixture::Service(QStringLiteral("Аэробика")));
        const int second = f.AddService(TFixture::Service(QStringLiteral("Бокс")));
        f.Show();
        // Changed in the database behind the list; the check below shows that only the edited row
        // is re-read.
        f.Dm.Sql().Exec({"UPDATE SERVICES SET NAME = 'Изменена' WHERE ID = :id_"},
                        {{"id_", first}});
        f.Form->Grid()->setCurrentIndex(f.Index(second));
        QVERIFY(f.EditInList(f.Index(second), [&] {
            f.Field<QLineEdit>("editName")->setText(QStringLiteral("Кикбоксинг"));
            f.Field<TMoneyEdit>("editPrice")->SetValue(TMoney::FromKopecks(50000));
            // Index 1 is the one room after the placeholder, so the service is linked to the hall.
            f.Field<QComboBox>("comboRoom")->setCurrentIndex(1);
            // Index 5 of the period types shows in the list's period-type column as a month.
            f.Field<QComboBox>("comboPeriodType")->setCurrentIndex(5);
            f.Field<QTimeEdit>("timeStop")->setTime(QTime(21, 0));
            f.Field<QCheckBox>("checkActive")->setChecked(false);
            f.Click(f.Editor.get(), "buttonSave");
        }));
        QCOMPARE(f.Cell(second, TFormServices::ColName), QStringLiteral("Кикбоксинг"));
        // 50000 kopecks shows as 500,00, with no thousands group.
        QCOMPARE(f.Cell(second, TFormServices::ColPrice), QStringLiteral("500,00"));
        QCOMPARE(f.Cell(second, TFormServices::ColRoom), QStringLiteral("Зал"));
        QCOMPARE(f.Cell(second, TFormServices::ColPeriodType), QStringLiteral("Месяц"));
        QCOMPARE(f.Cell(second, TFormServices::ColStopTime), QStringLiteral("21:00"));
        QCOMPARE(f.Index(second, TFormServices::ColIsActive).data(Qt::CheckStateRole).toInt(),
                 int(Qt::Unchecked));
        // The first service keeps its old name in the list despite the database change.
        QCOMPARE(f.Cell(first, TFormServices::ColName), QStringLiteral("Аэробика"));
        QCOMPARE(f.Form->FocusedId(), second);
        // The stored room Id is the hall's, not just its name in the cell.
        QCOMPARE(f.Dm.GetServiceById(second).RoomId, hall);
    }

    void deleteAsksFirst_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("yes deletes") << true;
        QTest::newRow("no keeps") << false;
    }
    void deleteAsksFirst()
    {
        QFETCH(bool, yes);
        TFixture f;
        QVERIFY(f.Start());
        f.AddService(TFixture::Service(QStringLiteral("Аэробика")));
        const int doomed = f.AddService(TFixture::Service(QStringLiteral("Бокс")));
        f.Show();
        f.Form->Grid()->setCurrentIndex(f.Index(doomed));
        // The confirmation is answered with the row's flag; exactly one question is asked either
        // way.
        f.ClickDelete(yes);
        QCOMPARE(f.Messages.Texts(), QStringList{"Вы хотите удалить выбранный элемент?"});
        QCOMPARE(f.Form->Model()->rowCount(), yes ? 1 : 2);
        // The database agrees with the grid's row count.
        QCOMPARE(f.Dm.GetServiceList(false).size(), yes ? 1 : 2);
    }

    // Emptying a time field gives its last valid value back; an emptied date is refused at
    // saving with the date boxes' message, the editor kept open. Neither is saved empty.
    void dateAndTimeFieldsCannotBeEmptied()
    {
        TFixture f;
        QVERIFY(f.Start());
        bool stored = false;
        bool keptOpen = false;
        QStringList told;
        QVERIFY(f.Edit([&] { return f.Editor->Execute(0); },
                       [&] {
                           auto *time = f.Field<QAbstractSpinBox>("timeStop");
                           time->setFocus();
                           // Ctrl+A and Backspace remove the field's whole text.
                           QTest::keyClick(time, Qt::Key_A, Qt::ControlModifier);
                           QTest::keyClick(time, Qt::Key_Backspace);
                           // Read once focus has left the field, by which time the time edit shows
                           // its last valid value again, 00:00 for a new service.
                           f.Field<QLineEdit>("editName")->setFocus();
                           QCOMPARE(f.Field<QTimeEdit>("timeStop")->text(),
                                    QStringLiteral("00:00"));
                           auto *date = f.Field<TDateBox>("dateStart");
                           date->setFocus();
                           QTest::keyClick(date, Qt::Key_A, Qt::ControlModifier);
                           QTest::keyClick(date, Qt::Key_Backspace);
                           f.Click(f.Editor.get(), "buttonSave");
                           // The state after the refused save is kept here and checked once Edit
                           // has returned.
                           keptOpen = f.Editor->isVisible();
                           told = f.Messages.Texts();
                           // Digits alone are enough for the date box: the stored StartDate reads
                           // 1 January 2010.
                           QTest::keyClicks(date, QStringLiteral("01012010"));
                           f.Click(f.Editor.get(), "buttonSave");
                       },
                       &stored));
        QVERIFY(keptOpen);
        // The only message is the date box's own unreadable-date text.
        QCOMPARE(told, QStringList{TDateBox::UnreadableText()});
        QVERIFY(stored);
        const TService service = f.Dm.GetServiceById(f.Editor->Service().Id);
        QCOMPARE(service.StartDate, QDate(2010, 1, 1));
        // The emptied stop time was saved with its restored value, 00:00.
        QCOMPARE(service.StopTime, QTime(0, 0));
    }
};

TARVELION_TEST_MAIN(TestFormServices)
#include "TestFormServices.moc"
