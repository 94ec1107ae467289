/*
 * Tests for the packets tree and the packet editor, run against a database through
 * TCatalogFixture. TFixture adds packet lookups to it: the top-level row of a packet id, the texts
 * of one column under a parent, the editor's ticked services and the service ids the database
 * stores for a packet. Each test seeds packets and services, shows the list, then drives the
 * editor or the delete button. It compares the tree, the editor widgets, the messages and the
 * stored rows.
 */
#include "TCatalogFixture.h"
#include "TDateBox.h"
#include "TFormPacket.h"
#include "TFormPackets.h"
#include "TGridView.h"
#include "TGuiInput.h"
#include "TMoneyEdit.h"
#include "TPacketTreeModel.h"
#include "TTestMain.h"

#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QSpinBox>
#include <QStyle>
#include <QTimeEdit>

// The packets tree and the packet editor on a real database: packets with their services, a
// service row acting on its own packet, and the checklist of the services a packet includes.
class TestFormPackets : public QObject
{
    Q_OBJECT

private:
    // Form is the packets list and Editor the packet dialog; each helper reads their current state
    // and changes nothing.
    struct TFixture : TCatalogFixture<TFormPacket, TFormPackets>
    {
        TPacketTreeModel *Model() const { return Form->Model(); }
        // Looks through the model's Rows() by Id and returns the matching top-level index, or an
        // invalid index when no packet has that id. It relies on Rows() being in the same order as
        // the top-level rows.
        QModelIndex PacketRow(int APacketId) const
        {
            for (int i = 0; i < Model()->rowCount(); ++i) {
                if (Model()->Rows().at(i).Id == APacketId)
                    return Model()->index(i, 0);
            }
            return {};
        }
        // With an invalid parent this reads the packet rows; with a packet's index it reads that
        // packet's service rows.
        QStringList Column(const QModelIndex &AParent, int AColumn) const
        {
            QStringList texts;
            for (int i = 0; i < Model()->rowCount(AParent); ++i)
                texts << Model()->index(i, AColumn, AParent).data().toString();
            return texts;
        }
        TCheckTreeList *Checklist() const
        {
            return Editor->findChild<TCheckTreeList *>("listServices");
        }
        // The ticked services' names in the editor's checklist.
        QStringList Ticked() const
        {
            QStringList names;
            for (int i = 0; i < Checklist()->topLevelItemCount(); ++i) {
                if (TCheckTreeList::IsChecked(Checklist()->topLevelItem(i)))
                    names << Checklist()->topLevelItem(i)->text(1);
            }
            return names;
        }
        // Reads the stored packet through Dm rather than the tree, so it shows what saving
        // actually wrote.
        QList<int> Included(int APacketId)
        {
            QList<int> ids;
            for (const TService &service : Dm.GetPacketById(APacketId).Services)
                ids << service.Id;
            return ids;
        }
    };

private slots:
    // Two packets, one holding two services and one holding none. The tree lists the packets with
    // price and period, shows each included service as a child row with its own price, and hides
    // the id column.
    void treeShowsPacketsWithTheirServices()
    {
        TFixture f;
        QVERIFY(f.Start());
        const int swim = f.Rows->AddService("Плавание", TMoney::FromKopecks(40000), 0, true, 1, 5);
        const int gym = f.Rows->AddService("Тренажёры", TMoney::FromKopecks(1250));
        const int full = f.Rows->AddPacket("Все включено", TMoney::FromKopecks(90000), {gym, swim},
                                           true, 3, 5);
        const int empty = f.Rows->AddPacket("Пустой", TMoney(), {}, false);
        f.Show();

        QCOMPARE(f.Form->windowTitle(), QStringLiteral("Список пакетов услуг"));
        QCOMPARE(f.Captions(),
                 (QStringList{"", "Название", "Стоимость", "Период", "Начало", "Окончание", "ID"}));
        QVERIFY(f.Form->Grid()->isColumnHidden(TPacketTreeModel::ColId));
        QCOMPARE(f.Column({}, TPacketTreeModel::ColName), (QStringList{"Все включено", "Пустой"}));
        QCOMPARE(f.Column({}, TPacketTreeModel::ColPrice), (QStringList{"900,00", "0,00"}));
        QCOMPARE(f.Column({}, TPacketTreeModel::ColPeriod), (QStringList{"3 мес.", "-"}));
        const QModelIndex packet = f.PacketRow(full);
        QCOMPARE(f.Column(packet, TPacketTreeModel::ColName),
                 (QStringList{"Тренажёры", "Плавание"}));
        // Kopecks are shown with a comma: 1250 is "12,50" and 40000 is "400,00".
        QCOMPARE(f.Column(packet, TPacketTreeModel::ColPrice), (QStringList{"12,50", "400,00"}));
        QCOMPARE(f.Column(packet, TPacketTreeModel::ColId),
                 (QStringList{QString::number(gym), QString::number(swim)}));
        // A packet with no services has no child rows.
        QCOMPARE(f.Model()->rowCount(f.PacketRow(empty)), 0);
        QCOMPARE(packet.siblingAtColumn(0).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
        // After loading, the first packet has the focus.
        QCOMPARE(f.Form->FocusedId(), full);
        QAbstractItemModelTester tester(f.Model(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Refreshes once more while the tester watches, so a reset of the model is checked too.
        f.Form->RefreshTable();
    }

    // A service row whose service Id is another packet's number acts on its own packet.
    void serviceRowActsOnItsOwnPacket_data()
    {
        // "yes" is the answer given to the delete question.
        QTest::addColumn<bool>("yes");
        QTest::newRow("deleted on yes") << true;
        QTest::newRow("kept on no") << false;
    }
    void serviceRowActsOnItsOwnPacket()
    {
        QFETCH(bool, yes);
        TFixture f;
        QVERIFY(f.Start());
        // Packet 1 includes service 2, and packet 2 is another packet.
        const int own = 1;
        const int other = 2;
        // The ids are fixed by raw SQL so that service 2 has the same number as packet 2.
        f.Dm.Sql().Exec({"INSERT INTO PACKETS (ID, NAME, IS_ACTIVE) VALUES (1, 'Свой', 1)"}, {});
        f.Dm.Sql().Exec({"INSERT INTO PACKETS (ID, NAME, IS_ACTIVE) VALUES (2, 'Чужой', 1)"}, {});
        f.Dm.Sql().Exec({"INSERT INTO SERVICES (ID, NAME, IS_ACTIVE) VALUES (2, 'Услуга', 1)"}, {});
        f.Dm.Sql().Exec({"INSERT INTO PACKET_SERVICES (ID_PACKET, ID_SERVICE) VALUES (1, 2)"}, {});
        f.Show();
        const QModelIndex serviceRow
            = f.Model()->index(0, TPacketTreeModel::ColName, f.PacketRow(own));
        // The service row's id column shows 2, which is also the other packet's number, so acting
        // on that id would hit the wrong packet.
        QCOMPARE(serviceRow.siblingAtColumn(TPacketTreeModel::ColId).data().toInt(), other);

        // The double click opens the packet the row belongs to.
        f.Form->Grid()->expandAll();
        QVERIFY(f.EditInList(serviceRow, [&] {
            QCOMPARE(f.Editor->findChild<QLineEdit *>("editName")->text(), QStringLiteral("Свой"));
            f.Click(f.Editor.get(), "buttonClose");
        }));

        // The index is fetched again after the editor closed, before the row is selected for
        // deletion.
        const QModelIndex again = f.Model()->index(0, TPacketTreeModel::ColName, f.PacketRow(own));
        f.Form->Grid()->setCurrentIndex(again);
        // The focused id is the owning packet's, not the number in the row's id column.
        QCOMPARE(f.Form->FocusedId(), own);
        f.ClickDelete(yes);
        // The question names the own packet, and whether it is deleted follows the answer; the
        // other packet is kept in both cases.
        QCOMPARE(f.Messages.Texts(), QStringList{"Вы хотите удалить пакет услуг «Свой»?"});
        QCOMPARE(f.Column({}, TPacketTreeModel::ColName),
                 yes ? QStringList{"Чужой"} : (QStringList{"Свой", "Чужой"}));
        QCOMPARE(f.Dm.GetPacketById(other).Name, QStringLiteral("Чужой"));
        QCOMPARE(f.Dm.GetPacketList(false).size(), yes ? 1 : 2);
    }

    // With nothing selected, delete asks nothing. With a packet row selected it asks the generic
    // question, and the list is empty after "yes".
    void packetRowDeleteAsksTheUsualQuestion()
    {
        TFixture f;
        QVERIFY(f.Start());
        f.Show();
        f.ClickDelete(true);
        QVERIFY(f.Messages.Messages().isEmpty()); // an empty list asks nothing
        f.Rows->AddPacket("Один", TMoney(), {});
        f.Form->RefreshTable();
        f.ClickDelete(true);
        QCOMPARE(f.Messages.Texts(), QStringList{"Вы хотите удалить выбранный элемент?"});
        QVERIFY(f.Form->Grid()->IsEmptyTextShown());
    }

    // Opening a packet ticks its active services; an inactive one is not offered and is dropped
    // on saving; saving keeps exactly the active included services.
    void editorKeepsActiveServicesOnly()
    {
        // Yoga belongs to a room, Старая is inactive, and Сауна is active but left out of the
        // packet. The checklist must offer the three active services, tick the two included ones,
        // and drop Старая when saving.
        TFixture f;
        QVERIFY(f.Start());
        const int hall = f.Rows->AddRoom("Малый зал");
        const int yoga
            = f.Rows->AddService("Йога", TMoney::FromKopecks(60000), 0, true, 1, 3, hall);
        const int boxing = f.Rows->AddService("Бокс", TMoney::FromKopecks(1250));
        const int old = f.Rows->AddService("Старая", TMoney(), 0, false);
        f.Rows->AddService("Сауна", TMoney());
        const int id = f.Rows->AddPacket("Набор", TMoney::FromKopecks(100000), {yoga, old, boxing},
                                         true, 2, 4);
        f.Show();
        f.Form->Grid()->expand(f.PacketRow(id));
        bool stored = false;
        QVERIFY(f.EditInList(
            f.PacketRow(id),
            [&] {
                QCOMPARE(f.Editor->windowTitle(), QStringLiteral("Пакет услуг"));
                // The checklist columns are name, price, period and room; a service without a room
                // gets an empty room cell.
                QCOMPARE(TFrontDeskFixture::Column(f.Checklist(), 1),
                         (QStringList{"Бокс", "Йога", "Сауна"}));
                QCOMPARE(TFrontDeskFixture::Column(f.Checklist(), 2),
                         (QStringList{"12,50", "600,00", "0,00"}));
                QCOMPARE(TFrontDeskFixture::Column(f.Checklist(), 3),
                         (QStringList{"-", "1 дн.", "-"}));
                QCOMPARE(TFrontDeskFixture::Column(f.Checklist(), 4),
                         (QStringList{"", "Малый зал", ""}));
                QCOMPARE(f.Ticked(), (QStringList{"Бокс", "Йога"}));
                QCOMPARE(f.Editor->findChild<QComboBox *>("comboPeriodType")->currentText(),
                         QStringLiteral("Неделя"));
                f.Click(f.Editor.get(), "buttonSave");
            },
            &stored));
        QVERIFY(stored);
        // Only the active included services are stored, in the order Бокс, Йога, and the tree
        // shows them after saving.
        QCOMPARE(f.Included(id), (QList<int>{boxing, yoga}));
        // The tree was read again.
        QCOMPARE(f.Column(f.PacketRow(id), TPacketTreeModel::ColName),
                 (QStringList{"Бокс", "Йога"}));
    }

    // The checklist of the editor: the ticks visible, every column readable, and the list taking
    // the height the dialog has for it.
    void editorChecklistFillsItsPlace()
    {
        // Twelve services are more than the list shows at once, so its height and column widths
        // are measured with a full list.
        TFixture f;
        QVERIFY(f.Start());
        const int hall = f.Rows->AddRoom("Зал групповых занятий");
        for (int i = 1; i <= 12; ++i)
            f.Rows->AddService(QStringLiteral("Услуга %1").arg(i), TMoney::FromKopecks(100000), 0,
                               true, 1, 3, hall);
        QVERIFY(
            f.Edit([&] { return f.Editor->Execute(0); },
                   [&] {
                       TCheckTreeList *list = f.Checklist();
                       QHeaderView *header = list->header();
                       // Column 0 must fit the branch indentation, when the root is decorated,
                       // plus the check box width the style reports.
                       const int indicator
                           = list->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, list);
                       const int branches = list->rootIsDecorated() ? list->indentation() : 0;
                       QVERIFY2(header->sectionSize(0) >= branches + indicator,
                                qPrintable(QString::number(header->sectionSize(0))));
                       // "Зал" ends inside the list, as wide as its longest name.
                       const int room = 4;
                       QVERIFY(header->sectionViewportPosition(room) + header->sectionSize(room)
                               <= list->viewport()->width());
                       QVERIFY2(header->sectionSize(room) >= list->fontMetrics().horizontalAdvance(
                                    QStringLiteral("Зал групповых занятий")),
                                qPrintable(QString::number(header->sectionSize(room))));
                       // The list takes the height the other groups leave: seven rows
                       // at least, where the description box took it from four.
                       const int row = list->visualItemRect(list->topLevelItem(0)).height();
                       QVERIFY2(list->viewport()->height() >= 7 * row,
                                qPrintable(QString::number(list->viewport()->height())));
                       f.Click(f.Editor.get(), "buttonClose");
                   }));
    }

    // A packet's price below zero is refused in the editor, which stays open.
    void priceBelowZeroIsRefused()
    {
        TFixture f;
        QVERIFY(f.Start());
        // Execute(0) opens the editor for a new packet. A negative price is refused with one
        // message, the dialog stays open and no packet is stored.
        QVERIFY(f.Edit([&] { return f.Editor->Execute(0); },
                       [&] {
                           f.Editor->findChild<QLineEdit *>("editName")->setText("Набор");
                           f.Editor->findChild<TMoneyEdit *>("editPrice")->setText("-1799,50");
                           f.Click(f.Editor.get(), "buttonSave");
                           QVERIFY(f.Editor->isVisible());
                           QCOMPARE(f.Messages.Texts(),
                                    QStringList{"Стоимость не может быть меньше нуля."});
                           QVERIFY(f.Dm.GetPacketList(false).isEmpty());
                           f.Click(f.Editor.get(), "buttonClose");
                       }));
    }

    // An existing packet is opened and closed first, so that a new packet must show its defaults
    // rather than values left from the earlier one.
    void newPacketOpensWithItsDefaults()
    {
        TFixture f;
        QVERIFY(f.Start());
        const int swim = f.Rows->AddService("Плавание", TMoney());
        const int earlier = f.Rows->AddPacket("Прежний", TMoney(), {swim});
        QVERIFY(f.Edit([&] { return f.Editor->Execute(earlier); },
                       [&] { f.Click(f.Editor.get(), "buttonClose"); }));
        bool stored = false;
        QVERIFY(f.Edit(
            [&] { return f.Editor->Execute(0); },
            [&] {
                QVERIFY(f.Editor->findChild<QLineEdit *>("editName")->text().isEmpty());
                QCOMPARE(f.Editor->findChild<TMoneyEdit *>("editPrice")->Value(), TMoney());
                QCOMPARE(f.Editor->findChild<QSpinBox *>("spinPeriod")->value(), 0);
                // The period type starts with nothing selected, index −1, although the list has
                // items.
                QCOMPARE(f.Editor->findChild<QComboBox *>("comboPeriodType")->currentIndex(), -1);
                QCOMPARE(f.Editor->findChild<QComboBox *>("comboPeriodType")->itemText(0),
                         QStringLiteral("Раз"));
                QCOMPARE(f.Editor->findChild<TDateBox *>("dateStart")->text(),
                         QStringLiteral("01.01.2010"));
                QCOMPARE(f.Editor->findChild<TDateBox *>("dateStop")->text(),
                         QStringLiteral("01.01.2030"));
                QCOMPARE(f.Editor->findChild<QTimeEdit *>("timeStart")->text(),
                         QStringLiteral("00:00"));
                QCOMPARE(f.Editor->findChild<QTimeEdit *>("timeStop")->text(),
                         QStringLiteral("00:00"));
                QVERIFY(!f.Editor->findChild<QCheckBox *>("checkActive")->isChecked());
                QVERIFY(f.Ticked().isEmpty());
                f.Editor->findChild<QLineEdit *>("editName")->setText(QStringLiteral("Новый"));
                // Item 0 is the only service, Плавание, so the new packet should include just that
                // service.
                TFrontDeskFixture::Toggle(f.Checklist(), f.Checklist()->topLevelItem(0));
                f.Click(f.Editor.get(), "buttonSave");
            },
            &stored));
        QVERIFY(stored);
        // Packet() gives the saved packet, whose id is read back from the database; the stored
        // period type stays −1 and the start date keeps its default.
        const TPacket packet = f.Dm.GetPacketById(f.Editor->Packet().Id);
        QCOMPARE(packet.Name, QStringLiteral("Новый"));
        QCOMPARE(packet.PeriodType, -1);
        QCOMPARE(packet.StartDate, QDate(2010, 1, 1));
        QCOMPARE(f.Included(packet.Id), QList<int>{swim});
    }
};

TARVELION_TEST_MAIN(TestFormPackets)
#include "TestFormPackets.moc"
