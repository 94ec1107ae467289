/*
 * Checks the journal that TDModule keeps in ACTION_LOG. Each test opens a fresh database through
 * TTestDatabase and gives it the same client, service, packet and operator through MakeWorld. It
 * then runs one action and reads the table back through LogRows. Data rows pair an action, held as
 * a TAction callable, with the journal line it must leave, written as a template whose ids are
 * filled in from TWorld. The other tests check that a refused action leaves neither a row nor its
 * own effects, that the database rejects changes to journal rows, and that GetActionLog orders,
 * filters and restricts the journal.
 */
#include "TActionLog.h"
#include "TDModule.h"
#include "TSalesFixture.h"
#include "TTestDatabase.h"
#include "TTestMain.h"
#include "TUserRows.h"

#include <QTest>

#include <functional>

namespace {

// A row of ACTION_LOG as "action user client param1 param2 amount details".
QStringList LogRows(const TDModule &ADm)
{
    // Each row becomes one line of space-separated fields: the action type, then the user, client
    // and two parameters prefixed u, c, p and p, then the amount ("-" when AMOUNT is null), then
    // the details. Ordering by ID keeps the rows in the order they were written.
    QStringList rows;
    ADm.Sql().Select({"SELECT ACTION_LOG.*, " + TSqlRunner::MoneyColumn("AMOUNT"),
                      " FROM ACTION_LOG ORDER BY ID"},
                     {}, [&](const TSqlRow &ARow) {
                         rows << QStringLiteral("%1 u%2 c%3 p%4 p%5 %6 %7")
                                     .arg(ARow.Int("ACTION_TYPE"))
                                     .arg(ARow.Int("ID_USER"))
                                     .arg(ARow.Int("ID_CLIENT"))
                                     .arg(ARow.Int("PARAM1"))
                                     .arg(ARow.Int("PARAM2"))
                                     .arg(ARow.IsNull("AMOUNT") ? QStringLiteral("-")
                                                                : ARow.Money("AMOUNT").ToString())
                                     .arg(ARow.Str("DETAILS"));
                     });
    return rows;
}

// What each action test works on: a client with money, a service, a packet and an operator.
struct TWorld
{
    // Ids of the rows MakeWorld creates, filled in by it; the placeholders %A, %C, %S, %P and %O
    // in the expected lines are replaced by these.
    int Admin = 0;
    int Client = 0;
    int Service = 0;
    int Packet = 0;
    int Operator = 0;
};

using TAction = std::function<bool(TDModule &, TSalesFixture &, const TWorld &)>;

} // namespace

// Registers TAction with Qt's meta-type system, so that QTest::addColumn<TAction> and QFETCH can
// carry the callables through the test data.
Q_DECLARE_METATYPE(TAction)

// The journal of actions: every action writes its row in its own transaction, a failed one
// writes none, and the database refuses to change or delete a row.
class TestActionLog : public QObject
{
    Q_OBJECT

private:
    // A fresh database with the world of the action tests, the administrator logged in.
    static TWorld MakeWorld(TDModule &ADm, TSalesFixture &AFixture)
    {
        // The operator is inserted before ActAsAdministrator and the client is chosen last, so the
        // actions that follow run as the administrator on that client. eachActionWritesItsRow
        // checks that none of this setup leaves a journal row.
        TWorld world;
        // 100000 kopecks is the balance failedActionWritesNone compares against to show that no
        // money moved.
        world.Client = AFixture.AddClient(QStringLiteral("Петрова"), TMoney::FromKopecks(100000),
                                          QStringLiteral("Нина"));
        // 35050 kopecks is the 350.50 that the service rows expect in the AMOUNT column and the
        // 350,50 of the price-change details.
        world.Service
            = AFixture.AddService(QStringLiteral("Бассейн"), TMoney::FromKopecks(35050), 8);
        // The packet costs 500.00 and holds the service made just above.
        world.Packet = AFixture.AddPacket(QStringLiteral("Лето"), TMoney::FromKopecks(50000),
                                          {world.Service});
        TUser manager;
        // These credentials are the ones the login rows type. IsActive is set so the right
        // password can succeed until a row clears it.
        manager.Login = QStringLiteral("vera");
        manager.Password = QStringLiteral("Secret 1");
        manager.IsActive = true;
        world.Operator = TUserRows::Insert(ADm, manager);
        world.Admin = TUserRows::ActAsAdministrator(ADm);
        // Later actions that need no client of their own, such as BuyService, act on this chosen
        // client.
        AFixture.ChooseClient(world.Client);
        return world;
    }

private slots:
    void eachActionWritesItsRow_data()
    {
        QTest::addColumn<TAction>("action");
        QTest::addColumn<QString>("row"); // %A admin, %C client, %S service, %P packet, %O operator
        // 123456 kopecks is printed as 1234.56. "p*" stands for an id the test cannot know
        // beforehand, and the payment's comment becomes the details.
        QTest::newRow("payment") << TAction([](TDModule &ADm, TSalesFixture &, const TWorld &AW) {
            TPayment payment;
            payment.ClientId = AW.Client;
            payment.Summa = TMoney::FromKopecks(123456);
            payment.Comments = QStringLiteral("наличными");
            return ADm.AddPayment(&payment) > 0;
        }) << "3 u%A c%C p* p0 1234.56 наличными";
        // A successful purchase returns 1. The row names the service in PARAM2, the price as the
        // amount, and the service name as the details.
        QTest::newRow("service") << TAction([](TDModule &ADm, TSalesFixture &AF, const TWorld &AW) {
            TService service = AF.Service(AW.Service);
            return ADm.BuyService(&service, ADm.Now(), QString()) == 1;
        }) << "4 u%A c%C p0 p%S 350.50 Услуга: Бассейн";
        QTest::newRow("packet") << TAction([](TDModule &ADm, TSalesFixture &AF, const TWorld &AW) {
            TPacket packet = AF.Packet(AW.Packet);
            return ADm.BuyPacket(&packet, ADm.Now(), QString()) == 1;
        }) << "4 u%A c%C p* p%P 500.00 Пакет: Лето";
        // A visit carries no amount, so the amount column is printed as "-", and the details are
        // the service's name.
        QTest::newRow("check-in") << TAction(
            [](TDModule &ADm, TSalesFixture &AF, const TWorld &AW) {
                TClient client = ADm.GetClientById(AW.Client);
                return ADm.StartVisit(&client, {AF.Service(AW.Service)}, {});
            }) << "1 u%A c%C p* p0 - Бассейн";
        // The visit is opened straight in CLIENT_ACTION with an IN_TIME ten minutes back.
        // StartVisit would write a journal row of its own and break the single-row check, so
        // StopVisit is given a visit to close this way. Its remark "ушла" becomes the details.
        QTest::newRow("check-out")
            << TAction([](TDModule &ADm, TSalesFixture &AF, const TWorld &AW) {
                   TClient client = ADm.GetClientById(AW.Client);
                   ADm.Sql().Exec({"INSERT INTO CLIENT_ACTION (ID_CLIENT, IN_TIME, ACTION_TYPE, "
                                   "CREATED_TIME) VALUES (:c_, :t_, 1, :t_)"},
                                  {{"c_", AW.Client}, {"t_", ADm.Now().addSecs(-600)}});
                   Q_UNUSED(AF);
                   return ADm.StopVisit(&client, QStringLiteral("ушла"));
               })
            << "2 u%A c%C p* p0 - ушла";
        // The new client's id is unknown beforehand, hence "c*". The details join the last and
        // first name.
        QTest::newRow("client created")
            << TAction([](TDModule &ADm, TSalesFixture &, const TWorld &) {
                   TClient client;
                   client.LastName = QStringLiteral("Новикова");
                   client.FirstName = QStringLiteral("Ольга");
                   return ADm.AddClient(&client) > 0;
               })
            << "5 u%A c* p* p0 - Новикова Ольга";
        // An update names the client twice, in ID_CLIENT and PARAM1. The details are the full name
        // with the new middle name.
        QTest::newRow("client changed")
            << TAction([](TDModule &ADm, TSalesFixture &, const TWorld &AW) {
                   TClient client = ADm.GetClientById(AW.Client);
                   client.MiddleName = QStringLiteral("Ивановна");
                   return ADm.UpdateClient(&client);
               })
            << "6 u%A c%C p%C p0 - Петрова Нина Ивановна";
        // Operator rows name no client, hence "c0", and the login is the details.
        QTest::newRow("operator created")
            << TAction([](TDModule &ADm, TSalesFixture &, const TWorld &) {
                   TUser user;
                   user.Login = QStringLiteral("olga");
                   user.Password = QStringLiteral("Secret 2");
                   user.IsActive = true;
                   return ADm.AddUser(&user) > 0;
               })
            << "7 u%A c0 p* p0 - olga";
        // The password is cleared and only the comment changed. The expected row is still a change
        // of vera, with her id in PARAM1.
        QTest::newRow("operator changed")
            << TAction([](TDModule &ADm, TSalesFixture &, const TWorld &AW) {
                   TUser user = ADm.GetUserById(AW.Operator);
                   user.Password.clear();
                   user.Comments = QStringLiteral("смена");
                   return ADm.UpdateUser(&user);
               })
            << "8 u%A c0 p%O p0 - vera";
        QTest::newRow("operator deleted")
            << TAction([](TDModule &ADm, TSalesFixture &, const TWorld &AW) {
                   TUser user = ADm.GetUserById(AW.Operator);
                   return ADm.DeleteUser(&user);
               })
            << "9 u%A c0 p%O p0 - vera";
        // The user of a login row is the operator who logs in, not the administrator the world was
        // made under.
        QTest::newRow("login") << TAction([](TDModule &ADm, TSalesFixture &, const TWorld &) {
            return ADm.LoginUser(QStringLiteral("vera"), QStringLiteral("Secret 1")).Id > 0;
        }) << "10 u%O c0 p%O p0 - vera";
        // A wrong password for a known login is written under that operator, with the same shape
        // as a successful login but a different type.
        QTest::newRow("refused login")
            << TAction([](TDModule &ADm, TSalesFixture &, const TWorld &) {
                   return ADm.LoginUser(QStringLiteral("vera"), QStringLiteral("wrong")).Id == 0;
               })
            << "11 u%O c0 p%O p0 - vera";
        // A login that names nobody may be a password typed into the wrong field: only its
        // length is kept.
        QTest::newRow("refused unknown login")
            << TAction([](TDModule &ADm, TSalesFixture &, const TWorld &) {
                   return ADm.LoginUser(QStringLiteral("nobody"), QStringLiteral("wrong")).Id == 0;
               })
            << "11 u0 c0 p0 p0 - неизвестный логин (длина 6)";
        // The login typed here is vera's password and the password is empty. Only the length 8 is
        // kept, never the text.
        QTest::newRow("password typed as the login")
            << TAction([](TDModule &ADm, TSalesFixture &, const TWorld &) {
                   return ADm.LoginUser(QStringLiteral("Secret 1"), QString()).Id == 0;
               })
            << "11 u0 c0 p0 p0 - неизвестный логин (длина 8)";
        // A login of 251 characters is still recorded by its full length.
        QTest::newRow("login longer than the column")
            << TAction([](TDModule &ADm, TSalesFixture &, const TWorld &) {
                   return ADm.LoginUser(QString(251, QChar('x')), QStringLiteral("wrong")).Id == 0;
               })
            << "11 u0 c0 p0 p0 - неизвестный логин (длина 251)";
        // The catalogue: rooms, services and packets added, changed (a price with its old and
        // new value) and deleted.
        QTest::newRow("room added") << TAction([](TDModule &ADm, TSalesFixture &, const TWorld &) {
            TRoom room;
            room.Name = QStringLiteral("Малый зал");
            room.Volume = 20;
            return ADm.AddRoom(&room) > 0;
        }) << "12 u%A c0 p* p0 - Зал: Малый зал";
        // The room is first made through the fixture. The single-row check requires that this
        // setup writes no journal row, so only UpdateRoom's row is found.
        QTest::newRow("room changed")
            << TAction([](TDModule &ADm, TSalesFixture &AF, const TWorld &) {
                   TRoom room = ADm.GetRoomById(AF.AddRoom(QStringLiteral("Малый зал")));
                   room.Volume = 30;
                   return ADm.UpdateRoom(&room);
               })
            << "13 u%A c0 p* p0 - Зал: Малый зал";
        // As with the change above, only the deletion writes a row.
        QTest::newRow("room deleted")
            << TAction([](TDModule &ADm, TSalesFixture &AF, const TWorld &) {
                   return ADm.DeleteRoomById(AF.AddRoom(QStringLiteral("Малый зал")));
               })
            << "14 u%A c0 p* p0 - Зал: Малый зал";
        // 15000 kopecks is printed as 150.00 in the amount column.
        QTest::newRow("service added")
            << TAction([](TDModule &ADm, TSalesFixture &, const TWorld &) {
                   TService service;
                   service.Name = QStringLiteral("Сауна");
                   service.Price = TMoney::FromKopecks(15000);
                   return ADm.AddService(&service) > 0;
               })
            << "15 u%A c0 p* p0 150.00 Услуга: Сауна";
        // The details give the old and new price with decimal commas (350,50 → 1,00), while the
        // amount column shows the new price with a point.
        QTest::newRow("service price changed")
            << TAction([](TDModule &ADm, TSalesFixture &, const TWorld &AW) {
                   TService service = ADm.GetServiceById(AW.Service);
                   service.Price = TMoney::FromKopecks(100);
                   return ADm.UpdateService(&service);
               })
            << "16 u%A c0 p%S p0 1.00 Услуга: Бассейн, цена 350,50 → 1,00";
        // A change that leaves the price alone keeps the old amount, 350.50, and its details carry
        // the new name without a price part.
        QTest::newRow("service renamed")
            << TAction([](TDModule &ADm, TSalesFixture &, const TWorld &AW) {
                   TService service = ADm.GetServiceById(AW.Service);
                   service.Name = QStringLiteral("Бассейн 25 м");
                   return ADm.UpdateService(&service);
               })
            << "16 u%A c0 p%S p0 350.50 Услуга: Бассейн 25 м";
        // A deleted service's row still carries its last price and name.
        QTest::newRow("service deleted")
            << TAction([](TDModule &ADm, TSalesFixture &, const TWorld &AW) {
                   return ADm.DeleteServiceById(AW.Service);
               })
            << "17 u%A c0 p%S p0 350.50 Услуга: Бассейн";
        QTest::newRow("packet added")
            << TAction([](TDModule &ADm, TSalesFixture &AF, const TWorld &AW) {
                   TPacket packet;
                   packet.Name = QStringLiteral("Осень");
                   packet.Price = TMoney::FromKopecks(99000);
                   packet.Services = {AF.Service(AW.Service)};
                   return ADm.AddPacket(&packet) > 0;
               })
            << "18 u%A c0 p* p0 990.00 Пакет: Осень";
        // As with services, the row carries the new price and the details give both the old and
        // new price, 500,00 → 450,00.
        QTest::newRow("packet price changed")
            << TAction([](TDModule &ADm, TSalesFixture &, const TWorld &AW) {
                   TPacket packet = ADm.GetPacketById(AW.Packet);
                   packet.Price = TMoney::FromKopecks(45000);
                   return ADm.UpdatePacket(&packet);
               })
            << "19 u%A c0 p%P p0 450.00 Пакет: Лето, цена 500,00 → 450,00";
        QTest::newRow("packet deleted")
            << TAction([](TDModule &ADm, TSalesFixture &, const TWorld &AW) {
                   return ADm.DeletePacketById(AW.Packet);
               })
            << "20 u%A c0 p%P p0 500.00 Пакет: Лето";
        // IS_ACTIVE is cleared straight in USERS, so even the right password is refused, and the
        // refusal is written under the operator like a wrong password.
        QTest::newRow("refused login of an inactive operator")
            << TAction([](TDModule &ADm, TSalesFixture &, const TWorld &AW) {
                   ADm.Sql().Exec({"UPDATE USERS SET IS_ACTIVE = 0 WHERE ID = :id_"},
                                  {{"id_", AW.Operator}});
                   return ADm.LoginUser(QStringLiteral("vera"), QStringLiteral("Secret 1")).Id == 0;
               })
            << "11 u%O c0 p%O p0 - vera";
        // The kiosk lets in only its own role: another operator's right password is refused.
        QTest::newRow("kiosk's login refusing a manager")
            << TAction([](TDModule &ADm, TSalesFixture &, const TWorld &) {
                   // The test needs both the refusal and otherRole set to true by LoginUser. The
                   // details add the sentence naming the role that is allowed.
                   bool otherRole = false;
                   return ADm.LoginUser(QStringLiteral("vera"), QStringLiteral("Secret 1"),
                                        TRole::Kiosk, &otherRole)
                                  .Id
                              == 0
                          && otherRole;
               })
            << "11 u%O c0 p%O p0 - vera: вход разрешён только с ролью «Киоск»";
        // Leaving the kiosk: under the administrator, with the kiosk's operator (here the one
        // logged in) as the row.
        QTest::newRow("kiosk left")
            << TAction([](TDModule &ADm, TSalesFixture &, const TWorld &AW) {
                   // TUserRows::ActingLogin() with the password "acting" must return the
                   // administrator's id. The row then names the administrator both as user and in
                   // PARAM1.
                   return ADm.CheckKioskLeave(TUserRows::ActingLogin(), QStringLiteral("acting")).Id
                          == AW.Admin;
               })
            << "25 u%A c0 p%A p0 - acting-admin";
        // vera's right password does not let her leave the kiosk. The row names her as user and
        // keeps the administrator in PARAM1.
        QTest::newRow("leaving the kiosk refused to a manager")
            << TAction([](TDModule &ADm, TSalesFixture &, const TWorld &) {
                   return ADm.CheckKioskLeave(QStringLiteral("vera"), QStringLiteral("Secret 1")).Id
                          == 0;
               })
            << "26 u%O c0 p%A p0 - vera";
    }
    void eachActionWritesItsRow()
    {
        QFETCH(TAction, action);
        QFETCH(QString, row);
        TTestDatabase db;
        TDModule dm;
        QVERIFY2(db.Open(dm), qPrintable(db.Error()));
        // An empty callback is set as the login delay, so the login rows run without waiting.
        dm.SetLoginDelay([](int) {});
        TSalesFixture fixture(dm);
        const TWorld world = MakeWorld(dm, fixture);
        // Setup alone must leave the journal empty, so the single row found afterwards is the
        // action's own.
        QVERIFY(LogRows(dm).isEmpty());

        QVERIFY(action(dm, fixture, world));

        const QStringList rows = LogRows(dm);
        // Exactly one row is expected: an action must not write nothing or several rows.
        QCOMPARE(rows.size(), 1);
        // Each placeholder is swapped for its id. With Admin 1 and Client 2, "3 u%A c%C p* p0
        // 1234.56 наличными" becomes "3 u1 c2 p* p0 1234.56 наличными".
        QString expected = row;
        expected.replace("%A", QString::number(world.Admin))
            .replace("%C", QString::number(world.Client))
            .replace("%S", QString::number(world.Service))
            .replace("%P", QString::number(world.Packet))
            .replace("%O", QString::number(world.Operator));
        // "*": the row written by the action, whose id the test does not know beforehand.
        const QRegularExpression pattern(
            QRegularExpression::anchoredPattern(QRegularExpression::escape(expected).replace(
                QLatin1String("\\*"), QLatin1String("[1-9][0-9]*"))));
        // The pattern is escaped and anchored, so the whole line must match and the dot of 1234.56
        // or the arrow match only themselves. The escaped "\*" is the one spot that takes any
        // positive number. On failure both the line got and the line expected are printed.
        QVERIFY2(pattern.match(rows.constFirst()).hasMatch(),
                 qPrintable(rows.constFirst() + " / " + expected));
    }

    // A money or visit action that the database refuses leaves no row behind.
    void failedActionWritesNone_data()
    {
        QTest::addColumn<TAction>("action");
        // No client has id 999999, so the payment must be refused.
        QTest::newRow("payment of a missing client")
            << TAction([](TDModule &ADm, TSalesFixture &, const TWorld &) {
                   TPayment payment;
                   payment.ClientId = 999999;
                   payment.Summa = TMoney::FromKopecks(100);
                   return ADm.AddPayment(&payment) > 0;
               });
        // The service keeps its name and price but points at an id that does not exist.
        QTest::newRow("missing service")
            << TAction([](TDModule &ADm, TSalesFixture &AF, const TWorld &AW) {
                   TService service = AF.Service(AW.Service);
                   service.Id = 999999;
                   return ADm.BuyService(&service, ADm.Now(), QString()) == 1;
               });
        QTest::newRow("missing packet")
            << TAction([](TDModule &ADm, TSalesFixture &AF, const TWorld &AW) {
                   TPacket packet = AF.Packet(AW.Packet);
                   packet.Id = 999999;
                   return ADm.BuyPacket(&packet, ADm.Now(), QString()) == 1;
               });
        // No visit was opened for the client, so there is nothing to stop.
        QTest::newRow("check-out without a visit")
            << TAction([](TDModule &ADm, TSalesFixture &, const TWorld &AW) {
                   TClient client = ADm.GetClientById(AW.Client);
                   return ADm.StopVisit(&client, QString());
               });
        // CurrentUser is switched to the operator with role 0 before AddUser. The user creation
        // must then be refused and leave no row.
        QTest::newRow("operator created by a manager")
            << TAction([](TDModule &ADm, TSalesFixture &, const TWorld &AW) {
                   CurrentUser.Id = AW.Operator;
                   CurrentUser.Role = 0;
                   TUser user;
                   user.Login = QStringLiteral("olga");
                   user.Password = QStringLiteral("Secret 2");
                   return ADm.AddUser(&user) > 0;
               });
        // The service is read first and only then marked deleted behind the module, so
        // UpdateService works on a row that no longer counts.
        QTest::newRow("change of a deleted service")
            << TAction([](TDModule &ADm, TSalesFixture &, const TWorld &AW) {
                   TService service = ADm.GetServiceById(AW.Service);
                   ADm.Sql().Exec({"UPDATE SERVICES SET IS_DELETED = 1 WHERE ID = :id_"},
                                  {{"id_", AW.Service}});
                   service.Price = TMoney::FromKopecks(100);
                   return ADm.UpdateService(&service);
               });
        // The CHECK constraint rejects the row type that a service change writes (16 in the
        // expected rows above). The journal insert fails, and the price must then still be 35050
        // afterwards.
        QTest::newRow("catalogue change the journal refuses")
            << TAction([](TDModule &ADm, TSalesFixture &, const TWorld &AW) {
                   ADm.Sql().ExecUnprepared("ALTER TABLE ACTION_LOG ADD CONSTRAINT CHK_NO_SERVICES "
                                            "CHECK (ACTION_TYPE <> 16)");
                   TService service = ADm.GetServiceById(AW.Service);
                   service.Price = TMoney::FromKopecks(100);
                   return ADm.UpdateService(&service);
               });
        // The journal's row is part of the action: when it cannot be written, neither is
        // the action.
        QTest::newRow("journal refuses the row")
            << TAction([](TDModule &ADm, TSalesFixture &, const TWorld &AW) {
                   // Type 3 is the payment row, as the "payment" line above shows. Refusing it
                   // must also undo the payment and keep the client's balance.
                   ADm.Sql().ExecUnprepared("ALTER TABLE ACTION_LOG ADD CONSTRAINT CHK_NO_PAYMENTS "
                                            "CHECK (ACTION_TYPE <> 3)");
                   TPayment payment;
                   payment.ClientId = AW.Client;
                   payment.Summa = TMoney::FromKopecks(100);
                   return ADm.AddPayment(&payment) > 0;
               });
    }
    void failedActionWritesNone()
    {
        QFETCH(TAction, action);
        TTestDatabase db;
        TDModule dm;
        QVERIFY2(db.Open(dm), qPrintable(db.Error()));
        TSalesFixture fixture(dm);
        const TWorld world = MakeWorld(dm, fixture);

        // The action must report failure; a refused action that returned success would fail here
        // before any table is checked.
        QVERIFY(!action(dm, fixture, world));

        QCOMPARE(LogRows(dm), QStringList());
        // The count starts at -1, so a select that yields no row fails the comparison instead of
        // passing as 0.
        int payments = -1;
        dm.Sql().Select({"SELECT COUNT(*) AS N FROM PAYMENTS"}, {},
                        [&](const TSqlRow &ARow) { payments = ARow.Int("N"); });
        QCOMPARE(payments, 0);
        // The balance and the price are checked too, because a refused journal row must take the
        // payment or the price change down with it.
        QCOMPARE(dm.GetClientById(world.Client).Summa, TMoney::FromKopecks(100000));
        QCOMPARE(dm.GetServiceById(world.Service).Price, TMoney::FromKopecks(35050));
    }

    void rowsCannotBeChanged_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::newRow("update") << "UPDATE ACTION_LOG SET AMOUNT = 0";
        // The filtered UPDATE must be refused as well, not only statements over the whole table.
        QTest::newRow("update of the text") << "UPDATE ACTION_LOG SET DETAILS = 'x' WHERE ID > 0";
        QTest::newRow("delete") << "DELETE FROM ACTION_LOG";
    }
    void rowsCannotBeChanged()
    {
        QFETCH(QString, statement);
        TTestDatabase db;
        TDModule dm;
        QVERIFY2(db.Open(dm), qPrintable(db.Error()));
        TSalesFixture fixture(dm);
        const TWorld world = MakeWorld(dm, fixture);
        TPayment payment;
        payment.ClientId = world.Client;
        payment.Summa = TMoney::FromKopecks(500);
        // One payment gives the journal a row that the statement could change or delete.
        QVERIFY(dm.AddPayment(&payment) > 0);
        const QStringList before = LogRows(dm);

        QString error;
        // If Exec does not throw, error stays empty and the check below fails.
        try {
            dm.Sql().Exec({statement}, {});
        } catch (const std::exception &e) {
            error = QString::fromUtf8(e.what());
        }
        // Either the exception's name or its Russian message is accepted as proof that the
        // database refused the statement.
        QVERIFY2(error.contains("E_ACTION_LOG_READ_ONLY")
                     || error.contains(QStringLiteral("не изменяются")),
                 qPrintable(error));
        // The journal must read the same as before the statement.
        QCOMPARE(LogRows(dm), before);
    }

    // The window's read: newest first, each filter narrows, and only for an administrator.
    void readWithFilters_data()
    {
        QTest::addColumn<int>("what"); // 0 all, 1 client, 2 action, 3 operator, 4 period
        QTest::addColumn<QStringList>("actions");
        // The journal holds vera's login, the new client and two payments. Newest first puts the
        // second payment at the top and the login last.
        QTest::newRow("all, newest first")
            << 0 << QStringList{"Оплата", "Оплата", "Новый клиент", "Вход пользователя"};
        // Only the first payment names world.Client; the new client's creation and payment name
        // the second client.
        QTest::newRow("client") << 1 << QStringList{"Оплата"};
        QTest::newRow("action") << 2 << QStringList{"Оплата", "Оплата"};
        // Only the login is vera's; the rows after it are written under the acting administrator.
        QTest::newRow("operator") << 3 << QStringList{"Вход пользователя"};
        // The period is today alone, which leaves out vera's login of the evening before.
        QTest::newRow("period") << 4 << QStringList{"Оплата", "Оплата", "Новый клиент"};
    }
    void readWithFilters()
    {
        QFETCH(int, what);
        QFETCH(QStringList, actions);
        TTestDatabase db;
        TDModule dm;
        QVERIFY2(db.Open(dm), qPrintable(db.Error()));
        dm.SetLoginDelay([](int) {});
        TSalesFixture fixture(dm);
        const TWorld world = MakeWorld(dm, fixture);
        // A fixed date keeps the period filter independent of the day the test runs.
        const QDate today = QDate(2026, 12, 10);
        QDateTime now(today.addDays(-1), QTime(18, 0));
        // The module's clock reads now through the lambda, so each later assignment to now dates
        // the next action.
        dm.SetClock([&now] { return now; });
        QVERIFY(dm.LoginUser("vera", "Secret 1").Id == world.Operator);
        // The client is created at 9:00 today, after the login of 18:00 the day before.
        now = QDateTime(today, QTime(9, 0));
        TClient client;
        client.LastName = QStringLiteral("Новикова");
        const int second = dm.AddClient(&client);
        QVERIFY(second > 0);
        // Each payment is a minute after the one before (9:01, then 9:02), so the second client's
        // payment is the newest row.
        for (const int id : {world.Client, second}) {
            now = now.addSecs(60);
            TPayment payment;
            payment.ClientId = id;
            payment.Summa = TMoney::FromKopecks(1000);
            QVERIFY(dm.AddPayment(&payment) > 0);
        }

        TActionLogFilter filter;
        if (what == 1)
            filter.ClientId = world.Client;
        if (what == 2)
            filter.Action = TActionLog::Payment;
        if (what == 3)
            filter.UserId = world.Operator;
        // From and To on the same date cover the whole of that day.
        if (what == 4)
            filter.From = filter.To = today;
        QStringList got;
        // The filter is turned into its SQL form before GetActionLog reads the journal with it;
        // the entries are compared by the names of their actions.
        for (const TActionLogEntry &entry : dm.GetActionLog(filter.Sql()))
            got << TActionLog::ActionName(entry.Action);
        QCOMPARE(got, actions);

        // Called without a filter, GetActionLog returns the whole journal. Its newest entry must
        // carry the client's id and name, the user's name and the amount joined in.
        const TActionLogList all = dm.GetActionLog();
        QCOMPARE(all.constFirst().ClientId, second);
        QCOMPARE(all.constFirst().ClientName, QStringLiteral("Новикова"));
        QCOMPARE(all.constFirst().UserName, QStringLiteral("Действующий"));
        QCOMPARE(all.constFirst().Amount, TMoney::FromKopecks(1000));
        // An operator without a name is shown by the login.
        QCOMPARE(all.constLast().UserName, QStringLiteral("vera"));

        // A manager is refused, whatever the window does.
        CurrentUser.Id = world.Operator;
        // CurrentUser is set to the operator with role 1, and any read must then throw.
        CurrentUser.Role = 1;
        QVERIFY_THROWS_EXCEPTION(std::exception, dm.GetActionLog());
    }
};

// The .moc include below is needed because this Q_OBJECT class is declared in the .cpp file
// itself.
TARVELION_TEST_GUILESS_MAIN(TestActionLog)
#include "TestActionLog.moc"
