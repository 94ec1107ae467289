// ctest-label: slow
#include "TCardChecks.h"
#include "TDModule.h"
#include "TTestDatabase.h"
#include "TTestMain.h"

#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace TCardChecks;

// "tarvelion-db cards": the cards of clients given by number, in one PDF, or a clear refusal
// that leaves no PDF behind.
class TestCardsTool : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cards_data();
    void cards();
};

void TestCardsTool::initTestCase()
{
    QString error;
    QVERIFY2(!TTestDatabase::PristinePath(&error).isEmpty(), qPrintable(error));
}

void TestCardsTool::cards_data()
{
    QTest::addColumn<QString>("database"); // "db": the fixture's database
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("codes"); // the barcodes on the PDF's first page
    QTest::addColumn<QString>("error");     // a part of the error line

    QTest::newRow("one client") << "db" << QStringList{"3"} << 0 << QStringList{"0003"} << "";
    QTest::newRow("three clients")
        << "db" << QStringList{"1", "3", "2"} << 0 << QStringList{"0001", "0002", "0003"} << "";
    QTest::newRow("unknown client")
        << "db" << QStringList{"1", "99"} << 1 << QStringList() << "клиент 99 не найден";
    QTest::newRow("deleted client")
        << "db" << QStringList{"4"} << 1 << QStringList() << "клиент 4 не найден";
    QTest::newRow("not a number") << "db" << QStringList{"x1"} << 2 << QStringList() << "x1";
    QTest::newRow("missing database")
        << "missing.fdb" << QStringList{"1"} << 1 << QStringList() << "не найдена";
}

void TestCardsTool::cards()
{
    QFETCH(QString, database);
    QFETCH(QStringList, ids);
    QFETCH(int, exitCode);
    QFETCH(QStringList, codes);
    QFETCH(QString, error);

    TTestDatabase db;
    {
        TDModule module;
        QVERIFY(db.Open(module));
        QSqlQuery query(QSqlDatabase::database(module.ConnectionName()));
        for (int id = 1; id <= 4; ++id)
            QVERIFY(query.exec(QStringLiteral("INSERT INTO CLIENTS (ID, LAST_NAME, FIRST_NAME, "
                                              "IS_ACTIVE, IS_DELETED) VALUES (%1, 'Клиент%1', "
                                              "'Тест', 1, %2)")
                                   .arg(id)
                                   .arg(id == 4 ? 1 : 0)));
        // The embedded engine lets one process at a time have the file.
        module.CloseDatabase();
    }
    QTemporaryDir work;
    const QString pdf = work.filePath(QStringLiteral("cards.pdf"));
    // A file already there stays as it was when the tool refuses.
    {
        QFile old(pdf);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    const QString path = database == QLatin1String("db") ? db.Path() : work.filePath(database);

    QProcess tool;
    // No template in the working folder: the one beside the program is used.
    tool.setWorkingDirectory(work.path());
    tool.start(QStringLiteral(TARVELION_DB_TOOL), QStringList{QStringLiteral("cards"), path} + ids
                                                      + QStringList{QStringLiteral("--pdf"), pdf});
    QVERIFY(tool.waitForFinished(60000));
    const QString errors = QString::fromUtf8(tool.readAllStandardError());

    QCOMPARE(tool.exitCode(), exitCode);
    if (exitCode != 0) {
        QVERIFY2(errors.contains(error), qPrintable(errors));
        QFile old(pdf);
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("old"));
        return;
    }
    QVERIFY2(!errors.contains(QStringLiteral("Ошибка")), qPrintable(errors));
    QCOMPARE(QString::fromUtf8(tool.readAllStandardOutput()).trimmed(),
             QStringLiteral("cards=%1 pages=1").arg(ids.size()));
    QCOMPARE(PdfPageCount(pdf), 1);
    const QList<QImage> pages = PdfPages(pdf);
    QCOMPARE(pages.size(), 1);
    QCOMPARE(DecodeBarcodes(pages.constFirst()), codes);
    for (const QString &id : ids)
        QVERIFY(PdfText(pdf).contains(QStringLiteral("Клиент%1 Тест").arg(id)));
}

TARVELION_TEST_MAIN(TestCardsTool)

#include "TestCardsTool.moc"
