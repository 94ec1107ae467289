/*
 * Checks how TDModule behaves once the engine has cut its connection. A helper module opened on
 * the same test database deletes every other attachment from the Firebird monitoring table. After
 * that, the writes tested must return failure, a read must throw TConnectionLost, and
 * ConnectionLost must fire once. An ordinary statement error must leave both the connection and
 * the signal alone.
 */
#include "TDModule.h"
#include "TDbError.h"
#include "TSalesFixture.h"
#include "TTestDatabase.h"
#include "TTestMain.h"

#include <QSignalSpy>
#include <QTest>

#include <functional>

// Operations that find the connection gone (the engine dropped it): each one says so, and none
// reports success.
class TestConnectionLost : public QObject
{
    Q_OBJECT

private:
    // Drops every other connection to the database of ADb, as the engine does when it is shut
    // down under a running program.
    static bool DropOtherConnections(const TTestDatabase &ADb)
    {
        // The helper has an attachment of its own, which CURRENT_CONNECTION spares while the one
        // under test is cut.
        TDModule other;
        if (!ADb.Open(other))
            return false;
        other.Sql().Exec(
            {"DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID <> CURRENT_CONNECTION"}, {});
        return true;
    }

    // Counts through a new connection, because the one under test is gone by the second count; -1
    // when it cannot open.
    static int CountRows(const TTestDatabase &ADb, const QString &ATable)
    {
        TDModule other;
        if (!ADb.Open(other))
            return -1;
        return TSalesFixture(other).CountRows(ATable);
    }

private slots:
    void writesFail_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("table");
        QTest::newRow("payment") << "AddPayment"
                                 << "PAYMENTS";
        QTest::newRow("new client") << "AddClient"
                                    << "CLIENTS";
        QTest::newRow("option") << "SetOption"
                                << "OPTIONS";
    }
    void writesFail()
    {
        QFETCH(QString, operation);
        QFETCH(QString, table);
        TTestDatabase db;
        TDModule dm;
        QVERIFY2(db.Open(dm), qPrintable(db.Error()));
        const int client = TSalesFixture(dm).AddClient(QStringLiteral("Платящая"));
        CurrentClient = dm.GetClientById(client);
        // Counted before the drop, so the count afterwards proves the failed write added no row.
        const int before = CountRows(db, table);
        QSignalSpy lost(&dm, &TDModule::ConnectionLost);
        QVERIFY(DropOtherConnections(db));

        bool stored = true;
        if (operation == QLatin1String("AddPayment")) {
            TPayment payment;
            payment.ClientId = client;
            payment.Summa = TMoney::FromKopecks(150000);
            stored = dm.AddPayment(&payment) > 0;
        } else if (operation == QLatin1String("AddClient")) {
            TClient added;
            added.LastName = QStringLiteral("Новая");
            stored = dm.AddClient(&added) > 0;
        } else {
            stored = dm.SetOption(QStringLiteral("NOTE"), QStringLiteral("x"));
        }
        QVERIFY(!stored);
        // Exactly one signal per failure, and its first argument must be a non-empty text.
        QCOMPARE(lost.count(), 1);
        QVERIFY(!lost.constFirst().constFirst().toString().isEmpty());
        QCOMPARE(CountRows(db, table), before);
    }

    void readsThrow()
    {
        TTestDatabase db;
        TDModule dm;
        QVERIFY2(db.Open(dm), qPrintable(db.Error()));
        QSignalSpy lost(&dm, &TDModule::ConnectionLost);
        QVERIFY(DropOtherConnections(db));
        QVERIFY_THROWS_EXCEPTION(TConnectionLost, dm.GetClientList(false));
        QCOMPARE(lost.count(), 1);
    }

    // An ordinary error of a statement is not taken for a lost connection.
    void otherErrorsAreNotALostConnection()
    {
        TTestDatabase db;
        TDModule dm;
        QVERIFY2(db.Open(dm), qPrintable(db.Error()));
        QSignalSpy lost(&dm, &TDModule::ConnectionLost);
        // TConnectionLost is caught first, so an error wrongly taken for a lost connection fails
        // with its own message instead of passing as TDbError.
        try {
            dm.Sql().Exec({"SELECT NOTHING FROM NOWHERE"}, {});
            QFAIL("the statement ran");
        } catch (const TConnectionLost &) {
            QFAIL("taken for a lost connection");
        } catch (const TDbError &) {
        }
        QCOMPARE(lost.count(), 0);
        QVERIFY(dm.IsConnected());
    }
};

TARVELION_TEST_GUILESS_MAIN(TestConnectionLost)
#include "TestConnectionLost.moc"
