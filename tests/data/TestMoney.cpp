/*
 * Unit tests for TMoney, which holds sums as whole kopecks. Repeated additions of decimal amounts
 * must come out exact. TryParse must accept a comma or a point, a sign and blank-grouped
 * thousands, and reject extra decimals, letters and blanks. ToString must give the plain point
 * form and ToDisplayString the grouped comma form.
 */
#include "TMoney.h"
#include "TTestMain.h"

#include <QTest>

// The money type: exact sums, parsing and the texts shown.
class TestMoney : public QObject
{
    Q_OBJECT

private slots:
    void sumsAreExact()
    {
        TMoney total;
        // Ten additions of 0.10 would drift off 1.00 as doubles; as kopecks they must sum to
        // exactly 100.
        for (int i = 0; i < 10; ++i)
            total += TMoney::FromDouble(0.10);
        QCOMPARE(total, TMoney::FromKopecks(100));
        QCOMPARE(TMoney::FromDouble(500.05) + TMoney::FromDouble(500.05),
                 TMoney::FromDouble(1000.10));
        QCOMPARE(TMoney::FromDouble(1.15).ToString(), QStringLiteral("1.15"));
    }

    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<qint64>("kopecks");
        QTest::newRow("integer") << "1500" << true << qint64(150000);
        QTest::newRow("comma") << "99,5" << true << qint64(9950);
        QTest::newRow("point") << "0.29" << true << qint64(29);
        QTest::newRow("negative") << "-12,05" << true << qint64(-1205);
        QTest::newRow("grouped") << "1 234,50" << true << qint64(123450);
        // Only two fractional digits are allowed, so three make the parse fail.
        QTest::newRow("three decimals") << "1,234" << false << qint64(0);
        QTest::newRow("letters") << "12a" << false << qint64(0);
        QTest::newRow("empty") << "  " << false << qint64(0);
    }
    void parse()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(qint64, kopecks);
        TMoney money;
        QCOMPARE(TMoney::TryParse(text, &money), ok);
        // A failed parse leaves no value worth checking, so kopecks are compared only on success.
        if (ok)
            QCOMPARE(money.Kopecks(), kopecks);
    }

    void texts()
    {
        QCOMPARE(TMoney::FromKopecks(-123456789).ToString(), QStringLiteral("-1234567.89"));
        QCOMPARE(TMoney::FromKopecks(123456789).ToDisplayString(), QStringLiteral("1 234 567,89"));
        QCOMPARE(TMoney::FromKopecks(5).ToDisplayString(), QStringLiteral("0,05"));
    }
};

TARVELION_TEST_GUILESS_MAIN(TestMoney)
#include "TestMoney.moc"
