#pragma once

#include <QString>

// The program's version, the one its package carries.
QString ProgramVersion();

// The folder of the files installed with the programs (the schema script, the pass card
// template): share/tarvelion beside the programs' bin folder, /usr/share/tarvelion for a package.
QString InstalledDataFolder();

// The user's folder of the program's settings: $XDG_CONFIG_HOME/tarvelion, or
// ~/.config/tarvelion when that is not set. Not created here.
QString UserConfigFolder();

// Whether this process may create files in AFolder.
bool IsWritableFolder(const QString &AFolder);
