#pragma once

#include <QString>

// Puts a file written under a temporary name in place in one step. With AReplace an older file
// of the name is replaced by the rename itself, so either the old file or the new one is there
// at every moment; without it the rename refuses a file that appeared meanwhile. On failure the
// temporary file is removed and false returned.
bool PutFileInPlace(const QString &APartial, const QString &AFileName, bool AReplace);
