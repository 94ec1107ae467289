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
// ten clients against the server at once. Afterwards every balance is exactly its payments less
// its purchases, every action is in the journal once, and nothing reported stored is missing.
class TestServerDesks : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TARVELION_REQUIRE_SERVER(FServer); }

    void fourDesksOnTheSameClients()
    {
        constexpr int Desks = 4;
        constexpr int PerDesk = 250;
        TTestDatabase db;
        QVERIFY2(db.IsValid(), qPrintable(db.Error()));
        TDModule dm;
        QVERIFY2(dm.OpenDatabase(FServer.Location(db.Path())), qPrintable(dm.LastOpenError()));
        TSalesFixture fixture(dm);
        QList<int> clients;
        for (int i = 0; i < 10; ++i)
            clients << fixture.AddClient(QStringLiteral("Клиент %1").arg(i));
        const int service
            = fixture.AddService(QStringLiteral("Тренажеры"), TMoney::FromKopecks(150050));
        const QString program = QCoreApplication::applicationFilePath();

        QList<QProcess *> desks;
        for (int desk = 0; desk < Desks; ++desk) {
            TDeskWork work;
            work.Location = FServer.Location(db.Path());
            work.Clients = clients;
            work.Payments = PerDesk;
            work.Purchases = PerDesk;
            work.ServiceId = service;
            work.UserId = 100 + desk;
            work.Seed = quint32(desk + 1);
            auto *process = new QProcess(this);
            process->setProcessChannelMode(QProcess::SeparateChannels);
            process->start(program, work.Arguments());
            desks << process;
        }
        QHash<int, qint64> expected;
        QHash<int, int> paymentIds;
        int payments = 0;
        int purchases = 0;
        int refused = 0;
        QStringList failures;
        for (QProcess *process : std::as_const(desks)) {
            QVERIFY(process->waitForFinished(240000));
            QCOMPARE(process->exitCode(), 0);
            const QString output = QString::fromUtf8(process->readAllStandardOutput());
            for (const QString &line : output.split(QChar('\n'), Qt::SkipEmptyParts)) {
                const QStringList parts = line.split(QChar(' '));
                if (parts.at(0) == QLatin1String("P")) {
                    expected[parts.at(1).toInt()] += parts.at(2).toLongLong();
                    ++paymentIds[parts.at(3).toInt()];
                    ++payments;
                } else if (parts.at(0) == QLatin1String("B")) {
                    expected[parts.at(1).toInt()] -= parts.at(2).toLongLong();
                    ++purchases;
                } else if (parts.at(0) == QLatin1String("R")) {
                    ++refused;
                } else {
                    failures << line;
                }
            }
        }
        // Conflicts are retried inside the operation; one that still meets a change of another
        // desk after the last try is reported and writes nothing (the sums below hold only what
        // was reported stored). With four desks on ten clients that is rare.
        for (const QString &failure : std::as_const(failures))
            QVERIFY2(failure.startsWith(QLatin1String("F ")), qPrintable(failure));
        QVERIFY2(failures.size() * 100 <= 2 * Desks * PerDesk * 2, qPrintable(failures.join("; ")));
        const int failedPayments = int(failures.filter(QStringLiteral("F payment")).size());
        QCOMPARE(payments + failedPayments, Desks * PerDesk);
        QCOMPARE(purchases + refused + int(failures.size()) - failedPayments, Desks * PerDesk);
        QVERIFY(purchases > 0);

        for (const int client : std::as_const(clients)) {
            qint64 balance = 0;
            qint64 paid = 0;
            qint64 spent = 0;
            dm.Sql().Select(
                {"SELECT CAST(C.SUMMA * 100 AS BIGINT) AS B,",
                 " (SELECT CAST(COALESCE(SUM(P.SUMMA), 0) * 100 AS BIGINT) FROM PAYMENTS P",
                 "   WHERE P.ID_CLIENT = C.ID) AS PAID,",
                 " (SELECT CAST(COALESCE(SUM(S.SUMMA), 0) * 100 AS BIGINT) FROM CLIENT_SERVICE S",
                 "   WHERE S.ID_CLIENT = C.ID) AS SPENT", " FROM CLIENTS C WHERE C.ID = :id_"},
                {{"id_", client}}, [&](const TSqlRow &ARow) {
                    balance = ARow.Int64("B");
                    paid = ARow.Int64("PAID");
                    spent = ARow.Int64("SPENT");
                });
            QCOMPARE(balance, paid - spent);
            QCOMPARE(balance, expected.value(client));
            // The balance read inside the locked transaction refused every purchase it could
            // not pay.
            QVERIFY(balance >= 0);
        }
        // Every payment reported stored is there, once, with its journal row.
        QCOMPARE(paymentIds.size(), payments);
        auto count = [&](const QStringList &ALines) {
            int n = -1;
            dm.Sql().Select(ALines, {}, [&](const TSqlRow &ARow) { n = ARow.Int("N"); });
            return n;
        };
        QCOMPARE(count({"SELECT COUNT(*) AS N FROM PAYMENTS"}), payments);
        QCOMPARE(count({"SELECT COUNT(*) AS N FROM CLIENT_SERVICE"}), purchases);
        QCOMPARE(count({"SELECT COUNT(*) AS N FROM ACTION_LOG WHERE ACTION_TYPE = 3"}), payments);
        QCOMPARE(count({"SELECT COUNT(*) AS N FROM ACTION_LOG WHERE ACTION_TYPE = 4"}), purchases);
        QCOMPARE(
            count({"SELECT COUNT(*) AS N FROM PAYMENTS P WHERE (SELECT COUNT(*)",
                   " FROM ACTION_LOG L WHERE L.ACTION_TYPE = 3 AND L.PARAM1 = P.ID",
                   " AND L.ID_CLIENT = P.ID_CLIENT",
                   " AND CAST(L.AMOUNT * 100 AS BIGINT) = CAST(P.SUMMA * 100 AS BIGINT)) <> 1"}),
            0);
        for (auto it = paymentIds.constBegin(); it != paymentIds.constEnd(); ++it)
            QCOMPARE(it.value(), 1);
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
    if (work.Parse(app.arguments().mid(1))) {
        QTextStream out(stdout);
        return RunDesk(work, out);
    }
    TestServerDesks tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "TestServerDesks.moc"
