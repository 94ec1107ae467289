#pragma once

// The program's icons come from the freedesktop theme. Where the platform names no theme that
// has them (a bare X server, the headless platform) the system's icon folders are searched and
// the Adwaita theme installed with the desktop is used.
void EnsureIconTheme();
