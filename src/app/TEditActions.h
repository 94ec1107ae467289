#pragma once

#include <QList>
#include <QObject>

class QAction;

// The standard edit actions of the main window (copy, cut, paste, delete, undo): each works on
// whichever text field has the focus, and they are enabled only while one has it.
class TEditActions : public QObject
{
    Q_OBJECT

public:
    TEditActions(QAction *ACopy, QAction *ACut, QAction *APaste, QAction *ADelete, QAction *AUndo);

    // Enables the actions when the focused widget is a text field, else disables them.
    void Update();

private:
    QList<QAction *> FActions;
};
