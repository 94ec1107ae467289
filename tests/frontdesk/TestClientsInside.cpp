/*
 * Tests the "Сейчас в клубе" window and the status bar count against the visits still open. The
 * shell adds two services in two rooms to the front-desk shell, and CheckedIn starts a visit for a
 * new current client at a chosen clock time. One test stops one of three visits, then checks the
 * rows, their formatted columns and that a double click makes a client current. The other checks
 * that check-in and check-out through the modal dialogs update the list, both counts and the
 * focused visit.
 */
#include "TClientsInsideTableModel.h"
#include "TFormClientIn.h"
#include "TFormClientOut.h"
#include "TFormClientsInside.h"
#include "TFormMain.h"
#include "TFrontDeskShell.h"
#include "TGridView.h"
#include "TTestMain.h"

#include <QAbstractItemModelTester>
#include <QLabel>

// "Сейчас в клубе" and the status bar's count: exactly the open visits, following check-ins and
// check-outs made at the desk.
class TestClientsInside : public QObject
{
    Q_OBJECT

private:
    struct TShell : TFrontDeskShell
    {
        // Service ids set by Open, used as the services a checked-in client is given; zero until
        // Open has run.
        int Gym = 0, Pool = 0;

        bool Open()
        {
            if (!TFrontDeskShell::Open())
                return false;
            const int gymRoom = F.Rows->AddRoom(QStringLiteral("Тренажёрный зал"));
            const int poolRoom = F.Rows->AddRoom(QStringLiteral("Бассейн"));
            Gym = F.Rows->AddService(QStringLiteral("Тренажёры"), TMoney::FromKopecks(50000), 0,
                                     true, 0, 0, gymRoom);
            Pool = F.Rows->AddService(QStringLiteral("Плавание"), TMoney::FromKopecks(40000), 0,
                                      true, 0, 0, poolRoom);
            return true;
        }
        // A client inside since AIn, using the given services.
        int CheckedIn(const QString &AName, const QList<int> &AServices, const QDateTime &AIn)
        {
            // F.Client also makes the client current, and StartVisit below reads her through
            // CurrentClient; 12345 kopecks is the sum the list shows as "123,45".
            const int client = F.Client(AName, TMoney::FromKopecks(12345));
            TServiceList services;
            for (const int id : AServices) {
                TService service = F.Rows->Service(id);
                // Each service carries the link id of the entitlement just added, so the visit is
                // tied to it.
                service.ClientLinkId = F.Rows->AddEntitlement(client, id, 0, 0);
                services << service;
            }
            // The clock is moved first so the visit's in time is AIn; it stays there for whatever
            // the test does next.
            F.Clock = AIn;
            // Returns 0 when the visit did not start, which the tests check with "> 0".
            return F.Dm.StartVisit(&CurrentClient, services, {}) ? client : 0;
        }
        QString StatusCount() const
        {
            return FormMain->findChild<QLabel *>(QStringLiteral("StatusPanelInside"))->text();
        }
        TFormClientsInside *Window() const
        {
            return qobject_cast<TFormClientsInside *>(
                FormMain->ListWindow(Action("ActionClientsInside")));
        }
        QList<int> ShownClients() const
        {
            QList<int> ids;
            // Reads the model's rows rather than the view, so call it only after the action has
            // opened the window.
            for (const TClientInside &row : Window()->Model()->Rows())
                ids << row.ClientId;
            return ids;
        }
    };

private slots:
    // Keeps the application running when a test's windows close.
    void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }

    void listsTheOpenVisits()
    {
        TShell s;
        QVERIFY2(s.Open(), qPrintable(s.F.Db.Error()));
        const QDateTime morning(QDate(2026, 3, 2), QTime(9, 0));
        const int first = s.CheckedIn("Первая", {s.Gym, s.Pool}, morning);
        const int second = s.CheckedIn("Вторая", {s.Gym}, morning.addSecs(3600));
        const int gone = s.CheckedIn("Ушедшая", {s.Pool}, morning.addSecs(1800));
        QVERIFY(first > 0 && second > 0 && gone > 0);
        // CurrentClient is the last client made, "Ушедшая", so only her visit closes and two stay
        // open.
        QVERIFY(s.F.Dm.StopVisit(&CurrentClient, QString()));
        // 11:05: the first client, in at 09:00, shows 2:05; the second, in at 10:00, shows 1:05.
        s.F.Clock = morning.addSecs(2 * 3600 + 5 * 60);

        s.Action("ActionClientsInside")->trigger();
        TFormClientsInside *window = s.Window();
        QVERIFY(window);
        QCOMPARE(window->windowTitle(), QStringLiteral("Сейчас в клубе"));
        // Checks the model's consistency for as long as the tester lives, reporting through
        // QtTest.
        QAbstractItemModelTester tester(window->Model(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        // The stopped visit is absent; the remaining two appear in their in-time order, 09:00 then
        // 10:00.
        QCOMPARE(s.ShownClients(), (QList<int>{first, second}));
        const QAbstractItemModel *model = window->Model();
        const auto cell = [model](int ARow, int AColumn) {
            return model->index(ARow, AColumn).data().toString();
        };
        QCOMPARE(cell(0, TClientsInsideTableModel::ColName),
                 QStringLiteral("Первая Анна Павловна"));
        QCOMPARE(cell(0, TClientsInsideTableModel::ColInTime), QStringLiteral("02.03.2026 09:00"));
        QCOMPARE(cell(0, TClientsInsideTableModel::ColSpent), QStringLiteral("2:05"));
        QCOMPARE(cell(0, TClientsInsideTableModel::ColServices),
                 QStringLiteral("Тренажёры, Плавание"));
        QCOMPARE(cell(0, TClientsInsideTableModel::ColRooms),
                 QStringLiteral("Тренажёрный зал, Бассейн"));
        QCOMPARE(cell(0, TClientsInsideTableModel::ColSumma), QStringLiteral("123,45"));
        QCOMPARE(cell(1, TClientsInsideTableModel::ColSpent), QStringLiteral("1:05"));
        QCOMPARE(model->headerData(TClientsInsideTableModel::ColSpent, Qt::Horizontal).toString(),
                 QStringLiteral("В клубе"));

        // A double click makes the client current.
        auto *view = window->findChild<TGridView *>();
        const QModelIndex index = model->index(1, TClientsInsideTableModel::ColName);
        const QPoint at = view->visualRect(index).center();
        // The single click selects the row before the double click acts on it.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(CurrentClient.Id, second);
        QCOMPARE(s.FormMain->findChild<QLabel *>("LabelClientSelected")->text(),
                 QStringLiteral("Вторая Анна Павловна"));
    }

    void followsCheckInAndCheckOut()
    {
        TShell s;
        QVERIFY2(s.Open(), qPrintable(s.F.Db.Error()));
        // Checked in at the fixture's starting clock, so the list opens with one visit.
        const int inside = s.CheckedIn("Внутри", {s.Gym}, s.F.Clock);
        s.Action("ActionClientsInside")->trigger();
        QCOMPARE(s.ShownClients(), QList<int>{inside});

        const int client = s.F.Client("Новенькая", TMoney());
        s.F.Rows->AddEntitlement(client, s.Pool, 5, 0);
        // Tells the main window of the client F.Client made current, so the check-in action acts
        // on her.
        s.FormMain->SetNewCurrentClient(CurrentClient);
        QVERIFY(s.RunAction("ActionClientIn", s.FormMain->FormClientIn(), [&] {
            TFrontDeskFixture::TickFirstAndSave(s.FormMain->FormClientIn());
        }));
        QCOMPARE(s.ShownClients(), (QList<int>{inside, client}));
        QCOMPARE(s.StatusCount(), QStringLiteral("В клубе: 2"));
        QCOMPARE(s.Window()->findChild<QLabel *>("labelCount")->text(),
                 QStringLiteral("В клубе: 2"));
        // The visit focused keeps the focus over a refresh, and loses it when it closes.
        TFormClientsInside *window = s.Window();
        // Row 1 is the new client's visit, the one given the focus below.
        const int visit = window->Model()->Rows().at(1).VisitId;
        window->Grid()->setCurrentIndex(window->Model()->index(1, 0));
        // The refresh must keep the focus on the same visit id, not merely the same row number.
        window->RefreshTable();
        QCOMPARE(window->FocusedId(), visit);

        // The check-out acts on the current client, the newcomer, so her focused visit closes and
        // FocusedId drops to 0.
        QVERIFY(s.RunAction("ActionClientOut", s.FormMain->FormClientOut(), [&] {
            TFrontDeskFixture::TickFirstAndSave(s.FormMain->FormClientOut());
        }));
        QCOMPARE(s.ShownClients(), QList<int>{inside});
        QCOMPARE(window->FocusedId(), 0);
        QCOMPARE(s.StatusCount(), QStringLiteral("В клубе: 1"));
    }
};

TARVELION_TEST_MAIN(TestClientsInside)
#include "TestClientsInside.moc"
