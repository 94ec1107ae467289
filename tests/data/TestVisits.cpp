/*
 * Tests the data module's visit handling: StartVisit writes a visit with one line per chosen
 * service and consumes entitlement uses, StopVisit closes the newest open visit, and the list
 * functions read visits back. Each test builds its own TScene and calls Open first, which gives it
 * a fresh test database, a clock that moves one minute per reading, one client and one room. Tests
 * of refused or failing calls take Fx.Snapshot() before the call and compare it after, so any row
 * written, changed or left behind fails the test. Services are picked through Usable, so they
 * carry the entitlement link the way the check-in window would pass it.
 */
#include "TDModule.h"
#include "TSalesFixture.h"
#include "TTestDatabase.h"
#include "TTestMain.h"

#include <QTest>

// Check-in and check-out: the visit rows, the uses consumed, and which visit a check-out closes.
class TestVisits : public QObject
{
    Q_OBJECT

    // A module whose clock advances one minute per reading, so every visit has its own moment.
    struct TScene
    {
        // Db.Open needs Dm, and Fx is built on Dm, so these members must stay in this order for
        // the scene to construct correctly.
        TTestDatabase Db;
        TDModule Dm;
        TSalesFixture Fx{Dm};
        // The nonzero milliseconds mean that comparing stored times against Clock also checks that
        // milliseconds survive the database round trip.
        QDateTime Clock{QDate(2026, 5, 4), QTime(10, 0, 0, 125)};
        int ClientId = 0;
        TClient Client;
        int RoomId = 0;

        bool Open()
        {
            if (!Db.Open(Dm))
                return false;
            // Each reading moves Clock forward 60 s and returns it, so right after a module call
            // s.Clock equals the latest moment the module read; tests compare stored times against
            // s.Clock on that basis.
            Dm.SetClock([this] {
                Clock = Clock.addSecs(60);
                return Clock;
            });
            // ClientId, Client.Id and RoomId are only set here, so every other member is usable
            // only after Open has returned true.
            ClientId = Fx.AddClient("Иванов");
            Client.Id = ClientId;
            RoomId = Fx.AddRoom("Бассейн");
            return true;
        }
        // The usable entitlement of AServiceId, as the check-in window offers it.
        TService Usable(int AServiceId)
        {
            // Returns an empty TService, whose Id is 0, when the entitlement is no longer offered;
            // tests read Id 0 as "used up".
            for (const TService &s : Dm.GetClientServiceList(ClientId, true)) {
                if (s.Id == AServiceId)
                    return s;
            }
            return TService();
        }
        int VisitServiceRows(int AVisitId)
        {
            int n = 0;
            // The COUNT row feeds the callback; n stays 0 if no row arrives.
            Dm.Sql().Select(
                {"SELECT COUNT(*) AS N FROM CLIENT_ACTION_SERVICE WHERE ID_ACTION = :a_"},
                {{"a_", AVisitId}}, [&](const TSqlRow &row) { n = row.Int("N"); });
            return n;
        }
    };

private slots:
    void checkInRecordsTheVisitAndConsumesUses()
    {
        TScene s;
        QVERIFY2(s.Open(), qPrintable(s.Db.Error()));
        // The room is passed last, so visit lines for this service should carry RoomId as ID_ROOM,
        // while the gym, given no room, should get 0 (checked in the query below).
        const int swim
            = s.Fx.AddService("Плавание", TMoney::FromKopecks(50000), 2, true, 0, 0, s.RoomId);
        const int gym = s.Fx.AddService("Тренажёры", TMoney::FromKopecks(30000), 0);
        // The trailing numbers line up with the counts checked below: swim at limit 2 with 1 used
        // becomes 2 of 2 and disappears from Usable, while gym with limit 0 goes from 40 to 41 and
        // stays offered.
        const int swimLink = s.Fx.AddEntitlement(s.ClientId, swim, 2, 1);
        const int gymLink = s.Fx.AddEntitlement(s.ClientId, gym, 0, 40);
        const TServiceList chosen = {s.Usable(swim), s.Usable(gym)};
        // StartVisit charges the entitlement named by ClientLinkId, so the chosen service must
        // carry the link.
        QCOMPARE(chosen[0].ClientLinkId, swimLink);

        QVERIFY(s.Dm.StartVisit(&s.Client, chosen, {}));

        // The last use of a limited entitlement is gone; an unlimited one still counts its uses.
        QCOMPARE(s.Fx.CountUsed(swimLink), 2);
        QCOMPARE(s.Fx.CountUsed(gymLink), 41);
        QCOMPARE(s.Usable(swim).Id, 0);
        QCOMPARE(s.Usable(gym).ClientLinkId, gymLink);

        const TVisitList open = s.Dm.GetClientCurrentVisits(s.ClientId);
        QCOMPARE(open.size(), 1);
        const TVisit &v = open[0];
        QCOMPARE(v.ClientId, s.ClientId);
        QCOMPARE(v.InTime, s.Clock);
        QCOMPARE(v.CreatedTime, s.Clock);
        QVERIFY(!v.OutTime.isValid());
        QCOMPARE(v.ManagerId, 7);
        QCOMPARE(v.Services.size(), 2);
        // The services of a visit carry the ids of the visit's own lines.
        QStringList shown;
        // Both sides are turned into sorted "id name" strings, so neither the order of v.Services
        // nor the query's row order affects the comparison.
        for (const TService &service : v.Services)
            shown << QString::number(service.Id) + ' ' + service.Name;
        QStringList stored;
        s.Dm.Sql().Select({"SELECT CAS.ID, CAS.ID_ROOM, S.NAME FROM CLIENT_ACTION_SERVICE CAS",
                           " JOIN SERVICES S ON S.ID = CAS.ID_SERVICE WHERE CAS.ID_ACTION = :a_"},
                          {{"a_", v.Id}}, [&](const TSqlRow &row) {
                              stored << QString::number(row.Int("ID")) + ' ' + row.Str("NAME");
                              QCOMPARE(row.Int("ID_ROOM"),
                                       row.Str("NAME") == "Плавание" ? s.RoomId : 0);
                          });
        shown.sort();
        stored.sort();
        QCOMPARE(shown, stored);
    }

    // Example: packets only gives a visit with 0 service lines; a service with its link cleared
    // gives 1 line. In both cases no use is consumed.
    void checkInWithoutUseToConsume_data()
    {
        QTest::addColumn<bool>("withService");
        QTest::addColumn<bool>("withPacket");
        QTest::addColumn<int>("serviceRows");
        QTest::newRow("only packets") << false << true << 0;
        QTest::newRow("service without link") << true << false << 1;
    }
    void checkInWithoutUseToConsume()
    {
        QFETCH(bool, withService);
        QFETCH(bool, withPacket);
        QFETCH(int, serviceRows);
        TScene s;
        QVERIFY2(s.Open(), qPrintable(s.Db.Error()));
        const int swim = s.Fx.AddService("Плавание", TMoney::FromKopecks(100), 5);
        const int link = s.Fx.AddEntitlement(s.ClientId, swim, 5, 0);
        TService service = s.Usable(swim);
        // With the link cleared there is no entitlement to charge, so the visit line is written
        // but CountUsed(link) stays 0.
        service.ClientLinkId = 0;
        TPacket packet;
        packet.Id = s.Fx.AddPacket("Пакет", TMoney::FromKopecks(100), {swim});

        QVERIFY(s.Dm.StartVisit(&s.Client, withService ? TServiceList{service} : TServiceList{},
                                withPacket ? TPacketList{packet} : TPacketList{}));

        const TVisit last = s.Dm.GetClientLastVisit(s.ClientId);
        QVERIFY(last.Id > 0);
        QCOMPARE(s.VisitServiceRows(last.Id), serviceRows);
        QCOMPARE(s.Fx.CountUsed(link), 0);
    }

    void checkInRefusedWritesNothing_data()
    {
        QTest::addColumn<int>("client"); // 0: none, 1: Id 0, 2: the client
        QTest::addColumn<bool>("withService");
        QTest::newRow("no client") << 0 << true;
        QTest::newRow("client id 0") << 1 << true;
        QTest::newRow("nothing chosen") << 2 << false;
    }
    void checkInRefusedWritesNothing()
    {
        QFETCH(int, client);
        QFETCH(bool, withService);
        TScene s;
        QVERIFY2(s.Open(), qPrintable(s.Db.Error()));
        const int swim = s.Fx.AddService("Плавание", TMoney::FromKopecks(100), 5);
        s.Fx.AddEntitlement(s.ClientId, swim, 5, 0);
        TClient nobody;
        // Indexed by the "client" column: nullptr, a client whose Id was never set, and the real
        // client.
        PClient clients[] = {nullptr, &nobody, &s.Client};
        const QStringList before = s.Fx.Snapshot();

        QVERIFY(!s.Dm.StartVisit(clients[client],
                                 withService ? TServiceList{s.Usable(swim)} : TServiceList{}, {}));

        QCOMPARE(s.Fx.Snapshot(), before);
    }

    // A check-in of a client or a service that does not exist wrote a visit.
    void checkInOfMissingClientOrServiceWritesNothing_data()
    {
        QTest::addColumn<bool>("missingClient");
        QTest::newRow("client") << true;
        QTest::newRow("service") << false;
    }
    void checkInOfMissingClientOrServiceWritesNothing()
    {
        QFETCH(bool, missingClient);
        TScene s;
        QVERIFY2(s.Open(), qPrintable(s.Db.Error()));
        const int swim = s.Fx.AddService("Плавание", TMoney::FromKopecks(100), 5);
        s.Fx.AddEntitlement(s.ClientId, swim, 5, 0);
        TService service = s.Usable(swim);
        TClient client = s.Client;
        // Adding 100 gives an id absent from a fresh database holding only the rows added in this
        // test.
        if (missingClient)
            client.Id += 100;
        else
            service.Id += 100;
        const QStringList before = s.Fx.Snapshot();

        QVERIFY(!s.Dm.StartVisit(&client, {service}, {}));

        QCOMPARE(s.Fx.Snapshot(), before);
    }

    // An exit time after now was accepted; it is refused as one before the check-in is.
    void checkOutInTheFutureIsRefused()
    {
        TScene s;
        QVERIFY2(s.Open(), qPrintable(s.Db.Error()));
        const int swim = s.Fx.AddService("Плавание", TMoney::FromKopecks(100), 5);
        s.Fx.AddEntitlement(s.ClientId, swim, 5, 0);
        QVERIFY(s.Dm.StartVisit(&s.Client, {s.Usable(swim)}, {}));
        const QStringList before = s.Fx.Snapshot();

        // The argument is computed before StopVisit reads the clock, so it stays about a day ahead
        // of "now" and is refused.
        QVERIFY(!s.Dm.StopVisit(&s.Client, "завтра", s.Clock.addDays(1)));
        QCOMPARE(s.Fx.Snapshot(), before);
        // The clock moves on a minute per reading: a moment it has already passed is fine.
        QVERIFY(s.Dm.StopVisit(&s.Client, "сейчас", s.Clock.addSecs(30)));
    }

    void failedCheckInLeavesNothing_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("event");
        QTest::newRow("use count refused") << "CLIENT_SERVICE"
                                           << "UPDATE";
        QTest::newRow("second service row refused") << "CLIENT_ACTION_SERVICE"
                                                    << "INSERT";
    }
    void failedCheckInLeavesNothing()
    {
        QFETCH(QString, table);
        QFETCH(QString, event);
        TScene s;
        QVERIFY2(s.Open(), qPrintable(s.Db.Error()));
        const int swim = s.Fx.AddService("Плавание", TMoney::FromKopecks(100), 5);
        const int gym = s.Fx.AddService("Тренажёры", TMoney::FromKopecks(100), 5);
        s.Fx.AddEntitlement(s.ClientId, swim, 5, 0);
        s.Fx.AddEntitlement(s.ClientId, gym, 5, 0);
        // A finished visit already exists, so the snapshot holds visit rows the failed check-in
        // must leave untouched.
        QVERIFY(s.Dm.StartVisit(&s.Client, {s.Usable(swim)}, {}));
        QVERIFY(s.Dm.StopVisit(&s.Client, "ушёл"));
        const QStringList before = s.Fx.Snapshot();

        // The condition on NEW.ID_SERVICE aims the refusal at the gym rows only, so the swim rows
        // of the same check-in can be written before the failure; the equal snapshot shows those
        // are undone too.
        s.Fx.Refuse(table, event, QStringLiteral("NEW.ID_SERVICE = %1").arg(gym));
        QVERIFY(!s.Dm.StartVisit(&s.Client, {s.Usable(swim), s.Usable(gym)}, {}));

        QCOMPARE(s.Fx.Snapshot(), before);
        QVERIFY(s.Dm.GetClientCurrentVisits(s.ClientId).isEmpty());
    }

    void checkOutClosesTheNewestOpenVisit()
    {
        TScene s;
        QVERIFY2(s.Open(), qPrintable(s.Db.Error()));
        TPacket packet;
        packet.Id = 1;
        QVERIFY(s.Dm.StartVisit(&s.Client, {}, {packet}));
        const QDateTime olderIn = s.Clock;
        QVERIFY(s.Dm.StartVisit(&s.Client, {}, {packet}));
        const QDateTime newerIn = s.Clock;

        TVisitList open = s.Dm.GetClientCurrentVisits(s.ClientId);
        QCOMPARE(open.size(), 2);
        // Current visits come newest first, so index 0 is the later check-in.
        QCOMPARE(open[0].InTime, newerIn);
        QCOMPARE(open[1].InTime, olderIn);
        const int olderId = open[1].Id;
        const int newerId = open[0].Id;

        const QDateTime leftAt(QDate(2026, 5, 4), QTime(12, 15, 30, 500));
        // An exit is recorded once it has happened.
        s.Clock = QDateTime(QDate(2026, 5, 4), QTime(13, 0));
        QVERIFY(s.Dm.StopVisit(&s.Client, "забыл ключ", leftAt));
        open = s.Dm.GetClientCurrentVisits(s.ClientId);
        QCOMPARE(open.size(), 1);
        QCOMPARE(open[0].Id, olderId);
        TVisit last = s.Dm.GetClientLastVisit(s.ClientId);
        QCOMPARE(last.Id, newerId);
        QCOMPARE(last.OutTime, leftAt);
        QCOMPARE(last.Comments, QStringLiteral("забыл ключ"));

        // The newest visit is closed already: the older open one is closed now, at "now".
        QVERIFY(s.Dm.StopVisit(&s.Client, ""));
        QVERIFY(s.Dm.GetClientCurrentVisits(s.ClientId).isEmpty());
        // The full list runs oldest first, the reverse of the current-visits order.
        const TVisitList all = s.Dm.GetClientVisitList(s.ClientId);
        QCOMPARE(all.size(), 2);
        QCOMPARE(all[0].Id, olderId);
        QCOMPARE(all[0].OutTime, s.Clock);
        QCOMPARE(all[1].OutTime, leftAt);
        QCOMPARE(all[1].Comments, QStringLiteral("забыл ключ"));

        // Nothing open: nothing changes.
        const QStringList before = s.Fx.Snapshot();
        QVERIFY(!s.Dm.StopVisit(&s.Client, "ещё раз"));
        // A null client is refused without any change.
        QVERIFY(!s.Dm.StopVisit(nullptr, ""));
        QCOMPARE(s.Fx.Snapshot(), before);
    }

    void lastVisitOfClientWhoNeverCame()
    {
        TScene s;
        QVERIFY2(s.Open(), qPrintable(s.Db.Error()));
        // A client with no visits gets an empty TVisit, whose Id is 0.
        QCOMPARE(s.Dm.GetClientLastVisit(s.ClientId).Id, 0);
        QVERIFY(s.Dm.GetClientCurrentVisits(s.ClientId).isEmpty());
        QVERIFY(s.Dm.GetClientVisitList(s.ClientId).isEmpty());
        QVERIFY(!s.Dm.StopVisit(&s.Client, ""));
    }

    void visitListNarrowedByFilter()
    {
        TScene s;
        QVERIFY2(s.Open(), qPrintable(s.Db.Error()));
        const int otherId = s.Fx.AddClient("Петров");
        TClient other;
        other.Id = otherId;
        TPacket packet;
        packet.Id = 1;
        for (int i = 0; i < 3; ++i)
            QVERIFY(s.Dm.StartVisit(&s.Client, {}, {packet}));
        // The other client's visit checks that listing by ClientId excludes it.
        QVERIFY(s.Dm.StartVisit(&other, {}, {packet}));

        const TVisitList all = s.Dm.GetClientVisitList(s.ClientId);
        QCOMPARE(all.size(), 3);
        QVERIFY(all[0].CreatedTime < all[1].CreatedTime);
        QVERIFY(all[1].CreatedTime < all[2].CreatedTime);

        // The filter text is appended to the query with its own " AND" and bound parameter; >=
        // all[1].InTime keeps visits 1 and 2, so 2 rows remain, oldest first.
        const TSqlFilter since{" AND (IN_TIME >= :since_)", {{"since_", all[1].InTime}}};
        const TVisitList later = s.Dm.GetClientVisitList(s.ClientId, since);
        QCOMPARE(later.size(), 2);
        QCOMPARE(later[0].Id, all[1].Id);
    }

    void visitListWithServicesNamesEachVisitsServices()
    {
        TScene s;
        QVERIFY2(s.Open(), qPrintable(s.Db.Error()));
        const int swim = s.Fx.AddService("Бассейн", TMoney::FromKopecks(50000));
        const int gym = s.Fx.AddService("Тренажёрный зал", TMoney::FromKopecks(30000));
        const int otherId = s.Fx.AddClient("Петров");
        TClient other;
        other.Id = otherId;
        // Only Id is set on these rows, so the names and prices compared below must come from the
        // database.
        TService swimRow;
        swimRow.Id = swim;
        TService gymRow;
        gymRow.Id = gym;
        QVERIFY(s.Dm.StartVisit(&s.Client, {swimRow, gymRow}, {}));
        QVERIFY(s.Dm.StopVisit(&s.Client, QString()));
        TPacket packet;
        packet.Id = 1;
        QVERIFY(s.Dm.StartVisit(&s.Client, {}, {packet}));
        QVERIFY(s.Dm.StartVisit(&s.Client, {gymRow}, {}));
        QVERIFY(s.Dm.StartVisit(&other, {swimRow}, {}));

        // Example: three visits for this client in creation order: swim and gym (closed), packets
        // only (no lines, yet still listed), gym alone (open); the other client's swim visit is
        // left out. 50000 kopecks show as 500.00.
        const TVisitList visits = s.Dm.GetClientVisitListWithServices(s.ClientId);
        QCOMPARE(visits.size(), 3);
        auto names = [](const TVisit &AVisit) {
            QStringList list;
            for (const TService &service : AVisit.Services)
                list << service.Name + "=" + service.Price.ToString();
            return list;
        };
        QCOMPARE(names(visits[0]), QStringList({"Бассейн=500.00", "Тренажёрный зал=300.00"}));
        QVERIFY(visits[0].OutTime.isValid());
        QCOMPARE(names(visits[1]), QStringList());
        QCOMPARE(names(visits[2]), QStringList({"Тренажёрный зал=300.00"}));
        QVERIFY(!visits[2].OutTime.isValid());
    }
};

// The Q_OBJECT class is declared in this .cpp, so its moc output is included at the end, after the
// class.
TARVELION_TEST_GUILESS_MAIN(TestVisits)
#include "TestVisits.moc"
