/*
 * Drives a TNavigationPane through its public methods: opening one group must close the others and
 * hide their links, and each link button must copy its QAction's text, enabled state and
 * visibility and trigger the action when clicked.
 */
#include "TNavigationPane.h"
#include "TTestMain.h"

#include <QAbstractButton>
#include <QAction>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

// The navigation pane: one open group, links that follow and run their actions.
class TestNavigationPane : public QObject
{
    Q_OBJECT

private slots:
    void oneGroupOpenAtATime();
    void linksFollowTheirActions();
};

void TestNavigationPane::oneGroupOpenAtATime()
{
    TNavigationPane pane;
    QAction first(QStringLiteral("Список клиентов"));
    const int clients = pane.AddGroup(QStringLiteral("Клиенты"));
    pane.AddLink(clients, &first);
    const int services = pane.AddGroup(QStringLiteral("Услуги"));
    const int reports = pane.AddGroup(QStringLiteral("Отчеты"));
    pane.show();
    // With nothing opened yet, the pane reports the first group added as open.
    QCOMPARE(pane.OpenGroup(), clients);

    QSignalSpy changes(&pane, &TNavigationPane::OpenGroupChanged);
    QTest::mouseClick(pane.GroupButton(reports), Qt::LeftButton);
    QCOMPARE(pane.OpenGroup(), reports);
    QVERIFY(pane.GroupButton(reports)->isChecked());
    QVERIFY(!pane.GroupButton(clients)->isChecked());
    QVERIFY(!pane.GroupButton(services)->isChecked());
    // Opening the reports group hides the links of the group that was open.
    QVERIFY(!pane.LinkButton(clients, &first)->isVisible());

    pane.SetOpenGroup(clients);
    QVERIFY(pane.LinkButton(clients, &first)->isVisible());
    // Two changes: the click and SetOpenGroup both emit OpenGroupChanged, the second carrying the
    // clients group's index.
    QCOMPARE(changes.count(), 2);
    QCOMPARE(changes.at(1).at(0).toInt(), clients);
}

void TestNavigationPane::linksFollowTheirActions()
{
    TNavigationPane pane;
    QAction in(QStringLiteral("Вход клиента"));
    QAction card(QStringLiteral("Печать пропуска"));
    const int group = pane.AddGroup(QStringLiteral("Клиенты"));
    pane.AddLink(group, &in);
    pane.AddSeparator(group);
    pane.AddLink(group, &card);
    pane.show();
    // A separator is listed as nullptr between the two actions.
    QCOMPARE(pane.GroupLinks(group), (QList<QAction *>{&in, nullptr, &card}));

    QAbstractButton *link = pane.LinkButton(group, &in);
    QCOMPARE(link->text(), QStringLiteral("Вход клиента"));
    QSignalSpy runs(&in, &QAction::triggered);
    QTest::mouseClick(link, Qt::LeftButton);
    QCOMPARE(runs.count(), 1);

    in.setEnabled(false);
    QVERIFY(!link->isEnabled());
    // A click on the disabled button must not trigger the action, so the count stays at 1.
    QTest::mouseClick(link, Qt::LeftButton);
    QCOMPARE(runs.count(), 1);
    in.setEnabled(true);
    QVERIFY(link->isEnabled());

    card.setVisible(false);
    QVERIFY(!pane.LinkButton(group, &card)->isVisible());
    card.setVisible(true);
    QVERIFY(pane.LinkButton(group, &card)->isVisible());
    card.setText(QStringLiteral("Пропуск"));
    QCOMPARE(pane.LinkButton(group, &card)->text(), QStringLiteral("Пропуск"));
}

TARVELION_TEST_MAIN(TestNavigationPane)
#include "TestNavigationPane.moc"
