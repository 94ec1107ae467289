/*
 * Tests BuyService and BuyPacket on TDModule for the client chosen through the fixture. A sale
 * must write its CLIENT_SERVICE rows, lower the deposit by the price and return 1 with
 * LastSaleError None. A refusal must return 0 and leave everything the fixture snapshot covers
 * unchanged. The helper Rows reads the client's CLIENT_SERVICE rows directly, so checks do not
 * rest on the module's own list methods. Refusals come from a low balance, a negative price, a
 * missing client, service or packet, or a statement the fixture has the database refuse part-way.
 */
#include "TDModule.h"
#include "TSalesFixture.h"
#include "TTestDatabase.h"
#include "TTestMain.h"

#include <QTest>

// Buying services and packets: the rows written, the deposit charged, and nothing left behind
// when the database refuses a statement part-way.
class TestPurchases : public QObject
{
    Q_OBJECT

    struct TEntitlementRow
    {
        // One CLIENT_SERVICE row as the tests compare it. A bought service has ServiceId set and
        // PacketId 0, and a packet's own row the reverse.
        int Id = 0;
        int ServiceId = 0;
        int PacketId = 0;
        TMoney Summa;
        int CountInit = 0;
        int CountUsed = 0;
        int ManagerId = 0;
        QDateTime StartTime;
        QString Comments;
        // On a packet's service rows this holds the ID of the packet's own row. On that row it is
        // 0.
        int PacketPurchaseId = 0;
        QDateTime StopTime;
    };

    // Reads every CLIENT_SERVICE row of one client ordered by ID. The tests rely on this to see a
    // packet's own row first, followed by its service rows.
    static QList<TEntitlementRow> Rows(TDModule &ADm, int AClientId)
    {
        QList<TEntitlementRow> rows;
        ADm.Sql().Select({"SELECT CLIENT_SERVICE.*, " + TSqlRunner::MoneyColumn("SUMMA"),
                          " FROM CLIENT_SERVICE WHERE ID_CLIENT = :c_ ORDER BY ID"},
                         {{"c_", AClientId}}, [&](const TSqlRow &row) {
                             // The values follow the field order of TEntitlementRow, so a new
                             // field needs its column at the same position.
                             rows << TEntitlementRow{row.Int("ID"),
                                                     row.Int("ID_SERVICE"),
                                                     row.Int("ID_PACKET"),
                                                     row.Money("SUMMA"),
                                                     row.Int("COUNT_INIT"),
                                                     row.Int("COUNT_USED"),
                                                     row.Int("ID_MANAGER"),
                                                     row.DateTime("START_TIME"),
                                                     row.Str("COMMENTS"),
                                                     row.Int("ID_PACKET_PURCHASE"),
                                                     row.DateTime("STOP_TIME")};
                         });
        return rows;
    }

private slots:
    void buyServiceChargesThePrice_data()
    {
        QTest::addColumn<qint64>("priceKopecks");
        QTest::addColumn<int>("countInit");
        // 9950 checks that kopecks are kept, and the free row checks that a zero price with zero
        // uses still sells.
        QTest::newRow("ordinary") << qint64(150000) << 8;
        QTest::newRow("fractional stays exact") << qint64(9950) << 1;
        QTest::newRow("free") << qint64(0) << 0;
    }
    void buyServiceChargesThePrice()
    {
        QFETCH(qint64, priceKopecks);
        QFETCH(int, countInit);
        TTestDatabase db;
        TDModule dm;
        QVERIFY2(db.Open(dm), qPrintable(db.Error()));
        TSalesFixture fx(dm);
        const TMoney price = TMoney::FromKopecks(priceKopecks);
        const int clientId = fx.AddClient("Иванов", TMoney::FromKopecks(200000));
        const int otherId = fx.AddClient("Петров", TMoney::FromKopecks(500));
        fx.ChooseClient(clientId);
        TService service = fx.Service(fx.AddService("Бассейн", price, countInit));
        const QDateTime start(QDate(2026, 3, 1), QTime(9, 30, 15, 250));

        // 1 means one sale made, and the comment text is stored on the row.
        QCOMPARE(dm.BuyService(&service, start, "первая покупка"), 1);
        QCOMPARE(dm.LastSaleError(), TDModule::TSaleError::None);

        // Only the buyer is charged, e.g. 200000 - 150000 = 50000, while the other client stays at
        // 500.
        QCOMPARE(fx.Deposit(clientId), TMoney::FromKopecks(200000) - price);
        QCOMPARE(fx.Deposit(otherId), TMoney::FromKopecks(500));
        const auto rows = Rows(dm, clientId);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].ServiceId, service.Id);
        QCOMPARE(rows[0].PacketId, 0);
        QCOMPARE(rows[0].Summa, price);
        QCOMPARE(rows[0].CountInit, countInit);
        QCOMPARE(rows[0].CountUsed, 0);
        QCOMPARE(rows[0].ManagerId, 7);
        // The row keeps the start time handed in, down to the milliseconds.
        QCOMPARE(rows[0].StartTime, start);
        QCOMPARE(rows[0].Comments, QStringLiteral("первая покупка"));
    }

    // The balance is read under a lock inside the purchase: a price above it is refused and
    // nothing is written; a price equal to it is sold.
    void purchaseAboveTheBalanceIsRefused_data()
    {
        QTest::addColumn<qint64>("balance");
        QTest::addColumn<qint64>("price");
        QTest::addColumn<bool>("packet");
        QTest::addColumn<bool>("sold");
        // The rows trace the rule that a sale needs price <= balance. So 10001 against 10000 is
        // refused and 10000 against 10000 sells, leaving 0. A free purchase is still refused on a
        // balance of -100, since 0 > -100.
        QTest::newRow("service above") << qint64(10000) << qint64(10001) << false << false;
        QTest::newRow("packet above") << qint64(10000) << qint64(10001) << true << false;
        QTest::newRow("service equal") << qint64(10000) << qint64(10000) << false << true;
        QTest::newRow("packet equal") << qint64(10000) << qint64(10000) << true << true;
        QTest::newRow("free with a debt") << qint64(-100) << qint64(0) << false << false;
    }
    void purchaseAboveTheBalanceIsRefused()
    {
        QFETCH(qint64, balance);
        QFETCH(qint64, price);
        QFETCH(bool, packet);
        QFETCH(bool, sold);
        TTestDatabase db;
        TDModule dm;
        QVERIFY2(db.Open(dm), qPrintable(db.Error()));
        TSalesFixture fx(dm);
        const int clientId = fx.AddClient("Иванов", TMoney::FromKopecks(balance));
        fx.ChooseClient(clientId);
        // The service and the packet share the price, so each row can test either path.
        const int serviceId = fx.AddService("Бассейн", TMoney::FromKopecks(price), 4);
        TService service = fx.Service(serviceId);
        TPacket bundle = fx.Packet(fx.AddPacket("Пакет", TMoney::FromKopecks(price), {serviceId}));
        const QStringList before = fx.Snapshot();

        const int result = packet ? dm.BuyPacket(&bundle, dm.Now(), QString())
                                  : dm.BuyService(&service, dm.Now(), QString());

        QCOMPARE(result, sold ? 1 : 0);
        QCOMPARE(dm.LastSaleError(),
                 sold ? TDModule::TSaleError::None : TDModule::TSaleError::LowBalance);
        QCOMPARE(fx.Deposit(clientId), TMoney::FromKopecks(sold ? balance - price : balance));
        // A sale changes the snapshot, so only refusals compare it.
        if (!sold)
            QCOMPARE(fx.Snapshot(), before);
    }

    void buyingTwiceGivesTwoEntitlements()
    {
        TTestDatabase db;
        TDModule dm;
        QVERIFY2(db.Open(dm), qPrintable(db.Error()));
        TSalesFixture fx(dm);
        const int clientId = fx.AddClient("Иванов", TMoney::FromKopecks(100000));
        fx.ChooseClient(clientId);
        TService service = fx.Service(fx.AddService("Сауна", TMoney::FromKopecks(30000), 4));

        // Buying the same service twice makes two rows rather than raising a count on one.
        QCOMPARE(dm.BuyService(&service, dm.Now(), ""), 1);
        QCOMPARE(dm.BuyService(&service, dm.Now(), ""), 1);

        QCOMPARE(Rows(dm, clientId).size(), 2);
        // 100000 - 2 × 30000 = 40000.
        QCOMPARE(fx.Deposit(clientId), TMoney::FromKopecks(40000));
        const TServiceList list = dm.GetClientServiceList(clientId, true);
        QCOMPARE(list.size(), 2);
        QVERIFY(list[0].ClientLinkId != list[1].ClientLinkId);
    }

    void buyPacketWritesItsServicesAndChargesThePacketPrice_data()
    {
        // Duplicates stay duplicated, and an empty list gives a packet with no services.
        QTest::addColumn<QList<int>>("composition"); // indices into the two services
        QTest::newRow("two services") << QList<int>{0, 1};
        QTest::newRow("same service twice") << QList<int>{0, 0};
        QTest::newRow("empty packet") << QList<int>{};
    }
    void buyPacketWritesItsServicesAndChargesThePacketPrice()
    {
        QFETCH(QList<int>, composition);
        TTestDatabase db;
        TDModule dm;
        QVERIFY2(db.Open(dm), qPrintable(db.Error()));
        TSalesFixture fx(dm);
        const int clientId = fx.AddClient("Иванов", TMoney::FromKopecks(500000));
        fx.ChooseClient(clientId);
        const QList<int> services = {fx.AddService("Бассейн", TMoney::FromKopecks(70000), 8),
                                     fx.AddService("Тренажёры", TMoney::FromKopecks(90050), 12)};
        QList<int> ids;
        for (const int i : composition)
            ids << services[i];
        // A one-month packet.
        TPacket packet
            = fx.Packet(fx.AddPacket("Всё включено", TMoney::FromKopecks(123450), ids, true, 1, 5));
        // The packet keeps every listed service, duplicates included.
        QCOMPARE(packet.Services.size(), composition.size());
        // The stop time expected on every row is one calendar month after a start of today at
        // 9:00.
        const QDateTime start(QDate::currentDate(), QTime(9, 0));
        const QDateTime end = start.addMonths(1);

        QCOMPARE(dm.BuyPacket(&packet, start, "пакет"), 1);

        // Only the packet price is charged: 500000 - 123450 = 376550, not the sum of its services'
        // prices.
        QCOMPARE(fx.Deposit(clientId), TMoney::FromKopecks(500000 - 123450));
        const auto rows = Rows(dm, clientId);
        QCOMPARE(rows.size(), 1 + composition.size());
        // The packet's own row comes first, with the packet id, no service and the packet's price.
        QCOMPARE(rows[0].PacketId, packet.Id);
        QCOMPARE(rows[0].ServiceId, 0);
        QCOMPARE(rows[0].Summa, TMoney::FromKopecks(123450));
        for (int i = 0; i < composition.size(); ++i) {
            const TEntitlementRow &row = rows[1 + i];
            QCOMPARE(row.ServiceId, ids[i]);
            QCOMPARE(row.PacketId, 0);
            // The service's own price, for information; the catalogue's number of uses (the
            // packet as handed to the purchase carries none), the packet's end, and a link to
            // the packet's row.
            QCOMPARE(row.Summa, fx.Service(ids[i]).Price);
            QCOMPARE(row.CountInit, fx.Service(ids[i]).CountInit);
            QVERIFY(row.CountInit > 0);
            QCOMPARE(row.Comments, QStringLiteral("пакет"));
            QCOMPARE(row.StopTime, end);
            QCOMPARE(row.PacketPurchaseId, rows[0].Id);
        }
        QCOMPARE(rows[0].StopTime, end);
        QCOMPARE(rows[0].PacketPurchaseId, 0);
        // The service list counts only service rows and the packet list only the packet row. So
        // the empty packet still yields one packet and no services.
        QCOMPARE(dm.GetClientServiceList(clientId, true).size(), composition.size());
        QCOMPARE(dm.GetClientPacketList(clientId, true).size(), 1);
    }

    // A price below zero (a catalogue row from before prices were checked) never raises the
    // deposit: the purchase is refused and writes nothing.
    void negativePriceIsRefused_data()
    {
        QTest::addColumn<bool>("packet");
        QTest::newRow("service") << false;
        QTest::newRow("packet") << true;
    }
    void negativePriceIsRefused()
    {
        QFETCH(bool, packet);
        TTestDatabase db;
        TDModule dm;
        QVERIFY2(db.Open(dm), qPrintable(db.Error()));
        TSalesFixture fx(dm);
        const int clientId = fx.AddClient("Иванов", TMoney::FromKopecks(10000));
        fx.ChooseClient(clientId);
        const TMoney negative = TMoney::FromKopecks(-50000);
        // In the packet row the service is free, so only the packet's price is below zero.
        const int serviceId = fx.AddService("Бассейн", packet ? TMoney() : negative, 4);
        TService service = fx.Service(serviceId);
        TPacket bundle = fx.Packet(fx.AddPacket("Пакет", negative, {serviceId}));
        const QStringList before = fx.Snapshot();

        const int result = packet ? dm.BuyPacket(&bundle, dm.Now(), QString())
                                  : dm.BuyService(&service, dm.Now(), QString());

        QCOMPARE(result, 0);
        // Any error other than None is accepted. The slot does not pin which.
        QVERIFY(dm.LastSaleError() != TDModule::TSaleError::None);
        // The deposit stays at 10000 instead of rising by 50000.
        QCOMPARE(fx.Deposit(clientId), TMoney::FromKopecks(10000));
        QCOMPARE(fx.Snapshot(), before);
    }

    void failedPurchaseLeavesNothing_data()
    {
        QTest::addColumn<bool>("packet");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("event");
        QTest::addColumn<QString>("condition"); // %1: the second service's id
        QTest::newRow("service: charge refused") << false << "CLIENTS"
                                                 << "UPDATE"
                                                 << "1 = 1";
        QTest::newRow("service: row refused") << false << "CLIENT_SERVICE"
                                              << "INSERT"
                                              << "1 = 1";
        // The refusal hits only rows for the second service, which sits between two rows for the
        // first in the packet. The purchase therefore fails part-way, and whatever it wrote before
        // the refusal must be gone.
        QTest::newRow("packet: second service refused") << true << "CLIENT_SERVICE"
                                                        << "INSERT"
                                                        << "NEW.ID_SERVICE = %1";
        QTest::newRow("packet: charge refused") << true << "CLIENTS"
                                                << "UPDATE"
                                                << "1 = 1";
    }
    void failedPurchaseLeavesNothing()
    {
        QFETCH(bool, packet);
        QFETCH(QString, table);
        QFETCH(QString, event);
        QFETCH(QString, condition);
        TTestDatabase db;
        TDModule dm;
        QVERIFY2(db.Open(dm), qPrintable(db.Error()));
        TSalesFixture fx(dm);
        const int clientId = fx.AddClient("Иванов", TMoney::FromKopecks(100000));
        fx.ChooseClient(clientId);
        const int first = fx.AddService("Бассейн", TMoney::FromKopecks(1000), 5);
        const int second = fx.AddService("Сауна", TMoney::FromKopecks(2000), 5);
        TService service = fx.Service(first);
        TPacket bundle
            = fx.Packet(fx.AddPacket("Пакет", TMoney::FromKopecks(2500), {first, second, first}));
        // An earlier purchase that must survive untouched.
        QCOMPARE(dm.BuyService(&service, dm.Now(), ""), 1);
        // The snapshot is taken after the earlier purchase, so that purchase is part of the
        // expected state.
        const QStringList before = fx.Snapshot();

        // replace edits the fetched copy, putting the second service's id into the condition.
        // Conditions without %1 pass through unchanged.
        fx.Refuse(table, event, condition.replace("%1", QString::number(second)));
        const int result
            = packet ? dm.BuyPacket(&bundle, dm.Now(), "") : dm.BuyService(&service, dm.Now(), "");

        QCOMPARE(result, 0);
        QCOMPARE(fx.Snapshot(), before);
        // 100000 - 1000 from the earlier purchase only.
        QCOMPARE(fx.Deposit(clientId), TMoney::FromKopecks(99000));
    }

    void purchaseForMissingClientWritesNothing()
    {
        TTestDatabase db;
        TDModule dm;
        QVERIFY2(db.Open(dm), qPrintable(db.Error()));
        TSalesFixture fx(dm);
        TService service = fx.Service(fx.AddService("Бассейн", TMoney::FromKopecks(1000), 5));
        TPacket packet = fx.Packet(fx.AddPacket("Пакет", TMoney::FromKopecks(900), {service.Id}));
        const QStringList before = fx.Snapshot();

        // No client was ever added, and 0 selects none.
        fx.ChooseClient(0);
        QCOMPARE(dm.BuyService(&service, dm.Now(), ""), 0);
        QCOMPARE(dm.BuyPacket(&packet, dm.Now(), ""), 0);
        // A null service is refused with 0 as well.
        QCOMPARE(dm.BuyService(nullptr, dm.Now(), ""), 0);

        QCOMPARE(fx.Snapshot(), before);
    }

    // A purchase for a service or packet that does not exist would charge the deposit for a row
    // that no list shows.
    void purchaseOfMissingItemWritesNothing_data()
    {
        QTest::addColumn<bool>("packet");
        QTest::addColumn<int>("missing"); // 1: the service or packet, 2: a service of the packet
        QTest::newRow("service") << false << 1;
        QTest::newRow("packet") << true << 1;
        QTest::newRow("service of a packet") << true << 2;
    }
    void purchaseOfMissingItemWritesNothing()
    {
        QFETCH(bool, packet);
        QFETCH(int, missing);
        TTestDatabase db;
        TDModule dm;
        QVERIFY2(db.Open(dm), qPrintable(db.Error()));
        TSalesFixture fx(dm);
        const int clientId = fx.AddClient("Иванов", TMoney::FromKopecks(100000));
        fx.ChooseClient(clientId);
        TService service = fx.Service(fx.AddService("Бассейн", TMoney::FromKopecks(1000), 5));
        TPacket bundle = fx.Packet(fx.AddPacket("Пакет", TMoney::FromKopecks(900), {service.Id}));
        const QStringList before = fx.Snapshot();

        if (missing == 1) {
            // Only one service and one packet exist, so adding 100 gives ids that name nothing.
            // Both are shifted because the packet flag decides which one is bought.
            service.Id += 100;
            bundle.Id += 100;
        } else {
            // The packet itself still exists, but its only service id now names nothing.
            bundle.Services[0].Id += 100;
        }
        const int result
            = packet ? dm.BuyPacket(&bundle, dm.Now(), "") : dm.BuyService(&service, dm.Now(), "");

        // Refused with 0, and the unchanged snapshot shows there was neither a charge nor a row.
        QCOMPARE(result, 0);
        QCOMPARE(fx.Snapshot(), before);
    }
};

TARVELION_TEST_GUILESS_MAIN(TestPurchases)
#include "TestPurchases.moc"
