/*
 * Tests the option store of TDModule, with a fresh TTestDatabase opened into a TDModule in each
 * case. Options are written by name and read back, and DB_VERSION, which a newly opened database
 * holds as CurrentVersion, must stay as it is. Other cases cover how a stored freeze limit is
 * read, the length limits and their messages, and reading the schema version. They also check that
 * UpdateDBStructure writes no option row and that AddToDBLog writes to ACTION_LOG and not to
 * OPTIONS.
 */
#include "TDModule.h"
#include "TDbError.h"
#include "TSchemaMigration.h"
#include "TStartFixture.h"
#include "TTestDatabase.h"
#include "TTestMain.h"
#include "TWriteFailure.h"

#include <QTest>

namespace {

// The version a database made from the schema holds.
QString CurrentVersionText()
{
    // Compared as text, since GetOption returns the stored string.
    return QString::number(TSchemaMigration::CurrentVersion);
}

} // namespace

// The option store and the schema version.
class TestOptions : public QObject
{
    Q_OBJECT

private slots:
    void setAndGet_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("newValue");
        QTest::newRow("plain") << "DEMO"
                               << "5"
                               << "6";
        // Quotes and an SQL fragment in values and names must come back unchanged and remove no
        // row, as the row count below checks.
        QTest::newRow("apostrophe in value") << "NOTE"
                                             << "O'Brien's"
                                             << "'; DELETE FROM OPTIONS; --";
        QTest::newRow("apostrophe in name") << "it's"
                                            << "x"
                                            << "y'";
        QTest::newRow("russian") << QStringLiteral("Заметка") << QStringLiteral("Ёжик в тумане")
                                 << QStringLiteral("«Щука»");
        QTest::newRow("double quotes") << "\"Q\""
                                       << "a\"b"
                                       << "\"";
        // Empty values, written first or last, must be stored and read back like any other.
        QTest::newRow("empty first") << "EMPTY"
                                     << ""
                                     << "filled";
        QTest::newRow("emptied") << "LATER"
                                 << "was"
                                 << "";
    }
    void setAndGet()
    {
        QFETCH(QString, name);
        QFETCH(QString, value);
        QFETCH(QString, newValue);
        TTestDatabase db;
        TDModule dm;
        QVERIFY2(db.Open(dm), qPrintable(db.Error()));
        // A name never set reads as an empty string.
        QCOMPARE(dm.GetOption(name), QString());

        QVERIFY(dm.SetOption(name, value));
        QCOMPARE(dm.GetOption(name), value);
        QVERIFY(dm.SetOption(name, newValue));
        QCOMPARE(dm.GetOption(name), newValue);
        // One row per name, the others untouched.
        QCOMPARE(OptionRows(dm).size(), 2);
        // Writing other options must not disturb the schema version row.
        QCOMPARE(dm.GetOption("DB_VERSION"), CurrentVersionText());
    }

    // A stored freeze limit as the program takes it: a value the tool would refuse today but an
    // older one stored keeps its meaning, and text that is no number gives the default.
    void storedFreezeLimit_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("limit");
        // A null stored text skips the write, so the default of 30 comes from an absent option.
        QTest::newRow("not set") << QString() << 30;
        QTest::newRow("set") << "45" << 45;
        QTest::newRow("no limit") << "0" << 0;
        QTest::newRow("blanks") << " 12 " << 12;
        // Values above 365 are cut to 365, while negatives fall back to the default 30, like text
        // that is no number.
        QTest::newRow("above the range") << "400" << 365;
        QTest::newRow("negative") << "-5" << 30;
        QTest::newRow("no number") << "abc" << 30;
    }
    void storedFreezeLimit()
    {
        QFETCH(QString, stored);
        QFETCH(int, limit);
        TTestDatabase db;
        TDModule dm;
        QVERIFY2(db.Open(dm), qPrintable(db.Error()));
        if (!stored.isNull())
            QVERIFY(dm.SetOption("FREEZE_DAYS_PER_YEAR", stored));
        QCOMPARE(dm.GetFreezeDaysPerYear(), limit);
    }

    void failures()
    {
        TTestDatabase db;
        TDModule dm;
        QVERIFY2(db.Open(dm), qPrintable(db.Error()));
        // Lengths are told as lengths, with the column's limit.
        QVERIFY(!dm.SetOption(QString(101, QChar('N')), "x"));
        QCOMPARE(dm.LastWriteError(), QStringLiteral("Название параметра длиннее 100 символов."));
        QVERIFY(!dm.SetOption("LONG", QString(2001, QChar('v'))));
        QCOMPARE(dm.LastWriteError(), QStringLiteral("Значение параметра длиннее 2000 символов."));
        QVERIFY(dm.SetOption(QString(100, QChar('N')), QString(2000, QChar('v'))));
        // Exec must report 1 here, the one row just written, so only DB_VERSION remains for the
        // check below.
        QVERIFY(dm.Sql().Exec({"DELETE FROM OPTIONS WHERE \"NAME\" <> 'DB_VERSION'"}, {}) == 1);
        // The engine's own refusal of a text too long is no amount either: it names the limit.
        try {
            // Bypasses SetOption's own length check to reach the engine's constraint, so
            // TWriteFailure::FromException must map the engine error to Constraint with a text
            // naming the limit.
            dm.Sql().Exec({"INSERT INTO OPTIONS (\"NAME\", \"VAL\") VALUES (:name_, 'x')"},
                          {{"name_", QString(101, QChar('N'))}});
            QFAIL("the engine took a name of 101 characters");
        } catch (const std::exception &error) {
            const TWriteFailure failure = TWriteFailure::FromException(error);
            QCOMPARE(failure.Reason, TWriteFailure::TReason::Constraint);
            QCOMPARE(failure.Text,
                     QStringLiteral("Текст длиннее допустимого: не более 100 символов."));
        }
        // The refused insert must leave no row behind.
        QCOMPARE(OptionRows(dm), QStringList{"DB_VERSION=" + CurrentVersionText()});

        // A TDModule never opened on a database reads an empty option, refuses writes and reports
        // version 0 without throwing.
        TDModule unconnected;
        QCOMPARE(unconnected.GetOption("DB_VERSION"), QString());
        QVERIFY(!unconnected.SetOption("DEMO", "1"));
        QCOMPARE(unconnected.GetDBVersion(), 0);
    }

    void dbVersion_data()
    {
        QTest::addColumn<bool>("present");
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("version");
        QTest::addColumn<bool>("throws");
        QTest::newRow("one") << true << "1" << 1 << false;
        QTest::newRow("larger") << true << "42" << 42 << false;
        // An empty or missing DB_VERSION reads as 0, while text that is not a whole number throws
        // TDbError.
        QTest::newRow("empty") << true << "" << 0 << false;
        QTest::newRow("missing") << false << "" << 0 << false;
        QTest::newRow("word") << true << "abc" << 0 << true;
        QTest::newRow("fraction") << true << "1.5" << 0 << true;
    }
    void dbVersion()
    {
        QFETCH(bool, present);
        QFETCH(QString, value);
        QFETCH(int, version);
        QFETCH(bool, throws);
        TTestDatabase db;
        TDModule dm;
        QVERIFY2(db.Open(dm), qPrintable(db.Error()));
        if (present)
            QVERIFY(dm.SetOption("DB_VERSION", value));
        else
            dm.Sql().Exec({"DELETE FROM OPTIONS"}, {});
        if (throws)
            QVERIFY_THROWS_EXCEPTION(TDbError, dm.GetDBVersion());
        else
            QCOMPARE(dm.GetDBVersion(), version);
    }

    // Older versions are brought up to date (TestMigration); no other version is touched.
    void updateDBStructureChangesNothing_data()
    {
        QTest::addColumn<int>("version");
        QTest::addColumn<int>("result");
        QTest::newRow("0") << 0 << 1;
        QTest::newRow("current") << TSchemaMigration::CurrentVersion << 0;
        QTest::newRow("newer") << TSchemaMigration::CurrentVersion + 1 << 0;
        QTest::newRow("-1") << -1 << 0;
    }
    void updateDBStructureChangesNothing()
    {
        QFETCH(int, version);
        QFETCH(int, result);
        TTestDatabase db;
        TDModule dm;
        QVERIFY2(db.Open(dm), qPrintable(db.Error()));
        // Emptying OPTIONS first lets the checks below show that no case writes a version row, not
        // even version 0 with its result of 1.
        dm.Sql().Exec({"DELETE FROM OPTIONS"}, {});
        QCOMPARE(dm.UpdateDBStructure(version), result);
        QCOMPARE(OptionRows(dm), QStringList());
        QCOMPARE(dm.GetDBVersion(), 0);
    }

    // The action log is the journal of actions now: each call writes one row of its own and
    // leaves the options alone.
    void actionLogWritesItsRows()
    {
        TTestDatabase db;
        TDModule dm;
        QVERIFY2(db.Open(dm), qPrintable(db.Error()));
        // Client 5 with 100 kopecks and a null client with a zero amount give two distinct rows;
        // the null client reads back as ID_CLIENT 0.
        TClient client;
        client.Id = 5;
        dm.AddToDBLog(&client, 1, 2, 3, TMoney::FromKopecks(100));
        dm.AddToDBLog(nullptr, 4, 0, 0, TMoney());
        QCOMPARE(OptionRows(dm), QStringList{"DB_VERSION=" + CurrentVersionText()});
        QStringList rows;
        // AMOUNT is selected again through TSqlRunner::MoneyColumn for ARow.Money to read;
        // ordering by ID is expected to give the order of the two calls.
        dm.Sql().Select({"SELECT ACTION_LOG.*, " + TSqlRunner::MoneyColumn("AMOUNT"),
                         " FROM ACTION_LOG ORDER BY ID"},
                        {}, [&](const TSqlRow &ARow) {
                            rows << QStringLiteral("%1 %2 %3 %4 %5")
                                        .arg(ARow.Int("ID_CLIENT"))
                                        .arg(ARow.Int("ACTION_TYPE"))
                                        .arg(ARow.Int("PARAM1"))
                                        .arg(ARow.Int("PARAM2"))
                                        .arg(ARow.Money("AMOUNT").ToString());
                        });
        // 100 kopecks print as 1.00 and an empty TMoney as 0.00.
        QCOMPARE(rows, (QStringList{"5 1 2 3 1.00", "0 4 0 0 0.00"}));
    }
};

TARVELION_TEST_GUILESS_MAIN(TestOptions)
#include "TestOptions.moc"
