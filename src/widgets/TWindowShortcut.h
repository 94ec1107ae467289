#pragma once

class QAction;
class QWidget;

// A window's own shortcut that works wherever the cursor is in the window. A text box keeps a
// few Ctrl keys for its editing (Ctrl+E moves to the end of the line) and so takes them from
// every shortcut while it has the focus; a claimed shortcut is not given to the boxes inside
// AWindow while AAction is enabled.
namespace TWindowShortcut {

void Claim(QWidget *AWindow, QAction *AAction);

} // namespace TWindowShortcut
