/*
 * Tests the check-out window on a real database through a fixture that holds a settable clock,
 * records messages and can make table writes fail. Each test builds a TDesk, which opens the
 * fixture, adds two services and a client (the client the tests then use as CurrentClient), and
 * checks visits in through the data module at chosen clock moments. The window is then run modally
 * with a callback that drives its widgets while it is shown. After the window closes, the test
 * compares Execute's result, the recorded messages and the visits read back from the database. The
 * clock is moved between check-in, opening and saving, so the exit can be placed before, inside or
 * after the allowed range.
 */
#include "TDateBox.h"
#include "TFormClientOut.h"
#include "TFrontDeskFixture.h"
#include "TTestMain.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimeEdit>

// The check-out window on a real database: the services of the open visits, and the exit of the
// newest one at the chosen moment with the comment.
class TestFormClientOut : public QObject
{
    Q_OBJECT

private:
    // Holds the fixture, the ids of the client and the two services, and the window under test.
    // Open must succeed before any other member is used, because it creates Form.
    struct TDesk
    {
        TFrontDeskFixture F;
        int ClientId = 0;
        int Gym = 0, Pool = 0;
        std::unique_ptr<TFormClientOut> Form;

        // Returns false only when the fixture fails to open, so callers can report Db.Error.
        // Prices are in kopecks, so the gym costs 250,50 and the pool 400,00, which is how the
        // tree shows them.
        bool Open()
        {
            if (!F.Open())
                return false;
            Gym = F.Rows->AddService("Тренажеры", TMoney::FromKopecks(25050));
            Pool = F.Rows->AddService("Бассейн", TMoney::FromKopecks(40000));
            ClientId = F.Client("Уходящий", TMoney());
            Form = std::make_unique<TFormClientOut>(F.Dm, F.Messages);
            return true;
        }
        // A visit at AInTime using the given services.
        void CheckIn(const QDateTime &AInTime, const QList<int> &AServices)
        {
            // The visit's start is taken from the fixture clock, so setting the clock here dates
            // the check-in. The clock stays at that moment until the test moves it.
            F.Clock = AInTime;
            TServiceList services;
            for (const int id : AServices)
                services << F.Rows->Service(id);
            // QVERIFY in a void helper only leaves this helper. A failed check-in is still
            // recorded as a test failure, but the caller goes on.
            QVERIFY(F.Dm.StartVisit(&CurrentClient, services, {}));
        }
        TCheckTreeList *Tree() const { return Form->findChild<TCheckTreeList *>("treeServices"); }
        // RunModal calls AWhileShown while the window is shown and stores Execute's result in
        // AResult. The tests expect a false return exactly where the window refuses to open.
        bool Run(const std::function<void()> &AWhileShown, bool *AResult)
        {
            return TGuiInput::RunModal(
                Form.get(), [this] { return Form->Execute(&CurrentClient); }, AWhileShown, AResult);
        }
        // Sets the date box and the time box separately, as an operator would. The tests pass
        // whole minutes.
        void SetExit(const QDateTime &AMoment) const
        {
            Form->findChild<TDateBox *>("dateExit")->SetValue(AMoment.date());
            Form->findChild<QTimeEdit *>("timeExit")->setTime(AMoment.time());
        }
    };

private slots:
    // There are two open visits: the pool alone on the first day, then gym and pool on the second.
    // The window opens at 16:20:15 on the second day, so the exit fields start on that day at hour
    // 16.
    void closesNewestOpenVisitAtChosenMomentWithComment()
    {
        TDesk d;
        QVERIFY2(d.Open(), qPrintable(d.F.Db.Error()));
        d.CheckIn(QDateTime(QDate(2026, 3, 1), QTime(9, 5, 10)), {d.Pool});
        d.CheckIn(QDateTime(QDate(2026, 3, 2), QTime(14, 5, 40)), {d.Gym, d.Pool});
        d.F.Clock = QDateTime(QDate(2026, 3, 2), QTime(16, 20, 15));
        bool result = false;
        QVERIFY(d.Run(
            [&] {
                QCOMPARE(d.Form->windowTitle(), QStringLiteral("Выход клиента"));
                QCOMPARE(d.Form->findChild<QLineEdit *>("editClient")->text(),
                         QStringLiteral("Уходящий Анна Павловна"));
                QCOMPARE(d.Form->findChild<TDateBox *>("dateExit")->Value(), QDate(2026, 3, 2));
                QCOMPARE(d.Form->findChild<QTimeEdit *>("timeExit")->time().hour(), 16);
                TCheckTreeList *tree = d.Tree();
                QVERIFY(tree->isColumnHidden(tree->IdColumn()));
                QVERIFY(tree->isColumnHidden(tree->KindColumn()));
                // The newer visit's services first.
                QCOMPARE(TFrontDeskFixture::Column(tree, 1),
                         (QStringList{"Тренажеры", "Бассейн", "Бассейн"}));
                // Prices come from the catalogue in kopecks with a comma separator: 25050 shows as
                // 250,50 and 40000 as 400,00.
                QCOMPARE(TFrontDeskFixture::Column(tree, 2),
                         (QStringList{"250,50", "400,00", "400,00"}));
                // Each row shows its visit's check-in to the minute only. The seconds 40 and 10
                // are dropped.
                QCOMPARE(TFrontDeskFixture::Column(tree, 3),
                         (QStringList{"14:05 02.03.26", "14:05 02.03.26", "09:05 01.03.26"}));
                // Any row decides only that the exit happens: the newest visit is closed.
                TFrontDeskFixture::Toggle(tree, tree->topLevelItem(2));
                // The exit falls between the newer check-in at 14:05:40 and the clock at 16:20:15,
                // so both bounds pass.
                d.SetExit(QDateTime(QDate(2026, 3, 2), QTime(15, 45)));
                d.Form->findChild<QPlainTextEdit *>("memoComment")->setPlainText("забыл полотенце");
                TFrontDeskFixture::Click(d.Form.get(), "buttonSave");
            },
            &result));
        QVERIFY(result);
        QCOMPARE(d.F.Messages.Texts(), QStringList{"Выход клиента зарегистрирован"});
        const TVisitList visits = d.F.Dm.GetClientVisitList(d.ClientId);
        QCOMPARE(visits.size(), 2);
        // Visits come back oldest first. The first-day visit keeps a null exit, while the
        // second-day visit carries the typed exit and comment.
        QVERIFY(visits.at(0).OutTime.isNull());
        QCOMPARE(visits.at(1).OutTime, QDateTime(QDate(2026, 3, 2), QTime(15, 45)));
        QCOMPARE(visits.at(1).Comments, QStringLiteral("забыл полотенце"));

        // The older visit is listed again, with an empty comment field.
        d.F.Messages.Clear();
        // This run clicks no button, so Execute returns false and writes no message.
        QVERIFY(d.Run(
            [&] {
                QCOMPARE(TFrontDeskFixture::Column(d.Tree(), 3), QStringList{"09:05 01.03.26"});
                QVERIFY(
                    d.Form->findChild<QPlainTextEdit *>("memoComment")->toPlainText().isEmpty());
            },
            &result));
        QVERIFY(!result);
        QVERIFY(d.F.Messages.Messages().isEmpty());
    }

    // Each row gives a typed exit, the exit expected in the database (invalid when refused) and
    // the messages. The check-in is at 14:05:40 and the window is used at 16:00:30, so an exit is
    // allowed from the check-in's minute up to the current minute.
    void exitTimeAgainstCheckIn_data()
    {
        QTest::addColumn<QDateTime>("exit");
        QTest::addColumn<QDateTime>("stored");
        QTest::addColumn<QStringList>("messages");
        const QDateTime in(QDate(2026, 3, 2), QTime(14, 5, 40));
        QTest::newRow("a minute before") << QDateTime(in.date(), QTime(14, 4)) << QDateTime()
                                         << QStringList{"Время выхода раньше времени входа "
                                                        "клиента (14:05 02.03.26)\nПовторите "
                                                        "операцию"};
        // An evening time does not help on an earlier date, because date and time are compared
        // together.
        QTest::newRow("the day before") << QDateTime(QDate(2026, 3, 1), QTime(18, 0)) << QDateTime()
                                        << QStringList{"Время выхода раньше времени входа "
                                                       "клиента (14:05 02.03.26)\nПовторите "
                                                       "операцию"};
        // 14:05 is before 14:05:40 but inside the check-in's minute, so it is accepted and stored
        // as the check-in moment 14:05:40, not as 14:05:00.
        QTest::newRow("the check-in's own minute") << QDateTime(in.date(), QTime(14, 5)) << in
                                                   << QStringList{"Выход клиента зарегистрирован"};
        // A time after the check-in minute is stored as typed, with zero seconds.
        QTest::newRow("later") << QDateTime(in.date(), QTime(14, 6))
                               << QDateTime(in.date(), QTime(14, 6))
                               << QStringList{"Выход клиента зарегистрирован"};
        // The check-out window is used at 16:00:30.
        QTest::newRow("the current minute")
            << QDateTime(in.date(), QTime(16, 0)) << QDateTime(in.date(), QTime(16, 0))
            << QStringList{"Выход клиента зарегистрирован"};
        // The clock at 16:00:30 is shown cut to 16:00, and 16:01 is past it, so it is refused.
        QTest::newRow("a minute ahead") << QDateTime(in.date(), QTime(16, 1)) << QDateTime()
                                        << QStringList{"Время выхода позже текущего времени "
                                                       "(16:00 02.03.26)\nПовторите операцию"};
        QTest::newRow("tomorrow") << QDateTime(QDate(2026, 3, 3), QTime(9, 0)) << QDateTime()
                                  << QStringList{"Время выхода позже текущего времени "
                                                 "(16:00 02.03.26)\nПовторите операцию"};
    }

    void exitTimeAgainstCheckIn()
    {
        QFETCH(QDateTime, exit);
        QFETCH(QDateTime, stored);
        QFETCH(QStringList, messages);
        TDesk d;
        QVERIFY(d.Open());
        d.CheckIn(QDateTime(QDate(2026, 3, 2), QTime(14, 5, 40)), {d.Gym});
        d.F.Clock = QDateTime(QDate(2026, 3, 2), QTime(16, 0, 30));
        bool result = false;
        QVERIFY(d.Run(
            [&] {
                TFrontDeskFixture::Toggle(d.Tree(), d.Tree()->topLevelItem(0));
                d.SetExit(exit);
                TFrontDeskFixture::Click(d.Form.get(), "buttonSave");
            },
            &result));
        // The window reports success exactly when an exit was stored, so the validity of the
        // expected value stands for the expected result.
        QCOMPARE(result, stored.isValid());
        QCOMPARE(d.F.Messages.Texts(), messages);
        // On refusal the visit keeps a null exit, which equals the invalid QDateTime of the row.
        QCOMPARE(d.F.Dm.GetClientLastVisit(d.ClientId).OutTime, stored);
    }

    // The single row ticks the visit's row and then closes the window, which must store nothing
    // and say nothing.
    void refusesWithoutTickedRows_data()
    {
        QTest::addColumn<bool>("withVisit");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("closed") << true << "buttonClose" << QStringList{};
    }

    void refusesWithoutTickedRows()
    {
        QFETCH(bool, withVisit);
        QFETCH(QString, button);
        QFETCH(QStringList, messages);
        TDesk d;
        QVERIFY(d.Open());
        if (withVisit)
            d.CheckIn(d.F.Clock, {d.Pool});
        // Starting at true means a false afterwards shows that Execute itself reported failure.
        bool result = true;
        QVERIFY(d.Run(
            [&] {
                if (button == "buttonClose")
                    TFrontDeskFixture::Toggle(d.Tree(), d.Tree()->topLevelItem(0));
                TFrontDeskFixture::Click(d.Form.get(), qPrintable(button));
            },
            &result));
        QVERIFY(!result);
        QCOMPARE(d.F.Messages.Texts(), messages);
        // With a visit made, it must still be open after closing; without one, none must exist.
        QCOMPARE(d.F.Dm.GetClientCurrentVisits(d.ClientId).size(), withVisit ? 1 : 0);
    }

    void saveWithoutTickKeepsTheWindowAsTyped()
    {
        TDesk d;
        QVERIFY(d.Open());
        d.CheckIn(d.F.Clock, {d.Pool});
        // The window is used after the exit the operator types.
        d.F.Clock = QDateTime(QDate(2026, 3, 2), QTime(12, 0));
        bool result = false;
        QVERIFY(d.Run(
            [&] {
                auto *memo = d.Form->findChild<QPlainTextEdit *>("memoComment");
                memo->setPlainText("оставил ключ");
                d.SetExit(QDateTime(QDate(2026, 3, 2), QTime(11, 40)));
                // 11:40 lies before the clock at 12:00, so saving is stopped only by the missing
                // tick.
                TFrontDeskFixture::Click(d.Form.get(), "buttonSave");
                // Warned, and still open with everything as typed.
                QCOMPARE(d.F.Messages.Texts(), QStringList{"Не выбраны услуги"});
                QVERIFY(d.Form->isVisible());
                QCOMPARE(memo->toPlainText(), QStringLiteral("оставил ключ"));
                QCOMPARE(d.Form->findChild<QTimeEdit *>("timeExit")->time(), QTime(11, 40));
                QCOMPARE(d.F.Dm.GetClientCurrentVisits(d.ClientId).size(), 1);
                // Ticking the row and saving again succeeds with the fields as first typed, so the
                // warning did not reset them.
                TFrontDeskFixture::Toggle(d.Tree(), d.Tree()->topLevelItem(0));
                TFrontDeskFixture::Click(d.Form.get(), "buttonSave");
            },
            &result));
        QVERIFY(result);
        QCOMPARE(d.F.Messages.Texts(),
                 (QStringList{"Не выбраны услуги", "Выход клиента зарегистрирован"}));
        const TVisit visit = d.F.Dm.GetClientLastVisit(d.ClientId);
        QCOMPARE(visit.OutTime, QDateTime(QDate(2026, 3, 2), QTime(11, 40)));
        QCOMPARE(visit.Comments, QStringLiteral("оставил ключ"));
    }

    // An exit after now was recorded; it is refused with the window kept open as typed, and the
    // visit stays open.
    void futureExitKeepsTheWindowOpen()
    {
        TDesk d;
        QVERIFY(d.Open());
        d.CheckIn(QDateTime(QDate(2026, 3, 2), QTime(14, 5, 40)), {d.Pool});
        d.F.Clock = QDateTime(QDate(2026, 3, 2), QTime(16, 0, 30));
        // The warning shows the current moment 16:00:30 cut to the minute.
        const QString warning
            = QStringLiteral("Время выхода позже текущего времени (16:00 02.03.26)\n"
                             "Повторите операцию");
        bool result = false;
        QVERIFY(d.Run(
            [&] {
                TFrontDeskFixture::Toggle(d.Tree(), d.Tree()->topLevelItem(0));
                // 18:00 is after the clock, so it is refused and the visit stays open. The next
                // try at 15:30 lies between the check-in at 14:05:40 and the clock, so it is
                // stored.
                d.SetExit(QDateTime(QDate(2026, 3, 2), QTime(18, 0)));
                TFrontDeskFixture::Click(d.Form.get(), "buttonSave");
                QCOMPARE(d.F.Messages.Texts(), QStringList{warning});
                QVERIFY(d.Form->isVisible());
                QCOMPARE(d.F.Dm.GetClientCurrentVisits(d.ClientId).size(), 1);
                d.SetExit(QDateTime(QDate(2026, 3, 2), QTime(15, 30)));
                TFrontDeskFixture::Click(d.Form.get(), "buttonSave");
            },
            &result));
        QVERIFY(result);
        QCOMPARE(d.F.Messages.Texts(), (QStringList{warning, "Выход клиента зарегистрирован"}));
        QCOMPARE(d.F.Dm.GetClientLastVisit(d.ClientId).OutTime,
                 QDateTime(QDate(2026, 3, 2), QTime(15, 30)));
    }

    // Both rows leave the client with no open visit. Either none was made, or it was closed one
    // minute after check-in through the data module rather than through the window.
    void clientNotInTheClubGetsNoWindow_data()
    {
        QTest::addColumn<bool>("closedBefore");
        QTest::newRow("never checked in") << false;
        QTest::newRow("checked out at another desk") << true;
    }

    void clientNotInTheClubGetsNoWindow()
    {
        QFETCH(bool, closedBefore);
        TDesk d;
        QVERIFY(d.Open());
        if (closedBefore) {
            d.CheckIn(d.F.Clock, {d.Pool});
            d.F.Clock = d.F.Clock.addSecs(60);
            QVERIFY(d.F.Dm.StopVisit(&CurrentClient, QString(), d.F.Clock));
        }
        bool result = true;
        // The window refuses to open, and its only output is a single warning.
        QVERIFY(!d.Run([] {}, &result));
        QVERIFY(!result);
        QCOMPARE(d.F.Messages.Messages().size(), 1);
        QCOMPARE(d.F.Messages.Messages().first().Kind, QStringLiteral("warning"));
        QCOMPARE(d.F.Messages.Texts(), QStringList{"Клиент не находится в клубе."});
    }

    void exitIsTheMomentOfSavingUnlessSet_data()
    {
        QTest::addColumn<bool>("setByOperator");
        QTest::addColumn<QDateTime>("stored");
        // Untouched fields give the moment of saving with its seconds: opened at 10:15:30 plus 35
        // s is 10:16:05.
        QTest::newRow("fields left as opened")
            << false << QDateTime(QDate(2026, 3, 2), QTime(10, 16, 5));
        // A set exit within the check-in's own minute is kept at the check-in moment.
        QTest::newRow("time set by the operator")
            << true << QDateTime(QDate(2026, 3, 2), QTime(10, 15, 10));
    }

    void exitIsTheMomentOfSavingUnlessSet()
    {
        QFETCH(bool, setByOperator);
        QFETCH(QDateTime, stored);
        TDesk d;
        QVERIFY(d.Open());
        // In at 10:15:10; the window opens at 10:15:30 and is saved 35 s later.
        d.CheckIn(QDateTime(QDate(2026, 3, 2), QTime(10, 15, 10)), {d.Pool});
        d.F.Clock = QDateTime(QDate(2026, 3, 2), QTime(10, 15, 30));
        bool result = false;
        QVERIFY(d.Run(
            [&] {
                if (setByOperator)
                    d.SetExit(QDateTime(QDate(2026, 3, 2), QTime(10, 15)));
                // The clock moves while the window is shown, so an untouched exit follows the
                // save, not the opening.
                d.F.Clock = d.F.Clock.addSecs(35);
                TFrontDeskFixture::Toggle(d.Tree(), d.Tree()->topLevelItem(0));
                TFrontDeskFixture::Click(d.Form.get(), "buttonSave");
            },
            &result));
        QVERIFY(result);
        QCOMPARE(d.F.Dm.GetClientLastVisit(d.ClientId).OutTime, stored);
    }

    void failedCheckOutIsReported()
    {
        TDesk d;
        QVERIFY(d.Open());
        d.CheckIn(d.F.Clock, {d.Pool});
        // Every update of CLIENT_ACTION is made to fail, because the condition 1 = 1 matches all
        // rows; the exit therefore cannot be written.
        d.F.Rows->Refuse("CLIENT_ACTION", "UPDATE", "1 = 1");
        // The exit is an hour after the check-in and the clock a minute after the exit, so the
        // time checks pass and only the write fails.
        const QDateTime exit = d.F.Clock.addSecs(3600);
        d.F.Clock = exit.addSecs(60);
        bool result = true;
        bool stayedOpen = false;
        QVERIFY(d.Run(
            [&] {
                TFrontDeskFixture::Toggle(d.Tree(), d.Tree()->topLevelItem(0));
                d.SetExit(exit);
                TFrontDeskFixture::Click(d.Form.get(), "buttonSave");
                stayedOpen = d.Form->isVisible();
            },
            &result));
        QVERIFY(!result);
        QVERIFY(stayedOpen);
        // On a failed write the window stays open, the error ends with the fixture's database
        // text, and the visit remains open.
        QCOMPARE(d.F.Messages.Texts(),
                 QStringList{"При регистрирации выхода клиента произошла ошибка!\n"
                             "Повторите операцию\n"
                             + TWriteFailure::DatabaseText()});
        QCOMPARE(d.F.Dm.GetClientCurrentVisits(d.ClientId).size(), 1);
    }

    void noClientOpensNothing()
    {
        TDesk d;
        QVERIFY(d.Open());
        // An empty TClient is passed instead of CurrentClient. No window opens and no message is
        // written.
        TClient nobody;
        bool result = true;
        QVERIFY(!TGuiInput::RunModal(
            d.Form.get(), [&] { return d.Form->Execute(&nobody); }, [] {}, &result));
        QVERIFY(!result);
        QVERIFY(d.F.Messages.Messages().isEmpty());
    }
};

// Builds the test program that runs these slots. The moc include is needed because the QObject
// class is declared in this source file.
TARVELION_TEST_MAIN(TestFormClientOut)
#include "TestFormClientOut.moc"
