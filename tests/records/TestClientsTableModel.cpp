/*
 * Tests the clients list model, and the grouping proxy over it, using rows built in memory with no
 * database. Today fixes the date so that ages and row looks do not depend on when the tests run.
 * Row and Sample build five clients who differ in gender, status, activity and last visit. The
 * slots check the age rule, the gender, last-entry and money texts, each row's colour and font,
 * the fields UpdateRow changes, the model's consistency under QAbstractItemModelTester, and
 * grouping with sorting through the proxy.
 */
#include "TClientsTableModel.h"
#include "TGroupingProxyModel.h"
#include "TRecords.h"
#include "TTestMain.h"

#include <QAbstractItemModelTester>
#include <QBrush>
#include <QFont>
#include <QLocale>
#include <QTest>

// The clients list model and the grouping proxy over it, without a database.
class TestClientsTableModel : public QObject
{
    Q_OBJECT

private:
    // The fixed day is 10 March 2026, so every expected age below is counted against that date.
    static QDate Today() { return QDate(2026, 3, 10); }

    static TClientListRow Row(int AId, const QString &AName, int AGender, int AStatus,
                              bool AActive = true, const QDateTime &ALast = {})
    {
        TClientListRow row;
        row.Id = AId;
        row.FullName = AName;
        row.Gender = AGender;
        // The birthday is 1990-01-AId, which is valid only for ids 1 to 31. Summa is AId × 1050
        // kopecks, so id 3 holds 3150 kopecks, or 31,50.
        row.Bithday = QDate(1990, 1, AId);
        row.IsActive = AActive;
        row.Status = AStatus;
        row.Summa = TMoney::FromKopecks(AId * 1050);
        row.LastEntryTime = ALast;
        return row;
    }

    static TClientListRows Sample()
    {
        // Every last visit derives from 9 March 2026 at 10:30: Борисова's is a day later,
        // Галкина's five days earlier, and Дёмин's a minute later. Васильев has none.
        const QDateTime t(QDate(2026, 3, 9), QTime(10, 30));
        return {Row(1, "Антонов", 1, TClientListRow::StatusNone, true, t),
                Row(2, "Борисова", 2, TClientListRow::StatusInside, true, t.addDays(1)),
                Row(3, "Васильев", 1, TClientListRow::StatusNeverVisited),
                Row(4, "Галкина", 2, TClientListRow::StatusNone, false, t.addDays(-5)),
                Row(5, "Дёмин", 1, TClientListRow::StatusInside, true, t.addSecs(60))};
    }

    static QStringList Names(const QAbstractItemModel &AModel, const QModelIndex &AParent = {})
    {
        QStringList names;
        for (int row = 0; row < AModel.rowCount(AParent); ++row)
            names << AModel.index(row, TClientsTableModel::ColName, AParent).data().toString();
        return names;
    }

private slots:
    void age_data()
    {
        QTest::addColumn<QDate>("birthday");
        QTest::addColumn<int>("age");
        // On 2026-03-10, a 1996-03-10 birthday gives 30 while one a day later gives 29, so the
        // year counts only once the birthday has come.
        QTest::newRow("on the birthday") << QDate(1996, 3, 10) << 30;
        QTest::newRow("the day before") << QDate(1996, 3, 11) << 29;
        QTest::newRow("first birthday") << QDate(2025, 3, 10) << 1;
        QTest::newRow("born today") << QDate(2026, 3, 10) << 0;
        // Someone born on 29 February 2000 is 26 on 10 March 2026, since that date has passed in a
        // non-leap year.
        QTest::newRow("29 February") << QDate(2000, 2, 29) << 26;
        // 1900-01-01 counts as no birthday, like an empty or future date, and gives -1.
        QTest::newRow("no birthday") << QDate(1900, 1, 1) << -1;
        QTest::newRow("empty") << QDate() << -1;
        QTest::newRow("future") << QDate(2026, 3, 11) << -1;
    }
    void age()
    {
        QFETCH(QDate, birthday);
        QFETCH(int, age);
        QCOMPARE(TClientsTableModel::Age(birthday, Today()), age);

        TClientsTableModel model;
        TClientListRow row = Row(1, "А", 1, 0);
        row.Bithday = birthday;
        model.SetRows({row}, Today());
        const QVariant shown = model.index(0, TClientsTableModel::ColAge).data();
        // In the table, an age of -1 shows as an invalid QVariant, which is an empty cell; the
        // test maps that back to -1.
        QCOMPARE(shown.isValid() ? shown.toInt() : -1, age);
    }

    void texts()
    {
        QCOMPARE(TClientsTableModel::GenderText(1), QStringLiteral("М"));
        QCOMPARE(TClientsTableModel::GenderText(2), QStringLiteral("Ж"));
        QCOMPARE(TClientsTableModel::GenderText(0), QString());
        QCOMPARE(TClientsTableModel::LastEntryText({}), QStringLiteral("---"));
        const QDate day(2026, 3, 9);
        // At midnight only the date shows, in the locale's short format. Any other time adds a
        // space and the time, including minutes and seconds.
        QCOMPARE(TClientsTableModel::LastEntryText(QDateTime(day, QTime(0, 0))),
                 QLocale().toString(day, QLocale::ShortFormat));
        const QString withTime = TClientsTableModel::LastEntryText(QDateTime(day, QTime(7, 5, 9)));
        QVERIFY2(withTime.startsWith(QLocale().toString(day, QLocale::ShortFormat) + " "),
                 qPrintable(withTime));
        QVERIFY2(withTime.contains("05") && withTime.contains("09"), qPrintable(withTime));
        // A plain number with two decimals, whatever the system's locale.
        QCOMPARE(TClientsTableModel::SummaText(TMoney::FromKopecks(123456789)),
                 QStringLiteral("1 234 567,89"));
        // 123 456 789 kopecks give 1 234 567,89: spaces group the thousands and a comma sets off
        // the kopecks. -50 kopecks give -0,50.
        QCOMPARE(TClientsTableModel::SummaText(TMoney::FromKopecks(100050)),
                 QStringLiteral("1 000,50"));
        QCOMPARE(TClientsTableModel::SummaText(TMoney::FromKopecks(-50)), QStringLiteral("-0,50"));
    }

    void rowLooks_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<bool>("italic");
        // Row numbers index into Sample: 0 is Антонов (visited), 1 is Борисова (inside), 2 is
        // Васильев (never visited) and 3 is Галкина (inactive). Inactivity outweighs her visits,
        // so her row is grey and upright.
        QTest::newRow("visited") << 0 << "-" << QColor(0, 0, 0) << false << true;
        QTest::newRow("inside now") << 1 << "сейчас" << QColor(0, 128, 0) << true << false;
        QTest::newRow("never visited") << 2 << "не посещал" << QColor(255, 0, 0) << false << true;
        QTest::newRow("inactive") << 3 << "-" << QColor(128, 128, 128) << false << false;
    }
    void rowLooks()
    {
        QFETCH(int, row);
        QFETCH(QString, status);
        QFETCH(QColor, colour);
        QFETCH(bool, bold);
        QFETCH(bool, italic);

        TClientsTableModel model;
        model.SetRows(Sample(), Today());
        QCOMPARE(model.index(row, TClientsTableModel::ColStatusStr).data().toString(), status);
        // Colour and font are checked in every column, so the look must cover the whole row and
        // not just the name cell.
        for (int column = 0; column < TClientsTableModel::ColumnCount; ++column) {
            const QModelIndex index = model.index(row, column);
            QCOMPARE(index.data(Qt::ForegroundRole).value<QBrush>().color(), colour);
            const QFont font = index.data(Qt::FontRole).value<QFont>();
            QCOMPARE(font.bold(), bold);
            QCOMPARE(font.italic(), italic);
        }
        // Row 2 has no last entry, so it shows "---" in every data row of this test.
        QCOMPARE(model.index(2, TClientsTableModel::ColLastEntryTimeStr).data().toString(),
                 QStringLiteral("---"));
        // Only row 3 is inactive, so it alone is unchecked.
        QCOMPARE(model.index(row, TClientsTableModel::ColIsActive).data(Qt::CheckStateRole),
                 QVariant(row == 3 ? Qt::Unchecked : Qt::Checked));
    }

    void updateRowChangesOnlyItsOwnFields()
    {
        TClientsTableModel model;
        model.SetRows(Sample(), Today());
        TClient client;
        client.Id = 3;
        client.LastName = "Васильева-Очень-Длинная-Фамилия";
        client.FirstName = "Ольга";
        client.Gender = 2;
        client.Bithday = QDate(2000, 3, 10);
        client.IsActive = false;
        client.Summa = TMoney::FromKopecks(99);
        // FindRow searches by client id: id 3 sits in row 2, and an unknown id such as 42 gives
        // -1.
        const int row = model.FindRow(3);
        QCOMPARE(row, 2);
        // UpdateRow takes the name, gender, birthday and activity from the client, joining last
        // and first name with a space.
        model.UpdateRow(row, client);
        const TClientListRow &updated = model.Rows().at(row);
        QCOMPARE(updated.FullName, QStringLiteral("Васильева-Очень-Длинная-Фамилия Ольга"));
        QCOMPARE(model.index(row, TClientsTableModel::ColName).data().toString(), updated.FullName);
        QCOMPARE(updated.Gender, 2);
        // A birthday of 2000-03-10 gives 26 on the fixed day.
        QCOMPARE(model.index(row, TClientsTableModel::ColAge).data().toInt(), 26);
        QVERIFY(!updated.IsActive);
        // Summa and Status keep the list's own values (3 × 1050 = 3150 kopecks, never visited)
        // rather than the client's 99 kopecks.
        QCOMPARE(updated.Summa, TMoney::FromKopecks(3 * 1050));
        QCOMPARE(updated.Status, int(TClientListRow::StatusNeverVisited));
        QCOMPARE(model.FindRow(42), -1);
    }

    void modelTester()
    {
        TClientsTableModel model;
        // The tester is attached before any change, so it checks every signal that the resets
        // below send; its QtTest mode turns violations into test failures.
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.SetRows(Sample(), Today());
        // Emptying the model and filling it again exercises resets through zero rows.
        model.SetRows({}, Today());
        model.SetRows(Sample(), Today());

        TGroupingProxyModel proxy;
        // This tester is attached before the proxy gets a source, so setting the source, grouping
        // and sorting are all checked too.
        QAbstractItemModelTester proxyTester(
            &proxy, QAbstractItemModelTester::FailureReportingMode::QtTest);
        proxy.SetSortRole(TClientsTableModel::SortRole);
        proxy.SetSourceModel(&model);
        proxy.SetGroupColumns({TClientsTableModel::ColGender, TClientsTableModel::ColStatusStr});
        proxy.sort(TClientsTableModel::ColName, Qt::DescendingOrder);
        // Row 0 is updated with a default client while the proxy is grouped and sorted, so its
        // data change has to pass through two group levels.
        model.UpdateRow(0, TClient{});
        proxy.SetGroupColumns({});
        model.SetRows({}, Today());
    }

    void grouping()
    {
        TClientsTableModel model;
        model.SetRows(Sample(), Today());
        TGroupingProxyModel proxy;
        proxy.SetSortRole(TClientsTableModel::SortRole);
        proxy.SetSourceModel(&model);
        // With no group columns and no sort, the proxy shows the source rows in source order.
        QCOMPARE(Names(proxy), Names(model));

        proxy.AddGroupColumn(TClientsTableModel::ColGender);
        QCOMPARE(proxy.rowCount(), 2);
        const QModelIndex women = proxy.index(0, 0);
        const QModelIndex men = proxy.index(1, 0);
        QVERIFY(proxy.IsGroupRow(women));
        // A group row reads "column: value (count)", here two women and three men, and the women's
        // group comes first.
        QCOMPARE(women.data().toString(), QStringLiteral("Пол: Ж (2)"));
        QCOMPARE(men.data().toString(), QStringLiteral("Пол: М (3)"));
        QCOMPARE(proxy.GroupRowCount(men), 3);
        // A group row maps to no source index.
        QVERIFY(!proxy.MapToSource(women).isValid());
        QCOMPARE(Names(proxy, men), QStringList({"Антонов", "Васильев", "Дёмин"}));

        // A second level, and sorting within the groups.
        proxy.AddGroupColumn(TClientsTableModel::ColIsActive);
        proxy.sort(TClientsTableModel::ColName, Qt::DescendingOrder);
        // Under the women's group, index 1 is the active subgroup, which holds Борисова alone.
        const QModelIndex womenActive = proxy.index(1, 0, proxy.index(0, 0));
        QCOMPARE(womenActive.data().toString(), QStringLiteral("Активен: Да (1)"));
        // All the men are active, so their single subgroup lists all three, sorted by name in
        // descending order.
        QCOMPARE(Names(proxy, proxy.index(0, 0, proxy.index(1, 0))),
                 QStringList({"Дёмин", "Васильев", "Антонов"}));
        const QModelIndex source = model.index(4, TClientsTableModel::ColName);
        // Mapping a source index into the proxy and back returns the same index through two levels
        // of grouping.
        QCOMPARE(proxy.MapToSource(proxy.MapFromSource(source)), source);

        proxy.RemoveGroupColumn(TClientsTableModel::ColGender);
        proxy.RemoveGroupColumn(TClientsTableModel::ColIsActive);
        // With the groups gone, the descending sort still holds over the flat list.
        QCOMPARE(Names(proxy),
                 QStringList({"Дёмин", "Галкина", "Васильев", "Борисова", "Антонов"}));
        // sort(-1) clears sorting and brings back the source order.
        proxy.sort(-1);
        QCOMPARE(Names(proxy), Names(model));
    }
};

TARVELION_TEST_MAIN(TestClientsTableModel)
#include "TestClientsTableModel.moc"
