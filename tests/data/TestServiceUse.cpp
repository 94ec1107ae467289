/*
 * Checks the service-use report from TDModule::GetServiceUse against a count made here straight
 * from the visit rows. The small scene test runs each filter from a data table and checks both the
 * expected figures and that independent count. The change test edits visits and service lines,
 * checks in through the module, then merges and rebuilds the counts table, comparing after every
 * step. A third test repeats the comparison on a generated demo database built once and shared by
 * all its data rows.
 */
#include "TDModule.h"
#include "TDemoGenerator.h"
#include "TSalesFixture.h"
#include "TServiceUseCounts.h"
#include "TServiceUseFilter.h"
#include "TTestDatabase.h"
#include "TTestMain.h"

#include <QMap>
#include <QTest>

#include <memory>

// The service-use counts: every filter, the inclusive period, names of inactive and deleted
// services, and the per-day counts kept by the triggers, which must always give what counting
// the visits themselves gives.
class TestServiceUse : public QObject
{
    Q_OBJECT

    // One service line of an action, with what a filter looks at.
    struct TUseLine
    {
        int ClientId = 0;
        // Joined with '\n' so the name filter can split them back and match each part alone; a
        // fragment never matches across the join of two parts.
        QString Names; // surname, first name, patronymic, one per line
        QDateTime InTime;
        int ServiceId = 0;
        int ActionType = 0;
    };

    // The report computed here from the raw rows, independently of the statements under test:
    // "id:name:count" per service, by id.
    static QStringList Reference(const TDModule &ADm, const TServiceUseFilter &AFilter)
    {
        // Reads every service line with its action. The inner join drops lines whose action is
        // gone, and the left join keeps actions whose client is missing.
        QList<TUseLine> lines;
        ADm.Sql().Select(
            {"SELECT CA.ID_CLIENT, CA.IN_TIME, CA.ACTION_TYPE, CAS.ID_SERVICE, C.LAST_NAME,",
             " C.FIRST_NAME, C.MIDDLE_NAME FROM CLIENT_ACTION CA",
             " JOIN CLIENT_ACTION_SERVICE CAS ON CAS.ID_ACTION = CA.ID",
             " LEFT JOIN CLIENTS C ON C.ID = CA.ID_CLIENT"},
            {}, [&](const TSqlRow &ARow) {
                lines.append({ARow.Int("ID_CLIENT"),
                              ARow.Str("LAST_NAME") + '\n' + ARow.Str("FIRST_NAME") + '\n'
                                  + ARow.Str("MIDDLE_NAME"),
                              ARow.DateTime("IN_TIME"), ARow.Int("ID_SERVICE"),
                              ARow.Int("ACTION_TYPE")});
            });
        // Deleted services are left out here, so their rows get an empty name through
        // names.value() below, while inactive ones keep theirs.
        QMap<int, QString> names;
        ADm.Sql().Select({"SELECT ID, NAME FROM SERVICES WHERE COALESCE(IS_DELETED, 0) = 0"}, {},
                         [&](const TSqlRow &ARow) { names[ARow.Int("ID")] = ARow.Str("NAME"); });
        QMap<int, int> counts;
        for (const TUseLine &line : lines) {
            // Only action type 1 counts as a visit; other types are ignored whatever the filter.
            if (line.ActionType != 1)
                continue;
            // A date bound is compared with the date part only, so an end of 2019-01-31 still
            // takes 23:59:59.999 that day. With either bound set, a line without an in-time is
            // dropped.
            if (AFilter.StartDate.isValid()
                && (!line.InTime.isValid() || line.InTime.date() < AFilter.StartDate))
                continue;
            if (AFilter.EndDate.isValid()
                && (!line.InTime.isValid() || line.InTime.date() > AFilter.EndDate))
                continue;
            if (AFilter.ClientId != 0 && line.ClientId != AFilter.ClientId)
                continue;
            // Case-insensitive substring on surname, first name or patronymic. "%" and "'" are
            // matched literally, as plain characters.
            if (!AFilter.ClientName.isEmpty()) {
                bool found = false;
                for (const QString &name : line.Names.split('\n'))
                    found = found || name.contains(AFilter.ClientName, Qt::CaseInsensitive);
                if (!found)
                    continue;
            }
            // An empty list means all services; otherwise only the listed ids count.
            if (!AFilter.ServiceIds.isEmpty() && !AFilter.ServiceIds.contains(line.ServiceId))
                continue;
            // QMap keeps the keys sorted, so rows come out by ascending service id. Services
            // without a counted line never appear.
            ++counts[line.ServiceId];
        }
        QStringList rows;
        for (auto it = counts.cbegin(); it != counts.cend(); ++it)
            rows << QStringLiteral("%1:%2:%3")
                        .arg(it.key())
                        .arg(names.value(it.key()))
                        .arg(it.value());
        return rows;
    }

    // Formats the module's result in the same "id:name:count" form as Reference, so the two can be
    // compared as string lists.
    static QStringList Rows(const TServiceList &AList)
    {
        QStringList rows;
        for (const TService &s : AList)
            rows << QStringLiteral("%1:%2:%3").arg(s.Id).arg(s.Name).arg(s.CountUsed);
        return rows;
    }

    // Three clients, four services (one inactive, one deleted, one never used) and visits around
    // the turn of January 2019; one action of another type.
    struct TScene
    {
        TTestDatabase Db;
        TDModule Dm;
        // Built on Dm, so it is declared after it and initialised once Dm exists.
        TSalesFixture Fx{Dm};
        int Ivanov = 0, OBrien = 0, Percent = 0;
        int Swim = 0, Gym = 0, Sauna = 0, Yoga = 0;

        bool Open()
        {
            if (!Db.Open(Dm))
                return false;
            // The apostrophe and the percent sign in these names are what the name-filter rows
            // test as literal characters.
            Ivanov = Fx.AddClient("Иванов", {}, "Пётр", "Сергеевич");
            OBrien = Fx.AddClient("О'Брайен", {}, "Анна", "Мария");
            Percent = Fx.AddClient("Сто%ров", {}, "Иван", "");
            Swim = Fx.AddService("Плавание", TMoney::FromKopecks(100));
            // The service the overview's "inactive" refers to: its name still shows in the report
            // and its uses still count.
            Gym = Fx.AddService("Тренажёры", TMoney::FromKopecks(100), 0, false);
            Sauna = Fx.AddService("Сауна", TMoney::FromKopecks(100));
            Yoga = Fx.AddService("Йога", TMoney::FromKopecks(100));
            // Sauna becomes the deleted service: its uses still count, but it is reported with an
            // empty name.
            Dm.Sql().Exec({"UPDATE SERVICES SET IS_DELETED = 1 WHERE ID = :id_"}, {{"id_", Sauna}});
            Visit(Ivanov, "2019-01-10T10:00:00", {Swim, Gym});
            // These two visits bracket the last day of January, and the next one sits just past
            // it, so the period rows show where the day ends.
            Visit(Ivanov, "2019-01-31T00:00:00", {Swim});
            Visit(Ivanov, "2019-01-31T23:59:59.999", {Sauna});
            Visit(Ivanov, "2019-02-01T00:00:00", {Swim});
            // Type 2, not a visit: left out of every count until the change test turns it into
            // type 1.
            Visit(Ivanov, "2019-01-12T09:00:00", {Swim}, 2);
            Visit(OBrien, "2019-01-15T18:30:00", {Gym, Sauna});
            // One minute before the year ends, the only use on or before 2018-12-31.
            Visit(OBrien, "2018-12-31T23:59:00", {Swim});
            Visit(Percent, "2019-01-20T12:00:00", {Swim});
            return true;
        }

        // Inserts one action with its in-time used for CREATED_TIME too, then one service line per
        // listed service, all tied to the new action id, which is returned.
        int Visit(int AClientId, const char *AInTime, const QList<int> &AServices, int AType = 1)
        {
            // ISODateWithMs is needed to read the ".999" milliseconds of the end-of-day visit.
            const QDateTime in = QDateTime::fromString(QLatin1String(AInTime), Qt::ISODateWithMs);
            const int id = Dm.Sql().InsertReturningId(
                {"INSERT INTO CLIENT_ACTION (ID_CLIENT, ACTION_TYPE, IN_TIME, CREATED_TIME)",
                 " VALUES (:c_, :t_, :in_, :in_) RETURNING ID"},
                {{"c_", AClientId}, {"t_", AType}, {"in_", in}});
            for (int service : AServices)
                Dm.Sql().Exec(
                    {"INSERT INTO CLIENT_ACTION_SERVICE (ID_CLIENT, ID_SERVICE, ID_ACTION)",
                     " VALUES (:c_, :s_, :a_)"},
                    {{"c_", AClientId}, {"s_", service}, {"a_", id}});
            return id;
        }

        // Expected report row for a service. Only Swim and Gym have a name; Sauna is deleted, so
        // its name is empty, as GetServiceUse and Reference are expected to give.
        QString Row(int AServiceId, int ACount) const
        {
            const QString name = AServiceId == Swim  ? QStringLiteral("Плавание")
                                 : AServiceId == Gym ? QStringLiteral("Тренажёры")
                                                     : QString();
            return QStringLiteral("%1:%2:%3").arg(AServiceId).arg(name).arg(ACount);
        }

        // Counts the rows of SERVICE_USE_COUNTS, not the uses they add up to.
        int CountRows()
        {
            int n = 0;
            Dm.Sql().Select({"SELECT COUNT(*) AS N FROM SERVICE_USE_COUNTS"}, {},
                            [&](const TSqlRow &ARow) { n = ARow.Int("N"); });
            return n;
        }
    };

    // A filter of the table below: dates as ISO text, client by key, services by key.
    enum TClientKey { NoClient, IvanovKey, OBrienKey };
    // Bit values so several services can be ticked at once, as GymKey | SaunaKey.
    enum TServiceKey { SwimKey = 1, GymKey = 2, SaunaKey = 4 };

    // An empty date text gives an invalid QDate, leaving that side of the period open. NoClient
    // maps to ClientId 0, meaning no client filter.
    static TServiceUseFilter MakeFilter(const TScene &AScene, const QString &AStart,
                                        const QString &AEnd, int AClient, const QString &AName,
                                        int AServices)
    {
        TServiceUseFilter filter;
        filter.StartDate = QDate::fromString(AStart, Qt::ISODate);
        filter.EndDate = QDate::fromString(AEnd, Qt::ISODate);
        filter.ClientId = AClient == IvanovKey   ? AScene.Ivanov
                          : AClient == OBrienKey ? AScene.OBrien
                                                 : 0;
        filter.ClientName = AName;
        if (AServices & SwimKey)
            filter.ServiceIds << AScene.Swim;
        if (AServices & GymKey)
            filter.ServiceIds << AScene.Gym;
        if (AServices & SaunaKey)
            filter.ServiceIds << AScene.Sauna;
        return filter;
    }

    // Created on first use by sampleCountsEqualTheVisits and kept for its later data rows, so the
    // demo data is generated only once.
    std::unique_ptr<TTestDatabase> FSample;
    std::unique_ptr<TDModule> FSampleDm;

private slots:
    void filters_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<int>("client");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("services");
        // counts of swim, gym and sauna; 0 means the service is absent
        QTest::addColumn<QList<int>>("counts");

        // With no filter, Swim has five visits: Ivanov on 01-10, 01-31 and 02-01, O'Brien on 12-31
        // and the third client on 01-20. The type-2 visit on 01-12 is left out.
        QTest::newRow("no filter") << ""
                                   << "" << 0 << "" << 0 << QList<int>{5, 2, 2};
        // Sauna's 2 includes the 23:59:59.999 visit, which shows that the end day is taken whole.
        QTest::newRow("january, end day whole")
            << "2019-01-01"
            << "2019-01-31" << 0 << "" << 0 << QList<int>{3, 2, 2};
        QTest::newRow("the end day alone") << "2019-01-31"
                                           << "2019-01-31" << 0 << "" << 0 << QList<int>{1, 0, 1};
        QTest::newRow("from a day on") << "2019-01-31"
                                       << "" << 0 << "" << 0 << QList<int>{2, 0, 1};
        QTest::newRow("up to a day") << ""
                                     << "2018-12-31" << 0 << "" << 0 << QList<int>{1, 0, 0};
        QTest::newRow("client alone") << ""
                                      << "" << int(IvanovKey) << "" << 0 << QList<int>{3, 1, 1};
        QTest::newRow("client and period")
            << "2019-01-01"
            << "2019-01-31" << int(IvanovKey) << "" << 0 << QList<int>{2, 1, 1};
        QTest::newRow("name part, other case") << ""
                                               << "" << 0 << "брАЙЕн" << 0 << QList<int>{1, 1, 1};
        // "иван" matches Ivanov's surname (3 swims, 1 gym, 1 sauna) and the third client's first
        // name (1 swim), giving 4 swims.
        QTest::newRow("name in surname and first name")
            << ""
            << "" << 0 << "иван" << 0 << QList<int>{4, 1, 1};
        QTest::newRow("name in patronymic") << ""
                                            << "" << 0 << "СЕРГ" << 0 << QList<int>{3, 1, 1};
        QTest::newRow("name with apostrophe") << ""
                                              << "" << 0 << "О'Бр" << 0 << QList<int>{1, 1, 1};
        // Only the surname with a literal "%" matches, so "%" works as no wildcard.
        QTest::newRow("name with percent") << ""
                                           << "" << 0 << "%" << 0 << QList<int>{1, 0, 0};
        QTest::newRow("name of nobody") << ""
                                        << "" << 0 << "Петров" << 0 << QList<int>{0, 0, 0};
        // Client and name must both hold; O'Brien's visits fail the name, so every count is 0.
        QTest::newRow("name and client of another")
            << ""
            << "" << int(OBrienKey) << "Иванов" << 0 << QList<int>{0, 0, 0};
        QTest::newRow("ticked services")
            << ""
            << "" << 0 << "" << int(GymKey | SaunaKey) << QList<int>{0, 2, 2};
        // From 01-16 to 01-31 Swim has 01-20 and 01-31 and Sauna has 01-31 late; Gym is not
        // ticked, so it is absent.
        QTest::newRow("ticked services, period")
            << "2019-01-16"
            << "2019-01-31" << 0 << "" << int(SwimKey | SaunaKey) << QList<int>{2, 0, 1};
        QTest::newRow("ticked services, client")
            << ""
            << "" << int(IvanovKey) << "" << int(SwimKey) << QList<int>{3, 0, 0};
    }
    void filters()
    {
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(int, client);
        QFETCH(QString, name);
        QFETCH(int, services);
        QFETCH(QList<int>, counts);
        // Each data row gets its own fresh database and scene.
        TScene s;
        QVERIFY2(s.Open(), qPrintable(s.Db.Error()));
        const TServiceUseFilter filter = MakeFilter(s, start, end, client, name, services);

        // Built in the order Swim, Gym, Sauna with zero counts skipped. The module's result must
        // come in that same order to compare equal.
        QStringList expected;
        const int ids[] = {s.Swim, s.Gym, s.Sauna};
        for (int i = 0; i < 3; ++i) {
            if (counts[i] > 0)
                expected << s.Row(ids[i], counts[i]);
        }
        const TServiceList result = s.Dm.GetServiceUse(filter);
        QCOMPARE(Rows(result), expected);
        // Also checks the expected figures against the independent count, so the table and
        // Reference confirm each other.
        QCOMPARE(Rows(result), Reference(s.Dm, filter));
        // Yoga is never used, so it must not appear; report rows carry no price or room.
        for (const TService &service : result) {
            QVERIFY(service.Id != s.Yoga);
            QCOMPARE(service.Price, TMoney());
            QCOMPARE(service.RoomId, 0);
        }
    }

    // Changed, moved and removed visits and service lines, a check-in through the module, and
    // the merging of the count rows: the counts follow the visits throughout.
    void countsFollowEveryChange()
    {
        TScene s;
        QVERIFY2(s.Open(), qPrintable(s.Db.Error()));
        const TSqlRunner &sql = s.Dm.Sql();
        // The third period straddles the end of January, and the fourth is the day set as the
        // clock for the check-in below.
        const QList<TServiceUseFilter> filters{MakeFilter(s, "", "", 0, "", 0),
                                               MakeFilter(s, "2019-01-01", "2019-01-31", 0, "", 0),
                                               MakeFilter(s, "2019-01-31", "2019-02-01", 0, "", 0),
                                               MakeFilter(s, "2026-05-04", "2026-05-04", 0, "", 0)};
        // QCOMPARE inside the lambda returns only from the lambda, so the warning names the step
        // and period that failed before the comparison marks the test failed.
        const auto compareAll = [&](const char *AStep) {
            for (const TServiceUseFilter &filter : filters) {
                const QStringList got = Rows(s.Dm.GetServiceUse(filter));
                const QStringList want = Reference(s.Dm, filter);
                if (got != want)
                    qWarning() << AStep << filter.StartDate << filter.EndDate << got << want;
                QCOMPARE(got, want);
            }
        };
        compareAll("fixture");

        // A check-in moved to the next day, then turned into another kind of action and back.
        sql.Exec({"UPDATE CLIENT_ACTION SET IN_TIME = '2019-02-01 08:00'",
                  " WHERE IN_TIME = '2019-01-31 23:59:59.999'"},
                 {});
        compareAll("moved");
        // Turns the 01-10 visit into another type, dropping its Swim and Gym lines from the
        // counts.
        sql.Exec({"UPDATE CLIENT_ACTION SET ACTION_TYPE = 2 WHERE IN_TIME = '2019-01-10 10:00'"},
                 {});
        compareAll("other type");
        // This also turns the fixture's 01-12 type-2 action into a visit, so its Swim line now
        // counts too.
        sql.Exec({"UPDATE CLIENT_ACTION SET ACTION_TYPE = 1 WHERE ACTION_TYPE = 2"}, {});
        compareAll("back to visits");
        // A time change within the same day and a check-out change nothing.
        sql.Exec(
            {"UPDATE CLIENT_ACTION SET IN_TIME = '2019-01-15 19:00', OUT_TIME = '2019-01-15 21:00'",
             " WHERE IN_TIME = '2019-01-15 18:30'"},
            {});
        compareAll("same day");
        // A service line given another service, moved to another visit, then removed.
        sql.Exec({"UPDATE CLIENT_ACTION_SERVICE SET ID_SERVICE = :s_ WHERE ID_SERVICE = :g_"},
                 {{"s_", s.Yoga}, {"g_", s.Gym}});
        // The former Gym lines now count for Yoga.
        compareAll("other service");
        // Every Sauna line is moved onto the action with the lowest id, which may change its day.
        sql.Exec(
            {"UPDATE CLIENT_ACTION_SERVICE SET ID_ACTION = (SELECT MIN(ID) FROM CLIENT_ACTION)",
             " WHERE ID_SERVICE = :s_"},
            {{"s_", s.Sauna}});
        compareAll("other visit");
        sql.Exec({"DELETE FROM CLIENT_ACTION_SERVICE WHERE ID_SERVICE = :s_"}, {{"s_", s.Yoga}});
        compareAll("line removed");
        // A visit removed before its lines, then its lines.
        sql.Exec({"DELETE FROM CLIENT_ACTION WHERE IN_TIME = '2018-12-31 23:59'"}, {});
        compareAll("visit removed");
        sql.Exec({"DELETE FROM CLIENT_ACTION_SERVICE",
                  " WHERE ID_ACTION NOT IN (SELECT ID FROM CLIENT_ACTION)"},
                 {});
        compareAll("orphans removed");

        // A check-in at the desk.
        s.Dm.SetClock([] { return QDateTime(QDate(2026, 5, 4), QTime(9, 15)); });
        TClient client;
        client.Id = s.OBrien;
        TService swim;
        swim.Id = s.Swim;
        TService sauna;
        sauna.Id = s.Sauna;
        // A desk check-in of O'Brien with Swim and Sauna must add one use of each on that day.
        QVERIFY(s.Dm.StartVisit(&client, {swim, sauna}, {}));
        compareAll("check-in");
        QCOMPARE(Rows(s.Dm.GetServiceUse(filters[3])),
                 (QStringList{s.Row(s.Swim, 1), s.Row(s.Sauna, 1)}));

        // Merging leaves one row per day and service and the same figures; a second run has
        // nothing left to merge.
        const int before = s.CountRows();
        // The merge reports how many rows it merged; more than zero here, since the changes above
        // left several rows per day and service.
        QVERIFY(s.Dm.CompactServiceUseCounts() > 0);
        QVERIFY(s.CountRows() < before);
        int groups = 0;
        // Counts the distinct (day, service) pairs; after merging there must be exactly one row
        // per pair.
        sql.Select({"SELECT COUNT(*) AS N FROM (SELECT DISTINCT USE_DATE, ID_SERVICE",
                    " FROM SERVICE_USE_COUNTS)"},
                   {}, [&](const TSqlRow &ARow) { groups = ARow.Int("N"); });
        QCOMPARE(s.CountRows(), groups);
        compareAll("merged");
        // A second merge finds nothing left to merge and returns 0.
        QCOMPARE(s.Dm.CompactServiceUseCounts(), 0);

        // Counting afresh gives the same again.
        s.Dm.RebuildServiceUseCounts();
        compareAll("rebuilt");
        QVERIFY(TServiceUseCounts::AddUp(sql));
        // Counts that miss the visits before them do not add up.
        sql.Exec({"DELETE FROM SERVICE_USE_COUNTS WHERE USE_DATE < '2019-02-01'"}, {});
        // Without the rows before February the counts no longer match the visits, and AddUp must
        // say so.
        QVERIFY(!TServiceUseCounts::AddUp(sql));
    }

    void sampleCountsEqualTheVisits_data()
    {
        // Days are counted back from the date of the latest check-in in the sample, so the periods
        // fit whatever dates the generator produced.
        QTest::addColumn<int>("startDays"); // days before the last check-in; -1 open
        QTest::addColumn<int>("endDays");
        QTest::addColumn<bool>("byClient");
        QTest::addColumn<QString>("name");
        // 0 means no service filter; N takes the N lowest service ids.
        QTest::addColumn<int>("services"); // the first N services of the catalogue

        QTest::newRow("whole history") << -1 << -1 << false << "" << 0;
        QTest::newRow("last month") << 30 << 0 << false << "" << 0;
        QTest::newRow("one day") << 3 << 3 << false << "" << 0;
        QTest::newRow("until a year ago") << -1 << 365 << false << "" << 0;
        QTest::newRow("from a year ago") << 365 << -1 << false << "" << 0;
        QTest::newRow("ticked services, a quarter") << 90 << 0 << false << "" << 3;
        QTest::newRow("a client") << -1 << -1 << true << "" << 0;
        QTest::newRow("a client, a quarter") << 90 << 0 << true << "" << 0;
        QTest::newRow("a name") << -1 << -1 << false << "ова" << 0;
        QTest::newRow("a name, a month, services") << 30 << 0 << false << "ИН" << 5;
    }
    void sampleCountsEqualTheVisits()
    {
        QFETCH(int, startDays);
        QFETCH(int, endDays);
        QFETCH(bool, byClient);
        QFETCH(QString, name);
        QFETCH(int, services);
        if (!FSample) {
            FSample = std::make_unique<TTestDatabase>();
            QVERIFY2(FSample->IsValid(), qPrintable(FSample->Error()));
            TDemoOptions options;
            options.Clients = 200;
            QString error;
            QVERIFY2(FillDemoDatabase(FSample->Path(), options, &error), qPrintable(error));
            FSampleDm = std::make_unique<TDModule>();
            QVERIFY(FSample->Open(*FSampleDm));
        }
        const TSqlRunner &sql = FSampleDm->Sql();
        QDate last;
        int client = 0;
        // Gives the latest in-time and the highest client id found among the actions, so the
        // client row filters a client that has visits.
        sql.Select({"SELECT MAX(IN_TIME) AS T, MAX(ID_CLIENT) AS C FROM CLIENT_ACTION"}, {},
                   [&](const TSqlRow &ARow) {
                       last = ARow.Date("T");
                       client = ARow.Int("C");
                   });
        QVERIFY(last.isValid());
        TServiceUseFilter filter;
        if (startDays >= 0)
            filter.StartDate = last.addDays(-startDays);
        if (endDays >= 0)
            filter.EndDate = last.addDays(-endDays);
        if (byClient)
            filter.ClientId = client;
        filter.ClientName = name;
        sql.Select({"SELECT ID FROM SERVICES ORDER BY ID"}, {}, [&](const TSqlRow &ARow) {
            // Rows come sorted by id, so this keeps only the first N ids and ignores the rest.
            if (filter.ServiceIds.size() < services)
                filter.ServiceIds << ARow.Int("ID");
        });
        const QStringList got = Rows(FSampleDm->GetServiceUse(filter));
        // Each filter must select some uses, so the comparison never passes on two empty lists.
        QVERIFY(!got.isEmpty());
        QCOMPARE(got, Reference(*FSampleDm, filter));
    }

    void cleanupTestCase()
    {
        // The module is released before the database it was opened on, the reverse of creation.
        FSampleDm.reset();
        FSample.reset();
    }
};

TARVELION_TEST_GUILESS_MAIN(TestServiceUse)
#include "TestServiceUse.moc"
