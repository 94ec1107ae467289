#include "TDateBox.h"
#include "TMessageRecorder.h"
#include "TTestMain.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QTest>

// The filters' date box from the keyboard and from its calendar: typed dates in their usual
// forms, emptying, Tab, the calendar's first page, and text that is no date.
class TestDateBox : public QObject
{
    Q_OBJECT

    // Two boxes side by side in an active window, the first one focused.
    struct TFixture
    {
        QWidget Window;
        TDateBox *First = new TDateBox(&Window);
        TDateBox *Second = new TDateBox(&Window);

        TFixture()
        {
            auto *layout = new QHBoxLayout(&Window);
            layout->addWidget(First);
            layout->addWidget(Second);
            Window.show();
            QApplication::setActiveWindow(&Window);
            First->setFocus();
        }
    };

private slots:
    void typedDates_data()
    {
        QTest::addColumn<QString>("before"); // the box's text, all of it selected
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QDate>("date");    // invalid: no date
        QTest::addColumn<QString>("shown"); // after the operator leaves the box
        QTest::newRow("digits into an empty box")
            << ""
            << "01012025" << QDate(2025, 1, 1) << "01.01.2025";
        QTest::newRow("dotted over a date") << "13.01.2025"
                                            << "17.01.2025" << QDate(2025, 1, 17) << "17.01.2025";
        QTest::newRow("short dotted") << ""
                                      << "1.2.2025" << QDate(2025, 2, 1) << "01.02.2025";
        QTest::newRow("two-digit year") << ""
                                        << "170125" << QDate(2025, 1, 17) << "17.01.2025";
        QTest::newRow("dotted two-digit year") << ""
                                               << "17.1.25" << QDate(2025, 1, 17) << "17.01.2025";
        QTest::newRow("no such day") << ""
                                     << "32.01.2025" << QDate() << "32.01.2025";
        QTest::newRow("29 February of a common year") << ""
                                                      << "29022025" << QDate() << "29022025";
        QTest::newRow("too few digits") << ""
                                        << "2025" << QDate() << "2025";
        QTest::newRow("before 1900") << ""
                                     << "31.12.1899" << QDate() << "31.12.1899";
        QTest::newRow("letters are not taken")
            << ""
            << "1a.0b1.2025" << QDate(2025, 1, 1) << "01.01.2025";
    }
    void typedDates()
    {
        QFETCH(QString, before);
        QFETCH(QString, typed);
        QFETCH(QDate, date);
        QFETCH(QString, shown);
        TFixture f;
        f.First->setText(before);
        f.First->selectAll();
        QTest::keyClicks(f.First, typed);
        QCOMPARE(f.First->Value(), date);
        QCOMPARE(f.First->IsReadable(), date.isValid());
        QTest::keyClick(f.First, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), f.Second);
        QCOMPARE(f.First->text(), shown);
    }

    void emptiedAndLeft()
    {
        TFixture f;
        // Tab leaves an empty box.
        QVERIFY(f.First->IsEmpty());
        QVERIFY(f.First->IsReadable());
        QTest::keyClick(f.First, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), f.Second);

        // A date is emptied from the keyboard and then means no date.
        f.Second->SetValue(QDate(2026, 3, 2));
        QCOMPARE(f.Second->text(), QStringLiteral("02.03.2026"));
        f.Second->selectAll();
        QTest::keyClick(f.Second, Qt::Key_Backspace);
        QVERIFY(f.Second->IsEmpty());
        QCOMPARE(f.Second->Value(), QDate());
        f.Second->SetValue(QDate(1899, 12, 31));
        QVERIFY(f.Second->IsEmpty());
    }

    void calendarOpensOnTheBoxsDate()
    {
        TFixture f;
        // From an empty box: on today.
        f.First->findChild<QAction *>(QStringLiteral("actionCalendar"))->trigger();
        QCalendarWidget *calendar = f.First->Calendar();
        QVERIFY(calendar && calendar->isVisible());
        const QDate today = QDate::currentDate();
        QCOMPARE(calendar->selectedDate(), today);
        QCOMPARE(calendar->yearShown(), today.year());
        QCOMPARE(calendar->monthShown(), today.month());
        // A picked day fills the box and closes the calendar.
        emit calendar->clicked(QDate(2026, 2, 14));
        QVERIFY(!calendar->isVisible());
        QCOMPARE(f.First->Value(), QDate(2026, 2, 14));

        // From a box with a date (F4 opens it too): on that date.
        f.First->SetValue(QDate(2019, 7, 4));
        QTest::keyClick(f.First, Qt::Key_F4);
        QVERIFY(calendar->isVisible());
        QCOMPARE(calendar->selectedDate(), QDate(2019, 7, 4));
        QCOMPARE(calendar->monthShown(), 7);
    }

    void textThatIsNoDateIsRefused()
    {
        TFixture f;
        TMessageRecorder messages;
        f.First->SetValue(QDate(2026, 1, 1));
        QVERIFY(TDateBox::CheckReadable({f.First, f.Second}, messages));
        QVERIFY(messages.Messages().isEmpty());

        f.Second->setText(QStringLiteral("31.02.2026"));
        f.First->setFocus();
        QVERIFY(!TDateBox::CheckReadable({f.First, f.Second}, messages));
        QCOMPARE(messages.Texts(), QStringList{QStringLiteral("Дата указана неверно.")});
        QCOMPARE(messages.Messages().first().Kind, QStringLiteral("warning"));
        QCOMPARE(QApplication::focusWidget(), f.Second);
        // The text stays as typed, for the operator to mend.
        QCOMPARE(f.Second->text(), QStringLiteral("31.02.2026"));
    }
};

TARVELION_TEST_MAIN(TestDateBox)
#include "TestDateBox.moc"
