#pragma once

#include <QAbstractButton>
#include <QLabel>
#include <QLayout>
#include <QList>
#include <QString>
#include <QWidget>

// The first part of AWindow that does not fit in it, as "NAME: WxH < WxH" (what it has, what it
// needs); empty when all of it fits: every named widget the operator can see lies inside the
// window, the window is as large as each one's minimum, and each label and button is as large as
// its text. The window may be hidden: it is laid out first.
inline QString UnfitPart(QWidget *AWindow)
{
    const auto sizes = [](const QString &AName, const QSize &AHas, const QSize &ANeeds) {
        return QStringLiteral("%1: %2x%3 < %4x%5")
            .arg(AName)
            .arg(AHas.width())
            .arg(AHas.height())
            .arg(ANeeds.width())
            .arg(ANeeds.height());
    };
    const auto smaller = [](const QSize &AHas, const QSize &ANeeds) {
        return AHas.width() < ANeeds.width() || AHas.height() < ANeeds.height();
    };
    // Outer layouts first (the children come in tree order), as showing the window would.
    AWindow->ensurePolished();
    QList<QWidget *> widgets{AWindow};
    widgets << AWindow->findChildren<QWidget *>();
    for (QWidget *widget : widgets) {
        if (QLayout *layout = widget->layout()) {
            layout->invalidate();
            layout->activate();
        }
    }
    for (QWidget *child : AWindow->findChildren<QWidget *>()) {
        // Qt's own parts of a composite widget carry no name or a "qt_" one.
        if (child->objectName().isEmpty() || child->objectName().startsWith(QLatin1String("qt_"))
            || child->isWindow() || !child->isVisibleTo(AWindow))
            continue;
        const QRect place(child->mapTo(AWindow, QPoint(0, 0)), child->size());
        if (!AWindow->rect().contains(place))
            return sizes(child->objectName() + QStringLiteral(" outside"), AWindow->size(),
                         QSize(place.right() + 1, place.bottom() + 1));
        if (smaller(AWindow->size(), child->minimumSizeHint()))
            return sizes(child->objectName() + QStringLiteral(" in the window"), AWindow->size(),
                         child->minimumSizeHint());
        const auto *label = qobject_cast<const QLabel *>(child);
        const bool text = (label && !label->wordWrap()) || qobject_cast<QAbstractButton *>(child);
        if (text && smaller(child->size(), child->sizeHint()))
            return sizes(child->objectName(), child->size(), child->sizeHint());
    }
    return {};
}
