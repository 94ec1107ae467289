/*
 * Builds a small database in TFixture and checks TOverview's figures against counts made again
 * from the raw rows the fixture recorded, or read straight from the tables. The fixture's clock is
 * a lambda over its Clock field. Open moves Clock to each row's moment before writing that row, so
 * the recorded lists carry those moments, and sets it back to Now() at the end.
 * figuresMatchTheRows and soldNetsReturns compare GetOverview with those lists for each kind of
 * period. countersFollowTheDesk compares it after each step of desk work with ActiveFromRows and
 * HoursFromRows. The remaining tests drive TFormOverview through its period combo, date boxes,
 * refresh button, charts, scroll area and the main window's menu.
 */
#include "TFrontDeskShell.h"
#include "TSalesFixture.h"

#include "TDModule.h"
#include "TDateBox.h"
#include "TDisplayFormat.h"
#include "TFormOverview.h"
#include "TMessageRecorder.h"
#include "TOverview.h"
#include "TSqlRunner.h"
#include "TTestDatabase.h"
#include "TTestMain.h"
#include "TUserRows.h"

#include <QAbstractBarSeries>
#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDateTimeAxis>
#include <QGraphicsTextItem>
#include <QHorizontalStackedBarSeries>
#include <QLabel>
#include <QLineSeries>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QSignalSpy>

#include <memory>

// The overview on a small database: its figures against counts made here from the rows it was
// given, for each kind of period, and the window that draws them.
class TestFormOverview : public QObject
{
    Q_OBJECT

    // Wednesday.
    static QDateTime Now() { return QDateTime(QDate(2026, 3, 11), QTime(15, 0)); }

    // Owns the database, the data module, the message recorder and the row helper; Open must
    // succeed before any other member is used.
    struct TFixture
    {
        TTestDatabase Db;
        TDModule Dm;
        TMessageRecorder Messages;
        std::unique_ptr<TSalesFixture> Rows;
        // Read by Dm through the lambda set in Open, so assigning it moves the module's time.
        QDateTime Clock = Now();
        // The raw rows, as the test wrote them.
        QList<QDateTime> Visits;
        // Each payment as written: the Clock set for it and its amount in kopecks.
        QList<std::pair<QDateTime, qint64>> Payments;
        // Each purchase: the Clock set for it, the service name read back from the purchase, and
        // the price in kopecks.
        QList<std::tuple<QDateTime, QString, qint64>> Sales;
        QList<std::pair<QDateTime, qint64>> Reversals;
        QList<std::pair<QDateTime, qint64>> Returns;
        // The sales returned: the moment of the sale, the amount credited back.
        QMap<QDateTime, qint64> SalesReturned;
        // Client ids set by Open; they stay 0 until then.
        int Ivanov = 0, Petrova = 0;

        bool Open()
        {
            if (!Db.Open(Dm))
                return false;
            // The lambda holds this, so the fixture must stay at the same address for as long as
            // Dm can call it.
            Dm.SetClock([this] { return Clock; });
            Rows = std::make_unique<TSalesFixture>(Dm);
            // Reversals and returns are an administrator's.
            TUserRows::ActAsAdministrator(Dm);
            Ivanov = Rows->AddClient("Иванов", TMoney::FromKopecks(10000000), "Пётр");
            Petrova = Rows->AddClient("Петрова", TMoney::FromKopecks(10000000), "Анна");
            const int room = Rows->AddRoom("Зал");
            // Petrova's birthday falls on Now's date and she joined on 9 March; the NewClients and
            // BirthdaysToday checks rely on both.
            Dm.Sql().Exec({"UPDATE CLIENTS SET BIRTHDAY = :b_, CREATED_TIME = :c_ WHERE ID = :id_"},
                          {{"b_", QDate(1990, 3, 11)},
                           {"c_", QDateTime(QDate(2026, 3, 9), QTime(10, 0))},
                           {"id_", Petrova}});
            // Swimming is linked to the room; the overview's rooms figure later expects exactly
            // one room.
            const int swim
                = Rows->AddService("Плавание", TMoney::FromKopecks(50000), 0, true, 0, 0, room);
            const int gym = Rows->AddService("Тренажёры", TMoney::FromKopecks(30000));
            // Four prior weeks on Now's weekday are 4 March, 25 February, 18 February and 11
            // February; 4 February is five weeks back and falls outside that span.
            for (const char *moment :
                 {"2026-03-11T09:30:00", "2026-03-11T09:45:00", "2026-03-11T18:10:00",
                  "2026-03-04T09:10:00", "2026-02-25T10:00:00", "2026-02-11T09:00:00",
                  "2026-02-04T09:05:00", "2026-03-09T09:00:00", "2026-03-02T12:00:00",
                  "2026-02-27T20:00:00"}) {
                // Each moment is stored as IN_TIME, OUT_TIME and CREATED_TIME at once.
                const QDateTime in = QDateTime::fromString(QLatin1String(moment), Qt::ISODate);
                Dm.Sql().Exec(
                    {"INSERT INTO CLIENT_ACTION (ID_CLIENT, ACTION_TYPE, IN_TIME, OUT_TIME,",
                     " CREATED_TIME) VALUES (:c_, 1, :in_, :in_, :in_)"},
                    {{"c_", Ivanov}, {"in_", in}});
                Visits << in;
            }
            QList<int> paymentIds;
            for (const auto &[moment, kopecks] : {std::pair{"2026-03-11T10:00:00", qint64(150000)},
                                                  std::pair{"2026-03-09T11:00:00", qint64(20050)},
                                                  std::pair{"2026-03-01T11:00:00", qint64(7000)},
                                                  std::pair{"2026-02-28T11:00:00", qint64(9900)}}) {
                // Clock is moved before AddPayment, and the same value is recorded in Payments.
                Clock = QDateTime::fromString(QLatin1String(moment), Qt::ISODate);
                TPayment payment;
                payment.ClientId = Ivanov;
                payment.Summa = TMoney::FromKopecks(kopecks);
                paymentIds << Dm.AddPayment(&payment);
                // A failed payment ends Open with false, leaving the recorded lists incomplete.
                if (paymentIds.last() <= 0)
                    return false;
                Payments << std::pair{Clock, kopecks};
            }
            for (const auto &[moment, service, kopecks] :
                 {std::tuple{"2026-03-11T11:00:00", swim, qint64(50000)},
                  std::tuple{"2026-03-10T11:00:00", swim, qint64(50000)},
                  std::tuple{"2026-03-10T12:00:00", gym, qint64(30000)},
                  std::tuple{"2026-02-20T12:00:00", gym, qint64(30000)}}) {
                Clock = QDateTime::fromString(QLatin1String(moment), Qt::ISODate);
                // BuyService is given no client, so CurrentClient is set to Petrova before each
                // purchase.
                CurrentClient = Dm.GetClientById(Petrova);
                TService bought = Rows->Service(service);
                // Exactly 1 is the result accepted; any other value fails Open.
                if (Dm.BuyService(&bought, Clock, QString()) != 1)
                    return false;
                Sales << std::tuple{Clock, bought.Name, kopecks};
            }
            // The payment of 9 March reversed the next day; the gym bought on 10 March returned
            // on the 11th for less than it cost.
            Clock = QDateTime(QDate(2026, 3, 10), QTime(9, 0));
            // Index 1 is the 9 March payment of 20050 kopecks.
            if (Dm.ReversePayment(paymentIds.at(1), QStringLiteral("ошибка кассира")) <= 0)
                return false;
            Reversals << std::pair{Clock, qint64(20050)};
            Clock = QDateTime(QDate(2026, 3, 11), QTime(8, 0));
            // The purchase is found by its service and its creation time; gymLink stays 0 when no
            // row matches.
            int gymLink = 0;
            Dm.Sql().Select(
                {"SELECT ID FROM CLIENT_SERVICE WHERE ID_SERVICE = :s_", " AND CREATED_TIME = :t_"},
                {{"s_", gym}, {"t_", QDateTime(QDate(2026, 3, 10), QTime(12, 0))}},
                [&](const TSqlRow &ARow) { gymLink = ARow.Int("ID"); });
            // 25000 of the 30000 paid is credited back; SalesReturned records that amount under
            // the sale's moment.
            if (!Dm.ReturnPurchase(gymLink, TMoney::FromKopecks(25000), QStringLiteral("травма")))
                return false;
            Returns << std::pair{Clock, qint64(25000)};
            SalesReturned.insert(QDateTime(QDate(2026, 3, 10), QTime(12, 0)), 25000);
            // Back to 11 March 15:00, so every test starts at Now.
            Clock = Now();
            return true;
        }
    };

    // The clients with something usable at ANow, read from every purchase as the check-in window
    // would list them: a service row, active in the catalogue, not ended, with uses left, not
    // returned, of a client not deleted.
    static int ActiveFromRows(const TDModule &ADm, const QDateTime &ANow)
    {
        // A set, so a client with several usable purchases is counted once.
        QSet<int> clients;
        ADm.Sql().Select(
            {"SELECT CS.ID_CLIENT, CS.STOP_TIME, CS.COUNT_INIT, CS.COUNT_USED, CS.RETURN_TIME,",
             " CS.ID_PACKET, S.IS_ACTIVE, C.IS_DELETED",
             " FROM CLIENT_SERVICE CS JOIN SERVICES S ON S.ID = CS.ID_SERVICE",
             " JOIN CLIENTS C ON C.ID = CS.ID_CLIENT"},
            {}, [&](const TSqlRow &ARow) {
                const QDateTime stop = ARow.DateTime("STOP_TIME");
                const int init = ARow.Int("COUNT_INIT");
                // COUNT_INIT 0 passes as having uses left; for example init 2 with used 2 is
                // excluded. A STOP_TIME equal to ANow is excluded too, because it must be later
                // than ANow.
                if (ARow.Int("ID_PACKET") == 0 && ARow.Int("IS_ACTIVE") > 0
                    && ARow.Int("IS_DELETED") == 0 && ARow.IsNull("RETURN_TIME")
                    && (!stop.isValid() || stop > ANow)
                    && (init == 0 || init > ARow.Int("COUNT_USED")))
                    clients << ARow.Int("ID_CLIENT");
            });
        return int(clients.size());
    }

    // Check-ins per hour on ADay, read from every visit.
    static std::array<int, 24> HoursFromRows(const TDModule &ADm, const QDate &ADay)
    {
        // Value-initialized, so every hour starts at zero.
        std::array<int, 24> hours{};
        ADm.Sql().Select({"SELECT IN_TIME FROM CLIENT_ACTION WHERE ACTION_TYPE = 1"}, {},
                         [&](const TSqlRow &ARow) {
                             const QDateTime in = ARow.DateTime("IN_TIME");
                             // Only the date is compared; the hour chooses the slot.
                             if (in.date() == ADay)
                                 ++hours[in.time().hour()];
                         });
        return hours;
    }

    static bool In(const QDateTime &AMoment, const QDate &AFrom, const QDate &ATo)
    {
        // Inclusive at both ends and compared by date only.
        return AMoment.date() >= AFrom && AMoment.date() <= ATo;
    }

private slots:
    void figuresMatchTheRows_data()
    {
        QTest::addColumn<int>("period");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QDate>("expectedFrom");
        QTest::addColumn<QDate>("expectedTo");
        // Only the chosen-dates row passes from and to; the other rows pass null dates.
        QTest::newRow("today") << int(TFormOverview::Today) << QDate() << QDate()
                               << QDate(2026, 3, 11) << QDate(2026, 3, 11);
        // The week starts on Monday 9 March and runs to today.
        QTest::newRow("this week") << int(TFormOverview::ThisWeek) << QDate() << QDate()
                                   << QDate(2026, 3, 9) << QDate(2026, 3, 11);
        QTest::newRow("this month") << int(TFormOverview::ThisMonth) << QDate() << QDate()
                                    << QDate(2026, 3, 1) << QDate(2026, 3, 11);
        QTest::newRow("chosen dates")
            << int(TFormOverview::Chosen) << QDate(2026, 2, 20) << QDate(2026, 3, 1)
            << QDate(2026, 2, 20) << QDate(2026, 3, 1);
    }
    void figuresMatchTheRows()
    {
        QFETCH(int, period);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QDate, expectedFrom);
        QFETCH(QDate, expectedTo);
        TFixture f;
        QVERIFY2(f.Open(), qPrintable(f.Db.Error()));
        // PeriodDays is given the enum, today's date and the chosen dates.
        const auto [first, last]
            = TFormOverview::PeriodDays(TFormOverview::TPeriod(period), Now().date(), from, to);
        QCOMPARE(first, expectedFrom);
        QCOMPARE(last, expectedTo);
        const TOverview overview = f.Dm.GetOverview(first, last);

        // Check-ins per hour, and the comparison: for one day the same weekday of the four weeks
        // before, averaged; for longer the days just before, as many.
        std::array<int, 24> hours{};
        std::array<double, 24> before{};
        // Inclusive: for this week, 9 to 11 March gives 3.
        const qint64 length = first.daysTo(last) + 1;
        for (const QDateTime &visit : std::as_const(f.Visits)) {
            if (In(visit, first, last))
                ++hours[visit.time().hour()];
            if (length == 1) {
                // For today, hour 9 collects 4 March 9:10 and 11 February 9:00 at 0.25 each, which
                // gives 0.5; hour 10 gets 0.25 from 25 February.
                for (int week = 1; week <= 4; ++week) {
                    if (visit.date() == first.addDays(-7 * week))
                        before[visit.time().hour()] += 0.25;
                }
            } else if (In(visit, first.addDays(-length), first.addDays(-1))) {
                before[visit.time().hour()] += 1;
            }
        }
        QCOMPARE(overview.VisitsPerHour, hours);
        // qFuzzyCompare fails when either side is zero, so 1 is added to both sides.
        for (int h = 0; h < 24; ++h)
            QVERIFY2(qFuzzyCompare(1 + overview.ComparisonPerHour[h], 1 + before[h]),
                     qPrintable(QString::number(h)));

        // Money per day and its totals.
        QCOMPARE(overview.Days.size(), int(length));
        // Sums the amounts of the rows dated ADay; a day with none gives a default TMoney.
        const auto onDay = [](const QList<std::pair<QDateTime, qint64>> &ARows, const QDate &ADay) {
            TMoney sum;
            for (const auto &[moment, kopecks] : ARows) {
                if (moment.date() == ADay)
                    sum += TMoney::FromKopecks(kopecks);
            }
            return sum;
        };
        TMoney in, bought, reversed, returned;
        // Each day is checked against the recorded rows, and the totals are built from those same
        // days.
        for (const TOverviewDay &day : overview.Days) {
            const TMoney dayIn = onDay(f.Payments, day.Day);
            TMoney dayBought;
            for (const auto &[moment, name, kopecks] : std::as_const(f.Sales)) {
                if (moment.date() == day.Day)
                    dayBought += TMoney::FromKopecks(kopecks);
            }
            QCOMPARE(day.PaymentsIn, dayIn);
            QCOMPARE(day.Purchases, dayBought);
            QCOMPARE(day.Reversals, onDay(f.Reversals, day.Day));
            QCOMPARE(day.Returns, onDay(f.Returns, day.Day));
            in += dayIn;
            bought += dayBought;
            reversed += day.Reversals;
            returned += day.Returns;
        }
        QCOMPARE(overview.TotalPaymentsIn, in);
        QCOMPARE(overview.TotalPurchases, bought);
        QCOMPARE(overview.TotalReversals, reversed);
        QCOMPARE(overview.TotalReturns, returned);

        // The sold most: count, then amount, net of the returns of those sales.
        QMap<QString, std::pair<int, qint64>> sold;
        // A sale is dropped when its credit back reaches its price. For example, the 10 March gym
        // with 25000 back counts once, for 5000.
        for (const auto &[moment, name, kopecks] : std::as_const(f.Sales)) {
            const qint64 back = f.SalesReturned.value(moment, 0);
            // Filtered by the sale's moment, so a return made on a later day still nets a sale
            // inside the period.
            if (In(moment, first, last) && back < kopecks) {
                ++sold[name].first;
                sold[name].second += kopecks - back;
            }
        }
        QStringList expected, shown;
        for (auto it = sold.cbegin(); it != sold.cend(); ++it)
            expected << QStringLiteral("%1:%2:%3").arg(it.key()).arg(it->first).arg(it->second);
        // The pairs order by count and then by amount, largest first; equal pairs order by name.
        std::sort(expected.begin(), expected.end(), [&](const QString &A, const QString &B) {
            const auto a = sold.value(A.section(':', 0, 0));
            const auto b = sold.value(B.section(':', 0, 0));
            return a != b ? a > b : A < B;
        });
        // The kopecks are formatted the same way as the expected list, so the two compare as
        // texts.
        for (const TOverviewSold &s : overview.TopSold)
            shown << QStringLiteral("%1:%2:%3").arg(s.Name).arg(s.Count).arg(s.Amount.Kopecks());
        QCOMPARE(shown, expected);

        // The clients: Petrova joined on 9 March and has her birthday today; she holds the
        // unlimited swimming (usable, not ending) and the gym (one of them returned).
        QCOMPARE(overview.NewClients, In(QDateTime(QDate(2026, 3, 9), {}), first, last) ? 1 : 0);
        QCOMPARE(overview.BirthdaysToday, 1);
        // Only Petrova bought anything, so at most she can count.
        QCOMPARE(overview.ActiveClients, 1);
        QCOMPARE(overview.EndingSoon, 0);
        QCOMPARE(overview.Rooms.size(), 1);
        QCOMPARE(overview.Rooms.first().Volume, 10);
        QCOMPARE(overview.Rooms.first().Inside, 0);
    }

    // The kept counters follow the desk's work: check-ins and check-outs, purchases used up,
    // returned or ending during the day, services taken out of use and clients deleted. After
    // each step the overview's figures equal those read from every row.
    void countersFollowTheDesk()
    {
        TFixture f;
        QVERIFY2(f.Open(), qPrintable(f.Db.Error()));
        // Compares the overview for Clock's day with the rows; the warning names the step that
        // differed.
        const auto matches = [&](const char *AStep) {
            const TOverview overview = f.Dm.GetOverview(f.Clock.date(), f.Clock.date());
            const int active = ActiveFromRows(f.Dm, f.Clock);
            if (overview.ActiveClients != active) {
                qWarning("%s: %d active, %d from the rows", AStep, overview.ActiveClients, active);
                return false;
            }
            if (overview.VisitsPerHour != HoursFromRows(f.Dm, f.Clock.date())) {
                qWarning("%s: check-ins per hour differ", AStep);
                return false;
            }
            return true;
        };
        QVERIFY(matches("at the start"));

        // Two sauna visits for Ivanov: checked in, out, in again; the second uses them up.
        const int sauna = f.Rows->AddService("Сауна", TMoney::FromKopecks(10000), 2);
        CurrentClient = f.Dm.GetClientById(f.Ivanov);
        TService bought = f.Rows->Service(sauna);
        QCOMPARE(f.Dm.BuyService(&bought, f.Clock, QString()), 1);
        QVERIFY(matches("sauna bought"));
        TClient ivanov = f.Dm.GetClientById(f.Ivanov);
        // The sauna bought last.
        const auto saunaOf = [&] {
            TService last;
            for (const TService &s : f.Dm.GetClientServiceList(f.Ivanov, false)) {
                if (s.Id == sauna && s.ClientLinkId > last.ClientLinkId)
                    last = s;
            }
            return last;
        };
        QVERIFY(f.Dm.StartVisit(&ivanov, {saunaOf()}, {}));
        QVERIFY(matches("checked in"));
        // One hour later, so the check-out falls after the check-in.
        f.Clock = f.Clock.addSecs(3600);
        QVERIFY(f.Dm.StopVisit(&ivanov, QString()));
        QVERIFY(matches("checked out"));
        QVERIFY(f.Dm.StartVisit(&ivanov, {saunaOf()}, {}));
        QVERIFY(matches("uses gone"));
        // Still 1: Petrova's purchases remain while Ivanov's sauna is used up.
        QCOMPARE(f.Dm.GetOverview(f.Clock.date(), f.Clock.date()).ActiveClients, 1);

        // Bought again and returned.
        QVERIFY(f.Dm.StopVisit(&ivanov, QString()));
        CurrentClient = f.Dm.GetClientById(f.Ivanov);
        bought = f.Rows->Service(sauna);
        QCOMPARE(f.Dm.BuyService(&bought, f.Clock, QString()), 1);
        QVERIFY(matches("bought again"));
        // Returned for an empty TMoney amount.
        QVERIFY(f.Dm.ReturnPurchase(saunaOf().ClientLinkId, TMoney(), QStringLiteral("болезнь")));
        QVERIFY(matches("returned"));

        // A third client's entitlement ends at 17:00 today: counted until then.
        const int sidorov = f.Rows->AddClient("Сидоров");
        // Stop time 17:00; at 15:00 it counts, because the stop is later than now, and at 17:30 it
        // does not.
        f.Rows->AddEntitlement(sidorov, sauna, 0, 0, QDateTime(f.Clock.date(), QTime(17, 0)));
        QVERIFY(matches("ends today"));
        // Petrova and Sidorov.
        QCOMPARE(f.Dm.GetOverview(f.Clock.date(), f.Clock.date()).ActiveClients, 2);
        f.Clock = QDateTime(f.Clock.date(), QTime(17, 30));
        QVERIFY(matches("ended today"));

        // The swimming and the gym taken out of use, then Petrova deleted.
        f.Dm.Sql().Exec({"UPDATE SERVICES SET IS_ACTIVE = 0 WHERE NAME = 'Плавание'"}, {});
        QVERIFY(matches("swimming out of use"));
        f.Dm.Sql().Exec({"UPDATE SERVICES SET IS_ACTIVE = 0 WHERE NAME = 'Тренажёры'"}, {});
        QVERIFY(matches("gym out of use"));
        // Every service is active again.
        f.Dm.Sql().Exec({"UPDATE SERVICES SET IS_ACTIVE = 1"}, {});
        QVERIFY(matches("back in use"));
        f.Dm.Sql().Exec({"UPDATE CLIENTS SET IS_DELETED = 1 WHERE ID = :id_"},
                        {{"id_", f.Petrova}});
        QVERIFY(matches("Petrova deleted"));
        // 0: Sidorov's entitlement ended at 17:00, Ivanov's sauna was returned, and Petrova is
        // deleted.
        QCOMPARE(f.Dm.GetOverview(f.Clock.date(), f.Clock.date()).ActiveClients, 0);

        // Merging the counters' rows changes no figure.
        QVERIFY(f.Dm.CompactOverviewCounts() > 0);
        QVERIFY(matches("merged"));
    }

    // The ten sold most are what was sold and kept: a sale returned with its whole amount credited
    // back is no sale, a partial return lowers the money of the sale (whenever it was made), a
    // return for nothing leaves the money as it was. A packet goes as a whole.
    void soldNetsReturns_data()
    {
        QTest::addColumn<bool>("packet");
        // The amount credited back for each of the two sales (kopecks); -1 for none.
        QTest::addColumn<QList<qint64>>("returned");
        QTest::addColumn<QStringList>("expected");
        // -1 for both sales means neither is returned.
        const QList<qint64> none{-1, -1};
        // The sauna is sold once and never returned, so it comes second in every row.
        const QString other = QStringLiteral("Сауна:1:10000");
        for (const bool packet : {false, true}) {
            const QString item = packet ? QStringLiteral("Фитнес и бассейн")
                                        : QStringLiteral("Тренажёрный зал, месяц");
            const char *kind = packet ? "packet" : "service";
            // Two sales at 30000 each give 2 and 60000; a 25000 return gives 35000, a return of 0
            // leaves 60000, a full 30000 drops one sale, and two full returns drop the item.
            QTest::addRow("%s kept", kind)
                << packet << none << QStringList{item + ":2:60000", other};
            QTest::addRow("%s partly returned", kind)
                << packet << QList<qint64>{-1, 25000} << QStringList{item + ":2:35000", other};
            QTest::addRow("%s returned for nothing", kind)
                << packet << QList<qint64>{-1, 0} << QStringList{item + ":2:60000", other};
            QTest::addRow("%s returned in full", kind)
                << packet << QList<qint64>{-1, 30000} << QStringList{item + ":1:30000", other};
            QTest::addRow("%s all returned in full", kind)
                << packet << QList<qint64>{30000, 30000} << QStringList{other};
        }
    }
    void soldNetsReturns()
    {
        QFETCH(bool, packet);
        QFETCH(QList<qint64>, returned);
        QFETCH(QStringList, expected);
        TTestDatabase db;
        TDModule dm;
        QVERIFY2(db.Open(dm), qPrintable(db.Error()));
        // Captured by reference in the lambda; it lives until the end of this function, which
        // covers every use of dm.
        QDateTime clock(QDate(2026, 3, 10), QTime(10, 0));
        dm.SetClock([&] { return clock; });
        TSalesFixture rows(dm);
        TUserRows::ActAsAdministrator(dm);
        const int client = rows.AddClient("Иванов", TMoney::FromKopecks(10000000));
        const int gym = rows.AddService("Тренажёрный зал, месяц", TMoney::FromKopecks(30000));
        const int sauna = rows.AddService("Сауна", TMoney::FromKopecks(10000));
        const int pool = rows.AddService("Бассейн", TMoney::FromKopecks(20000));
        const int both
            = rows.AddPacket("Фитнес и бассейн", TMoney::FromKopecks(30000), {gym, pool});
        CurrentClient = dm.GetClientById(client);
        QList<int> sales;
        for (int i = 0; i < 2; ++i) {
            // Sales at 10:01 and 10:02; the sauna follows at 10:02.
            clock = clock.addSecs(60);
            if (packet) {
                TPacket bought = rows.Packet(both);
                QCOMPARE(dm.BuyPacket(&bought, clock, QString()), 1);
            } else {
                TService bought = rows.Service(gym);
                QCOMPARE(dm.BuyService(&bought, clock, QString()), 1);
            }
            // Takes the highest ID among rows with no ID_PACKET_PURCHASE, relying on the row just
            // written having it.
            dm.Sql().Select(
                {"SELECT MAX(ID) AS ID FROM CLIENT_SERVICE WHERE ID_PACKET_PURCHASE", " IS NULL"},
                {}, [&](const TSqlRow &ARow) { sales << ARow.Int("ID"); });
        }
        TService bought = rows.Service(sauna);
        QCOMPARE(dm.BuyService(&bought, clock, QString()), 1);
        // Returned the next day: the sales of the 10th are netted all the same.
        clock = QDateTime(QDate(2026, 3, 11), QTime(9, 0));
        // returned.at(i) belongs to sales.at(i); -1 skips that sale.
        for (qsizetype i = 0; i < sales.size(); ++i) {
            if (returned.at(i) >= 0)
                QVERIFY(dm.ReturnPurchase(sales.at(i), TMoney::FromKopecks(returned.at(i)),
                                          QStringLiteral("передумал")));
        }
        QStringList shown;
        // Only 10 March is asked for, although the returns were made on the 11th.
        for (const TOverviewSold &s :
             dm.GetOverview(QDate(2026, 3, 10), QDate(2026, 3, 10)).TopSold)
            shown << QStringLiteral("%1:%2:%3").arg(s.Name).arg(s.Count).arg(s.Amount.Kopecks());
        QCOMPARE(shown, expected);
    }

    // The window draws the figures of the chosen period; the ending-soon figure is a link.
    void windowDrawsThePeriod()
    {
        TFixture f;
        QVERIFY2(f.Open(), qPrintable(f.Db.Error()));
        TFormOverview form(f.Dm, f.Messages);
        form.resize(1200, 760);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(form.windowTitle(), QStringLiteral("Обзор"));
        // The window opens on today's period.
        QCOMPARE(form.Overview().From, QDate(2026, 3, 11));
        auto *combo = form.findChild<QComboBox *>("comboPeriod");
        // Changing the combo refreshes the figures without the button.
        combo->setCurrentIndex(TFormOverview::ThisMonth);
        QCOMPARE(form.Overview().From, QDate(2026, 3, 1));
        // 1 to 11 March is 11 days.
        QCOMPARE(form.Overview().Days.size(), 11);
        for (QChartView *chart :
             {form.RoomsChart(), form.HoursChart(), form.MoneyChart(), form.SoldChart()})
            QVERIFY2(!chart->chart()->series().isEmpty(), qPrintable(chart->objectName()));
        // The hours from the first check-in of the month or of the days before it (9:00) to the
        // last (20:00 on 27 February), the days as bars.
        auto *hours = qobject_cast<QCategoryAxis *>(
            form.HoursChart()->chart()->axes(Qt::Horizontal).value(0));
        QVERIFY(hours);
        QCOMPARE(hours->categoriesLabels().first(), QStringLiteral("9"));
        QCOMPARE(hours->categoriesLabels().last(), QStringLiteral("20"));
        QVERIFY(qobject_cast<QBarSeries *>(form.MoneyChart()->chart()->series().value(0)));
        // A long period: the money as lines over dates, one for each kind.
        combo->setCurrentIndex(TFormOverview::Chosen);
        // 1 February to 11 March is 28 + 11 = 39 days.
        form.findChild<TDateBox *>("dateFrom")->SetValue(QDate(2026, 2, 1));
        form.findChild<QPushButton *>("buttonRefresh")->click();
        QCOMPARE(form.Overview().Days.size(), 39);
        // Four lines, as many as the money kinds each day carries.
        QCOMPARE(form.MoneyChart()->chart()->series().size(), 4);
        QVERIFY(qobject_cast<QLineSeries *>(form.MoneyChart()->chart()->series().value(0)));
        QVERIFY(qobject_cast<QDateTimeAxis *>(
            form.MoneyChart()->chart()->axes(Qt::Horizontal).value(0)));
        QCOMPARE(form.findChild<QLabel *>("labelBirthdays")->text(),
                 QStringLiteral("Дни рождения сегодня: 1"));
        QSignalSpy soon(&form, &TFormOverview::EndingSoonClicked);
        // Emitting linkActivated directly stands for a click on the link.
        emit form.findChild<QLabel *>("labelEndingSoon")->linkActivated("soon");
        QCOMPARE(soon.count(), 1);
        QVERIFY(f.Messages.Texts().isEmpty());
    }

    // Every text a chart draws (title, legend, axis and bar labels), as plain text on one line.
    static QStringList ChartTexts(QChartView *AView)
    {
        QStringList texts;
        // Hidden text items are skipped.
        for (QGraphicsItem *item : AView->scene()->items()) {
            auto *text = dynamic_cast<QGraphicsTextItem *>(item);
            if (!text || !text->isVisible())
                continue;
            QString plain = text->toPlainText();
            // Line breaks become spaces, so a wrapped label compares as one line.
            for (const QChar separator :
                 {QChar(QChar::LineSeparator), QChar(QChar::ParagraphSeparator), QChar('\n')})
                plain.replace(separator, QChar(' '));
            texts << plain.simplified();
        }
        return texts;
    }

    // The overview reads whole at the sizes it is used at, from a small window, where it scrolls,
    // to a maximized one: no text cut short ("…", or "⋮" upright), money in the program's form,
    // and each chart inside the scroll area's view or reachable by scrolling.
    void readableAtCommonSizes_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("period");
        // Whether it fits without scroll bars.
        QTest::addColumn<bool>("fits");
        QTest::newRow("small, scrolls")
            << QSize(640, 420) << int(TFormOverview::ThisMonth) << false;
        QTest::newRow("1024x700 screen")
            << QSize(1000, 600) << int(TFormOverview::ThisMonth) << false;
        QTest::newRow("default size") << QSize(1200, 650) << int(TFormOverview::ThisMonth) << true;
        QTest::newRow("1366x740") << QSize(1366, 740) << int(TFormOverview::ThisMonth) << true;
        // The overview maximized in the main window of a 1366x768 and a 1600x1000 screen.
        QTest::newRow("in a 1366x768 main window")
            << QSize(1216, 686) << int(TFormOverview::ThisMonth) << true;
        QTest::newRow("in a 1600x1000 main window")
            << QSize(1450, 918) << int(TFormOverview::ThisMonth) << true;
        QTest::newRow("maximized") << QSize(1600, 1000) << int(TFormOverview::ThisMonth) << true;
        // This row's dates are set to 26 February through 11 March later in the test.
        QTest::newRow("two weeks over two months")
            << QSize(1000, 600) << int(TFormOverview::Chosen) << false;
        QTest::newRow("two weeks, 1366x768")
            << QSize(1216, 686) << int(TFormOverview::Chosen) << true;
        QTest::newRow("today") << QSize(1000, 600) << int(TFormOverview::Today) << false;
    }
    void readableAtCommonSizes()
    {
        QFETCH(QSize, size);
        QFETCH(int, period);
        QFETCH(bool, fits);
        TFixture f;
        QVERIFY2(f.Open(), qPrintable(f.Db.Error()));
        // Long names, money in thousands and check-ins from early morning to late at night.
        f.Dm.Sql().Exec({"UPDATE ROOMS SET NAME = 'Зал групповых программ'"}, {});
        for (const char *room : {"Тренажёрный зал", "Бассейн", "Зал единоборств", "Сауна"})
            f.Rows->AddRoom(QString::fromUtf8(room));
        // A price of 2500000 kopecks puts the money in thousands, where group separators appear.
        const int year = f.Rows->AddService("Годовой абонемент в тренажёрный зал",
                                            TMoney::FromKopecks(2500000));
        const int boxing = f.Rows->AddService("Бассейн, 8 посещений за 2 недели",
                                              TMoney::FromKopecks(360000), 8);
        const int packet
            = f.Rows->AddPacket("Единоборства на 3 месяца", TMoney::FromKopecks(950000), {boxing});
        CurrentClient = f.Dm.GetClientById(f.Petrova);
        // Each is bought twice, so both appear among the sold most.
        for (int i = 0; i < 2; ++i) {
            TService bought = f.Rows->Service(year);
            QCOMPARE(f.Dm.BuyService(&bought, f.Clock, QString()), 1);
            TPacket packetBought = f.Rows->Packet(packet);
            QVERIFY2(f.Dm.BuyPacket(&packetBought, f.Clock, QString()) == 1,
                     qPrintable(f.Dm.LastWriteFailure().Text));
        }
        TService boxingBought = f.Rows->Service(boxing);
        QCOMPARE(f.Dm.BuyService(&boxingBought, f.Clock, QString()), 1);
        // Eighteen check-ins on 10 March, from 6:05 to 23:05, widen the hours axis.
        for (int hour = 6; hour <= 23; ++hour)
            f.Dm.Sql().Exec(
                {"INSERT INTO CLIENT_ACTION (ID_CLIENT, ACTION_TYPE, IN_TIME, OUT_TIME,",
                 " CREATED_TIME) VALUES (:c_, 1, :in_, :in_, :in_)"},
                {{"c_", f.Ivanov}, {"in_", QDateTime(QDate(2026, 3, 10), QTime(hour, 5))}});

        TFormOverview form(f.Dm, f.Messages);
        form.resize(size);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        auto *combo = form.findChild<QComboBox *>("comboPeriod");
        combo->setCurrentIndex(period);
        if (period == TFormOverview::Chosen) {
            form.findChild<TDateBox *>("dateFrom")->SetValue(QDate(2026, 2, 26));
            form.findChild<TDateBox *>("dateTo")->SetValue(QDate(2026, 3, 11));
            form.findChild<QPushButton *>("buttonRefresh")->click();
        }
        // Pending events are handled so layout and chart updates are done before anything is
        // measured.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        QVERIFY(f.Messages.Texts().isEmpty());

        // For example "1 700,50" matches, while "1700,5" does not.
        const QRegularExpression money(QStringLiteral("^-?\\d{1,3}( \\d{3})*,\\d{2}$"));
        // Four or more digits in a row, which money in the program's form never shows.
        const QRegularExpression bareNumber(QStringLiteral("\\d{4,}"));
        QStringList moneyShown;
        for (QChartView *chart :
             {form.RoomsChart(), form.HoursChart(), form.MoneyChart(), form.SoldChart()}) {
            const QString name = chart->objectName();
            const QStringList texts = ChartTexts(chart);
            QVERIFY2(!texts.isEmpty(), qPrintable(name));
            for (const QString &text : texts) {
                const QString where = name + QStringLiteral(": ") + text;
                // A sold name cut short has its tool tip; the test below reads it there.
                if (chart == form.SoldChart() && text.endsWith(QChar(0x2026)))
                    continue;
                QVERIFY2(!text.contains(QChar(0x2026)) && !text.contains(QChar(0x22EE))
                             && !text.contains(QStringLiteral("...")),
                         qPrintable(where));
                QVERIFY2(!text.contains(bareNumber), qPrintable(where));
                // Any text with a comma on the money chart must be money in the program's form.
                if (text.contains(QChar(',')) && chart == form.MoneyChart())
                    QVERIFY2(money.match(text).hasMatch(), qPrintable(where));
            }
            if (chart == form.MoneyChart())
                moneyShown = texts;
        }
        // The money axis goes up in amounts of the program's form, past the largest day.
        QVERIFY2(moneyShown.filter(money).size() >= 2, qPrintable(moneyShown.join(" | ")));
        // The ten sold most: each whole name in its label or in the tool tip of its bar, its money
        // beside it, net of returns.
        const QStringList soldTexts = ChartTexts(form.SoldChart());
        QVERIFY(!form.Overview().TopSold.isEmpty());
        auto *soldBars
            = qobject_cast<QAbstractBarSeries *>(form.SoldChart()->chart()->series().value(0));
        QVERIFY(soldBars);
        QBarSet *soldSet = soldBars->barSets().value(0);
        const qsizetype count = form.Overview().TopSold.size();
        for (qsizetype i = 0; i < count; ++i) {
            const TOverviewSold &item = form.Overview().TopSold.at(i);
            const QString amount = TDisplayFormat::Money(item.Amount);
            QVERIFY2(soldTexts.contains(amount), qPrintable(amount));
            if (soldTexts.contains(item.Name))
                continue;
            // The most sold is the top bar: bars count from the bottom up.
            emit soldSet->hovered(true, int(count - 1 - i));
            const QString tip = form.SoldChart()->toolTip();
            QVERIFY2(tip.contains(item.Name) && tip.contains(amount), qPrintable(tip));
        }

        // The window asks no more room than it is given: what does not fit scrolls.
        QVERIFY(form.minimumSizeHint().width() <= size.width()
                && form.minimumSizeHint().height() <= size.height());
        QCOMPARE(form.size(), size);
        auto *scroll = form.findChild<QScrollArea *>("scrollCharts");
        QVERIFY(scroll);
        QWidget *content = scroll->widget();
        const QSize view = scroll->viewport()->size();
        // What does not fit the view can be scrolled to.
        QVERIFY(content->width() <= view.width()
                || scroll->horizontalScrollBar()->maximum() >= content->width() - view.width());
        QVERIFY(content->height() <= view.height()
                || scroll->verticalScrollBar()->maximum() >= content->height() - view.height());
        for (QLabel *label : content->findChildren<QLabel *>()) {
            // No label is narrower than its size hint, and each lies inside the content.
            QVERIFY2(label->width() >= label->sizeHint().width(), qPrintable(label->text()));
            QVERIFY(content->rect().contains(
                QRect(label->mapTo(content, QPoint(0, 0)), label->size())));
        }
        // A fitting size has no scroll range, and the content's minimum fits the view.
        if (fits) {
            QCOMPARE(scroll->horizontalScrollBar()->maximum(), 0);
            QCOMPARE(scroll->verticalScrollBar()->maximum(), 0);
            QVERIFY(content->minimumSizeHint().width() <= view.width()
                    && content->minimumSizeHint().height() <= view.height());
        }
        for (QChartView *chart :
             {form.RoomsChart(), form.HoursChart(), form.MoneyChart(), form.SoldChart()}) {
            QVERIFY2(
                content->rect().contains(QRect(chart->mapTo(content, QPoint(0, 0)), chart->size())),
                qPrintable(chart->objectName()));
            // No chart is squeezed below its minimum size.
            QVERIFY2(chart->width() >= chart->minimumWidth()
                         && chart->height() >= chart->minimumHeight(),
                     qPrintable(chart->objectName()));
        }
    }

    // A date typed and Enter pressed in either box shows that period, as "Обновить" does.
    void enterInTheDatesRefreshes_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QString>("payments");
        // Digits without separators typed in the start box; the end stays 11 March.
        QTest::newRow("start") << "dateFrom"
                               << "09032026" << QDate(2026, 3, 9) << QDate(2026, 3, 11)
                               << "Оплаты: 1 700,50";
        QTest::newRow("end") << "dateTo"
                             << "10.03.2026" << QDate(2026, 3, 11) << QDate(2026, 3, 10)
                             << QString();
        QTest::newRow("end after start")
            << "dateTo"
            << "15112026" << QDate(2026, 3, 11) << QDate(2026, 11, 15) << "Оплаты: 1 500,00";
    }
    void enterInTheDatesRefreshes()
    {
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QString, payments);
        TFixture f;
        QVERIFY2(f.Open(), qPrintable(f.Db.Error()));
        TFormOverview form(f.Dm, f.Messages);
        form.resize(1200, 760);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        auto *combo = form.findChild<QComboBox *>("comboPeriod");
        // Month first, so the figures before typing are the month's; the refused row checks that
        // they stay.
        combo->setCurrentIndex(TFormOverview::ThisMonth);
        combo->setCurrentIndex(TFormOverview::Chosen);
        // Start set to 11 March, so typing 10 March as the end puts the start after it.
        form.findChild<TDateBox *>("dateFrom")->SetValue(QDate(2026, 3, 11));
        auto *date = form.findChild<TDateBox *>(box);
        date->setFocus();
        // Everything is selected, so the typed text replaces the old date.
        date->selectAll();
        QTest::keyClicks(date, typed);
        QTest::keyClick(date, Qt::Key_Return);
        if (payments.isEmpty()) {
            // A start after the end is refused, and the figures stay those of the month.
            QCOMPARE(f.Messages.Texts(),
                     QStringList{"Начало периода позже его конца: выберите даты по порядку."});
            QCOMPARE(form.Overview().From, QDate(2026, 3, 1));
            return;
        }
        QCOMPARE(form.Overview().From, from);
        QCOMPARE(form.Overview().To, to);
        QVERIFY(form.findChild<QLabel *>("labelMoney")->text().startsWith(payments));
        QVERIFY(f.Messages.Texts().isEmpty());
    }

    // "Обзор" is an administrator's, under "Отчеты"; its ending-soon figure opens the clients
    // list on "Скоро заканчивается".
    void mainWindowOpensItForAdministrators()
    {
        TFrontDeskShell shell;
        QVERIFY(shell.Open());
        QAction *overview = shell.Action("ActionOverview");
        QVERIFY(overview);
        QCOMPARE(overview->text(), QStringLiteral("Обзор"));
        // Hidden before any administrator is set.
        QVERIFY(!overview->isVisible());
        TUserRows::ActAsAdministrator(shell.F.Dm);
        // Passes the CurrentUser left by ActAsAdministrator.
        shell.FormMain->SetNewCurrentUser(CurrentUser);
        QVERIFY(overview->isVisible());
        auto *menu = shell.FormMain->findChild<QMenu *>("menuReports");
        QVERIFY(menu->actions().contains(overview));
        overview->trigger();
        // ListWindow gives the window opened through this action.
        auto *form = qobject_cast<TFormOverview *>(shell.FormMain->ListWindow(overview));
        QVERIFY(form);
        // The link is expected to open the clients list with its filter set.
        emit form->findChild<QLabel *>("labelEndingSoon")->linkActivated("soon");
        auto *clients = qobject_cast<TFormClients *>(
            shell.FormMain->ListWindow(shell.Action("ActionClientsList")));
        QVERIFY(clients);
        QCOMPARE(clients->findChild<QComboBox *>("comboVisits")->currentText(),
                 QStringLiteral("Скоро заканчивается"));
        QVERIFY(shell.F.Messages.Texts().isEmpty());
    }
};

TARVELION_TEST_MAIN(TestFormOverview)
#include "TestFormOverview.moc"
