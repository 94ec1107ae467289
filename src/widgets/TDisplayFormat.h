#pragma once

#include "TMoney.h"

#include <QString>

class QDate;
class QDateTime;
class QWidget;

// How the program writes dates and money for the operator, the same on every system: Russian
// formats, whatever locale the machine runs in.
namespace TDisplayFormat {

// Makes Russian the default locale of the program (dates, numbers, calendars, the texts of
// standard dialogs). Call before the first window is created: a widget takes its locale then.
void SetProgramLocale();

// Money, in the one form the program shows it everywhere (grids, lists, totals, boxes): thousands
// apart, two decimals after a comma, no currency sign: "2 499,50".
QString Money(TMoney AValue);
// Money inside running text (a hint that wraps): the same, held together by non-breaking spaces
// so that "1 800,00" never breaks across lines.
QString MoneyInText(TMoney AValue);
// A date: "10.12.2026"; an empty date stays empty.
QString Date(const QDate &ADate);
// A moment: "10.12.2026 18:42"; an empty moment stays empty.
QString DateTime(const QDateTime &AMoment);

// Gives every input of AWindow that a label names (its buddy) that label's text as its
// accessible name, so screen readers and automated checks find a field by what the operator
// reads ("Сумма:", "Комментарий:"). A field that has an accessible name keeps it.
void NameFieldsByLabels(QWidget *AWindow);

} // namespace TDisplayFormat
