#include "TDModule.h"

#include "TColumnLengths.h"
#include "TDbError.h"
#include "TPasswordHash.h"
#include "TSqlRunner.h"

#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <functional>

// Operators, roles and login.

namespace {

// The fields that the user reads fill; the password is never read back.
TUser ReadUser(const TSqlRow &ARow)
{
    TUser user;
    user.Id = ARow.Int("ID");
    user.FirstName = ARow.Str("FIRST_NAME");
    user.LastName = ARow.Str("LAST_NAME");
    user.MiddleName = ARow.Str("MIDDLE_NAME");
    user.Login = ARow.Str("LOGIN");
    user.Phone = ARow.Str("PHONE");
    user.Email = ARow.Str("EMAIL");
    user.Role = ARow.Int("ROLE");
    user.AccessRights = ARow.Int("ACCESS_RIGHTS");
    user.Comments = ARow.Str("COMMENTS");
    user.IsActive = ARow.Flag("IS_ACTIVE");
    // A database not yet brought up to date has no such column.
    if (ARow.Has("LAST_LOGIN"))
        user.LastLogin = ARow.DateTime("LAST_LOGIN");
    return user;
}

constexpr int FreeLoginAttempts = 5;
constexpr int MaxLoginDelayMs = 30000;

// Waits with the windows kept painted; input stays blocked.
void WaitWithEvents(int AMilliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(AMilliseconds, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

constexpr int AdministratorRole = TRole::Administrator;

const char *const NotAdministratorText = "Управлять пользователями может только администратор.";
const char *const NoPasswordText = "Задайте пароль нового пользователя.";
const char *const NoLoginText = "Задайте логин пользователя.";
const char *const LastAdministratorText
    = "Должен остаться хотя бы один активный администратор: последнего администратора нельзя "
      "удалить, отключить или сделать менеджером.";
const char *const HashFailedText = "Не удалось зашифровать пароль.";
const char *const OwnRowText = "Нельзя удалить пользователя, под которым выполнен вход.";

QString Text(const char *AText)
{
    return QString::fromUtf8(AText);
}

// A rule of the operators' writes refuses the write with AText.
[[noreturn]] void Refuse(const QString &AText)
{
    throw TWriteRefused(TWriteRefused::TKind::Constraint, AText);
}

// What is stored of one operator, read inside the write that depends on it.
struct TStoredUser
{
    bool Found = false;
    int Role = 0;
    bool IsActive = false;

    bool IsActiveAdministrator() const { return Found && IsActive && Role == TRole::Administrator; }
};

TStoredUser ReadStoredUser(const TSqlRunner &ASql, int AUserId)
{
    TStoredUser stored;
    ASql.Select({QStringLiteral("SELECT ROLE, IS_ACTIVE FROM USERS"),
                 QStringLiteral(" WHERE (ID = :userId_) AND (IS_DELETED = 0)")},
                {{QStringLiteral("userId_"), AUserId}}, [&](const TSqlRow &ARow) {
                    stored.Found = true;
                    stored.Role = ARow.Int("ROLE");
                    stored.IsActive = ARow.Flag("IS_ACTIVE");
                });
    return stored;
}

// The logged-in operator's role as the database holds it now, not as it was at login.
void RequireAdministrator(const TSqlRunner &ASql)
{
    if (CurrentUser.Id <= 0 || !ReadStoredUser(ASql, CurrentUser.Id).IsActiveAdministrator())
        Refuse(Text(NotAdministratorText));
}

// Refuses a write that would leave no active administrator besides AUserId. The active
// administrators' rows are locked first, so that two such writes on several desks cannot each
// count the other's administrator: the second waits for the first and then sees its change.
void RequireAnotherAdministrator(const TSqlRunner &ASql, int AUserId)
{
    int others = 0;
    ASql.Select({QStringLiteral("SELECT ID FROM USERS"),
                 QStringLiteral(" WHERE (ROLE = :role_) AND (IS_ACTIVE > 0) AND (IS_DELETED = 0)"),
                 QStringLiteral(" WITH LOCK")},
                {{QStringLiteral("role_"), TRole::Administrator}}, [&](const TSqlRow &ARow) {
                    if (ARow.Int("ID") != AUserId)
                        ++others;
                });
    if (others == 0)
        Refuse(Text(LastAdministratorText));
}

// Logins are told apart without regard to letter case among the operators not deleted, so that
// a login never names two of them; and every operator has one, else an empty login field would
// log in.
void RequireFreeLogin(const TSqlRunner &ASql, const QString &ALogin, int AUserId)
{
    if (ALogin.trimmed().isEmpty())
        Refuse(Text(NoLoginText));
    bool taken = false;
    ASql.Select({QStringLiteral("SELECT FIRST 1 ID FROM USERS"),
                 QStringLiteral(" WHERE (IS_DELETED = 0) AND (ID <> :userId_)"),
                 QStringLiteral("   AND (UPPER(LOGIN) = UPPER(CAST(:login_ AS VARCHAR(%1))))")
                     .arg(TColumnLength::Login)},
                {{QStringLiteral("userId_"), AUserId}, {QStringLiteral("login_"), ALogin}},
                [&](const TSqlRow &) { taken = true; });
    if (taken)
        Refuse(QStringLiteral("Логин \"%1\" уже есть у другого пользователя.").arg(ALogin));
}

// An active operator that a login names, with the stored hash of the password.
struct TLoginCandidate
{
    TUser User;
    QString Hash;
};

// The active operators with the login ALogin exactly as typed; *ANamed gets the operator that
// the login names, active or not (0 when it names nobody).
QList<TLoginCandidate> ReadLoginCandidates(const TSqlRunner &ASql, const QString &ALogin,
                                           int *ANamed)
{
    QList<TLoginCandidate> candidates;
    *ANamed = 0;
    // A text longer than the column names nobody (and the engine would refuse it); so does an
    // empty one, which an operator stored before logins were required would otherwise match.
    if (ALogin.size() > TColumnLength::Login || ALogin.trimmed().isEmpty())
        return candidates;
    ASql.Select({QStringLiteral("SELECT *"), QStringLiteral(" FROM USERS"),
                 QStringLiteral(" WHERE (LOGIN = :login_) "),
                 QStringLiteral("   AND (IS_DELETED = 0) ")},
                {{QStringLiteral("login_"), ALogin}}, [&](const TSqlRow &ARow) {
                    // The database's '=' ignores trailing blanks; the login counts as typed.
                    if (ARow.Str("LOGIN") != ALogin)
                        return;
                    if (*ANamed == 0)
                        *ANamed = ARow.Int("ID");
                    if (ARow.Int("IS_ACTIVE") != 1)
                        return;
                    TUser user;
                    user.Id = ARow.Int("ID");
                    user.Role = ARow.Int("ROLE");
                    user.AccessRights = ARow.Int("ACCESS_RIGHTS");
                    user.FirstName = ARow.Str("FIRST_NAME");
                    user.LastName = ARow.Str("LAST_NAME");
                    user.MiddleName = ARow.Str("MIDDLE_NAME");
                    user.Phone = ARow.Str("PHONE");
                    user.Email = ARow.Str("EMAIL");
                    candidates << TLoginCandidate{user, ARow.Str("PASSWORD")};
                });
    return candidates;
}

// The candidate whose password APassword is; the empty record when none. With no candidate a
// hash is checked all the same: the time taken does not tell which logins exist.
TUser VerifyLogin(const QList<TLoginCandidate> &ACandidates, const QString &APassword)
{
    if (ACandidates.isEmpty())
        TPasswordHash::Verify(TPasswordHash::DummyHash(), APassword);
    for (const TLoginCandidate &candidate : ACandidates) {
        if (TPasswordHash::Verify(candidate.Hash, APassword))
            return candidate.User;
    }
    return TUser();
}

// After five failures in a row each try waits longer: 1 s, 2 s, 4 s ... up to 30 s.
void WaitAfterFailures(const std::function<void(int)> &ADelay, int AFailures)
{
    if (AFailures < FreeLoginAttempts)
        return;
    const int delay = std::min(MaxLoginDelayMs, 1000 << std::min(AFailures - FreeLoginAttempts, 5));
    if (ADelay)
        ADelay(delay);
    else
        WaitWithEvents(delay);
}

// What the journal keeps of a refused login: the login when it names an operator. A login that
// names nobody is not kept: it may be a password typed into the wrong field.
QString RefusedLoginText(const QString &ALogin, int ANamed)
{
    return ANamed > 0 ? ALogin : QStringLiteral("неизвестный логин (длина %1)").arg(ALogin.size());
}

QString EnvironmentOr(const char *AName, const QString &ADefault)
{
    const QString value = qEnvironmentVariable(AName);
    return value.isEmpty() ? ADefault : value;
}

} // namespace

TUser TDModule::LoginUser(const QString &ALogin, const QString &APassword, int AOnlyRole,
                          bool *AOtherRole)
{
    if (AOtherRole)
        *AOtherRole = false;
    int named = 0;
    const QList<TLoginCandidate> candidates = ReadLoginCandidates(FSql, ALogin, &named);
    // Guessing is slowed down: after five failed logins in a row, each try waits longer. The
    // failures are counted in this run and, so that a restart does not cut the wait short, in
    // the database for the operator that the login names (one shared count for logins naming
    // nobody).
    WaitAfterFailures(FLoginDelay, std::max(FFailedLogins, StoredLoginFailures(named)));
    // Verified after the read, so that no transaction stays open while hashing.
    TUser found = VerifyLogin(candidates, APassword);
    if (found.Id > 0 && AOnlyRole >= 0 && found.Role != AOnlyRole) {
        // The right password of an operator that may not log in here: no guess, so no failure
        // is counted, and no login either.
        if (AOtherRole)
            *AOtherRole = true;
        const QString text = QStringLiteral("%1: вход разрешён только с ролью «%2»")
                                 .arg(ALogin, GetRoleName(AOnlyRole));
        FSql.Transaction([&] {
            WriteLog(found.Id, 0, TActionLog::LoginRefused, found.Id, 0, QVariant(), text);
        });
        return TUser();
    }
    if (found.Id > 0) {
        // The moment and the journal's row are a record for the administrator; failing to
        // store them does not stop the operator from working.
        const QDateTime now = Now();
        if (FSql.Transaction([&] {
                FSql.Exec(
                    {QStringLiteral("UPDATE USERS SET LAST_LOGIN = :time_ WHERE ID = :userId_")},
                    {{QStringLiteral("time_"), now}, {QStringLiteral("userId_"), found.Id}});
                WriteLog(found.Id, 0, TActionLog::Login, found.Id, 0, QVariant(), ALogin);
                FSql.Exec({QStringLiteral("DELETE FROM LOGIN_FAILURES WHERE ID_USER = :userId_")},
                          {{QStringLiteral("userId_"), found.Id}});
            }))
            found.LastLogin = now;
    } else {
        // A refused login is recorded on its own (never with the password), under the
        // operator that the login names.
        const QString text = RefusedLoginText(ALogin, named);
        FSql.Transaction([&] {
            WriteLog(named, 0, TActionLog::LoginRefused, named, 0, QVariant(), text);
            CountLoginFailure(named);
        });
    }
    FFailedLogins = found.Id > 0 ? 0 : FFailedLogins + 1;
    return found;
}

TUser TDModule::CheckKioskLeave(const QString &ALogin, const QString &APassword)
{
    int named = 0;
    QList<TLoginCandidate> candidates = ReadLoginCandidates(FSql, ALogin, &named);
    // Only an administrator's password is tried: the kiosk's screen must not tell a member
    // whether a manager's password was right.
    candidates.removeIf([](const TLoginCandidate &ACandidate) {
        return ACandidate.User.Role != TRole::Administrator;
    });
    // Its own count: guesses at the kiosk slow down the kiosk, not the administrators' logins.
    WaitAfterFailures(FLoginDelay, FFailedKioskLeaves);
    const TUser found = VerifyLogin(candidates, APassword);
    const int kiosk = CurrentUser.Id;
    if (found.Id > 0)
        FSql.Transaction(
            [&] { WriteLog(found.Id, 0, TActionLog::KioskLeft, kiosk, 0, QVariant(), ALogin); });
    else
        FSql.Transaction([&] {
            WriteLog(named, 0, TActionLog::KioskLeaveRefused, kiosk, 0, QVariant(),
                     RefusedLoginText(ALogin, named));
        });
    FFailedKioskLeaves = found.Id > 0 ? 0 : FFailedKioskLeaves + 1;
    return found;
}

int TDModule::StoredLoginFailures(int AUserId)
{
    int failures = 0;
    try {
        FSql.Select(
            {QStringLiteral("SELECT FAILURES FROM LOGIN_FAILURES WHERE ID_USER = :userId_")},
            {{QStringLiteral("userId_"), AUserId}},
            [&](const TSqlRow &ARow) { failures = ARow.Int("FAILURES"); });
    } catch (const std::exception &) {
        // Without the stored count the count of this run still slows guessing down.
    }
    return failures;
}

void TDModule::CountLoginFailure(int AUserId)
{
    const TSqlParams params{{QStringLiteral("userId_"), AUserId}, {QStringLiteral("time_"), Now()}};
    // Several desks may count at once: the row is updated in place, and made by the first.
    const int updated = FSql.Exec({QStringLiteral("UPDATE LOGIN_FAILURES"),
                                   QStringLiteral(" SET FAILURES = FAILURES + 1, "
                                                  "LAST_FAILURE = :time_"),
                                   QStringLiteral(" WHERE ID_USER = :userId_")},
                                  params);
    if (updated == 0)
        FSql.Exec({QStringLiteral("UPDATE OR INSERT INTO LOGIN_FAILURES"),
                   QStringLiteral(" (ID_USER, FAILURES, LAST_FAILURE)"),
                   QStringLiteral(" VALUES (:userId_, 1, :time_) MATCHING (ID_USER)")},
                  params);
}

void TDModule::CheckUserTable()
{
    bool usable = false;
    FSql.Select({QStringLiteral("SELECT *"), QStringLiteral(" FROM USERS"),
                 QStringLiteral(" WHERE (IS_ACTIVE = 1) "),
                 QStringLiteral("   AND (IS_DELETED = 0) ")},
                {}, [&](const TSqlRow &) { usable = true; });
    if (usable)
        return;

    struct TDefaultUser
    {
        QString Login;
        QString Hash;
        int Role;
        QString Name;
    };
    const QList<TDefaultUser> defaults{
        {QStringLiteral("admin"),
         TPasswordHash::Hash(EnvironmentOr("TARVELION_ADMIN_PASSWORD", QStringLiteral("Quorv947"))),
         TRole::Administrator, QStringLiteral("Администратор")},
        {QStringLiteral("manager"),
         TPasswordHash::Hash(
             EnvironmentOr("TARVELION_MANAGER_PASSWORD", QStringLiteral("GlimPostern"))),
         TRole::Manager, QStringLiteral("Менеджер")},
    };
    for (const TDefaultUser &user : defaults) {
        if (user.Hash.isEmpty())
            return;
    }
    // Both operators or neither.
    FSql.Transaction([&] {
        for (const TDefaultUser &user : defaults) {
            FSql.Exec({QStringLiteral("INSERT INTO USERS "),
                       QStringLiteral("(LOGIN, PASSWORD, ROLE, ACCESS_RIGHTS, "),
                       QStringLiteral("FIRST_NAME, IS_ACTIVE, CREATED_BY, CREATED_TIME) "),
                       QStringLiteral(
                           "VALUES (:login_, :password_, :role_, 0, :name_, 1, 0, :createdTime_)")},
                      {{QStringLiteral("login_"), user.Login},
                       {QStringLiteral("password_"), user.Hash},
                       {QStringLiteral("role_"), user.Role},
                       {QStringLiteral("name_"), user.Name},
                       {QStringLiteral("createdTime_"), Now()}});
        }
    });
}

int TDModule::AddUser(PUser AUser)
{
    if (!AUser)
        return RefuseWrite(TWriteFailure::TReason::Database, TWriteFailure::DatabaseText());
    // Hashed before the transaction: it takes a noticeable moment.
    const QString hash
        = AUser->Password.isEmpty() ? QString() : TPasswordHash::Hash(AUser->Password);
    int id = 0;
    const bool ok = RunWrite([&] {
        RequireAdministrator(FSql);
        if (AUser->Password.isEmpty())
            Refuse(Text(NoPasswordText));
        if (hash.isEmpty())
            Refuse(Text(HashFailedText));
        RequireFreeLogin(FSql, AUser->Login, 0);
        id = FSql.InsertReturningId(
            {QStringLiteral("INSERT INTO USERS "),
             QStringLiteral("(LAST_NAME, FIRST_NAME, MIDDLE_NAME, PASSWORD, LOGIN, "),
             QStringLiteral("PHONE, EMAIL, ROLE, ACCESS_RIGHTS, COMMENTS, "),
             QStringLiteral("IS_ACTIVE, CREATED_TIME, CREATED_BY) "),
             QStringLiteral("VALUES (:lastName_, :firstName_, :middleName_, :password_, :login_, "),
             QStringLiteral(":phone_, :email_, :role_, :access_, :comments_, "),
             QStringLiteral(":isActive_, :createdTime_, :createdBy_)"),
             QStringLiteral("RETURNING ID")},
            {{QStringLiteral("lastName_"), AUser->LastName},
             {QStringLiteral("firstName_"), AUser->FirstName},
             {QStringLiteral("middleName_"), AUser->MiddleName},
             {QStringLiteral("password_"), hash},
             {QStringLiteral("login_"), AUser->Login},
             {QStringLiteral("phone_"), AUser->Phone},
             {QStringLiteral("email_"), AUser->Email},
             {QStringLiteral("role_"), AUser->Role},
             {QStringLiteral("access_"), AUser->AccessRights},
             {QStringLiteral("comments_"), AUser->Comments},
             {QStringLiteral("isActive_"), AUser->IsActive ? 1 : 0},
             {QStringLiteral("createdTime_"), Now()},
             {QStringLiteral("createdBy_"), CurrentUser.Id}});
        WriteLog(CurrentUser.Id, 0, TActionLog::OperatorCreated, id, 0, QVariant(), AUser->Login);
    });
    return ok ? id : 0;
}

bool TDModule::UpdateUser(PUser AUser)
{
    if (!AUser)
        return RefuseWrite(TWriteFailure::TReason::Database, TWriteFailure::DatabaseText());
    QStringList lines{
        QStringLiteral("UPDATE USERS SET "), QStringLiteral("LAST_NAME = :lastName_, "),
        QStringLiteral("FIRST_NAME = :firstName_, "),
        QStringLiteral("MIDDLE_NAME = :middleName_, "), QStringLiteral("LOGIN = :login_, ")};
    TSqlParams params{{QStringLiteral("lastName_"), AUser->LastName},
                      {QStringLiteral("firstName_"), AUser->FirstName},
                      {QStringLiteral("middleName_"), AUser->MiddleName},
                      {QStringLiteral("login_"), AUser->Login}};
    // An empty password keeps the stored one.
    QString hash;
    if (!AUser->Password.isEmpty()) {
        hash = TPasswordHash::Hash(AUser->Password);
        lines << QStringLiteral("PASSWORD = :password_, ");
        params << qMakePair(QStringLiteral("password_"), QVariant(hash));
    }
    lines << QStringLiteral("PHONE = :phone_, ") << QStringLiteral("EMAIL = :email_, ")
          << QStringLiteral("ROLE = :role_, ") << QStringLiteral("ACCESS_RIGHTS = :access_, ")
          << QStringLiteral("COMMENTS = :comments_, ") << QStringLiteral("IS_ACTIVE = :isActive_, ")
          << QStringLiteral("UPDATED_TIME = :updatedTime_, ")
          << QStringLiteral("UPDATED_BY = :updatedBy_ ") << QStringLiteral("WHERE ID = :userId_")
          << QStringLiteral("  AND IS_DELETED = 0");
    params << qMakePair(QStringLiteral("phone_"), QVariant(AUser->Phone))
           << qMakePair(QStringLiteral("email_"), QVariant(AUser->Email))
           << qMakePair(QStringLiteral("role_"), QVariant(AUser->Role))
           << qMakePair(QStringLiteral("access_"), QVariant(AUser->AccessRights))
           << qMakePair(QStringLiteral("comments_"), QVariant(AUser->Comments))
           << qMakePair(QStringLiteral("isActive_"), QVariant(AUser->IsActive ? 1 : 0))
           << qMakePair(QStringLiteral("updatedTime_"), QVariant(Now()))
           << qMakePair(QStringLiteral("updatedBy_"), QVariant(CurrentUser.Id))
           << qMakePair(QStringLiteral("userId_"), QVariant(AUser->Id));
    return RunWrite([&] {
        RequireAdministrator(FSql);
        if (!AUser->Password.isEmpty() && hash.isEmpty())
            Refuse(Text(HashFailedText));
        RequireFreeLogin(FSql, AUser->Login, AUser->Id);
        const bool staysAdministrator = AUser->IsActive && AUser->Role == TRole::Administrator;
        if (!staysAdministrator && ReadStoredUser(FSql, AUser->Id).IsActiveAdministrator())
            RequireAnotherAdministrator(FSql, AUser->Id);
        if (FUserWriteChecked)
            FUserWriteChecked();
        if (FSql.Exec(lines, params) == 0)
            throw TWriteRefused(TWriteRefused::TKind::RecordGone,
                                TWriteFailure::GoneText(TWriteFailure::TRecord::Operator));
        WriteLog(CurrentUser.Id, 0, TActionLog::OperatorChanged, AUser->Id, 0, QVariant(),
                 AUser->Login);
    });
}

bool TDModule::DeleteUser(PUser AUser)
{
    if (!AUser)
        return RefuseWrite(TWriteFailure::TReason::Database, TWriteFailure::DatabaseText());
    return RunWrite([&] {
        RequireAdministrator(FSql);
        if (AUser->Id == CurrentUser.Id)
            Refuse(Text(OwnRowText));
        if (ReadStoredUser(FSql, AUser->Id).IsActiveAdministrator())
            RequireAnotherAdministrator(FSql, AUser->Id);
        if (FUserWriteChecked)
            FUserWriteChecked();
        const int deleted = FSql.Exec(
            {QStringLiteral("UPDATE USERS SET "), QStringLiteral("IS_DELETED = 1, "),
             QStringLiteral("IS_ACTIVE = 0, "), QStringLiteral("DELETED_TIME = :updatedTime_, "),
             QStringLiteral("DELETED_BY = :updatedBy_ "), QStringLiteral("WHERE ID = :userId_"),
             QStringLiteral("  AND IS_DELETED = 0")},
            {{QStringLiteral("updatedTime_"), Now()},
             {QStringLiteral("updatedBy_"), CurrentUser.Id},
             {QStringLiteral("userId_"), AUser->Id}});
        if (deleted == 0)
            throw TWriteRefused(TWriteRefused::TKind::RecordGone,
                                TWriteFailure::GoneText(TWriteFailure::TRecord::Operator));
        WriteLog(CurrentUser.Id, 0, TActionLog::OperatorDeleted, AUser->Id, 0, QVariant(),
                 AUser->Login);
    });
}

bool TDModule::CurrentUserIsAdministrator()
{
    return CurrentUser.Id > 0 && ReadStoredUser(FSql, CurrentUser.Id).IsActiveAdministrator();
}

TUser TDModule::GetUserById(int AUserId)
{
    RefuseToKiosk();
    TUser result;
    FSql.Select({QStringLiteral("SELECT *"), QStringLiteral(" FROM USERS"),
                 QStringLiteral(" WHERE IS_DELETED=0 "), QStringLiteral("   AND ID = :userId_")},
                {{"userId_", AUserId}}, [&](const TSqlRow &ARow) {
                    if (result.Id == 0)
                        result = ReadUser(ARow);
                });
    return result;
}

TUserList TDModule::GetUserList(bool AActiveOnly, const TSqlFilter &AFilter)
{
    RefuseToKiosk();
    QStringList lines{QStringLiteral("SELECT *"), QStringLiteral(" FROM USERS"),
                      QStringLiteral(" WHERE (IS_DELETED = 0) ")};
    if (AActiveOnly)
        lines << QStringLiteral(" AND (IS_ACTIVE > 0)");
    lines << AFilter.Line() << QStringLiteral(" ORDER BY LAST_NAME, FIRST_NAME, MIDDLE_NAME");
    TUserList result;
    FSql.Select(lines, AFilter.Values, [&](const TSqlRow &ARow) { result << ReadUser(ARow); });
    return result;
}

QString TDModule::GetRoleName(int ARole)
{
    switch (ARole) {
    case TRole::Manager:
        return QStringLiteral("Менеджер");
    case TRole::Administrator:
        return QStringLiteral("Администратор");
    case TRole::Kiosk:
        return QStringLiteral("Киоск");
    default:
        return {};
    }
}
