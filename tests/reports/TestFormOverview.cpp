#include "TFrontDeskShell.h"
#include "TSalesFixture.h"

#include "TDModule.h"
#include "TDateBox.h"
#include "TFormOverview.h"
#include "TMessageRecorder.h"
#include "TOverview.h"
#include "TSqlRunner.h"
#include "TTestDatabase.h"
#include "TTestMain.h"
#include "TUserRows.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDateTimeAxis>
#include <QHorizontalStackedBarSeries>
#include <QLabel>
#include <QLineSeries>
#include <QMenu>
#include <QPushButton>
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

    struct TFixture
    {
        TTestDatabase Db;
        TDModule Dm;
        TMessageRecorder Messages;
        std::unique_ptr<TSalesFixture> Rows;
        QDateTime Clock = Now();
        // The raw rows, as the test wrote them.
        QList<QDateTime> Visits;
        QList<std::pair<QDateTime, qint64>> Payments;
        QList<std::tuple<QDateTime, QString, qint64>> Sales;
        QList<std::pair<QDateTime, qint64>> Reversals;
        QList<std::pair<QDateTime, qint64>> Returns;
        int Ivanov = 0, Petrova = 0;

        bool Open()
        {
            if (!Db.Open(Dm))
                return false;
            Dm.SetClock([this] { return Clock; });
            Rows = std::make_unique<TSalesFixture>(Dm);
            // Reversals and returns are an administrator's.
            TUserRows::ActAsAdministrator(Dm);
            Ivanov = Rows->AddClient("Иванов", TMoney::FromKopecks(10000000), "Пётр");
            Petrova = Rows->AddClient("Петрова", TMoney::FromKopecks(10000000), "Анна");
            const int room = Rows->AddRoom("Зал");
            Dm.Sql().Exec({"UPDATE CLIENTS SET BIRTHDAY = :b_, CREATED_TIME = :c_ WHERE ID = :id_"},
                          {{"b_", QDate(1990, 3, 11)},
                           {"c_", QDateTime(QDate(2026, 3, 9), QTime(10, 0))},
                           {"id_", Petrova}});
            const int swim
                = Rows->AddService("Плавание", TMoney::FromKopecks(50000), 0, true, 0, 0, room);
            const int gym = Rows->AddService("Тренажёры", TMoney::FromKopecks(30000));
            for (const char *moment :
                 {"2026-03-11T09:30:00", "2026-03-11T09:45:00", "2026-03-11T18:10:00",
                  "2026-03-04T09:10:00", "2026-02-25T10:00:00", "2026-02-11T09:00:00",
                  "2026-02-04T09:05:00", "2026-03-09T09:00:00", "2026-03-02T12:00:00",
                  "2026-02-27T20:00:00"}) {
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
                Clock = QDateTime::fromString(QLatin1String(moment), Qt::ISODate);
                TPayment payment;
                payment.ClientId = Ivanov;
                payment.Summa = TMoney::FromKopecks(kopecks);
                paymentIds << Dm.AddPayment(&payment);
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
                CurrentClient = Dm.GetClientById(Petrova);
                TService bought = Rows->Service(service);
                if (Dm.BuyService(&bought, Clock, QString()) != 1)
                    return false;
                Sales << std::tuple{Clock, bought.Name, kopecks};
            }
            // The payment of 9 March reversed the next day; the gym bought on 10 March returned
            // on the 11th for less than it cost.
            Clock = QDateTime(QDate(2026, 3, 10), QTime(9, 0));
            if (Dm.ReversePayment(paymentIds.at(1), QStringLiteral("ошибка кассира")) <= 0)
                return false;
            Reversals << std::pair{Clock, qint64(20050)};
            Clock = QDateTime(QDate(2026, 3, 11), QTime(8, 0));
            int gymLink = 0;
            Dm.Sql().Select(
                {"SELECT ID FROM CLIENT_SERVICE WHERE ID_SERVICE = :s_", " AND CREATED_TIME = :t_"},
                {{"s_", gym}, {"t_", QDateTime(QDate(2026, 3, 10), QTime(12, 0))}},
                [&](const TSqlRow &ARow) { gymLink = ARow.Int("ID"); });
            if (!Dm.ReturnPurchase(gymLink, TMoney::FromKopecks(25000), QStringLiteral("травма")))
                return false;
            Returns << std::pair{Clock, qint64(25000)};
            Clock = Now();
            return true;
        }
    };

    // The clients with something usable at ANow, read from every purchase as the check-in window
    // would list them: a service row, active in the catalogue, not ended, with uses left, not
    // returned, of a client not deleted.
    static int ActiveFromRows(const TDModule &ADm, const QDateTime &ANow)
    {
        QSet<int> clients;
        ADm.Sql().Select(
            {"SELECT CS.ID_CLIENT, CS.STOP_TIME, CS.COUNT_INIT, CS.COUNT_USED, CS.RETURN_TIME,",
             " CS.ID_PACKET, S.IS_ACTIVE, C.IS_DELETED",
             " FROM CLIENT_SERVICE CS JOIN SERVICES S ON S.ID = CS.ID_SERVICE",
             " JOIN CLIENTS C ON C.ID = CS.ID_CLIENT"},
            {}, [&](const TSqlRow &ARow) {
                const QDateTime stop = ARow.DateTime("STOP_TIME");
                const int init = ARow.Int("COUNT_INIT");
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
        std::array<int, 24> hours{};
        ADm.Sql().Select({"SELECT IN_TIME FROM CLIENT_ACTION WHERE ACTION_TYPE = 1"}, {},
                         [&](const TSqlRow &ARow) {
                             const QDateTime in = ARow.DateTime("IN_TIME");
                             if (in.date() == ADay)
                                 ++hours[in.time().hour()];
                         });
        return hours;
    }

    static bool In(const QDateTime &AMoment, const QDate &AFrom, const QDate &ATo)
    {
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
        QTest::newRow("today") << int(TFormOverview::Today) << QDate() << QDate()
                               << QDate(2026, 3, 11) << QDate(2026, 3, 11);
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
        const auto [first, last]
            = TFormOverview::PeriodDays(TFormOverview::TPeriod(period), Now().date(), from, to);
        QCOMPARE(first, expectedFrom);
        QCOMPARE(last, expectedTo);
        const TOverview overview = f.Dm.GetOverview(first, last);

        // Check-ins per hour, and the comparison: for one day the same weekday of the four weeks
        // before, averaged; for longer the days just before, as many.
        std::array<int, 24> hours{};
        std::array<double, 24> before{};
        const qint64 length = first.daysTo(last) + 1;
        for (const QDateTime &visit : std::as_const(f.Visits)) {
            if (In(visit, first, last))
                ++hours[visit.time().hour()];
            if (length == 1) {
                for (int week = 1; week <= 4; ++week) {
                    if (visit.date() == first.addDays(-7 * week))
                        before[visit.time().hour()] += 0.25;
                }
            } else if (In(visit, first.addDays(-length), first.addDays(-1))) {
                before[visit.time().hour()] += 1;
            }
        }
        QCOMPARE(overview.VisitsPerHour, hours);
        for (int h = 0; h < 24; ++h)
            QVERIFY2(qFuzzyCompare(1 + overview.ComparisonPerHour[h], 1 + before[h]),
                     qPrintable(QString::number(h)));

        // Money per day and its totals.
        QCOMPARE(overview.Days.size(), int(length));
        const auto onDay = [](const QList<std::pair<QDateTime, qint64>> &ARows, const QDate &ADay) {
            TMoney sum;
            for (const auto &[moment, kopecks] : ARows) {
                if (moment.date() == ADay)
                    sum += TMoney::FromKopecks(kopecks);
            }
            return sum;
        };
        TMoney in, bought, reversed, returned;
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

        // The sold most: count, then amount.
        QMap<QString, std::pair<int, qint64>> sold;
        for (const auto &[moment, name, kopecks] : std::as_const(f.Sales)) {
            if (In(moment, first, last)) {
                ++sold[name].first;
                sold[name].second += kopecks;
            }
        }
        QStringList expected, shown;
        for (auto it = sold.cbegin(); it != sold.cend(); ++it)
            expected << QStringLiteral("%1:%2:%3").arg(it.key()).arg(it->first).arg(it->second);
        std::sort(expected.begin(), expected.end(), [&](const QString &A, const QString &B) {
            const auto a = sold.value(A.section(':', 0, 0));
            const auto b = sold.value(B.section(':', 0, 0));
            return a != b ? a > b : A < B;
        });
        for (const TOverviewSold &s : overview.TopSold)
            shown << QStringLiteral("%1:%2:%3").arg(s.Name).arg(s.Count).arg(s.Amount.Kopecks());
        QCOMPARE(shown, expected);

        // The clients: Petrova joined on 9 March and has her birthday today; she holds the
        // unlimited swimming (usable, not ending) and the gym (one of them returned).
        QCOMPARE(overview.NewClients, In(QDateTime(QDate(2026, 3, 9), {}), first, last) ? 1 : 0);
        QCOMPARE(overview.BirthdaysToday, 1);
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
        f.Clock = f.Clock.addSecs(3600);
        QVERIFY(f.Dm.StopVisit(&ivanov, QString()));
        QVERIFY(matches("checked out"));
        QVERIFY(f.Dm.StartVisit(&ivanov, {saunaOf()}, {}));
        QVERIFY(matches("uses gone"));
        QCOMPARE(f.Dm.GetOverview(f.Clock.date(), f.Clock.date()).ActiveClients, 1);

        // Bought again and returned.
        QVERIFY(f.Dm.StopVisit(&ivanov, QString()));
        CurrentClient = f.Dm.GetClientById(f.Ivanov);
        bought = f.Rows->Service(sauna);
        QCOMPARE(f.Dm.BuyService(&bought, f.Clock, QString()), 1);
        QVERIFY(matches("bought again"));
        QVERIFY(f.Dm.ReturnPurchase(saunaOf().ClientLinkId, TMoney(), QStringLiteral("болезнь")));
        QVERIFY(matches("returned"));

        // A third client's entitlement ends at 17:00 today: counted until then.
        const int sidorov = f.Rows->AddClient("Сидоров");
        f.Rows->AddEntitlement(sidorov, sauna, 0, 0, QDateTime(f.Clock.date(), QTime(17, 0)));
        QVERIFY(matches("ends today"));
        QCOMPARE(f.Dm.GetOverview(f.Clock.date(), f.Clock.date()).ActiveClients, 2);
        f.Clock = QDateTime(f.Clock.date(), QTime(17, 30));
        QVERIFY(matches("ended today"));

        // The swimming and the gym taken out of use, then Petrova deleted.
        f.Dm.Sql().Exec({"UPDATE SERVICES SET IS_ACTIVE = 0 WHERE NAME = 'Плавание'"}, {});
        QVERIFY(matches("swimming out of use"));
        f.Dm.Sql().Exec({"UPDATE SERVICES SET IS_ACTIVE = 0 WHERE NAME = 'Тренажёры'"}, {});
        QVERIFY(matches("gym out of use"));
        f.Dm.Sql().Exec({"UPDATE SERVICES SET IS_ACTIVE = 1"}, {});
        QVERIFY(matches("back in use"));
        f.Dm.Sql().Exec({"UPDATE CLIENTS SET IS_DELETED = 1 WHERE ID = :id_"},
                        {{"id_", f.Petrova}});
        QVERIFY(matches("Petrova deleted"));
        QCOMPARE(f.Dm.GetOverview(f.Clock.date(), f.Clock.date()).ActiveClients, 0);

        // Merging the counters' rows changes no figure.
        QVERIFY(f.Dm.CompactOverviewCounts() > 0);
        QVERIFY(matches("merged"));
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
        QCOMPARE(form.Overview().From, QDate(2026, 3, 11));
        auto *combo = form.findChild<QComboBox *>("comboPeriod");
        combo->setCurrentIndex(TFormOverview::ThisMonth);
        QCOMPARE(form.Overview().From, QDate(2026, 3, 1));
        QCOMPARE(form.Overview().Days.size(), 11);
        for (QChartView *chart :
             {form.RoomsChart(), form.HoursChart(), form.MoneyChart(), form.SoldChart()})
            QVERIFY2(!chart->chart()->series().isEmpty(), qPrintable(chart->objectName()));
        // The hours from the first check-in of the month or of the days before it (9:00) to the
        // last (20:00 on 27 February), the days as bars.
        auto *hours = qobject_cast<QBarCategoryAxis *>(
            form.HoursChart()->chart()->axes(Qt::Horizontal).value(0));
        QVERIFY(hours);
        QCOMPARE(hours->categories().first(), QStringLiteral("9"));
        QCOMPARE(hours->categories().last(), QStringLiteral("20"));
        QVERIFY(qobject_cast<QBarSeries *>(form.MoneyChart()->chart()->series().value(0)));
        // A long period: the money as lines over dates, one for each kind.
        combo->setCurrentIndex(TFormOverview::Chosen);
        form.findChild<TDateBox *>("dateFrom")->SetValue(QDate(2026, 2, 1));
        form.findChild<QPushButton *>("buttonRefresh")->click();
        QCOMPARE(form.Overview().Days.size(), 39);
        QCOMPARE(form.MoneyChart()->chart()->series().size(), 4);
        QVERIFY(qobject_cast<QLineSeries *>(form.MoneyChart()->chart()->series().value(0)));
        QVERIFY(qobject_cast<QDateTimeAxis *>(
            form.MoneyChart()->chart()->axes(Qt::Horizontal).value(0)));
        QCOMPARE(form.findChild<QLabel *>("labelBirthdays")->text(),
                 QStringLiteral("Дни рождения сегодня: 1"));
        QSignalSpy soon(&form, &TFormOverview::EndingSoonClicked);
        emit form.findChild<QLabel *>("labelEndingSoon")->linkActivated("soon");
        QCOMPARE(soon.count(), 1);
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
        QVERIFY(!overview->isVisible());
        TUserRows::ActAsAdministrator(shell.F.Dm);
        shell.FormMain->SetNewCurrentUser(CurrentUser);
        QVERIFY(overview->isVisible());
        auto *menu = shell.FormMain->findChild<QMenu *>("menuReports");
        QVERIFY(menu->actions().contains(overview));
        overview->trigger();
        auto *form = qobject_cast<TFormOverview *>(shell.FormMain->ListWindow(overview));
        QVERIFY(form);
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
