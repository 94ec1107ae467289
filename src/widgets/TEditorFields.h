#pragma once

#include <QString>

class QDateEdit;
class QTimeEdit;

// Small helpers shared by the editor dialogs.
namespace TEditorFields {

// The warning of an editor whose record is gone: AFirstLine, a line break, "Повторите операцию.".
QString NotFoundText(const QString &AFirstLine);
// A date field: the date only, as day.month.year, nothing before 1 January 1900. Like every
// date-time field it always holds a valid value: emptied text gives the last valid date back.
void SetUpDateEdit(QDateEdit *AEdit);
// A time field of hours and minutes; it cannot be emptied either.
void SetUpTimeEdit(QTimeEdit *AEdit);

} // namespace TEditorFields
