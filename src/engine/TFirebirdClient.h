#pragma once

#include <QString>

// What the program asks of the engine's own client API, which the Qt driver does not offer: the
// forced-writes flag of a database file, set through an attachment parameter.
namespace TFirebirdClient {

// Whether the engine writes the file's pages synchronously. False with AError when the file is
// no database the engine can open.
bool ReadForcedWrites(const QString &APath, bool *AOn, QString *AError);

// Switches synchronous writes of the file on or off. False with AError on failure.
bool WriteForcedWrites(const QString &APath, bool AOn, QString *AError);

} // namespace TFirebirdClient
