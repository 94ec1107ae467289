/*
 * Checks the database that the creation script builds, each case opening a fresh test database
 * into a TDModule. The early cases cover structure: each table's columns, read from Firebird's
 * RDB$RELATION_FIELDS; zero defaults; case-insensitive matching on the searched client columns; an
 * exact login; Russian sort order; and the stored schema version. The later cases change rows with
 * plain SQL and read back what the database derives: STOP_TIME from the bought item's period,
 * packet service rows that end with their packet purchase, the visit figures on CLIENTS, and the
 * rows of CLUB_PRESENCE and ROOM_PRESENCE. Count, AddClient and VisitState are small SQL helpers
 * the cases share.
 */
#include "TDModule.h"
#include "TSchemaMigration.h"
#include "TTestDatabase.h"
#include "TTestMain.h"

#include <QHash>
#include <QSet>
#include <QTest>

// The database made from the creation script: tables, columns, defaults, collations, the
// schema version and the triggers the program relies on.
class TestSchema : public QObject
{
    Q_OBJECT

private:
    // Db is declared first, so Dm is destroyed before it.
    struct TFixture
    {
        TTestDatabase Db;
        TDModule Dm;
    };

    // Returns -1 when the query yields no row, so a missing result fails any expected count.
    static int Count(const TDModule &ADm, const QStringList &ALines, const TSqlParams &AParams)
    {
        int n = -1;
        ADm.Sql().Select(ALines, AParams, [&](const TSqlRow &ARow) { n = ARow.Int("N"); });
        return n;
    }

    // Sets only LAST_NAME, leaving every other column to its default, and returns the new row's
    // id.
    static int AddClient(const TDModule &ADm, const QString &ALastName)
    {
        return ADm.Sql().InsertReturningId(
            {"INSERT INTO CLIENTS (LAST_NAME) VALUES (:name_) RETURNING ID"},
            {{"name_", ALastName}});
    }

    // Open starts at -1, so a client row that was never read cannot pass for zero open visits.
    struct TVisitState
    {
        QDateTime LastTime;
        QDateTime LastCreated;
        int Open = -1;
    };

    static TVisitState VisitState(const TDModule &ADm, int AClientId)
    {
        TVisitState state;
        ADm.Sql().Select({"SELECT LAST_VISIT_TIME, LAST_VISIT_CREATED, OPEN_VISITS FROM CLIENTS",
                          "WHERE ID = :id_"},
                         {{"id_", AClientId}}, [&](const TSqlRow &ARow) {
                             state.LastTime = ARow.DateTime("LAST_VISIT_TIME");
                             state.LastCreated = ARow.DateTime("LAST_VISIT_CREATED");
                             state.Open = ARow.Int("OPEN_VISITS");
                         });
        return state;
    }

private slots:
    // The test checks only that these columns are present; a table may have more.
    void columns_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("columns");
        QTest::newRow("OPTIONS") << "OPTIONS" << QStringList{"NAME", "VAL"};
        QTest::newRow("CLIENTS")
            << "CLIENTS"
            << QStringList{"ID",           "LAST_NAME",       "FIRST_NAME",    "MIDDLE_NAME",
                           "PHONE",        "EMAIL",           "BIRTHDAY",      "GENDER",
                           "ADDRESS",      "PASSPORT_NUMBER", "PASSPORT_DATE", "PASSPORT_ISSUE",
                           "COMMENTS",     "IS_ACTIVE",       "CREATED_TIME",  "CREATED_BY",
                           "UPDATED_TIME", "UPDATED_BY",      "IS_DELETED",    "SUMMA"};
        QTest::newRow("ROOMS") << "ROOMS" << QStringList{"ID",         "NAME",        "VOLUME",
                                                         "COMMENTS",   "IS_ACTIVE",   "IS_DELETED",
                                                         "DELETED_BY", "DELETED_TIME"};
        QTest::newRow("SERVICES") << "SERVICES"
                                  << QStringList{"ID",           "NAME",           "PRICE",
                                                 "PERIOD",       "PERIOD_TYPE",    "ID_ROOM",
                                                 "START_DATE",   "START_TIME",     "STOP_DATE",
                                                 "STOP_TIME",    "COUNT_INIT",     "VOLUME",
                                                 "UPDATED_TIME", "UPDATED_BY",     "COMMENTS",
                                                 "IS_ACTIVE",    "IN_PACKET_ONLY", "IS_DELETED",
                                                 "DELETED_BY",   "DELETED_TIME",   "COUNT_USED"};
        QTest::newRow("PACKETS") << "PACKETS"
                                 << QStringList{"ID",           "NAME",        "PRICE",
                                                "PERIOD",       "PERIOD_TYPE", "START_DATE",
                                                "START_TIME",   "STOP_DATE",   "STOP_TIME",
                                                "UPDATED_TIME", "UPDATED_BY",  "COMMENTS",
                                                "IS_ACTIVE",    "IS_DELETED",  "DELETED_BY",
                                                "DELETED_TIME"};
        QTest::newRow("PACKET_SERVICES")
            << "PACKET_SERVICES"
            << QStringList{"ID_PACKET", "ID_SERVICE", "CREATED_TIME", "CREATED_BY"};
        QTest::newRow("CLIENT_SERVICE")
            << "CLIENT_SERVICE"
            << QStringList{
                   "ID",         "ID_CLIENT",  "ID_SERVICE",        "ID_PACKET",    "SUMMA",
                   "ID_MANAGER", "START_TIME", "COMMENTS",          "CREATED_TIME", "COUNT_INIT",
                   "COUNT_USED", "STOP_TIME",  "ID_PACKET_PURCHASE"};
        QTest::newRow("CLIENT_ACTION")
            << "CLIENT_ACTION"
            << QStringList{"ID",         "ID_CLIENT", "ACTION_TYPE",  "IN_TIME",    "OUT_TIME",
                           "ID_MANAGER", "COMMENTS",  "CREATED_TIME", "ID_SERVICE", "ID_PACKET"};
        QTest::newRow("CLIENT_ACTION_SERVICE")
            << "CLIENT_ACTION_SERVICE"
            << QStringList{"ID",      "ID_CLIENT",  "ID_SERVICE",  "ID_ACTION",
                           "ID_ROOM", "CREATED_BY", "CREATED_TIME"};
        QTest::newRow("PAYMENTS") << "PAYMENTS"
                                  << QStringList{"ID",         "ID_CLIENT", "SUMMA",
                                                 "CREATED_BY", "COMMENTS",  "CREATED_TIME"};
        QTest::newRow("USERS") << "USERS"
                               << QStringList{"ID",           "LOGIN",         "PASSWORD",
                                              "ROLE",         "ACCESS_RIGHTS", "FIRST_NAME",
                                              "LAST_NAME",    "MIDDLE_NAME",   "PHONE",
                                              "EMAIL",        "COMMENTS",      "IS_ACTIVE",
                                              "IS_DELETED",   "CREATED_TIME",  "CREATED_BY",
                                              "UPDATED_TIME", "UPDATED_BY",    "DELETED_TIME",
                                              "DELETED_BY",   "LAST_LOGIN"};
    }
    void columns()
    {
        QFETCH(QString, table);
        QFETCH(QStringList, columns);
        TFixture f;
        QVERIFY2(f.Db.Open(f.Dm), qPrintable(f.Db.Error()));
        QSet<QString> present;
        // TRIM removes the blank padding Firebird keeps in the fixed-width RDB$FIELD_NAME; the
        // table name must match as stored, in upper case.
        f.Dm.Sql().Select({"SELECT TRIM(RDB$FIELD_NAME) AS NAME FROM RDB$RELATION_FIELDS",
                           "WHERE RDB$RELATION_NAME = :table_"},
                          {{"table_", table}},
                          [&](const TSqlRow &ARow) { present.insert(ARow.Str("NAME")); });
        // An empty set means no such table, so the failure names the table rather than a column.
        QVERIFY2(!present.isEmpty(), qPrintable(table));
        for (const QString &column : columns)
            QVERIFY2(present.contains(column), qPrintable(table + "." + column));
    }

    // A row inserted without the column gets 0, not NULL: the statements do arithmetic on it and
    // compare it with 0.
    void defaults_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::newRow("CLIENTS.SUMMA") << "CLIENTS"
                                       << "SUMMA";
        QTest::newRow("CLIENTS.IS_DELETED") << "CLIENTS"
                                            << "IS_DELETED";
        QTest::newRow("USERS.IS_DELETED") << "USERS"
                                          << "IS_DELETED";
        QTest::newRow("CLIENT_SERVICE.COUNT_USED") << "CLIENT_SERVICE"
                                                   << "COUNT_USED";
    }
    void defaults()
    {
        QFETCH(QString, table);
        QFETCH(QString, column);
        TFixture f;
        QVERIFY2(f.Db.Open(f.Dm), qPrintable(f.Db.Error()));
        // Only COMMENTS and the returned ID are named, so every table in the rows must have both,
        // and the checked column takes its default.
        const int id = f.Dm.Sql().InsertReturningId(
            {"INSERT INTO " + table + " (COMMENTS) VALUES (:comments_) RETURNING ID"},
            {{"comments_", QStringLiteral("без значений")}});
        bool isNull = true;
        QVariant value;
        f.Dm.Sql().Select({"SELECT " + column + " AS V FROM " + table + " WHERE ID = :id_"},
                          {{"id_", id}}, [&](const TSqlRow &ARow) {
                              isNull = ARow.IsNull("V");
                              value = ARow.Value("V");
                          });
        QVERIFY(!isNull);
        QCOMPARE(value.toDouble(), 0.0);
    }

    // The columns the clients list searches ignore letter case, Russian included.
    void searchIgnoresCase_data()
    {
        // In each row, stored and probe differ only in letter case.
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("probe");
        QTest::newRow("LAST_NAME") << "LAST_NAME"
                                   << "Иванов"
                                   << "иванов";
        QTest::newRow("LAST_NAME Ё") << "LAST_NAME"
                                     << "Ёлкин"
                                     << "ёЛКИН";
        QTest::newRow("FIRST_NAME") << "FIRST_NAME"
                                    << "Алёна"
                                    << "АЛЁНА";
        QTest::newRow("MIDDLE_NAME") << "MIDDLE_NAME"
                                     << "Петровна"
                                     << "петровна";
        QTest::newRow("PHONE") << "PHONE"
                               << "+7 (900) 111-22-33 доб. Ж"
                               << "+7 (900) 111-22-33 доб. ж";
        QTest::newRow("EMAIL") << "EMAIL"
                               << "Ivanov@Mail.RU"
                               << "ivanov@mail.ru";
        QTest::newRow("ADDRESS") << "ADDRESS"
                                 << "г. Москва, ул. Лесная"
                                 << "Г. МОСКВА, УЛ. ЛЕСНАЯ";
        QTest::newRow("PASSPORT_NUMBER") << "PASSPORT_NUMBER"
                                         << "45 АБ 123456"
                                         << "45 аб 123456";
        QTest::newRow("COMMENTS") << "COMMENTS"
                                  << "Постоянный Клиент"
                                  << "постоянный клиент";
    }
    void searchIgnoresCase()
    {
        QFETCH(QString, column);
        QFETCH(QString, stored);
        QFETCH(QString, probe);
        TFixture f;
        QVERIFY2(f.Db.Open(f.Dm), qPrintable(f.Db.Error()));
        // A second, different row, so a count of 1 shows the match picks the right row and not
        // every row.
        f.Dm.Sql().Exec({"INSERT INTO CLIENTS (" + column + ") VALUES (:v_)"}, {{"v_", stored}});
        f.Dm.Sql().Exec({"INSERT INTO CLIENTS (" + column + ") VALUES (:v_)"},
                        {{"v_", QStringLiteral("Другое")}});
        // Drops the first and last characters, e.g. иванов becomes ванов and ёЛКИН becomes ЛКИ, so
        // LIKE and CONTAINING are tried on an inner fragment.
        const QString part = probe.mid(1, probe.size() - 2);
        // Plain equality must ignore case too, which only the column's collation can provide.
        QCOMPARE(Count(f.Dm, {"SELECT COUNT(*) AS N FROM CLIENTS WHERE " + column + " = :v_"},
                       {{"v_", probe}}),
                 1);
        // A LIKE pattern with % on both sides of the fragment.
        QCOMPARE(Count(f.Dm, {"SELECT COUNT(*) AS N FROM CLIENTS WHERE " + column + " LIKE :v_"},
                       {{"v_", "%" + part + "%"}}),
                 1);
        // CONTAINING with the bare fragment.
        QCOMPARE(Count(f.Dm,
                       {"SELECT COUNT(*) AS N FROM CLIENTS WHERE " + column + " CONTAINING :v_"},
                       {{"v_", part}}),
                 1);
    }

    void loginIsExact()
    {
        TFixture f;
        QVERIFY2(f.Db.Open(f.Dm), qPrintable(f.Db.Error()));
        // Only the login is set; the test needs no other user column.
        f.Dm.Sql().Exec({"INSERT INTO USERS (LOGIN) VALUES (:login_)"},
                        {{"login_", QStringLiteral("Админ")}});
        const QStringList count{"SELECT COUNT(*) AS N FROM USERS WHERE LOGIN = :login_"};
        // Only the exact spelling matches; changing the letter case finds nothing.
        QCOMPARE(Count(f.Dm, count, {{"login_", QStringLiteral("Админ")}}), 1);
        QCOMPARE(Count(f.Dm, count, {{"login_", QStringLiteral("админ")}}), 0);
        QCOMPARE(Count(f.Dm, count, {{"login_", QStringLiteral("АДМИН")}}), 0);
    }

    void namesSortInRussianOrder()
    {
        TFixture f;
        QVERIFY2(f.Db.Open(f.Dm), qPrintable(f.Db.Error()));
        // The expected order mixes upper and lower case and places Е before Ё before Ж, as in the
        // Russian alphabet.
        const QStringList expected{"Абрамов", "агапов", "борисов",  "Егоров",
                                   "Ёлкин",   "жуков",  "Журавлёв", "Ясенев"};
        // Inserted in code-point order, which is not the Russian one.
        QStringList shuffled = expected;
        // std::sort compares UTF-16 code units, which puts Ёлкин first, every capitalised name
        // before every lower-case one, and so gives an insertion order that differs from the
        // expected one.
        std::sort(shuffled.begin(), shuffled.end());
        for (const QString &name : shuffled)
            AddClient(f.Dm, name);
        QStringList sorted;
        // The order comes from the LAST_NAME column's collation.
        f.Dm.Sql().Select({"SELECT LAST_NAME FROM CLIENTS ORDER BY LAST_NAME"}, {},
                          [&](const TSqlRow &ARow) { sorted << ARow.Str("LAST_NAME"); });
        QCOMPARE(sorted, expected);
    }

    void schemaVersionIsCurrent()
    {
        TFixture f;
        QVERIFY2(f.Db.Open(f.Dm), qPrintable(f.Db.Error()));
        QStringList values;
        // A single OPTIONS row named DB_VERSION is expected.
        f.Dm.Sql().Select({"SELECT \"VAL\" FROM OPTIONS WHERE \"NAME\" = :name_"},
                          {{"name_", QStringLiteral("DB_VERSION")}},
                          [&](const TSqlRow &ARow) { values << ARow.Str("VAL"); });
        // The version is stored as text equal to TSchemaMigration::CurrentVersion.
        QCOMPARE(values, QStringList{QString::number(TSchemaMigration::CurrentVersion)});
    }

    // The end of validity that the database gives a purchase row left without one.
    void stopTime_data()
    {
        // With packet set, the row is bought from PACKETS instead of SERVICES.
        QTest::addColumn<bool>("packet");
        QTest::addColumn<int>("period");
        QTest::addColumn<int>("periodType");
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<QDateTime>("explicitStop");
        QTest::addColumn<QDateTime>("expected");
        // The 31st of a month with milliseconds, so month steps must clamp to a shorter month and
        // the time of day must carry over unchanged.
        const QDateTime start(QDate(2024, 1, 31), QTime(10, 15, 30, 250));
        const QDateTime none;
        // Minutes and hours are the length of a session: bought in the morning, still there in
        // the afternoon.
        QTest::newRow("1 minutes") << false << 90 << 1 << start << none << none;
        QTest::newRow("2 hours") << false << 3 << 2 << start << none << none;
        QTest::newRow("packet, 45 minutes") << true << 45 << 1 << start << none << none;
        // 10 days is exactly addDays(10); 2 weeks is addDays(14).
        QTest::newRow("3 days") << false << 10 << 3 << start << none << start.addDays(10);
        QTest::newRow("4 weeks") << false << 2 << 4 << start << none << start.addDays(14);
        // One month from the 31st lands on the last day of the shorter month, the 29th in this
        // leap year, at the same time of day.
        QTest::newRow("5 months, to the month's end")
            << false << 1 << 5 << start << none << QDateTime(QDate(2024, 2, 29), start.time());
        QTest::newRow("6 years") << false << 2 << 6 << start << none << start.addYears(2);
        QTest::newRow("packet, 1 week") << true << 1 << 4 << start << none << start.addDays(7);
        QTest::newRow("packet, 3 months") << true << 3 << 5 << start << none << start.addMonths(3);
        // Unit 0, an unknown unit 9, unit -1, or a period of zero or less all leave STOP_TIME
        // NULL.
        QTest::newRow("0 once") << false << 1 << 0 << start << none << none;
        QTest::newRow("9 unknown") << false << 1 << 9 << start << none << none;
        QTest::newRow("-1 no unit") << false << 1 << -1 << start << none << none;
        QTest::newRow("period 0") << false << 0 << 5 << start << none << none;
        QTest::newRow("period negative") << false << -2 << 3 << start << none << none;
        QTest::newRow("packet, period 0") << true << 0 << 5 << start << none << none;
        // A stop given with the row is kept, not recomputed from the period.
        QTest::newRow("explicit stop kept")
            << false << 1 << 5 << start << QDateTime(QDate(2030, 1, 1), QTime(12, 0))
            << QDateTime(QDate(2030, 1, 1), QTime(12, 0));
        // Without a start there is nothing to count from, so no stop is set.
        QTest::newRow("no start") << false << 1 << 5 << none << none << none;
    }
    void stopTime()
    {
        QFETCH(bool, packet);
        QFETCH(int, period);
        QFETCH(int, periodType);
        QFETCH(QDateTime, start);
        QFETCH(QDateTime, explicitStop);
        QFETCH(QDateTime, expected);
        TFixture f;
        QVERIFY2(f.Db.Open(f.Dm), qPrintable(f.Db.Error()));
        const TSqlRunner &sql = f.Dm.Sql();
        // The item goes to PACKETS or SERVICES, and the row's other id column gets 0 rather than
        // NULL.
        const QString table = packet ? "PACKETS" : "SERVICES";
        const int itemId = sql.InsertReturningId(
            {"INSERT INTO " + table + " (NAME, PERIOD, PERIOD_TYPE)",
             "VALUES (:name_, :period_, :type_) RETURNING ID"},
            {{"name_", QStringLiteral("Абонемент")}, {"period_", period}, {"type_", periodType}});
        // ID_CLIENT is a literal 1; this test adds no client row.
        const int rowId = sql.InsertReturningId(
            {"INSERT INTO CLIENT_SERVICE (ID_CLIENT, ID_SERVICE, ID_PACKET, START_TIME, STOP_TIME)",
             "VALUES (1, :serviceId_, :packetId_, :start_, :stop_) RETURNING ID"},
            {{"serviceId_", packet ? 0 : itemId},
             {"packetId_", packet ? itemId : 0},
             {"start_",
              start.isValid() ? QVariant(start) : QVariant(QMetaType::fromType<QDateTime>())},
             {"stop_", explicitStop.isValid() ? QVariant(explicitStop)
                                              : QVariant(QMetaType::fromType<QDateTime>())}});
        // A NULL STOP_TIME must read back as an invalid QDateTime to equal the none rows.
        QDateTime stop;
        sql.Select({"SELECT STOP_TIME FROM CLIENT_SERVICE WHERE ID = :id_"}, {{"id_", rowId}},
                   [&](const TSqlRow &ARow) { stop = ARow.DateTime("STOP_TIME"); });
        QCOMPARE(stop, expected);
    }

    // A packet's service row ends with the packet purchase it belongs to, not by its own period.
    void packetServiceEndsWithThePacket_data()
    {
        QTest::addColumn<int>("packetPeriodType");
        QTest::addColumn<bool>("packetEnds");
        QTest::newRow("one-month packet") << 5 << true;
        QTest::newRow("packet by the hour") << 2 << false;
    }
    void packetServiceEndsWithThePacket()
    {
        QFETCH(int, packetPeriodType);
        QFETCH(bool, packetEnds);
        TFixture f;
        QVERIFY2(f.Db.Open(f.Dm), qPrintable(f.Db.Error()));
        const TSqlRunner &sql = f.Dm.Sql();
        const QDateTime start(QDate(2024, 1, 31), QTime(10, 15, 30, 250));
        // A 10-day service, so a stop computed from its own period would differ from the packet's.
        const int serviceId = sql.InsertReturningId(
            {"INSERT INTO SERVICES (NAME, PERIOD, PERIOD_TYPE) VALUES ('Бассейн', 10, 3)",
             "RETURNING ID"},
            {});
        // A packet of one unit of the row's period type.
        const int packetId = sql.InsertReturningId(
            {"INSERT INTO PACKETS (NAME, PERIOD, PERIOD_TYPE) VALUES ('Пакет', 1, :type_)",
             "RETURNING ID"},
            {{"type_", packetPeriodType}});
        const QStringList insert{
            "INSERT INTO CLIENT_SERVICE (ID_CLIENT, ID_SERVICE, ID_PACKET, START_TIME,",
            " ID_PACKET_PURCHASE)",
            "VALUES (1, :serviceId_, :packetId_, :start_, :link_) RETURNING ID"};
        // The packet purchase row, with a NULL link.
        const int packetRow
            = sql.InsertReturningId(insert, {{"serviceId_", 0},
                                             {"packetId_", packetId},
                                             {"start_", start},
                                             {"link_", QVariant(QMetaType::fromType<int>())}});
        // The service row links to the packet purchase through ID_PACKET_PURCHASE and has the same
        // start.
        const int serviceRow = sql.InsertReturningId(
            insert,
            {{"serviceId_", serviceId}, {"packetId_", 0}, {"start_", start}, {"link_", packetRow}});
        QHash<int, QDateTime> stops;
        sql.Select({"SELECT ID, STOP_TIME FROM CLIENT_SERVICE"}, {}, [&](const TSqlRow &ARow) {
            stops.insert(ARow.Int("ID"), ARow.DateTime("STOP_TIME"));
        });
        // The month packet ends on the clamped 29th; the hourly one has no stop, since hours are
        // session lengths.
        QCOMPARE(stops.value(packetRow),
                 packetEnds ? QDateTime(QDate(2024, 2, 29), start.time()) : QDateTime());
        // The service row takes the packet row's stop, NULL included, instead of its own 10 days.
        QCOMPARE(stops.value(serviceRow), stops.value(packetRow));
    }

    // The last visit and the open-visit count on CLIENTS follow every change of the visits.
    void visitFiguresFollowTheVisits()
    {
        TFixture f;
        QVERIFY2(f.Db.Open(f.Dm), qPrintable(f.Db.Error()));
        const TSqlRunner &sql = f.Dm.Sql();
        const int client = AddClient(f.Dm, QStringLiteral("Гостев"));
        const int other = AddClient(f.Dm, QStringLiteral("Соседов"));
        // Both times carry milliseconds, so the copied figures must keep them.
        const QDateTime late(QDate(2025, 3, 10), QTime(18, 30, 0, 125));
        const QDateTime early(QDate(2025, 3, 9), QTime(9, 0, 0, 500));
        // :in_ is bound to both IN_TIME and CREATED_TIME, so each visit's creation time equals its
        // check-in.
        const QStringList insert{
            "INSERT INTO CLIENT_ACTION (ID_CLIENT, ACTION_TYPE, IN_TIME, OUT_TIME, CREATED_TIME)",
            "VALUES (:clientId_, :type_, :in_, :out_, :in_) RETURNING ID"};
        // A typed null, so OUT_TIME gets NULL and the visit stays open.
        const QVariant open(QMetaType::fromType<QDateTime>());

        const int lateId = sql.InsertReturningId(
            insert, {{"clientId_", client}, {"type_", 1}, {"in_", late}, {"out_", open}});
        // An older visit entered afterwards does not become the last one.
        const int earlyId = sql.InsertReturningId(
            insert,
            {{"clientId_", client}, {"type_", 1}, {"in_", early}, {"out_", early.addSecs(3600)}});
        // Another kind of action counts for nothing.
        sql.InsertReturningId(
            insert,
            {{"clientId_", client}, {"type_", 2}, {"in_", late.addSecs(60)}, {"out_", open}});
        // The late visit is the last. Open is 1 because the type-2 row, although it has no exit
        // time, is not counted.
        TVisitState state = VisitState(f.Dm, client);
        QCOMPARE(state.LastCreated, late);
        QCOMPARE(state.LastTime, late);
        QCOMPARE(state.Open, 1);

        // Closing the late visit drops Open to 0 and leaves it as the last visit.
        sql.Exec({"UPDATE CLIENT_ACTION SET OUT_TIME = :out_ WHERE ID = :id_"},
                 {{"out_", late.addSecs(7200)}, {"id_", lateId}});
        state = VisitState(f.Dm, client);
        QCOMPARE(state.LastCreated, late);
        QCOMPARE(state.Open, 0);

        // Deleting the last visit makes the next-latest one, the early visit, the last.
        sql.Exec({"DELETE FROM CLIENT_ACTION WHERE ID = :id_"}, {{"id_", lateId}});
        state = VisitState(f.Dm, client);
        QCOMPARE(state.LastCreated, early);
        QCOMPARE(state.LastTime, early);
        QCOMPARE(state.Open, 0);

        // A visit moved to another client leaves both clients right.
        sql.Exec({"UPDATE CLIENT_ACTION SET ID_CLIENT = :to_, OUT_TIME = NULL WHERE ID = :id_"},
                 {{"to_", other}, {"id_", earlyId}});
        // The first client has no visits left, so its last visit reads as NULL.
        state = VisitState(f.Dm, client);
        QVERIFY(!state.LastCreated.isValid());
        QCOMPARE(state.Open, 0);
        // The moved visit had its exit cleared, so the receiving client gains both the last visit
        // and one open visit.
        state = VisitState(f.Dm, other);
        QCOMPARE(state.LastCreated, early);
        QCOMPARE(state.Open, 1);
    }

    // Who is inside the club and its rooms follows every change of the visits and of their
    // service rows: one row per open visit, one per service row of an open visit.
    void presenceFollowsTheVisits_data()
    {
        // The fixture: Анна inside since 09:00 (visit "open") with the gym service (row "gym"),
        // Борис gone (visit "closed") after the pool (row "pool"). A change is a list of
        // statements; a row the change makes is shown with "+" for its Id.
        QTest::addColumn<QStringList>("change");
        QTest::addColumn<QStringList>("club");  // visit, client, check-in, last name, balance
        QTest::addColumn<QStringList>("rooms"); // service row, visit, client, room, service
        // A client's default balance shows as 0.00 through the cast in the query below.
        const QStringList inside{"open Анна 09:00 Анна 0.00"};
        const QStringList gym{"gym open Анна Зал Тренажёры"};
        // No statement: the fixture's own state.
        QTest::newRow("checked in") << QStringList() << inside << gym;
        QTest::newRow("service added")
            << QStringList{"INSERT INTO CLIENT_ACTION_SERVICE (ID_CLIENT, ID_SERVICE, ID_ACTION,"
                           " ID_ROOM) VALUES (:anna_, :swim_, :open_, :pool_)"}
            << inside << QStringList{"gym open Анна Зал Тренажёры", "+ open Анна Бассейн Плавание"};
        QTest::newRow("service without a room")
            << QStringList{"INSERT INTO CLIENT_ACTION_SERVICE (ID_CLIENT, ID_SERVICE, ID_ACTION)"
                           " VALUES (:anna_, :swim_, :open_)"}
            << inside << QStringList{"gym open Анна Зал Тренажёры", "+ open Анна - Плавание"};
        QTest::newRow("service changed")
            << QStringList{"UPDATE CLIENT_ACTION_SERVICE SET ID_SERVICE = :swim_, ID_ROOM = :pool_"
                           " WHERE ID = :gymRow_"}
            << inside << QStringList{"gym open Анна Бассейн Плавание"};
        // Changing only the service keeps the row's room.
        QTest::newRow("service replaced") << QStringList{"UPDATE CLIENT_ACTION_SERVICE SET "
                                                         "ID_SERVICE = :swim_ WHERE ID = :gymRow_"}
                                          << inside << QStringList{"gym open Анна Зал Плавание"};
        QTest::newRow("service taken out")
            << QStringList{"DELETE FROM CLIENT_ACTION_SERVICE WHERE ID = :gymRow_"} << inside
            << QStringList();
        // A service row added to a visit that already ended does not appear.
        QTest::newRow("service of a closed visit")
            << QStringList{"INSERT INTO CLIENT_ACTION_SERVICE (ID_CLIENT, ID_SERVICE, ID_ACTION,"
                           " ID_ROOM) VALUES (:boris_, :train_, :closed_, :gym_)"}
            << inside << gym;
        // Closing the only open visit empties both lists.
        QTest::newRow("checked out")
            << QStringList{"UPDATE CLIENT_ACTION SET OUT_TIME = :in_ WHERE ID = :open_"}
            << QStringList() << QStringList();
        // Reopening Борис's visit brings it back first, because the closed visit has the lower
        // ID_ACTION.
        QTest::newRow("exit taken back")
            << QStringList{"UPDATE CLIENT_ACTION SET OUT_TIME = NULL WHERE ID = :closed_"}
            << QStringList{"closed Борис 08:00 Борис 0.00", "open Анна 09:00 Анна 0.00"}
            << QStringList{"pool closed Борис Бассейн Плавание", "gym open Анна Зал Тренажёры"};
        // The check-in moves 30 minutes later, from 09:00 to 09:30.
        QTest::newRow("check-in corrected")
            << QStringList{"UPDATE CLIENT_ACTION SET IN_TIME = DATEADD(30 MINUTE TO IN_TIME)"
                           " WHERE ID = :open_"}
            << QStringList{"open Анна 09:30 Анна 0.00"} << gym;
        // A change to an unrelated column leaves both lists as they were.
        QTest::newRow("note written")
            << QStringList{"UPDATE CLIENT_ACTION SET COMMENTS = 'абонемент' WHERE ID = :open_"}
            << inside << gym;
        // Moving the visit to Борис moves its service row with it.
        QTest::newRow("visit of another client")
            << QStringList{"UPDATE CLIENT_ACTION SET ID_CLIENT = :boris_ WHERE ID = :open_"}
            << QStringList{"open Борис 09:00 Борис 0.00"}
            << QStringList{"gym open Борис Зал Тренажёры"};
        // The balance shows with two decimals: 1234.5 becomes 1234.50.
        QTest::newRow("balance changed")
            << QStringList{"UPDATE CLIENTS SET SUMMA = 1234.5 WHERE ID = :anna_"}
            << QStringList{"open Анна 09:00 Анна 1234.50"} << gym;
        // The client label comes from the id, and LAST_NAME from the current name.
        QTest::newRow("name changed in letter case")
            << QStringList{"UPDATE CLIENTS SET LAST_NAME = 'АННА' WHERE ID = :anna_"}
            << QStringList{"open Анна 09:00 АННА 0.00"} << gym;
        QTest::newRow("another client changed")
            << QStringList{"UPDATE CLIENTS SET SUMMA = 10, LAST_NAME = 'Бор' WHERE ID = :boris_"}
            << inside << gym;
        QTest::newRow("visit deleted") << QStringList{"DELETE FROM CLIENT_ACTION WHERE ID = :open_"}
                                       << QStringList() << QStringList();
        // One hour after 09:00, shown as 10:00; a visit without service rows appears only in the
        // club list.
        QTest::newRow("visit without services")
            << QStringList{"INSERT INTO CLIENT_ACTION (ID_CLIENT, ACTION_TYPE, IN_TIME,"
                           " CREATED_TIME) VALUES (:boris_, 1, DATEADD(1 HOUR TO :in_), :in_)"}
            << QStringList{"open Анна 09:00 Анна 0.00", "+ Борис 10:00 Борис 0.00"} << gym;
        // Type 2 is not a visit, so nothing changes.
        QTest::newRow("another kind of action")
            << QStringList{"INSERT INTO CLIENT_ACTION (ID_CLIENT, ACTION_TYPE, IN_TIME,"
                           " CREATED_TIME) VALUES (:boris_, 2, :in_, :in_)"}
            << inside << gym;
    }
    void presenceFollowsTheVisits()
    {
        QFETCH(QStringList, change);
        QFETCH(QStringList, club);
        QFETCH(QStringList, rooms);
        TFixture f;
        QVERIFY2(f.Db.Open(f.Dm), qPrintable(f.Db.Error()));
        const TSqlRunner &sql = f.Dm.Sql();
        // Maps from generated ids to labels, so the compared lines do not depend on id values.
        QHash<int, QString> clients, roomNames, services, visits, lines;
        const int anna = AddClient(f.Dm, QStringLiteral("Анна"));
        const int boris = AddClient(f.Dm, QStringLiteral("Борис"));
        clients = {{anna, "Анна"}, {boris, "Борис"}};
        // Inserts a row with only NAME set and returns its id.
        auto add = [&](const char *ATable, const QString &AName) {
            return sql.InsertReturningId({QStringLiteral("INSERT INTO %1 (NAME) VALUES (:name_)"
                                                         " RETURNING ID")
                                              .arg(QLatin1String(ATable))},
                                         {{"name_", AName}});
        };
        const int gymRoom = add("ROOMS", "Зал");
        const int poolRoom = add("ROOMS", "Бассейн");
        const int train = add("SERVICES", "Тренажёры");
        const int swim = add("SERVICES", "Плавание");
        roomNames = {{gymRoom, "Зал"}, {poolRoom, "Бассейн"}};
        services = {{train, "Тренажёры"}, {swim, "Плавание"}};
        const QDateTime in(QDate(2026, 3, 2), QTime(9, 0));
        const auto visit = [&](int AClient, const QDateTime &AIn, const QVariant &AOut) {
            return sql.InsertReturningId(
                {"INSERT INTO CLIENT_ACTION (ID_CLIENT, ACTION_TYPE, IN_TIME, OUT_TIME,",
                 " CREATED_TIME) VALUES (:c_, 1, :in_, :out_, :in_) RETURNING ID"},
                {{"c_", AClient}, {"in_", AIn}, {"out_", AOut}});
        };
        const auto line = [&](int AClient, int AService, int AVisit, int ARoom) {
            return sql.InsertReturningId(
                {"INSERT INTO CLIENT_ACTION_SERVICE (ID_CLIENT, ID_SERVICE, ID_ACTION, ID_ROOM)",
                 " VALUES (:c_, :s_, :a_, :r_) RETURNING ID"},
                {{"c_", AClient}, {"s_", AService}, {"a_", AVisit}, {"r_", ARoom}});
        };
        // Борис: from 08:00 to 08:30, with a pool row.
        const int closed = visit(boris, in.addSecs(-3600), in.addSecs(-1800));
        const int pool = line(boris, swim, closed, poolRoom);
        // Анна: in since 09:00 with no exit, with a gym row.
        const int open = visit(anna, in, QVariant(QMetaType::fromType<QDateTime>()));
        const int gym = line(anna, train, open, gymRoom);
        visits = {{open, "open"}, {closed, "closed"}};
        lines = {{gym, "gym"}, {pool, "pool"}};

        // Every placeholder a change may use; each statement gets only those its text names.
        const TSqlParams params{{"anna_", anna},     {"boris_", boris},   {"gym_", gymRoom},
                                {"pool_", poolRoom}, {"train_", train},   {"swim_", swim},
                                {"open_", open},     {"closed_", closed}, {"gymRow_", gym},
                                {"in_", in}};
        for (const QString &statement : change) {
            TSqlParams used;
            for (const auto &param : params) {
                // Matches the colon and name as a substring; :gym_ does not occur inside :gymRow_.
                if (statement.contains(QChar(':') + param.first))
                    used << param;
            }
            sql.Exec({statement}, used);
        }

        // NULL gives "-"; an id missing from the map gives "+".
        const auto name
            = [](const QHash<int, QString> &ANames, const TSqlRow &ARow, const char *AColumn) {
                  if (ARow.IsNull(AColumn))
                      return QStringLiteral("-");
                  return ANames.value(ARow.Int(AColumn), QStringLiteral("+"));
              };
        QStringList clubRows;
        // The cast gives the balance as the database itself formats it, for example 1234.50.
        sql.Select({"SELECT V.*, CAST(V.SUMMA AS VARCHAR(24)) AS BALANCE FROM CLUB_PRESENCE V",
                    "ORDER BY V.ID_ACTION"},
                   {}, [&](const TSqlRow &R) {
                       // Visit, client, check-in time, last name and balance, joined by spaces in
                       // the order of the club rows in the data.
                       clubRows << QStringList{name(visits, R, "ID_ACTION"),
                                               name(clients, R, "ID_CLIENT"),
                                               R.DateTime("IN_TIME").toString("hh:mm"),
                                               R.Str("LAST_NAME"), R.Str("BALANCE")}
                                       .join(' ');
                   });
        QCOMPARE(clubRows, club);
        QStringList roomRows;
        // Ordered by service row id: service row, visit, client, room and service.
        sql.Select(
            {"SELECT * FROM ROOM_PRESENCE ORDER BY ID_ACTION_SERVICE"}, {}, [&](const TSqlRow &R) {
                roomRows << QStringList{name(lines, R, "ID_ACTION_SERVICE"),
                                        name(visits, R, "ID_ACTION"), name(clients, R, "ID_CLIENT"),
                                        name(roomNames, R, "ID_ROOM"),
                                        name(services, R, "ID_SERVICE")}
                                .join(' ');
            });
        QCOMPARE(roomRows, rooms);
    }
};

TARVELION_TEST_GUILESS_MAIN(TestSchema)
#include "TestSchema.moc"
