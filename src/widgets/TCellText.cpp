/*
 * Caps the length of a plain text edit by trimming its text after every change.
 */
#include "TCellText.h"

#include <QPlainTextEdit>
#include <QTextCursor>

namespace TCellText {

void LimitText(QPlainTextEdit *AEdit, int AMaxLength)
{
    QObject::connect(AEdit, &QPlainTextEdit::textChanged, AEdit, [AEdit, AMaxLength] {
        const QString text = AEdit->toPlainText();
        if (text.size() <= AMaxLength)
            return;
        QTextCursor cursor = AEdit->textCursor();
        const int position = qMin(cursor.position(), AMaxLength);
        // setPlainText fires textChanged again, but the text now fits, so that call returns at
        // once. It also moves the cursor, so the saved position is put back, clamped to the new
        // end: a cursor at 120 with a limit of 100 lands at 100.
        AEdit->setPlainText(text.left(AMaxLength));
        cursor = AEdit->textCursor();
        cursor.setPosition(position);
        AEdit->setTextCursor(cursor);
    });
}

} // namespace TCellText
