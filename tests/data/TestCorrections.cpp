/*
 * Tests, in Qt Test, of freezing a client's memberships and of correcting money by returning
 * purchases and reversing payments, all driven through TDModule against a fresh test database.
 * Every test builds a TDesk, which opens the database, pins the data module's clock to a fixed
 * noon through a lambda that reads the desk's Clock field, and logs in either an administrator or
 * a plain operator. TSalesFixture then adds the clients, services, packets and entitlements. After
 * each write the tests read CLIENT_SERVICE stop times, ACTION_LOG rows and LastWriteError to see
 * what was stored, refused and journalled. The money tests end by requiring CheckBalances to
 * return an empty list.
 */
#include "TActionLog.h"
#include "TDModule.h"
#include "TSalesFixture.h"
#include "TTestDatabase.h"
#include "TTestMain.h"
#include "TUserRows.h"

#include <QTest>

// Freezes of memberships and the corrections of money (reversals and returns): every write in
// one transaction with its journal row, the administrator's writes refused to an operator in the
// data layer, and every balance still proved afterwards.
class TestCorrections : public QObject
{
    Q_OBJECT

    // The day the tests take as today, at noon.
    static QDateTime Today() { return QDateTime(QDate(2026, 3, 10), QTime(12, 0)); }

    // A fresh database with the clock at Today() and the logged-in operator of ARole.
    struct TDesk
    {
        TTestDatabase Db;
        TDModule Dm;
        // The clock lambda set in Open reads this field on every call, so a test can move the data
        // module's today forward by assigning it, as endingEarly does.
        QDateTime Clock = Today();
        // Created only after the database has opened, because the fixture works on the connected
        // data module; it stays null if Open fails.
        std::unique_ptr<TSalesFixture> Fx;

        // Returns false only when the database cannot be opened, and then leaves Fx unset. Role 1
        // acts as administrator; any other value inserts an active user with the login desk and
        // makes that user the CurrentUser.
        bool Open(int ARole)
        {
            if (!Db.Open(Dm))
                return false;
            // The lambda captures this, so the desk must outlive every call the data module makes
            // to its clock.
            Dm.SetClock([this] { return Clock; });
            Fx = std::make_unique<TSalesFixture>(Dm);
            if (ARole == 1) {
                TUserRows::ActAsAdministrator(Dm);
            } else {
                TUser manager;
                manager.Login = QStringLiteral("desk");
                manager.Password = QStringLiteral("acting");
                manager.IsActive = true;
                // CurrentUser is reset before its Id is set, so no field of a user from an earlier
                // test remains.
                CurrentUser = TUser();
                CurrentUser.Id = TUserRows::Insert(Dm, manager);
            }
            return true;
        }

        // Returns an invalid QDateTime when the callback never runs. The freeze test also relies
        // on an entitlement without an end reading back as invalid.
        QDateTime StopTime(int AClientLinkId) const
        {
            QDateTime stop;
            Dm.Sql().Select({"SELECT STOP_TIME FROM CLIENT_SERVICE WHERE ID = :id_"},
                            {{"id_", AClientLinkId}},
                            [&](const TSqlRow &ARow) { stop = ARow.DateTime("STOP_TIME"); });
            return stop;
        }

        // Writes an earlier, undeleted freeze straight through SQL rather than through
        // FreezeClient; the freeze test uses it only to fill the yearly limit.
        int AddFreeze(int AClientId, const QDate &AFirst, const QDate &ALast)
        {
            return Dm.Sql().InsertReturningId(
                {"INSERT INTO CLIENT_FREEZES (ID_CLIENT, FIRST_DAY, LAST_DAY, IS_DELETED)",
                 " VALUES (:c_, :f_, :l_, 0) RETURNING ID"},
                {{"c_", AClientId}, {"f_", AFirst}, {"l_", ALast}});
        }

        // Returns the PARAM1 of every journal row of one action type, in insertion order. The
        // tests compare this list with the ID of the freeze or the reversal, so for these actions
        // PARAM1 carries that ID.
        QList<int> Journal(int AAction) const
        {
            QList<int> rows;
            Dm.Sql().Select({"SELECT PARAM1 FROM ACTION_LOG WHERE ACTION_TYPE = :a_ ORDER BY ID"},
                            {{"a_", AAction}},
                            [&](const TSqlRow &ARow) { rows << ARow.Int("PARAM1"); });
            return rows;
        }

        int Count(const QString &ATable) const { return Fx->CountRows(ATable); }
    };

    // A client paid in through a payment of APaid, so that the balance proof holds.
    static int PayingClient(TDesk &ADesk, TMoney APaid, int *APaymentId = nullptr)
    {
        // The client starts with a zero deposit, so after the payment the deposit is made of that
        // payment alone, which is the figure CheckBalances computes.
        const int clientId
            = ADesk.Fx->AddClient(QStringLiteral("Морозова"), TMoney(), QStringLiteral("Анна"));
        ADesk.Fx->ChooseClient(clientId);
        TPayment payment;
        payment.ClientId = clientId;
        payment.Summa = APaid;
        // The ID is handed back only when the caller asks for it; corrections later reverses the
        // payment by this ID.
        const int id = ADesk.Dm.AddPayment(&payment);
        if (APaymentId)
            *APaymentId = id;
        return clientId;
    }

private slots:
    void freeze_data()
    {
        // Role 1 is the administrator and 0 an operator. confirmed is the answer already given to
        // the over-limit question, and overLimitAsked is whether the data module stopped to ask
        // it.
        QTest::addColumn<int>("role");
        QTest::addColumn<QString>("limitOption"); // empty: not set (30 days)
        QTest::addColumn<int>("earlierDays");     // an earlier freeze ending 20 days ago
        QTest::addColumn<int>("earlierEndsAgo");
        QTest::addColumn<int>("startsIn"); // days from today
        QTest::addColumn<int>("days");
        QTest::addColumn<bool>("confirmed");
        QTest::addColumn<bool>("stored");
        QTest::addColumn<bool>("overLimitAsked");
        QTest::addColumn<QString>("refusal");

        const QString past = QStringLiteral("Заморозка начинается сегодня или позже.");
        const QString operatorLimit = QStringLiteral(
            "Годовой предел заморозки — 30 дн. за 365 дней; с этой заморозкой было бы 35 дн. "
            "Заморозить сверх предела может только администратор.");
        const QString adminLimit = QStringLiteral(
            "Годовой предел заморозки — 30 дн. за 365 дней; с этой заморозкой было бы 35 дн.");
        // A freeze of 10 days starting today, with no earlier freeze, stays well under the default
        // 30 days.
        QTest::newRow("starting today")
            << 0 << "" << 0 << 0 << 0 << 10 << false << true << false << "";
        QTest::newRow("starting later")
            << 0 << "" << 0 << 0 << 5 << 7 << false << true << false << "";
        // A start before today is refused even to a confirmed administrator.
        QTest::newRow("starting yesterday refused")
            << 1 << "" << 0 << 0 << -1 << 5 << true << false << false << past;
        // 20 earlier days plus 10 new days make exactly 30, and they pass, so reaching the limit
        // is allowed and only going beyond it is not.
        QTest::newRow("up to the limit")
            << 0 << "" << 20 << 20 << 0 << 10 << false << true << false << "";
        // 25 earlier days inside the last 365 plus 10 new days make 35, over 30. The operator is
        // refused outright, whatever confirmed says.
        QTest::newRow("limit reached as operator")
            << 0 << "" << 25 << 20 << 0 << 10 << true << false << false << operatorLimit;
        // An administrator without confirmation is not refused with the operator's sentence.
        // LastFreezeOverLimit is set, the message leaves that sentence out, and nothing is stored.
        QTest::newRow("limit reached as administrator, asked first")
            << 1 << "" << 25 << 20 << 0 << 10 << false << false << true << adminLimit;
        QTest::newRow("limit reached as administrator, confirmed")
            << 1 << "" << 25 << 20 << 0 << 10 << true << true << false << "";
        // The earlier freeze ended 400 days ago, outside the 365-day window, so only the 10 new
        // days count.
        QTest::newRow("earlier freeze outside the year")
            << 0 << "" << 25 << 400 << 0 << 10 << false << true << false << "";
        // A limit of 0 turns the limit off, so a 200-day freeze passes.
        QTest::newRow("limit of 0: none")
            << 0 << "0" << 0 << 0 << 0 << 200 << false << true << false << "";
        // 25 + 10 = 35 stays under a limit of 40.
        QTest::newRow("limit set to 40")
            << 0 << "40" << 25 << 20 << 0 << 10 << false << true << false << "";
    }
    void freeze()
    {
        QFETCH(int, role);
        QFETCH(QString, limitOption);
        QFETCH(int, earlierDays);
        QFETCH(int, earlierEndsAgo);
        QFETCH(int, startsIn);
        QFETCH(int, days);
        QFETCH(bool, confirmed);
        QFETCH(bool, stored);
        QFETCH(bool, overLimitAsked);
        QFETCH(QString, refusal);

        TDesk desk;
        QVERIFY2(desk.Open(role), qPrintable(desk.Db.Error()));
        // The option is written only when the row names one, so rows with an empty value test the
        // default.
        if (!limitOption.isEmpty())
            QVERIFY(desk.Dm.SetOption(TFreezeLimit::OptionName, limitOption));
        const QDate today = Today().date();
        const int clientId = desk.Fx->AddClient(QStringLiteral("Морозова"));
        const int gym = desk.Fx->AddService(QStringLiteral("Тренажёрный зал"), TMoney(), 10);
        // An end 30 days ahead at 9:30. A stored freeze of days must move it to end.addDays(days)
        // and keep the time of day.
        const QDateTime end(today.addDays(30), QTime(9, 30));
        // Of the four entitlements, only this one has uses left and an end in the future, so it is
        // the only one the freeze may move.
        const int month = desk.Fx->AddEntitlement(clientId, gym, 10, 2, end);
        const int unending = desk.Fx->AddEntitlement(clientId, gym, 0, 0);
        const int usedUp = desk.Fx->AddEntitlement(clientId, gym, 3, 3, end);
        const int ended = desk.Fx->AddEntitlement(clientId, gym, 0, 0, Today().addDays(-1));
        // Example: earlierDays 25 ending 20 days ago runs from day -44 to day -20, which is 25
        // days counting both ends.
        if (earlierDays > 0)
            desk.AddFreeze(clientId, today.addDays(-earlierEndsAgo - earlierDays + 1),
                           today.addDays(-earlierEndsAgo));
        // Counted after the earlier freeze is added, so the check below sees only the row the new
        // freeze adds.
        const int freezesBefore = desk.Count(QStringLiteral("CLIENT_FREEZES"));

        const QDate first = today.addDays(startsIn);
        // The last day is first plus days minus 1, so days counts both ends: 10 days from today
        // end on day 9.
        const int id = desk.Dm.FreezeClient(clientId, first, first.addDays(days - 1),
                                            QStringLiteral("отпуск"), confirmed);

        QCOMPARE(id > 0, stored);
        QCOMPARE(desk.Dm.LastFreezeOverLimit(), overLimitAsked);
        QCOMPARE(desk.Dm.LastWriteError(), refusal);
        // A stored freeze moves this end by exactly the number of days frozen; a refused one
        // leaves it unchanged.
        QCOMPARE(desk.StopTime(month), stored ? end.addDays(days) : end);
        // Without an end, with no use left or ended already: nothing to move on.
        QVERIFY(!desk.StopTime(unending).isValid());
        QCOMPARE(desk.StopTime(usedUp), end);
        QCOMPARE(desk.StopTime(ended), Today().addDays(-1));
        QCOMPARE(desk.Count(QStringLiteral("CLIENT_FREEZES")), freezesBefore + (stored ? 1 : 0));
        // A refused freeze leaves no journal row; a stored one leaves exactly one, whose PARAM1 is
        // the new freeze's ID.
        QCOMPARE(desk.Journal(TActionLog::FreezeCreated), stored ? QList<int>{id} : QList<int>{});
        if (stored) {
            // GetClientFreeze finds the freeze that covers a given day. The day after LastDay
            // gives ID 0, which shows that the range ends on LastDay.
            const TFreeze freeze = desk.Dm.GetClientFreeze(clientId, first);
            QCOMPARE(freeze.Id, id);
            QCOMPARE(freeze.LastDay, first.addDays(days - 1));
            QCOMPARE(freeze.Reason, QStringLiteral("отпуск"));
            QCOMPARE(desk.Dm.GetClientFreeze(clientId, first.addDays(days)).Id, 0);
            // The entitlement it moved on tells until when it is frozen; the others do not.
            for (const TService &service : desk.Dm.GetClientServiceList(clientId, false))
                QCOMPARE(service.FrozenUntil,
                         service.ClientLinkId == month ? freeze.LastDay : QDate());
        }
    }

    // Ending early moves the ends back by the days not used, today included, and leaves alone
    // what was bought during the freeze; the client may come in at once.
    void endingEarly_data()
    {
        QTest::addColumn<int>("startsIn");
        QTest::addColumn<int>("endedAfter"); // days from today when it is ended
        QTest::addColumn<int>("keptDays");   // days the ends stay moved on
        QTest::addColumn<bool>("deleted");
        // Started today and ended on day 3: days 0 to 2 were used. Of the 10 days the end was
        // moved, days 3 to 9 are given back, so 3 stay and the freeze row remains.
        QTest::newRow("on its fourth day") << 0 << 3 << 3 << false;
        // Ended on its first day, no day was used: nothing stays moved and the freeze is deleted.
        QTest::newRow("on its first day") << 0 << 0 << 0 << true;
        // Ended before it began: none of its days were used, so it is deleted and the end goes
        // back to where it was.
        QTest::newRow("before it began") << 5 << 2 << 0 << true;
        // Ended on day 9 of days 0 to 9: the day of ending is given back, so 9 days stay.
        QTest::newRow("on its last day") << 0 << 9 << 9 << false;
    }
    void endingEarly()
    {
        QFETCH(int, startsIn);
        QFETCH(int, endedAfter);
        QFETCH(int, keptDays);
        QFETCH(bool, deleted);

        TDesk desk;
        QVERIFY2(desk.Open(0), qPrintable(desk.Db.Error()));
        const QDate today = Today().date();
        const int clientId = desk.Fx->AddClient(QStringLiteral("Морозова"));
        const int gym = desk.Fx->AddService(QStringLiteral("Тренажёрный зал"), TMoney(), 0);
        const QDateTime end(today.addDays(60), QTime(9, 30));
        const int month = desk.Fx->AddEntitlement(clientId, gym, 0, 0, end);
        const QDate first = today.addDays(startsIn);
        // A 10-day freeze from first to first plus 9, with no reason given.
        const int id = desk.Dm.FreezeClient(clientId, first, first.addDays(9), QString());
        QVERIFY2(id > 0, qPrintable(desk.Dm.LastWriteError()));
        // Bought during the freeze: its end is its own.
        const int boughtMeanwhile = desk.Fx->AddEntitlement(clientId, gym, 0, 0, end);

        // Moving the desk's clock changes the day that EndFreeze takes as today.
        desk.Clock = Today().addDays(endedAfter);
        QVERIFY2(desk.Dm.EndFreeze(id), qPrintable(desk.Dm.LastWriteError()));

        QCOMPARE(desk.StopTime(month), end.addDays(keptDays));
        QCOMPARE(desk.StopTime(boughtMeanwhile), end);
        // Once the freeze has ended, none covers the new today, so a check-in would no longer be
        // blocked.
        QCOMPARE(desk.Dm.GetClientFreeze(clientId, desk.Clock.date()).Id, 0);
        // The list is empty exactly when the freeze was deleted rather than shortened.
        QCOMPARE(desk.Dm.GetClientFreezes(clientId).isEmpty(), deleted);
        QCOMPARE(desk.Journal(TActionLog::FreezeEnded), QList<int>{id});
        // Ended once: a second end is refused and changes nothing.
        QVERIFY(!desk.Dm.EndFreeze(id));
        // The end stays where the first EndFreeze left it.
        QCOMPARE(desk.StopTime(month), end.addDays(keptDays));
    }

    // While a freeze covers today, a check-in is refused in the data layer, whoever asks; once
    // it has ended the client comes in.
    void checkInWhileFrozen()
    {
        TDesk desk;
        // The test runs as an operator, so the refusal below comes from the data layer and not
        // from missing rights.
        QVERIFY2(desk.Open(0), qPrintable(desk.Db.Error()));
        TClient client;
        client.Id = desk.Fx->AddClient(QStringLiteral("Морозова"));
        TService gym
            = desk.Fx->Service(desk.Fx->AddService(QStringLiteral("Тренажёрный зал"), TMoney(), 0));
        gym.ClientLinkId = desk.Fx->AddEntitlement(client.Id, gym.Id, 0, 0, Today().addDays(30));
        // The freeze covers today through today plus 4, and the refusal message names that last
        // day.
        const int id
            = desk.Dm.FreezeClient(client.Id, Today().date(), Today().date().addDays(4), QString());
        QVERIFY(id > 0);

        // The visit is refused before any visit row is written, so CLIENT_ACTION stays empty.
        QVERIFY(!desk.Dm.StartVisit(&client, {gym}, {}));
        QCOMPARE(desk.Dm.LastWriteError(),
                 QStringLiteral("Абонементы клиента заморожены до 14.03.2026."));
        QCOMPARE(desk.Count(QStringLiteral("CLIENT_ACTION")), 0);

        // Ending the freeze lifts the block at once, on the same day.
        QVERIFY(desk.Dm.EndFreeze(id));
        QVERIFY2(desk.Dm.StartVisit(&client, {gym}, {}), qPrintable(desk.Dm.LastWriteError()));
    }

    // Returns and reversals; after each, every balance still equals payments, purchases and
    // returns.
    void corrections_data()
    {
        QTest::addColumn<QString>("scenario");
        QTest::addColumn<int>("role");
        QTest::addColumn<bool>("stored");
        QTest::addColumn<qint64>("depositAfter"); // kopecks
        QTest::addColumn<QString>("refusal");

        // Expected deposits are in kopecks: 5 000,00 paid, and a single service costs 1 000,00.
        const qint64 paid = 500000; // every client paid in 5000,00
        QTest::newRow("full return of an unused service")
            << "return unused" << 1 << true << paid << "";
        // The service cost 1 000,00 and 300,00 is given back after use: 500000 - 100000 + 30000 =
        // 430000 kopecks, that is 4 300,00.
        QTest::newRow("partial return of a used service")
            << "return used" << 1 << true << paid - 100000 + 30000 << "";
        // The packet's 2 000,00 comes back in full, so the deposit returns to 5 000,00.
        QTest::newRow("return of a packet with its services")
            << "return packet" << 1 << true << paid << "";
        // Refused, so the deposit stays at 5 000,00 minus the packet's 2 000,00.
        QTest::newRow("a packet's service alone refused")
            << "return packet service" << 1 << false << paid - 200000
            << "Услуга входит в купленный пакет: вернуть можно только пакет целиком.";
        // 100001 kopecks is one kopeck more than the 1 000,00 paid.
        QTest::newRow("more than paid refused") << "return too much" << 1 << false << paid - 100000
                                                << "Сумма возврата — от 0 до 1 000,00.";
        // The first return succeeds and brings the deposit back to 5 000,00; only the second one
        // is refused.
        QTest::newRow("returned twice refused")
            << "return twice" << 1 << false << paid << "Покупка уже возвращена.";
        // The visit is left open, so the purchase is in use and the deposit keeps the 1 000,00
        // spent.
        QTest::newRow("in use in an open visit refused")
            << "return in use" << 1 << false << paid - 100000
            << "Покупка используется в открытом визите клиента: сначала оформите выход клиента.";
        QTest::newRow("return by an operator refused")
            << "return unused" << 0 << false << paid - 100000
            << "Вернуть покупку может только администратор.";
        // Reversing the whole 5 000,00 payment leaves the deposit at zero.
        QTest::newRow("reversal") << "reverse" << 1 << true << qint64(0) << "";
        // The reversal made during setup gets ID 2, the number the message names.
        QTest::newRow("reversed twice refused")
            << "reverse twice" << 1 << false << qint64(0) << "Платёж уже сторнирован (сторно № 2).";
        // Payment 2 is itself the setup reversal, so reversing it is refused.
        QTest::newRow("reversal of a reversal refused")
            << "reverse reversal" << 1 << false << qint64(0)
            << "Этот платёж сам является сторно: его нельзя сторнировать.";
        // After the 1 000,00 service is bought, the deposit of 4 000,00 is below the 5 000,00
        // payment, so a reversal would take it below zero.
        QTest::newRow("deposit below zero refused")
            << "reverse spent" << 1 << false << paid - 100000
            << "Депозит клиента (4 000,00) меньше суммы платежа (5 000,00): сначала "
               "верните покупки, сделанные на эти деньги.";
        QTest::newRow("reversal by an operator refused")
            << "reverse" << 0 << false << paid << "Сторнировать платёж может только администратор.";
    }
    void corrections()
    {
        QFETCH(QString, scenario);
        QFETCH(int, role);
        QFETCH(bool, stored);
        QFETCH(qint64, depositAfter);
        QFETCH(QString, refusal);

        TDesk desk;
        // Opened as administrator whatever the role, so that the setup purchases and first
        // corrections are allowed. The operator is logged in only just before the write under
        // test.
        QVERIFY2(desk.Open(1), qPrintable(desk.Db.Error()));
        int paymentId = 0;
        TClient client;
        client.Id = PayingClient(desk, TMoney::FromKopecks(500000), &paymentId);
        const int room = desk.Fx->AddRoom(QStringLiteral("Зал"));
        TService gym = desk.Fx->Service(desk.Fx->AddService(
            QStringLiteral("Тренажёрный зал"), TMoney::FromKopecks(100000), 10, true, 0, 0, room));
        const int swimId = desk.Fx->AddService(QStringLiteral("Бассейн"),
                                               TMoney::FromKopecks(80000), 4, true, 0, 0, room);
        // A packet of both services at 2 000,00.
        TPacket packet = desk.Fx->Packet(desk.Fx->AddPacket(
            QStringLiteral("Всё включено"), TMoney::FromKopecks(200000), {gym.Id, swimId}));

        // The newest CLIENT_SERVICE row for a service bought on its own, that is, with ID_SERVICE
        // above 0 and no packet purchase.
        auto serviceRow = [&] {
            int id = 0;
            desk.Dm.Sql().Select({"SELECT MAX(ID) AS ID FROM CLIENT_SERVICE WHERE ID_SERVICE > 0",
                                  " AND ID_PACKET_PURCHASE IS NULL"},
                                 {}, [&](const TSqlRow &ARow) { id = ARow.Int("ID"); });
            return id;
        };
        // The newest packet row: a bought packet is stored in CLIENT_SERVICE with ID_SERVICE 0.
        auto packetRow = [&] {
            int id = 0;
            desk.Dm.Sql().Select({"SELECT MAX(ID) AS ID FROM CLIENT_SERVICE WHERE ID_SERVICE = 0"},
                                 {}, [&](const TSqlRow &ARow) { id = ARow.Int("ID"); });
            return id;
        };
        const QDateTime start = Today();
        bool ok = false;
        int reversalId = 0;
        if (scenario.startsWith(QLatin1String("return"))) {
            if (scenario == QLatin1String("return packet")
                || scenario == QLatin1String("return packet service")) {
                QVERIFY(desk.Dm.BuyPacket(&packet, start, QString()) > 0);
                const int purchase = packetRow();
                const TPurchaseReturnInfo info = desk.Dm.GetPurchaseReturnInfo(purchase);
                // A freshly bought packet is a packet, is unused, and is not itself part of a
                // packet.
                QVERIFY(info.IsPacket && !info.IsUsed && !info.InPacket);
                QCOMPARE(info.Paid, TMoney::FromKopecks(200000));
                if (scenario == QLatin1String("return packet")) {
                    ok = desk.Dm.ReturnPurchase(purchase, info.Paid, QStringLiteral("передумал"));
                    // The packet and its services are no longer usable.
                    QVERIFY(desk.Dm.GetClientPacketList(client.Id, true).isEmpty());
                    QVERIFY(desk.Dm.GetClientServiceList(client.Id, true).isEmpty());
                    const TPacketList all = desk.Dm.GetClientPacketList(client.Id, false);
                    QCOMPARE(all.size(), 1);
                    QCOMPARE(all.at(0).ReturnSumma, TMoney::FromKopecks(200000));
                    QCOMPARE(all.at(0).ReturnReason, QStringLiteral("передумал"));
                } else {
                    // The lowest-ID row that belongs to this packet purchase, that is, one of the
                    // packet's own services.
                    int serviceOfPacket = 0;
                    desk.Dm.Sql().Select(
                        {"SELECT MIN(ID) AS ID FROM CLIENT_SERVICE WHERE ID_PACKET_PURCHASE = :p_"},
                        {{"p_", purchase}},
                        [&](const TSqlRow &ARow) { serviceOfPacket = ARow.Int("ID"); });
                    QVERIFY(desk.Dm.GetPurchaseReturnInfo(serviceOfPacket).InPacket);
                    // The amount does not matter here: the refusal must come from the service
                    // being part of a packet.
                    ok = desk.Dm.ReturnPurchase(serviceOfPacket, TMoney(), QString());
                }
            } else {
                QVERIFY(desk.Dm.BuyService(&gym, start, QString()) > 0);
                // The entitlement's row ID is read back so that StartVisit and the return both
                // refer to this purchase.
                gym.ClientLinkId = serviceRow();
                TMoney amount = TMoney::FromKopecks(100000);
                if (scenario == QLatin1String("return used")
                    || scenario == QLatin1String("return in use")) {
                    // Starting a visit makes the purchase used. return used then closes the visit,
                    // while return in use leaves it open. A used purchase is returned in part,
                    // with 300,00.
                    QVERIFY(desk.Dm.StartVisit(&client, {gym}, {}));
                    if (scenario == QLatin1String("return used"))
                        QVERIFY(desk.Dm.StopVisit(&client, QString()));
                    QVERIFY(desk.Dm.GetPurchaseReturnInfo(gym.ClientLinkId).IsUsed);
                    amount = TMoney::FromKopecks(30000);
                } else {
                    QVERIFY(!desk.Dm.GetPurchaseReturnInfo(gym.ClientLinkId).IsUsed);
                }
                if (scenario == QLatin1String("return too much"))
                    amount = TMoney::FromKopecks(100001);
                // The first return is made as administrator, so the call below is the second
                // return.
                if (scenario == QLatin1String("return twice"))
                    QVERIFY(desk.Dm.ReturnPurchase(gym.ClientLinkId, amount, QString()));
                // The operator is logged in only now, so the purchase itself was made with
                // administrator rights.
                if (role != 1) {
                    TUser manager;
                    manager.Login = QStringLiteral("desk");
                    manager.Password = QStringLiteral("acting");
                    manager.IsActive = true;
                    CurrentUser = TUser();
                    CurrentUser.Id = TUserRows::Insert(desk.Dm, manager);
                }
                ok = desk.Dm.ReturnPurchase(gym.ClientLinkId, amount, QStringLiteral("ошибка"));
                // A successful return leaves no usable service and a refused one leaves the one
                // bought, except in return twice, where the first return has already removed it.
                if (ok)
                    QCOMPARE(desk.Dm.GetClientServiceList(client.Id, true).size(), 0);
                else if (scenario != QLatin1String("return twice"))
                    QCOMPARE(desk.Dm.GetClientServiceList(client.Id, true).size(), 1);
            }
            // In return twice the first, successful return is journalled too, so the expected
            // count gains one.
            QCOMPARE(desk.Journal(TActionLog::PurchaseReturned).size(),
                     (ok ? 1 : 0) + (scenario == QLatin1String("return twice") ? 1 : 0));
        } else {
            if (scenario == QLatin1String("reverse spent"))
                QVERIFY(desk.Dm.BuyService(&gym, start, QString()) > 0);
            // The setup reversal must get ID 2, because both the expected refusal text and reverse
            // reversal rely on that ID.
            if (scenario == QLatin1String("reverse twice")
                || scenario == QLatin1String("reverse reversal"))
                QVERIFY(desk.Dm.ReversePayment(paymentId, QStringLiteral("не тот клиент")) == 2);
            if (role != 1) {
                TUser manager;
                manager.Login = QStringLiteral("desk");
                manager.Password = QStringLiteral("acting");
                manager.IsActive = true;
                CurrentUser = TUser();
                CurrentUser.Id = TUserRows::Insert(desk.Dm, manager);
            }
            // reverse reversal targets payment 2, the setup reversal; every other scenario targets
            // the client's own payment.
            reversalId = desk.Dm.ReversePayment(
                scenario == QLatin1String("reverse reversal") ? 2 : paymentId,
                QStringLiteral("не тот клиент"));
            ok = reversalId > 0;
            if (ok) {
                // The original and the reversal point at each other, and the reversal carries the
                // negated sum and the reason given.
                const TPayment original = desk.Dm.GetPaymentById(paymentId);
                const TPayment reversal = desk.Dm.GetPaymentById(reversalId);
                QCOMPARE(original.ReversalId, reversalId);
                QCOMPARE(reversal.ReversedId, paymentId);
                QCOMPARE(reversal.Summa, TMoney::FromKopecks(-500000));
                QCOMPARE(reversal.Comments, QStringLiteral("не тот клиент"));
                QCOMPARE(desk.Journal(TActionLog::PaymentReversed), QList<int>{reversalId});
            }
        }

        QCOMPARE(ok, stored);
        // Stored rows expect an empty refusal, so LastWriteError must be empty after a successful
        // write.
        QCOMPARE(desk.Dm.LastWriteError(), refusal);
        QCOMPARE(desk.Fx->Deposit(client.Id), TMoney::FromKopecks(depositAfter));
        // Every scenario, stored or refused, must leave each deposit equal to what the payments,
        // purchases and returns add up to.
        QVERIFY(desk.Dm.CheckBalances().isEmpty());
    }

    // The proof names every client whose deposit disagrees, with both figures.
    void balanceCheckNamesTheClient()
    {
        TDesk desk;
        QVERIFY2(desk.Open(1), qPrintable(desk.Db.Error()));
        // PayingClient gives both clients the same name, so the mismatch must be identified by ID.
        const int honest = PayingClient(desk, TMoney::FromKopecks(150000));
        const int tampered = PayingClient(desk, TMoney::FromKopecks(70000));
        QVERIFY(honest != tampered);
        QVERIFY(desk.Dm.CheckBalances().isEmpty());

        // SUMMA is raised by 10 straight through SQL, bypassing the data module. Since 70000
        // kopecks then reads as 71000, SUMMA is kept in whole units.
        desk.Dm.Sql().Exec({"UPDATE CLIENTS SET SUMMA = SUMMA + 10 WHERE ID = :id_"},
                           {{"id_", tampered}});

        const TBalanceMismatchList found = desk.Dm.CheckBalances();
        QCOMPARE(found.size(), 1);
        QCOMPARE(found.at(0).ClientId, tampered);
        // The name is the last name and the first name joined by a space.
        QCOMPARE(found.at(0).ClientName, QStringLiteral("Морозова Анна"));
        QCOMPARE(found.at(0).Deposit, TMoney::FromKopecks(71000));
        QCOMPARE(found.at(0).Computed, TMoney::FromKopecks(70000));
    }

    // The proof reads each client's own payments and purchases and no more: its work per client
    // stays the same when the register grows eightfold (the engine's page reads, counted by
    // the database itself, measure the work).
    void balanceCheckWorkPerClientStaysWithTheRegister()
    {
        TDesk desk;
        QVERIFY2(desk.Open(1), qPrintable(desk.Db.Error()));
        // Adds clients until there are ATo in all. The recursive CTE yields 0 to 999, and the
        // cross join turns that into a million numbers, of which the WHERE keeps as many as are
        // missing. Example: with 4000 clients present, growing to 32000 inserts 28000.
        const auto grow = [&](int ATo) {
            // ATo clients in all, each with one service bought alone for 1.00 and a deposit of
            // minus 1.00.
            desk.Dm.Sql().Exec({"INSERT INTO CLIENTS (LAST_NAME, IS_ACTIVE, SUMMA)",
                                " WITH RECURSIVE N AS (SELECT 0 AS I FROM RDB$DATABASE",
                                "   UNION ALL SELECT I + 1 FROM N WHERE I < 999)",
                                " SELECT 'Клиент', 1, -1 FROM N A, N B",
                                " WHERE A.I * 1000 + B.I < :to_ - (SELECT COUNT(*) FROM CLIENTS)"},
                               {{"to_", ATo}});
            // Each client without a CLIENT_SERVICE row gets one with SUMMA 1. With the client's
            // SUMMA at -1 its balance agrees, and clients from the earlier call keep their single
            // row.
            desk.Dm.Sql().Exec(
                {"INSERT INTO CLIENT_SERVICE (ID_CLIENT, ID_SERVICE, ID_PACKET, SUMMA, COUNT_INIT)",
                 " SELECT C.ID, 0, 0, 1, 0 FROM CLIENTS C",
                 " WHERE NOT EXISTS (SELECT 1 FROM CLIENT_SERVICE S WHERE S.ID_CLIENT = C.ID)"},
                {});
        };
        // Reads this connection's cumulative page fetches from the engine's monitoring tables; the
        // difference taken across a call measures that call's work.
        const auto pageReads = [&] {
            qint64 reads = 0;
            desk.Dm.Sql().Select(
                {"SELECT I.MON$PAGE_FETCHES AS N FROM MON$ATTACHMENTS A",
                 " JOIN MON$IO_STATS I ON I.MON$STAT_ID = A.MON$STAT_ID",
                 " WHERE A.MON$ATTACHMENT_ID = CURRENT_CONNECTION"},
                {}, [&](const TSqlRow &ARow) { reads = ARow.Value("N").toLongLong(); });
            return reads;
        };
        // Returns -1 when CheckBalances finds any mismatch, so the later check that small is above
        // 0 fails.
        const auto readsPerClient = [&](int AClients) {
            grow(AClients);
            const qint64 before = pageReads();
            const TBalanceMismatchList found = desk.Dm.CheckBalances();
            const qint64 reads = pageReads() - before;
            return found.isEmpty() ? double(reads) / AClients : -1.0;
        };

        const double small = readsPerClient(4000);
        const double large = readsPerClient(32000);
        QVERIFY(small > 0);
        // Allows 30% more page reads per client at eight times the clients, where a scan of the
        // whole register for each client would grow eightfold per client.
        QVERIFY2(large < small * 1.3, qPrintable(QStringLiteral("%1 page reads a client among "
                                                                "4,000, %2 among 32,000")
                                                     .arg(small)
                                                     .arg(large)));
    }
};

TARVELION_TEST_MAIN(TestCorrections)
#include "TestCorrections.moc"
