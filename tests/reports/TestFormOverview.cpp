#include "TFrontDeskShell.h"
#include "TSalesFixture.h"

#include "TDModule.h"
#include "TFormOverview.h"
#include "TMessageRecorder.h"
#include "TOverview.h"
#include "TTestDatabase.h"
#include "TTestMain.h"
#include "TUserRows.h"

#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QHorizontalStackedBarSeries>
#include <QLabel>
#include <QMenu>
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
        int Ivanov = 0, Petrova = 0;

        bool Open()
        {
            if (!Db.Open(Dm))
                return false;
            Dm.SetClock([this] { return Clock; });
            Rows = std::make_unique<TSalesFixture>(Dm);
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
            for (const auto &[moment, kopecks] : {std::pair{"2026-03-11T10:00:00", qint64(150000)},
                                                  std::pair{"2026-03-09T11:00:00", qint64(20050)},
                                                  std::pair{"2026-03-01T11:00:00", qint64(7000)},
                                                  std::pair{"2026-02-28T11:00:00", qint64(9900)}}) {
                Clock = QDateTime::fromString(QLatin1String(moment), Qt::ISODate);
                TPayment payment;
                payment.ClientId = Ivanov;
                payment.Summa = TMoney::FromKopecks(kopecks);
                if (Dm.AddPayment(&payment) <= 0)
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
            Clock = Now();
            return true;
        }
    };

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
        TMoney in, bought;
        for (const TOverviewDay &day : overview.Days) {
            TMoney dayIn, dayBought;
            for (const auto &[moment, kopecks] : std::as_const(f.Payments)) {
                if (moment.date() == day.Day)
                    dayIn += TMoney::FromKopecks(kopecks);
            }
            for (const auto &[moment, name, kopecks] : std::as_const(f.Sales)) {
                if (moment.date() == day.Day)
                    dayBought += TMoney::FromKopecks(kopecks);
            }
            QCOMPARE(day.PaymentsIn, dayIn);
            QCOMPARE(day.Purchases, dayBought);
            QVERIFY(day.Reversals.IsZero() && day.Returns.IsZero());
            in += dayIn;
            bought += dayBought;
        }
        QCOMPARE(overview.TotalPaymentsIn, in);
        QCOMPARE(overview.TotalPurchases, bought);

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
        // unlimited swimming (usable, not ending) and the gym.
        QCOMPARE(overview.NewClients, In(QDateTime(QDate(2026, 3, 9), {}), first, last) ? 1 : 0);
        QCOMPARE(overview.BirthdaysToday, 1);
        QCOMPARE(overview.ActiveClients, 1);
        QCOMPARE(overview.EndingSoon, 0);
        QCOMPARE(overview.Rooms.size(), 1);
        QCOMPARE(overview.Rooms.first().Volume, 10);
        QCOMPARE(overview.Rooms.first().Inside, 0);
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
