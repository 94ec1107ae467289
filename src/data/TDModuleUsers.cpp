#include "TDModule.h"

// Operators, roles and login.

TUser TDModule::LoginUser(const QString &, const QString &) { return {}; }
void TDModule::CheckUserTable() {}
int TDModule::AddUser(PUser) { return 0; }
bool TDModule::UpdateUser(PUser) { return false; }
bool TDModule::DeleteUser(PUser) { return false; }
TUser TDModule::GetUserById(int) { return {}; }
TUserList TDModule::GetUserList(bool, const TSqlFilter &) { return {}; }
QString TDModule::GetRoleName(int) { return {}; }
