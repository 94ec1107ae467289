/*
 * Exercises the check-in window: which entitlements it offers, what a save writes, what it
 * refuses, the warning drawn on ending entitlements, and the question asked when a room is full.
 * TDesk seeds one client with usable and unusable entitlements and a packet, owns the form, and
 * runs it modally and ticks its rows; the later tests build smaller fixtures of their own. Rows
 * are ticked while the dialog is shown, a button click then closes it or leaves it open, and the
 * database is checked afterwards.
 */
#include "TFormClientIn.h"
#include "TFrontDeskFixture.h"
#include "TTestMain.h"

#include <QLineEdit>

// The check-in window on a real database: what the client may use now, and a visit that uses
// one of each ticked entitlement.
class TestFormClientIn : public QObject
{
    Q_OBJECT

private:
    // Shared setup for the tests that use one seeded client; Open must succeed before Tree, Run or
    // Tick, since Form is only created there.
    struct TDesk
    {
        TFrontDeskFixture F;
        int ClientId = 0;
        // Catalogue ids of the services and the packet, compared with the tree's id column.
        int Aerobics = 0, Pool = 0, Sauna = 0, Packet = 0;
        // Entitlement ids whose used counts the tests read back.
        int AerobicsThree = 0, AerobicsOne = 0, PoolUnlimited = 0;
        // Created at the end of Open, after all rows exist, and kept so that a second Run reopens
        // the same form.
        std::unique_ptr<TFormClientIn> Form;

        bool Open()
        {
            if (!F.Open())
                return false;
            TSalesFixture &rows = *F.Rows;
            const int room = rows.AddRoom("Зал 1");
            // Aerobics allows three uses and belongs to the room, so its uses count toward that
            // room.
            Aerobics = rows.AddService("Аэробика", TMoney::FromKopecks(60000), 3, true, 0, 0, room);
            Pool = rows.AddService("Бассейн", TMoney::FromKopecks(40000), 0, true, 1, 6);
            // The sauna is created with the flag false, inactive, so its entitlement below is
            // never offered.
            Sauna = rows.AddService("Сауна", TMoney::FromKopecks(10000), 2, false);
            Packet = rows.AddPacket("Пакет", TMoney::FromKopecks(90000), {Aerobics, Pool});
            ClientId = F.Client("Гостья", TMoney());
            // Two aerobics entitlements with three uses and one use, none taken yet.
            AerobicsThree = rows.AddEntitlement(ClientId, Aerobics, 3, 0);
            AerobicsOne = rows.AddEntitlement(ClientId, Aerobics, 1, 0);
            // Unlimited pool with five uses taken; a check-in raises this to six.
            PoolUnlimited = rows.AddEntitlement(ClientId, Pool, 0, 5);
            // Used up, of an inactive service, and ended: none of them can be used.
            rows.AddEntitlement(ClientId, Pool, 3, 3);
            rows.AddEntitlement(ClientId, Sauna, 2, 0);
            rows.AddEntitlement(ClientId, Pool, 0, 0, QDateTime(QDate(2020, 1, 1), QTime(0, 0)));
            // Written directly: a row with the packet's id and service 0 is what makes the packet
            // appear as the last top-level row.
            F.Dm.Sql().Exec({"INSERT INTO CLIENT_SERVICE (ID_CLIENT, ID_PACKET, ID_SERVICE, SUMMA)",
                             " VALUES (:c_, :p_, 0, 900)"},
                            {{"c_", ClientId}, {"p_", Packet}});
            Form = std::make_unique<TFormClientIn>(F.Dm, F.Messages);
            return true;
        }
        // The check tree; its id and kind columns are found through IdColumn and KindColumn.
        TCheckTreeList *Tree() const { return Form->findChild<TCheckTreeList *>("treeServices"); }
        // AResult goes straight to RunModal; the first test passes null because it does not check
        // the outcome.
        bool Run(const std::function<void()> &AWhileShown, bool *AResult)
        {
            return TGuiInput::RunModal(
                Form.get(), [this] { return Form->Execute(&CurrentClient); }, AWhileShown, AResult);
        }
        // Ticks the rows at the given top-level positions; -1 is the first row under the
        // packet.
        void Tick(const QList<int> &ARows) const
        {
            for (const int row : ARows) {
                // The packet is taken to be the last top-level row, as the seeded list keeps it.
                QTreeWidgetItem *packet = Tree()->topLevelItem(Tree()->topLevelItemCount() - 1);
                // Toggle clicks the row's box as a user would; rows under the packet have no box,
                // which is how the refusal test tries to choose one.
                TFrontDeskFixture::Toggle(Tree(),
                                          row < 0 ? packet->child(0) : Tree()->topLevelItem(row));
            }
        }
    };

private slots:
    // Only the two unused aerobics, the unlimited pool and the packet are offered; the used-up,
    // inactive and ended entitlements are left out.
    void listsOnlyUsableEntitlementsAndPackets()
    {
        TDesk d;
        QVERIFY2(d.Open(), qPrintable(d.F.Db.Error()));
        QVERIFY(d.Run(
            [&] {
                QCOMPARE(d.Form->windowTitle(), QStringLiteral("Вход клиента"));
                QCOMPARE(d.Form->findChild<QLineEdit *>("editClient")->text(),
                         QStringLiteral("Гостья Анна Павловна"));
                TCheckTreeList *tree = d.Tree();
                // Unlike the services window, this tree shows its id and kind columns.
                QVERIFY(!tree->isColumnHidden(tree->IdColumn()));
                QVERIFY(!tree->isColumnHidden(tree->KindColumn()));
                QCOMPARE(TFrontDeskFixture::Column(tree, 1),
                         (QStringList{"Аэробика", "Аэробика", "Бассейн", "Пакет"}));
                // Column 3 is the validity period; only the pool has one.
                QCOMPARE(TFrontDeskFixture::Column(tree, 3), (QStringList{"-", "-", "1 год", "-"}));
                QCOMPARE(TFrontDeskFixture::Column(tree, tree->IdColumn()),
                         (QStringList{QString::number(d.Aerobics), QString::number(d.Aerobics),
                                      QString::number(d.Pool), QString::number(d.Packet)}));
                QCOMPARE(TFrontDeskFixture::Column(tree, tree->KindColumn()),
                         (QStringList{"1", "1", "1", "2"}));
                // The uses each entitlement has left; a packet has no count.
                QCOMPARE(tree->headerItem()->text(6), QStringLiteral("Осталось"));
                // The two aerobics rows come in no fixed order, so their counts are sorted before
                // comparing.
                QStringList left = TFrontDeskFixture::Column(tree, 6).mid(0, 2);
                left.sort();
                QCOMPARE(left, (QStringList{"1", "3"}));
                // An unlimited count shows as text, not as a number.
                QCOMPARE(TFrontDeskFixture::Column(tree, 6).mid(2),
                         (QStringList{"без огранич.", ""}));
                const QTreeWidgetItem *packet = tree->topLevelItem(3);
                QCOMPARE(packet->childCount(), 2);
                // The packet's second child is the pool, of kind 1 like any service.
                QCOMPARE(packet->child(1)->text(1), QStringLiteral("Бассейн"));
                QCOMPARE(packet->child(1)->text(tree->KindColumn()), QStringLiteral("1"));
                // Every top-level row, the packet too, is checkable and starts unticked.
                for (int i = 0; i < tree->topLevelItemCount(); ++i) {
                    QVERIFY(tree->topLevelItem(i)->flags() & Qt::ItemIsUserCheckable);
                    QVERIFY(!TCheckTreeList::IsChecked(tree->topLevelItem(i)));
                }
                // The services under a packet cannot be used at a check-in: no tick box.
                for (int i = 0; i < packet->childCount(); ++i) {
                    QVERIFY(!(packet->child(i)->flags() & Qt::ItemIsUserCheckable));
                    QVERIFY(!packet->child(i)->data(0, Qt::CheckStateRole).isValid());
                }
                QVERIFY2(TFrontDeskFixture::ColumnsFit(tree),
                         qPrintable(TFrontDeskFixture::ColumnWidths(tree)));
            },
            nullptr));
    }

    // Each case ticks some rows and presses a button; none of them may write a visit or use an
    // entitlement.
    void refusesWithoutUsableTicks_data()
    {
        QTest::addColumn<QList<int>>("ticks");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QStringList>("messages");
        const QStringList none{"Не выбраны услуги"};
        QTest::newRow("nothing ticked") << QList<int>{} << "buttonSave" << none;
        // Ticking only the packet is no usable choice and gives the same message as ticking
        // nothing.
        QTest::newRow("the packet row") << QList<int>{3} << "buttonSave" << none;
        // -1 aims at the packet's first child, which has no box.
        QTest::newRow("a row under the packet") << QList<int>{-1} << "buttonSave" << none;
        // Close after a tick returns false with no message.
        QTest::newRow("closed") << QList<int>{0} << "buttonClose" << QStringList{};
    }

    void refusesWithoutUsableTicks()
    {
        QFETCH(QList<int>, ticks);
        QFETCH(QString, button);
        QFETCH(QStringList, messages);
        TDesk d;
        QVERIFY(d.Open());
        bool result = true;
        QVERIFY(d.Run(
            [&] {
                d.Tick(ticks);
                TFrontDeskFixture::Click(d.Form.get(), qPrintable(button));
            },
            &result));
        QVERIFY(!result);
        QCOMPARE(d.F.Messages.Texts(), messages);
        // CLIENT_ACTION stays empty: no visit row was written.
        QCOMPARE(d.F.Rows->CountRows("CLIENT_ACTION"), 0);
        QCOMPARE(d.F.Rows->CountUsed(d.AerobicsThree), 0);
    }

    // Ticking both aerobics, the pool and the packet writes one visit; the packet adds no service,
    // and each ticked entitlement loses one use.
    void checkInUsesOneOfEachTickedEntitlement()
    {
        TDesk d;
        QVERIFY(d.Open());
        bool result = false;
        QVERIFY(d.Run(
            [&] {
                d.Tick({0, 1, 2, 3});
                TFrontDeskFixture::Click(d.Form.get(), "buttonSave");
            },
            &result));
        QVERIFY(result);
        QCOMPARE(d.F.Messages.Texts(), QStringList{"Вход клиента зарегистрирован"});
        QCOMPARE(d.F.Rows->CountUsed(d.AerobicsThree), 1);
        QCOMPARE(d.F.Rows->CountUsed(d.AerobicsOne), 1);
        // Five taken before, one more makes six: unlimited means no cap, yet uses are still
        // counted.
        QCOMPARE(d.F.Rows->CountUsed(d.PoolUnlimited), 6);
        const TVisitList open = d.F.Dm.GetClientCurrentVisits(d.ClientId);
        QCOMPARE(open.size(), 1);
        // The visit's entry time is the fixture clock.
        QCOMPARE(open.first().InTime, d.F.Clock);
        QStringList used;
        for (const TService &service : open.first().Services)
            used << service.Name;
        // Names in tick order; the packet contributes no service.
        QCOMPARE(used, (QStringList{"Аэробика", "Аэробика", "Бассейн"}));

        // The entitlement with one use is used up and no longer offered.
        d.F.Messages.Clear();
        QVERIFY(d.Run(
            [&] {
                QCOMPARE(TFrontDeskFixture::Column(d.Tree(), 1),
                         (QStringList{"Аэробика", "Бассейн", "Пакет"}));
                // The three-use aerobics now shows 2 left.
                QCOMPARE(TFrontDeskFixture::Column(d.Tree(), 6),
                         (QStringList{"2", "без огранич.", ""}));
            },
            &result));
        // No button is pressed in this run, and the result is expected false with no message.
        QVERIFY(!result);
        QVERIFY(d.F.Messages.Messages().isEmpty());
    }

    void failedCheckInIsReported()
    {
        TDesk d;
        QVERIFY(d.Open());
        // A database rule that refuses every insert into CLIENT_ACTION makes the save fail.
        d.F.Rows->Refuse("CLIENT_ACTION", "INSERT", "1 = 1");
        bool result = true;
        bool stayedOpen = false;
        QVERIFY(d.Run(
            [&] {
                d.Tick({2});
                TFrontDeskFixture::Click(d.Form.get(), "buttonSave");
                // Read inside the callback, right after the click, because the dialog is gone by
                // the time RunModal returns.
                stayedOpen = d.Form->isVisible();
            },
            &result));
        QVERIFY(!result);
        QVERIFY(stayedOpen);
        QCOMPARE(d.F.Messages.Count("warning"), 1);
        // The warning is the form's own text followed by the fixture's database failure text.
        QCOMPARE(d.F.Messages.Texts(),
                 QStringList{"При регистрирации входа клиента произошла ошибка!\n"
                             "Повторите операцию\n"
                             + TWriteFailure::DatabaseText()});
        // Still five: the failed save used nothing.
        QCOMPARE(d.F.Rows->CountUsed(d.PoolUnlimited), 5);
    }

    // A null client and a client with no id both keep the window from opening, silently.
    void noClientOpensNothing()
    {
        TDesk d;
        QVERIFY(d.Open());
        bool result = true;
        QVERIFY(!TGuiInput::RunModal(
            d.Form.get(), [&] { return d.Form->Execute(nullptr); }, [] {}, &result));
        QVERIFY(!result);
        TClient nobody;
        QVERIFY(!TGuiInput::RunModal(
            d.Form.get(), [&] { return d.Form->Execute(&nobody); }, [] {}, &result));
        QVERIFY(!result);
        QVERIFY(d.F.Messages.Messages().isEmpty());
    }

    // Entitlements that end within a week or have one use left are drawn for the operator to
    // mention; the others look as usual.
    void noticesOfEndingEntitlements_data()
    {
        QTest::addColumn<int>("countInit");
        QTest::addColumn<int>("countUsed");
        QTest::addColumn<int>("endsInDays"); // -1: no end
        QTest::addColumn<QString>("notice");
        const QString ends = QStringLiteral("Заканчивается ");
        // The end is the day count less one minute, so three days out falls inside the week.
        QTest::newRow("ends in 3 days") << 10 << 2 << 3 << ends;
        // Seven days, less a minute, still counts as within the week; eight days does not.
        QTest::newRow("ends in 7 days") << 0 << 5 << 7 << ends;
        QTest::newRow("ends in 8 days") << 10 << 2 << 8 << QString();
        // Five uses, four taken: one left.
        QTest::newRow("one use left") << 5 << 4 << -1 << "Осталось одно посещение";
        QTest::newRow("two uses left") << 5 << 3 << -1 << QString();
        // An unlimited count never gives the one-use notice, however many uses are taken.
        QTest::newRow("unlimited, no end") << 0 << 40 << -1 << QString();
        // One use and ending in two days: the tip starts with the ending notice and ends with the
        // one-use notice.
        QTest::newRow("both") << 1 << 0 << 2 << ends;
    }
    void noticesOfEndingEntitlements()
    {
        QFETCH(int, countInit);
        QFETCH(int, countUsed);
        QFETCH(int, endsInDays);
        QFETCH(QString, notice);
        TFrontDeskFixture f;
        QVERIFY2(f.Open(), qPrintable(f.Db.Error()));
        // The usable entitlements are chosen by the database's own clock.
        f.Clock = QDateTime::currentDateTime();
        const int service = f.Rows->AddService("Йога", TMoney::FromKopecks(30000));
        const int client = f.Client("Внимательная", TMoney());
        const QDateTime stop
            = endsInDays < 0 ? QDateTime() : f.Clock.addDays(endsInDays).addSecs(-60);
        f.Rows->AddEntitlement(client, service, countInit, countUsed, stop);
        TFormClientIn form(f.Dm, f.Messages);
        QVERIFY(TGuiInput::RunModal(
            &form, [&] { return form.Execute(&CurrentClient); },
            [&] {
                auto *tree = form.findChild<TCheckTreeList *>("treeServices");
                // Each case adds one usable entitlement, so there is exactly one row.
                QCOMPARE(tree->topLevelItemCount(), 1);
                const QTreeWidgetItem *row = tree->topLevelItem(0);
                const QString tip = row->toolTip(1);
                QVERIFY2(tip.startsWith(notice), qPrintable(tip));
                // An empty notice means no tip at all.
                QCOMPARE(tip.isEmpty(), notice.isEmpty());
                // The prefix picks the ending cases, whose tip also names the end date.
                if (stop.isValid() && !notice.isEmpty() && notice.startsWith("Зак"))
                    QVERIFY(tip.contains(stop.date().toString("dd.MM.yyyy")));
                if (countInit == 1)
                    QVERIFY(tip.endsWith("Осталось одно посещение"));
                // The name column is bold and dark red exactly when there is a notice.
                QCOMPARE(row->font(1).bold(), !notice.isEmpty());
                QCOMPARE(row->foreground(1).color() == QColor(0xC0, 0, 0), !notice.isEmpty());
            }));
    }

    // A ticked service's room that is full asks whether to let the client in all the same; No
    // keeps the window open with nothing written. A capacity of 0 is no limit.
    void roomCapacity_data()
    {
        QTest::addColumn<int>("capacity");
        QTest::addColumn<int>("inside");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("written");
        // Inside equal to capacity counts as full.
        QTest::newRow("full, let in") << 2 << 2 << true << true << true;
        QTest::newRow("full, not let in") << 2 << 2 << false << true << false;
        // Two inside with room for one still asks, and the question reads 2 of 1.
        QTest::newRow("over the limit") << 1 << 2 << true << true << true;
        // Three places with two taken: no question.
        QTest::newRow("a place left") << 3 << 2 << false << false << true;
        // A capacity of 0 switches the check off.
        QTest::newRow("no limit") << 0 << 2 << false << false << true;
    }
    void roomCapacity()
    {
        QFETCH(int, capacity);
        QFETCH(int, inside);
        QFETCH(bool, answer);
        QFETCH(bool, asked);
        QFETCH(bool, written);
        TFrontDeskFixture f;
        QVERIFY2(f.Open(), qPrintable(f.Db.Error()));
        const int room = f.Rows->AddRoom("Зал 1");
        // VOLUME holds the room's capacity.
        f.Dm.Sql().Exec({"UPDATE ROOMS SET VOLUME = :v_ WHERE ID = :id_"},
                        {{"v_", capacity}, {"id_", room}});
        const int service
            = f.Rows->AddService("Аэробика", TMoney::FromKopecks(30000), 0, true, 0, 0, room);
        // Each other client gets an open visit (action type 1, entry now) with one service in the
        // room; these rows are what the room's occupancy is counted from.
        for (int i = 0; i < inside; ++i) {
            const int other = f.Rows->AddClient(QStringLiteral("Другая %1").arg(i));
            const int visit = f.Dm.Sql().InsertReturningId(
                {"INSERT INTO CLIENT_ACTION (ID_CLIENT, ACTION_TYPE, IN_TIME, CREATED_TIME)",
                 " VALUES (:c_, 1, :t_, :t_) RETURNING ID"},
                {{"c_", other}, {"t_", f.Clock}});
            f.Dm.Sql().Exec({"INSERT INTO CLIENT_ACTION_SERVICE (ID_CLIENT, ID_SERVICE,",
                             " ID_ACTION, ID_ROOM) VALUES (:c_, :s_, :a_, :r_)"},
                            {{"c_", other}, {"s_", service}, {"a_", visit}, {"r_", room}});
        }
        const int client = f.Client("Гостья", TMoney());
        // Five uses, none taken, so the row is offered and can be ticked.
        f.Rows->AddEntitlement(client, service, 5, 0);
        // The answer the message sink gives the next confirm question; it matters only when one is
        // asked.
        f.Messages.SetNextAnswer(answer);
        TFormClientIn form(f.Dm, f.Messages);
        bool result = false;
        QVERIFY(TGuiInput::RunModal(
            &form, [&] { return form.Execute(&CurrentClient); },
            [&] {
                auto *tree = form.findChild<TCheckTreeList *>("treeServices");
                TFrontDeskFixture::Toggle(tree, tree->topLevelItem(0));
                TFrontDeskFixture::Click(&form, "buttonSave");
                // A written visit closes the dialog; a No leaves it shown.
                QCOMPARE(form.isVisible(), !written);
            },
            &result));
        QCOMPARE(result, written);
        // The question gives the count inside before the capacity.
        const QString question = QStringLiteral("Зал «Зал 1» заполнен: %1 из %2.\n"
                                                "Всё равно впустить клиента?")
                                     .arg(inside)
                                     .arg(capacity);
        QCOMPARE(f.Messages.Count("confirm"), asked ? 1 : 0);
        if (asked)
            QCOMPARE(f.Messages.Messages().first().Text, question);
        // A visit exists only when one was written.
        QCOMPARE(f.Dm.GetClientCurrentVisits(client).size(), written ? 1 : 0);
    }
};

// Expands to the program's main, which runs this class's test slots.
TARVELION_TEST_MAIN(TestFormClientIn)
#include "TestFormClientIn.moc"
