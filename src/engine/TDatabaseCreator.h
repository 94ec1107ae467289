#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// Makes a new database file from a creation script (the text of db/schema.sql).
namespace TDatabaseCreator {

// The statements of a script, split at its terminator; understands SET TERM and skips
// comments, SET SQL DIALECT, CREATE DATABASE and COMMIT (the creator commits each statement).
QStringList SplitScript(const QString &AScript);

// Creates APath (which must not exist) with the UTF8 character set and runs the script in it.
// AForcedWrites false trades durability for speed (tests and sample data only).
// False with AError filled on any failure; a half-made file is removed. AStopped, when given,
// is asked before each statement: true gives the creation up (false, and no file is left).
bool CreateDatabase(const QString &APath, const QString &AScript, QString *AError,
                    bool AForcedWrites = true, const std::function<bool()> &AStopped = {});

// The text of the creation script: the file named by TARVELION_SCHEMA, else schema.sql beside
// the program, in the installed data folder or in the source tree it was built from.
QString LoadSchemaScript(QString *AError);

} // namespace TDatabaseCreator
