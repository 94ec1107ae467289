#include "TDModule.h"
#include "TDbError.h"
#include "TTestDatabase.h"
#include "TTestMain.h"

#include <QTest>

#include <memory>

// Rooms and services: round trips, soft deletion, the active filter, failures.
class TestCatalog : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TTestDatabase> FDb;
    std::unique_ptr<TDModule> FDm;
    const QDateTime FNow{QDate(2026, 3, 14), QTime(10, 20, 30, 456)};

    int AddRoom(const QString &AName, bool AActive = true)
    {
        TRoom room;
        room.Name = AName;
        room.Volume = 20;
        room.IsActive = AActive;
        return FDm->AddRoom(&room);
    }

    int AddService(const QString &AName, bool AActive = true)
    {
        TService service;
        service.Name = AName;
        service.IsActive = AActive;
        return FDm->AddService(&service);
    }

    int Count(const QString &ATable)
    {
        int n = -1;
        FDm->Sql().Select({"SELECT COUNT(*) AS N FROM " + ATable}, {},
                          [&](const TSqlRow &ARow) { n = ARow.Int("N"); });
        return n;
    }

    QVariant Column(const QString &ATable, int AId, const char *AColumn)
    {
        QVariant value;
        FDm->Sql().Select({"SELECT * FROM " + ATable + " WHERE ID = :id_"}, {{"id_", AId}},
                          [&](const TSqlRow &ARow) { value = ARow.Value(AColumn); });
        return value;
    }

    template<typename TList> static QList<int> Ids(const TList &AList)
    {
        QList<int> ids;
        for (const auto &item : AList)
            ids << item.Id;
        return ids;
    }

private slots:
    void init()
    {
        FDb = std::make_unique<TTestDatabase>();
        FDm = std::make_unique<TDModule>();
        QVERIFY2(FDb->Open(*FDm), qPrintable(FDb->Error()));
        FDm->SetClock([this] { return FNow; });
        CurrentUser = TUser();
    }
    void cleanup()
    {
        FDm.reset();
        FDb.reset();
        CurrentUser = TUser();
    }

    // --- Rooms ---

    void roomRoundTrip()
    {
        TRoom in;
        in.Name = QStringLiteral("Большой зал");
        in.Comments = QStringLiteral("второй этаж");
        in.Volume = 40;
        in.VolumeNow = 7; // never stored
        in.IsActive = true;
        const int id = FDm->AddRoom(&in);
        QVERIFY(id > 0);
        const TRoom byId = FDm->GetRoomById(id);
        const TRoomList list = FDm->GetRoomList(false);
        QCOMPARE(list.size(), 1);
        for (const TRoom &out : {byId, list.first()}) {
            QCOMPARE(out.Id, id);
            QCOMPARE(out.Name, in.Name);
            QCOMPARE(out.Comments, in.Comments);
            QCOMPARE(out.Volume, 40);
            QCOMPARE(out.IsActive, true);
            QCOMPARE(out.VolumeNow, 0);
        }

        TRoom changed = byId;
        changed.Name = QStringLiteral("Малый зал");
        changed.Volume = 10;
        changed.IsActive = false;
        QVERIFY(FDm->UpdateRoom(&changed));
        const TRoom out = FDm->GetRoomById(id);
        QCOMPARE(out.Name, QStringLiteral("Малый зал"));
        QCOMPARE(out.Volume, 10);
        QCOMPARE(out.IsActive, false);
        QCOMPARE(FDm->GetRoomById(id + 100).Id, 0);

        // A room that is not there is not reported as saved.
        TRoom missing = changed;
        missing.Id = id + 100;
        QVERIFY(!FDm->UpdateRoom(&missing));
        QCOMPARE(FDm->LastWriteFailure().Reason, TWriteFailure::TReason::RecordGone);
    }

    // Each AddRoom answers with its own row, also when the name is taken by a deleted room.
    void duplicateRoomNames()
    {
        const int first = AddRoom(QStringLiteral("Зал"));
        FDm->DeleteRoomById(first);
        const int second = AddRoom(QStringLiteral("Зал"));
        const int third = AddRoom(QStringLiteral("Зал"), false);
        QVERIFY(first > 0 && second > 0 && third > 0);
        QCOMPARE(QSet<int>({first, second, third}).size(), 3);
        QCOMPARE(FDm->GetRoomById(third).IsActive, false);
        QCOMPARE(Ids(FDm->GetRoomList(false)).size(), 2);
        QCOMPARE(Ids(FDm->GetRoomList(true)), QList<int>{second});
    }

    void roomListDeletionAndActivity_data()
    {
        QTest::addColumn<QString>("isDeleted");
        QTest::addColumn<bool>("active");
        QTest::addColumn<bool>("inFullList");
        QTest::addColumn<bool>("inActiveList");
        QTest::newRow("NULL, active") << QStringLiteral("NULL") << true << true << true;
        QTest::newRow("0, inactive") << QStringLiteral("0") << false << true << false;
        QTest::newRow("1, active") << QStringLiteral("1") << true << false << false;
        QTest::newRow("2, active") << QStringLiteral("2") << true << false << false;
    }
    void roomListDeletionAndActivity()
    {
        QFETCH(QString, isDeleted);
        QFETCH(bool, active);
        QFETCH(bool, inFullList);
        QFETCH(bool, inActiveList);
        const int id = AddRoom(QStringLiteral("Бассейн"), active);
        FDm->Sql().Exec({"UPDATE ROOMS SET IS_DELETED = " + isDeleted + " WHERE ID = :id_"},
                        {{"id_", id}});
        QCOMPARE(FDm->GetRoomList(false).size(), inFullList ? 1 : 0);
        QCOMPARE(FDm->GetRoomList(true).size(), inActiveList ? 1 : 0);
        const TRoom byId = FDm->GetRoomById(id);
        QCOMPARE(byId.Id, id);
        QCOMPARE(byId.IsActive, active);
    }

    void roomsInNameOrder()
    {
        AddRoom(QStringLiteral("Сауна"));
        AddRoom(QStringLiteral("Бассейн"));
        AddRoom(QStringLiteral("Зал"));
        QStringList names;
        for (const TRoom &room : FDm->GetRoomList(false))
            names << room.Name;
        QCOMPARE(names, (QStringList{"Бассейн", "Зал", "Сауна"}));
    }

    void deleteStampsOperatorAndTime()
    {
        const int room = AddRoom(QStringLiteral("Зал"));
        const int service = AddService(QStringLiteral("Йога"));
        CurrentUser.Id = 9;
        FDm->DeleteRoomById(room);
        FDm->DeleteServiceById(service);
        for (const auto &[table, id] : {qMakePair(QStringLiteral("ROOMS"), room),
                                        qMakePair(QStringLiteral("SERVICES"), service)}) {
            QCOMPARE(Column(table, id, "IS_DELETED").toInt(), 1);
            QCOMPARE(Column(table, id, "DELETED_BY").toInt(), 9);
            QCOMPARE(Column(table, id, "DELETED_TIME").toDateTime(), FNow);
            QCOMPARE(Column(table, id, "IS_ACTIVE").toInt(), 1);
        }
    }

    // --- Services ---

    void serviceRoundTrip_data()
    {
        QTest::addColumn<QDate>("startDate");
        QTest::addColumn<QTime>("startTime");
        QTest::addColumn<QDate>("stopDate");
        QTest::addColumn<QTime>("stopTime");
        QTest::newRow("with dates")
            << QDate(2026, 1, 1) << QTime(8, 0) << QDate(2026, 12, 31) << QTime(22, 30);
        QTest::newRow("without dates") << QDate() << QTime() << QDate() << QTime();
    }
    void serviceRoundTrip()
    {
        QFETCH(QDate, startDate);
        QFETCH(QTime, startTime);
        QFETCH(QDate, stopDate);
        QFETCH(QTime, stopTime);
        CurrentUser.Id = 4;
        TService in;
        in.Name = QStringLiteral("Аквааэробика");
        in.Comments = QStringLiteral("с тренером");
        in.CountInit = 8;
        in.CountUsed = 3;     // never stored
        in.ClientLinkId = 11; // never stored
        in.Price = TMoney::FromKopecks(150050);
        in.Period = 30;
        in.PeriodType = 3;
        in.RoomId = 2;
        in.Volume = 15;
        in.StartDate = startDate;
        in.StartTime = startTime;
        in.StopDate = stopDate;
        in.StopTime = stopTime;
        in.IsActive = true;
        in.InPacketOnly = true;
        in.UpdatedByUserId = 99;           // the operator is taken instead
        in.UpdatedTime = FNow.addDays(-5); // the clock is taken instead
        const int id = FDm->AddService(&in);
        QVERIFY(id > 0);
        const TService byId = FDm->GetServiceById(id);
        const TServiceList list = FDm->GetServiceList(true);
        QCOMPARE(list.size(), 1);
        for (const TService &out : {byId, list.first()}) {
            QCOMPARE(out.Id, id);
            QCOMPARE(out.Name, in.Name);
            QCOMPARE(out.Comments, in.Comments);
            QCOMPARE(out.CountInit, 8);
            QCOMPARE(out.CountUsed, 0);
            QCOMPARE(out.ClientLinkId, 0);
            QCOMPARE(out.Price, TMoney::FromKopecks(150050));
            QCOMPARE(out.Period, 30);
            QCOMPARE(out.PeriodType, 3);
            QCOMPARE(out.RoomId, 2);
            QCOMPARE(out.Volume, 15);
            QCOMPARE(out.StartDate, startDate);
            QCOMPARE(out.StartTime, startTime);
            QCOMPARE(out.StopDate, stopDate);
            QCOMPARE(out.StopTime, stopTime);
            QCOMPARE(out.IsActive, true);
            QCOMPARE(out.InPacketOnly, true);
            QCOMPARE(out.UpdatedByUserId, 4);
            QCOMPARE(out.UpdatedTime, FNow);
        }
    }

    void updateServiceStampsTimeAndOperator()
    {
        const int id = AddService(QStringLiteral("Йога"));
        const int other = AddService(QStringLiteral("Пилатес"));
        const QDateTime later = FNow.addSecs(60);
        FDm->SetClock([later] { return later; });
        CurrentUser.Id = 6;
        TService service = FDm->GetServiceById(id);
        service.Name = QStringLiteral("Хатха-йога");
        service.Price = TMoney::FromKopecks(99950);
        service.IsActive = false;
        service.UpdatedTime = FNow.addYears(-1);
        service.UpdatedByUserId = 1;
        QVERIFY(FDm->UpdateService(&service));
        const TService out = FDm->GetServiceById(id);
        QCOMPARE(out.Name, QStringLiteral("Хатха-йога"));
        QCOMPARE(out.Price, TMoney::FromKopecks(99950));
        QCOMPARE(out.IsActive, false);
        QCOMPARE(out.UpdatedTime, later);
        QCOMPARE(out.UpdatedByUserId, 6);
        QCOMPARE(FDm->GetServiceById(other).Name, QStringLiteral("Пилатес"));

        service.Id = other + 100;
        QVERIFY(!FDm->UpdateService(&service));
        QCOMPARE(FDm->LastWriteFailure().Reason, TWriteFailure::TReason::RecordGone);
    }

    void serviceListDeletionAndActivity()
    {
        const int active = AddService(QStringLiteral("Бокс"));
        const int inactive = AddService(QStringLiteral("Аэробика"), false);
        const int deleted = AddService(QStringLiteral("Вело"));
        const int nullDeleted = AddService(QStringLiteral("Гимнастика"));
        FDm->Sql().Exec({"UPDATE SERVICES SET IS_DELETED = 0 WHERE ID <> :id_"},
                        {{"id_", nullDeleted}});
        FDm->DeleteServiceById(deleted);
        QCOMPARE(Ids(FDm->GetServiceList(false)), (QList<int>{inactive, active, nullDeleted}));
        QCOMPARE(Ids(FDm->GetServiceList(true)), (QList<int>{active, nullDeleted}));
        const TService gone = FDm->GetServiceById(deleted);
        QCOMPARE(gone.Id, deleted);
        QCOMPARE(gone.IsActive, true);
        QCOMPARE(FDm->GetServiceById(deleted + 100).Id, 0);
    }

    // A deleted room leaves the services given in it as they were.
    void deletedRoomKeepsItsServices()
    {
        const int room = AddRoom(QStringLiteral("Зал"));
        TService service;
        service.Name = QStringLiteral("Йога");
        service.RoomId = room;
        service.IsActive = true;
        const int id = FDm->AddService(&service);
        FDm->DeleteRoomById(room);
        QCOMPARE(FDm->GetServiceById(id).RoomId, room);
        QCOMPARE(FDm->GetServiceList(true).size(), 1);
    }

    // --- Failures ---

    void writesReportFailure_data()
    {
        QTest::addColumn<bool>("closeConnection");
        QTest::addColumn<QString>("name");
        QTest::newRow("closed connection") << true << QStringLiteral("Зал");
        QTest::newRow("name longer than the column") << false << QString(101, QChar(u'Ж'));
    }
    void writesReportFailure()
    {
        QFETCH(bool, closeConnection);
        QFETCH(QString, name);
        const int room = AddRoom(QStringLiteral("Прежний"));
        const int service = AddService(QStringLiteral("Прежняя"));
        if (closeConnection)
            FDm->CloseDatabase();
        TRoom r;
        r.Name = name;
        QCOMPARE(FDm->AddRoom(&r), 0);
        r.Id = room;
        QCOMPARE(FDm->UpdateRoom(&r), false);
        TService s;
        s.Name = name;
        QCOMPARE(FDm->AddService(&s), 0);
        s.Id = service;
        QCOMPARE(FDm->UpdateService(&s), false);
        if (closeConnection) {
            QVERIFY(!FDm->DeleteRoomById(room));
            QVERIFY(!FDm->DeleteServiceById(service));
            QVERIFY(FDb->Open(*FDm));
        }
        QCOMPARE(Count(QStringLiteral("ROOMS")), 1);
        QCOMPARE(Count(QStringLiteral("SERVICES")), 1);
        QCOMPARE(FDm->GetRoomList(false).first().Name, QStringLiteral("Прежний"));
        QCOMPARE(FDm->GetServiceList(false).first().Name, QStringLiteral("Прежняя"));
    }

    // A null record crashed these operations; they refuse it as they refuse other bad input.
    void nullRecordsAreRefused()
    {
        QCOMPARE(FDm->AddRoom(nullptr), 0);
        QVERIFY(!FDm->UpdateRoom(nullptr));
        QCOMPARE(FDm->AddService(nullptr), 0);
        QVERIFY(!FDm->UpdateService(nullptr));
        QCOMPARE(FDm->AddPacket(nullptr), 0);
        QVERIFY(!FDm->UpdatePacket(nullptr));
        QCOMPARE(FDm->AddClient(nullptr), 0);
        QVERIFY(!FDm->UpdateClient(nullptr));
        for (const char *table : {"ROOMS", "SERVICES", "PACKETS", "PACKET_SERVICES", "CLIENTS"})
            QCOMPARE(Count(QLatin1String(table)), 0);
    }

    // A price is read back to the kopeck, also the largest one a money column holds; one beyond
    // is refused.
    void largestPriceRoundTrips()
    {
        TService service;
        service.Name = QStringLiteral("Дорогая");
        service.Price = TMoney::FromKopecks(TMoney::MaxKopecks);
        const int serviceId = FDm->AddService(&service);
        QVERIFY(serviceId > 0);
        QCOMPARE(FDm->GetServiceById(serviceId).Price, service.Price);
        QCOMPARE(FDm->GetServiceList(false).constFirst().Price, service.Price);
        TPacket packet;
        packet.Name = QStringLiteral("Дорогой");
        packet.Price = TMoney::FromKopecks(TMoney::MaxKopecks);
        packet.Services << FDm->GetServiceById(serviceId);
        const int packetId = FDm->AddPacket(&packet);
        QVERIFY(packetId > 0);
        QCOMPARE(FDm->GetPacketById(packetId).Price, packet.Price);
        QCOMPARE(FDm->GetPacketList(false).constFirst().Price, packet.Price);
        QCOMPARE(FDm->GetPacketById(packetId).Services.constFirst().Price, service.Price);
        service.Price = TMoney::FromKopecks(TMoney::MaxKopecks + 1);
        QCOMPARE(FDm->AddService(&service), 0);
        QCOMPARE(Count(QStringLiteral("SERVICES")), 1);
    }

    // A price below zero would raise the deposit of whoever buys, and a room without a name
    // cannot be told apart: both are refused with their reason, new or changed, and nothing is
    // written. A price of 0 is a free item.
    void refusedPricesAndNames_data()
    {
        QTest::addColumn<QString>("record");
        QTest::addColumn<bool>("update");
        QTest::addColumn<qint64>("price");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("refusal"); // empty: stored
        const QString negative = QStringLiteral("Стоимость не может быть меньше нуля.");
        const QString noName = QStringLiteral("Задайте название зала.");
        QTest::newRow("new service below zero")
            << "service" << false << qint64(-50000) << "Бокс" << negative;
        QTest::newRow("changed service below zero")
            << "service" << true << qint64(-1) << "Бокс" << negative;
        QTest::newRow("free service") << "service" << false << qint64(0) << "Бокс"
                                      << "";
        QTest::newRow("new packet below zero")
            << "packet" << false << qint64(-50000) << "Набор" << negative;
        QTest::newRow("changed packet below zero")
            << "packet" << true << qint64(-1) << "Набор" << negative;
        QTest::newRow("free packet") << "packet" << true << qint64(0) << "Набор"
                                     << "";
        QTest::newRow("new room without a name") << "room" << false << qint64(0) << "" << noName;
        QTest::newRow("changed room, blanks for a name")
            << "room" << true << qint64(0) << "   " << noName;
        QTest::newRow("room with a name") << "room" << true << qint64(0) << "Зал"
                                          << "";
    }
    void refusedPricesAndNames()
    {
        QFETCH(QString, record);
        QFETCH(bool, update);
        QFETCH(qint64, price);
        QFETCH(QString, name);
        QFETCH(QString, refusal);
        const QString table = record == "room"      ? QStringLiteral("ROOMS")
                              : record == "service" ? QStringLiteral("SERVICES")
                                                    : QStringLiteral("PACKETS");
        bool stored = false;
        QVariant before;
        int id = 0;
        if (record == "room") {
            TRoom room;
            room.Name = QStringLiteral("Прежний");
            id = update ? FDm->AddRoom(&room) : 0;
            room.Id = id;
            room.Name = name;
            before = id ? Column(table, id, "NAME") : QVariant();
            stored = update ? FDm->UpdateRoom(&room) : FDm->AddRoom(&room) > 0;
        } else if (record == "service") {
            TService service;
            service.Name = name;
            id = update ? FDm->AddService(&service) : 0;
            service.Id = id;
            service.Price = TMoney::FromKopecks(price);
            before = id ? Column(table, id, "PRICE") : QVariant();
            stored = update ? FDm->UpdateService(&service) : FDm->AddService(&service) > 0;
        } else {
            TPacket packet;
            packet.Name = name;
            id = update ? FDm->AddPacket(&packet) : 0;
            packet.Id = id;
            packet.Price = TMoney::FromKopecks(price);
            before = id ? Column(table, id, "PRICE") : QVariant();
            stored = update ? FDm->UpdatePacket(&packet) : FDm->AddPacket(&packet) > 0;
        }
        QCOMPARE(stored, refusal.isEmpty());
        QCOMPARE(FDm->LastWriteError(), refusal);
        if (refusal.isEmpty())
            return;
        QVERIFY(FDm->LastWriteErrorDetails().isEmpty());
        QCOMPARE(Count(table), update ? 1 : 0);
        if (update)
            QCOMPARE(Column(table, id, record == "room" ? "NAME" : "PRICE"), before);
    }

    void readsPassErrors()
    {
        FDm->CloseDatabase();
        QVERIFY_THROWS_EXCEPTION(TDbError, FDm->GetRoomById(1));
        QVERIFY_THROWS_EXCEPTION(TDbError, FDm->GetRoomList(false));
        QVERIFY_THROWS_EXCEPTION(TDbError, FDm->GetServiceById(1));
        QVERIFY_THROWS_EXCEPTION(TDbError, FDm->GetServiceList(true));
    }
};

TARVELION_TEST_GUILESS_MAIN(TestCatalog)
#include "TestCatalog.moc"
