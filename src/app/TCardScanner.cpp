/*
 * Holds back digit key presses in an application-wide event filter, then either replays them to
 * their widget or turns them into a CardScanned code. OnKeyPress collects the digits in FHeld with
 * their target widget and time. A single-shot timer, restarted on each digit, flushes them when no
 * key follows within the interval; Enter after enough quick digits emits the code instead. Flush
 * replays the held keys as synthetic press and release events with FReplaying set, so the filter
 * lets them through.
 */
#include "TCardScanner.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QScopedValueRollback>
#include <QWidget>

namespace {

bool IsDigitKey(const QKeyEvent *AEvent)
{
    // The keypad modifier is masked off so that numeric-pad digits count; any other modifier, such
    // as Shift or Ctrl, makes the key a non-digit.
    const Qt::KeyboardModifiers modifiers = AEvent->modifiers() & ~Qt::KeypadModifier;
    return modifiers == Qt::NoModifier && AEvent->key() >= Qt::Key_0 && AEvent->key() <= Qt::Key_9;
}

bool IsEnterKey(const QKeyEvent *AEvent)
{
    return AEvent->key() == Qt::Key_Return || AEvent->key() == Qt::Key_Enter;
}

} // namespace

TCardScanner::TCardScanner(QWidget *AWindow, QWidget *AField)
    : QObject(AWindow)
    , FWindow(AWindow)
    , FField(AField)
{
    FFlushTimer.setSingleShot(true);
    FFlushTimer.setInterval(FInterval);
    connect(&FFlushTimer, &QTimer::timeout, this, &TCardScanner::Flush);
    // The filter sits on the whole application because key events go to the focused child widget,
    // not to the window.
    qApp->installEventFilter(this);
}

TCardScanner::~TCardScanner()
{
    qApp->removeEventFilter(this);
}

void TCardScanner::SetEnabled(bool AEnabled)
{
    // Held keys are delivered before switching off, so none is lost.
    if (!AEnabled)
        Flush();
    FEnabled = AEnabled;
}

void TCardScanner::SetInterval(int AMilliseconds)
{
    FInterval = AMilliseconds;
    FFlushTimer.setInterval(AMilliseconds);
}

qint64 TCardScanner::Now() const
{
    if (FClock)
        return FClock();
    // Without a test clock, one steady timer shared by every scanner is started on the first call.
    static QElapsedTimer steady;
    if (!steady.isValid())
        steady.start();
    return steady.elapsed();
}

void TCardScanner::Flush()
{
    FFlushTimer.stop();
    // FHeld is emptied first: keys are dropped when their widget has gone, and a nested Flush from
    // a key handler finds nothing to resend.
    const QList<THeldKey> held = std::exchange(FHeld, {});
    QWidget *target = FTarget;
    if (!target)
        return;
    // FReplaying is restored on every return, the early one included.
    const QScopedValueRollback<bool> replaying(FReplaying, true);
    for (const THeldKey &key : held) {
        QKeyEvent press(QEvent::KeyPress, key.Key, key.Modifiers, key.Text);
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, key.Key, key.Modifiers, key.Text);
        QApplication::sendEvent(target, &release);
        // Stops when a replayed key destroyed the target, for example by closing its window.
        if (!FTarget)
            return;
    }
}

bool TCardScanner::Watches(QWidget *ATarget) const
{
    // A modal dialog over the watched window takes the keys as typed, unless the watched
    // window is that dialog.
    const QWidget *modal = QApplication::activeModalWidget();
    // Keys typed into the card field, or outside the watched window, always pass straight through.
    return ATarget && FWindow && ATarget != FField && ATarget->window() == FWindow
           && (!modal || modal == FWindow);
}

bool TCardScanner::eventFilter(QObject *AWatched, QEvent *AEvent)
{
    // While replaying, the synthetic events must pass untouched, or they would be held back again.
    if (!FEnabled || FReplaying)
        return false;
    if (AEvent->type() == QEvent::KeyPress && AWatched->isWidgetType())
        return OnKeyPress(static_cast<QWidget *>(AWatched), static_cast<QKeyEvent *>(AEvent));
    // The release of a digit held back belongs to it.
    if (AEvent->type() == QEvent::KeyRelease && AWatched == FTarget && !FHeld.isEmpty())
        return IsDigitKey(static_cast<QKeyEvent *>(AEvent));
    return false;
}

bool TCardScanner::OnKeyPress(QWidget *ATarget, QKeyEvent *AEvent)
{
    // A key that a widget leaves to its parent comes here again: only the first delivery counts,
    // and that one was either held back (so it never travels on) or let through.
    if (!Watches(ATarget)) {
        Flush();
        return false;
    }
    const qint64 now = Now();
    // With an interval of 50 and the last key at 1000, a key at 1040 is quick. A key at 1060 is
    // not, and it flushes the earlier digits before starting a new run.
    const bool quick = !FHeld.isEmpty() && ATarget == FTarget && now - FLastKey <= FInterval;
    // Auto-repeated digits fall through to Flush, so holding a key down never builds a code.
    if (IsDigitKey(AEvent) && !AEvent->isAutoRepeat()) {
        if (!FHeld.isEmpty() && !quick)
            Flush();
        FTarget = ATarget;
        FHeld << THeldKey{AEvent->key(), AEvent->modifiers(), AEvent->text()};
        FLastKey = now;
        // Restarting the timer sends the held digits on Interval ms after the last one when
        // nothing follows.
        FFlushTimer.start();
        return true;
    }
    // With a minimum length of 4, "123" followed by Enter flushes 1, 2 and 3, and the Enter then
    // reaches the widget.
    if (IsEnterKey(AEvent) && quick && FHeld.size() >= FMinLength) {
        FFlushTimer.stop();
        QString code;
        for (const THeldKey &key : std::as_const(FHeld))
            code += key.Text;
        FHeld.clear();
        emit CardScanned(code);
        return true;
    }
    // Any other key first delivers the held digits and then passes itself, keeping the typed
    // order.
    Flush();
    return false;
}
