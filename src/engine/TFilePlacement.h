#pragma once

// A file such as a workbook is written under a temporary name first and put in place when
// complete, so a failed write leaves no half-written file under the real name.

#include <QString>

#include <functional>

// Puts a file written under a temporary name in place in one step. With AReplace an older file
// of the name is replaced by the rename itself, so either the old file or the new one is there
// at every moment; without it the rename refuses a file that appeared meanwhile. On failure the
// temporary file is removed and false returned.
bool PutFileInPlace(const QString &APartial, const QString &AFileName, bool AReplace);

// The temporary name for AFileName, with any leftover of an earlier try removed; empty, with the
// reason in AError, when AFileName exists and may not be replaced.
QString TemporaryFileFor(const QString &AFileName, bool AReplace, QString *AError);

// Asked by PutFileInPlace just before it places a file: when it answers true (a command of the
// database tool stopped by a signal), the temporary file is removed and nothing is placed.
void SetPlacementStop(std::function<bool()> AStop);
