/*
 * Connects five QActions to the editing calls of the focused widget and enables them only while a
 * QLineEdit, QTextEdit or QPlainTextEdit has the focus. Each trigger looks up the focus widget at
 * that moment and dispatches through one template shared by the three field types. Every focus
 * change in the application re-runs Update.
 */
#include "TEditActions.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

#include <type_traits>

namespace {

enum class TEdit { Copy, Cut, Paste, Delete, Undo };

// The text fields offer the same editing calls, but for deleting: a line field deletes only a
// selection, a text field its cursor's selection.
template<class TText> void EditText(TText *AText, TEdit AEdit)
{
    switch (AEdit) {
    case TEdit::Copy:
        AText->copy();
        break;
    case TEdit::Cut:
        AText->cut();
        break;
    case TEdit::Paste:
        AText->paste();
        break;
    case TEdit::Delete:
        // if constexpr compiles this branch only for QLineEdit, which has no textCursor.
        if constexpr (std::is_same_v<TText, QLineEdit>) {
            // A read-only field is left alone, and so is a line field with no selection, so Delete
            // never removes the character at the cursor.
            if (!AText->isReadOnly() && AText->hasSelectedText())
                AText->del();
        } else if (!AText->isReadOnly()) {
            // When the cursor has no selection, nothing is removed.
            AText->textCursor().removeSelectedText();
        }
        break;
    case TEdit::Undo:
        AText->undo();
        break;
    }
}

// When the focus is on a widget that is not a text field, or on none, nothing happens.
void Apply(TEdit AEdit)
{
    QWidget *focus = QApplication::focusWidget();
    if (auto *line = qobject_cast<QLineEdit *>(focus))
        EditText(line, AEdit);
    else if (auto *text = qobject_cast<QTextEdit *>(focus))
        EditText(text, AEdit);
    else if (auto *plain = qobject_cast<QPlainTextEdit *>(focus))
        EditText(plain, AEdit);
}

} // namespace

TEditActions::TEditActions(QAction *ACopy, QAction *ACut, QAction *APaste, QAction *ADelete,
                           QAction *AUndo)
    : FActions{ACopy, ACut, APaste, ADelete, AUndo}
{
    // The order must match the constructor's parameters and FActions: the i-th action gets the
    // i-th edit.
    const TEdit edits[] = {TEdit::Copy, TEdit::Cut, TEdit::Paste, TEdit::Delete, TEdit::Undo};
    for (int i = 0; i < FActions.size(); ++i) {
        const TEdit edit = edits[i];
        connect(FActions.at(i), &QAction::triggered, this, [edit] { Apply(edit); });
    }
    connect(qApp, &QApplication::focusChanged, this, &TEditActions::Update);
    // The first call sets the enabled state for whatever has the focus at construction.
    Update();
}

void TEditActions::Update()
{
    QWidget *focus = QApplication::focusWidget();
    const bool hasTarget = qobject_cast<QLineEdit *>(focus) || qobject_cast<QTextEdit *>(focus)
                           || qobject_cast<QPlainTextEdit *>(focus);
    for (QAction *action : FActions)
        action->setEnabled(hasTarget);
}
