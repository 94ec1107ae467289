#pragma once

#include <QString>

#include <functional>

class QAbstractButton;
class QDateEdit;
class QDialog;
class TDModule;
class TMessageService;
class TMoneyEdit;
class QTimeEdit;

// Small helpers shared by the editor dialogs.
namespace TEditorFields {

// The warning of an editor whose record is gone: AFirstLine, a line break, "Повторите операцию.".
QString NotFoundText(const QString &AFirstLine);
// A date field: the date only, as day.month.year, nothing before 1 January 1900. Like every
// date-time field it always holds a valid value: emptied text gives the last valid date back.
void SetUpDateEdit(QDateEdit *AEdit);
// The price box of a service or packet editor: a price below zero would raise the deposit of
// whoever buys, so it is refused with a message and the box is focused; 0 is a free item.
bool CheckPrice(TMoneyEdit *APrice, TMessageService &AMessages);

// A time field of hours and minutes; it cannot be emptied either.
void SetUpTimeEdit(QTimeEdit *AEdit);

// The Save button of an editor: ASave stores what the dialog holds; the dialog closes once it
// was stored, and otherwise stays open with everything as typed while the database's reason is
// shown under AHeadline ("Клиент не сохранён."). ACheck, when set, is asked first: false (it
// has told the operator why) keeps the dialog open without a write.
void ConnectSave(QDialog *ADialog, QAbstractButton *AButton, TDModule &ADModule,
                 TMessageService &AMessages, const QString &AHeadline, std::function<bool()> ASave,
                 std::function<bool()> ACheck = {});

} // namespace TEditorFields
