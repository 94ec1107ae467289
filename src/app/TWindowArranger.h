#pragma once

#include <QList>
#include <QObject>

class QAction;
class QMdiArea;
class QMdiSubWindow;
class QWidget;

// The child windows of the main window's MDI area and the actions of the "Окно" menu that
// arrange them: cascade, tile across or side by side, line up the minimized, minimize all and
// close. The actions are enabled only while a child window is open.
class TWindowArranger : public QObject
{
    Q_OBJECT

public:
    TWindowArranger(QMdiArea *AArea, QAction *ACascade, QAction *ATileHorizontal,
                    QAction *ATileVertical, QAction *AArrange, QAction *AMinimizeAll,
                    QAction *AClose);

    QMdiArea *Area() const { return FArea; }
    // Adds AWindow as a child window that is deleted when it is closed.
    QMdiSubWindow *AddWindow(QWidget *AWindow);
    // Enables the actions while a child window other than AClosing is open.
    void UpdateActions(QObject *AClosing = nullptr);

private:
    void TileSubWindows(Qt::Orientation AOrientation);
    void ArrangeMinimized();

    QMdiArea *FArea;
    QList<QAction *> FActions;
};
