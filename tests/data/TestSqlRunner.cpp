/*
 * Exercises the statement runner of the data module against a test database: extraction of named
 * parameters, refusal of parameter values whose names don't match, exact money arithmetic,
 * rollback and nesting of transactions, and reuse of prepared statements kept on a connection.
 * Each slot opens its own TTestDatabase and binds one or two TDModule instances to it through
 * Open, which must succeed before Sql() is used. Two modules on one database stand for two desks,
 * each with its own connection. Transaction reports a failed body by returning false, so the slots
 * check its result rather than catching.
 */
#include "TDModule.h"
#include "TDbError.h"
#include "TTestDatabase.h"
#include "TTestMain.h"

#include <QTest>

// The statement runner: parameter checks, exact money, rollback of a failed transaction, and
// statements kept on the connection across transactions.
class TestSqlRunner : public QObject
{
    Q_OBJECT

private slots:
    // Each row pairs a statement with the parameter names expected from it, in order of
    // appearance; the trailing underscore belongs to the name.
    void tokens_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QStringList>("tokens");
        QTest::newRow("plain") << "WHERE ID = :clientId_ AND X=:x" << QStringList{"clientId_", "x"};
        // ':no' sits inside a string literal and "B:" is a quoted identifier, so neither colon
        // starts a parameter; only :yes_ is found.
        QTest::newRow("quoted") << "WHERE A = ':no' AND \"B:\" = :yes_" << QStringList{"yes_"};
        QTest::newRow("none") << "SELECT * FROM OPTIONS" << QStringList{};
    }
    void tokens()
    {
        QFETCH(QString, sql);
        QFETCH(QStringList, tokens);
        // Tokens is called without a connection, and QStringList comparison is order-sensitive, so
        // the order of the names is tested too.
        QCOMPARE(TSqlRunner::Tokens(sql), tokens);
    }

    // Parameter names are matched with letter case: the value named Name_ doesn't fit the token
    // name_, so Select throws TDbError and the row callback is never reached.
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
        // The name mixes Cyrillic with an apostrophe; bound as a value, the apostrophe can't end
        // the SQL string, and the round trip at the end proves it came back unchanged.
        const int id = sql.InsertReturningId(
            {"INSERT INTO CLIENTS (LAST_NAME, CREATED_TIME) VALUES (:n_, :t_) RETURNING ID"},
            {{"n_", QStringLiteral("Ёлкин O'Brien")}, {"t_", QDateTime::currentDateTime()}});
        QVERIFY(id > 0);
        // The first UPDATE succeeds, then the statement on a missing table fails; Transaction
        // returns false and the addition made before it is undone as well.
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
        // The SQL is given as fragments that carry their own spaces; the money column is requested
        // through MoneyColumn, and r.Money then reads it under the name SUMMA.
        sql.Select({"SELECT CLIENTS.*, " + TSqlRunner::MoneyColumn("SUMMA"),
                    " FROM CLIENTS WHERE ID = :id_"},
                   {{"id_", id}}, [&](const TSqlRow &r) {
                       name = r.Str("LAST_NAME");
                       summa = r.Money("SUMMA");
                   });
        QCOMPARE(name, QStringLiteral("Ёлкин O'Brien"));
        // 115 kopecks is one committed 1.15: the rolled-back transaction left no trace.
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
            // The inner Transaction reports success, yet its row is part of the outer work and
            // disappears when the outer body fails, so the count below is 0, not 1.
            QVERIFY(sql.Transaction([&] { insert("b"); }));
            sql.Exec({"UPDATE NO_SUCH_TABLE SET X = 1"}, {});
        }));
        QCOMPARE(count(), 0);
        // A failed inner part leaves nothing of itself; the outer part goes on.
        QVERIFY(sql.Transaction([&] {
            insert("a");
            // Here the inner failure returns false and undoes only "b"; "a" before it and "c"
            // after it stay, which makes the count 2.
            QVERIFY(!sql.Transaction([&] {
                insert("b");
                sql.Exec({"UPDATE NO_SUCH_TABLE SET X = 1"}, {});
            }));
            // TransactionOrThrow nested inside an outer Transaction joins it the same way; it
            // commits only with the outer one.
            sql.TransactionOrThrow([&] { insert("c"); });
        }));
        QCOMPARE(count(), 2);
    }

    // A read kept on one desk's connection sees what another desk committed after the read was
    // prepared, whether that desk wrote alone or in a transaction, and whether the read runs alone
    // or inside a transaction begun after that commit.
    void keptReadSeesAnotherDesksCommit_data()
    {
        QTest::addColumn<bool>("otherInTransaction");
        QTest::addColumn<bool>("readInTransaction");
        QTest::newRow("alone, alone") << false << false;
        QTest::newRow("in a transaction, alone") << true << false;
        QTest::newRow("alone, in a transaction") << false << true;
    }
    void keptReadSeesAnotherDesksCommit()
    {
        QFETCH(bool, otherInTransaction);
        QFETCH(bool, readInTransaction);
        TTestDatabase db;
        TDModule desk;
        TDModule other;
        QVERIFY2(db.Open(desk), qPrintable(db.Error()));
        // Opening both modules on one database gives each desk its own connection, so the write
        // below comes from outside the desk's connection.
        QVERIFY2(db.Open(other), qPrintable(db.Error()));
        const int id = other.Sql().InsertReturningId(
            {"INSERT INTO CLIENTS (LAST_NAME, PHONE) VALUES (:n_, :p_) RETURNING ID"},
            {{"n_", QStringLiteral("Кешина")}, {"p_", QStringLiteral("первый")}});
        const auto phone = [&] {
            QString result;
            const auto read = [&] {
                desk.Sql().Select({"SELECT PHONE FROM CLIENTS WHERE ID = :id_"}, {{"id_", id}},
                                  [&](const TSqlRow &ARow) { result = ARow.Str("PHONE"); });
            };
            // With readInTransaction each call begins a fresh transaction, so the second call's
            // transaction starts after the other desk's commit.
            if (readInTransaction)
                desk.Sql().TransactionOrThrow(read);
            else
                read();
            return result;
        };
        QCOMPARE(phone(), QStringLiteral("первый"));
        // KeptStatements counts the statements prepared and held on the desk's connection; the
        // first read must have added at least one.
        const int kept = desk.Sql().KeptStatements();
        QVERIFY(kept > 0);

        const auto write = [&] {
            other.Sql().Exec({"UPDATE CLIENTS SET PHONE = :p_ WHERE ID = :id_"},
                             {{"p_", QStringLiteral("второй")}, {"id_", id}});
        };
        // In the transaction case the write is visible to others only after Transaction commits
        // and returns true.
        if (otherInTransaction)
            QVERIFY(other.Sql().Transaction(write));
        else
            write();
        QCOMPARE(phone(), QStringLiteral("второй"));
        // The read ran again through the statement kept for it.
        QCOMPARE(desk.Sql().KeptStatements(), kept);
    }

    // A kept write goes on working after its transaction was rolled back, and after a conflict
    // with another desk made the runner start the transaction again; the rows changed are told.
    void keptStatementSurvivesRollbackAndRetry()
    {
        TTestDatabase db;
        TDModule desk;
        TDModule other;
        QVERIFY2(db.Open(desk), qPrintable(db.Error()));
        QVERIFY2(db.Open(other), qPrintable(db.Error()));
        const TSqlRunner &sql = desk.Sql();
        const int id = sql.InsertReturningId(
            {"INSERT INTO CLIENTS (LAST_NAME, COMMENTS) VALUES (:n_, '') RETURNING ID"},
            {{"n_", QStringLiteral("Повторова")}});
        int changed = -1;
        const auto append = [&](const QString &AText) {
            changed = sql.Exec({"UPDATE CLIENTS SET COMMENTS = COMMENTS || :c_ WHERE ID = :id_"},
                               {{"c_", AText}, {"id_", id}});
        };
        const auto comments = [&] {
            QString result;
            sql.Select({"SELECT COMMENTS FROM CLIENTS WHERE ID = :id_"}, {{"id_", id}},
                       [&](const TSqlRow &ARow) { result = ARow.Str("COMMENTS"); });
            return result;
        };

        // The body throws its own TDbError after a successful append; Transaction catches it,
        // returns false and takes the append back, so COMMENTS stays empty.
        QVERIFY(!sql.Transaction([&] {
            append(QStringLiteral("а"));
            throw TDbError(QStringLiteral("отказ"));
        }));
        QCOMPARE(comments(), QString(""));
        // Taken after the rollback: every later step must run on these same kept statements.
        const int kept = sql.KeptStatements();

        QVERIFY(sql.Transaction([&] { append(QStringLiteral("б")); }));
        // Exec returns the number of rows the UPDATE changed, one row here.
        QCOMPARE(changed, 1);
        QCOMPARE(comments(), QStringLiteral("б"));

        // The other desk changes the row once the first attempt has begun: that attempt meets
        // the conflict, the second goes through.
        int attempts = 0;
        // The hook receives the attempt number of each try of a write transaction; on attempt 1
        // the other desk changes the same row, which makes that attempt conflict, and the runner
        // starts the transaction again as attempt 2.
        desk.SetWriteAttemptHook([&](int AAttempt) {
            attempts = AAttempt;
            if (AAttempt == 1)
                other.Sql().Exec({"UPDATE CLIENTS SET PHONE = '1' WHERE ID = :id_"}, {{"id_", id}});
        });
        QVERIFY(sql.Transaction([&] { append(QStringLiteral("в")); }));
        // Cleared at once, so later transactions don't write from the other desk again.
        desk.SetWriteAttemptHook({});
        QCOMPARE(attempts, 2);
        QCOMPARE(changed, 1);
        // "бв" and not "бвв": the conflicting attempt's append was undone before the retry
        // appended once.
        QCOMPARE(comments(), QStringLiteral("бв"));
        // Neither the rollback nor the retry prepared new statements.
        QCOMPARE(sql.KeptStatements(), kept);
    }
};

TARVELION_TEST_GUILESS_MAIN(TestSqlRunner)
#include "TestSqlRunner.moc"
