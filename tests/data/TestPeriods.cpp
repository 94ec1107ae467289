/*
 * Checks the two period texts: the unit name TDModule::GetPeriodTypeStr gives for a code, and the
 * short text the free function GetPeriodStr builds from a count and a code. The rows cover every
 * code from -1 to 7, with counts of zero, below zero and above four digits.
 */
#include "TDModule.h"
#include "TTestMain.h"

#include <QTest>

// Period texts: the full name of a unit code and the short text of a period.
class TestPeriods : public QObject
{
    Q_OBJECT

private slots:
    void periodTypeStr_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("text");
        // Codes outside 0 to 6 give an empty string rather than a placeholder.
        QTest::newRow("-1") << -1 << QString();
        QTest::newRow("0") << 0 << QStringLiteral("Разово");
        QTest::newRow("1") << 1 << QStringLiteral("Минуты");
        QTest::newRow("2") << 2 << QStringLiteral("Час");
        QTest::newRow("3") << 3 << QStringLiteral("Дней");
        QTest::newRow("4") << 4 << QStringLiteral("Недели");
        QTest::newRow("5") << 5 << QStringLiteral("Месяц");
        QTest::newRow("6") << 6 << QStringLiteral("Год");
        QTest::newRow("7") << 7 << QString();
    }
    void periodTypeStr()
    {
        QFETCH(int, code);
        QFETCH(QString, text);
        TDModule dm; // needs no database
        QCOMPARE(dm.GetPeriodTypeStr(code), text);
    }

    void periodStr_data()
    {
        QTest::addColumn<int>("period");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("text");
        // Only codes 3 to 6 give a count with a unit. Every other code, including 0, 1 and 2,
        // gives "-".
        QTest::newRow("code -1") << 5 << -1 << QStringLiteral("-");
        QTest::newRow("code 0") << 3 << 0 << QStringLiteral("-");
        QTest::newRow("code 1") << 45 << 1 << QStringLiteral("-");
        QTest::newRow("code 2") << 2 << 2 << QStringLiteral("-");
        QTest::newRow("code 3") << 30 << 3 << QStringLiteral("30 дн.");
        QTest::newRow("code 4") << 12 << 4 << QStringLiteral("12 нед.");
        QTest::newRow("code 5") << 1 << 5 << QStringLiteral("1 мес.");
        QTest::newRow("code 6") << 1 << 6 << QStringLiteral("1 год");
        QTest::newRow("code 7") << 1 << 7 << QStringLiteral("-");
        // The count is printed as given: zero, a negative number, and 12345 with no thousands
        // separator.
        QTest::newRow("count 0") << 0 << 3 << QStringLiteral("0 дн.");
        QTest::newRow("negative count") << -2 << 5 << QStringLiteral("-2 мес.");
        QTest::newRow("large count, no grouping") << 12345 << 3 << QStringLiteral("12345 дн.");
    }
    void periodStr()
    {
        QFETCH(int, period);
        QFETCH(int, code);
        QFETCH(QString, text);
        QCOMPARE(GetPeriodStr(period, code), text);
    }
};

TARVELION_TEST_GUILESS_MAIN(TestPeriods)
#include "TestPeriods.moc"
