#include "TClientFilter.h"
#include "TClientListByLookups.h"
#include "TClientListLoader.h"
#include "TClientListRow.h"
#include "TDModule.h"
#include "TTestDatabase.h"
#include "TTestMain.h"

#include <QTest>

// The clients list read in one statement against what the lookups per client give.
class TestClientListRead : public QObject
{
    Q_OBJECT

private:
    struct TVisitSpec
    {
        int MinutesAgo = 0; // check-in and creation moment, back from the base moment
        bool Open = false;  // no exit time
        int ActionType = 1;
    };

    static QDateTime Base() { return QDateTime(QDate(2026, 3, 10), QTime(18, 0, 0, 250)); }

    static int AddClient(TDModule &ADm, const QString &ALastName, bool AActive, int ADeleted = 0)
    {
        return ADm.Sql().InsertReturningId(
            {"INSERT INTO CLIENTS (LAST_NAME, FIRST_NAME, BIRTHDAY, GENDER, IS_ACTIVE, IS_DELETED,",
             " SUMMA, CREATED_TIME) VALUES (:last_, :first_, :birthday_, 1, :active_, :deleted_,",
             " :summa_, :created_) RETURNING ID"},
            {{"last_", ALastName},
             {"first_", QStringLiteral("Пётр")},
             {"birthday_", QDate(1990, 5, 17)},
             {"active_", AActive ? 1 : 0},
             {"deleted_", ADeleted},
             {"summa_", 12.5},
             {"created_", Base()}});
    }

    static int AddVisit(TDModule &ADm, int AClientId, const TVisitSpec &AVisit)
    {
        const QDateTime in = Base().addSecs(-60 * AVisit.MinutesAgo);
        return ADm.Sql().InsertReturningId(
            {"INSERT INTO CLIENT_ACTION (ID_CLIENT, ACTION_TYPE, IN_TIME, OUT_TIME, CREATED_TIME)",
             " VALUES (:client_, :type_, :in_, :out_, :created_) RETURNING ID"},
            {{"client_", AClientId},
             {"type_", AVisit.ActionType},
             {"in_", in},
             {"out_", AVisit.Open ? QVariant(QMetaType::fromType<QDateTime>())
                                  : QVariant(in.addSecs(3600))},
             {"created_", in}});
    }

    // The list as the lookups per client give it: GetClientLastVisit and GetClientCurrentVisits
    // for every client of GetClientList, then the visit-status choice.
    static TClientListRows PerClient(TDModule &ADm, const TSqlFilter &AFilter, int AVisitChoice)
    {
        TClientListRows rows;
        for (const TClient &client : ADm.GetClientList(false, AFilter)) {
            const TClientListRow row = ClientListRowByLookups(ADm, client);
            if (AVisitChoice == TClientVisitFilter::NeverVisited
                && row.Status != TClientListRow::StatusNeverVisited)
                continue;
            if (AVisitChoice == TClientVisitFilter::InsideNow
                && row.Status != TClientListRow::StatusInside)
                continue;
            rows << row;
        }
        return rows;
    }

    static void CompareRows(const TClientListRows &AActual, const TClientListRows &AExpected)
    {
        QCOMPARE(AActual.size(), AExpected.size());
        for (int i = 0; i < AActual.size(); ++i) {
            const TClientListRow &a = AActual.at(i);
            const TClientListRow &e = AExpected.at(i);
            const QByteArray where = QByteArray::number(i) + " " + e.FullName.toUtf8();
            QVERIFY2(a.Id == e.Id, where.constData());
            QVERIFY2(a.FullName == e.FullName, where.constData());
            QVERIFY2(a.Bithday == e.Bithday, where.constData());
            QVERIFY2(a.Gender == e.Gender, where.constData());
            QVERIFY2(a.IsActive == e.IsActive, where.constData());
            QVERIFY2(a.Summa == e.Summa, where.constData());
            QVERIFY2(a.Status == e.Status, where.constData());
            QVERIFY2(a.LastEntryTime == e.LastEntryTime, where.constData());
        }
    }

    // Clients in every visit situation the triggers must follow, including changes and removals
    // of visits after they were written.
    static void FillSample(TDModule &ADm)
    {
        AddClient(ADm, QStringLiteral("Никогда"), true);
        AddVisit(ADm, AddClient(ADm, QStringLiteral("Внутри"), true), {30, true});
        AddVisit(ADm, AddClient(ADm, QStringLiteral("Ушёл"), true), {300, false});
        AddClient(ADm, QStringLiteral("Удалён"), true, 1);
        AddVisit(ADm, AddClient(ADm, QStringLiteral("Неактивный"), false), {10, true});

        // The newest visit is closed but an older one is still open: inside now, last check-in
        // is the newer one.
        const int both = AddClient(ADm, QStringLiteral("Двое"), true);
        AddVisit(ADm, both, {500, true});
        AddVisit(ADm, both, {20, false});

        // An older visit written after a newer one: the newer stays the last.
        const int late = AddClient(ADm, QStringLiteral("Запоздалый"), true);
        AddVisit(ADm, late, {5, false});
        AddVisit(ADm, late, {900, false});

        // Only another kind of action: never visited.
        AddVisit(ADm, AddClient(ADm, QStringLiteral("Другое"), true), {40, true, 2});

        // An open visit closed later by an update.
        const int closed = AddClient(ADm, QStringLiteral("Закрыт"), true);
        const int closedVisit = AddVisit(ADm, closed, {60, true});
        ADm.Sql().Exec({"UPDATE CLIENT_ACTION SET OUT_TIME = :out_ WHERE ID = :id_"},
                       {{"out_", Base()}, {"id_", closedVisit}});

        // The only visit removed: never visited again.
        const int removed = AddClient(ADm, QStringLiteral("Стёрт"), true);
        const int removedVisit = AddVisit(ADm, removed, {70, true});
        ADm.Sql().Exec({"DELETE FROM CLIENT_ACTION WHERE ID = :id_"}, {{"id_", removedVisit}});

        // The newest of two visits removed: the older one is the last again.
        const int older = AddClient(ADm, QStringLiteral("Прежний"), true);
        AddVisit(ADm, older, {800, false});
        const int newest = AddVisit(ADm, older, {8, true});
        ADm.Sql().Exec({"DELETE FROM CLIENT_ACTION WHERE ID = :id_"}, {{"id_", newest}});

        // A visit moved to another client.
        const int from = AddClient(ADm, QStringLiteral("Отдал"), true);
        const int to = AddClient(ADm, QStringLiteral("Получил"), true);
        const int moved = AddVisit(ADm, from, {15, true});
        ADm.Sql().Exec({"UPDATE CLIENT_ACTION SET ID_CLIENT = :to_ WHERE ID = :id_"},
                       {{"to_", to}, {"id_", moved}});

        // Check-in in the first second of the day.
        const int midnight = AddClient(ADm, QStringLiteral("Полночь"), true);
        AddVisit(ADm, midnight, {18 * 60, false});

        // A name longer than the column of the list is wide.
        AddClient(ADm, QStringLiteral("Константинопольский-Длиннофамильный"), true);
    }

private slots:
    void sameAsLookupsPerClient_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("activity");
        QTest::addColumn<int>("visits");
        QTest::addColumn<int>("expectedRows");

        QTest::newRow("all") << "" << 0 << 0 << 14;
        QTest::newRow("inside now") << "" << 0 << 1 << 4;
        QTest::newRow("never visited") << "" << 0 << 2 << 5;
        QTest::newRow("active") << "" << 1 << 0 << 13;
        QTest::newRow("inactive inside") << "" << 2 << 1 << 1;
        QTest::newRow("text any case") << "ушёл" << 0 << 0 << 1;
        QTest::newRow("text and status") << "о" << 1 << 2 << 4;
        QTest::newRow("apostrophe") << "O'Brien" << 0 << 0 << 0;
    }
    void sameAsLookupsPerClient()
    {
        QFETCH(QString, text);
        QFETCH(int, activity);
        QFETCH(int, visits);
        QFETCH(int, expectedRows);

        TTestDatabase db;
        TDModule dm;
        QVERIFY2(db.Open(dm), qPrintable(db.Error()));
        FillSample(dm);

        const TSqlFilter filter = TClientFilter::Make(text, activity);
        const TClientListRows rows
            = dm.GetClientListWithVisits(false, filter.And(TClientVisitFilter::Make(visits)));
        CompareRows(rows, PerClient(dm, filter, visits));
        QCOMPARE(rows.size(), expectedRows);
    }

    // The first rows of a read are those a whole read begins with; a read on a thread of its
    // own, through a connection of its own, gives the whole read; one that cannot open its
    // connection says why; one stopped before its first row gives nothing and no error.
    void firstRowsAndTheReadInTheBackground_data()
    {
        QTest::addColumn<int>("visits");
        QTest::newRow("all") << 0;
        QTest::newRow("inside now") << 1;
        QTest::newRow("never visited") << 2;
    }
    void firstRowsAndTheReadInTheBackground()
    {
        QFETCH(int, visits);
        TTestDatabase db;
        TDModule dm;
        QVERIFY2(db.Open(dm), qPrintable(db.Error()));
        FillSample(dm);
        const TSqlFilter filter = TClientVisitFilter::Make(visits);
        const TClientListRows whole = dm.GetClientListWithVisits(false, filter);
        QVERIFY(whole.size() >= 4);

        TClientListSlice slice;
        slice.First = 3;
        CompareRows(dm.GetClientListWithVisits(false, filter, {}, slice), whole.mid(0, 3));

        TClientListLoader loader;
        TClientListRows loaded;
        QStringList failures;
        connect(&loader, &TClientListLoader::Loaded, this,
                [&](const TClientListRows &ARows) { loaded = ARows; });
        connect(&loader, &TClientListLoader::Failed, this,
                [&](const QString &AText) { failures << AText; });
        loader.Start(dm.FullDBFileName(), filter, 2);
        QVERIFY(loader.IsLoading());
        loader.Wait();
        QVERIFY(!loader.IsLoading());
        CompareRows(loaded, whole);
        QVERIFY(failures.isEmpty());

        loader.Start(db.Folder() + QStringLiteral("/missing.fdb"), filter, 0);
        loader.Wait();
        QCOMPARE(failures.size(), 1);
        QVERIFY(!failures.at(0).isEmpty());

        const std::atomic<bool> stop{true};
        slice = {};
        slice.Stop = &stop;
        QVERIFY(dm.GetClientListWithVisits(false, filter, {}, slice).isEmpty());
    }

    void statusesAndTimes()
    {
        TTestDatabase db;
        TDModule dm;
        QVERIFY2(db.Open(dm), qPrintable(db.Error()));
        FillSample(dm);

        QHash<QString, TClientListRow> byName;
        for (const TClientListRow &row : dm.GetClientListWithVisits(false))
            byName.insert(row.FullName.section(QChar(' '), 0, 0), row);
        QCOMPARE(byName.value("Никогда").Status, int(TClientListRow::StatusNeverVisited));
        QVERIFY(!byName.value("Никогда").LastEntryTime.isValid());
        QCOMPARE(byName.value("Внутри").Status, int(TClientListRow::StatusInside));
        QCOMPARE(byName.value("Ушёл").Status, int(TClientListRow::StatusNone));
        QCOMPARE(byName.value("Ушёл").LastEntryTime, Base().addSecs(-300 * 60));
        QCOMPARE(byName.value("Двое").Status, int(TClientListRow::StatusInside));
        QCOMPARE(byName.value("Двое").LastEntryTime, Base().addSecs(-20 * 60));
        QCOMPARE(byName.value("Запоздалый").LastEntryTime, Base().addSecs(-5 * 60));
        QCOMPARE(byName.value("Закрыт").Status, int(TClientListRow::StatusNone));
        QCOMPARE(byName.value("Стёрт").Status, int(TClientListRow::StatusNeverVisited));
        QCOMPARE(byName.value("Прежний").Status, int(TClientListRow::StatusNone));
        QCOMPARE(byName.value("Отдал").Status, int(TClientListRow::StatusNeverVisited));
        QCOMPARE(byName.value("Получил").Status, int(TClientListRow::StatusInside));
        QCOMPARE(byName.value("Полночь").LastEntryTime, Base().addSecs(-18 * 3600));
        QVERIFY(!byName.contains("Удалён"));
        // A long name comes whole: the grid elides what does not fit, an export writes it all.
        QCOMPARE(byName.value("Константинопольский-Длиннофамильный").FullName,
                 QStringLiteral("Константинопольский-Длиннофамильный Пётр"));
    }
};

TARVELION_TEST_GUILESS_MAIN(TestClientListRead)
#include "TestClientListRead.moc"
