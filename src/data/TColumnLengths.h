#pragma once

// Lengths of the text columns of the database (db/schema.sql declares the same numbers).
// Editors limit their input to these, so a save never fails on a long text.
namespace TColumnLength {
constexpr int Name = 100;         // LAST_NAME, FIRST_NAME, MIDDLE_NAME, room/service/packet NAME
constexpr int Contact = 250;      // PHONE, EMAIL
constexpr int Login = 250;        // LOGIN
constexpr int PasswordHash = 255; // PASSWORD (an Argon2id hash string)
constexpr int Passport = 100;     // PASSPORT_NUMBER
constexpr int Text = 2000;        // ADDRESS, PASSPORT_ISSUE, COMMENTS
constexpr int OptionName = 100;   // OPTIONS.NAME
constexpr int OptionValue = 2000; // OPTIONS.VAL
} // namespace TColumnLength
