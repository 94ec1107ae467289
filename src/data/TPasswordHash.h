#pragma once

#include <QString>

// Argon2id password hashes (libsodium): the database never holds an operator's password itself.
class TPasswordHash
{
public:
    // The self-describing hash string of APassword; empty when hashing failed (out of memory).
    static QString Hash(const QString &APassword);
    // True when APassword matches AHash; false for a wrong password or anything not a hash.
    static bool Verify(const QString &AHash, const QString &APassword);
    // A hash that no password matches, of the same cost as the others: checked when a login
    // names nobody, so the answer takes as long as for a wrong password.
    static const QString &DummyHash();
};
