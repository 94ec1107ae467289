#include "TEditorFields.h"

#include <QDateEdit>
#include <QTimeEdit>

namespace TEditorFields {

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
