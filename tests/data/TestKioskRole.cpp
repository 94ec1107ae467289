/*
 * Checks that a data module whose current user has the kiosk role refuses every write except
 * check-in and check-out, throws on the administrator's readings, and restricts both the kiosk
 * login and the kiosk's exit prompt. Each test builds its own TScene, which opens a test database
 * into a TDModule and adds one client and one kiosk user. ActAs then sets the global CurrentUser
 * before the module is called. The data-driven tests carry their writes as TWrite lambdas through
 * QTest's data table. The scene's helpers read ACTION_LOG and USERS directly, so the checks see
 * what the module journaled and stored rather than what it reports.
 */
#include "TDModule.h"
#include "TDbError.h"
#include "TSalesFixture.h"
#include "TTestDatabase.h"
#include "TTestMain.h"
#include "TUserRows.h"

#include <QTest>

#include <functional>

namespace {

// One database, data module and sales fixture per test case; Fx is built from Dm, so Dm must be
// declared before it.
struct TScene
{
    TTestDatabase Db;
    TDModule Dm;
    TSalesFixture Fx{Dm};
    // Id of the one client Open adds; zero until Open succeeds.
    int ClientId = 0;
    // Id of the USERS row with the kiosk role; ActAs gives CurrentUser this id whatever role it
    // sets.
    int KioskId = 0;
    // The client's record as read back after insertion, handed whole to UpdateClient, StartVisit
    // and StopVisit.
    TClient Client;

    // Returns false only when the database cannot be opened, and then leaves both ids at zero. The
    // kiosk user is inserted with plain SQL rather than through the module, and its role is bound
    // from TRole::Kiosk.
    bool Open()
    {
        if (!Db.Open(Dm))
            return false;
        ClientId = Fx.AddClient("Иванов", TMoney::FromKopecks(100000), "Пётр");
        Client = Dm.GetClientById(ClientId);
        KioskId = Dm.Sql().InsertReturningId(
            {"INSERT INTO USERS (LOGIN, PASSWORD, ROLE, ACCESS_RIGHTS, FIRST_NAME,",
             " IS_ACTIVE, IS_DELETED) VALUES ('kiosk', 'x', :role_, 0, 'Вход', 1, 0)",
             " RETURNING ID"},
            {{"role_", TRole::Kiosk}});
        return true;
    }
    // Resets CurrentUser completely, then sets only the id and role, so a test acting as Manager
    // still acts under the kiosk user's id.
    void ActAs(int ARole)
    {
        CurrentUser = TUser();
        CurrentUser.Id = KioskId;
        CurrentUser.Role = ARole;
    }
    int AddOperator(const QString &ALogin, int ARole)
    {
        return TUserRows::AddOperator(Dm, ALogin, ARole);
    }
    // The journal's rows of AAction under the operator AUserId, as "PARAM1 DETAILS".
    QStringList Journal(int AAction, int AUserId)
    {
        QStringList rows;
        Dm.Sql().Select({"SELECT PARAM1, DETAILS FROM ACTION_LOG",
                         " WHERE ACTION_TYPE = :a_ AND ID_USER = :u_ ORDER BY ID"},
                        {{"a_", AAction}, {"u_", AUserId}}, [&](const TSqlRow &ARow) {
                            // PARAM1 is printed as a number before the details, so a row with
                            // PARAM1 equal to the kiosk's id and details "admin" reads "<kiosk id>
                            // admin"; ORDER BY ID keeps the rows in the order they were written.
                            rows << QString::number(ARow.Int("PARAM1")) + " " + ARow.Str("DETAILS");
                        });
        return rows;
    }
    // False both when the user has no row and when LAST_LOGIN is null, since stored stays false
    // unless a row is read.
    bool HasLastLogin(int AUserId)
    {
        bool stored = false;
        Dm.Sql().Select(
            {"SELECT LAST_LOGIN FROM USERS WHERE ID = :u_"}, {{"u_", AUserId}},
            [&](const TSqlRow &ARow) { stored = ARow.DateTime("LAST_LOGIN").isValid(); });
        return stored;
    }
    // Counts only the rows journaled under the kiosk user, not under other operators.
    int LogRows(int AAction)
    {
        int n = 0;
        Dm.Sql().Select(
            {"SELECT COUNT(*) AS N FROM ACTION_LOG", " WHERE ACTION_TYPE = :a_ AND ID_USER = :u_"},
            {{"a_", AAction}, {"u_", KioskId}}, [&](const TSqlRow &ARow) { n = ARow.Int("N"); });
        return n;
    }
};

using TWrite = std::function<bool(TScene &)>;

} // namespace

// Registering the std::function type lets QTest::addColumn<TWrite> and QFETCH carry the lambdas.
Q_DECLARE_METATYPE(TWrite)

// The kiosk operator checks clients in and out; every other write is refused and the
// administrator's readings throw, all in the data module, whatever window asks.
class TestKioskRole : public QObject
{
    Q_OBJECT

private slots:
    // Each row is one write the kiosk must be refused. The lambda returns true only when the
    // module reports success: a positive id, true, or 1 from BuyService.
    void writesRefused_data()
    {
        QTest::addColumn<TWrite>("write");
        QTest::newRow("client added") << TWrite([](TScene &s) {
            TClient client;
            client.LastName = QStringLiteral("Новый");
            return s.Dm.AddClient(&client) > 0;
        });
        QTest::newRow("client changed") << TWrite([](TScene &s) {
            TClient client = s.Client;
            client.Phone = QStringLiteral("123");
            return s.Dm.UpdateClient(&client);
        });
        QTest::newRow("payment") << TWrite([](TScene &s) {
            TPayment payment;
            payment.ClientId = s.ClientId;
            payment.Summa = TMoney::FromKopecks(1000);
            return s.Dm.AddPayment(&payment) > 0;
        });
        QTest::newRow("purchase") << TWrite([](TScene &s) {
            TService service
                = s.Fx.Service(s.Fx.AddService("Плавание", TMoney::FromKopecks(100), 3));
            // BuyService is given no client, so the fixture chooses the client before the
            // purchase.
            s.Fx.ChooseClient(s.ClientId);
            return s.Dm.BuyService(&service, s.Dm.Now(), QString()) == 1;
        });
        QTest::newRow("room") << TWrite([](TScene &s) {
            TRoom room;
            room.Name = QStringLiteral("Зал");
            return s.Dm.AddRoom(&room) > 0;
        });
        QTest::newRow("option") << TWrite(
            [](TScene &s) { return s.Dm.SetOption(QStringLiteral("X"), QStringLiteral("1")); });
        QTest::newRow("operator") << TWrite([](TScene &s) {
            TUser user;
            user.Login = QStringLiteral("other");
            user.Password = QStringLiteral("secret");
            return s.Dm.AddUser(&user) > 0;
        });
    }
    // The snapshot and the row counts are taken after ActAs and just before the write, so any
    // difference afterwards comes from the write alone.
    void writesRefused()
    {
        QFETCH(TWrite, write);
        TScene s;
        QVERIFY2(s.Open(), qPrintable(s.Db.Error()));
        s.ActAs(TRole::Kiosk);
        const QStringList before = s.Fx.Snapshot();
        const int clients = s.Fx.CountRows("CLIENTS");
        const int rooms = s.Fx.CountRows("ROOMS");
        const int options = s.Fx.CountRows("OPTIONS");
        const int users = s.Fx.CountRows("USERS");

        QVERIFY(!write(s));
        // The refusal must leave the module's exact refusal text, not just a failed result.
        QCOMPARE(s.Dm.LastWriteError(), TDModule::KioskRefusalText());
        QCOMPARE(s.Fx.Snapshot(), before);
        QCOMPARE(s.Fx.CountRows("CLIENTS"), clients);
        QCOMPARE(s.Fx.CountRows("ROOMS"), rooms);
        QCOMPARE(s.Fx.CountRows("OPTIONS"), options);
        QCOMPARE(s.Fx.CountRows("USERS"), users);
        // The journal is expected empty: a refused write writes no journal row either.
        QCOMPARE(s.Fx.CountRows("ACTION_LOG"), 0);
    }

    // Each of the administrator's readings must throw TDbError rather than return an empty list or
    // record.
    void administratorReadsRefused()
    {
        TScene s;
        QVERIFY2(s.Open(), qPrintable(s.Db.Error()));
        s.ActAs(TRole::Kiosk);
        QVERIFY_THROWS_EXCEPTION(TDbError, s.Dm.GetUserList(false));
        QVERIFY_THROWS_EXCEPTION(TDbError, s.Dm.GetUserById(s.KioskId));
        QVERIFY_THROWS_EXCEPTION(TDbError, s.Dm.GetActionLog());
        // The front desk's own readings stay open to it.
        QCOMPARE(s.Dm.GetClientById(s.ClientId).Id, s.ClientId);
        // Zero because nobody has checked in yet in this scene.
        QCOMPARE(s.Dm.GetClientsInsideCount(), 0);
    }

    void checkInAndOutJournaledUnderTheKiosk()
    {
        TScene s;
        QVERIFY2(s.Open(), qPrintable(s.Db.Error()));
        const int gym = s.Fx.AddService("Тренажёры", TMoney::FromKopecks(100), 5);
        // The client's entitlement to the gym, made before ActAs so that the kiosk role only meets
        // it at check-in.
        const int link = s.Fx.AddEntitlement(s.ClientId, gym, 5, 0);
        s.ActAs(TRole::Kiosk);
        // With true the list holds only what the client can use now; the single gym entitlement
        // must be the only entry.
        const TServiceList usable = s.Dm.GetClientServiceList(s.ClientId, true);
        QCOMPARE(usable.size(), 1);

        QVERIFY2(s.Dm.StartVisit(&s.Client, usable, {}), qPrintable(s.Dm.LastWriteError()));
        // The check-in uses one unit of the entitlement.
        QCOMPARE(s.Fx.CountUsed(link), 1);
        QCOMPARE(s.Dm.GetClientCurrentVisits(s.ClientId).size(), 1);
        // The visit is recorded under the kiosk user's id, the id ActAs put into CurrentUser.
        QCOMPARE(s.Dm.GetClientCurrentVisits(s.ClientId).at(0).ManagerId, s.KioskId);
        QCOMPARE(s.LogRows(TActionLog::CheckIn), 1);

        QVERIFY2(s.Dm.StopVisit(&s.Client, QString()), qPrintable(s.Dm.LastWriteError()));
        QVERIFY(s.Dm.GetClientCurrentVisits(s.ClientId).isEmpty());
        QCOMPARE(s.LogRows(TActionLog::CheckOut), 1);

        // A refused write after them is still refused: the check-in left no permission behind.
        TClient client = s.Client;
        QVERIFY(!s.Dm.UpdateClient(&client));
    }

    // Volume is the room's capacity, with 0 meaning no limit. Another client is already inside, so
    // a volume of 1 leaves no room, and a volume of 2 leaves room for one more.
    void fullRoom_data()
    {
        QTest::addColumn<int>("role");
        QTest::addColumn<int>("volume");
        QTest::addColumn<bool>("admitted");
        QTest::newRow("kiosk, room full") << TRole::Kiosk << 1 << false;
        QTest::newRow("kiosk, room with space") << TRole::Kiosk << 2 << true;
        QTest::newRow("kiosk, no limit") << TRole::Kiosk << 0 << true;
        // At the desk the operator sees the room and decides (the check-in window asks).
        QTest::newRow("manager, room full") << TRole::Manager << 1 << true;
    }
    // A second client checks in as a manager first to take one place in the room. Only then does
    // the role under test try to admit the scene's client.
    void fullRoom()
    {
        QFETCH(int, role);
        QFETCH(int, volume);
        QFETCH(bool, admitted);
        TScene s;
        QVERIFY2(s.Open(), qPrintable(s.Db.Error()));
        const int roomId = s.Fx.AddRoom("Бассейн");
        // The capacity is written with plain SQL, straight after the room is made.
        s.Dm.Sql().Exec({"UPDATE ROOMS SET VOLUME = :v_ WHERE ID = :id_"},
                        {{"v_", volume}, {"id_", roomId}});
        const int swim
            = s.Fx.AddService("Плавание", TMoney::FromKopecks(100), 0, true, 0, 0, roomId);
        const int otherId = s.Fx.AddClient("Петров");
        s.Fx.AddEntitlement(otherId, swim, 0, 0);
        s.Fx.AddEntitlement(s.ClientId, swim, 0, 0);
        TClient other = s.Dm.GetClientById(otherId);
        s.ActAs(TRole::Manager);
        // This first check-in must pass under the manager role whatever the row's volume.
        QVERIFY(s.Dm.StartVisit(&other, s.Dm.GetClientServiceList(otherId, true), {}));

        s.ActAs(role);
        const QStringList before = s.Fx.Snapshot();
        QCOMPARE(s.Dm.StartVisit(&s.Client, s.Dm.GetClientServiceList(s.ClientId, true), {}),
                 admitted);
        // A refused admission must name the full room and leave the data exactly as it was before
        // the attempt.
        if (!admitted) {
            QCOMPARE(s.Dm.LastWriteError(), QStringLiteral("Зал «Бассейн» заполнен."));
            QCOMPARE(s.Fx.Snapshot(), before);
        }
    }

    // The kiosk's own login (--kiosk) lets in its role only. Another operator's right password
    // is journaled as a refused login and changes nothing else: no login time, no login row, no
    // failure counted. A wrong password is a failed login as anywhere.
    void kioskLoginRefusesOtherRoles_data()
    {
        QTest::addColumn<int>("role");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("loggedIn");
        QTest::addColumn<bool>("otherRole");
        // Expected LoginRefused journal rows, each with a %1 that is replaced by the new
        // operator's id once AddOperator returns it.
        QTest::addColumn<QStringList>("refusals");
        QTest::addColumn<int>("failures");
        const QString other = QStringLiteral("%1 door: вход разрешён только с ролью «Киоск»");
        QTest::newRow("manager") << TRole::Manager << "Secret 1" << false << true
                                 << QStringList{other} << 0;
        QTest::newRow("administrator")
            << TRole::Administrator << "Secret 1" << false << true << QStringList{other} << 0;
        QTest::newRow("kiosk") << TRole::Kiosk << "Secret 1" << true << false << QStringList() << 0;
        // This password differs from the right one in letter case only, so it counts as a wrong
        // password. It is therefore a plain failed login, and no other-role refusal is reported.
        QTest::newRow("wrong password")
            << TRole::Manager << "secret 1" << false << false << QStringList{"%1 door"} << 1;
    }
    void kioskLoginRefusesOtherRoles()
    {
        QFETCH(int, role);
        QFETCH(QString, password);
        QFETCH(bool, loggedIn);
        QFETCH(bool, otherRole);
        QFETCH(QStringList, refusals);
        QFETCH(int, failures);
        TScene s;
        QVERIFY2(s.Open(), qPrintable(s.Db.Error()));
        // The login delay is replaced with a callback that does nothing, so failed logins in this
        // test do not wait.
        s.Dm.SetLoginDelay([](int) {});
        const int id = s.AddOperator(QStringLiteral("door"), role);
        for (QString &refusal : refusals)
            refusal = refusal.arg(id);

        // refusedRole starts at the opposite of the expected value, so the comparison below only
        // passes if LoginUser writes it.
        bool refusedRole = !otherRole;
        const TUser user
            = s.Dm.LoginUser(QStringLiteral("door"), password, TRole::Kiosk, &refusedRole);

        // An id of 0 means the login was refused.
        QCOMPARE(user.Id, loggedIn ? id : 0);
        QCOMPARE(refusedRole, otherRole);
        QCOMPARE(s.Journal(TActionLog::LoginRefused, id), refusals);
        QCOMPARE(s.Journal(TActionLog::Login, id).size(), loggedIn ? 1 : 0);
        QCOMPARE(s.HasLastLogin(id), loggedIn);
        // Only the wrong password adds a LOGIN_FAILURES row; a right password under another role
        // adds none.
        QCOMPARE(s.Fx.CountRows("LOGIN_FAILURES"), failures);
    }

    // Guesses at the kiosk's exit prompt slow down that prompt, by their own count, and leave
    // the administrators' logins at every desk as fast as before; the journal keeps each try
    // and the leaving itself, with the kiosk's operator. Leaving is no login.
    void leavingGuessesSlowOnlyTheKiosk()
    {
        TScene s;
        QVERIFY2(s.Open(), qPrintable(s.Db.Error()));
        QList<int> delays;
        // The callback records each requested wait in milliseconds instead of sleeping.
        s.Dm.SetLoginDelay([&](int AMilliseconds) { delays << AMilliseconds; });
        const int admin = s.AddOperator(QStringLiteral("admin"), TRole::Administrator);
        s.ActAs(TRole::Kiosk);

        for (int i = 0; i < 9; ++i)
            QCOMPARE(s.Dm.CheckKioskLeave(QStringLiteral("admin"), QStringLiteral("guess")).Id, 0);
        // Nine guesses record four waits, so five guesses passed without any call to the delay.
        // The waits then double from 1000 ms. The tenth try, below, continues the doubling to
        // 16000 ms.
        QCOMPARE(delays, (QList<int>{1000, 2000, 4000, 8000}));
        // Every guess is journaled under the administrator's id, with PARAM1 holding the kiosk
        // user's id.
        QCOMPARE(s.Journal(TActionLog::KioskLeaveRefused, admin).size(), 9);
        QCOMPARE(s.Journal(TActionLog::KioskLeaveRefused, admin).constFirst(),
                 QStringLiteral("%1 admin").arg(s.KioskId));
        // The prompt's guesses are counted apart from LOGIN_FAILURES, so other desks' logins do
        // not slow down.
        QCOMPARE(s.Fx.CountRows("LOGIN_FAILURES"), 0);
        QVERIFY(s.Journal(TActionLog::LoginRefused, admin).isEmpty());

        // Another desk: the administrator's login waits for nothing.
        TDModule desk;
        QVERIFY2(s.Db.Open(desk), qPrintable(s.Db.Error()));
        QList<int> deskDelays;
        desk.SetLoginDelay([&](int AMilliseconds) { deskDelays << AMilliseconds; });
        QCOMPARE(desk.LoginUser(QStringLiteral("admin"), QStringLiteral("Secret 1")).Id, admin);
        QVERIFY(deskDelays.isEmpty());
        // LAST_LOGIN is cleared after the desk's login, so the later HasLastLogin check shows that
        // leaving the kiosk does not set it.
        s.Dm.Sql().Exec({"UPDATE USERS SET LAST_LOGIN = NULL WHERE ID = :u_"}, {{"u_", admin}});

        // The prompt itself stays slowed, and the right password lets the kiosk close.
        delays.clear();
        QCOMPARE(s.Dm.CheckKioskLeave(QStringLiteral("admin"), QStringLiteral("Secret 1")).Id,
                 admin);
        // The tenth try waits 16000 ms even though its password is right, because the prompt's own
        // count still holds nine guesses.
        QCOMPARE(delays, QList<int>{16000});
        QCOMPARE(s.Journal(TActionLog::KioskLeft, admin),
                 QStringList{QStringLiteral("%1 admin").arg(s.KioskId)});
        QVERIFY(!s.HasLastLogin(admin));
        QCOMPARE(s.Journal(TActionLog::Login, admin).size(), 1); // the desk's, not the kiosk's
        // Leaving does not switch CurrentUser away from the kiosk user.
        QCOMPARE(CurrentUser.Id, s.KioskId);
    }

    // A manager's right password at the exit prompt is refused as any wrong one: the screen
    // tells nobody whose password was right.
    void onlyAnAdministratorLeaves_data()
    {
        QTest::addColumn<int>("role");
        QTest::addColumn<bool>("leaves");
        QTest::newRow("administrator") << TRole::Administrator << true;
        QTest::newRow("manager") << TRole::Manager << false;
        QTest::newRow("kiosk") << TRole::Kiosk << false;
    }
    // Only the administrator's right password closes the kiosk. The manager's and the kiosk's are
    // journaled as refused leaves, and neither is counted in LOGIN_FAILURES.
    void onlyAnAdministratorLeaves()
    {
        QFETCH(int, role);
        QFETCH(bool, leaves);
        TScene s;
        QVERIFY2(s.Open(), qPrintable(s.Db.Error()));
        s.Dm.SetLoginDelay([](int) {});
        const int id = s.AddOperator(QStringLiteral("vera"), role);
        s.ActAs(TRole::Kiosk);
        QCOMPARE(s.Dm.CheckKioskLeave(QStringLiteral("vera"), QStringLiteral("Secret 1")).Id,
                 leaves ? id : 0);
        QCOMPARE(s.Journal(TActionLog::KioskLeft, id).size(), leaves ? 1 : 0);
        QCOMPARE(s.Journal(TActionLog::KioskLeaveRefused, id).size(), leaves ? 0 : 1);
        QCOMPARE(s.Fx.CountRows("LOGIN_FAILURES"), 0);
    }

    // The kiosk role's display name comes from GetRoleName.
    void roleNamed()
    {
        TDModule dm;
        QCOMPARE(dm.GetRoleName(TRole::Kiosk), QStringLiteral("Киоск"));
    }
};

TARVELION_TEST_MAIN(TestKioskRole)
#include "TestKioskRole.moc"
