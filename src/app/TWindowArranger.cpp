/*
 * Wires the window-menu actions to the MDI area and keeps them enabled only while a child window
 * remains. Cascade and close go straight to the area's own slots. The two tilings, the lining up
 * of minimized windows and minimize-all are done here. AddWindow gives each child a frame that is
 * deleted on close, and that frame's destruction runs UpdateActions again, as does every change of
 * the active window.
 */
#include "TWindowArranger.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>

TWindowArranger::TWindowArranger(QMdiArea *AArea, QAction *ACascade, QAction *ATileHorizontal,
                                 QAction *ATileVertical, QAction *AArrange, QAction *AMinimizeAll,
                                 QAction *AClose)
    : FArea(AArea)
    , FActions{ACascade, ATileHorizontal, ATileVertical, AArrange, AMinimizeAll, AClose}
{
    // Each action also gets its enabled state from UpdateActions, which runs once at the end of
    // construction so the menu starts disabled when the area is empty.
    connect(ACascade, &QAction::triggered, FArea, &QMdiArea::cascadeSubWindows);
    connect(ATileHorizontal, &QAction::triggered, this, [this] { TileSubWindows(Qt::Horizontal); });
    connect(ATileVertical, &QAction::triggered, this, [this] { TileSubWindows(Qt::Vertical); });
    connect(AArrange, &QAction::triggered, this, &TWindowArranger::ArrangeMinimized);
    connect(AMinimizeAll, &QAction::triggered, this, [this] {
        for (QMdiSubWindow *window : FArea->subWindowList())
            window->showMinimized();
    });
    connect(AClose, &QAction::triggered, FArea, &QMdiArea::closeActiveSubWindow);
    connect(FArea, &QMdiArea::subWindowActivated, this, [this] { UpdateActions(); });
    UpdateActions();
}

QMdiSubWindow *TWindowArranger::AddWindow(QWidget *AWindow)
{
    QMdiSubWindow *frame = FArea->addSubWindow(AWindow);
    frame->setAttribute(Qt::WA_DeleteOnClose);
    // The dying frame is passed as AClosing so the count ignores it even if the area still lists
    // it; otherwise closing the last window could leave the actions enabled.
    connect(frame, &QObject::destroyed, this, [this](QObject *AFrame) { UpdateActions(AFrame); });
    return frame;
}

void TWindowArranger::UpdateActions(QObject *AClosing)
{
    // True as soon as one listed window is not AClosing; an empty list, or a list holding only
    // AClosing, disables every action.
    bool any = false;
    for (QMdiSubWindow *window : FArea->subWindowList())
        any = any || window != AClosing;
    for (QAction *action : FActions)
        action->setEnabled(any);
}

void TWindowArranger::TileSubWindows(Qt::Orientation AOrientation)
{
    // Minimized windows keep their place at the bottom, and only the rest share the viewport.
    QList<QMdiSubWindow *> windows;
    for (QMdiSubWindow *window : FArea->subWindowList())
        if (!window->isMinimized())
            windows << window;
    if (windows.isEmpty())
        return;
    // Horizontal tiling stacks full-width windows; vertical tiling puts them side by side.
    const QRect area = FArea->viewport()->rect();
    const int count = int(windows.size());
    for (int i = 0; i < count; ++i) {
        QMdiSubWindow *window = windows.at(i);
        // Restored first, so a maximized window takes the geometry set next.
        window->showNormal();
        if (AOrientation == Qt::Horizontal) {
            // Integer division: a height of 700 among 3 windows gives 233 each at y 0, 233 and
            // 466, and leaves 1 pixel free below.
            const int height = area.height() / count;
            window->setGeometry(0, i * height, area.width(), height);
        } else {
            const int width = area.width() / count;
            window->setGeometry(i * width, 0, width, area.height());
        }
    }
}

void TWindowArranger::ArrangeMinimized()
{
    const QRect area = FArea->viewport()->rect();
    int x = 0;
    for (QMdiSubWindow *window : FArea->subWindowList()) {
        if (!window->isMinimized())
            continue;
        const QSize size = window->size();
        // Minimized windows line up left to right on the bottom edge. One that would cross the
        // right edge starts again at x 0 on the same line, unless it is the first, so a window
        // wider than the area is still placed. With a width of 300 and windows 160 wide, the
        // second goes back to 0.
        if (x > 0 && x + size.width() > area.width())
            x = 0;
        window->move(x, area.height() - size.height());
        x += size.width();
    }
}
