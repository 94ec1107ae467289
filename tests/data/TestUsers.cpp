/*
 * Tests the operator records of the data module: the default operators created when no usable one
 * exists, login against hashed passwords with a growing delay after failures, the writes AddUser,
 * UpdateUser and DeleteUser with their refusals, listing with filters, and role names. The helpers
 * in the anonymous namespace build records, dump the USERS table for before-and-after comparison
 * and run a save on a separate connection in its own thread. Writes are judged by the stored row
 * of the operator named in the global CurrentUser, which the slots set directly or through
 * TUserRows::ActAsAdministrator, while TUserRows::Insert puts rows in past those checks. The login
 * and list slots each share one database built on their first row, kept in members and released in
 * cleanupTestCase.
 */
#include "TColumnLengths.h"
#include "TDModule.h"
#include "TDbError.h"
#include "TPasswordHash.h"
#include "TTestDatabase.h"
#include "TTestMain.h"
#include "TUserRows.h"

#include <QSemaphore>
#include <QTest>

#include <atomic>
#include <thread>

#include <memory>

namespace {

// Every field is filled, and most are derived from the login, so a read can be compared field by
// field; with Role 1 the record is an administrator unless a slot changes it.
TUser MakeUser(const QString &ALogin, const QString &APassword, bool AActive = true)
{
    TUser user;
    user.Login = ALogin;
    user.Password = APassword;
    user.LastName = QStringLiteral("Фамилия ") + ALogin;
    user.FirstName = QStringLiteral("Имя");
    user.MiddleName = QStringLiteral("Отчество");
    user.Phone = QStringLiteral("+7 900 000-00-00");
    user.Email = ALogin + QStringLiteral("@example.ru");
    user.Comments = QStringLiteral("Заметка");
    user.Role = 1;
    user.AccessRights = 7;
    user.IsActive = AActive;
    return user;
}

// The listed operator with that login, or the empty record.
TUser UserByLogin(TDModule &ADm, const QString &ALogin)
{
    // Only rows returned by GetUserList(false) are searched; the first one with the login wins.
    for (const TUser &user : ADm.GetUserList(false))
        if (user.Login == ALogin)
            return user;
    return {};
}

// Every stored column of every operator, as text: proves that a refused write changed nothing.
QString UsersTable(const TDModule &ADm)
{
    // The columns are read in a fixed list and the rows in ID order, joined by '|' and newlines,
    // so two dumps are equal only when none of those columns changed.
    QStringList rows;
    ADm.Sql().Select({"SELECT * FROM USERS ORDER BY ID"}, {}, [&](const TSqlRow &ARow) {
        QStringList fields;
        for (const char *name : {"ID", "LOGIN", "PASSWORD", "ROLE", "ACCESS_RIGHTS", "FIRST_NAME",
                                 "LAST_NAME", "IS_ACTIVE", "IS_DELETED", "UPDATED_TIME"})
            fields << ARow.Value(name).toString();
        rows << fields.join('|');
    });
    return rows.join(QChar('\n'));
}

// Reads the raw PASSWORD column, which the module's own reads hand back empty.
QString StoredPassword(const TDModule &ADm, int AUserId)
{
    QString password;
    ADm.Sql().Select({"SELECT PASSWORD FROM USERS WHERE ID = :id_"}, {{"id_", AUserId}},
                     [&](const TSqlRow &ARow) { password = ARow.Str("PASSWORD"); });
    return password;
}

// The logins of a list, without the administrator the test acts as.
QStringList Logins(const TUserList &AUsers)
{
    QStringList logins;
    // The acting administrator added by TUserRows is left out, so the lists compare against the
    // logins a slot created itself.
    for (const TUser &user : AUsers)
        if (user.Login != TUserRows::ActingLogin())
            logins << user.Login;
    return logins;
}

// Restores an environment variable when the test ends.
class TEnvGuard
{
public:
    // Records at construction whether the variable was set and its value; the destructor puts back
    // that value, or unsets a variable that had not been set.
    explicit TEnvGuard(const char *AName)
        : FName(AName)
        , FWasSet(qEnvironmentVariableIsSet(AName))
        , FValue(qgetenv(AName))
    {}
    ~TEnvGuard()
    {
        if (FWasSet)
            qputenv(FName, FValue);
        else
            qunsetenv(FName);
    }

private:
    // Only the pointer is kept: the name must outlive the guard, as string literals do.
    const char *FName;
    bool FWasSet;
    QByteArray FValue;
};

// Deactivates the operator ATarget on a desk of its own (a connection to APath), as the
// logged-in operator; with AChecked, the desk is held once the checks of its save have passed,
// until AMayWrite is released. Whether the save was accepted.
bool DeactivateOnADesk(const QString &APath, int ATarget, QSemaphore *AChecked = nullptr,
                       QSemaphore *AMayWrite = nullptr)
{
    // A module of its own gives the desk its own connection; the check of the save reads the
    // operator from the global CurrentUser, so the caller sets it before the thread starts.
    TDModule desk;
    bool held = false;
    bool saved = false;
    if (desk.OpenDatabase(APath)) {
        if (AChecked)
            desk.SetUserWriteChecked([&held, AChecked, AMayWrite] {
                if (held)
                    return;
                held = true;
                AChecked->release();
                AMayWrite->acquire();
            });
        // The record is read fresh on this desk, so the save starts from the stored row.
        TUser user = desk.GetUserById(ATarget);
        user.IsActive = false;
        saved = desk.UpdateUser(&user);
    }
    // A desk refused before it could write was never held: nobody is left waiting for it.
    if (AChecked && !held)
        AChecked->release();
    return saved;
}

} // namespace

// Operators: default operators, login, add/update/delete, reads and role names.
class TestUsers : public QObject
{
    Q_OBJECT

private slots:
    void defaultsOnEmptyTable()
    {
        TTestDatabase db;
        TDModule dm;
        QVERIFY2(db.Open(dm), qPrintable(db.Error()));
        QVERIFY(dm.GetUserList(false).isEmpty());

        // The first call creates the two default operators in the empty table.
        dm.CheckUserTable();
        dm.CheckUserTable(); // a usable operator now exists: nothing more is created
        const TUserList users = dm.GetUserList(false);
        QCOMPARE(users.size(), 2);
        QCOMPARE(Logins(users), (QStringList{"admin", "manager"}));
        for (const TUser &user : users) {
            QVERIFY(user.Id > 0);
            QVERIFY(user.IsActive);
            // Reads never return the password; the column holds an argon2id hash.
            QVERIFY(user.Password.isEmpty());
            QVERIFY(StoredPassword(dm, user.Id).startsWith(QLatin1String("$argon2id$")));
        }

        // Each default operator logs in with its built-in password and gets its role and display
        // name.
        const TUser admin = dm.LoginUser("admin", "Quorv947");
        QVERIFY(admin.Id > 0);
        QCOMPARE(admin.Role, 1);
        QCOMPARE(admin.FirstName, QStringLiteral("Администратор"));
        const TUser manager = dm.LoginUser("manager", "GlimPostern");
        QVERIFY(manager.Id > 0);
        QCOMPARE(manager.Role, 0);
        QCOMPARE(manager.FirstName, QStringLiteral("Менеджер"));
    }

    void defaultPasswordsFromEnvironment()
    {
        // Declared before the variables are changed, so the previous environment is restored when
        // the slot ends.
        const TEnvGuard adminGuard("TARVELION_ADMIN_PASSWORD");
        const TEnvGuard managerGuard("TARVELION_MANAGER_PASSWORD");
        qputenv("TARVELION_ADMIN_PASSWORD", "Админ-пароль");
        qputenv("TARVELION_MANAGER_PASSWORD", "m2");
        TTestDatabase db;
        TDModule dm;
        QVERIFY2(db.Open(dm), qPrintable(db.Error()));
        dm.CheckUserTable();
        QVERIFY(dm.LoginUser("admin", QStringLiteral("Админ-пароль")).Id > 0);
        // The built-in default passwords no longer work once the environment supplies others.
        QCOMPARE(dm.LoginUser("admin", "Quorv947").Id, 0);
        QVERIFY(dm.LoginUser("manager", "m2").Id > 0);
        QCOMPARE(dm.LoginUser("manager", "GlimPostern").Id, 0);
    }

    void defaultsAgainWhenNoneUsable_data()
    {
        QTest::addColumn<bool>("deleteThem");
        QTest::addColumn<int>("listed");
        // Inactive rows stay listed: the two old ones plus two new defaults make 4; deleted rows
        // are not listed, leaving only the 2 new ones.
        QTest::newRow("all inactive") << false << 4;
        QTest::newRow("all deleted") << true << 2;
    }
    void defaultsAgainWhenNoneUsable()
    {
        QFETCH(bool, deleteThem);
        QFETCH(int, listed);
        TTestDatabase db;
        TDModule dm;
        QVERIFY2(db.Open(dm), qPrintable(db.Error()));
        dm.CheckUserTable();
        // Past the operator writes, which never leave the program without an administrator.
        dm.Sql().Exec({deleteThem ? "UPDATE USERS SET IS_DELETED = 1, IS_ACTIVE = 0"
                                  : "UPDATE USERS SET IS_ACTIVE = 0"},
                      {});
        // GetUserList(true) lists only active operators; none is usable now.
        QCOMPARE(dm.GetUserList(true).size(), 0);

        dm.CheckUserTable();
        QCOMPARE(dm.GetUserList(false).size(), listed);
        QCOMPARE(Logins(dm.GetUserList(true)), (QStringList{"admin", "manager"}));
        QVERIFY(dm.LoginUser("admin", "Quorv947").Id > 0);
    }

    void login_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("password");
        // Blanks and letter case are kept as given in both fields, so every variant of the right
        // pair must fail.
        QTest::addColumn<QString>("expected"); // whose row is found; empty: none
        QTest::newRow("right") << "ivan"
                               << "Pa ss1"
                               << "ivan";
        QTest::newRow("wrong password") << "ivan"
                                        << "Pa ss2"
                                        << "";
        QTest::newRow("password case") << "ivan"
                                       << "pa ss1"
                                       << "";
        QTest::newRow("password trailing blank") << "ivan"
                                                 << "Pa ss1 "
                                                 << "";
        QTest::newRow("password leading blank") << "ivan"
                                                << " Pa ss1"
                                                << "";
        QTest::newRow("login trailing blank") << "ivan "
                                              << "Pa ss1"
                                              << "";
        QTest::newRow("login leading blank") << " ivan"
                                             << "Pa ss1"
                                             << "";
        QTest::newRow("login case") << "Ivan"
                                    << "Pa ss1"
                                    << "";
        QTest::newRow("empty") << ""
                               << ""
                               << "";
        QTest::newRow("inactive") << "olga"
                                  << "pw"
                                  << "";
        QTest::newRow("deleted") << "petr"
                                 << "pw"
                                 << "";
        // The duplicate rows are told apart by their passwords: each one logs in with its own, and
        // the deleted one not at all.
        QTest::newRow("duplicate, first password") << "dup"
                                                   << "first"
                                                   << "dup first";
        QTest::newRow("duplicate, second password") << "dup"
                                                    << "second"
                                                    << "dup second";
        QTest::newRow("duplicate, deleted one") << "dup"
                                                << "third"
                                                << "";
    }
    void login()
    {
        QFETCH(QString, login);
        QFETCH(QString, password);
        QFETCH(QString, expected);
        // Login only reads: the rows share one database.
        if (!FLoginDm) {
            FLoginDb = std::make_unique<TTestDatabase>();
            FLoginDm = std::make_unique<TDModule>();
            // The rows fail one after another; the growing delay is tested on its own.
            FLoginDm->SetLoginDelay([](int) {});
            QVERIFY2(FLoginDb->Open(*FLoginDm), qPrintable(FLoginDb->Error()));
            TUserRows::ActAsAdministrator(*FLoginDm);
            const QList<TUser> users{MakeUser("ivan", "Pa ss1"), MakeUser("olga", "pw", false),
                                     MakeUser("petr", "pw"),     MakeUser("dup", "first"),
                                     MakeUser("dup", "second"),  MakeUser("dup", "third")};
            for (TUser user : users) {
                // FirstName becomes "login password", the key under which FLoginIds keeps each
                // row's ID, so duplicate logins can still be told apart.
                user.FirstName = user.Login + QChar(' ') + user.Password;
                // A login is no longer given twice; an older database may still hold such rows.
                user.Id = user.Login == "dup" ? TUserRows::Insert(*FLoginDm, user)
                                              : FLoginDm->AddUser(&user);
                QVERIFY(user.Id > 0);
                FLoginIds.insert(user.FirstName, user.Id);
                // Deletes petr and the third dup; their logins must then fail.
                if (user.Login == "petr" || user.Password == "third")
                    QVERIFY(FLoginDm->DeleteUser(&user));
            }
            // The "right" row expects the key "ivan", so it is made an alias of ivan's own key.
            FLoginIds.insert("ivan", FLoginIds.value("ivan Pa ss1"));
        }
        const TUser user = FLoginDm->LoginUser(login, password);
        // An empty or unknown expected key gives 0, the ID of a refused login.
        QCOMPARE(user.Id, FLoginIds.value(expected, 0));
        if (user.Id != 0) {
            QCOMPARE(user.Role, 1);
            QCOMPARE(user.AccessRights, 7);
            QCOMPARE(user.LastName, QStringLiteral("Фамилия ") + login);
            QCOMPARE(user.Email, login + QStringLiteral("@example.ru"));
            // A successful login returns the record without its login, password and comments.
            QVERIFY(user.Login.isEmpty());
            QVERIFY(user.Password.isEmpty());
            QVERIFY(user.Comments.isEmpty());
        }
    }
    // After five failed logins in a row each further try waits longer; a success starts the
    // count again.
    void loginDelayGrows()
    {
        TTestDatabase db;
        TDModule dm;
        QVERIFY2(db.Open(dm), qPrintable(db.Error()));
        QList<int> delays;
        dm.SetLoginDelay([&](int AMilliseconds) { delays << AMilliseconds; });
        TUser user = MakeUser("vera", "Secret 1");
        QVERIFY(TUserRows::Insert(dm, user) > 0);
        // The first five failures in a row wait nothing.
        for (int i = 0; i < 5; ++i)
            QCOMPARE(dm.LoginUser("vera", "guess").Id, 0);
        QVERIFY(delays.isEmpty());
        // A login naming nobody counts as a failure as well: the sixth waits 1000 ms and the
        // seventh 2000 ms.
        QCOMPARE(dm.LoginUser("nobody", "guess").Id, 0);
        QCOMPARE(dm.LoginUser("vera", "guess").Id, 0);
        QCOMPARE(delays, (QList<int>{1000, 2000}));
        // A login after failures waits even when it succeeds (4000 ms), and that success starts
        // the count again.
        QVERIFY(dm.LoginUser("vera", "Secret 1").Id > 0);
        QCOMPARE(delays, (QList<int>{1000, 2000, 4000}));
        QCOMPARE(delays.size(), 3);
        // Counted from the success on: the sixth failure waits again, and the waits stop
        // growing at 30 s.
        for (int i = 0; i < 10; ++i)
            dm.LoginUser("vera", "guess");
        // Failures six to ten after the success wait 1000, 2000, 4000, 8000 and 16000 ms; the
        // eleventh would double to 32000 and is held at 30000.
        QCOMPARE(delays.mid(3), (QList<int>{1000, 2000, 4000, 8000, 16000}));
        dm.LoginUser("vera", "guess");
        QCOMPARE(delays.constLast(), 30000);
    }

    // The failures are kept in the database: a new start (a new module) waits as the last one
    // would have, per operator, with one shared count for logins that name nobody and no text
    // of them stored; a success starts the operator's count again.
    void loginDelaySurvivesARestart()
    {
        TTestDatabase db;
        QList<int> delays;
        {
            TDModule dm;
            QVERIFY2(db.Open(dm), qPrintable(db.Error()));
            dm.SetLoginDelay([&](int AMilliseconds) { delays << AMilliseconds; });
            TUser user = MakeUser("vera", "Secret 1");
            QVERIFY(TUserRows::Insert(dm, user) > 0);
            for (int i = 0; i < 5; ++i)
                QCOMPARE(dm.LoginUser("vera", "guess").Id, 0);
            for (int i = 0; i < 6; ++i)
                QCOMPARE(dm.LoginUser(QStringLiteral("nobody%1").arg(i), "guess").Id, 0);
        }
        // The six unknown logins after vera's five failures wait from 1000 ms up to the 30000 ms
        // limit.
        QCOMPARE(delays, (QList<int>{1000, 2000, 4000, 8000, 16000, 30000}));
        delays.clear();
        TDModule dm;
        QVERIFY2(db.Open(dm), qPrintable(db.Error()));
        dm.SetLoginDelay([&](int AMilliseconds) { delays << AMilliseconds; });
        QCOMPARE(dm.LoginUser("someone", "guess").Id, 0);
        QVERIFY(dm.LoginUser("vera", "Secret 1").Id > 0);
        // The new module has no memory of the earlier one: these waits come from the counts stored
        // in the database.
        QCOMPARE(delays, (QList<int>{2000, 1000}));
        QStringList stored;
        dm.Sql().Select(
            {"SELECT * FROM LOGIN_FAILURES ORDER BY ID_USER"}, {}, [&](const TSqlRow &ARow) {
                stored
                    << QStringLiteral("%1:%2").arg(ARow.Int("ID_USER")).arg(ARow.Int("FAILURES"));
            });
        // Only the shared row is left, under ID_USER 0: six unknown logins plus "someone" make 7,
        // no login text is stored, and vera's row went with her success.
        QCOMPARE(stored, QStringList{"0:7"});
        // The next start finds vera's count gone: her login waits no more.
        delays.clear();
        TDModule next;
        QVERIFY2(db.Open(next), qPrintable(db.Error()));
        next.SetLoginDelay([&](int AMilliseconds) { delays << AMilliseconds; });
        QVERIFY(next.LoginUser("vera", "Secret 1").Id > 0);
        QVERIFY(delays.isEmpty());
    }

    // A login longer than the column names nobody: refused like any unknown login and
    // counted among the failures, without an engine error.
    void loginLongerThanTheColumn()
    {
        TTestDatabase db;
        TDModule dm;
        QVERIFY2(db.Open(dm), qPrintable(db.Error()));
        QList<int> delays;
        dm.SetLoginDelay([&](int AMilliseconds) { delays << AMilliseconds; });
        // One character longer than the column allows.
        const QString longLogin(TColumnLength::Login + 1, QChar('x'));
        for (int i = 0; i < 5; ++i)
            QCOMPARE(dm.LoginUser(longLogin, QStringLiteral("guess")).Id, 0);
        QVERIFY(delays.isEmpty());
        // A much longer login with an empty password is the sixth unknown login in a row and waits
        // 1000 ms instead of raising an engine error.
        QCOMPARE(dm.LoginUser(QString(5000, QChar('y')), QString()).Id, 0);
        QCOMPARE(delays, QList<int>{1000});
    }

    // An unknown login is checked against a hash that costs what a real one costs, so the
    // answer does not tell which logins exist (the times are measured by BenchStartup).
    void unknownLoginIsCheckedLikeAWrongPassword()
    {
        const QString real = TPasswordHash::Hash("some password");
        const QString &dummy = TPasswordHash::DummyHash();
        QVERIFY(!dummy.isEmpty());
        // "$argon2id$v=19$m=...,t=...,p=...$": the algorithm and its costs.
        QCOMPARE(dummy.section(QChar('$'), 1, 3), real.section(QChar('$'), 1, 3));
        // The same object comes back on every call.
        QCOMPARE(&TPasswordHash::DummyHash(), &dummy);
        // Neither an empty password nor the real hash's password verifies against the dummy.
        QVERIFY(!TPasswordHash::Verify(dummy, ""));
        QVERIFY(!TPasswordHash::Verify(dummy, "some password"));
    }

    void cleanupTestCase()
    {
        // Each module is released before the database it was opened on.
        FLoginDm.reset();
        FLoginDb.reset();
        FListDm.reset();
        FListDb.reset();
    }

    void addUserReturnsItsOwnId()
    {
        TTestDatabase db;
        TDModule dm;
        QVERIFY2(db.Open(dm), qPrintable(db.Error()));
        TUserRows::ActAsAdministrator(dm);
        // Both rows get the same creation moment; each insert still returns its own row.
        const QDateTime moment(QDate(2026, 3, 1), QTime(10, 0));
        // A fixed clock gives both rows the same creation moment, so the ID can't be found again
        // by that time.
        dm.SetClock([moment] { return moment; });
        TUser first = MakeUser("first", "1");
        TUser second = MakeUser("second", "2");
        const int firstId = dm.AddUser(&first);
        const int secondId = dm.AddUser(&second);
        QVERIFY(firstId > 0);
        QVERIFY(secondId > 0);
        QVERIFY(firstId != secondId);
        // AddUser returns the new ID and leaves the record's own Id at 0.
        QCOMPARE(first.Id, 0); // the caller stores the ID

        const TUser read = dm.GetUserById(secondId);
        QCOMPARE(read.Id, secondId);
        QCOMPARE(read.Login, QStringLiteral("second"));
        QCOMPARE(read.LastName, second.LastName);
        QCOMPARE(read.FirstName, second.FirstName);
        QCOMPARE(read.MiddleName, second.MiddleName);
        QCOMPARE(read.Phone, second.Phone);
        QCOMPARE(read.Email, second.Email);
        QCOMPARE(read.Comments, second.Comments);
        QCOMPARE(read.Role, 1);
        QCOMPARE(read.AccessRights, 7);
        QVERIFY(read.IsActive);
        QVERIFY(read.Password.isEmpty());
        const QString stored = StoredPassword(dm, secondId);
        QVERIFY(!stored.isEmpty());
        // What is stored is neither empty nor the plain password.
        QVERIFY(stored != QLatin1String("2"));
    }

    void updateUserPassword_data()
    {
        QTest::addColumn<QString>("newPassword");
        QTest::addColumn<QString>("validPassword");
        QTest::addColumn<QString>("refusedPassword");
        // An empty new password keeps the old hash, and an empty password then fails to log in.
        QTest::newRow("empty keeps the old one") << ""
                                                 << "old"
                                                 << "";
        QTest::newRow("new one replaces it") << "новый"
                                             << "новый"
                                             << "old";
    }
    void updateUserPassword()
    {
        QFETCH(QString, newPassword);
        QFETCH(QString, validPassword);
        QFETCH(QString, refusedPassword);
        TTestDatabase db;
        TDModule dm;
        QVERIFY2(db.Open(dm), qPrintable(db.Error()));
        TUserRows::ActAsAdministrator(dm);
        TUser user = MakeUser("anna", "old");
        user.Id = dm.AddUser(&user);
        QVERIFY(user.Id > 0);
        const QString oldHash = StoredPassword(dm, user.Id);

        user.Password = newPassword;
        user.LastName = QStringLiteral("Иванова");
        user.Comments = QStringLiteral("O'Neil");
        user.Role = 0;
        user.IsActive = true;
        QVERIFY(dm.UpdateUser(&user));
        // The hash stays the same exactly when the new password was empty.
        QCOMPARE(StoredPassword(dm, user.Id) == oldHash, newPassword.isEmpty());
        QCOMPARE(dm.LoginUser("anna", validPassword).Id, user.Id);
        QCOMPARE(dm.LoginUser("anna", refusedPassword).Id, 0);
        const TUser read = dm.GetUserById(user.Id);
        QCOMPARE(read.LastName, QStringLiteral("Иванова"));
        QCOMPARE(read.Comments, QStringLiteral("O'Neil"));
        QCOMPARE(read.Role, 0);
    }

    void deleteUserHidesFromEveryRead()
    {
        TTestDatabase db;
        TDModule dm;
        QVERIFY2(db.Open(dm), qPrintable(db.Error()));
        TUserRows::ActAsAdministrator(dm);
        TUser keep = MakeUser("keep", "k");
        TUser gone = MakeUser("gone", "g");
        keep.Id = dm.AddUser(&keep);
        gone.Id = dm.AddUser(&gone);
        QCOMPARE(dm.GetUserById(gone.Id).Id, gone.Id);

        QVERIFY(dm.DeleteUser(&gone));
        QCOMPARE(dm.GetUserById(gone.Id).Id, 0);
        QCOMPARE(Logins(dm.GetUserList(false)), QStringList{"keep"});
        QCOMPARE(Logins(dm.GetUserList(true)), QStringList{"keep"});
        QCOMPARE(dm.LoginUser("gone", "g").Id, 0);
        // Reactivation through an update does not bring the row back: it is refused.
        gone.IsActive = true;
        QVERIFY(!dm.UpdateUser(&gone));
        // LastWriteFailure names the reason: the row is gone.
        QCOMPARE(dm.LastWriteFailure().Reason, TWriteFailure::TReason::RecordGone);
        QCOMPARE(dm.GetUserById(gone.Id).Id, 0);
        QCOMPARE(dm.LoginUser("gone", "g").Id, 0);
    }

    void userList_data()
    {
        QTest::addColumn<bool>("activeOnly");
        QTest::addColumn<QString>("filterSql");
        QTest::addColumn<QString>("filterValue");
        QTest::addColumn<QStringList>("logins");
        QTest::newRow("all, sorted by name") << false << ""
                                             << "" << QStringList{"a2", "b", "a1", "c"};
        QTest::newRow("active only") << true << ""
                                     << "" << QStringList{"a2", "a1", "c"};
        QTest::newRow("filter with a bound value") << false << " AND (LOGIN = :login_)"
                                                   << "b" << QStringList{"b"};
        // The value is bound, so the apostrophe can't widen the filter; it matches no login.
        QTest::newRow("filter value with an apostrophe") << false << " AND (LOGIN = :login_)"
                                                         << "b' OR '1'='1" << QStringList{};
    }
    void userList()
    {
        QFETCH(bool, activeOnly);
        QFETCH(QString, filterSql);
        QFETCH(QString, filterValue);
        QFETCH(QStringList, logins);
        // Listing only reads: the rows share one database.
        if (!FListDm) {
            FListDb = std::make_unique<TTestDatabase>();
            FListDm = std::make_unique<TDModule>();
            QVERIFY2(FListDb->Open(*FListDm), qPrintable(FListDb->Error()));
            TUserRows::ActAsAdministrator(*FListDm);
            struct TRow
            {
                const char *Login;
                const char *Last;
                const char *First;
                const char *Middle;
                bool Active;
            };
            const TRow rows[] = {{"c", "Яковлев", "Иван", "", true},
                                 {"b", "Борисов", "Борис", "", false},
                                 {"a1", "Борисов", "Борис", "Юрьевич", true},
                                 {"a2", "Абрамов", "Пётр", "", true}};
            for (const TRow &row : rows) {
                TUser user = MakeUser(row.Login, "p", row.Active);
                user.LastName = row.Last;
                user.FirstName = row.First;
                user.MiddleName = row.Middle;
                QVERIFY(FListDm->AddUser(&user) > 0);
            }
        }
        TSqlFilter filter;
        filter.Sql = filterSql;
        // The filter's SQL is appended to the module's own condition and its values are bound by
        // name.
        if (!filterSql.isEmpty())
            filter.Values = {{"login_", filterValue}};
        QCOMPARE(Logins(FListDm->GetUserList(activeOnly, filter)), logins);
    }

    void operatorWritesNeedAdministrator_data()
    {
        QTest::addColumn<QString>("actor"); // who is logged in, as the database holds it now
        QTest::newRow("nobody") << "nobody";
        QTest::newRow("manager") << "manager";
        QTest::newRow("other role code") << "role 2";
        QTest::newRow("administrator made a manager since login") << "demoted";
        QTest::newRow("administrator deactivated since login") << "inactive";
        QTest::newRow("administrator deleted since login") << "deleted";
    }
    void operatorWritesNeedAdministrator()
    {
        QFETCH(QString, actor);
        TTestDatabase db;
        TDModule dm;
        QVERIFY2(db.Open(dm), qPrintable(db.Error()));
        TUserRows::ActAsAdministrator(dm);
        TUser target = MakeUser("target", "t");
        target.Role = 0;
        target.Id = TUserRows::Insert(dm, target);
        QVERIFY(target.Id > 0);

        TUser actorRow = MakeUser("actor", "a");
        // "manager" gets role 0, "role 2" role 2, every other actor starts as an administrator and
        // the rows below change it.
        actorRow.Role = actor == "manager" ? 0 : actor == "role 2" ? 2 : 1;
        const int actorId = TUserRows::Insert(dm, actorRow);
        if (actor == "demoted")
            dm.Sql().Exec({"UPDATE USERS SET ROLE = 0 WHERE ID = :id_"}, {{"id_", actorId}});
        else if (actor == "inactive")
            dm.Sql().Exec({"UPDATE USERS SET IS_ACTIVE = 0 WHERE ID = :id_"}, {{"id_", actorId}});
        else if (actor == "deleted")
            dm.Sql().Exec({"UPDATE USERS SET IS_DELETED = 1 WHERE ID = :id_"}, {{"id_", actorId}});
        // What the window remembers of the login says administrator; only the stored row counts.
        CurrentUser = TUser();
        CurrentUser.Id = actor == "nobody" ? 0 : actorId;
        // Role 1 in memory is not enough; only the stored row counts.
        CurrentUser.Role = 1;
        const QString refused
            = QStringLiteral("Управлять пользователями может только администратор.");
        // Dumped before the three writes, so the table can be shown unchanged afterwards.
        const QString before = UsersTable(dm);

        TUser added = MakeUser("new", "n");
        // Each refused write leaves the same message in LastUserError.
        QCOMPARE(dm.AddUser(&added), 0);
        QCOMPARE(dm.LastUserError(), refused);
        TUser changed = target;
        changed.Role = 1;
        changed.Password = "changed";
        QVERIFY(!dm.UpdateUser(&changed));
        QCOMPARE(dm.LastUserError(), refused);
        QVERIFY(!dm.DeleteUser(&changed));
        QCOMPARE(dm.LastUserError(), refused);
        QCOMPARE(UsersTable(dm), before);
        // The target's password was not changed either.
        QCOMPARE(dm.LoginUser("target", "t").Id, target.Id);
    }

    void newOperatorNeedsPassword()
    {
        TTestDatabase db;
        TDModule dm;
        QVERIFY2(db.Open(dm), qPrintable(db.Error()));
        TUserRows::ActAsAdministrator(dm);
        TUser user = MakeUser("nopass", "");
        // AddUser with an empty password returns 0, sets the message and adds no row.
        QCOMPARE(dm.AddUser(&user), 0);
        QCOMPARE(dm.LastUserError(), QStringLiteral("Задайте пароль нового пользователя."));
        QCOMPARE(Logins(dm.GetUserList(false)), QStringList{});
        user.Password = "p";
        QVERIFY(dm.AddUser(&user) > 0);
        QVERIFY(dm.LastUserError().isEmpty());
    }

    // Every operator has a login: an empty one is refused on saving, and an operator stored
    // without one (by an older version) cannot log in with an empty login field.
    void everyOperatorHasALogin_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<bool>("onUpdate");
        QTest::newRow("new, empty") << "" << false;
        // A login of blanks is refused like an empty one.
        QTest::newRow("new, blanks") << "   " << false;
        QTest::newRow("update, empty") << "" << true;
    }
    void everyOperatorHasALogin()
    {
        QFETCH(QString, login);
        QFETCH(bool, onUpdate);
        TTestDatabase db;
        TDModule dm;
        // The failed logins below must not wait.
        dm.SetLoginDelay([](int) {});
        QVERIFY2(db.Open(dm), qPrintable(db.Error()));
        TUserRows::ActAsAdministrator(dm);
        TUser other = MakeUser("other", "p");
        other.Id = dm.AddUser(&other);
        QVERIFY(other.Id > 0);
        const QStringList before = Logins(dm.GetUserList(false));
        // On update the stored record of "other" is changed; otherwise a new record with the login
        // is added.
        TUser user = onUpdate ? UserByLogin(dm, "other") : MakeUser(login, "p");
        user.Login = login;
        const bool saved = onUpdate ? dm.UpdateUser(&user) : dm.AddUser(&user) > 0;
        QVERIFY(!saved);
        QCOMPARE(dm.LastUserError(), QStringLiteral("Задайте логин пользователя."));
        QCOMPARE(Logins(dm.GetUserList(false)), before);

        // Inserted past the checks, as an older database may hold it; neither its login field nor
        // an empty one logs in with its password.
        TUser stored = MakeUser(login, "p");
        QVERIFY(TUserRows::Insert(dm, stored) > 0);
        QCOMPARE(dm.LoginUser(login, "p").Id, 0);
        QCOMPARE(dm.LoginUser(QString(), "p").Id, 0);
    }

    void loginsUniqueIgnoringCase_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<bool>("onUpdate"); // given to "other" instead of a new operator
        QTest::addColumn<bool>("accepted");
        QTest::newRow("same") << "Vera" << false << false;
        QTest::newRow("lower case") << "vera" << false << false;
        QTest::newRow("upper case") << "VERA" << false << false;
        QTest::newRow("Cyrillic, other case") << "ольга" << false << false;
        // The login of a deleted operator may be given again.
        QTest::newRow("login of a deleted operator") << "Gone" << false << true;
        QTest::newRow("a longer one") << "Vera2" << false << true;
        QTest::newRow("update: another's login") << "VERA" << true << false;
        // An operator may keep its own login in another letter case.
        QTest::newRow("update: own login in another case") << "OTHER" << true << true;
        QTest::newRow("update: deleted operator's login") << "gone" << true << true;
    }
    void loginsUniqueIgnoringCase()
    {
        QFETCH(QString, login);
        QFETCH(bool, onUpdate);
        QFETCH(bool, accepted);
        TTestDatabase db;
        TDModule dm;
        QVERIFY2(db.Open(dm), qPrintable(db.Error()));
        TUserRows::ActAsAdministrator(dm);
        // The deleted "Gone" row stays in the table, so the uniqueness check must skip deleted
        // rows to accept the "Gone" cases.
        for (const char *name : {"Vera", "Ольга", "other", "Gone"}) {
            TUser user = MakeUser(name, "p");
            user.Id = TUserRows::Insert(dm, user);
            QVERIFY(user.Id > 0);
            if (user.Login == "Gone")
                QVERIFY(dm.DeleteUser(&user));
        }
        const int listed = dm.GetUserList(false).size();
        TUser user = onUpdate ? UserByLogin(dm, "other") : MakeUser(login, "p");
        bool saved = false;
        if (onUpdate) {
            QCOMPARE(user.Login, QStringLiteral("other"));
            user.Login = login;
            saved = dm.UpdateUser(&user);
        } else {
            saved = dm.AddUser(&user) > 0;
        }
        QCOMPARE(saved, accepted);
        if (accepted) {
            QVERIFY(dm.LastUserError().isEmpty());
            QVERIFY(Logins(dm.GetUserList(false)).contains(login));
        } else {
            // The refusal names the login that was refused.
            QVERIFY2(dm.LastUserError().contains(login), qPrintable(dm.LastUserError()));
            QCOMPARE(dm.GetUserList(false).size(), listed);
            QVERIFY(Logins(dm.GetUserList(false)).contains("other"));
        }
        // Login itself still tells letter case apart.
        QCOMPARE(dm.LoginUser("VERA", "p").Id, 0);
    }

    void lastAdministratorKept_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("anotherAdministrator");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("deactivate the only one") << "deactivate" << false << false;
        QTest::newRow("make the only one a manager") << "manager" << false << false;
        // Role code 2 is no administrator, so giving it to the only one is refused too.
        QTest::newRow("give the only one role code 2") << "role 2" << false << false;
        // Deleting the logged-in operator is refused even with another administrator present.
        QTest::newRow("delete the logged-in one") << "delete" << true << false;
        QTest::newRow("deactivate with another administrator") << "deactivate" << true << true;
        QTest::newRow("make a manager with another administrator") << "manager" << true << true;
        QTest::newRow("rename the only one") << "rename" << false << true;
    }
    void lastAdministratorKept()
    {
        QFETCH(QString, change);
        QFETCH(bool, anotherAdministrator);
        QFETCH(bool, accepted);
        TTestDatabase db;
        TDModule dm;
        QVERIFY2(db.Open(dm), qPrintable(db.Error()));
        const int adminId = TUserRows::ActAsAdministrator(dm);
        TUser manager = MakeUser("manager", "m");
        manager.Role = 0;
        QVERIFY(TUserRows::Insert(dm, manager) > 0);
        // An inactive administrator doesn't count: with only it left, the logged-in one is still
        // the last.
        TUser inactiveAdmin = MakeUser("sleeping", "s", false);
        QVERIFY(TUserRows::Insert(dm, inactiveAdmin) > 0);
        if (anotherAdministrator) {
            TUser other = MakeUser("second", "s");
            QVERIFY(TUserRows::Insert(dm, other) > 0);
        }
        // Compared after the save: an accepted save must change the table, a refused one must
        // leave it as it was.
        const QString before = UsersTable(dm);

        TUser self = dm.GetUserById(adminId);
        bool saved = false;
        if (change == "delete") {
            saved = dm.DeleteUser(&self);
        } else {
            self.IsActive = change != "deactivate";
            self.Role = change == "manager" ? 0 : change == "role 2" ? 2 : 1;
            self.LastName = change == "rename" ? QStringLiteral("Новая") : self.LastName;
            saved = dm.UpdateUser(&self);
        }
        QCOMPARE(saved, accepted);
        if (accepted) {
            QVERIFY(dm.LastUserError().isEmpty());
            QVERIFY(UsersTable(dm) != before);
        } else {
            QVERIFY(!dm.LastUserError().isEmpty());
            QCOMPARE(UsersTable(dm), before);
        }
    }

    // Two administrators untick "Активен" for each other on two desks at the same moment: the
    // second save waits for the first, then sees it and is refused, so one administrator stays.
    void administratorsCannotDeactivateEachOther()
    {
        TTestDatabase db;
        TDModule dm;
        QVERIFY2(db.Open(dm), qPrintable(db.Error()));
        // Both administrators are active, so on its own each deactivation would be accepted.
        const int first = TUserRows::ActAsAdministrator(dm);
        const int second = TUserRows::Insert(dm, MakeUser("second", "s"));
        QVERIFY(second > 0);
        const TUser firstAdministrator = dm.GetUserById(first);
        const TUser secondAdministrator = dm.GetUserById(second);
        const QString path = db.Path();

        // Each desk deactivates the other administrator; the first one is held once its checks
        // have passed, before it writes.
        QSemaphore firstChecked;
        QSemaphore firstMayWrite;
        std::atomic<bool> secondDone{false};
        bool saved[2] = {false, false};
        // Set for the first desk before its thread starts; it is switched for the second desk only
        // after the first desk has passed its checks.
        CurrentUser = firstAdministrator;
        std::thread firstDesk(
            [&] { saved[0] = DeactivateOnADesk(path, second, &firstChecked, &firstMayWrite); });
        // Blocks until the first desk is held in its hook, after its checks and before its write.
        firstChecked.acquire();
        CurrentUser = secondAdministrator;
        std::thread secondDesk([&] {
            saved[1] = DeactivateOnADesk(path, first);
            secondDone = true;
        });
        // Until the second desk waits for the first one's rows (or, not waiting, has saved).
        TDModule watcher;
        // A third connection used only to watch the others.
        QVERIFY(db.Open(watcher));
        const auto secondWaits = [&] {
            int statements = 0;
            // Counts statements of other connections in the state the query selects; the watcher's
            // own connection is left out through CURRENT_CONNECTION.
            watcher.Sql().Select({"SELECT COUNT(*) AS N FROM MON$STATEMENTS",
                                  " WHERE MON$STATE = 1",
                                  "   AND MON$ATTACHMENT_ID <> CURRENT_CONNECTION"},
                                 {}, [&](const TSqlRow &ARow) { statements = ARow.Int("N"); });
            return statements > 0;
        };
        // Waits up to 60 s for the second desk to wait on the first desk's rows, or to be done;
        // only then may the first desk write.
        QTRY_VERIFY_WITH_TIMEOUT(secondDone || secondWaits(), 60000);
        firstMayWrite.release();
        firstDesk.join();
        secondDesk.join();

        // The first save went through; the second, seeing it, was refused, leaving one active
        // administrator.
        QVERIFY(saved[0]);
        QVERIFY(!saved[1]);
        int administrators = 0;
        dm.Sql().Select({"SELECT COUNT(*) AS N FROM USERS WHERE ROLE = 1 AND IS_ACTIVE > 0",
                         " AND IS_DELETED = 0"},
                        {}, [&](const TSqlRow &ARow) { administrators = ARow.Int("N"); });
        QCOMPARE(administrators, 1);
    }

    void deleteRefusals()
    {
        TTestDatabase db;
        TDModule dm;
        QVERIFY2(db.Open(dm), qPrintable(db.Error()));
        TUserRows::ActAsAdministrator(dm);
        TUser other = MakeUser("other", "o");
        other.Id = TUserRows::Insert(dm, other);
        QVERIFY(other.Id > 0);
        // Only the ID is given: the logged-in operator is refused by ID alone.
        TUser self;
        self.Id = CurrentUser.Id;
        QVERIFY(!dm.DeleteUser(&self));
        QCOMPARE(dm.LastUserError(),
                 QStringLiteral("Нельзя удалить пользователя, под которым выполнен вход."));
        // The refused row is still there.
        QCOMPARE(dm.GetUserById(self.Id).Id, self.Id);
        // Another administrator goes; the logged-in one stays the last.
        QVERIFY(dm.DeleteUser(&other));
        QCOMPARE(dm.GetUserById(other.Id).Id, 0);
    }

    void lastLoginRecorded()
    {
        TTestDatabase db;
        TDModule dm;
        QVERIFY2(db.Open(dm), qPrintable(db.Error()));
        TUserRows::ActAsAdministrator(dm);
        TUser user = MakeUser("vera", "v");
        user.Id = TUserRows::Insert(dm, user);
        QVERIFY(!dm.GetUserById(user.Id).LastLogin.isValid());

        // The time carries milliseconds, and the login must store and return it exactly.
        const QDateTime first(QDate(2026, 5, 4), QTime(8, 30, 15, 250));
        dm.SetClock([first] { return first; });
        // The successful login returns the new time and stores it in the row.
        QCOMPARE(dm.LoginUser("vera", "v").LastLogin, first);
        QCOMPARE(dm.GetUserById(user.Id).LastLogin, first);
        // A failed attempt leaves the time of the last successful login.
        dm.SetClock([] { return QDateTime(QDate(2026, 5, 5), QTime(9, 0)); });
        QCOMPARE(dm.LoginUser("vera", "wrong").Id, 0);
        // The failed attempt at the later clock left the stored time of the last success.
        QCOMPARE(UserByLogin(dm, "vera").LastLogin, first);
    }

    void withoutConnection()
    {
        TDModule dm;
        TUser user = MakeUser("x", "y");
        user.Id = 1;
        // Without a connection the writes return 0 or false, while the reads and the operator
        // check throw TDbError.
        QCOMPARE(dm.AddUser(&user), 0);
        QVERIFY(!dm.UpdateUser(&user));
        QVERIFY(!dm.DeleteUser(&user));
        QVERIFY_THROWS_EXCEPTION(TDbError, dm.LoginUser("x", "y"));
        QVERIFY_THROWS_EXCEPTION(TDbError, dm.GetUserById(1));
        QVERIFY_THROWS_EXCEPTION(TDbError, dm.GetUserList(false));
        QVERIFY_THROWS_EXCEPTION(TDbError, dm.CheckUserTable());
    }

    void roleName_data()
    {
        QTest::addColumn<int>("role");
        QTest::addColumn<QString>("name");
        QTest::newRow("manager") << 0 << QStringLiteral("Менеджер");
        QTest::newRow("administrator") << 1 << QStringLiteral("Администратор");
        QTest::newRow("kiosk") << 2 << QStringLiteral("Киоск");
        // Codes outside 0, 1 and 2 have no name: an empty string.
        QTest::newRow("3") << 3 << QString();
        QTest::newRow("-1") << -1 << QString();
    }
    void roleName()
    {
        QFETCH(int, role);
        QFETCH(QString, name);
        TDModule dm;
        QCOMPARE(dm.GetRoleName(role), name);
    }

private:
    // Built on the first login row and shared by all of them.
    std::unique_ptr<TTestDatabase> FLoginDb;
    std::unique_ptr<TDModule> FLoginDm;
    // Maps each key made from login and password to the ID of its row.
    QHash<QString, int> FLoginIds;
    // Built on the first list row and shared by all of them.
    std::unique_ptr<TTestDatabase> FListDb;
    std::unique_ptr<TDModule> FListDm;
};

TARVELION_TEST_GUILESS_MAIN(TestUsers)
#include "TestUsers.moc"
