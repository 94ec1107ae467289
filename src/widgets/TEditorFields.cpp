#include "TEditorFields.h"

#include <QDateEdit>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTimeEdit>

namespace TEditorFields {

void LimitText(QPlainTextEdit *AEdit, int AMaxLength)
{
    QObject::connect(AEdit, &QPlainTextEdit::textChanged, AEdit, [AEdit, AMaxLength] {
        const QString text = AEdit->toPlainText();
        if (text.size() <= AMaxLength)
            return;
        QTextCursor cursor = AEdit->textCursor();
        const int position = qMin(cursor.position(), AMaxLength);
        AEdit->setPlainText(text.left(AMaxLength));
        cursor = AEdit->textCursor();
        cursor.setPosition(position);
        AEdit->setTextCursor(cursor);
    });
}

QString NotFoundText(const QString &AFirstLine)
{
    return AFirstLine + QChar('\n') + QStringLiteral("Повторите операцию.");
}

void SetUpDateEdit(QDateEdit *AEdit)
{
    AEdit->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    AEdit->setMinimumDate(QDate(1900, 1, 1));
    AEdit->setCalendarPopup(true);
    // An unfinished text is given up for the last valid date when the field loses focus.
    AEdit->setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
}

void SetUpTimeEdit(QTimeEdit *AEdit)
{
    AEdit->setDisplayFormat(QStringLiteral("HH:mm"));
    AEdit->setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
}

} // namespace TEditorFields
