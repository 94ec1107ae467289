#include "TClientsInsideTableModel.h"
#include "TFormClientIn.h"
#include "TFormClientOut.h"
#include "TFormClientsInside.h"
#include "TFormMain.h"
#include "TFrontDeskFixture.h"
#include "TGridView.h"
#include "TTestMain.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QLabel>
#include <QTemporaryDir>

// "Сейчас в клубе" and the status bar's count: exactly the open visits, following check-ins and
// check-outs made at the desk.
class TestClientsInside : public QObject
{
    Q_OBJECT

private:
    struct TShell
    {
        TFrontDeskFixture F;
        QTemporaryDir ProgramDir;
        std::unique_ptr<TFormMain> FormMain;
        int Gym = 0, Pool = 0;
        int GymRoom = 0;

        bool Open()
        {
            if (!F.Open())
                return false;
            GymRoom = F.Rows->AddRoom(QStringLiteral("Тренажёрный зал"));
            const int poolRoom = F.Rows->AddRoom(QStringLiteral("Бассейн"));
            Gym = F.Rows->AddService(QStringLiteral("Тренажёры"), TMoney::FromKopecks(50000), 0,
                                     true, 0, 0, GymRoom);
            Pool = F.Rows->AddService(QStringLiteral("Плавание"), TMoney::FromKopecks(40000), 0,
                                      true, 0, 0, poolRoom);
            FormMain = std::make_unique<TFormMain>(F.Messages, ProgramDir.path());
            FormMain->SetDModule(&F.Dm);
            FormMain->CreateDialogs();
            TUser user;
            user.Id = 7;
            FormMain->SetNewCurrentUser(user);
            FormMain->show();
            return true;
        }
        QAction *Action(const char *AName) const
        {
            return FormMain->findChild<QAction *>(QLatin1String(AName));
        }
        // A client inside since AIn, using the given services.
        int CheckedIn(const QString &AName, const QList<int> &AServices, const QDateTime &AIn)
        {
            const int client = F.Client(AName, TMoney::FromKopecks(12345));
            TServiceList services;
            for (const int id : AServices) {
                TService service = F.Rows->Service(id);
                service.ClientLinkId = F.Rows->AddEntitlement(client, id, 0, 0);
                services << service;
            }
            F.Clock = AIn;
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
            for (const TClientInside &row : Window()->Model()->Rows())
                ids << row.ClientId;
            return ids;
        }
    };

private slots:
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
        QVERIFY(s.F.Dm.StopVisit(&CurrentClient, {}, {}, QString()));
        s.F.Clock = morning.addSecs(2 * 3600 + 5 * 60);

        s.Action("ActionClientsInside")->trigger();
        TFormClientsInside *window = s.Window();
        QVERIFY(window);
        QCOMPARE(window->windowTitle(), QStringLiteral("Сейчас в клубе"));
        QAbstractItemModelTester tester(window->Model(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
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
        const int inside = s.CheckedIn("Внутри", {s.Gym}, s.F.Clock);
        s.Action("ActionClientsInside")->trigger();
        QCOMPARE(s.ShownClients(), QList<int>{inside});

        const int client = s.F.Client("Новенькая", TMoney());
        s.F.Rows->AddEntitlement(client, s.Pool, 5, 0);
        s.FormMain->SetNewCurrentClient(CurrentClient);
        const auto tickAndSave = [](QDialog *ADialog) {
            auto *tree = ADialog->findChild<QTreeWidget *>();
            TFrontDeskFixture::Toggle(tree, tree->topLevelItem(0));
            TFrontDeskFixture::Click(ADialog, "buttonSave");
        };
        QVERIFY(TFrontDeskFixture::Run(
            s.FormMain->FormClientIn(),
            [&] {
                s.Action("ActionClientIn")->trigger();
                return true;
            },
            [&] { tickAndSave(s.FormMain->FormClientIn()); }));
        QCOMPARE(s.ShownClients(), (QList<int>{inside, client}));
        QCOMPARE(s.StatusCount(), QStringLiteral("В клубе: 2"));
        QCOMPARE(s.Window()->findChild<QLabel *>("labelCount")->text(),
                 QStringLiteral("В клубе: 2"));

        QVERIFY(TFrontDeskFixture::Run(
            s.FormMain->FormClientOut(),
            [&] {
                s.Action("ActionClientOut")->trigger();
                return true;
            },
            [&] { tickAndSave(s.FormMain->FormClientOut()); }));
        QCOMPARE(s.ShownClients(), QList<int>{inside});
        QCOMPARE(s.StatusCount(), QStringLiteral("В клубе: 1"));
    }
};

TARVELION_TEST_MAIN(TestClientsInside)
#include "TestClientsInside.moc"
