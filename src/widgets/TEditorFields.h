#pragma once

#include <QString>

#include <functional>

class QAbstractButton;
class QDialog;
class TDModule;
class TMessageService;
class TDateBox;
class TMoneyEdit;
class QTimeEdit;

// Small helpers shared by the editor dialogs.
namespace TEditorFields {

// The warning of an editor whose record is gone: AFirstLine, a line break, "Повторите операцию.".
QString NotFoundText(const QString &AFirstLine);
// A date field that must hold a date: typed as the filters' date boxes take it, and refused
// with the same message when it holds none (CheckDates).
void SetUpDateField(TDateBox *ABox);
// True when every box holds a date it may hold; otherwise tells the operator, focuses the box
// and returns false.
bool CheckDates(const QList<TDateBox *> &ABoxes, TMessageService &AMessages);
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
