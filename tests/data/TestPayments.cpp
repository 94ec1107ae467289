/*
 * Tests the payment path of TDModule, each slot against a fresh TTestDatabase. AddPayment must
 * write the payment row and raise the payer's deposit together, or do neither. GetPaymentById and
 * GetPaymentList must return the row with the payer's full name joined in. Slots build clients
 * through TSalesFixture and, where times matter, pin the module clock with SetClock so stored
 * times compare exactly. Failure slots compare a fixture snapshot taken before and after the
 * refused call.
 */
#include "TDModule.h"
#include "TSalesFixture.h"
#include "TTestDatabase.h"
#include "TTestMain.h"

#include <QTest>

#include <limits>

// Payments: the row and the deposit credit together, and the reads joined with the payer's name.
class TestPayments : public QObject
{
    Q_OBJECT

private slots:
    // QTest runs the same-named slot once per row added here, and QFETCH there reads that row's
    // column into a local of the same name.
    void paymentCreditsTheDeposit_data()
    {
        QTest::addColumn<qint64>("amountKopecks");
        QTest::newRow("1500 onto 200") << qint64(150000);
        QTest::newRow("fractional stays exact") << qint64(9950);
        QTest::newRow("zero") << qint64(0);
        // -30025 takes the 20000 deposit below zero, to -10025, and the payment is still expected
        // to be accepted.
        QTest::newRow("negative lowers") << qint64(-30025);
    }
    void paymentCreditsTheDeposit()
    {
        QFETCH(qint64, amountKopecks);
        TTestDatabase db;
        TDModule dm;
        // On a failed open the slot stops at once with the database's error text.
        QVERIFY2(db.Open(dm), qPrintable(db.Error()));
        TSalesFixture fx(dm);
        const QDateTime moment(QDate(2026, 2, 3), QTime(18, 4, 5, 678));
        // The clock returns the captured moment, milliseconds included, so PayTime can be compared
        // exactly instead of within a range.
        dm.SetClock([&] { return moment; });
        const int clientId = fx.AddClient("Иванов", TMoney::FromKopecks(20000), "Пётр", "Ильич");
        // A second client whose deposit must stay at 700, showing the credit touches only the
        // payer's row.
        const int otherId = fx.AddClient("Петров", TMoney::FromKopecks(700));
        fx.ChooseClient(clientId);
        TPayment payment;
        payment.ClientId = clientId;
        payment.Summa = TMoney::FromKopecks(amountKopecks);
        payment.Comments = "наличные";
        // The stored row is expected to carry manager 7, not this 99, so AddPayment does not keep
        // the ManagerId it is handed.
        payment.ManagerId = 99;

        const int id = dm.AddPayment(&payment);

        QVERIFY(id > 0);
        // The start plus the amount, e.g. 20000 + 150000 = 170000 or 20000 - 30025 = -10025
        // kopecks.
        QCOMPARE(fx.Deposit(clientId), TMoney::FromKopecks(20000 + amountKopecks));
        QCOMPARE(fx.Deposit(otherId), TMoney::FromKopecks(700));
        const TPayment stored = dm.GetPaymentById(id);
        QCOMPARE(stored.Id, id);
        QCOMPARE(stored.ClientId, clientId);
        // Surname, first name and patronymic are joined by single spaces.
        QCOMPARE(stored.ClientName, QStringLiteral("Иванов Пётр Ильич"));
        QCOMPARE(stored.Summa, TMoney::FromKopecks(amountKopecks));
        QCOMPARE(stored.PayTime, moment);
        QCOMPARE(stored.ManagerId, 7);
        QCOMPARE(stored.Comments, QStringLiteral("наличные"));
    }

    // Two payments in one instant: each gets its own id.
    void paymentsInOneInstantStayApart()
    {
        TTestDatabase db;
        TDModule dm;
        QVERIFY2(db.Open(dm), qPrintable(db.Error()));
        TSalesFixture fx(dm);
        const QDateTime moment(QDate(2026, 2, 3), QTime(18, 4, 5, 678));
        dm.SetClock([&] { return moment; });
        TPayment payment;
        payment.ClientId = fx.AddClient("Иванов");
        payment.Summa = TMoney::FromKopecks(100);
        const int first = dm.AddPayment(&payment);
        payment.Summa = TMoney::FromKopecks(200);
        // The same TPayment goes in again with a new amount, and a second row with its own id must
        // still be written.
        const int second = dm.AddPayment(&payment);

        QVERIFY(first > 0 && second > 0 && first != second);
        QCOMPARE(dm.GetPaymentById(first).Summa, TMoney::FromKopecks(100));
        QCOMPARE(dm.GetPaymentById(second).Summa, TMoney::FromKopecks(200));
        // AddClient without a deposit argument leaves one that ends at exactly 100 + 200 = 300.
        QCOMPARE(fx.Deposit(payment.ClientId), TMoney::FromKopecks(300));
    }

    void failedPaymentLeavesNothing_data()
    {
        QTest::addColumn<QString>("table"); // empty: the client does not exist
        QTest::addColumn<QString>("event");
        QTest::newRow("credit refused") << "CLIENTS"
                                        << "UPDATE";
        QTest::newRow("row refused") << "PAYMENTS"
                                     << "INSERT";
        QTest::newRow("no such client") << ""
                                        << "";
    }
    void failedPaymentLeavesNothing()
    {
        QFETCH(QString, table);
        QFETCH(QString, event);
        TTestDatabase db;
        TDModule dm;
        QVERIFY2(db.Open(dm), qPrintable(db.Error()));
        TSalesFixture fx(dm);
        TPayment payment;
        payment.ClientId = fx.AddClient("Иванов", TMoney::FromKopecks(20000));
        payment.Summa = TMoney::FromKopecks(5000);
        // A first payment succeeds, so the snapshot already holds a payment row and a credited
        // deposit that the failed call must leave as they are.
        QVERIFY(dm.AddPayment(&payment) > 0);
        const QStringList before = fx.Snapshot();

        // Only one client exists, so its id plus 100 names no client.
        if (table.isEmpty())
            payment.ClientId += 100;
        else
            fx.Refuse(table, event, "1 = 1");

        // Whichever statement is refused, AddPayment reports 0 and neither the row nor the credit
        // remains.
        QCOMPARE(dm.AddPayment(&payment), 0);
        QCOMPARE(fx.Snapshot(), before);
        QCOMPARE(fx.CountRows("PAYMENTS"), 1);
    }

    void listJoinsThePayersName()
    {
        TTestDatabase db;
        TDModule dm;
        QVERIFY2(db.Open(dm), qPrintable(db.Error()));
        TSalesFixture fx(dm);
        QDateTime moment(QDate(2026, 2, 3), QTime(9, 0));
        // The lambda holds moment by reference, so each change the loop makes is what the next
        // AddPayment records.
        dm.SetClock([&] { return moment; });
        const int ivanov = fx.AddClient(" Иванов", TMoney(), "Пётр", "");
        const int petrov = fx.AddClient("Петров", TMoney(), "Олег", "Ильич");
        const int gone = fx.AddClient("Сидоров");
        const QList<QPair<int, int>> payments
            = {{petrov, 300}, {gone, 999}, {ivanov, 100}, {petrov, 200}};
        QList<int> ids;
        for (const auto &p : payments) {
            moment = moment.addSecs(-60); // later rows, earlier moments
            TPayment payment;
            payment.ClientId = p.first;
            payment.Summa = TMoney::FromKopecks(p.second);
            ids << dm.AddPayment(&payment);
            QVERIFY(ids.last() > 0);
        }
        // Deleting the third client leaves its payment row in PAYMENTS, yet the reads below return
        // it neither in the list nor by id.
        dm.Sql().Exec({"DELETE FROM CLIENTS WHERE ID = :id_"}, {{"id_", gone}});

        const TPaymentList all = dm.GetPaymentList();
        QCOMPARE(all.size(), 3);
        // The times run 8:59, 8:58, 8:57 and 8:56 for ids[0] to ids[3]. The expected order ids[3],
        // ids[2], ids[0] is therefore both newest id first and oldest moment first.
        QCOMPARE(all[0].Id, ids[3]);
        QCOMPARE(all[1].Id, ids[2]);
        // The leading space in the surname and the empty patronymic leave no extra spaces in the
        // joined name.
        QCOMPARE(all[1].ClientName, QStringLiteral("Иванов Пётр"));
        QCOMPARE(all[2].Id, ids[0]);
        QCOMPARE(all[2].ClientName, QStringLiteral("Петров Олег Ильич"));
        QCOMPARE(dm.GetPaymentById(ids[1]).Id, 0);
        // An id past the last one written yields a payment with Id 0 rather than an error.
        QCOMPARE(dm.GetPaymentById(ids[3] + 1).Id, 0);

        // The text is appended after the query's own condition, hence the leading AND, and :payer_
        // is bound from the filter's list.
        const TSqlFilter ofPetrov{" AND (PAYMENTS.ID_CLIENT = :payer_)", {{"payer_", petrov}}};
        const TPaymentList his = dm.GetPaymentList(ofPetrov);
        QCOMPARE(his.size(), 2);
        // Petrov's payments keep the full list's order: 200 (8:56) before 300 (8:59).
        QCOMPARE(his[0].Summa, TMoney::FromKopecks(200));
        QCOMPARE(his[1].Summa, TMoney::FromKopecks(300));
    }

    // Money went through a double: 10^15 + 0.01 lost its kopeck, and the largest 64-bit amount
    // flipped sign and was reported as stored.
    void largeAmountsRoundTripExactly_data()
    {
        QTest::addColumn<qint64>("depositKopecks");
        QTest::addColumn<qint64>("amountKopecks");
        QTest::addColumn<bool>("stored");
        const qint64 max = TMoney::MaxKopecks;
        QTest::newRow("10^15 and a kopeck") << qint64(0) << qint64(100000000000000001) << true;
        QTest::newRow("the largest amount") << qint64(0) << max << true;
        QTest::newRow("the largest debt") << qint64(0) << -max << true;
        // 1 + (max - 1) lands the deposit exactly on MaxKopecks, which must still be accepted.
        QTest::newRow("the largest amount, onto a deposit") << qint64(1) << max - 1 << true;
        // One kopeck past MaxKopecks is refused even onto a zero deposit.
        QTest::newRow("beyond the column") << qint64(0) << max + 1 << false;
        QTest::newRow("the largest 64-bit amount")
            << qint64(0) << std::numeric_limits<qint64>::max() << false;
        // An amount of 1 is valid alone, but the resulting deposit of max + 1 is refused.
        QTest::newRow("a deposit driven beyond the column") << max << qint64(1) << false;
    }
    void largeAmountsRoundTripExactly()
    {
        QFETCH(qint64, depositKopecks);
        QFETCH(qint64, amountKopecks);
        QFETCH(bool, stored);
        TTestDatabase db;
        TDModule dm;
        QVERIFY2(db.Open(dm), qPrintable(db.Error()));
        TSalesFixture fx(dm);
        const int clientId = fx.AddClient("Богатов", TMoney::FromKopecks(depositKopecks));
        fx.ChooseClient(clientId);
        // Checks that the starting deposit reads back exactly, so a later mismatch belongs to
        // AddPayment.
        QCOMPARE(dm.GetClientById(clientId).Summa, TMoney::FromKopecks(depositKopecks));
        const QStringList before = fx.Snapshot();
        TPayment payment;
        payment.ClientId = clientId;
        payment.Summa = TMoney::FromKopecks(amountKopecks);

        const int id = dm.AddPayment(&payment);

        if (!stored) {
            QCOMPARE(id, 0);
            QCOMPARE(fx.Snapshot(), before);
            return;
        }
        QVERIFY(id > 0);
        const TMoney balance = TMoney::FromKopecks(depositKopecks + amountKopecks);
        QCOMPARE(dm.GetPaymentById(id).Summa, payment.Summa);
        // Only one client and one payment exist, so the first entry of each list is the one just
        // written.
        QCOMPARE(dm.GetPaymentList().constFirst().Summa, payment.Summa);
        // The balance must be exact in all three client reads, not only in one of them.
        QCOMPARE(dm.GetClientById(clientId).Summa, balance);
        QCOMPARE(dm.GetClientList(false).constFirst().Summa, balance);
        QCOMPARE(dm.GetClientListWithVisits(false).constFirst().Summa, balance);
    }

    void updatePaymentChangesNothing()
    {
        TTestDatabase db;
        TDModule dm;
        QVERIFY2(db.Open(dm), qPrintable(db.Error()));
        TSalesFixture fx(dm);
        TPayment payment;
        payment.ClientId = fx.AddClient("Иванов");
        payment.Summa = TMoney::FromKopecks(5000);
        // The returned id is put on the payment so UpdatePayment addresses the existing row.
        payment.Id = dm.AddPayment(&payment);
        const QStringList before = fx.Snapshot();

        payment.Summa = TMoney::FromKopecks(1);
        // UpdatePayment returns false and the snapshot stays equal, so a written payment cannot be
        // changed this way.
        QVERIFY(!dm.UpdatePayment(&payment));
        QCOMPARE(fx.Snapshot(), before);
    }
};

TARVELION_TEST_GUILESS_MAIN(TestPayments)
#include "TestPayments.moc"
