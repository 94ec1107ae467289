#include "TDModule.h"
#include "TDbError.h"
#include "TTestDatabase.h"
#include "TTestMain.h"

#include <QTest>

// The statement runner: parameter checks, exact money, rollback of a failed transaction.
class TestSqlRunner : public QObject
{
    Q_OBJECT

private slots:
    void tokens_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QStringList>("tokens");
        QTest::newRow("plain") << "WHERE ID = :clientId_ AND X=:x" << QStringList{"clientId_", "x"};
        QTest::newRow("quoted") << "WHERE A = ':no' AND \"B:\" = :yes_" << QStringList{"yes_"};
        QTest::newRow("none") << "SELECT * FROM OPTIONS" << QStringList{};
    }
    void tokens()
    {
        QFETCH(QString, sql);
        QFETCH(QStringList, tokens);
        QCOMPARE(TSqlRunner::Tokens(sql), tokens);
    }

    void mismatchedParameterIsRefused()
    {
        TTestDatabase db;
        TDModule dm;
        QVERIFY2(db.Open(dm), qPrintable(db.Error()));
        QVERIFY_THROWS_EXCEPTION(
            TDbError, dm.Sql().Select({"SELECT * FROM OPTIONS", " WHERE \"NAME\" = :name_"},
                                      {{"Name_", "DB_VERSION"}}, [](const TSqlRow &) {}));
    }

    void roundTripAndRollback()
    {
        TTestDatabase db;
        TDModule dm;
        QVERIFY2(db.Open(dm), qPrintable(db.Error()));
        const TSqlRunner &sql = dm.Sql();
        const int id = sql.InsertReturningId(
            {"INSERT INTO CLIENTS (LAST_NAME, CREATED_TIME) VALUES (:n_, :t_) RETURNING ID"},
            {{"n_", QStringLiteral("Ёлкин O'Brien")}, {"t_", QDateTime::currentDateTime()}});
        QVERIFY(id > 0);
        const bool ok = sql.Transaction([&] {
            sql.Exec({"UPDATE CLIENTS SET SUMMA = SUMMA + :s_ WHERE ID = :id_"},
                     {{"s_", TMoney::FromDouble(1.15).ToSqlValue()}, {"id_", id}});
            sql.Exec({"UPDATE NO_SUCH_TABLE SET X = 1"}, {});
        });
        QVERIFY(!ok);
        QVERIFY(sql.Transaction([&] {
            sql.Exec({"UPDATE CLIENTS SET SUMMA = SUMMA + :s_ WHERE ID = :id_"},
                     {{"s_", TMoney::FromDouble(1.15).ToSqlValue()}, {"id_", id}});
        }));
        QString name;
        TMoney summa;
        sql.Select({"SELECT CLIENTS.*, " + TSqlRunner::MoneyColumn("SUMMA"),
                    " FROM CLIENTS WHERE ID = :id_"},
                   {{"id_", id}}, [&](const TSqlRow &r) {
                       name = r.Str("LAST_NAME");
                       summa = r.Money("SUMMA");
                   });
        QCOMPARE(name, QStringLiteral("Ёлкин O'Brien"));
        QCOMPARE(summa, TMoney::FromKopecks(115));
    }

    void innerTransactionJoinsOuter()
    {
        TTestDatabase db;
        TDModule dm;
        QVERIFY2(db.Open(dm), qPrintable(db.Error()));
        const TSqlRunner &sql = dm.Sql();
        auto insert = [&](const QString &AName) {
            sql.Exec({"INSERT INTO ROOMS (NAME) VALUES (:n_)"}, {{"n_", AName}});
        };
        auto count = [&] {
            int n = 0;
            sql.Select({"SELECT COUNT(*) AS N FROM ROOMS"}, {},
                       [&](const TSqlRow &r) { n = r.Int("N"); });
            return n;
        };
        // A failure after the inner part took everything back, the inner part included.
        QVERIFY(!sql.Transaction([&] {
            insert("a");
            QVERIFY(sql.Transaction([&] { insert("b"); }));
            sql.Exec({"UPDATE NO_SUCH_TABLE SET X = 1"}, {});
        }));
        QCOMPARE(count(), 0);
        // A failed inner part leaves nothing of itself; the outer part goes on.
        QVERIFY(sql.Transaction([&] {
            insert("a");
            QVERIFY(!sql.Transaction([&] {
                insert("b");
                sql.Exec({"UPDATE NO_SUCH_TABLE SET X = 1"}, {});
            }));
            sql.TransactionOrThrow([&] { insert("c"); });
        }));
        QCOMPARE(count(), 2);
    }
};

TARVELION_TEST_GUILESS_MAIN(TestSqlRunner)
#include "TestSqlRunner.moc"
