#pragma once

#include <QString>

// What the engine says of a database file, asked directly through its own interface.
namespace TDatabaseFile {

// Why a database file cannot be opened.
enum class TOpenFailure {
    None,        // it opens
    Busy,        // another process (another copy of the program) holds it open
    NotDatabase, // empty, or not a database at all
    Damaged,     // a database whose pages cannot be read
    ReadOnly,    // the file may not be written
    Unreadable,  // the file may not even be read
    Refused,     // the server refused the user name and password
    Other,       // anything else (the engine's text tells)
};

struct TDiagnosis
{
    TOpenFailure Failure = TOpenFailure::None;
    QString EngineText; // the engine's own message, empty when it opens
};

// Tries to open APath (a local file, or a server's database "host[/port]:path" with the
// password APassword) once and tells why it cannot be opened.
TDiagnosis Diagnose(const QString &APath, const QString &APassword = QString());

// Whether APath is a Firebird database by its header: the header page's type, a page size the
// engine knows and the Firebird mark of the on-disk structure's version. False when it cannot be
// read.
bool HasFirebirdHeader(const QString &APath);

// Runs the engine's full validation of APath (which nobody else may have open). True when no
// error was found; otherwise AError holds the engine's text.
bool Validate(const QString &APath, QString *AError);

// A copy of a database made while the engine's backup lock was held is marked as locked in its
// header, and the engine would look for the changes made meanwhile beside it. The copy itself
// is complete: this clears the mark in the first bytes of the file (AOffset: where AData starts).
void ClearBackupLock(char *AData, qint64 AOffset, qint64 ALength);

} // namespace TDatabaseFile
