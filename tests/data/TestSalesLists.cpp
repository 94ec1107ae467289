/*
 * Tests the payments list filter and the sales journal against a test database. The payment cases
 * share one database, which MakePayments fills on the first paymentFilter row and cleanupTestCase
 * frees; the cases only read, so its rows are the same for every row. Each case fills a
 * TPaymentFilter from the row, turns it into SQL with Sql(), and compares the comments of the
 * returned payments, in order. salesJournal builds its own database, buys a service, a packet and
 * a service at set clock times, and checks the journal's rows and the TSaleFilter conditions.
 */
#include "TDModule.h"
#include "TListFilters.h"
#include "TSalesFixture.h"
#include "TTestDatabase.h"
#include "TTestMain.h"

#include <QTest>

#include <memory>

// The payments list and the sales journal with the conditions of their filter groups.
class TestSalesLists : public QObject
{
    Q_OBJECT

private:
    // The payments of the filter cases, one database for all (the cases only read).
    struct TPaymentData
    {
        // Declared before Dm, so Dm is destroyed first.
        TTestDatabase Db;
        TDModule Dm;
        // Maps the row keys "ivanov", "obrien" and "percent" to the ids the database gave.
        QHash<QString, int> ClientIds;
    };

    void MakePayments()
    {
        // Created before the Open check, so a failed open still leaves FPayments set and later
        // rows do not rebuild it.
        FPayments = std::make_unique<TPaymentData>();
        TDModule &dm = FPayments->Dm;
        QVERIFY2(FPayments->Db.Open(dm), qPrintable(FPayments->Db.Error()));
        TSalesFixture fx(dm);
        // Last name, a default balance, first name and, for this client only, a middle name.
        FPayments->ClientIds.insert("ivanov", fx.AddClient("Иванов", {}, "Пётр", "Ильич"));
        FPayments->ClientIds.insert("obrien", fx.AddClient("O'Brien", {}, "Анна"));
        // A percent sign inside a last name checks that the name filter does not treat it as a
        // wildcard.
        FPayments->ClientIds.insert("percent", fx.AddClient("Сто%процентов", {}, "Мария"));
        struct TRow
        {
            const char *Client;
            qint64 Kopecks;
            QDateTime Time;
            const char *Comment;
        };
        // The times sit on the edges of days: midnight at the start of a day or its last
        // millisecond. The amounts in kopecks are 1000.00, 250.50, 1000.00, 0.29 and -100.00.
        const TRow rows[] = {
            {"ivanov", 100000, QDateTime(QDate(2026, 3, 1), QTime(0, 0)), "p1"},
            {"ivanov", 25050, QDateTime(QDate(2026, 3, 15), QTime(12, 0)), "p2"},
            {"obrien", 100000, QDateTime(QDate(2026, 3, 31), QTime(23, 59, 59, 999)), "p3"},
            {"percent", 29, QDateTime(QDate(2026, 4, 1), QTime(0, 0)), "p4"},
            {"obrien", -10000, QDateTime(QDate(2026, 2, 28), QTime(23, 59, 59, 999)), "p5"},
        };
        for (const TRow &row : rows) {
            // Written with plain SQL, so CREATED_TIME takes exactly the row's time.
            dm.Sql().Exec({"INSERT INTO PAYMENTS (ID_CLIENT, SUMMA, COMMENTS, CREATED_TIME)",
                           " VALUES (:client_, :summa_, :comment_, :time_)"},
                          {{"client_", FPayments->ClientIds.value(row.Client)},
                           {"summa_", TMoney::FromKopecks(row.Kopecks).ToSqlValue()},
                           {"comment_", row.Comment},
                           {"time_", row.Time}});
        }
    }

    // Keeps the list's order, so the comparison checks the sort as well as the set.
    static QStringList Comments(const TPaymentList &APayments)
    {
        QStringList comments;
        for (const TPayment &payment : APayments)
            comments << payment.Comments;
        return comments;
    }

private slots:
    // Frees the shared payment database after the last case.
    void cleanupTestCase() { FPayments.reset(); }

    void paymentFilter_data()
    {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QString>("summa");  // empty: the box is empty
        QTest::addColumn<QString>("client"); // a client of the data, or a number as text
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("expected");
        // An invalid date leaves that end of the range unset.
        const QDate none;
        const QDate mar1(2026, 3, 1), mar15(2026, 3, 15), mar31(2026, 3, 31);
        // With no condition, all five come back ordered by CREATED_TIME, so p5 from the month
        // before comes first.
        QTest::newRow("no box set") << none << none << ""
                                    << ""
                                    << "" << QStringList{"p5", "p1", "p2", "p3", "p4"};
        // p3 at the last millisecond of the end day is in; p4 at midnight of the next day is out.
        QTest::newRow("a month, both ends inclusive") << mar1 << mar31 << ""
                                                      << ""
                                                      << "" << QStringList{"p1", "p2", "p3"};
        // From the 15th at midnight: p2 at noon that day and everything later.
        QTest::newRow("start only") << mar15 << none << ""
                                    << ""
                                    << "" << QStringList{"p2", "p3", "p4"};
        // An end on the 1st includes p1 at that day's midnight and p5 from the day before.
        QTest::newRow("end only") << none << mar1 << ""
                                  << ""
                                  << "" << QStringList{"p5", "p1"};
        QTest::newRow("one day, to its last millisecond") << mar31 << mar31 << ""
                                                          << ""
                                                          << "" << QStringList{"p3"};
        // A reversed range matches nothing; it is not swapped.
        QTest::newRow("start after end") << mar31 << mar1 << ""
                                         << ""
                                         << "" << QStringList{};
        // 1000 equals 100000 kopecks, so p1 and p3 match and p2's 250.50 does not.
        QTest::newRow("amount") << none << none << "1000"
                                << ""
                                << "" << QStringList{"p1", "p3"};
        QTest::newRow("amount in kopecks") << none << none << "0.29"
                                           << ""
                                           << "" << QStringList{"p4"};
        QTest::newRow("negative amount") << none << none << "-100"
                                         << ""
                                         << "" << QStringList{"p5"};
        // Zero is a real amount to match, not an unset box, and no payment is zero.
        QTest::newRow("zero amount") << none << none << "0"
                                     << ""
                                     << "" << QStringList{};
        // A key of ClientIds, turned into Иванов's id by paymentFilter.
        QTest::newRow("client number") << none << none << ""
                                       << "ivanov"
                                       << "" << QStringList{"p1", "p2"};
        // Not a key, so its text is read as the client number 999999.
        QTest::newRow("client number of nobody") << none << none << ""
                                                 << "999999"
                                                 << "" << QStringList{};
        QTest::newRow("surname, other case") << none << none << ""
                                             << ""
                                             << "иВАНОВ" << QStringList{"p1", "p2"};
        // Matches Пётр in another case, with ё kept as ё.
        QTest::newRow("first name with ё") << none << none << ""
                                           << ""
                                           << "ПЁТР" << QStringList{"p1", "p2"};
        // A fragment from inside the middle name.
        QTest::newRow("patronymic part") << none << none << ""
                                         << ""
                                         << "льич" << QStringList{"p1", "p2"};
        // The last name and first name joined by a space, as the list shows the client.
        QTest::newRow("name as shown") << none << none << ""
                                       << ""
                                       << "Иванов Пётр" << QStringList{"p1", "p2"};
        // The apostrophe is passed as data. O'Brien's payments come in time order: p5, then p3.
        QTest::newRow("apostrophe") << none << none << ""
                                    << ""
                                    << "o'brien" << QStringList{"p5", "p3"};
        // Only the client whose name holds a percent sign matches, so % is not a wildcard.
        QTest::newRow("percent is a plain character") << none << none << ""
                                                      << ""
                                                      << "%" << QStringList{"p4"};
        // No name holds an underscore, so nothing matches; as a wildcard it would match every
        // name.
        QTest::newRow("underscore is a plain character") << none << none << ""
                                                         << ""
                                                         << "_" << QStringList{};
        // Matches no name, rather than every row.
        QTest::newRow("quote that would end a pasted text") << none << none << ""
                                                            << ""
                                                            << "' OR '1'='1" << QStringList{};
        QTest::newRow("longer than any name") << none << none << ""
                                              << "" << QString(400, 'a') << QStringList{};
        // All boxes apply together: p3 is O'Brien's 1000.00 in March.
        QTest::newRow("all boxes together") << mar1 << mar31 << "1000"
                                            << "obrien"
                                            << "BRIEN" << QStringList{"p3"};
        // Иванов's payments never carry the first name Анна, so the combined conditions match
        // nothing.
        QTest::newRow("boxes that exclude each other") << mar1 << mar31 << "1000"
                                                       << "ivanov"
                                                       << "Анна" << QStringList{};
    }
    void paymentFilter()
    {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QString, summa);
        QFETCH(QString, client);
        QFETCH(QString, name);
        QFETCH(QStringList, expected);
        // The shared data is built on the first row that runs.
        if (!FPayments)
            MakePayments();
        TPaymentFilter filter;
        filter.From = from;
        filter.To = to;
        // An empty amount text turns the amount condition off; any other text must parse.
        filter.HasSumma = !summa.isEmpty();
        if (filter.HasSumma)
            QVERIFY(TMoney::TryParse(summa, &filter.Summa));
        // A known key gives the stored id; any other text gives its number, and an empty text
        // gives 0, which the no-client rows rely on to mean no client condition.
        filter.ClientId = FPayments->ClientIds.value(client, client.toInt());
        filter.ClientName = name;
        // The filter's SQL is passed to the list query.
        const TPaymentList payments = FPayments->Dm.GetPaymentList(filter.Sql());
        QCOMPARE(Comments(payments), expected);
        // Every payment carries its client's name, filled in by the list query.
        for (const TPayment &payment : payments)
            QVERIFY(!payment.ClientName.isEmpty());
    }

    void salesJournal()
    {
        TTestDatabase db;
        TDModule dm;
        QVERIFY2(db.Open(dm), qPrintable(db.Error()));
        TSalesFixture fx(dm);
        // Each client starts with a balance of 1000000 kopecks, that is 10000.00.
        const int ivanov = fx.AddClient("Иванов", TMoney::FromKopecks(1000000), "Пётр");
        const int petrova = fx.AddClient("Петрова", TMoney::FromKopecks(1000000), "Анна");
        // Prices of 700.00 and 900.50.
        const int pool = fx.AddService("Бассейн", TMoney::FromKopecks(70000), 8);
        const int gym = fx.AddService("Тренажёры", TMoney::FromKopecks(90050), 12);
        // The rows the packet's services get belong to the packet's sale.
        const int packetId = fx.AddPacket("Всё включено", TMoney::FromKopecks(123450), {pool, gym});

        const QDateTime day1(QDate(2026, 3, 1), QTime(10, 0));
        const QDateTime day2(QDate(2026, 3, 2), QTime(23, 59, 59, 500));
        const QDateTime day3(QDate(2026, 3, 3), QTime(9, 0));
        fx.ChooseClient(ivanov);
        // The module clock is set to each purchase's own time before it runs, and the same time is
        // passed to the purchase.
        dm.SetClock([day1] { return day1; });
        TService service = fx.Service(pool);
        // Each purchase is expected to return 1.
        QCOMPARE(dm.BuyService(&service, day1, "один раз"), 1);
        dm.SetClock([day2] { return day2; });
        TPacket packet = fx.Packet(packetId);
        QCOMPARE(dm.BuyPacket(&packet, day2, "пакет"), 1);
        fx.ChooseClient(petrova);
        dm.SetClock([day3] { return day3; });
        service = fx.Service(gym);
        QCOMPARE(dm.BuyService(&service, day3, ""), 1);

        // The journal is in sale-time order, one row per purchase, so the packet is one row, not
        // one per service.
        const TSaleList sales = dm.GetSaleList();
        QCOMPARE(sales.size(), 3);
        // Sale 0 is the pool visit bought on the first day.
        QCOMPARE(sales[0].SaleTime, day1);
        QCOMPARE(sales[0].ClientId, ivanov);
        QCOMPARE(sales[0].ClientName, QStringLiteral("Иванов Пётр"));
        QVERIFY(!sales[0].IsPacket);
        QCOMPARE(sales[0].ItemId, pool);
        QCOMPARE(sales[0].ItemName, QStringLiteral("Бассейн"));
        QCOMPARE(sales[0].Price, TMoney::FromKopecks(70000));
        QCOMPARE(sales[0].Comments, QStringLiteral("один раз"));
        // The packet is one sale at its own price.
        QCOMPARE(sales[1].SaleTime, day2);
        QVERIFY(sales[1].IsPacket);
        QCOMPARE(sales[1].ItemId, packetId);
        QCOMPARE(sales[1].ItemName, QStringLiteral("Всё включено"));
        QCOMPARE(sales[1].Price, TMoney::FromKopecks(123450));
        QCOMPARE(sales[1].Comments, QStringLiteral("пакет"));
        // The client name is the last name and first name joined by a space.
        QCOMPARE(sales[2].ClientName, QStringLiteral("Петрова Анна"));
        QCOMPARE(sales[2].ItemName, QStringLiteral("Тренажёры"));
        QCOMPARE(sales[2].Price, TMoney::FromKopecks(90050));

        // Runs the filter's SQL through the journal query and keeps only the item names, in order.
        const auto names = [&](const TSaleFilter &AFilter) {
            QStringList result;
            for (const TSale &sale : dm.GetSaleList(AFilter.Sql()))
                result << sale.ItemName;
            return result;
        };
        TSaleFilter filter;
        // The packet was bought half a second before midnight, and a one-day range still includes
        // it.
        filter.From = QDate(2026, 3, 2);
        filter.To = QDate(2026, 3, 2);
        QCOMPARE(names(filter), QStringList{"Всё включено"});
        // Reset between checks, so no condition carries over to the next one.
        filter = {};
        filter.ClientId = ivanov;
        // Иванов bought the pool service and the packet.
        QCOMPARE(names(filter), (QStringList{"Бассейн", "Всё включено"}));
        filter = {};
        // The client name matches in any letter case.
        filter.ClientName = "петрова";
        QCOMPARE(names(filter), QStringList{"Тренажёры"});
        filter = {};
        // A fragment of an item name in upper case.
        filter.ItemName = "ТРЕНАЖ";
        QCOMPARE(names(filter), QStringList{"Тренажёры"});
        // ItemName is replaced without a reset; the packet alone matches.
        filter.ItemName = "включено";
        QCOMPARE(names(filter), QStringList{"Всё включено"});
        // The packet belongs to Иванов, so adding Петрова's id leaves nothing.
        filter.ClientId = petrova;
        QCOMPARE(names(filter), QStringList{});
    }

private:
    // Null until the first paymentFilter row builds it.
    std::unique_ptr<TPaymentData> FPayments;
};

TARVELION_TEST_GUILESS_MAIN(TestSalesLists)
#include "TestSalesLists.moc"
