/*
 * Checks how TDModule reports a client's bought services and packets through GetClientServiceList
 * and GetClientPacketList, whose second argument asks for active entries only. Each test opens a
 * fresh TTestDatabase into a TDModule and seeds clients, rooms, services and packets through
 * TSalesFixture. Purchases are made with BuyService and BuyPacket for the client picked by
 * ChooseClient, or written as raw CLIENT_SERVICE rows. The checks cover when an entitlement counts
 * as active, which fields come from the purchase row and which from the catalogue, ordering by
 * name, and how a packet's service rows are matched to its purchase.
 */
#include "TDModule.h"
#include "TSalesFixture.h"
#include "TTestDatabase.h"
#include "TTestMain.h"

#include <QTest>

#include <algorithm>

// What a client has bought and may still use: the full and the active lists of service
// entitlements and packet purchases.
class TestEntitlements : public QObject
{
    Q_OBJECT

private slots:
    // By these rows an entitlement is active only while its service is active, its end, if any,
    // lies ahead, and either CountInit is 0 or CountUsed is below CountInit. A CountInit of 0 sets
    // no limit, as 250 uses show. 3 bought with 2 used stays active; 3 with 3 does not.
    void serviceEntitlementActiveOrNot_data()
    {
        QTest::addColumn<int>("countInit");
        QTest::addColumn<int>("countUsed");
        QTest::addColumn<bool>("serviceActive");
        QTest::addColumn<int>("stopInDays"); // 0: no end
        QTest::addColumn<bool>("active");
        QTest::newRow("unlimited, much used") << 0 << 250 << true << 0 << true;
        QTest::newRow("uses left") << 3 << 2 << true << 0 << true;
        QTest::newRow("exhausted") << 3 << 3 << true << 0 << false;
        QTest::newRow("inactive service") << 0 << 0 << false << 0 << false;
        QTest::newRow("ends in future") << 2 << 0 << true << 5 << true;
        QTest::newRow("ended in past") << 2 << 0 << true << -1 << false;
        QTest::newRow("unlimited, ended") << 0 << 0 << true << -30 << false;
    }
    void serviceEntitlementActiveOrNot()
    {
        QFETCH(int, countInit);
        QFETCH(int, countUsed);
        QFETCH(bool, serviceActive);
        QFETCH(int, stopInDays);
        QFETCH(bool, active);
        TTestDatabase db;
        TDModule dm;
        QVERIFY2(db.Open(dm), qPrintable(db.Error()));
        TSalesFixture fx(dm);
        const int clientId = fx.AddClient("Иванов");
        // A second client holding the same service makes sure each list keeps to the client asked
        // for.
        const int otherId = fx.AddClient("Петров");
        const int roomId = fx.AddRoom("Зал");
        const int serviceId
            = fx.AddService("Йога", TMoney::FromKopecks(45050), 10, serviceActive, 1, 5, roomId);
        const QDateTime stop
            = stopInDays ? QDateTime::currentDateTime().addDays(stopInDays) : QDateTime();
        const int linkId = fx.AddEntitlement(clientId, serviceId, countInit, countUsed, stop);
        fx.AddEntitlement(otherId, serviceId, 0, 0);

        const TServiceList full = dm.GetClientServiceList(clientId, false);
        QCOMPARE(full.size(), 1);
        // The full list always holds the one entitlement; the active list keeps it only when the
        // row expects it to be active.
        QCOMPARE(dm.GetClientServiceList(clientId, true).size(), active ? 1 : 0);

        // The counts and the link are the entitlement's, the rest is the catalogue's.
        const TService &s = full[0];
        QCOMPARE(s.Id, serviceId);
        QCOMPARE(s.ClientLinkId, linkId);
        QCOMPARE(s.CountInit, countInit);
        QCOMPARE(s.CountUsed, countUsed);
        QCOMPARE(s.Name, QStringLiteral("Йога"));
        // Comments, Volume and UpdatedByUserId are checked against the values TSalesFixture stores
        // for the service in the catalogue.
        QCOMPARE(s.Comments, QStringLiteral("о Йога"));
        QCOMPARE(s.Price, TMoney::FromKopecks(45050));
        QCOMPARE(s.RoomId, roomId);
        QCOMPARE(s.Period, 1);
        QCOMPARE(s.PeriodType, 5);
        QCOMPARE(s.Volume, 12);
        QCOMPARE(s.UpdatedByUserId, 3);
        QCOMPARE(s.IsActive, serviceActive);
        QCOMPARE(s.InPacketOnly, false);
    }

    // The end of a purchase follows from the period bought: a past end drops it from the active
    // lists, a one-off period never ends.
    void periodBoughtSetsTheEnd_data()
    {
        // The row names pair periodType 0 with a one-off period, 3 with days, 4 with weeks and 5
        // with months. For example, 30 days started 10 days ago ends 20 days ahead and stays
        // active, while 1 week started 8 days ago ended a day ago. A 0-day period, like the
        // one-off, is expected never to end.
        QTest::addColumn<int>("period");
        QTest::addColumn<int>("periodType");
        QTest::addColumn<int>("startDaysAgo");
        QTest::addColumn<bool>("active");
        QTest::newRow("one-off, long ago") << 1 << 0 << 4000 << true;
        QTest::newRow("zero days, long ago") << 0 << 3 << 4000 << true;
        QTest::newRow("30 days, started 10 ago") << 30 << 3 << 10 << true;
        QTest::newRow("1 week, started 8 ago") << 1 << 4 << 8 << false;
        QTest::newRow("1 month, started 40 ago") << 1 << 5 << 40 << false;
    }
    void periodBoughtSetsTheEnd()
    {
        QFETCH(int, period);
        QFETCH(int, periodType);
        QFETCH(int, startDaysAgo);
        QFETCH(bool, active);
        TTestDatabase db;
        TDModule dm;
        QVERIFY2(db.Open(dm), qPrintable(db.Error()));
        TSalesFixture fx(dm);
        // The balance of 100000 kopecks covers both purchases, and the purchases below go to the
        // client chosen here.
        const int clientId = fx.AddClient("Иванов", TMoney::FromKopecks(100000));
        fx.ChooseClient(clientId);
        const int serviceId
            = fx.AddService("Бассейн", TMoney::FromKopecks(100), 0, true, period, periodType);
        const int packetId = fx.AddPacket("Пакет", TMoney::FromKopecks(100), {serviceId}, true,
                                          period, periodType);
        TService service = fx.Service(serviceId);
        TPacket packet = fx.Packet(packetId);
        // The start is moved into the past so that the end worked out from the period falls before
        // or after now, as each row needs.
        const QDateTime start = QDateTime::currentDateTime().addDays(-startDaysAgo);

        QCOMPARE(dm.BuyService(&service, start, ""), 1);
        QCOMPARE(dm.BuyPacket(&packet, start, ""), 1);

        // Buying the packet also writes a row for its one service. The full service list therefore
        // holds two entries: the service bought alone and the one under the packet.
        QCOMPARE(dm.GetClientServiceList(clientId, false).size(), 2);
        QCOMPARE(dm.GetClientPacketList(clientId, false).size(), 1);
        // Service and packet share period, type and start, so both are active or both have
        // expired.
        QCOMPARE(dm.GetClientServiceList(clientId, true).size(), active ? 2 : 0);
        QCOMPARE(dm.GetClientPacketList(clientId, true).size(), active ? 1 : 0);
    }

    void packetPurchaseActiveOrNot_data()
    {
        QTest::addColumn<bool>("packetActive");
        QTest::addColumn<int>("stopInDays"); // 0: no end
        QTest::addColumn<bool>("active");
        QTest::newRow("active, no end") << true << 0 << true;
        QTest::newRow("inactive packet") << false << 0 << false;
        QTest::newRow("ended") << true << -2 << false;
        QTest::newRow("ends later") << true << 2 << true;
    }
    void packetPurchaseActiveOrNot()
    {
        QFETCH(bool, packetActive);
        QFETCH(int, stopInDays);
        QFETCH(bool, active);
        TTestDatabase db;
        TDModule dm;
        QVERIFY2(db.Open(dm), qPrintable(db.Error()));
        TSalesFixture fx(dm);
        const int clientId = fx.AddClient("Иванов");
        // The third argument, 4, reappears below as both counts of the service under the packet.
        const int serviceId = fx.AddService("Бассейн", TMoney::FromKopecks(100), 4);
        const int packetId
            = fx.AddPacket("Пакет", TMoney::FromKopecks(99950), {serviceId}, packetActive, 0, 4);
        const QDateTime stop
            = stopInDays ? QDateTime::currentDateTime().addDays(stopInDays) : QDateTime();
        // A packet purchase written by hand, with ID_SERVICE 0 and the packet in ID_PACKET. A
        // missing end goes in as a typed null QDateTime, so STOP_TIME is NULL. With a start years
        // back, the rows show that only STOP_TIME and the packet's flag decide activity.
        dm.Sql().Exec({"INSERT INTO CLIENT_SERVICE (ID_CLIENT, ID_SERVICE, ID_PACKET, STOP_TIME,",
                       " COMMENTS, START_TIME) VALUES (:c_, 0, :p_, :stop_, 'покупка', :start_)"},
                      {{"c_", clientId},
                       {"p_", packetId},
                       {"stop_", stop.isValid() ? QVariant(stop)
                                                : QVariant(QMetaType::fromType<QDateTime>())},
                       {"start_", QDateTime(QDate(2020, 1, 1), QTime(8, 0))}});

        QCOMPARE(dm.GetClientPacketList(clientId, true).size(), active ? 1 : 0);
        const TPacketList full = dm.GetClientPacketList(clientId, false);
        QCOMPARE(full.size(), 1);
        // The packet's columns, not the purchase row's columns of the same names.
        const TPacket &p = full[0];
        QCOMPARE(p.Id, packetId);
        QCOMPARE(p.Name, QStringLiteral("Пакет"));
        QCOMPARE(p.Comments, QStringLiteral("о Пакет"));
        QCOMPARE(p.Price, TMoney::FromKopecks(99950));
        QCOMPARE(p.Period, 0);
        QCOMPARE(p.PeriodType, 4);
        QCOMPARE(p.StartTime, QTime());
        QCOMPARE(p.IsActive, packetActive);
        QCOMPARE(p.Services.size(), 1);
        // Under a packet the counts are the catalogue's.
        QCOMPARE(p.Services[0].Id, serviceId);
        QCOMPARE(p.Services[0].CountInit, 4);
        QCOMPARE(p.Services[0].CountUsed, 4);
        QCOMPARE(p.Services[0].Price, TMoney::FromKopecks(100));
    }

    void listsAreOrderedByNameAndShowTheCatalogueNow()
    {
        TTestDatabase db;
        TDModule dm;
        QVERIFY2(db.Open(dm), qPrintable(db.Error()));
        TSalesFixture fx(dm);
        const int clientId = fx.AddClient("Иванов", TMoney::FromKopecks(100000));
        fx.ChooseClient(clientId);
        // The services and packets are created out of alphabetical order, so only sorting by name
        // can put them in the expected order.
        const int swim = fx.AddService("Плавание", TMoney::FromKopecks(100));
        const int gym = fx.AddService("Атлетика", TMoney::FromKopecks(100));
        const int sauna = fx.AddService("Сауна", TMoney::FromKopecks(100));
        TPacket morning = fx.Packet(fx.AddPacket("Утро", TMoney::FromKopecks(500), {swim, gym}));
        TPacket day = fx.Packet(fx.AddPacket("День", TMoney::FromKopecks(500), {sauna}));
        QCOMPARE(dm.BuyPacket(&morning, dm.Now(), ""), 1);
        QCOMPARE(dm.BuyPacket(&day, dm.Now(), ""), 1);

        // A later change of a packet's composition shows under the packet bought before.
        dm.Sql().Exec({"INSERT INTO PACKET_SERVICES (ID_PACKET, ID_SERVICE) VALUES (:p_, :s_)"},
                      {{"p_", day.Id}, {"s_", gym}});

        QStringList names;
        for (const TService &s : dm.GetClientServiceList(clientId, true))
            names << s.Name;
        // Three names, not four: the gym added to День later brings no row of its own.
        QCOMPARE(names, (QStringList{"Атлетика", "Плавание", "Сауна"}));
        const TPacketList packets = dm.GetClientPacketList(clientId, true);
        QCOMPARE(packets.size(), 2);
        // День sorts before Утро and already shows the two services of its current composition.
        QCOMPARE(packets[0].Name, QStringLiteral("День"));
        QCOMPARE(packets[0].Services.size(), 2);
        QCOMPARE(packets[1].Name, QStringLiteral("Утро"));
        QCOMPARE(packets[1].Services.size(), 2);
        // An id with no purchases gives empty lists, not another client's rows.
        QVERIFY(dm.GetClientServiceList(clientId + 1, false).isEmpty());
        QVERIFY(dm.GetClientPacketList(clientId + 1, false).isEmpty());
    }

    // Under a bought packet each service carries the entitlement that purchase wrote for it,
    // also when the same packet or service was bought again with the same start and comment.
    void packetServicesCarryTheirPurchasesEntitlements()
    {
        TTestDatabase db;
        TDModule dm;
        QVERIFY2(db.Open(dm), qPrintable(db.Error()));
        TSalesFixture fx(dm);
        const int clientId = fx.AddClient("Иванов", TMoney::FromKopecks(1000000));
        fx.ChooseClient(clientId);
        const int swim = fx.AddService("Плавание", TMoney::FromKopecks(100), 8);
        const int gym = fx.AddService("Атлетика", TMoney::FromKopecks(100));
        const int sauna = fx.AddService("Сауна", TMoney::FromKopecks(100));
        TPacket morning = fx.Packet(fx.AddPacket("Утро", TMoney::FromKopecks(500), {swim, gym}));
        // The uses a packet gives come from the catalogue, not from the record handed in.
        morning.Services[0].CountInit = 4;
        // A fixed start makes both purchases of the packet share start and comment, so only row
        // ids can tell their rows apart.
        const QDateTime start(QDate(2026, 3, 2), QTime(9, 0));
        // One purchase window's sale: a service alone, then the packet; later, within the same
        // minute, the same packet and the same service again.
        TService alone = fx.Service(swim);
        QCOMPARE(dm.BuyService(&alone, start, "утро"), 1);
        QCOMPARE(dm.BuyPacket(&morning, start, "утро"), 1);
        QCOMPARE(dm.BuyPacket(&morning, start, "утро"), 1);
        QCOMPARE(dm.BuyService(&alone, start, "утро"), 1);
        // The packet changed since: the sauna was added; no purchase wrote it.
        dm.Sql().Exec({"INSERT INTO PACKET_SERVICES (ID_PACKET, ID_SERVICE) VALUES (:p_, :s_)"},
                      {{"p_", morning.Id}, {"s_", sauna}});

        // The client's rows in the order written: swim, packet, swim, gym, packet, swim, gym,
        // swim.
        QList<int> ids;
        dm.Sql().Select({"SELECT ID FROM CLIENT_SERVICE WHERE ID_CLIENT = :c_ ORDER BY ID"},
                        {{"c_", clientId}}, [&](const TSqlRow &row) { ids << row.Int("ID"); });
        // Eight rows: each packet purchase writes its own row plus one row for each of its two
        // services, next to the two lone swims.
        QCOMPARE(ids.size(), 8);
        // Marks uses on ids[5], the swim row of the second packet purchase, so the counts reveal
        // which purchase each service was matched to.
        dm.Sql().Exec({"UPDATE CLIENT_SERVICE SET COUNT_USED = 3 WHERE ID = :id_"},
                      {{"id_", ids.at(5)}});

        const TPacketList packets = dm.GetClientPacketList(clientId, false);
        QCOMPARE(packets.size(), 2);
        QList<QList<int>> links;
        for (const TPacket &packet : packets) {
            QCOMPARE(packet.ClientStartTime, start);
            // Three services per packet: swim and gym bought with it, plus the sauna added
            // afterwards.
            QCOMPARE(packet.Services.size(), 3);
            links << QList<int>{packet.ClientLinkId, packet.Services[0].ClientLinkId,
                                packet.Services[1].ClientLinkId, packet.Services[2].ClientLinkId};
        }
        // Both packets carry the same name, so sorting the per-packet id lists makes the
        // comparison independent of their listed order.
        std::sort(links.begin(), links.end());
        // Each packet purchase claims the two service rows written right after it in id order,
        // even though the lone swim rows share service, start and comment. The sauna's link is 0.
        QCOMPARE(links, (QList<QList<int>>{{ids.at(1), ids.at(2), ids.at(3), 0},
                                           {ids.at(4), ids.at(5), ids.at(6), 0}}));
        for (const TPacket &packet : packets) {
            const TService &swimming = packet.Services[0];
            QCOMPARE(swimming.Id, swim);
            QCOMPARE(swimming.ClientStartTime, start);
            // 8 comes from the catalogue, although the record handed to BuyPacket said 4.
            QCOMPARE(swimming.CountInit, 8);
            QCOMPARE(swimming.CountUsed, packet.ClientLinkId == ids.at(4) ? 3 : 0);
            // Not bought with the packet: the catalogue's figures, no entitlement.
            QCOMPARE(packet.Services[2].Id, sauna);
            QVERIFY(!packet.Services[2].ClientStartTime.isValid());
        }
        const TServiceList services = dm.GetClientServiceList(clientId, false);
        // Six service rows: the eight written minus the two packet rows, lone purchases and packet
        // services alike.
        QCOMPARE(services.size(), 6);
        for (const TService &service : services)
            QCOMPARE(service.ClientStartTime, start);
    }

    // A purchase's rows are matched in the order of their ids, wherever the database keeps them:
    // here the packet's service rows lie before the packet's own row.
    void packetServicesFoundWhereverTheirRowsLie()
    {
        TTestDatabase db;
        TDModule dm;
        QVERIFY2(db.Open(dm), qPrintable(db.Error()));
        TSalesFixture fx(dm);
        const int clientId = fx.AddClient("Иванов");
        const int swim = fx.AddService("Плавание", TMoney::FromKopecks(100), 8);
        const int gym = fx.AddService("Атлетика", TMoney::FromKopecks(100));
        const int packetId = fx.AddPacket("Утро", TMoney::FromKopecks(500), {swim, gym});
        const QDateTime start(QDate(2026, 3, 2), QTime(9, 0));
        const QStringList insert{
            "INSERT INTO CLIENT_SERVICE (ID, ID_CLIENT, ID_SERVICE, ID_PACKET, SUMMA, ID_MANAGER,",
            " START_TIME, COMMENTS, COUNT_INIT, COUNT_USED)",
            " VALUES (:id_, :c_, :s_, :p_, 0, 1, :start_, 'утро', :init_, :used_)"};
        // Writes one CLIENT_SERVICE row under a chosen id. A service row has ID_PACKET 0, and a
        // packet row has ID_SERVICE 0.
        const auto write = [&](int AId, int AServiceId, int APacketId, int AInit, int AUsed) {
            dm.Sql().Exec(insert, {{"id_", AId},
                                   {"c_", clientId},
                                   {"s_", AServiceId},
                                   {"p_", APacketId},
                                   {"start_", start},
                                   {"init_", AInit},
                                   {"used_", AUsed}});
        };
        // The rows are written in the order 1002, 1003, 1001, so the test passes only if 1001 is
        // paired with 1002 and 1003 by id rather than by insertion order.
        write(1002, swim, 0, 8, 3);
        write(1003, gym, 0, 0, 5);
        write(1001, 0, packetId, 0, 0);

        const TPacketList packets = dm.GetClientPacketList(clientId, false);
        QCOMPARE(packets.size(), 1);
        QCOMPARE(packets[0].ClientLinkId, 1001);
        QCOMPARE(packets[0].Services.size(), 2);
        for (const TService &service : packets[0].Services) {
            const bool swimming = service.Id == swim;
            QCOMPARE(service.ClientLinkId, swimming ? 1002 : 1003);
            // The used counts 3 and 5 come from the rows written, showing which row each service
            // was matched to.
            QCOMPARE(service.CountUsed, swimming ? 3 : 5);
        }
    }
};

TARVELION_TEST_GUILESS_MAIN(TestEntitlements)
#include "TestEntitlements.moc"
