/*
 * Hashes and checks passwords with libsodium's Argon2id at its interactive limits, after
 * initialising the library once per process.
 */
#include "TPasswordHash.h"

#include <QByteArray>

#include <sodium.h>

namespace {

bool SodiumReady()
{
    // sodium_init runs on the first call only; a negative result means the library cannot be used,
    // and every later call then fails.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

} // namespace

QString TPasswordHash::Hash(const QString &APassword)
{
    if (!SodiumReady())
        return {};
    const QByteArray password = APassword.toUtf8();
    char hash[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(hash, password.constData(),
                              static_cast<unsigned long long>(password.size()),
                              crypto_pwhash_OPSLIMIT_INTERACTIVE,
                              crypto_pwhash_MEMLIMIT_INTERACTIVE, crypto_pwhash_ALG_ARGON2ID13)
        != 0)
        return {};
    return QString::fromLatin1(hash);
}

bool TPasswordHash::Verify(const QString &AHash, const QString &APassword)
{
    if (!SodiumReady() || AHash.isEmpty())
        return false;
    const QByteArray hash = AHash.toLatin1();
    // The library reads a NUL-terminated string of fewer than crypto_pwhash_STRBYTES bytes, so a
    // longer value is refused before it is read.
    if (hash.size() >= crypto_pwhash_STRBYTES)
        return false;
    const QByteArray password = APassword.toUtf8();
    return crypto_pwhash_str_verify(hash.constData(), password.constData(),
                                    static_cast<unsigned long long>(password.size()))
           == 0;
}

const QString &TPasswordHash::DummyHash()
{
    // A hash of a random password nobody knows, made like every other hash.
    static const QString hash = [] {
        // Made once, on first use; 32 random bytes written as 64 hex characters serve as the
        // password.
        if (!SodiumReady())
            return QString();
        unsigned char secret[32];
        randombytes_buf(secret, sizeof secret);
        char text[sizeof secret * 2 + 1];
        sodium_bin2hex(text, sizeof text, secret, sizeof secret);
        return Hash(QString::fromLatin1(text));
    }();
    return hash;
}
