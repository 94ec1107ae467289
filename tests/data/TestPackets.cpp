/*
 * Tests how TDModule stores service packets, with a fresh test database in each case and a clock
 * that moves one millisecond per reading, so write times can be told apart and ordered. Helpers
 * add services and packets, build packets from service IDs, and read link times and table counts
 * through raw SQL. The cases cover a full round trip through GetPacketById and GetPacketList,
 * duplicate links, and replacing links on update. They also cover how deleted services and packets
 * show, list order and filtering, orphan links, and a failed write leaving the database as it was.
 */
#include "TDModule.h"
#include "TDbError.h"
#include "TTestDatabase.h"
#include "TTestMain.h"

#include <QTest>

#include <algorithm>
#include <memory>

// Service packets: the packet row and its service links are written whole and read together.
class TestPackets : public QObject
{
    Q_OBJECT

private:
    // Recreated in init and released in cleanup, so no case sees another's data; the module is
    // reset before the database it uses.
    std::unique_ptr<TTestDatabase> FDb;
    std::unique_ptr<TDModule> FDm;
    // The last time handed out by the clock set in init; each reading moves it on by one
    // millisecond from FStart.
    QDateTime FNow;
    const QDateTime FStart{QDate(2026, 3, 14), QTime(10, 20, 30, 456)};

    // Fills the other fields with nonzero values so round trips can show which ones a packet read
    // leaves out; qFatal aborts the whole run if AddService returns no positive ID.
    int AddService(const QString &AName, TMoney APrice = {}, int APeriod = 0, int APeriodType = 0)
    {
        TService service;
        service.Name = AName;
        service.Price = APrice;
        service.Period = APeriod;
        service.PeriodType = APeriodType;
        service.CountInit = 8;
        service.RoomId = 3;
        service.Volume = 12;
        service.InPacketOnly = true;
        service.IsActive = true;
        const int id = FDm->AddService(&service);
        if (id <= 0)
            qFatal("service not stored");
        return id;
    }

    // Only the Id of each service is set, which is all a packet needs to link it; duplicate IDs
    // give duplicate links.
    static TPacket Packet(const QString &AName, const QList<int> &AServiceIds, bool AActive = true)
    {
        TPacket packet;
        packet.Name = AName;
        packet.IsActive = AActive;
        for (int id : AServiceIds) {
            TService service;
            service.Id = id;
            packet.Services << service;
        }
        return packet;
    }

    int AddPacket(const QString &AName, const QList<int> &AServiceIds, bool AActive = true)
    {
        TPacket packet = Packet(AName, AServiceIds, AActive);
        // Returns whatever AddPacket gives, which is 0 on failure, as failedWriteLeavesNothing
        // checks.
        return FDm->AddPacket(&packet);
    }

    // Sorted because the order services are read in is not checked, only which IDs appear and how
    // often.
    static QList<int> SortedIds(const TServiceList &AServices)
    {
        QList<int> ids;
        for (const TService &service : AServices)
            ids << service.Id;
        std::sort(ids.begin(), ids.end());
        return ids;
    }

    // Sorted so lists of times can be compared whatever the row order.
    QList<QDateTime> LinkTimes(int APacketId)
    {
        QList<QDateTime> times;
        FDm->Sql().Select({"SELECT CREATED_TIME FROM PACKET_SERVICES WHERE ID_PACKET = :id_"},
                          {{"id_", APacketId}},
                          [&](const TSqlRow &ARow) { times << ARow.DateTime("CREATED_TIME"); });
        std::sort(times.begin(), times.end());
        return times;
    }

    int Count(const QString &ATable)
    {
        // Stays -1 if the select yields no row.
        int n = -1;
        FDm->Sql().Select({"SELECT COUNT(*) AS N FROM " + ATable}, {},
                          [&](const TSqlRow &ARow) { n = ARow.Int("N"); });
        return n;
    }

    // Makes the database refuse a link to a negative service ID, so a write fails half-way.
    void RefuseNegativeLinks()
    {
        // The constraint exists only in this case's database, which init recreates for each case.
        FDm->Sql().Exec({"ALTER TABLE PACKET_SERVICES ADD CONSTRAINT CHK_TEST_LINK "
                         "CHECK (ID_SERVICE >= 0)"},
                        {});
    }

private slots:
    void init()
    {
        FDb = std::make_unique<TTestDatabase>();
        FDm = std::make_unique<TDModule>();
        QVERIFY2(FDb->Open(*FDm), qPrintable(FDb->Error()));
        // Every reading of the clock is one millisecond later than the last.
        FNow = FStart;
        // Captures this, so the clock must not outlive the fixture; cleanup resets FDm first.
        FDm->SetClock([this] {
            FNow = FNow.addMSecs(1);
            return FNow;
        });
        // CurrentUser supplies the Id that writes stamp as UpdatedByUserId; it is reset here and
        // in cleanup so one case's user does not carry over.
        CurrentUser = TUser();
    }
    void cleanup()
    {
        FDm.reset();
        FDb.reset();
        CurrentUser = TUser();
    }

    void addAndRead()
    {
        // Every write in this case is stamped with user 2.
        CurrentUser.Id = 2;
        const int swim = AddService(QStringLiteral("Бассейн"), TMoney::FromKopecks(50000), 30, 3);
        const int gym = AddService(QStringLiteral("Тренажёры"), TMoney::FromKopecks(70000), 1, 5);
        const int sauna = AddService(QStringLiteral("Сауна"), TMoney::FromKopecks(20000), 1, 0);
        TPacket in = Packet(QStringLiteral("Всё включено"), {swim, gym, sauna});
        in.Comments = QStringLiteral("на месяц");
        // 120099 kopecks checks that an odd sum survives the round trip as 1200.99.
        in.Price = TMoney::FromKopecks(120099);
        in.Period = 1;
        in.PeriodType = 5;
        in.StartDate = QDate(2026, 1, 1);
        in.StartTime = QTime(7, 0);
        in.StopDate = QDate(2026, 6, 30);
        in.StopTime = QTime(23, 0);
        const int id = FDm->AddPacket(&in);
        QVERIFY(id > 0);

        const TPacket byId = FDm->GetPacketById(id);
        const TPacketList list = FDm->GetPacketList(true);
        QCOMPARE(list.size(), 1);
        // Both reading paths must give the same packet, field by field.
        for (const TPacket &out : {byId, list.first()}) {
            QCOMPARE(out.Id, id);
            QCOMPARE(out.Name, in.Name);
            QCOMPARE(out.Comments, in.Comments);
            QCOMPARE(out.Price, TMoney::FromKopecks(120099));
            QCOMPARE(out.Period, 1);
            QCOMPARE(out.PeriodType, 5);
            QCOMPARE(out.StartDate, in.StartDate);
            QCOMPARE(out.StartTime, in.StartTime);
            QCOMPARE(out.StopDate, in.StopDate);
            QCOMPARE(out.StopTime, in.StopTime);
            QCOMPARE(out.IsActive, true);
            QCOMPARE(out.UpdatedByUserId, 2);
            QVERIFY(out.UpdatedTime.isValid());
            QCOMPARE(SortedIds(out.Services), (QList<int>{swim, gym, sauna}));
            for (const TService &service : out.Services) {
                QVERIFY(!service.Name.isEmpty());
                QCOMPARE(service.IsActive, true);
                QCOMPARE(service.UpdatedByUserId, 2);
                // Only what a packet shows; the rest comes from GetServiceById.
                QCOMPARE(service.CountInit, 0);
                QCOMPARE(service.RoomId, 0);
                QCOMPARE(service.Volume, 0);
                QCOMPARE(service.InPacketOnly, false);
                // Period 30 with period type 3 must read back and format through GetPeriodStr as
                // "30 дн.".
                if (service.Id == swim) {
                    QCOMPARE(service.Name, QStringLiteral("Бассейн"));
                    QCOMPARE(service.Price, TMoney::FromKopecks(50000));
                    QCOMPARE(GetPeriodStr(service.Period, service.PeriodType),
                             QStringLiteral("30 дн."));
                }
            }
        }
        // The links carry the packet's own moment.
        QCOMPARE(LinkTimes(id), QList<QDateTime>(3, byId.UpdatedTime));
    }

    void sameServiceTwice()
    {
        const int swim = AddService(QStringLiteral("Бассейн"));
        const int id = AddPacket(QStringLiteral("Двойной"), {swim, swim});
        // Duplicate IDs are kept as two links, not merged.
        QCOMPARE(SortedIds(FDm->GetPacketById(id).Services), (QList<int>{swim, swim}));
        QCOMPARE(Count(QStringLiteral("PACKET_SERVICES")), 2);
    }

    void updateReplacesServices_data()
    {
        QTest::addColumn<QList<int>>("newServices"); // indices into the services made below
        QTest::newRow("empty list") << QList<int>{};
        QTest::newRow("other services") << QList<int>{1, 2};
        QTest::newRow("same service twice") << QList<int>{2, 2};
    }
    void updateReplacesServices()
    {
        QFETCH(QList<int>, newServices);
        // The three services are made in order, so indices 0 to 2 in the data map to them.
        const QList<int> services{AddService(QStringLiteral("А")), AddService(QStringLiteral("Б")),
                                  AddService(QStringLiteral("В"))};
        const int id = AddPacket(QStringLiteral("Пакет"), {services[0], services[1]});
        // A second packet sharing service 0 must keep its link when the first is rewritten.
        const int other = AddPacket(QStringLiteral("Другой"), {services[0]});
        QList<int> ids;
        for (int index : newServices)
            ids << services[index];
        // The update also makes the packet inactive, so the active-only list below holds only the
        // other packet.
        TPacket packet = Packet(QStringLiteral("Пакет+"), ids, false);
        packet.Id = id;
        packet.Price = TMoney::FromKopecks(333);
        CurrentUser.Id = 8;
        QVERIFY(FDm->UpdatePacket(&packet));

        const TPacket out = FDm->GetPacketById(id);
        QCOMPARE(out.Name, QStringLiteral("Пакет+"));
        QCOMPARE(out.Price, TMoney::FromKopecks(333));
        QCOMPARE(out.IsActive, false);
        QCOMPARE(out.UpdatedByUserId, 8);
        std::sort(ids.begin(), ids.end());
        QCOMPARE(SortedIds(out.Services), ids);
        // Each rewritten link carries the moment it was written, after the packet's own.
        const QList<QDateTime> times = LinkTimes(id);
        // A set as large as the list means no two links share a time; with the one-millisecond
        // clock, each link was written with its own reading.
        QCOMPARE(QSet<QDateTime>(times.begin(), times.end()).size(), times.size());
        for (const QDateTime &time : times)
            QVERIFY(time > out.UpdatedTime);
        QCOMPARE(SortedIds(FDm->GetPacketById(other).Services), QList<int>{services[0]});
        QCOMPARE(FDm->GetPacketList(true).size(), 1);
    }

    void deletedServiceStaysInPacket()
    {
        const int swim = AddService(QStringLiteral("Бассейн"));
        const int gym = AddService(QStringLiteral("Тренажёры"));
        const int id = AddPacket(QStringLiteral("Пакет"), {swim, gym});
        // One service is deleted through the module and one made inactive by raw SQL; the packet
        // must still list both in both reads.
        FDm->DeleteServiceById(swim);
        FDm->Sql().Exec({"UPDATE SERVICES SET IS_ACTIVE = 0 WHERE ID = :id_"}, {{"id_", gym}});
        QCOMPARE(SortedIds(FDm->GetPacketById(id).Services), (QList<int>{swim, gym}));
        QCOMPARE(SortedIds(FDm->GetPacketList(false).first().Services), (QList<int>{swim, gym}));
    }

    void deletedPacketKeepsLinks()
    {
        const int swim = AddService(QStringLiteral("Бассейн"));
        const int id = AddPacket(QStringLiteral("Удаляемый"), {swim});
        const int kept = AddPacket(QStringLiteral("Оставшийся"), {});
        CurrentUser.Id = 5;
        FDm->DeletePacketById(id);
        // A deleted packet still reads by ID, with IsActive unchanged and its link kept, but drops
        // out of both lists.
        const TPacket byId = FDm->GetPacketById(id);
        QCOMPARE(byId.Id, id);
        QCOMPARE(byId.IsActive, true);
        QCOMPARE(SortedIds(byId.Services), QList<int>{swim});
        for (bool activeOnly : {false, true}) {
            const TPacketList list = FDm->GetPacketList(activeOnly);
            QCOMPARE(list.size(), 1);
            QCOMPARE(list.first().Id, kept);
            QVERIFY(list.first().Services.isEmpty());
        }
    }

    void listDeletionActivityAndOrder()
    {
        const int swim = AddService(QStringLiteral("Бассейн"));
        const int b = AddPacket(QStringLiteral("Б"), {swim});
        const int a = AddPacket(QStringLiteral("А"), {}, false);
        const int c = AddPacket(QStringLiteral("В"), {swim, swim});
        FDm->Sql().Exec({"UPDATE PACKETS SET IS_DELETED = 0 WHERE ID = :id_"}, {{"id_", c}});
        QList<int> ids;
        QList<int> serviceCounts;
        for (const TPacket &packet : FDm->GetPacketList(false)) {
            ids << packet.Id;
            serviceCounts << packet.Services.size();
        }
        // The order follows the names А, Б, В rather than the adding order b, a, c; the inactive a
        // shows because activeOnly is false.
        QCOMPARE(ids, (QList<int>{a, b, c}));
        QCOMPARE(serviceCounts, (QList<int>{0, 1, 2}));
        // Only the inactive a is dropped from the active-only list.
        QCOMPARE(FDm->GetPacketList(true).size(), 2);
    }

    void missingPacket()
    {
        const int swim = AddService(QStringLiteral("Бассейн"));
        // An unknown ID gives a packet with Id 0 rather than an error.
        const TPacket none = FDm->GetPacketById(999);
        QCOMPARE(none.Id, 0);
        QVERIFY(none.Services.isEmpty());
        // Links left behind under an ID with no packet still show.
        FDm->Sql().Exec({"INSERT INTO PACKET_SERVICES (ID_PACKET, ID_SERVICE) VALUES (999, :s_)"},
                        {{"s_", swim}});
        const TPacket orphan = FDm->GetPacketById(999);
        // No packet row exists, so Id stays 0 while the orphan link still fills Services.
        QCOMPARE(orphan.Id, 0);
        QCOMPARE(SortedIds(orphan.Services), QList<int>{swim});
    }

    // A failing link leaves nothing of AddPacket and the previous packet of UpdatePacket.
    void failedWriteLeavesNothing_data()
    {
        QTest::addColumn<bool>("closeConnection");
        QTest::newRow("link refused") << false;
        QTest::newRow("closed connection") << true;
    }
    void failedWriteLeavesNothing()
    {
        QFETCH(bool, closeConnection);
        const int swim = AddService(QStringLiteral("Бассейн"));
        const int gym = AddService(QStringLiteral("Тренажёры"));
        const int id = AddPacket(QStringLiteral("Прежний"), {swim});
        const QDateTime stamped = FDm->GetPacketById(id).UpdatedTime;
        // With the check in place, the -1 in each write below is refused while gym's link may
        // already be written.
        RefuseNegativeLinks();
        if (closeConnection)
            FDm->CloseDatabase();

        TPacket added = Packet(QStringLiteral("Новый"), {gym, -1});
        QCOMPARE(FDm->AddPacket(&added), 0);
        TPacket changed = Packet(QStringLiteral("Изменённый"), {gym, -1});
        changed.Id = id;
        QCOMPARE(FDm->UpdatePacket(&changed), false);
        if (closeConnection) {
            // On a closed connection DeletePacketById reports failure too; reopening then lets the
            // checks below read.
            QVERIFY(!FDm->DeletePacketById(id));
            QVERIFY(FDb->Open(*FDm));
        }

        // Still one packet and its one link: neither the new packet nor gym's link survived.
        QCOMPARE(Count(QStringLiteral("PACKETS")), 1);
        QCOMPARE(Count(QStringLiteral("PACKET_SERVICES")), 1);
        const TPacket out = FDm->GetPacketById(id);
        QCOMPARE(out.Name, QStringLiteral("Прежний"));
        // An unchanged time shows UpdatePacket left the row itself untouched, not just its name.
        QCOMPARE(out.UpdatedTime, stamped);
        QCOMPARE(SortedIds(out.Services), QList<int>{swim});
        QCOMPARE(FDm->GetPacketList(false).size(), 1);
    }

    void readsPassErrors()
    {
        // Writes report failure by return value, but reads on a closed connection throw TDbError.
        FDm->CloseDatabase();
        QVERIFY_THROWS_EXCEPTION(TDbError, FDm->GetPacketById(1));
        QVERIFY_THROWS_EXCEPTION(TDbError, FDm->GetPacketList(false));
    }
};

TARVELION_TEST_GUILESS_MAIN(TestPackets)
#include "TestPackets.moc"
