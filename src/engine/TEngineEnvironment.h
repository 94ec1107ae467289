#pragma once

#include <QString>

#include <sys/types.h>

// Prepares the process for the embedded database engine; call first thing in main().
// Sets TZ to the system's zone file when unset (the zone is then read once, not per conversion),
// FIREBIRD_LOCK to a private per-user folder when unset, and stops the engine from shutting
// itself down on TERM or INT: the program decides how to end (see TShutdownSignals).
void PrepareEngineEnvironment();

// Ends a process whose database work is done and whose connections are all closed, with exit
// code ACode, after flushing the standard streams, and without the engine's teardown: at exit
// (and in fb_shutdown) the engine's library is unloaded while a thread of a service that has
// just finished (a backup, a restore, a validation) may still run, and the process would then
// die of it after reporting success.
[[noreturn]] void EndProcessAfterEngineWork(int ACode);

// The engine's lock folder for the user AUid: "tarvelion-firebird" under ARuntimeDir when that is
// a private folder of the user, else a private folder "tarvelion-<uid>" under ATempDir. Each
// folder is made with mode 0700; one that exists is used only when it is a real folder of AUid
// (its mode is then made 0700), else a fresh one is made. Empty when no private folder can be
// had.
QString PrivateLockFolder(const QString &ARuntimeDir, const QString &ATempDir, uid_t AUid);

// Makes AFolder with mode 0700 (a missing parent too) or checks the one that is there: a real
// folder (not a link) of AUid, which is then made 0700. False when it is not so.
bool MakePrivateFolder(const QString &AFolder, uid_t AUid);
