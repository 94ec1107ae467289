/*
 * An event filter on a filter group's widget that calls a stored function on Return or Enter. It
 * only sees key presses that reach the group itself, meaning those its child boxes passed on.
 */
#include "TEnterApplies.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

// Parented to AGroup, so the filter is deleted with the group and needs no other owner.
TEnterApplies::TEnterApplies(QWidget *AGroup, std::function<void()> AApply)
    : QObject(AGroup)
    , FApply(std::move(AApply))
{
    AGroup->installEventFilter(this);
}

void TEnterApplies::Install(QWidget *AGroup, std::function<void()> AApply)
{
    new TEnterApplies(AGroup, std::move(AApply));
}

bool TEnterApplies::eventFilter(QObject *AWatched, QEvent *AEvent)
{
    if (AEvent->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(AEvent);
        // A button of the group keeps its own meaning: Enter on "Все" does not filter.
        const bool onButton
            = qobject_cast<QAbstractButton *>(QApplication::focusWidget()) != nullptr;
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !onButton) {
            FApply();
            // Consumed, so the key goes no further up the parent chain.
            return true;
        }
    }
    return QObject::eventFilter(AWatched, AEvent);
}
