/*
 * Checks that TSchemaMigration brings older databases up to CurrentVersion. Each test builds an
 * old database in one of two ways: TVersion1 makes one from the version-1 script and fills it with
 * rows as the old program wrote them, and the other tests strip objects from a fresh current
 * database and set DB_VERSION back. The tests then run UpdateDBStructure or Migrate and compare
 * Structure of the result with that of a fresh database. CheckMigrated gathers the checks for the
 * version-1 path, and Entitlements and InsideRoom read back the values the migration filled in.
 * The interrupted and failed runs check that a later start finishes what the earlier one left
 * undone.
 */
#include "TDModule.h"
#include "TDatabaseCreator.h"
#include "TDbError.h"
#include "TSalesFixture.h"
#include "TSchemaMigration.h"
#include "TStartFixture.h"
#include "TTestDatabase.h"
#include "TTestMain.h"

#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <QTest>

// Bringing a version-1 database up to the current schema: structure, back-filled values, and
// finishing a migration that was interrupted.
class TestMigration : public QObject
{
    Q_OBJECT

    // A version-1 database made from the plain version-1 script, holding what the program of
    // that version wrote, faults included.
    struct TVersion1
    {
        // Holds the database file; QTemporaryDir removes the directory when the struct is
        // destroyed.
        QTemporaryDir Dir;
        QString Path;
        QString Error;
        int Visitor = 0;     // one closed and one open visit
        int Newcomer = 0;    // no visits
        int SaunaRow = 0;    // 60 minutes, ended after an hour by the old trigger
        int MonthRow = 0;    // a month, bought alone
        int PacketRow = 0;   // a one-month packet
        int PoolRow = 0;     // the packet's one-use pool, written with unlimited uses and no end
        int GymRow = 0;      // the packet's month of gym, written with its own end
        int LaterGymRow = 0; // the gym bought alone an hour later
        int MonthService = 0;
        // The START_TIME of every purchase row Make writes.
        QDateTime Start = QDateTime(QDate(2026, 3, 2), QTime(9, 0));
        // One month after Start; migration must give this end to the packet's pool and gym rows.
        QDateTime PacketEnd = QDateTime(QDate(2026, 4, 2), QTime(9, 0));
        // Carries milliseconds, so the comparisons with it show that the time is kept to the
        // millisecond.
        QDateTime OpenIn = QDateTime(QDate(2026, 3, 5), QTime(18, 30, 0, 125));

        // Returns false with Error set when the script is missing or the database cannot be
        // created or opened; otherwise it fills every id field.
        bool Make()
        {
            Path = Dir.path() + QStringLiteral("/database.fdb");
            // The script is found under the TARVELION_SOURCE_DIR environment variable; when that
            // is unset, the path starts at "/tests" and the open fails.
            QFile script(qEnvironmentVariable("TARVELION_SOURCE_DIR")
                         + QStringLiteral("/tests/data/schema-v1.sql"));
            if (!script.open(QIODevice::ReadOnly)) {
                Error = QStringLiteral("no tests/data/schema-v1.sql");
                return false;
            }
            if (!TDatabaseCreator::CreateDatabase(Path, QString::fromUtf8(script.readAll()), &Error,
                                                  false))
                return false;
            TDModule dm;
            if (!dm.OpenDatabase(Path)) {
                Error = QStringLiteral("cannot open the version-1 database");
                return false;
            }
            const TSqlRunner &sql = dm.Sql();
            TSalesFixture fx(dm);
            Visitor = fx.AddClient("Гостев", TMoney::FromKopecks(150000));
            Newcomer = fx.AddClient("Новиков");
            // The same statement writes both visits: first a closed one, then an open one whose
            // OUT_TIME is null.
            const QStringList visit{
                "INSERT INTO CLIENT_ACTION (ID_CLIENT, ACTION_TYPE, IN_TIME, OUT_TIME,",
                " CREATED_TIME) VALUES (:c_, 1, :in_, :out_, :in_)"};
            sql.Exec(visit, {{"c_", Visitor},
                             {"in_", QDateTime(QDate(2026, 3, 1), QTime(10, 0))},
                             {"out_", QDateTime(QDate(2026, 3, 1), QTime(11, 0))}});
            // A typed null QDateTime binds a null timestamp rather than an untyped value.
            sql.Exec(visit, {{"c_", Visitor},
                             {"in_", OpenIn},
                             {"out_", QVariant(QMetaType::fromType<QDateTime>())}});

            const int sauna
                = fx.AddService("Сауна, 60 минут", TMoney::FromKopecks(80000), 1, true, 60, 1);
            const int month = MonthService = fx.AddService(
                "Тренажёрный зал, месяц", TMoney::FromKopecks(350000), 0, true, 1, 5);
            const int pool = fx.AddService("Разовое посещение бассейна", TMoney::FromKopecks(60000),
                                           1, true, 1, 0);
            const int packet
                = fx.AddPacket("Стартовый", TMoney::FromKopecks(420000), {pool, month}, true, 1, 5);
            const QStringList purchase{
                "INSERT INTO CLIENT_SERVICE (ID_CLIENT, ID_SERVICE, ID_PACKET, ID_MANAGER,",
                " START_TIME, COMMENTS, CREATED_TIME, COUNT_INIT, COUNT_USED, STOP_TIME)",
                "VALUES (:c_, :s_, :p_, 7, :start_, :comments_, :created_, :count_, :used_,",
                " :stop_) RETURNING ID"};
            // An invalid AStop is bound as a typed null, which is how the pool row gets no end.
            auto buy = [&](int AService, int APacket, int ACount, int AUsed,
                           const QDateTime &ACreated, const QDateTime &AStop) {
                return sql.InsertReturningId(
                    purchase,
                    {{"c_", Visitor},
                     {"s_", AService},
                     {"p_", APacket},
                     {"start_", Start},
                     {"comments_", QStringLiteral("касса")},
                     {"created_", ACreated},
                     {"count_", ACount},
                     {"used_", AUsed},
                     {"stop_", AStop.isValid() ? QVariant(AStop)
                                               : QVariant(QMetaType::fromType<QDateTime>())}});
            };
            // Each purchase's CREATED_TIME is an offset from this moment. The month row is written
            // 60 s after it and the packet row 120 s after it. The pool and gym rows follow the
            // packet by 1 ms and 2 ms, and the later gym row is written 3720 s after it.
            const QDateTime sold(QDate(2026, 3, 2), QTime(8, 55, 10, 500));
            // CheckMigrated expects migration to clear this STOP_TIME.
            SaunaRow = buy(sauna, 0, 1, 0, sold, Start.addSecs(3600));
            MonthRow = buy(month, 0, 0, 3, sold.addSecs(60), PacketEnd);
            PacketRow = buy(0, packet, 0, 0, sold.addSecs(120), PacketEnd);
            // Written with a count of 0, 5 uses and no end. After migration it must belong to the
            // packet, with a count of 1 and the packet's end.
            PoolRow = buy(pool, 0, 0, 5, sold.addMSecs(120001), QDateTime());
            GymRow = buy(month, 0, 0, 2, sold.addMSecs(120002), PacketEnd);
            // Although 62 minutes after the packet and with the packet's end, it must stay
            // unlinked; only the rows 1 and 2 ms after the packet are expected to join it.
            LaterGymRow = buy(month, 0, 0, 0, sold.addSecs(3720), PacketEnd);
            return true;
        }
    };

    // Tables, columns with their types and defaults, indices with their columns, triggers with
    // their bodies: what two databases must share to be the same schema.
    static QStringList Structure(const TSqlRunner &ASql)
    {
        QStringList rows;
        // Each row reads "A | B". simplified collapses every run of whitespace in B, so
        // differences in the layout of trigger bodies or defaults do not count.
        auto add = [&](const QStringList &ALines) {
            ASql.Select(ALines, {}, [&](const TSqlRow &ARow) {
                rows << ARow.Str("A").trimmed() + QStringLiteral(" | ")
                            + ARow.Str("B").simplified();
            });
        };
        // One row per user column, giving its type, scale, length, null flag, default and
        // collation. The COALESCE calls stop a missing value from turning the whole concatenation
        // into NULL.
        add({"SELECT TRIM(RF.RDB$RELATION_NAME) || '.' || TRIM(RF.RDB$FIELD_NAME) AS A,",
             " F.RDB$FIELD_TYPE || ' ' || COALESCE(F.RDB$FIELD_SCALE, 0) || ' '",
             " || F.RDB$FIELD_LENGTH || ' ' || COALESCE(RF.RDB$NULL_FLAG, 0) || ' '",
             " || COALESCE(RF.RDB$DEFAULT_SOURCE, F.RDB$DEFAULT_SOURCE, '')",
             " || ' ' || COALESCE(RF.RDB$COLLATION_ID, F.RDB$COLLATION_ID, '') AS B",
             "FROM RDB$RELATION_FIELDS RF",
             "JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE",
             "WHERE RF.RDB$SYSTEM_FLAG = 0 ORDER BY 1"});
        // One row per index segment, so an index on two columns yields two rows, ordered by name
        // and then by description.
        add({"SELECT 'index ' || TRIM(I.RDB$INDEX_NAME) AS A, TRIM(I.RDB$RELATION_NAME) || ' '",
             " || COALESCE(I.RDB$UNIQUE_FLAG, 0) || ' ' || COALESCE(I.RDB$INDEX_TYPE, 0) || ' '",
             " || S.RDB$FIELD_POSITION || ' ' || TRIM(S.RDB$FIELD_NAME) AS B",
             "FROM RDB$INDICES I JOIN RDB$INDEX_SEGMENTS S ON S.RDB$INDEX_NAME = I.RDB$INDEX_NAME",
             "WHERE I.RDB$SYSTEM_FLAG = 0 ORDER BY 1, 2"});
        // Trigger rows include the type, sequence, inactive flag and source, so a trigger with the
        // same name but a different body makes the lists differ.
        add({"SELECT 'trigger ' || TRIM(RDB$TRIGGER_NAME) AS A, TRIM(RDB$RELATION_NAME) || ' '",
             " || RDB$TRIGGER_TYPE || ' ' || RDB$TRIGGER_SEQUENCE || ' '",
             " || COALESCE(RDB$TRIGGER_INACTIVE, 0) || ' ' || RDB$TRIGGER_SOURCE AS B",
             "FROM RDB$TRIGGERS WHERE RDB$SYSTEM_FLAG = 0 ORDER BY 1"});
        return rows;
    }

    // What the migration sets on a CLIENT_SERVICE row: the packet purchase it belongs to, its
    // initial count and its end.
    struct TEntitlement
    {
        int Link = 0;
        int CountInit = 0;
        QDateTime Stop;
    };

    // Keyed by CLIENT_SERVICE ID. It reads ID_PACKET_PURCHASE, so it is used only on databases
    // that already have that column.
    static QHash<int, TEntitlement> Entitlements(const TSqlRunner &ASql)
    {
        QHash<int, TEntitlement> rows;
        ASql.Select({"SELECT * FROM CLIENT_SERVICE"}, {}, [&](const TSqlRow &ARow) {
            rows.insert(ARow.Int("ID"), {ARow.Int("ID_PACKET_PURCHASE"), ARow.Int("COUNT_INIT"),
                                         ARow.DateTime("STOP_TIME")});
        });
        return rows;
    }

    // Everything a finished migration must have given the database of AV1.
    static void CheckMigrated(TDModule &ADm, const TVersion1 &AV1)
    {
        // The version check comes first, before any structure or data checks.
        QCOMPARE(ADm.GetDBVersion(), TSchemaMigration::CurrentVersion);
        TTestDatabase fresh;
        TDModule freshDm;
        QVERIFY2(fresh.Open(freshDm), qPrintable(fresh.Error()));
        // The migrated database must match a freshly made one column by column and in every index
        // and trigger.
        QCOMPARE(Structure(ADm.Sql()), Structure(freshDm.Sql()));

        // The clients list reads the visit figures.
        QHash<int, TClientListRow> list;
        for (const TClientListRow &row : ADm.GetClientListWithVisits(false))
            list.insert(row.Id, row);
        // Only the two clients Make added are listed.
        QCOMPARE(list.size(), 2);
        // The last entry is the open visit, not the earlier closed one.
        QCOMPARE(list.value(AV1.Visitor).LastEntryTime, AV1.OpenIn);
        QCOMPARE(list.value(AV1.Visitor).Status, int(TClientListRow::StatusInside));
        QCOMPARE(list.value(AV1.Newcomer).Status, int(TClientListRow::StatusNeverVisited));
        // Exactly one client is inside: the visitor whose visit has no OUT_TIME.
        const TClientInsideList inside = ADm.GetClientsInside();
        QCOMPARE(inside.size(), 1);
        QCOMPARE(inside.at(0).ClientId, AV1.Visitor);
        QCOMPARE(inside.at(0).InTime, AV1.OpenIn);

        const auto rows = Entitlements(ADm.Sql());
        // The sauna's stop set by the old trigger is cleared, and the month bought alone keeps its
        // own end. The pool and gym rows written 1 and 2 ms after the packet join it and take its
        // end. The pool also gets a count of 1, while the gym keeps an unlimited count of 0.
        QCOMPARE(rows.value(AV1.SaunaRow).Stop, QDateTime());
        QCOMPARE(rows.value(AV1.MonthRow).Stop, AV1.PacketEnd);
        QCOMPARE(rows.value(AV1.MonthRow).Link, 0);
        QCOMPARE(rows.value(AV1.PacketRow).Link, 0);
        QCOMPARE(rows.value(AV1.PoolRow).Link, AV1.PacketRow);
        QCOMPARE(rows.value(AV1.PoolRow).CountInit, 1);
        QCOMPARE(rows.value(AV1.PoolRow).Stop, AV1.PacketEnd);
        QCOMPARE(rows.value(AV1.GymRow).Link, AV1.PacketRow);
        QCOMPARE(rows.value(AV1.GymRow).CountInit, 0);
        QCOMPARE(rows.value(AV1.GymRow).Stop, AV1.PacketEnd);
        QCOMPARE(rows.value(AV1.LaterGymRow).Link, 0);

        // The triggers work from now on.
        TClient newcomer;
        newcomer.Id = AV1.Newcomer;
        TService service = TSalesFixture(ADm).Service(AV1.MonthService);
        // The newcomer's check-in is made after migration, so its status can only come from the
        // new triggers.
        QVERIFY(ADm.StartVisit(&newcomer, {service}, {}));
        for (const TClientListRow &row : ADm.GetClientListWithVisits(false)) {
            if (row.Id == AV1.Newcomer)
                QCOMPARE(row.Status, int(TClientListRow::StatusInside));
        }
    }

    // How many clients the rooms list counts inside the room ARoomId; -1 when it lists no such
    // room.
    static int InsideRoom(TDModule &ADm, int ARoomId)
    {
        // Returns the first listed room with the id; the -1 lets a caller tell a missing room from
        // an empty one.
        for (const TRoom &room : ADm.GetRoomListWithVolumeNow(false)) {
            if (room.Id == ARoomId)
                return room.VolumeNow;
        }
        return -1;
    }

private slots:
    // Before the migration "Список клиентов" failed with "Column unknown - LAST_VISIT_TIME".
    void plainVersion1IsBroughtUpToDate_data()
    {
        QTest::addColumn<int>("interruptAfter"); // committed transactions before a stop; -1 none
        // 0 stops before the first transaction commits, and 1 and 2 stop after the structure and
        // after the data respectively; -1 runs everything at the next start.
        QTest::newRow("in one run") << -1;
        QTest::newRow("stopped before anything") << 0;
        QTest::newRow("stopped after the structure") << 1;
        QTest::newRow("stopped after the data") << 2;
    }
    void plainVersion1IsBroughtUpToDate()
    {
        QFETCH(int, interruptAfter);
        TVersion1 v1;
        QVERIFY2(v1.Make(), qPrintable(v1.Error));
        {
            TDModule dm;
            QVERIFY(dm.OpenDatabase(v1.Path));
            QCOMPARE(dm.GetDBVersion(), 1);
            // Before migration the client list query fails on the old schema.
            QVERIFY_THROWS_EXCEPTION(TDbError, dm.GetClientListWithVisits(false));
            if (interruptAfter >= 0) {
                // With a stop given, Migrate still reports version 1 and the stored version stays
                // 1, whatever it committed.
                QCOMPARE(TSchemaMigration::Migrate(dm.Sql(), 1, interruptAfter), 1);
                QCOMPARE(dm.GetDBVersion(), 1);
            }
        }
        // The next start.
        TDModule dm;
        QVERIFY(dm.OpenDatabase(v1.Path));
        // UpdateDBStructure returns the version it reached.
        QCOMPARE(dm.UpdateDBStructure(dm.GetDBVersion()), TSchemaMigration::CurrentVersion);
        CheckMigrated(dm, v1);
        // Later checks would only repeat the failure, so the test returns here.
        if (QTest::currentTestFailed())
            return;
        // A second run finds everything done.
        const QStringList before = TSalesFixture(dm).Snapshot();
        QCOMPARE(TSchemaMigration::Migrate(dm.Sql(), 1), TSchemaMigration::CurrentVersion);
        QCOMPARE(TSalesFixture(dm).Snapshot(), before);
    }

    // A step the database refuses: its transaction is undone, the version stays, the error
    // names the step, and the next start finishes the work.
    void failedStepIsFinishedAtTheNextStart()
    {
        TVersion1 v1;
        QVERIFY2(v1.Make(), qPrintable(v1.Error));
        {
            TDModule dm;
            QVERIFY(dm.OpenDatabase(v1.Path));
            TSalesFixture fx(dm);
            // Makes the database reject every UPDATE of CLIENTS, since the condition 1 = 1 always
            // holds; the client back-fill step needs such updates.
            fx.Refuse("CLIENTS", "UPDATE", "1 = 1");
            try {
                dm.UpdateDBStructure(1);
                QFAIL("the refused back-fill was reported as done");
            } catch (const TDbError &error) {
                // The error message must contain the name of the refused step.
                QVERIFY2(error.Message().contains(QStringLiteral("последние визиты клиентов")),
                         qPrintable(error.Message()));
            }
            QCOMPARE(dm.GetDBVersion(), 1);
            // The structure is there; the data is as it was.
            const auto rows = Entitlements(dm.Sql());
            // The entitlement rows are as Make wrote them: the pool has no link and a count of 0,
            // and the sauna keeps its old stop.
            QCOMPARE(rows.value(v1.PoolRow).Link, 0);
            QCOMPARE(rows.value(v1.PoolRow).CountInit, 0);
            QCOMPARE(rows.value(v1.SaunaRow).Stop, v1.Start.addSecs(3600));
            // Removes the refusing trigger so the next start can complete the migration.
            dm.Sql().ExecUnprepared(QStringLiteral("DROP TRIGGER T_REFUSE_1"));
        }
        TDModule dm;
        QVERIFY(dm.OpenDatabase(v1.Path));
        QCOMPARE(dm.UpdateDBStructure(1), TSchemaMigration::CurrentVersion);
        CheckMigrated(dm, v1);
    }

    // The program's start-up migrates a version-1 database before the operator check.
    void startUpMigrates()
    {
        TVersion1 v1;
        QVERIFY2(v1.Make(), qPrintable(v1.Error));
        TStartFixture start;
        QVERIFY(QDir().mkpath(start.DataFolder()));
        // The copied version-1 database is placed where the start-up looks for it.
        QVERIFY(QFile::copy(v1.Path, start.DatabasePath()));
        // Gives the copy owner read and write permission before the start-up migrates it.
        QFile::setPermissions(start.DatabasePath(), QFile::ReadOwner | QFile::WriteOwner);
        TDModule dm;
        start.Prepare(dm);
        dm.DataModuleCreate();
        // The start-up must show no messages; if it does, their texts are printed.
        QVERIFY2(start.Messages.Texts().isEmpty(), qPrintable(start.Messages.Texts().join("; ")));
        QCOMPARE(dm.GetDBVersion(), TSchemaMigration::CurrentVersion);
        QCOMPARE(dm.GetClientListWithVisits(false).size(), 2);
        QCOMPARE(dm.GetUserList(false).size(), 2);
    }

    // A version-2 database lacks the index of the open visits and the presence in the rooms:
    // the migration adds them, counts who is inside from the open visits, and the triggers keep
    // the count from then on.
    void version2GainsTheRoomPresence()
    {
        TTestDatabase db;
        TDModule dm;
        QVERIFY2(db.Open(dm), qPrintable(db.Error()));
        const QStringList current = Structure(dm.Sql());
        // Triggers are dropped before the presence table they fill, and the index last.
        for (const char *statement :
             {"DROP TRIGGER CAS_AIUD_PRESENCE", "DROP TRIGGER CLIENT_ACTION_AIUD_PRESENCE",
              "DROP TABLE ROOM_PRESENCE", "DROP INDEX IDX_CLIENT_ACTION_OUT_TIME"})
            dm.Sql().ExecUnprepared(QString::fromLatin1(statement));
        // GetDBVersion now reads 2, so the migration runs from there.
        QVERIFY(dm.SetOption("DB_VERSION", "2"));
        // Confirms the drops really changed the schema, so the later equality is not trivial.
        QVERIFY(Structure(dm.Sql()) != current);

        // A client inside the pool, checked in by the program of version 2.
        TSalesFixture fx(dm);
        const int room = fx.AddRoom("Бассейн");
        TService swim = fx.Service(
            fx.AddService("Плавание", TMoney::FromKopecks(50000), 0, true, 0, 0, room));
        TClient client;
        client.Id = fx.AddClient("Пловцов", TMoney::FromKopecks(50000));
        fx.ChooseClient(client.Id);
        QVERIFY(dm.BuyService(&swim, QDateTime(QDate(2026, 3, 2), QTime(9, 0)), {}) > 0);
        // This check-in is made while no presence trigger exists, so no presence row records it;
        // the migration must count it from the open visit.
        QVERIFY(dm.StartVisit(&client, {swim}, {}));

        QCOMPARE(dm.UpdateDBStructure(2), TSchemaMigration::CurrentVersion);
        QCOMPARE(dm.GetDBVersion(), TSchemaMigration::CurrentVersion);
        QCOMPARE(Structure(dm.Sql()), current);
        // One client inside, counted from the open visit.
        QCOMPARE(InsideRoom(dm, room), 1);
        QVERIFY(dm.StopVisit(&client, QString()));
        // After the check-out the restored triggers bring the count down to zero.
        QCOMPARE(InsideRoom(dm, room), 0);
    }

    // A version-3 database counts who is inside the rooms without their services and has no
    // rows of who is inside the club: the migration adds both from the open visits, and the list
    // of who is inside and the rooms' occupancy read the same as before.
    void version3GainsTheClubPresence()
    {
        TTestDatabase db;
        TDModule dm;
        QVERIFY2(db.Open(dm), qPrintable(db.Error()));
        const QStringList current = Structure(dm.Sql());
        TSalesFixture fx(dm);
        const int room = fx.AddRoom("Бассейн");
        TService swim = fx.Service(
            fx.AddService("Плавание", TMoney::FromKopecks(50000), 0, true, 0, 0, room));
        TClient swimmer;
        swimmer.Id = fx.AddClient("Пловцов", TMoney::FromKopecks(50000));
        fx.ChooseClient(swimmer.Id);
        QVERIFY(dm.BuyService(&swim, QDateTime(QDate(2026, 3, 2), QTime(9, 0)), {}) > 0);
        QVERIFY(dm.StartVisit(&swimmer, {swim}, {}));
        // A visit without services, as a packet's check-in may leave.
        const int walker = fx.AddClient("Прохожев");
        // Plain SQL writes an open visit with no service rows, so the walker is inside the club
        // but in no room.
        dm.Sql().Exec({"INSERT INTO CLIENT_ACTION (ID_CLIENT, ACTION_TYPE, IN_TIME, CREATED_TIME)",
                       " VALUES (:c_, 1, :in_, :in_)"},
                      {{"c_", walker}, {"in_", QDateTime(QDate(2026, 3, 2), QTime(8, 0))}});
        // The list of who is inside, read while the current schema is still whole, is the
        // reference for after the migration.
        const TClientInsideList before = dm.GetClientsInside();
        QCOMPARE(before.size(), 2);
        QCOMPARE(before.at(0).ClientId, walker);
        QCOMPARE(before.at(1).Services, QStringList{"Плавание"});
        QCOMPARE(before.at(1).Rooms, QStringList{"Бассейн"});
        // What version 3 had: presence rows without the service, made by triggers that did not
        // know it (they go with the column; the migration puts the current ones in), and no
        // presence in the club.
        for (const char *statement :
             {"DROP TRIGGER CLIENTS_AU_INSIDE", "DROP TRIGGER CLIENT_ACTION_AIUD_INSIDE",
              "DROP TABLE CLUB_PRESENCE", "DROP TRIGGER CAS_AIUD_PRESENCE",
              "DROP TRIGGER CLIENT_ACTION_AIUD_PRESENCE",
              "ALTER TABLE ROOM_PRESENCE DROP ID_SERVICE"})
            dm.Sql().ExecUnprepared(QString::fromLatin1(statement));
        QVERIFY(dm.SetOption("DB_VERSION", "3"));
        QVERIFY(Structure(dm.Sql()) != current);

        QCOMPARE(dm.UpdateDBStructure(3), TSchemaMigration::CurrentVersion);
        QCOMPARE(dm.GetDBVersion(), TSchemaMigration::CurrentVersion);
        QCOMPARE(Structure(dm.Sql()), current);
        // Flattens each row to text with times to the millisecond, so a mismatch shows which field
        // of which row differs.
        const auto shown = [](const TClientInsideList &AList) {
            QStringList rows;
            for (const TClientInside &row : AList)
                rows << QStringList{QString::number(row.ClientId),
                                    row.ClientName,
                                    row.InTime.toString(Qt::ISODateWithMs),
                                    row.Services.join(','),
                                    row.Rooms.join(','),
                                    row.Summa.ToDisplayString()}
                            .join('|');
            return rows;
        };
        QCOMPARE(shown(dm.GetClientsInside()), shown(before));
        QCOMPARE(dm.GetClientsInsideCount(), 2);
        QCOMPARE(InsideRoom(dm, room), 1);

        // The triggers keep both from now on.
        dm.Sql().Exec({"UPDATE CLIENTS SET SUMMA = 250 WHERE ID = :id_"}, {{"id_", walker}});
        QCOMPARE(dm.GetClientsInside().at(0).Summa, TMoney::FromKopecks(25000));
        QVERIFY(dm.StopVisit(&swimmer, QString()));
        QCOMPARE(InsideRoom(dm, room), 0);
        // Only the walker remains inside the club once the swimmer checks out.
        QCOMPARE(dm.GetClientsInsideCount(), 1);
        QCOMPARE(dm.GetClientsInside().at(0).ClientId, walker);
    }

    // A version-3 database (the schema before the journal of actions) gets the journal, whose
    // rows the database then refuses to change; its data stays.
    void version3GetsTheJournal()
    {
        TTestDatabase db;
        TDModule dm;
        QVERIFY2(db.Open(dm), qPrintable(db.Error()));
        for (const char *statement :
             {"DROP TRIGGER ACTION_LOG_BUD_REFUSE", "DROP EXCEPTION E_ACTION_LOG_READ_ONLY",
              "DROP TABLE ACTION_LOG"})
            dm.Sql().ExecUnprepared(QString::fromLatin1(statement));
        // The version is set with plain SQL rather than SetOption, and 3 is read back below.
        dm.Sql().Exec({"UPDATE OPTIONS SET \"VAL\" = '3' WHERE \"NAME\" = 'DB_VERSION'"}, {});
        dm.Sql().Exec({"INSERT INTO CLIENTS (LAST_NAME, SUMMA) VALUES ('Старова', 12.5)"}, {});
        QCOMPARE(dm.GetDBVersion(), 3);

        QCOMPARE(dm.UpdateDBStructure(3), TSchemaMigration::CurrentVersion);

        QCOMPARE(dm.GetDBVersion(), TSchemaMigration::CurrentVersion);
        // Each step's own check must report it done after the run.
        for (const TSchemaMigration::TStep &step : TSchemaMigration::Steps())
            QVERIFY2(step.IsDone(dm.Sql()), qPrintable(step.Name));
        QCOMPARE(dm.GetClientList(false).size(), 1);
        TClient client;
        client.LastName = QStringLiteral("Новова");
        QVERIFY(dm.AddClient(&client) > 0);
        int rows = 0;
        dm.Sql().Select({"SELECT COUNT(*) AS N FROM ACTION_LOG"}, {},
                        [&](const TSqlRow &ARow) { rows = ARow.Int("N"); });
        // Adding the client after migration journals exactly one row.
        QCOMPARE(rows, 1);
        // Deleting journal rows must raise an error, so journal rows cannot be removed.
        QVERIFY_THROWS_EXCEPTION(std::exception, dm.Sql().Exec({"DELETE FROM ACTION_LOG"}, {}));
    }

    // A version-5 database gains the stored count of failed logins; its data stays, and a
    // refused login is counted from then on.
    void version5GainsTheLoginFailures()
    {
        TTestDatabase db;
        TDModule dm;
        QVERIFY2(db.Open(dm), qPrintable(db.Error()));
        const QStringList current = Structure(dm.Sql());
        dm.Sql().ExecUnprepared(QStringLiteral("DROP TABLE LOGIN_FAILURES"));
        QVERIFY(dm.SetOption("DB_VERSION", "5"));
        dm.Sql().Exec({"INSERT INTO CLIENTS (LAST_NAME, SUMMA) VALUES ('Старова', 12.5)"}, {});
        QVERIFY(Structure(dm.Sql()) != current);

        QCOMPARE(dm.UpdateDBStructure(5), TSchemaMigration::CurrentVersion);

        QCOMPARE(dm.GetDBVersion(), TSchemaMigration::CurrentVersion);
        QCOMPARE(Structure(dm.Sql()), current);
        QCOMPARE(dm.GetClientList(false).size(), 1);
        dm.SetLoginDelay([](int) {});
        // The unknown login must fail and be counted in LOGIN_FAILURES under ID_USER 0.
        QCOMPARE(dm.LoginUser(QStringLiteral("nobody"), QStringLiteral("guess")).Id, 0);
        int failures = 0;
        dm.Sql().Select({"SELECT FAILURES FROM LOGIN_FAILURES WHERE ID_USER = 0"}, {},
                        [&](const TSqlRow &ARow) { failures = ARow.Int("FAILURES"); });
        QCOMPARE(failures, 1);
    }

    // A version-6 database gains the freezes, the link of a reversal and the return of a
    // purchase; its payments and purchases stay as they were and the balances still agree.
    void version6GainsTheCorrections()
    {
        TTestDatabase db;
        TDModule dm;
        QVERIFY2(db.Open(dm), qPrintable(db.Error()));
        const QStringList current = Structure(dm.Sql());
        TSalesFixture fx(dm);
        TService gym = fx.Service(fx.AddService("Тренажёрный зал", TMoney::FromKopecks(40000)));
        TPayment payment;
        payment.ClientId = fx.AddClient("Старова");
        payment.Summa = TMoney::FromKopecks(100000);
        fx.ChooseClient(payment.ClientId);
        // The payment and the purchase are made while the schema is whole, before the correction
        // objects are dropped.
        QVERIFY(dm.AddPayment(&payment) > 0);
        QVERIFY(dm.BuyService(&gym, QDateTime(QDate(2026, 3, 2), QTime(9, 0)), {}) > 0);
        for (const char *statement :
             {"DROP TABLE CLIENT_FREEZE_SERVICE", "DROP TABLE CLIENT_FREEZES",
              "DROP INDEX IDX_PAYMENTS_REVERSED", "ALTER TABLE PAYMENTS DROP ID_REVERSED",
              "DROP INDEX IDX_CLIENT_SERVICE_RETURN_TIME",
              "DROP TRIGGER CLIENT_SERVICE_AIUD_USABLE", "DROP TRIGGER SERVICES_AU_USABLE",
              "DROP PROCEDURE CLIENT_USABLE_UNTIL_SET",
              "ALTER TABLE CLIENT_SERVICE DROP RETURN_TIME",
              "ALTER TABLE CLIENT_SERVICE DROP RETURN_BY",
              "ALTER TABLE CLIENT_SERVICE DROP RETURN_SUMMA",
              "ALTER TABLE CLIENT_SERVICE DROP RETURN_REASON"})
            dm.Sql().ExecUnprepared(QString::fromLatin1(statement));
        QVERIFY(dm.SetOption("DB_VERSION", "6"));
        QVERIFY(Structure(dm.Sql()) != current);

        QCOMPARE(dm.UpdateDBStructure(6), TSchemaMigration::CurrentVersion);

        QCOMPARE(dm.GetDBVersion(), TSchemaMigration::CurrentVersion);
        QCOMPARE(Structure(dm.Sql()), current);
        QCOMPARE(dm.GetPaymentList().size(), 1);
        // A payment made before the migration is linked to no reversal.
        QCOMPARE(dm.GetPaymentList().at(0).ReversalId, 0);
        const TServiceList bought = dm.GetClientServiceList(payment.ClientId, true);
        QCOMPARE(bought.size(), 1);
        QVERIFY(!bought.at(0).ReturnTime.isValid());
        // An empty result from CheckBalances means the balances agree after migration.
        QVERIFY(dm.CheckBalances().isEmpty());
        QCOMPARE(dm.GetClientFreezes(payment.ClientId).size(), 0);
    }

    // A version-7 database gains the table of client photos; its clients stay.
    void version7GainsTheClientPhotos()
    {
        TTestDatabase db;
        TDModule dm;
        QVERIFY2(db.Open(dm), qPrintable(db.Error()));
        const QStringList current = Structure(dm.Sql());
        dm.Sql().ExecUnprepared(QStringLiteral("DROP TABLE CLIENT_PHOTOS"));
        QVERIFY(dm.SetOption("DB_VERSION", "7"));
        // The client written at version 7 must still be listed after migration.
        dm.Sql().Exec({"INSERT INTO CLIENTS (LAST_NAME, SUMMA) VALUES ('Старова', 12.5)"}, {});
        QVERIFY(Structure(dm.Sql()) != current);

        QCOMPARE(dm.UpdateDBStructure(7), TSchemaMigration::CurrentVersion);

        QCOMPARE(dm.GetDBVersion(), TSchemaMigration::CurrentVersion);
        QCOMPARE(Structure(dm.Sql()), current);
        QCOMPARE(dm.GetClientList(false).size(), 1);
    }

    // A version-8 database with visits and purchases gains the overview's indices and counters,
    // filled from its rows: check-ins per day and hour, and each client's usable-until with the
    // counts by end day.
    void version8GainsTheOverviewCounters()
    {
        TTestDatabase db;
        TDModule dm;
        QVERIFY2(db.Open(dm), qPrintable(db.Error()));
        const QStringList current = Structure(dm.Sql());
        for (const char *statement :
             {"DROP TRIGGER CLIENT_ACTION_AIUD_HOURS", "DROP TRIGGER CLIENT_SERVICE_AIUD_USABLE",
              "DROP TRIGGER SERVICES_AU_USABLE", "DROP TRIGGER CLIENTS_AIUD_USABLE",
              "DROP PROCEDURE CLIENT_USABLE_UNTIL_SET", "DROP TABLE VISIT_HOUR_COUNTS",
              "DROP TABLE USABLE_END_COUNTS", "DROP INDEX IDX_CLIENTS_CREATED",
              "DROP INDEX IDX_CLIENTS_BIRTHDAY_KEY", "DROP INDEX IDX_CLIENTS_USABLE_UNTIL",
              "DROP INDEX IDX_CLIENT_SERVICE_CREATED", "DROP INDEX IDX_CLIENT_SERVICE_RETURN_TIME",
              "DROP INDEX IDX_CLIENT_SERVICE_STOP_TIME", "ALTER TABLE CLIENTS DROP USABLE_UNTIL"})
            dm.Sql().ExecUnprepared(QString::fromLatin1(statement));
        QVERIFY(dm.SetOption("DB_VERSION", "8"));
        QVERIFY(Structure(dm.Sql()) != current);
        // Visits and purchases made under version 8: no trigger counts them.
        TSalesFixture fx(dm);
        const int swim = fx.AddService("Бассейн", TMoney::FromKopecks(50000));
        const int used = fx.AddService("Сауна", TMoney::FromKopecks(10000), 1);
        const int anna = fx.AddClient("Старова");
        const int boris = fx.AddClient("Бобров");
        const QDateTime until(QDate(2026, 4, 1), QTime(12, 0));
        // The client has two open-ended swimming entitlements whose ends are ten days apart; her
        // usable-until must be the later one.
        fx.AddEntitlement(anna, swim, 0, 0, until);
        fx.AddEntitlement(anna, swim, 0, 0, until.addDays(-10));
        // A single-use service for the second client; the check below expects him to have no
        // usable-until.
        fx.AddEntitlement(boris, used, 1, 1);
        // Two check-ins fall in the 9 o'clock hour of the first day, one at 18 that day, and one
        // at 9 the next day. The hour counters must therefore read 2, 1 and 1.
        const QList<QDateTime> visits{
            QDateTime(QDate(2026, 3, 2), QTime(9, 10)), QDateTime(QDate(2026, 3, 2), QTime(9, 50)),
            QDateTime(QDate(2026, 3, 2), QTime(18, 0)), QDateTime(QDate(2026, 3, 3), QTime(9, 0))};
        for (const QDateTime &in : visits)
            dm.Sql().Exec({"INSERT INTO CLIENT_ACTION (ID_CLIENT, ACTION_TYPE, IN_TIME,",
                           " CREATED_TIME) VALUES (:c_, 1, :in_, :in_)"},
                          {{"c_", anna}, {"in_", in}});

        // Migrating from version 8 must reach the current version.
        QCOMPARE(dm.UpdateDBStructure(8), TSchemaMigration::CurrentVersion);

        QCOMPARE(dm.GetDBVersion(), TSchemaMigration::CurrentVersion);
        QCOMPARE(Structure(dm.Sql()), current);
        QStringList hours;
        dm.Sql().Select({"SELECT VISIT_DATE, VISIT_HOUR, SUM(CNT) AS N FROM VISIT_HOUR_COUNTS",
                         " GROUP BY 1, 2 ORDER BY 1, 2"},
                        {}, [&](const TSqlRow &ARow) {
                            hours << QStringLiteral("%1 %2: %3")
                                         .arg(ARow.Date("VISIT_DATE").toString(Qt::ISODate))
                                         .arg(ARow.Int("VISIT_HOUR"))
                                         .arg(ARow.Int("N"));
                        });
        QCOMPARE(hours, (QStringList{"2026-03-02 9: 2", "2026-03-02 18: 1", "2026-03-03 9: 1"}));
        QMap<int, QDateTime> usable;
        dm.Sql().Select({"SELECT ID, USABLE_UNTIL FROM CLIENTS"}, {}, [&](const TSqlRow &ARow) {
            usable.insert(ARow.Int("ID"), ARow.DateTime("USABLE_UNTIL"));
        });
        QCOMPARE(usable.value(anna), until);
        QVERIFY(!usable.value(boris).isValid());
        QStringList ends;
        dm.Sql().Select({"SELECT END_DATE, SUM(CNT) AS N FROM USABLE_END_COUNTS GROUP BY 1"}, {},
                        [&](const TSqlRow &ARow) {
                            ends << QStringLiteral("%1: %2")
                                        .arg(ARow.Date("END_DATE").toString(Qt::ISODate))
                                        .arg(ARow.Int("N"));
                        });
        // Only one end day is counted, and only once: the client with the later end, not each of
        // her two entitlements.
        QCOMPARE(ends, QStringList{"2026-04-01: 1"});
        // Every step finds itself done.
        for (const TSchemaMigration::TStep &step : TSchemaMigration::Steps())
            QVERIFY2(step.IsDone(dm.Sql()), qPrintable(step.Name));
    }

    // A database of the current version is left alone.
    void currentDatabaseIsLeftAlone()
    {
        TTestDatabase db;
        TDModule dm;
        QVERIFY2(db.Open(dm), qPrintable(db.Error()));
        const QStringList before = Structure(dm.Sql());
        // Returns 0 when there is nothing to migrate.
        QCOMPARE(dm.UpdateDBStructure(TSchemaMigration::CurrentVersion), 0);
        // Migrate from the current version returns that version and leaves the structure as it
        // was.
        QCOMPARE(TSchemaMigration::Migrate(dm.Sql(), TSchemaMigration::CurrentVersion),
                 TSchemaMigration::CurrentVersion);
        QCOMPARE(Structure(dm.Sql()), before);
        // Every step finds itself done on a database made from the schema.
        for (const TSchemaMigration::TStep &step : TSchemaMigration::Steps())
            QVERIFY2(step.IsDone(dm.Sql()), qPrintable(step.Name));
    }
};

TARVELION_TEST_GUILESS_MAIN(TestMigration)
#include "TestMigration.moc"
