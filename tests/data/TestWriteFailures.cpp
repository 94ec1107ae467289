/*
 * Checks how the data module reports writes the database rejects and how it retries write
 * conflicts, using a real test database and fixture rows. Each test builds a fresh TWorld, whose
 * Open fixes the clock and seeds one client, room, service, packet and entitlement. The tests then
 * make a write fail by a refusing trigger, missing or deleted rows, amounts out of range, or
 * another module committing a clash. They then compare LastWriteFailure, LastWriteError and table
 * contents with what they were before. TRetryWatch swaps the retry's clock, sleep and random draw
 * so every wait can be predicted. Case lists and data functions feed the same test bodies row by
 * row.
 */
#include "TDModule.h"
#include "TDbError.h"
#include "TSalesFixture.h"
#include "TTestDatabase.h"
#include "TTestMain.h"
#include "TUserRows.h"

#include <functional>

// Every write of the data module that the database refuses stores nothing, returns 0 or false and
// says why in LastWriteError(); the next write that succeeds clears it.
class TestWriteFailures : public QObject
{
    Q_OBJECT

    struct TWorld
    {
        // Test database that Open connects the module to; its Error() explains a failed open.
        TTestDatabase Db;
        TDModule Dm;
        // Created only after Db.Open succeeds, because the fixture writes through Dm.
        std::unique_ptr<TSalesFixture> Rows;
        // Ids of the seeded rows; 0 until Open has stored them.
        int Client = 0;
        int Room = 0;
        int Service = 0;
        int Packet = 0;
        int Entitlement = 0;

        // Returns false only if the database cannot be opened; once it is open, every seeded row
        // is expected to be stored.
        bool Open()
        {
            // A fixed clock keeps time-stamped rows the same between the snapshot before a write
            // and the one after.
            Dm.SetClock([] { return QDateTime(QDate(2026, 5, 4), QTime(12, 0)); });
            if (!Db.Open(Dm))
                return false;
            Rows = std::make_unique<TSalesFixture>(Dm);
            TUserRows::ActAsAdministrator(Dm);
            // The client starts with a deposit of 100000 kopecks, which later tests compare
            // against to show nothing was charged.
            Client = Rows->AddClient(QStringLiteral("Должница"), TMoney::FromKopecks(100000));
            Rows->ChooseClient(Client);
            // CurrentClient is the client object that StartVisit and StopVisit receive, so it must
            // match the seeded client.
            CurrentClient = Dm.GetClientById(Client);
            Room = Rows->AddRoom(QStringLiteral("Зал"));
            Service = Rows->AddService(QStringLiteral("Йога"), TMoney::FromKopecks(50000), 10);
            Packet = Rows->AddPacket(QStringLiteral("Всё"), TMoney::FromKopecks(60000), {Service});
            Entitlement = Rows->AddEntitlement(Client, Service, 10, 0);
            return true;
        }
        // The client's open visit, for check-out.
        void CheckIn()
        {
            // Linking the service to the entitlement lets the visit be paid from it rather than
            // bought.
            TService used = Dm.GetServiceById(Service);
            used.ClientLinkId = Entitlement;
            QVERIFY(Dm.StartVisit(&CurrentClient, {used}, {}));
        }
    };

    // The retry's clock is moved by its sleep only (and by a first try that takes long), and
    // its random numbers are the highest or the lowest, so the waits are known exactly.
    struct TRetryWatch
    {
        // Milliseconds on the fake clock; only Sleep and the tests' attempt hooks move it.
        qint64 NowMs = 0;
        // Every sleep the retry asked for, in order, for comparison with the expected waits.
        QList<int> Waits;

        // AHighest makes Random return the top of its range, bound minus one; otherwise it returns
        // 0.
        TConflictRetry Retry(bool AHighest)
        {
            TConflictRetry retry;
            retry.DeadlineMs = 2000;
            retry.FirstWindowMs = 8;
            retry.MaxWindowMs = 256;
            // Captures this, so the watch must outlive the module that holds the returned retry.
            retry.Clock = [this] {
                return NowMs;
            };
            // Sleeping just advances the clock by the same amount, so a run takes no real time.
            retry.Sleep = [this](int AMs) {
                Waits << AMs;
                NowMs += AMs;
            };
            retry.Random = [AHighest](int ABound) {
                return AHighest ? ABound - 1 : 0;
            };
            return retry;
        }
    };

    using TWrite = std::function<bool(TWorld &)>;

    // One write that a refusing trigger on Table should stop; Write returns true only when the
    // module reports the row stored.
    struct TCase
    {
        const char *Name;
        const char *Table;
        TWrite Write;
    };

    // A payment of 1500 kopecks to the seeded client, far below any limit, so only the forced
    // failure can stop it.
    static TPayment Payment(const TWorld &AWorld)
    {
        TPayment payment;
        payment.ClientId = AWorld.Client;
        payment.Summa = TMoney::FromKopecks(1500);
        return payment;
    }

    // Built anew at each call because the lambdas take the world as an argument and hold no state;
    // the data function uses only the row order to pick a case by index.
    static QList<TCase> Cases()
    {
        return {
            {"payment", "PAYMENTS",
             [](TWorld &w) {
                 TPayment p = Payment(w);
                 return w.Dm.AddPayment(&p) > 0;
             }},
            {"new client", "CLIENTS",
             [](TWorld &w) {
                 TClient c;
                 c.LastName = QStringLiteral("Новая");
                 return w.Dm.AddClient(&c) > 0;
             }},
            {"changed client", "CLIENTS",
             [](TWorld &w) {
                 TClient c = w.Dm.GetClientById(w.Client);
                 c.Phone = QStringLiteral("123");
                 return w.Dm.UpdateClient(&c);
             }},
            {"new room", "ROOMS",
             [](TWorld &w) {
                 TRoom r;
                 r.Name = QStringLiteral("Бассейн");
                 return w.Dm.AddRoom(&r) > 0;
             }},
            {"changed room", "ROOMS",
             [](TWorld &w) {
                 TRoom r = w.Dm.GetRoomById(w.Room);
                 r.Volume = 3;
                 return w.Dm.UpdateRoom(&r);
             }},
            {"new service", "SERVICES",
             [](TWorld &w) {
                 TService s;
                 s.Name = QStringLiteral("Бокс");
                 return w.Dm.AddService(&s) > 0;
             }},
            {"changed service", "SERVICES",
             [](TWorld &w) {
                 TService s = w.Dm.GetServiceById(w.Service);
                 s.Price = TMoney::FromKopecks(100);
                 return w.Dm.UpdateService(&s);
             }},
            {"new packet", "PACKETS",
             [](TWorld &w) {
                 TPacket p;
                 p.Name = QStringLiteral("Утро");
                 return w.Dm.AddPacket(&p) > 0;
             }},
            {"changed packet", "PACKETS",
             [](TWorld &w) {
                 TPacket p = w.Dm.GetPacketById(w.Packet);
                 p.Price = TMoney::FromKopecks(100);
                 return w.Dm.UpdatePacket(&p);
             }},
            {"new operator", "USERS",
             [](TWorld &w) {
                 TUser u;
                 u.Login = QStringLiteral("новый");
                 u.Password = QStringLiteral("пароль");
                 return w.Dm.AddUser(&u) > 0;
             }},
            {"changed operator", "USERS",
             [](TWorld &w) {
                 // CurrentUser is the operator the fixture made act as administrator.
                 TUser u = w.Dm.GetUserById(CurrentUser.Id);
                 u.Phone = QStringLiteral("555");
                 return w.Dm.UpdateUser(&u);
             }},
            {"check-in", "CLIENT_ACTION",
             [](TWorld &w) {
                 TService used = w.Dm.GetServiceById(w.Service);
                 used.ClientLinkId = w.Entitlement;
                 // Same check-in as TWorld::CheckIn, but returning the result instead of verifying
                 // it.
                 return w.Dm.StartVisit(&CurrentClient, {used}, {});
             }},
            {"service bought", "CLIENT_SERVICE",
             [](TWorld &w) {
                 TService s = w.Dm.GetServiceById(w.Service);
                 // An empty date and note are passed; the service is bought from the client's
                 // deposit.
                 return w.Dm.BuyService(&s, QDateTime(), QString()) > 0;
             }},
            {"packet bought", "CLIENT_SERVICE",
             [](TWorld &w) {
                 TPacket p = w.Dm.GetPacketById(w.Packet);
                 return w.Dm.BuyPacket(&p, QDateTime(), QString()) > 0;
             }},
            {"option", "OPTIONS",
             [](TWorld &w) {
                 // A new option name, so the write is an insert into OPTIONS.
                 return w.Dm.SetOption(QStringLiteral("X"), QStringLiteral("1"));
             }},
        };
    }

    // Everything a write of the cases may touch, as text.
    static QStringList Everything(const TWorld &AWorld)
    {
        // Each query's text goes in before its rows, so a difference shows which table changed.
        // All queries alias three columns A, B and C so the same row callback reads every one.
        // Prices are cast to text so they compare exactly. The action log is compared only by its
        // row count.
        QStringList rows = AWorld.Rows->Snapshot();
        for (const char *query :
             {"SELECT ID AS A, NAME AS B, VOLUME AS C FROM ROOMS ORDER BY ID",
              "SELECT ID AS A, NAME AS B, CAST(PRICE AS VARCHAR(30)) AS C FROM SERVICES ORDER BY "
              "ID",
              "SELECT ID AS A, NAME AS B, CAST(PRICE AS VARCHAR(30)) AS C FROM PACKETS ORDER BY ID",
              "SELECT ID AS A, LOGIN AS B, PHONE AS C FROM USERS ORDER BY ID",
              "SELECT ID AS A, LAST_NAME AS B, PHONE AS C FROM CLIENTS ORDER BY ID",
              "SELECT \"NAME\" AS A, \"VAL\" AS B, 0 AS C FROM OPTIONS ORDER BY 1",
              "SELECT COUNT(*) AS A, 0 AS B, 0 AS C FROM ACTION_LOG"}) {
            // Qt containers pick fromLatin1 because the query literals are plain ASCII.
            rows << QString::fromLatin1(query);
            AWorld.Dm.Sql().Select({QString::fromLatin1(query)}, {}, [&](const TSqlRow &ARow) {
                rows << ARow.Str("A") + '|' + ARow.Str("B") + '|' + ARow.Str("C");
            });
        }
        return rows;
    }

private slots:
    // A trigger makes the database refuse the write: nothing is stored, the reason is the
    // general one with the engine's text apart, and the same write succeeds once allowed.
    void refusedWriteSaysWhyAndStoresNothing_data()
    {
        // Each row carries only an index into Cases(); -1 stands for check-out, which needs an
        // open visit first.
        QTest::addColumn<int>("index");
        const QList<TCase> cases = Cases();
        for (int i = 0; i < cases.size(); ++i)
            QTest::newRow(cases.at(i).Name) << i;
        QTest::newRow("check-out") << -1;
    }
    void refusedWriteSaysWhyAndStoresNothing()
    {
        QFETCH(int, index);
        TWorld w;
        QVERIFY2(w.Open(), qPrintable(w.Db.Error()));
        // Check-out cannot live in Cases() because it needs a prior check-in, which the else
        // branch performs.
        TCase c{"check-out", "CLIENT_ACTION", [](TWorld &AWorld) {
                    return AWorld.Dm.StopVisit(&CurrentClient, QStringLiteral("ушла"));
                }};
        if (index >= 0)
            c = Cases().at(index);
        else
            w.CheckIn();
        // Taken after any check-in and before the trigger exists, so only the refused write could
        // change it.
        const QStringList before = Everything(w);
        // Adds a trigger on the case's table that rejects every insert and update, since the
        // condition 1 = 1 always holds.
        w.Rows->Refuse(QString::fromLatin1(c.Table), QStringLiteral("INSERT OR UPDATE"),
                       QStringLiteral("1 = 1"));

        QVERIFY(!c.Write(w));
        QCOMPARE(w.Dm.LastWriteFailure().Reason, TWriteFailure::TReason::Database);
        // The operator sees only the general database text; the engine's own message goes to the
        // details.
        QCOMPARE(w.Dm.LastWriteError(), TWriteFailure::DatabaseText());
        QVERIFY2(w.Dm.LastWriteErrorDetails().contains(QStringLiteral("refused by the test")),
                 qPrintable(w.Dm.LastWriteErrorDetails()));
        QCOMPARE(Everything(w), before);

        // Switches off, by name, the trigger Refuse created, so the same write can be tried again
        // unchanged.
        w.Dm.Sql().Exec({QStringLiteral("ALTER TRIGGER T_REFUSE_1 INACTIVE")}, {});
        QVERIFY2(c.Write(w), qPrintable(w.Dm.LastWriteError()));
        // A successful write must clear both the message and the details left by the refused try.
        QVERIFY(w.Dm.LastWriteError().isEmpty());
        QVERIFY(w.Dm.LastWriteErrorDetails().isEmpty());
    }

    // Each kind of reason has its own text.
    void reasonsAreToldApart_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("reason");
        QTest::addColumn<QString>("text");
        using R = TWriteFailure::TReason;
        using G = TWriteFailure::TRecord;
        // Each row gives a switch index, the expected reason, and text the message must contain;
        // the record-gone rows build their text from the record kind.
        QTest::newRow("payment for a client gone")
            << 0 << int(R::RecordGone) << TWriteFailure::GoneText(G::Client);
        QTest::newRow("payment beyond the money column")
            << 1 << int(R::Amount) << QStringLiteral("вне допустимых пределов");
        // The amount equals MaxKopecks and so passes the column check of the row above. The
        // expected text instead concerns the client's balance, which already holds 100000 kopecks.
        QTest::newRow("deposit beyond the money column")
            << 2 << int(R::Amount) << QStringLiteral("Остаток на счёте клиента");
        // The service is priced at 100001 kopecks, one more than the client's deposit of 100000.
        QTest::newRow("purchase above the deposit")
            << 3 << int(R::LowBalance) << QStringLiteral("Стоимость превышает депозит клиента.");
        QTest::newRow("deleted service bought")
            << 4 << int(R::RecordGone) << TWriteFailure::GoneText(G::Service);
        QTest::newRow("deleted room changed")
            << 5 << int(R::RecordGone) << TWriteFailure::GoneText(G::Room);
        QTest::newRow("deleted packet changed")
            << 6 << int(R::RecordGone) << TWriteFailure::GoneText(G::Packet);
        QTest::newRow("client gone changed")
            << 7 << int(R::RecordGone) << TWriteFailure::GoneText(G::Client);
        QTest::newRow("deleted operator changed")
            << 8 << int(R::RecordGone) << TWriteFailure::GoneText(G::Operator);
        // The new login is the acting login in upper case, so logins that differ only by case
        // count as taken.
        QTest::newRow("login taken")
            << 9 << int(R::Constraint) << QStringLiteral("уже есть у другого пользователя");
        QTest::newRow("check-out of nobody inside")
            << 10 << int(R::Constraint) << QStringLiteral("Клиент не находится в клубе.");
    }
    void reasonsAreToldApart()
    {
        QFETCH(int, index);
        QFETCH(int, reason);
        QFETCH(QString, text);
        TWorld w;
        QVERIFY(w.Open());
        // Starts true so that a switch case that forgets to write fails the check below.
        bool stored = true;
        switch (index) {
        case 0: {
            TPayment p = Payment(w);
            // No client has this id, so the payment points at a missing row.
            p.ClientId = 999999;
            stored = w.Dm.AddPayment(&p) > 0;
            break;
        }
        case 1: {
            TPayment p = Payment(w);
            // One kopeck past the largest amount the money type allows.
            p.Summa = TMoney::FromKopecks(TMoney::MaxKopecks) + TMoney::FromKopecks(1);
            stored = w.Dm.AddPayment(&p) > 0;
            break;
        }
        case 2: {
            TPayment p = Payment(w);
            p.Summa = TMoney::FromKopecks(TMoney::MaxKopecks);
            stored = w.Dm.AddPayment(&p) > 0;
            break;
        }
        case 3: {
            TService s = w.Dm.GetServiceById(w.Service);
            s.Price = TMoney::FromKopecks(100001);
            stored = w.Dm.BuyService(&s, QDateTime(), QString()) > 0;
            // A low balance is also reported through the older sale error, and both reports must
            // agree.
            QCOMPARE(w.Dm.LastSaleError(), TDModule::TSaleError::LowBalance);
            break;
        }
        case 4: {
            TService s = w.Dm.GetServiceById(w.Service);
            // The service object was read before the delete, so it still holds the now-deleted id.
            QVERIFY(w.Dm.DeleteServiceById(w.Service));
            stored = w.Dm.BuyService(&s, QDateTime(), QString()) > 0;
            break;
        }
        case 5: {
            TRoom r = w.Dm.GetRoomById(w.Room);
            QVERIFY(w.Dm.DeleteRoomById(w.Room));
            stored = w.Dm.UpdateRoom(&r);
            break;
        }
        case 6: {
            TPacket p = w.Dm.GetPacketById(w.Packet);
            QVERIFY(w.Dm.DeletePacketById(w.Packet));
            stored = w.Dm.UpdatePacket(&p);
            break;
        }
        case 7: {
            TClient c = w.Dm.GetClientById(w.Client);
            // Updating an id that does not exist is reported as a gone client, not as a quiet
            // no-op.
            c.Id = 999999;
            stored = w.Dm.UpdateClient(&c);
            break;
        }
        case 8: {
            TUser u;
            u.Login = QStringLiteral("уходящий");
            u.Password = QStringLiteral("пароль");
            // AddUser returns the new id, which is copied into u so DeleteUser and UpdateUser act
            // on that row.
            u.Id = w.Dm.AddUser(&u);
            QVERIFY(u.Id > 0);
            QVERIFY(w.Dm.DeleteUser(&u));
            stored = w.Dm.UpdateUser(&u);
            break;
        }
        case 9: {
            TUser u;
            u.Login = TUserRows::ActingLogin().toUpper();
            u.Password = QStringLiteral("пароль");
            stored = w.Dm.AddUser(&u) > 0;
            break;
        }
        case 10:
            // No visit was started in this world, so there is nobody to check out.
            stored = w.Dm.StopVisit(&CurrentClient, QString());
            break;
        }
        QVERIFY(!stored);
        QCOMPARE(int(w.Dm.LastWriteFailure().Reason), reason);
        QVERIFY2(w.Dm.LastWriteError().contains(text), qPrintable(w.Dm.LastWriteError()));
        // Every failure in this test leaves the deposit at its seeded 100000 kopecks.
        QCOMPARE(w.Rows->Deposit(w.Client), TMoney::FromKopecks(100000));
    }

    // Another desk commits a change of the same client at the start of every attempt: the
    // payment is tried again after waits that grow at random from try to try, up to the
    // deadline, and then given up: it says so and stores nothing.
    void conflictThatOutlastsRetriesIsTold_data()
    {
        QTest::addColumn<bool>("highest");
        QTest::addColumn<int>("firstTryMs");
        QTest::addColumn<QList<int>>("waits");
        // Windows of 8, 16, ... 256 ms; the last wait ends at the deadline of 2000 ms.
        QTest::newRow("upper end of each window")
            << true << 0 << QList<int>{8, 16, 32, 64, 128, 256, 256, 256, 256, 256, 256, 216};
        // Half the window at least: the waits grow whatever the draw.
        QTest::newRow("lower end of each window")
            << false << 0 << QList<int>{4,   8,   16,  32,  64,  128, 128, 128, 128, 128,
                                        128, 128, 128, 128, 128, 128, 128, 128, 128, 84};
        // A first try that took longer than the deadline is still tried once more, at once.
        QTest::newRow("first try beyond the deadline") << true << 2500 << QList<int>{0};
    }

    void conflictThatOutlastsRetriesIsTold()
    {
        QFETCH(bool, highest);
        QFETCH(int, firstTryMs);
        QFETCH(QList<int>, waits);
        TWorld w;
        QVERIFY(w.Open());
        // A second module on the same database plays the other desk whose commits clash with this
        // one's writes.
        TDModule other;
        QVERIFY(w.Db.Open(other));
        TRetryWatch watch;
        w.Dm.SetConflictRetry(watch.Retry(highest));
        int attempts = 0;
        // The hook runs at the start of each attempt, numbered from 1. Attempt 1 can also add the
        // slow first try's time to the clock before the clash is committed.
        w.Dm.SetWriteAttemptHook([&](int AAttempt) {
            attempts = AAttempt;
            if (AAttempt == 1)
                watch.NowMs += firstTryMs;
            // Each attempt writes a different phone, so every commit really changes the client row
            // and clashes anew.
            other.Sql().Exec({"UPDATE CLIENTS SET PHONE = :phone_ WHERE ID = :id_"},
                             {{"phone_", QString::number(AAttempt)}, {"id_", w.Client}});
        });
        TPayment p = Payment(w);
        QCOMPARE(w.Dm.AddPayment(&p), 0);
        QCOMPARE(watch.Waits, waits);
        // One more attempt than waits, since the last attempt fails without a sleep after it.
        QCOMPARE(attempts, int(waits.size()) + 1);
        QCOMPARE(w.Dm.LastWriteFailure().Reason, TWriteFailure::TReason::Conflict);
        QCOMPARE(w.Dm.LastWriteError(), TWriteFailure::ConflictText());
        // Nothing from any attempt survives: no payment, no log entry and no change to the
        // deposit.
        QCOMPARE(w.Rows->CountRows(QStringLiteral("PAYMENTS")), 0);
        QCOMPARE(w.Rows->CountRows(QStringLiteral("ACTION_LOG")), 0);
        QCOMPARE(w.Rows->Deposit(w.Client), TMoney::FromKopecks(100000));

        // Once the other desk is done, the same payment goes through.
        w.Dm.SetWriteAttemptHook({});
        QVERIFY(w.Dm.AddPayment(&p) > 0);
        QVERIFY(w.Dm.LastWriteError().isEmpty());
    }

    // A conflict that clears before the deadline never reaches the operator: the purchase is
    // run again from its start, and what the failed tries wrote was rolled back with them, so
    // it is stored once.
    void conflictThatClearsIsRetried()
    {
        TWorld w;
        QVERIFY(w.Open());
        TDModule other;
        QVERIFY(w.Db.Open(other));
        TRetryWatch watch;
        w.Dm.SetConflictRetry(watch.Retry(true));
        int attempts = 0;
        w.Dm.SetWriteAttemptHook([&](int AAttempt) {
            attempts = AAttempt;
            // Only attempts 1 to 3 meet a clash; attempt 4 runs alone and succeeds after waits of
            // 8, 16 and 32 ms.
            if (AAttempt <= 3)
                other.Sql().Exec({"UPDATE CLIENTS SET PHONE = :phone_ WHERE ID = :id_"},
                                 {{"phone_", QString::number(AAttempt)}, {"id_", w.Client}});
        });
        const int before = w.Rows->CountRows(QStringLiteral("CLIENT_SERVICE"));
        TService service = w.Dm.GetServiceById(w.Service);
        QCOMPARE(w.Dm.BuyService(&service, QDateTime(), QString()), 1);
        QCOMPARE(attempts, 4);
        QCOMPARE(watch.Waits, (QList<int>{8, 16, 32}));
        QVERIFY(w.Dm.LastWriteError().isEmpty());
        QCOMPARE(w.Rows->CountRows(QStringLiteral("CLIENT_SERVICE")), before + 1);
        // One log row and one charge show that the three rolled-back attempts left no trace. The
        // deposit drops from 100000 by the price of 50000.
        QCOMPARE(w.Rows->CountRows(QStringLiteral("ACTION_LOG")), 1);
        QCOMPARE(w.Rows->Deposit(w.Client), TMoney::FromKopecks(50000));
    }

    // A catalogue delete says whether it marked the row: a second delete of the same row and a
    // delete the database refuses both leave the row as it was.
    void deletesTell_data()
    {
        QTest::addColumn<QString>("table");
        QTest::newRow("room") << "ROOMS";
        QTest::newRow("service") << "SERVICES";
        QTest::newRow("packet") << "PACKETS";
    }
    void deletesTell()
    {
        QFETCH(QString, table);
        TWorld w;
        QVERIFY(w.Open());
        // Calls the delete method that matches the table of the current data row.
        const auto remove = [&](int AId) {
            if (table == QLatin1String("ROOMS"))
                return w.Dm.DeleteRoomById(AId);
            if (table == QLatin1String("SERVICES"))
                return w.Dm.DeleteServiceById(AId);
            return w.Dm.DeletePacketById(AId);
        };
        // Reads IS_DELETED for the row; -1 means the query returned no row, since a delete here
        // only sets the flag.
        const auto deleted = [&](int AId) {
            int flag = -1;
            w.Dm.Sql().Select({"SELECT IS_DELETED FROM " + table + " WHERE ID = :id_"},
                              {{"id_", AId}},
                              [&](const TSqlRow &ARow) { flag = ARow.Int("IS_DELETED"); });
            return flag;
        };
        const int id = table == QLatin1String("ROOMS")      ? w.Room
                       : table == QLatin1String("SERVICES") ? w.Service
                                                            : w.Packet;
        // The trigger refuses updates only, because a delete here marks the row through an update.
        w.Rows->Refuse(table, QStringLiteral("UPDATE"), QStringLiteral("1 = 1"));
        QVERIFY(!remove(id));
        QCOMPARE(w.Dm.LastWriteFailure().Reason, TWriteFailure::TReason::Database);
        QCOMPARE(deleted(id), 0);

        w.Dm.Sql().Exec({QStringLiteral("ALTER TRIGGER T_REFUSE_1 INACTIVE")}, {});
        QVERIFY(remove(id));
        QVERIFY(w.Dm.LastWriteError().isEmpty());
        QCOMPARE(deleted(id), 1);

        // Deleting a row already marked is reported as gone, just like an id that never existed.
        QVERIFY(!remove(id));
        QCOMPARE(w.Dm.LastWriteFailure().Reason, TWriteFailure::TReason::RecordGone);
        QVERIFY(!remove(999999));
        QCOMPARE(w.Dm.LastWriteFailure().Reason, TWriteFailure::TReason::RecordGone);
    }

    // Money is never read through a double: a statement without the exact column is refused.
    void moneyWithoutExactColumnIsRefused()
    {
        TWorld w;
        QVERIFY(w.Open());
        // Money() on a column read without the exact type must throw rather than return a rounded
        // value.
        QVERIFY_THROWS_EXCEPTION(
            TDbError, w.Dm.Sql().Select({"SELECT SUMMA FROM CLIENTS"}, {},
                                        [](const TSqlRow &ARow) { ARow.Money("SUMMA"); }));
    }
};

// Runs the test class without a GUI event loop; the moc include below provides the slot tables
// that Q_OBJECT declares.
TARVELION_TEST_GUILESS_MAIN(TestWriteFailures)
#include "TestWriteFailures.moc"
