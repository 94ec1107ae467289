/*
 * Exercises the client store of TDModule against a fresh test database for each test. init opens
 * the database, pins the module's clock to FNow and resets CurrentUser, and cleanup releases both,
 * so no test sees another's rows or user. Tests write clients through AddClient and UpdateClient,
 * then read them back through GetClientById and GetClientList, and through Column straight from
 * the CLIENTS table to check the audit columns the module fills. SetColumn puts values in place
 * that the module never writes itself, such as a balance or a deleted flag. Filters built by
 * TClientFilter go into GetClientList to check which last names come back and in what order.
 */
#include "TClientFilter.h"
#include "TDModule.h"
#include "TDbError.h"
#include "TTestDatabase.h"
#include "TTestMain.h"

#include <QTest>

#include <memory>

// Client records: what is stored, what is read back, the deleted rows, the search filter.
class TestClients : public QObject
{
    Q_OBJECT

private:
    // Created anew in init and released in cleanup, the module before the database it was opened
    // on.
    std::unique_ptr<TTestDatabase> FDb;
    std::unique_ptr<TDModule> FDm;
    // The moment the pinned clock returns, so CREATED_TIME can be compared exactly, milliseconds
    // included.
    const QDateTime FNow{QDate(2026, 3, 14), QTime(10, 20, 30, 456)};

    // Builds a minimal client; every field not set keeps the TClient default, so its dates are
    // empty, and addAndRead shows that empty dates are stored as 1900-01-01.
    static TClient Client(const QString &ALastName, const QString &AFirstName = {},
                          bool AActive = true)
    {
        TClient client;
        client.LastName = ALastName;
        client.FirstName = AFirstName;
        client.IsActive = AActive;
        return client;
    }

    // Takes the client by value, so AddClient gets a pointer to a local copy and the caller's
    // object stays as it was. A failed store stops the whole run with qFatal, because every later
    // check rests on the returned id.
    int Add(TClient AClient)
    {
        const int id = FDm->AddClient(&AClient);
        if (id <= 0)
            qFatal("client not stored");
        return id;
    }

    // Reads one raw column of the row, bypassing the module's mapping and its deleted filter; the
    // result stays an invalid QVariant unless the callback runs.
    QVariant Column(int AClientId, const char *AColumn)
    {
        QVariant value;
        FDm->Sql().Select({"SELECT * FROM CLIENTS WHERE ID = :id_"}, {{"id_", AClientId}},
                          [&](const TSqlRow &ARow) { value = ARow.Value(AColumn); });
        return value;
    }

    // The assignment is spliced into the statement text as a literal, such as SUMMA = 99.50; only
    // the id is bound.
    void SetColumn(int AClientId, const QString &AAssignment)
    {
        FDm->Sql().Exec({"UPDATE CLIENTS SET " + AAssignment + " WHERE ID = :id_"},
                        {{"id_", AClientId}});
    }

    // Counts every row, deleted ones included; -1 means the callback never ran.
    int ClientCount()
    {
        int n = -1;
        FDm->Sql().Select({"SELECT COUNT(*) AS N FROM CLIENTS"}, {},
                          [&](const TSqlRow &ARow) { n = ARow.Int("N"); });
        return n;
    }

    static QStringList LastNames(const TClientList &AList)
    {
        QStringList names;
        for (const TClient &client : AList)
            names << client.LastName;
        return names;
    }

private slots:
    // Pinning the clock and resetting the global CurrentUser here keeps creation times and
    // CREATED_BY independent of the order the tests run in.
    void init()
    {
        FDb = std::make_unique<TTestDatabase>();
        FDm = std::make_unique<TDModule>();
        QVERIFY2(FDb->Open(*FDm), qPrintable(FDb->Error()));
        FDm->SetClock([this] { return FNow; });
        CurrentUser = TUser();
    }
    void cleanup()
    {
        FDm.reset();
        FDb.reset();
        CurrentUser = TUser();
    }

    // An invalid QDate goes in and comes back as 1900-01-01. A userId of 0 stands for nobody
    // logged in, and CREATED_BY then reads 0.
    void addAndRead_data()
    {
        QTest::addColumn<QDate>("birthday");
        QTest::addColumn<QDate>("passportDate");
        QTest::addColumn<bool>("active");
        QTest::addColumn<int>("userId");
        QTest::addColumn<QDate>("storedBirthday");
        QTest::addColumn<QDate>("storedPassportDate");
        const QDate empty(1900, 1, 1);
        QTest::newRow("real dates") << QDate(1985, 7, 21) << QDate(2005, 8, 1) << true << 4
                                    << QDate(1985, 7, 21) << QDate(2005, 8, 1);
        QTest::newRow("empty dates") << QDate() << QDate() << true << 4 << empty << empty;
        QTest::newRow("inactive, nobody logged in")
            << QDate() << QDate(2010, 2, 3) << false << 0 << empty << QDate(2010, 2, 3);
    }
    void addAndRead()
    {
        QFETCH(QDate, birthday);
        QFETCH(QDate, passportDate);
        QFETCH(bool, active);
        QFETCH(int, userId);
        QFETCH(QDate, storedBirthday);
        QFETCH(QDate, storedPassportDate);
        CurrentUser.Id = userId;
        TClient in;
        in.Id = 777; // ignored
        in.LastName = QStringLiteral("Ёлкина");
        in.FirstName = QStringLiteral("Анна");
        in.MiddleName = QStringLiteral("Сергеевна");
        in.Phone = QStringLiteral("+7 900 123-45-67");
        in.Email = QStringLiteral("anna@example.ru");
        in.Bithday = birthday;
        in.Gender = 2;
        in.Address = QStringLiteral("ул. Ленина, 1");
        in.PassportNumber = QStringLiteral("4500 123456");
        in.PassportDate = passportDate;
        in.PassportIssue = QStringLiteral("ОВД района");
        in.Comments = QStringLiteral("любит бассейн");
        in.IsActive = active;
        in.Summa = TMoney::FromKopecks(5000); // never written
        const int id = FDm->AddClient(&in);
        QVERIFY(id > 0);
        QVERIFY(id != 777);

        const TClient byId = FDm->GetClientById(id);
        const TClientList list = FDm->GetClientList(false);
        QCOMPARE(list.size(), 1);
        // The same checks run on the single-row read and on the list, so both read paths must map
        // every column alike.
        for (const TClient &out : {byId, list.first()}) {
            QCOMPARE(out.Id, id);
            QCOMPARE(out.LastName, in.LastName);
            QCOMPARE(out.FirstName, in.FirstName);
            QCOMPARE(out.MiddleName, in.MiddleName);
            QCOMPARE(out.Phone, in.Phone);
            QCOMPARE(out.Email, in.Email);
            QCOMPARE(out.Bithday, storedBirthday);
            QCOMPARE(out.Gender, 2);
            QCOMPARE(out.Address, in.Address);
            QCOMPARE(out.PassportNumber, in.PassportNumber);
            QCOMPARE(out.PassportDate, storedPassportDate);
            QCOMPARE(out.PassportIssue, in.PassportIssue);
            QCOMPARE(out.Comments, in.Comments);
            QCOMPARE(out.IsActive, active);
            QCOMPARE(out.Summa, TMoney());
        }
        // The audit columns are not part of TClient, so they are read raw: CREATED_BY takes
        // CurrentUser.Id and CREATED_TIME takes the pinned clock.
        QCOMPARE(Column(id, "CREATED_BY").toInt(), userId);
        QCOMPARE(Column(id, "CREATED_TIME").toDateTime(), FNow);
        QCOMPARE(Column(id, "IS_DELETED").toInt(), 0);
    }

    // Two clients written in the same moment still get their own IDs.
    void sameMomentGivesOwnIds()
    {
        const int first = Add(Client(QStringLiteral("Первый")));
        const int second = Add(Client(QStringLiteral("Второй")));
        QVERIFY(first != second);
        QCOMPARE(FDm->GetClientById(second).LastName, QStringLiteral("Второй"));
    }

    // The balance is set to 99.50 straight in the table, and an update carrying a Summa of 1
    // kopeck must leave it at 9950 kopecks. The creation columns keep user 3 and FNow, while the
    // update columns take user 5 and the time one hour later.
    void updateKeepsBalanceAndCreation()
    {
        CurrentUser.Id = 3;
        TClient client = Client(QStringLiteral("Петров"), QStringLiteral("Иван"));
        client.Bithday = QDate(1990, 1, 2);
        const int id = Add(client);
        SetColumn(id, QStringLiteral("SUMMA = 99.50"));

        const QDateTime later = FNow.addSecs(3600);
        // The clock moves on by an hour so that UPDATED_TIME can be told apart from CREATED_TIME.
        FDm->SetClock([later] { return later; });
        CurrentUser.Id = 5;
        client.Id = id;
        client.LastName = QStringLiteral("Петрова");
        client.Bithday = QDate();
        client.PassportDate = QDate();
        client.IsActive = false;
        client.Gender = 1;
        client.Summa = TMoney::FromKopecks(1); // never written
        QVERIFY(FDm->UpdateClient(&client));

        const TClient out = FDm->GetClientById(id);
        QCOMPARE(out.LastName, QStringLiteral("Петрова"));
        QCOMPARE(out.Bithday, QDate(1900, 1, 1));
        QCOMPARE(out.PassportDate, QDate(1900, 1, 1));
        QCOMPARE(out.IsActive, false);
        QCOMPARE(out.Gender, 1);
        QCOMPARE(out.Summa, TMoney::FromKopecks(9950));
        QCOMPARE(FDm->GetClientList(false).first().Summa, TMoney::FromKopecks(9950));
        QCOMPARE(Column(id, "CREATED_BY").toInt(), 3);
        QCOMPARE(Column(id, "CREATED_TIME").toDateTime(), FNow);
        QCOMPARE(Column(id, "UPDATED_BY").toInt(), 5);
        QCOMPARE(Column(id, "UPDATED_TIME").toDateTime(), later);
        QCOMPARE(Column(id, "IS_DELETED").toInt(), 0);
    }

    // A client that is not there is not reported as saved, and nothing else changes.
    void updateOfMissingIdIsRefused()
    {
        const int id = Add(Client(QStringLiteral("Сидоров")));
        TClient other = Client(QStringLiteral("Никто"));
        // Only one client is stored in this fresh database, so id + 100 matches no row.
        other.Id = id + 100;
        QVERIFY(!FDm->UpdateClient(&other));
        // The refusal also leaves the reason RecordGone in LastWriteFailure, not just a false
        // return.
        QCOMPARE(FDm->LastWriteFailure().Reason, TWriteFailure::TReason::RecordGone);
        QCOMPARE(FDm->GetClientById(id).LastName, QStringLiteral("Сидоров"));
        QCOMPARE(ClientCount(), 1);
    }

    void writeFailures_data()
    {
        QTest::addColumn<bool>("closeConnection");
        QTest::addColumn<QString>("lastName");
        QTest::newRow("closed connection") << true << QStringLiteral("Смирнов");
        // A last name of 101 letters is meant to overflow its column, so the write fails with the
        // connection still open.
        QTest::newRow("name longer than the column") << false << QString(101, QChar(u'Я'));
    }
    void writeFailures()
    {
        QFETCH(bool, closeConnection);
        QFETCH(QString, lastName);
        const int id = Add(Client(QStringLiteral("Прежний")));
        // With the connection closed, both writes below must fail; it is reopened before the
        // checks that read.
        if (closeConnection)
            FDm->CloseDatabase();
        TClient client = Client(lastName);
        // AddClient reports failure as id 0 and UpdateClient as false; neither may leave a trace,
        // so the count stays at 1 and the old name survives.
        QCOMPARE(FDm->AddClient(&client), 0);
        client.Id = id;
        QCOMPARE(FDm->UpdateClient(&client), false);
        if (closeConnection)
            QVERIFY(FDb->Open(*FDm));
        QCOMPARE(ClientCount(), 1);
        QCOMPARE(FDm->GetClientById(id).LastName, QStringLiteral("Прежний"));
    }

    // Reads throw TDbError rather than returning an empty result, both for a bad filter clause and
    // on a closed connection.
    void readsPassErrors()
    {
        // A TSqlFilter is an SQL fragment plus bound values; NO_SUCH names no column, so the
        // engine rejects the statement.
        QVERIFY_THROWS_EXCEPTION(
            TDbError, FDm->GetClientList(false, {QStringLiteral(" AND (NO_SUCH = 1)"), {}}));
        FDm->CloseDatabase();
        QVERIFY_THROWS_EXCEPTION(TDbError, FDm->GetClientById(1));
        QVERIFY_THROWS_EXCEPTION(TDbError, FDm->GetClientList(false));
    }

    // A client counts as present only when IS_DELETED is 0; NULL hides it just as 1 does.
    void deletedClients_data()
    {
        QTest::addColumn<QString>("isDeleted");
        QTest::addColumn<bool>("shown");
        QTest::newRow("0") << QStringLiteral("0") << true;
        QTest::newRow("1") << QStringLiteral("1") << false;
        QTest::newRow("NULL") << QStringLiteral("NULL") << false;
    }
    void deletedClients()
    {
        QFETCH(QString, isDeleted);
        QFETCH(bool, shown);
        const int id = Add(Client(QStringLiteral("Удалов")));
        Add(Client(QStringLiteral("Живой")));
        SetColumn(id, "IS_DELETED = " + isDeleted);
        // GetClientById signals absence with a client whose Id is 0, whether the row is marked
        // deleted or never existed.
        QCOMPARE(FDm->GetClientById(id).Id, shown ? id : 0);
        QCOMPARE(LastNames(FDm->GetClientList(false)).contains(QStringLiteral("Удалов")), shown);
        QCOMPARE(FDm->GetClientById(id + 100).Id, 0);
    }

    // The list is ordered by last name, then first name, regardless of case: lowercase борисов
    // sorts between Антонов and Яковлев, and the two Антонов rows come Алексей first, then Борис.
    // GetClientList(true) drops the inactive Борис.
    void listOrderAndActivity()
    {
        Add(Client(QStringLiteral("Яковлев"), QStringLiteral("Антон")));
        Add(Client(QStringLiteral("Антонов"), QStringLiteral("Борис"), false));
        Add(Client(QStringLiteral("Антонов"), QStringLiteral("Алексей")));
        Add(Client(QStringLiteral("борисов"), QStringLiteral("Олег")));
        const TClientList all = FDm->GetClientList(false);
        QCOMPARE(LastNames(all), (QStringList{"Антонов", "Антонов", "борисов", "Яковлев"}));
        QCOMPARE(all[0].FirstName, QStringLiteral("Алексей"));
        QCOMPARE(all[1].FirstName, QStringLiteral("Борис"));
        QCOMPARE(LastNames(FDm->GetClientList(true)),
                 (QStringList{"Антонов", "борисов", "Яковлев"}));
    }

    // Search ignores case for Cyrillic, ё included, and treats % and _ as plain characters. It
    // looks in several columns; the rows below reach the middle name, phone, passport number,
    // address, comments and email. A lone blank is a character to find: it matches the three
    // clients whose fields hold a space, not all four.
    void searchFilter_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("activity");
        QTest::addColumn<QStringList>("found");
        const int all = TClientFilter::AllClients;
        QTest::newRow("empty text")
            << QString() << all << QStringList{"O'Brien", "Иванов", "Тихонова", "Фролов"};
        QTest::newRow("cyrillic, mixed case")
            << QStringLiteral("иВаНоВ") << all << QStringList{"Иванов"};
        QTest::newRow("cyrillic ё, upper case")
            << QStringLiteral("ПЁТР") << all << QStringList{"Иванов"};
        QTest::newRow("apostrophe") << QStringLiteral("o'b") << all << QStringList{"O'Brien"};
        QTest::newRow("percent is a character")
            << QStringLiteral("%") << all << QStringList{"Тихонова"};
        QTest::newRow("underscore is a character")
            << QStringLiteral("_") << all << QStringList{"Фролов"};
        QTest::newRow("phone") << QStringLiteral("900") << all << QStringList{"Иванов"};
        QTest::newRow("passport number")
            << QStringLiteral("4500") << all << QStringList{"Тихонова"};
        QTest::newRow("address") << QStringLiteral("ЛЕНИНА") << all << QStringList{"O'Brien"};
        QTest::newRow("middle name") << QStringLiteral("петрович") << all << QStringList{"Иванов"};
        QTest::newRow("blanks only are searched for")
            << QStringLiteral(" ") << all << QStringList{"O'Brien", "Иванов", "Тихонова"};
        QTest::newRow("nothing matches") << QStringLiteral("zzz") << all << QStringList{};
        // Text longer than any column finds nothing instead of raising an error.
        QTest::newRow("longer than a name column")
            << QString(150, QChar(u'я')) << all << QStringList{};
        QTest::newRow("longer than any column")
            << QString(2001, QChar(u'а')) << all << QStringList{};
        QTest::newRow("text and active") << QStringLiteral("ов") << int(TClientFilter::ActiveOnly)
                                         << QStringList{"Иванов", "Тихонова"};
        QTest::newRow("text and not active")
            << QStringLiteral("ов") << int(TClientFilter::InactiveOnly) << QStringList{"Фролов"};
        QTest::newRow("not active only")
            << QString() << int(TClientFilter::InactiveOnly) << QStringList{"Фролов"};
    }
    void searchFilter()
    {
        QFETCH(QString, text);
        QFETCH(int, activity);
        QFETCH(QStringList, found);
        TClient a = Client(QStringLiteral("Иванов"), QStringLiteral("Пётр"));
        a.MiddleName = QStringLiteral("Петрович");
        a.Phone = QStringLiteral("+7 900 111");
        Add(a);
        TClient b = Client(QStringLiteral("O'Brien"), QStringLiteral("Sean"));
        b.Address = QStringLiteral("ул. Ленина, 5");
        Add(b);
        TClient c = Client(QStringLiteral("Тихонова"));
        c.Comments = QStringLiteral("скидка 10%");
        c.PassportNumber = QStringLiteral("4500 000001");
        Add(c);
        TClient d = Client(QStringLiteral("Фролов"), {}, false);
        d.Email = QStringLiteral("frol_ov@mail.ru");
        Add(d);
        // Rows come in list order, so O'Brien precedes the Cyrillic names.
        QCOMPARE(LastNames(FDm->GetClientList(false, TClientFilter::Make(text, activity))), found);
    }

    void filterTextIsNeverSql()
    {
        // The text leaves only as a bound value: the SQL fragment holds no trace of it and the
        // single value holds it verbatim, so its quote cannot end a literal.
        const TSqlFilter filter = TClientFilter::SearchText(QStringLiteral("x') OR (1=1"));
        QVERIFY(!filter.Sql.contains(QStringLiteral("1=1")));
        QCOMPARE(filter.Values.size(), 1);
        QCOMPARE(filter.Values.first().second.toString(), QStringLiteral("x') OR (1=1"));
        Add(Client(QStringLiteral("Любой")));
        // Read as SQL, the text would match every client; read as plain text, it matches none.
        QCOMPARE(FDm->GetClientList(false, filter).size(), 0);
    }
};

TARVELION_TEST_GUILESS_MAIN(TestClients)
#include "TestClients.moc"
