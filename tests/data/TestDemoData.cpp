/*
 * Checks that the demo generator fills an empty test database with sample data that is consistent
 * across tables. initTestCase fills one shared database with Clients clients and opens FDm on it,
 * and every test slot then asks it counting queries through Scalar. Most checks count the rows
 * that break a rule and expect zero. sameSeedSameData and refusals make their own throwaway
 * databases. triggersAndIndicesBackOn inserts a visit into the shared database, so the checks
 * after it see that extra row.
 */
#include "TDModule.h"
#include "TDemoGenerator.h"
#include "TTestDatabase.h"
#include "TTestMain.h"

#include <QFile>
#include <QTest>

#include <memory>

// The sample data of "tarvelion-db demo": a small run must already be consistent in every way
// the program relies on.
class TestDemoData : public QObject
{
    Q_OBJECT

private:
    // Size of the shared load and the base of every proportional bound below (Clients / 4 = 50,
    // Clients / 10 = 20, 27 * Clients = 5400). The progress text checked in initTestCase also
    // names 200, so changing this needs that string changed too.
    static constexpr int Clients = 200;

    // Owns the shared test database; it is created and filled once in initTestCase and lives until
    // cleanupTestCase.
    std::unique_ptr<TTestDatabase> FDb;
    // Connection to FDb used by Scalar and the insert in triggersAndIndicesBackOn; it is opened
    // only after the fill has finished.
    std::unique_ptr<TDModule> FDm;

    // Runs a query expected to yield one row with an integer column N and returns that value. If
    // the query returns no row, the result stays -1; with several rows, the last one wins.
    int Scalar(const QStringList &ALines) const
    {
        int n = -1;
        FDm->Sql().Select(ALines, {}, [&](const TSqlRow &ARow) { n = ARow.Int("N"); });
        return n;
    }

    // Reads one line per client, in ID order, with the names, phone, deposit as money text and
    // visit count joined by '|', so two databases can be compared line by line. It opens its own
    // module on APath and returns an empty list if that fails.
    static QStringList Fingerprint(const QString &APath)
    {
        TDModule dm;
        QStringList rows;
        if (!dm.OpenDatabase(APath))
            return rows;
        dm.Sql().Select(
            {"SELECT C.LAST_NAME, C.FIRST_NAME, C.MIDDLE_NAME, C.PHONE, C.SUMMA, "
                 + TSqlRunner::MoneyColumn("C.SUMMA") + ",",
             " (SELECT COUNT(*) FROM CLIENT_ACTION A WHERE A.ID_CLIENT = C.ID) AS VISITS",
             "FROM CLIENTS C ORDER BY C.ID"},
            {}, [&](const TSqlRow &ARow) {
                // Money goes through ToString so both sides are compared in the same textual form
                // rather than as raw column values.
                rows << QStringList{ARow.Str("LAST_NAME"),
                                    ARow.Str("FIRST_NAME"),
                                    ARow.Str("MIDDLE_NAME"),
                                    ARow.Str("PHONE"),
                                    ARow.Money("SUMMA").ToString(),
                                    QString::number(ARow.Int("VISITS"))}
                            .join('|');
            });
        return rows;
    }

private slots:
    // Fills the shared database before any module connects to it, then opens FDm; a failure at any
    // step stops the whole test case.
    void initTestCase()
    {
        FDb = std::make_unique<TTestDatabase>();
        QVERIFY2(FDb->IsValid(), qPrintable(FDb->Error()));
        TDemoOptions options;
        options.Clients = Clients;
        QStringList progress;
        // Collects every progress message so the run can be checked for the final client step.
        options.Progress = [&](const QString &AText) {
            progress << AText;
        };
        QString error;
        QVERIFY2(FillDemoDatabase(FDb->Path(), options, &error), qPrintable(error));
        // The exact text must appear; it only matches a run of 200 clients, the value of Clients.
        QVERIFY(progress.contains(QStringLiteral("клиенты: 200 из 200")));
        FDm = std::make_unique<TDModule>();
        QVERIFY(FDb->Open(*FDm));
    }

    // Releases the connection before the database object, in the reverse order of creation.
    void cleanupTestCase()
    {
        FDm.reset();
        FDb.reset();
    }

    // Fixed catalogue shape: five rooms, at least 20 services, every period type from 0 to 6 used,
    // and services both with and without a use count, plus some sold only in packets.
    void catalogue()
    {
        QCOMPARE(Scalar({"SELECT COUNT(*) AS N FROM ROOMS"}), 5);
        QVERIFY(Scalar({"SELECT COUNT(*) AS N FROM SERVICES"}) >= 20);
        // COUNT(DISTINCT) of 7 within the range 0..6 means each of the seven values occurs at
        // least once.
        QCOMPARE(Scalar({"SELECT COUNT(DISTINCT PERIOD_TYPE) AS N FROM SERVICES",
                         "WHERE PERIOD_TYPE BETWEEN 0 AND 6"}),
                 7);
        QVERIFY(Scalar({"SELECT COUNT(*) AS N FROM SERVICES WHERE COUNT_INIT = 0"}) > 0);
        QVERIFY(Scalar({"SELECT COUNT(*) AS N FROM SERVICES WHERE COUNT_INIT > 0"}) > 0);
        QVERIFY(Scalar({"SELECT COUNT(*) AS N FROM SERVICES WHERE IN_PACKET_ONLY = 1"}) > 0);
        QVERIFY(Scalar({"SELECT COUNT(*) AS N FROM PACKETS"}) >= 6);
        // Every packet holds 2 to 4 services of the catalogue.
        QCOMPARE(Scalar({"SELECT COUNT(*) AS N FROM PACKETS P WHERE (SELECT COUNT(*)",
                         " FROM PACKET_SERVICES L JOIN SERVICES S ON S.ID = L.ID_SERVICE",
                         " WHERE L.ID_PACKET = P.ID) NOT BETWEEN 2 AND 4"}),
                 0);
    }

    // Every generated client exists and none is marked deleted.
    void clients()
    {
        QCOMPARE(Scalar({"SELECT COUNT(*) AS N FROM CLIENTS"}), Clients);
        QCOMPARE(Scalar({"SELECT COUNT(*) AS N FROM CLIENTS WHERE IS_DELETED = 0"}), Clients);
        // Names in the form of the client's gender.
        QCOMPARE(Scalar({"SELECT COUNT(*) AS N FROM CLIENTS WHERE GENDER = 1",
                         " AND MIDDLE_NAME NOT LIKE '%ич'"}),
                 0);
        // GENDER 2 must have a middle name ending in 'на', as GENDER 1 must end in 'ич'.
        QCOMPARE(Scalar({"SELECT COUNT(*) AS N FROM CLIENTS WHERE GENDER = 2",
                         " AND MIDDLE_NAME NOT LIKE '%на'"}),
                 0);
        // Gender must be 1 or 2, and the name and phone fields must not be empty.
        QCOMPARE(Scalar({"SELECT COUNT(*) AS N FROM CLIENTS WHERE GENDER NOT IN (1, 2)",
                         " OR LAST_NAME = '' OR FIRST_NAME = '' OR PHONE = ''"}),
                 0);
        // No text padded with blanks.
        QCOMPARE(
            Scalar({"SELECT COUNT(*) AS N FROM CLIENTS WHERE",
                    " CHAR_LENGTH(LAST_NAME || FIRST_NAME || MIDDLE_NAME || EMAIL || ADDRESS",
                    "  || PASSPORT_ISSUE || COMMENTS) <> CHAR_LENGTH(TRIM(LAST_NAME)",
                    "  || TRIM(FIRST_NAME) || TRIM(MIDDLE_NAME) || TRIM(EMAIL) || TRIM(ADDRESS)",
                    "  || TRIM(PASSPORT_ISSUE) || TRIM(COMMENTS))"}),
            0);
        // Some clients, but fewer than 50, carry this birthday value; likewise inactive clients
        // below.
        const int withoutBirthday
            = Scalar({"SELECT COUNT(*) AS N FROM CLIENTS WHERE BIRTHDAY = DATE '1900-01-01'"});
        QVERIFY(withoutBirthday > 0 && withoutBirthday < Clients / 4);
        const int inactive = Scalar({"SELECT COUNT(*) AS N FROM CLIENTS WHERE IS_ACTIVE = 0"});
        QVERIFY(inactive > 0 && inactive < Clients / 4);
        // More than half of the clients (over 100) have a passport number.
        QVERIFY(Scalar({"SELECT COUNT(*) AS N FROM CLIENTS WHERE PASSPORT_NUMBER <> ''"})
                > Clients / 2);
    }

    // The deposit is what was paid in less what the purchases charged. A packet charges its
    // own price once; the service rows bought with it (same client and start) are information.
    void balancesAddUp()
    {
        // Only packet rows and rows not bought with a packet are charged. A service row is skipped
        // when a packet row of the same client has the same START_TIME. Example: paid 1000, a
        // packet row of 600 and two service rows at its start leave 1000 - 600 = 400. COALESCE
        // makes a client with no payments or purchases count as 0.
        QCOMPARE(
            Scalar({"SELECT COUNT(*) AS N FROM CLIENTS C WHERE C.SUMMA <>",
                    " COALESCE((SELECT SUM(P.SUMMA) FROM PAYMENTS P WHERE P.ID_CLIENT = C.ID), 0)",
                    " - COALESCE((SELECT SUM(S.SUMMA) FROM CLIENT_SERVICE S",
                    "   WHERE S.ID_CLIENT = C.ID AND (S.ID_PACKET > 0 OR NOT EXISTS (",
                    "     SELECT 1 FROM CLIENT_SERVICE K WHERE K.ID_CLIENT = S.ID_CLIENT",
                    "     AND K.ID_PACKET > 0 AND K.START_TIME = S.START_TIME))), 0)"}),
            0);
        // A few negative deposits are allowed, but fewer than 20.
        QVERIFY(Scalar({"SELECT COUNT(*) AS N FROM CLIENTS WHERE SUMMA < 0"}) < Clients / 10);
        // Every client bought something; packet rows carry no service and no count.
        QCOMPARE(Scalar({"SELECT COUNT(*) AS N FROM CLIENTS C WHERE NOT EXISTS",
                         " (SELECT 1 FROM CLIENT_SERVICE S WHERE S.ID_CLIENT = C.ID)"}),
                 0);
        // Packet rows mark the packet in ID_PACKET and leave ID_SERVICE at 0 and COUNT_INIT NULL.
        QVERIFY(Scalar({"SELECT COUNT(*) AS N FROM CLIENT_SERVICE WHERE ID_PACKET > 0"}) > 0);
        QCOMPARE(Scalar({"SELECT COUNT(*) AS N FROM CLIENT_SERVICE WHERE ID_PACKET > 0",
                         " AND (ID_SERVICE <> 0 OR COUNT_INIT IS NOT NULL)"}),
                 0);
        // Plain service rows need a real service and a use count. COUNT_INIT 0 has no use limit,
        // so only a positive COUNT_INIT caps COUNT_USED.
        QCOMPARE(Scalar({"SELECT COUNT(*) AS N FROM CLIENT_SERVICE WHERE ID_PACKET = 0",
                         " AND (ID_SERVICE <= 0 OR COUNT_INIT IS NULL OR COUNT_USED < 0",
                         "      OR (COUNT_INIT > 0 AND COUNT_USED > COUNT_INIT))"}),
                 0);
        // Minutes and hours give no end.
        QVERIFY(Scalar({"SELECT COUNT(*) AS N FROM CLIENT_SERVICE S JOIN SERVICES V",
                        " ON V.ID = S.ID_SERVICE WHERE V.PERIOD_TYPE IN (1, 2)"})
                > 0);
        // A minute or hour service may carry a stop time only when it came with a packet purchase.
        QCOMPARE(Scalar({"SELECT COUNT(*) AS N FROM CLIENT_SERVICE S JOIN SERVICES V",
                         " ON V.ID = S.ID_SERVICE WHERE V.PERIOD_TYPE IN (1, 2)",
                         " AND S.STOP_TIME IS NOT NULL AND S.ID_PACKET_PURCHASE IS NULL"}),
                 0);
        // A packet's services: linked to the packet's row of the same client, with the
        // catalogue's uses and the packet's end.
        const int packetServices = Scalar(
            {"SELECT COUNT(*) AS N FROM CLIENT_SERVICE WHERE ID_PACKET_PURCHASE IS NOT NULL"});
        // Each row linked to a packet purchase must pass every join condition, or the two counts
        // differ. Its service must be listed for that packet, its client and stop time must match
        // the packet row, and its count must equal the catalogue's. Because '=' never matches
        // NULL, a linked row needs a stop time equal to the packet's, not just both empty.
        QCOMPARE(
            packetServices,
            Scalar({"SELECT COUNT(*) AS N FROM CLIENT_SERVICE S",
                    " JOIN CLIENT_SERVICE P ON P.ID = S.ID_PACKET_PURCHASE",
                    " JOIN PACKET_SERVICES PS ON PS.ID_PACKET = P.ID_PACKET",
                    "  AND PS.ID_SERVICE = S.ID_SERVICE", " JOIN SERVICES V ON V.ID = S.ID_SERVICE",
                    " WHERE P.ID_CLIENT = S.ID_CLIENT AND P.ID_SERVICE = 0",
                    "  AND S.COUNT_INIT = V.COUNT_INIT AND S.STOP_TIME = P.STOP_TIME"}));
        // Guards against both counts being zero, which would make the comparison above pass
        // vacuously.
        QVERIFY(packetServices > 0);
        QVERIFY(Scalar({"SELECT COUNT(*) AS N FROM CLIENT_SERVICE",
                        " WHERE ID_PACKET_PURCHASE IS NOT NULL AND COUNT_INIT > 0"})
                > 0);
    }

    void visits()
    {
        // About 30 visits per client: with 200 clients the total must lie between 5400 and 6600.
        // The number is printed on failure.
        const int total = Scalar({"SELECT COUNT(*) AS N FROM CLIENT_ACTION"});
        QVERIFY2(total >= 27 * Clients && total <= 33 * Clients,
                 qPrintable(QString::number(total)));
        // Every generated action is a check-in whose creation time equals its entry time.
        QCOMPARE(Scalar({"SELECT COUNT(*) AS N FROM CLIENT_ACTION WHERE ACTION_TYPE <> 1",
                         " OR CREATED_TIME <> IN_TIME"}),
                 0);
        // Closed visits last one to three hours, all of them before today.
        QCOMPARE(Scalar({"SELECT COUNT(*) AS N FROM CLIENT_ACTION WHERE OUT_TIME IS NOT NULL AND (",
                         " DATEDIFF(MINUTE FROM IN_TIME TO OUT_TIME) NOT BETWEEN 60 AND 180",
                         " OR IN_TIME >= CURRENT_DATE OR IN_TIME < CURRENT_DATE - 800)"}),
                 0);
        // About 3 clients in 100 are inside now: one open visit each, today.
        const int open = Scalar({"SELECT COUNT(*) AS N FROM CLIENT_ACTION WHERE OUT_TIME IS NULL"});
        // Open visits must number between 1 and 20, which holds the rate near 3 in 100.
        QVERIFY2(open >= 1 && open <= Clients / 10, qPrintable(QString::number(open)));
        // An open visit started today and not later than the current local time.
        QCOMPARE(Scalar({"SELECT COUNT(*) AS N FROM CLIENT_ACTION WHERE OUT_TIME IS NULL",
                         " AND (IN_TIME < CURRENT_DATE OR IN_TIME > LOCALTIMESTAMP)"}),
                 0);
        // No client has more than one open visit.
        QCOMPARE(Scalar({"SELECT COUNT(*) AS N FROM (SELECT ID_CLIENT FROM CLIENT_ACTION",
                         " WHERE OUT_TIME IS NULL GROUP BY ID_CLIENT HAVING COUNT(*) > 1)"}),
                 0);
        // A client's visits never share a moment: the program finds a visit by it.
        QCOMPARE(
            Scalar({"SELECT COUNT(*) AS N FROM (SELECT ID_CLIENT, CREATED_TIME",
                    " FROM CLIENT_ACTION GROUP BY ID_CLIENT, CREATED_TIME HAVING COUNT(*) > 1)"}),
            0);
        // One or two services per visit, each one the client bought.
        QCOMPARE(Scalar({"SELECT COUNT(*) AS N FROM CLIENT_ACTION A WHERE (SELECT COUNT(*)",
                         " FROM CLIENT_ACTION_SERVICE S WHERE S.ID_ACTION = A.ID) NOT IN (1, 2)"}),
                 0);
        // A visit's service line must name a service the same client bought at some point.
        QCOMPARE(Scalar({"SELECT COUNT(*) AS N FROM CLIENT_ACTION_SERVICE V WHERE NOT EXISTS (",
                         " SELECT 1 FROM CLIENT_SERVICE S WHERE S.ID_CLIENT = V.ID_CLIENT",
                         " AND S.ID_SERVICE = V.ID_SERVICE)"}),
                 0);
        // Each service line copies its visit's client, and its CREATED_TIME equals the visit's
        // entry time.
        QCOMPARE(Scalar({"SELECT COUNT(*) AS N FROM CLIENT_ACTION_SERVICE V",
                         " JOIN CLIENT_ACTION A ON A.ID = V.ID_ACTION",
                         " WHERE V.ID_CLIENT <> A.ID_CLIENT OR V.CREATED_TIME <> A.IN_TIME"}),
                 0);
    }

    // Who is inside the club and its rooms, as the presence triggers keep it: exactly the open
    // visits with their clients' names and final balances, and their service rows.
    void presenceMatchesTheVisits()
    {
        // Open check-ins, the reference count for both presence tables.
        const int open = Scalar({"SELECT COUNT(*) AS N FROM CLIENT_ACTION",
                                 " WHERE OUT_TIME IS NULL AND ACTION_TYPE = 1"});
        QVERIFY(open > 0);
        // Matches each presence row to its open visit and client on every copied field. IS NOT
        // DISTINCT FROM lets a NULL middle name match NULL. Requiring both this count and the
        // table's total to equal open rules out missing and extra rows.
        QCOMPARE(Scalar({"SELECT COUNT(*) AS N FROM CLUB_PRESENCE V",
                         " JOIN CLIENT_ACTION A ON A.ID = V.ID_ACTION",
                         " JOIN CLIENTS C ON C.ID = A.ID_CLIENT",
                         " WHERE A.OUT_TIME IS NULL AND A.ACTION_TYPE = 1",
                         "  AND V.ID_CLIENT = C.ID AND V.IN_TIME = A.IN_TIME",
                         "  AND V.LAST_NAME = C.LAST_NAME AND V.FIRST_NAME = C.FIRST_NAME",
                         "  AND V.MIDDLE_NAME IS NOT DISTINCT FROM C.MIDDLE_NAME",
                         "  AND V.SUMMA = C.SUMMA"}),
                 open);
        QCOMPARE(Scalar({"SELECT COUNT(*) AS N FROM CLUB_PRESENCE"}), open);
        // Service lines of open visits, which ROOM_PRESENCE must mirror one to one.
        const int lines = Scalar({"SELECT COUNT(*) AS N FROM CLIENT_ACTION_SERVICE S",
                                  " JOIN CLIENT_ACTION A ON A.ID = S.ID_ACTION",
                                  " WHERE A.OUT_TIME IS NULL AND A.ACTION_TYPE = 1"});
        QCOMPARE(Scalar({"SELECT COUNT(*) AS N FROM ROOM_PRESENCE P",
                         " JOIN CLIENT_ACTION_SERVICE S ON S.ID = P.ID_ACTION_SERVICE",
                         " WHERE P.ID_ACTION = S.ID_ACTION AND P.ID_SERVICE = S.ID_SERVICE",
                         "  AND P.ID_ROOM = S.ID_ROOM AND P.ID_CLIENT = S.ID_CLIENT"}),
                 lines);
        QCOMPARE(Scalar({"SELECT COUNT(*) AS N FROM ROOM_PRESENCE"}), lines);
    }

    // The figures the visit triggers keep are what the triggers would have written.
    void visitFiguresMatchTheVisits()
    {
        // IS DISTINCT FROM treats NULL as a value. A client without check-ins must have NULL
        // last-visit fields, and OPEN_VISITS must be 0, not NULL, because COUNT(*) gives 0.
        QCOMPARE(
            Scalar({"SELECT COUNT(*) AS N FROM CLIENTS C WHERE",
                    " C.LAST_VISIT_CREATED IS DISTINCT FROM (SELECT MAX(A.CREATED_TIME)",
                    "   FROM CLIENT_ACTION A WHERE A.ID_CLIENT = C.ID AND A.ACTION_TYPE = 1)",
                    " OR C.LAST_VISIT_TIME IS DISTINCT FROM (SELECT FIRST 1 A.IN_TIME",
                    "   FROM CLIENT_ACTION A WHERE A.ID_CLIENT = C.ID AND A.ACTION_TYPE = 1",
                    "   ORDER BY A.CREATED_TIME DESC)",
                    " OR C.OPEN_VISITS IS DISTINCT FROM (SELECT COUNT(*) FROM CLIENT_ACTION A",
                    "   WHERE A.ID_CLIENT = C.ID AND A.ACTION_TYPE = 1 AND A.OUT_TIME IS NULL)"}),
            0);
    }

    // The overview's counters, whose triggers are off during the load, are made afresh after
    // it: check-ins per day and hour, each client's usable-until and the counts by its day.
    void overviewCountersMatchTheRows()
    {
        // Guards the FULL JOIN check against both sides being empty.
        QVERIFY(Scalar({"SELECT COUNT(*) AS N FROM VISIT_HOUR_COUNTS"}) > 0);
        // Recounts check-ins per date and hour and compares them with the stored counters. The
        // FULL JOIN leaves NULL on the side an hour is missing from, so an hour present in only
        // one source also counts as a mismatch.
        QCOMPARE(
            Scalar({"SELECT COUNT(*) AS N FROM",
                    " (SELECT CAST(IN_TIME AS DATE) AS D, EXTRACT(HOUR FROM IN_TIME) AS H,",
                    "   COUNT(*) AS N FROM CLIENT_ACTION WHERE ACTION_TYPE = 1 GROUP BY 1, 2) R",
                    " FULL JOIN (SELECT VISIT_DATE AS D, VISIT_HOUR AS H, SUM(CNT) AS N",
                    "   FROM VISIT_HOUR_COUNTS GROUP BY 1, 2) K ON K.D = R.D AND K.H = R.H",
                    " WHERE R.N IS DISTINCT FROM K.N"}),
            0);
        // USABLE_UNTIL must be the latest end among the client's non-packet rows of active
        // services that still have uses left and were not returned. A row with no stop time is
        // mapped to a timestamp beyond any real one, so it wins the MAX. A client with no such row
        // must have NULL.
        QCOMPARE(Scalar({"SELECT COUNT(*) AS N FROM CLIENTS C",
                         " WHERE C.USABLE_UNTIL IS DISTINCT FROM (SELECT",
                         "   MAX(COALESCE(CS.STOP_TIME, TIMESTAMP '3000-01-01 00:00:00'))",
                         "   FROM CLIENT_SERVICE CS JOIN SERVICES S ON S.ID = CS.ID_SERVICE",
                         "   WHERE CS.ID_CLIENT = C.ID AND CS.ID_PACKET = 0 AND S.IS_ACTIVE > 0",
                         "     AND (CS.COUNT_INIT = 0 OR CS.COUNT_INIT > CS.COUNT_USED)",
                         "     AND CS.RETURN_TIME IS NULL)"}),
                 0);
        const int usable = Scalar({"SELECT COUNT(*) AS N FROM CLIENTS",
                                   " WHERE USABLE_UNTIL IS NOT NULL AND IS_DELETED = 0"});
        QVERIFY(usable > 0);
        // The counts by end day must add up to exactly the live clients that have a usable-until.
        QCOMPARE(Scalar({"SELECT SUM(CNT) AS N FROM USABLE_END_COUNTS"}), usable);
    }

    // The load switches triggers and indices off; all of them are back on afterwards.
    void triggersAndIndicesBackOn()
    {
        // Only user objects count: a system flag of 0 or NULL. Any inactive flag means the load
        // did not switch that object back on.
        QCOMPARE(Scalar({"SELECT COUNT(*) AS N FROM RDB$TRIGGERS",
                         "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND RDB$TRIGGER_INACTIVE <> 0"}),
                 0);
        QCOMPARE(Scalar({"SELECT COUNT(*) AS N FROM RDB$INDICES",
                         "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND RDB$INDEX_INACTIVE <> 0"}),
                 0);
        // A check-in after the load still reaches the client's figures.
        const int clientId = Scalar({"SELECT MIN(ID) AS N FROM CLIENTS"});
        // One second ahead, so this creation time is later than every loaded one and becomes the
        // MAX that the trigger writes. Since QtTest runs the slots in declaration order, the
        // checks above do not see this row.
        const QDateTime now = QDateTime::currentDateTime().addSecs(1);
        // Inserts through the shared connection, so the row stays in the database for refusals.
        FDm->Sql().Exec(
            {"INSERT INTO CLIENT_ACTION (ID_CLIENT, ACTION_TYPE, IN_TIME, CREATED_TIME)",
             "VALUES (:clientId_, 1, :now_, :now_)"},
            {{"clientId_", clientId}, {"now_", now}});
        QDateTime last;
        FDm->Sql().Select({"SELECT LAST_VISIT_CREATED FROM CLIENTS WHERE ID = :id_"},
                          {{"id_", clientId}},
                          [&](const TSqlRow &ARow) { last = ARow.DateTime("LAST_VISIT_CREATED"); });
        // The value read back shows the visit trigger ran after the load.
        QCOMPARE(last, now);
    }

    // Two fresh databases filled with identical options must hold identical data; 15 clients keep
    // the run short.
    void sameSeedSameData()
    {
        TTestDatabase first;
        TTestDatabase second;
        TDemoOptions options;
        options.Clients = 15;
        QString error;
        QVERIFY2(FillDemoDatabase(first.Path(), options, &error), qPrintable(error));
        QVERIFY2(FillDemoDatabase(second.Path(), options, &error), qPrintable(error));
        const QStringList rows = Fingerprint(first.Path());
        // Also guards against an empty fingerprint, which would make the two lists trivially
        // equal.
        QCOMPARE(rows.size(), 15);
        QCOMPARE(Fingerprint(second.Path()), rows);
    }

    // One row per way the generator must refuse: no file, a file that is not a database, and a
    // database that already has data.
    void refusals_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("missing file") << "missing";
        QTest::newRow("not a database") << "text";
        QTest::newRow("already filled") << "filled";
    }
    // Each case needs FillDemoDatabase to fail and to give a non-empty reason.
    void refusals()
    {
        QFETCH(QString, kind);
        TTestDatabase db;
        // Default path, used as is for "missing": a name in the test folder that is never created.
        QString path = db.Folder() + "/none.fdb";
        if (kind == "text") {
            path = db.Folder() + "/notes.fdb";
            QFile file(path);
            // The QFile closes when this block ends, so the 4096 bytes are on disk before the fill
            // reads the file.
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(4096, 'x'));
        } else if (kind == "filled") {
            // The shared, already filled database.
            path = FDb->Path();
        }
        TDemoOptions options;
        options.Clients = 3;
        QString error;
        QVERIFY(!FillDemoDatabase(path, options, &error));
        QVERIFY(!error.isEmpty());
        // After the refusal the shared database still has exactly Clients clients, so the failed
        // fill added none.
        if (kind == "filled")
            QCOMPARE(Scalar({"SELECT COUNT(*) AS N FROM CLIENTS"}), Clients);
    }
};

TARVELION_TEST_GUILESS_MAIN(TestDemoData)
#include "TestDemoData.moc"
