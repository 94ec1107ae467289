/*
 * Tests the service purchase window on a real database, with a catalogue built by TShop. Each test
 * opens the shop, makes a client with a deposit, runs the window modally, and ticks rows of its
 * tree by name. It then reads back the CLIENT_SERVICE rows, the deposit and the messages. The
 * window reads the deposit from the database when it opens and compares it with the running total
 * of ticked top-level rows. "Выбрать" writes services before packets, all with one start and
 * comment, and unticks what was bought.
 */
#include "TDateBox.h"
#include "TFormServiceSelect.h"
#include "TFrontDeskFixture.h"
#include "TMoneyEdit.h"
#include "TTestMain.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimeEdit>

// The service purchase window on a real database: what is offered, the running total against
// the deposit read when the window opens, and what is bought.
class TestFormServiceSelect : public QObject
{
    Q_OBJECT

private:
    // The catalogue of every case: three services for sale, one sold only in packets, an active
    // and an inactive packet.
    struct TShop
    {
        TFrontDeskFixture F;
        int Aerobics = 0, Pool = 0, Water = 0, Shower = 0, Morning = 0, Night = 0;
        std::unique_ptr<TFormServiceSelect> Form;

        // Prices are in kopecks. The tree shows aerobics with count 8 and a 30-day period, and
        // purchases store counts of 8 for aerobics and 4 for the pool.
        bool Open()
        {
            if (!F.Open())
                return false;
            TSalesFixture &rows = *F.Rows;
            Aerobics = rows.AddService("Аэробика", TMoney::FromKopecks(60000), 8, true, 30, 3);
            Pool = rows.AddService("Бассейн", TMoney::FromKopecks(40000), 4);
            Water = rows.AddService("Вода", TMoney::FromKopecks(100), 1);
            Shower = rows.AddService("Душ", TMoney::FromKopecks(5000));
            // Marking the shower as sold only in packets keeps it off the top level; it appears
            // only under Пакет Утро.
            F.Dm.Sql().Exec({"UPDATE SERVICES SET IN_PACKET_ONLY = 1 WHERE ID = :id_"},
                            {{"id_", Shower}});
            // This start date shows in the aerobics row; services without one show an empty cell.
            F.Dm.Sql().Exec({"UPDATE SERVICES SET START_DATE = '2026-03-01' WHERE ID = :id_"},
                            {{"id_", Aerobics}});
            Morning = rows.AddPacket("Пакет Утро", TMoney::FromKopecks(30000), {Aerobics, Shower},
                                     true, 1, 5);
            // The window lists this packet too, so the false argument does not hide it from the
            // tree.
            Night = rows.AddPacket("Пакет Ночь", TMoney::FromKopecks(20000), {Pool}, false);
            Form = std::make_unique<TFormServiceSelect>(F.Dm, F.Messages);
            return true;
        }
        TCheckTreeList *Tree() const { return Form->findChild<TCheckTreeList *>("treeServices"); }
        // A top-level row by name, or a child row as "packet/service".
        QTreeWidgetItem *Row(const QString &APath) const
        {
            const QStringList parts = APath.split('/');
            const auto items = Tree()->findItems(parts.first(), Qt::MatchExactly, 1);
            if (items.isEmpty())
                return nullptr;
            QTreeWidgetItem *item = items.first();
            if (parts.size() == 1)
                return item;
            for (int i = 0; i < item->childCount(); ++i)
                if (item->child(i)->text(1) == parts.at(1))
                    return item->child(i);
            return nullptr;
        }
        // Toggle flips a row's check state, so a path given twice ends unticked, as the "ticked
        // and cleared again" row relies on.
        void Tick(const QStringList &APaths) const
        {
            for (const QString &path : APaths)
                TFrontDeskFixture::Toggle(Tree(), Row(path));
        }
        bool Run(const std::function<void()> &AWhileShown, bool *AResult)
        {
            return TGuiInput::RunModal(
                Form.get(), [this] { return Form->Execute(); }, AWhileShown, AResult);
        }
        // The purchase rows written, oldest first: service or packet id, start, comment.
        QStringList Purchases() const
        {
            QStringList rows;
            // Ordered by ID. A packet row shows 0 as its service, and a single service shows 0 as
            // its packet.
            F.Dm.Sql().Select(
                {"SELECT ID_SERVICE, ID_PACKET, START_TIME, COMMENTS, COUNT_INIT",
                 " FROM CLIENT_SERVICE ORDER BY ID"},
                {}, [&](const TSqlRow &row) {
                    rows << QStringLiteral("%1|%2|%3|%4|%5")
                                .arg(row.Int("ID_SERVICE"))
                                .arg(row.Int("ID_PACKET"))
                                .arg(row.DateTime("START_TIME").toString("dd.MM.yyyy HH:mm:ss"))
                                .arg(row.Str("COMMENTS"))
                                .arg(row.Int("COUNT_INIT"));
                });
            return rows;
        }
    };

private slots:
    void offersServicesForSaleAndAllPackets()
    {
        TShop s;
        QVERIFY2(s.Open(), qPrintable(s.F.Db.Error()));
        s.F.Client("Покупатель", TMoney::FromKopecks(100000));
        bool result = true;
        QVERIFY(s.Run(
            [&] {
                QCOMPARE(s.Form->windowTitle(), QStringLiteral("Выбор услуг"));
                TCheckTreeList *tree = s.Tree();
                QCOMPARE(tree->headerItem()->text(2), QStringLiteral("Стоимость"));
                QCOMPARE(tree->headerItem()->text(3), QStringLiteral("Колич."));
                QVERIFY(tree->isColumnHidden(tree->IdColumn()));
                QVERIFY(tree->isColumnHidden(tree->KindColumn()));
                // Rows come in name order: Пакет Ночь, created after Пакет Утро, is listed before
                // it, and the shower is absent.
                QCOMPARE(TFrontDeskFixture::Column(tree, 1),
                         (QStringList{"Аэробика", "Бассейн", "Вода", "Пакет Ночь", "Пакет Утро"}));
                // Kind 1 marks services and kind 2 packets; child rows carry 0, as checked below.
                QCOMPARE(TFrontDeskFixture::Column(tree, tree->KindColumn()),
                         (QStringList{"1", "1", "1", "2", "2"}));
                // Price, count, period, start and stop; an empty catalogue date stays empty.
                const QTreeWidgetItem *aerobics = s.Row("Аэробика");
                QCOMPARE((QStringList{aerobics->text(2), aerobics->text(3), aerobics->text(4),
                                      aerobics->text(5), aerobics->text(6)}),
                         (QStringList{"600,00", "8", "30 дн.", "01.03.2026", ""}));
                const QTreeWidgetItem *morning = s.Row("Пакет Утро");
                QCOMPARE((QStringList{morning->text(2), morning->text(3), morning->text(4)}),
                         (QStringList{"300,00", "", "1 мес."}));
                // A service sold only in packets is listed only under them.
                QCOMPARE(morning->childCount(), 2);
                QCOMPARE(s.Row("Пакет Утро/Душ")->text(tree->KindColumn()), QStringLiteral("0"));
                // Child rows carry the service's own id in the hidden id column.
                QCOMPARE(s.Row("Пакет Ночь/Бассейн")->text(tree->IdColumn()),
                         QString::number(s.Pool));
                // Every column, "Окончание" too, shows its texts whole without a horizontal
                // scroll bar.
                QVERIFY2(TFrontDeskFixture::ColumnsFit(tree),
                         qPrintable(TFrontDeskFixture::ColumnWidths(tree)));
                TFrontDeskFixture::Click(s.Form.get(), "buttonClose");
            },
            &result));
        QVERIFY(!result);
        QVERIFY(s.F.Messages.Messages().isEmpty());
        QCOMPARE(s.F.Rows->CountRows("CLIENT_SERVICE"), 0);
    }

    // Totals are in kopecks: aerobics 60000 plus pool 40000 is 100000, which a deposit of 100000
    // allows and 99999 does not. Adding water's 100 gives 100100. Ticking water twice leaves
    // 60000. Child rows add nothing, and a negative deposit forbids even a total of 0.
    void runningTotalAgainstFreshDeposit_data()
    {
        QTest::addColumn<qint64>("deposit");
        QTest::addColumn<QStringList>("ticks");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("exactly the deposit")
            << qint64(100000) << QStringList{"Аэробика", "Бассейн"} << qint64(100000) << true;
        QTest::newRow("one kopeck above")
            << qint64(99999) << QStringList{"Аэробика", "Бассейн"} << qint64(100000) << false;
        QTest::newRow("one more service")
            << qint64(100000) << QStringList{"Аэробика", "Бассейн", "Вода"} << qint64(100100)
            << false;
        QTest::newRow("ticked and cleared again")
            << qint64(100000) << QStringList{"Вода", "Аэробика", "Вода"} << qint64(60000) << true;
        QTest::newRow("child rows count nothing")
            << qint64(100) << QStringList{"Пакет Утро/Аэробика", "Пакет Ночь/Бассейн"} << qint64(0)
            << true;
        QTest::newRow("packet") << qint64(30000) << QStringList{"Пакет Утро"} << qint64(30000)
                                << true;
        QTest::newRow("negative deposit, nothing ticked")
            << qint64(-500) << QStringList{} << qint64(0) << false;
    }

    void runningTotalAgainstFreshDeposit()
    {
        QFETCH(qint64, deposit);
        QFETCH(QStringList, ticks);
        QFETCH(qint64, total);
        QFETCH(bool, allowed);
        TShop s;
        QVERIFY(s.Open());
        s.F.Client("Покупатель", TMoney::FromKopecks(deposit));
        // The balance of the last click is out of date; the window reads the database.
        CurrentClient.Summa = TMoney::FromKopecks(deposit + 500000);
        QVERIFY(s.Run(
            [&] {
                // The deposit box shows the database value, not the inflated CurrentClient.Summa.
                QCOMPARE(s.Form->findChild<TMoneyEdit *>("editSumma")->Value(),
                         TMoney::FromKopecks(deposit));
                s.Tick(ticks);
                auto *edit = s.Form->findChild<TMoneyEdit *>("editTotal");
                QCOMPARE(edit->Value(), TMoney::FromKopecks(total));
                // The button is enabled only while the total does not exceed the deposit.
                QCOMPARE(s.Form->findChild<QPushButton *>("buttonSelect")->isEnabled(), allowed);
                // With nothing ticked the colour is not checked; otherwise green means allowed and
                // red means over the deposit.
                if (!ticks.isEmpty())
                    QCOMPARE(edit->palette().color(QPalette::Base),
                             allowed ? QColor(0x00, 0x80, 0x00) : QColor(0xFF, 0x00, 0x00));
                if (!allowed) {
                    // The final check holds even when "Выбрать" is reached another way.
                    emit s.Form->findChild<QPushButton *>("buttonSelect")->clicked();
                }
            },
            nullptr));
        // Allowed rows never press the button, and forced clicks are refused, so no run buys
        // anything or touches the deposit.
        QCOMPARE(s.F.Rows->CountRows("CLIENT_SERVICE"), 0);
        QCOMPARE(s.F.Rows->Deposit(CurrentClient.Id), TMoney::FromKopecks(deposit));
        QCOMPARE(s.F.Messages.Texts(),
                 allowed ? QStringList{}
                         : QStringList{"Стоимость выбранных услуг превышает депозит клиента"});
    }

    void reopeningResetsTotalAndButton()
    {
        TShop s;
        QVERIFY(s.Open());
        s.F.Client("Покупатель", TMoney::FromKopecks(50000));
        QVERIFY(s.Run(
            [&] {
                // 60000 exceeds the 50000 deposit, so the button is disabled when the run ends.
                s.Tick({"Аэробика"});
                QVERIFY(!s.Form->findChild<QPushButton *>("buttonSelect")->isEnabled());
                s.Form->findChild<QPlainTextEdit *>("memoComment")->setPlainText("прошлый");
            },
            nullptr));
        // The second opening must start with a zero total, an enabled button and an empty comment.
        QVERIFY(s.Run(
            [&] {
                QCOMPARE(s.Form->findChild<TMoneyEdit *>("editTotal")->Value(), TMoney());
                QVERIFY(s.Form->findChild<QPushButton *>("buttonSelect")->isEnabled());
                QVERIFY(
                    s.Form->findChild<QPlainTextEdit *>("memoComment")->toPlainText().isEmpty());
            },
            nullptr));
    }

    void buysServicesThenPacketsWithOneStartAndComment()
    {
        TShop s;
        QVERIFY(s.Open());
        const int client = s.F.Client("Покупатель", TMoney::FromKopecks(500000));
        bool result = false;
        QVERIFY(s.Run(
            [&] {
                // The start date opens at the fixture clock's date.
                QCOMPARE(s.Form->findChild<TDateBox *>("dateStart")->Value(), s.F.Clock.date());
                // Ticks in mixed order, including a child row, which buys nothing on its own.
                s.Tick({"Пакет Ночь", "Бассейн", "Пакет Утро/Душ", "Аэробика"});
                s.Form->findChild<TDateBox *>("dateStart")->SetValue(QDate(2026, 3, 5));
                s.Form->findChild<QTimeEdit *>("timeStart")->setTime(QTime(8, 30));
                s.Form->findChild<QPlainTextEdit *>("memoComment")->setPlainText("абонемент");
                TFrontDeskFixture::Click(s.Form.get(), "buttonSelect");
            },
            &result));
        QVERIFY(result);
        QCOMPARE(s.F.Messages.Texts(), QStringList{"Выбранные услуги куплены клиентом"});
        const QString start = "05.03.2026 08:30:00|абонемент|";
        // Single services are written in tree order, aerobics before the pool, then the packet row
        // with count 0, then its pool with the catalogue's count of 4; the ticked shower child
        // adds no row.
        QCOMPARE(s.Purchases(), (QStringList{QStringLiteral("%1|0|").arg(s.Aerobics) + start + "8",
                                             QStringLiteral("%1|0|").arg(s.Pool) + start + "4",
                                             QStringLiteral("0|%1|").arg(s.Night) + start + "0",
                                             // the packet's pool: the catalogue's uses
                                             QStringLiteral("%1|0|").arg(s.Pool) + start + "4"}));
        // Only top-level prices are charged: 500000 − 60000 − 40000 − 20000 = 380000, and the
        // packet's pool costs nothing extra.
        QCOMPARE(s.F.Rows->Deposit(client), TMoney::FromKopecks(500000 - 60000 - 40000 - 20000));
    }

    void nothingTickedOrCancelled_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QStringList>("messages");
        // Nothing is bought, and nothing is said to be.
        QTest::newRow("nothing ticked")
            << "buttonSelect" << false << QStringList{"Не выбраны услуги"};
        QTest::newRow("closed") << "buttonClose" << false << QStringList{};
    }

    void nothingTickedOrCancelled()
    {
        QFETCH(QString, button);
        QFETCH(bool, result);
        QFETCH(QStringList, messages);
        TShop s;
        QVERIFY(s.Open());
        const int client = s.F.Client("Покупатель", TMoney::FromKopecks(100000));
        // Starting opposite to the expected result proves that Execute set the flag.
        bool executed = !result;
        QVERIFY(s.Run(
            [&] {
                if (button == "buttonClose")
                    s.Tick({"Аэробика"});
                TFrontDeskFixture::Click(s.Form.get(), qPrintable(button));
            },
            &executed));
        QCOMPARE(executed, result);
        QCOMPARE(s.F.Messages.Texts(), messages);
        QCOMPARE(s.F.Rows->CountRows("CLIENT_SERVICE"), 0);
        QCOMPARE(s.F.Rows->Deposit(client), TMoney::FromKopecks(100000));
    }

    void refusedPurchaseIsNamedOthersStayBought()
    {
        TShop s;
        QVERIFY(s.Open());
        const int client = s.F.Client("Покупатель", TMoney::FromKopecks(500000));
        // Only inserts of the pool service fail; aerobics and the services inside Пакет Утро are
        // written.
        s.F.Rows->Refuse("CLIENT_SERVICE", "INSERT",
                         QStringLiteral("NEW.ID_SERVICE = %1").arg(s.Pool));
        bool result = false;
        QStringList stillTicked;
        QVERIFY(s.Run(
            [&] {
                s.Tick({"Аэробика", "Бассейн", "Пакет Утро"});
                TFrontDeskFixture::Click(s.Form.get(), "buttonSelect");
                // What was bought is unticked: a second "Выбрать" cannot sell it twice.
                auto *tree = s.Form->findChild<TCheckTreeList *>("treeServices");
                for (const int row : tree->CheckedTopLevelRows())
                    stillTicked << tree->topLevelItem(row)->text(1);
            },
            &result));
        QVERIFY(result);
        QCOMPARE(stillTicked, QStringList{"Бассейн"});
        QCOMPARE(s.F.Messages.Count("error"), 1);
        // The error names what failed, then what was bought, in tick order, and then each failure
        // with the database text.
        QCOMPARE(s.F.Messages.Texts(),
                 QStringList{"Не куплены клиентом: Бассейн\nКуплены: Аэробика, Пакет Утро\n"
                             "Бассейн: "
                             + TWriteFailure::DatabaseText() + "\nПовторите операцию"});
        // The service and the packet with its two services; the pool left nothing behind.
        QCOMPARE(s.Purchases().size(), 4);
        // Only aerobics and Пакет Утро are charged: 500000 − 60000 − 30000 = 410000.
        QCOMPARE(s.F.Rows->Deposit(client), TMoney::FromKopecks(500000 - 60000 - 30000));
    }

    void noCurrentClientOpensNothing()
    {
        TShop s;
        QVERIFY(s.Open());
        // With CurrentClient cleared, the window does not open and writes no message.
        CurrentClient = TClient();
        bool result = true;
        QVERIFY(!s.Run([] {}, &result));
        QVERIFY(!result);
        QVERIFY(s.F.Messages.Messages().isEmpty());
    }
};

// Builds the test program that runs these slots; the moc include serves the QObject declared here.
TARVELION_TEST_MAIN(TestFormServiceSelect)
#include "TestFormServiceSelect.moc"
