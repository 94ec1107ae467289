// ctest-label: slow
#include "TDModule.h"
#include "TDeskWorkload.h"
#include "TEngineEnvironment.h"
#include "TSalesFixture.h"
#include "TTestServer.h"

#include <QCoreApplication>
#include <QHash>
#include <QProcess>
#include <QTest>

// Four desks, each a process with its own connection, make payments and purchases for the same
// clients (ten, or all for one) against the server at once. Afterwards every balance is exactly its
// payments less its purchases, every action is in the journal once, and nothing reported stored is
// missing.
class TestServerDesks : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TARVELION_REQUIRE_SERVER(FServer); }

    // Each row gives the counts for one desk, and four desks run each row.
    void fourDesksOnTheSameClients_data()
    {
        QTest::addColumn<int>("clients");
        QTest::addColumn<int>("payments");
        QTest::addColumn<int>("purchases");
        QTest::newRow("ten clients") << 10 << 250 << 250;
        // Every operation of every desk meets the others' on the one row of the client.
        QTest::newRow("one client") << 1 << 100 << 150;
    }

    void fourDesksOnTheSameClients()
    {
        QFETCH(int, clients);
        QFETCH(int, payments);
        QFETCH(int, purchases);
        constexpr int Desks = 4;
        TTestDatabase db;
        QVERIFY2(db.IsValid(), qPrintable(db.Error()));
        TDModule dm;
        QVERIFY2(dm.OpenDatabase(FServer.Location(db.Path())), qPrintable(dm.LastOpenError()));
        TSalesFixture fixture(dm);
        QList<int> clientIds;
        for (int i = 0; i < clients; ++i)
            clientIds << fixture.AddClient(QStringLiteral("Клиент %1").arg(i));
        const int service
            = fixture.AddService(QStringLiteral("Тренажеры"), TMoney::FromKopecks(150050));
        // The desks are this same executable started again with desk arguments, which main
        // recognises and hands to RunDesk instead of QTest.
        const QString program = QCoreApplication::applicationFilePath();

        QList<QProcess *> desks;
        for (int desk = 0; desk < Desks; ++desk) {
            TDeskWork work;
            work.Location = FServer.Location(db.Path());
            work.Clients = clientIds;
            work.Payments = payments;
            work.Purchases = purchases;
            work.ServiceId = service;
            work.UserId = 100 + desk;
            // Seeds 1 to 4 give each desk its own repeatable plan and amounts, and operator ids
            // 100 to 103 keep the desks' operators apart.
            work.Seed = quint32(desk + 1);
            auto *process = new QProcess(this);
            process->setProcessChannelMode(QProcess::SeparateChannels);
            process->start(program, work.Arguments());
            desks << process;
        }
        // Net kopecks per client from the desks' reports (payments add, purchases subtract), and
        // how many times each payment id was reported.
        QHash<int, qint64> expected;
        QHash<int, int> paymentIds;
        int paid = 0;
        int bought = 0;
        int refused = 0;
        int retries = 0;
        QStringList failures;
        for (QProcess *process : std::as_const(desks)) {
            // Up to four minutes per desk; the desks run in parallel, so later waits usually
            // return at once.
            QVERIFY(process->waitForFinished(240000));
            QCOMPARE(process->exitCode(), 0);
            const QString output = QString::fromUtf8(process->readAllStandardOutput());
            // Lines follow RunDesk's format. Any line that is not P, B, R or T, such as an F
            // failure or an E open error, is kept as a failure.
            for (const QString &line : output.split(QChar('\n'), Qt::SkipEmptyParts)) {
                const QStringList parts = line.split(QChar(' '));
                if (parts.at(0) == QLatin1String("P")) {
                    expected[parts.at(1).toInt()] += parts.at(2).toLongLong();
                    ++paymentIds[parts.at(3).toInt()];
                    ++paid;
                } else if (parts.at(0) == QLatin1String("B")) {
                    expected[parts.at(1).toInt()] -= parts.at(2).toLongLong();
                    ++bought;
                } else if (parts.at(0) == QLatin1String("R")) {
                    ++refused;
                } else if (parts.at(0) == QLatin1String("T")) {
                    retries += parts.at(1).toInt();
                } else {
                    failures << line;
                }
            }
        }
        // Lines starting with "F payment " count as failed payments; every other failure line is
        // counted against purchases in the log line.
        const int failedPayments = int(failures.filter(QStringLiteral("F payment ")).size());
        qInfo("%d desks on %d clients: payments failed %d of %d, purchases failed %d of %d "
              "(%d refused for the balance), %d tries again after a conflict",
              Desks, clients, failedPayments, Desks * payments,
              int(failures.size()) - failedPayments, Desks * purchases, refused, retries);
        for (const int client : std::as_const(clientIds)) {
            qint64 balance = 0;
            qint64 paidIn = 0;
            qint64 spent = 0;
            // Amounts are multiplied by 100 and cast to BIGINT, so the compare is exact in kopecks
            // and matches the desks' reported values.
            dm.Sql().Select(
                {"SELECT CAST(C.SUMMA * 100 AS BIGINT) AS B,",
                 " (SELECT CAST(COALESCE(SUM(P.SUMMA), 0) * 100 AS BIGINT) FROM PAYMENTS P",
                 "   WHERE P.ID_CLIENT = C.ID) AS PAID,",
                 " (SELECT CAST(COALESCE(SUM(S.SUMMA), 0) * 100 AS BIGINT) FROM CLIENT_SERVICE S",
                 "   WHERE S.ID_CLIENT = C.ID) AS SPENT", " FROM CLIENTS C WHERE C.ID = :id_"},
                {{"id_", client}}, [&](const TSqlRow &ARow) {
                    balance = ARow.Int64("B");
                    paidIn = ARow.Int64("PAID");
                    spent = ARow.Int64("SPENT");
                });
            // The stored balance must equal the table sums and also the desks' own reports, so a
            // write that was reported but lost, or stored but unreported, shows up here.
            QCOMPARE(balance, paidIn - spent);
            QCOMPARE(balance, expected.value(client));
            // The balance read inside the locked transaction refused every purchase it could
            // not pay.
            QVERIFY(balance >= 0);
        }
        // Every payment reported stored is there, once, with its journal row.
        QCOMPARE(paymentIds.size(), paid);
        // Gives -1 when the query returns no row, which can never match a real count.
        auto count = [&](const QStringList &ALines) {
            int n = -1;
            dm.Sql().Select(ALines, {}, [&](const TSqlRow &ARow) { n = ARow.Int("N"); });
            return n;
        };
        QCOMPARE(count({"SELECT COUNT(*) AS N FROM PAYMENTS"}), paid);
        QCOMPARE(count({"SELECT COUNT(*) AS N FROM CLIENT_SERVICE"}), bought);
        QCOMPARE(count({"SELECT COUNT(*) AS N FROM ACTION_LOG WHERE ACTION_TYPE = 3"}), paid);
        QCOMPARE(count({"SELECT COUNT(*) AS N FROM ACTION_LOG WHERE ACTION_TYPE = 4"}), bought);
        // Counts payments that do not have exactly one type-3 journal row with the same id in
        // PARAM1, the same client and the same amount in kopecks.
        QCOMPARE(
            count({"SELECT COUNT(*) AS N FROM PAYMENTS P WHERE (SELECT COUNT(*)",
                   " FROM ACTION_LOG L WHERE L.ACTION_TYPE = 3 AND L.PARAM1 = P.ID",
                   " AND L.ID_CLIENT = P.ID_CLIENT",
                   " AND CAST(L.AMOUNT * 100 AS BIGINT) = CAST(P.SUMMA * 100 AS BIGINT)) <> 1"}),
            0);
        // An id reported by two desks, or twice by one desk, would count above 1 here.
        for (auto it = paymentIds.constBegin(); it != paymentIds.constEnd(); ++it)
            QCOMPARE(it.value(), 1);
        // A conflict with another desk is retried inside the operation until it goes through:
        // none reaches the operator, and only a balance too low refuses a purchase.
        QVERIFY2(failures.isEmpty(), qPrintable(QStringLiteral("%1 failed: %2")
                                                    .arg(failures.size())
                                                    .arg(failures.mid(0, 5).join("; "))));
        QCOMPARE(paid, Desks * payments);
        // Every planned purchase ends either stored or refused for a low balance, and at least one
        // must have gone through.
        QCOMPARE(bought + refused, Desks * purchases);
        QVERIFY(bought > 0);
    }

private:
    TTestServer FServer;
};

// A desk process when started with "--desk ...", the test otherwise.
int main(int argc, char *argv[])
{
    PrepareEngineEnvironment();
    QCoreApplication app(argc, argv);
    TDeskWork work;
    // Only desk arguments parse; any other command line, including the usual test options, falls
    // through to QTest.
    if (work.Parse(app.arguments().mid(1))) {
        QTextStream out(stdout);
        return RunDesk(work, out);
    }
    TestServerDesks tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "TestServerDesks.moc"
