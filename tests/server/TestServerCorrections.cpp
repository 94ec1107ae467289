#include "TActionLog.h"
#include "TDModule.h"
#include "TSalesFixture.h"
#include "TTestMain.h"
#include "TTestServer.h"
#include "TUserRows.h"

#include <QTest>

// Two desks on the server reverse the same payment at once: exactly one reversal is stored, the
// deposit is lowered once, and the other desk is told that the payment is reversed already.
class TestServerCorrections : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TARVELION_REQUIRE_SERVER(FServer); }

    // The second desk's transaction has begun (and read nothing yet) when the first desk's
    // reversal is committed; or the first desk commits before the second begins at all.
    void twoDesksReverseOnePayment_data()
    {
        QTest::addColumn<bool>("overlapping");
        QTest::newRow("at once") << true;
        QTest::newRow("one after the other") << false;
    }
    void twoDesksReverseOnePayment()
    {
        QFETCH(bool, overlapping);
        TTestDatabase db;
        QVERIFY2(db.IsValid(), qPrintable(db.Error()));
        TDModule first;
        TDModule second;
        QVERIFY2(first.OpenDatabase(FServer.Location(db.Path())),
                 qPrintable(first.LastOpenError()));
        QVERIFY2(second.OpenDatabase(FServer.Location(db.Path())),
                 qPrintable(second.LastOpenError()));
        TSalesFixture fixture(first);
        TUserRows::ActAsAdministrator(first);
        TPayment payment;
        payment.ClientId = fixture.AddClient(QStringLiteral("Платёжкина"));
        payment.Summa = TMoney::FromKopecks(250000);
        fixture.ChooseClient(payment.ClientId);
        const int paymentId = first.AddPayment(&payment);
        QVERIFY(paymentId > 0);

        int firstReversal = 0;
        if (overlapping) {
            second.SetWriteAttemptHook([&](int AAttempt) {
                if (AAttempt == 1)
                    firstReversal = first.ReversePayment(paymentId, QStringLiteral("первая касса"));
            });
        } else {
            firstReversal = first.ReversePayment(paymentId, QStringLiteral("первая касса"));
        }
        const int secondReversal = second.ReversePayment(paymentId, QStringLiteral("вторая касса"));

        QVERIFY2(firstReversal > 0, qPrintable(first.LastWriteError()));
        QCOMPARE(secondReversal, 0);
        QCOMPARE(second.LastWriteError(),
                 QStringLiteral("Платёж уже сторнирован (сторно № %1).").arg(firstReversal));
        QCOMPARE(fixture.Deposit(payment.ClientId), TMoney());
        QCOMPARE(fixture.CountRows(QStringLiteral("PAYMENTS")), 2);
        int journaled = 0;
        first.Sql().Select({"SELECT COUNT(*) AS N FROM ACTION_LOG WHERE ACTION_TYPE = :a_"},
                           {{"a_", int(TActionLog::PaymentReversed)}},
                           [&](const TSqlRow &ARow) { journaled = ARow.Int("N"); });
        QCOMPARE(journaled, 1);
        QVERIFY(first.CheckBalances().isEmpty());
    }

private:
    TTestServer FServer;
};

TARVELION_TEST_MAIN(TestServerCorrections)
#include "TestServerCorrections.moc"
