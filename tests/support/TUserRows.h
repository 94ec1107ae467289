#pragma once

#include "TDModule.h"
#include "TPasswordHash.h"
#include "TRecords.h"
#include "TSqlRunner.h"

#include <QHash>
#include <QString>

// Operator rows written straight into USERS, past the checks of the operator writes: the
// administrator a test acts as, and rows an old database may hold (two operators with one login).
namespace TUserRows {

// The login of the administrator that ActAsAdministrator writes.
inline QString ActingLogin()
{
    return QStringLiteral("acting-admin");
}

// The hash of APassword, made once per test process: hashing is slow on purpose.
inline QString HashOf(const QString &APassword)
{
    static QHash<QString, QString> hashes;
    auto it = hashes.find(APassword);
    if (it == hashes.end())
        it = hashes.insert(APassword, TPasswordHash::Hash(APassword));
    return it.value();
}

// Writes AUser as it is (its password hashed) and gives the new ID.
inline int Insert(const TDModule &ADm, const TUser &AUser)
{
    return ADm.Sql().InsertReturningId(
        {"INSERT INTO USERS (LOGIN, PASSWORD, ROLE, ACCESS_RIGHTS, FIRST_NAME, LAST_NAME,",
         " MIDDLE_NAME, PHONE, EMAIL, COMMENTS, IS_ACTIVE, IS_DELETED)",
         " VALUES (:login_, :password_, :role_, :access_, :first_, :last_, :middle_, :phone_,",
         " :email_, :comments_, :active_, 0)", " RETURNING ID"},
        {{"login_", AUser.Login},
         {"password_", HashOf(AUser.Password)},
         {"role_", AUser.Role},
         {"access_", AUser.AccessRights},
         {"first_", AUser.FirstName},
         {"last_", AUser.LastName},
         {"middle_", AUser.MiddleName},
         {"phone_", AUser.Phone},
         {"email_", AUser.Email},
         {"comments_", AUser.Comments},
         {"active_", AUser.IsActive ? 1 : 0}});
}

// An active operator ALogin of role ARole with the password "Secret 1"; gives the new ID.
inline int AddOperator(const TDModule &ADm, const QString &ALogin, int ARole)
{
    TUser user;
    user.Login = ALogin;
    user.Password = QStringLiteral("Secret 1");
    user.Role = ARole;
    user.IsActive = true;
    return Insert(ADm, user);
}

// Writes an active administrator and makes it the logged-in operator, as a login would.
inline int ActAsAdministrator(const TDModule &ADm)
{
    TUser admin;
    admin.Login = ActingLogin();
    admin.Password = QStringLiteral("acting");
    admin.Role = 1;
    admin.IsActive = true;
    admin.LastName = QStringLiteral("Действующий");
    CurrentUser = TUser();
    CurrentUser.Id = Insert(ADm, admin);
    CurrentUser.Role = 1;
    return CurrentUser.Id;
}

} // namespace TUserRows
