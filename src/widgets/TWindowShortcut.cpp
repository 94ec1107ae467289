#include "TWindowShortcut.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

namespace {

// Watches the requests of the focused widget to keep a key for itself: the claimed key pressed
// inside the window goes to the shortcut instead.
class TShortcutClaim : public QObject
{
public:
    TShortcutClaim(QWidget *AWindow, QAction *AAction)
        : QObject(AWindow)
        , FWindow(AWindow)
        , FAction(AAction)
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override
    {
        if (AEvent->type() != QEvent::ShortcutOverride || !FAction || !FAction->isEnabled())
            return false;
        auto *key = static_cast<QKeyEvent *>(AEvent);
        if (FAction->shortcut().isEmpty()
            || QKeySequence(key->keyCombination()) != FAction->shortcut())
            return false;
        auto *widget = qobject_cast<QWidget *>(AWatched);
        if (!widget || (widget != FWindow && !FWindow->isAncestorOf(widget)))
            return false;
        // Left unaccepted, the key is tried as a shortcut.
        key->ignore();
        return true;
    }

private:
    QWidget *FWindow;
    QPointer<QAction> FAction;
};

} // namespace

namespace TWindowShortcut {

void Claim(QWidget *AWindow, QAction *AAction)
{
    new TShortcutClaim(AWindow, AAction);
}

} // namespace TWindowShortcut
