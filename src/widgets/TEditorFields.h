#pragma once

#include <QString>

#include <functional>

class QAbstractButton;
class QDateEdit;
class QDialog;
class TDModule;
class TMessageService;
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

// The Save button of an editor: ASave stores what the dialog holds; the dialog closes once it
// was stored, and otherwise stays open with everything as typed while the database's reason is
// shown under AHeadline ("Клиент не сохранён.").
void ConnectSave(QDialog *ADialog, QAbstractButton *AButton, TDModule &ADModule,
                 TMessageService &AMessages, const QString &AHeadline,
                 std::function<bool()> ASave);

} // namespace TEditorFields
