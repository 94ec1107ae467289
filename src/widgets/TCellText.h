#pragma once

#include "TMoney.h"

#include <QDate>
#include <QDateTime>
#include <QString>

class QPlainTextEdit;

// How values are written in the cells of the grids and lists, and a length limit for
// multi-line text boxes, shared by the windows of every area.
namespace TCellText {

// Money as the program shows it everywhere: "2 499,50", "12,50", "-0,29".
QString Money(TMoney AValue);
// A date as day.month.year; an empty date stays empty.
QString Date(const QDate &ADate);
// A moment as date, hours and minutes; an empty moment stays empty.
QString DateTime(const QDateTime &AMoment);
// Keeps the text of AEdit within AMaxLength characters, as a line edit's limit does: what goes
// beyond is cut and the cursor stays where it was.
void LimitText(QPlainTextEdit *AEdit, int AMaxLength);

} // namespace TCellText
