#pragma once

#include <QString>

// Where the database is: a local file, opened by the embedded engine, or a database on a
// Firebird server, written "host[/port]:path" (the path as the server sees it, or its alias).
struct TDatabaseLocation
{
    QString Host; // empty for a local file
    int Port = 0; // 0: the server's default port
    QString Path;

    bool IsValid() const { return !Path.isEmpty(); }
    bool IsServer() const { return !Host.isEmpty(); }
    // What the engine is given: the path, or "host/port:path".
    QString ConnectString() const;
    // How the location is named in messages.
    QString DisplayName() const;

    // Reads a location as written in config.xml or TARVELION_DATABASE. A text that starts with
    // "/" or "." (or has no ":") is a local file; "host:path" and "host/port:path" name a server.
    // Invalid (IsValid() false) with AError set when the text cannot be read.
    static TDatabaseLocation Parse(const QString &AText, QString *AError = nullptr);
};

// The location the program opens: TARVELION_DATABASE when set, else AConfigured (the element
// of config.xml) when not empty, else ADefaultFile.
QString ChooseDatabaseLocation(const QString &AConfigured, const QString &ADefaultFile);

// The per-user data folder, with a closing "/": "AppData/Roaming/Tarvelio/" in USERPROFILE (in
// HOME where that is not set).
QString UserDataFolder();

// The password of the database user: TARVELION_DB_PASSWORD when set; else the first line of
// the file that TARVELION_DB_PASSWORD_FILE names, or of "database.password" in the per-user data
// folder when that exists. A password
// file must be a regular file of this user that nobody else may read; any other is refused.
// For a local file, where the embedded engine checks no password, the built-in default is used
// when none is set; a server database needs one. Empty with AError set when there is none.
QString DatabasePassword(const TDatabaseLocation &ALocation, QString *AError);
