#pragma once

// The operator role codes stored in USERS.ROLE; they equal the positions of the role names in
// the operator editor's role box.
namespace TUserRole {

constexpr int Manager = 0;
constexpr int Administrator = 1;
// The self check-in screen by the entrance: it checks clients in and out and does nothing else.
constexpr int Kiosk = 2;

} // namespace TUserRole
