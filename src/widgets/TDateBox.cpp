#include "TDateBox.h"

#include <QCalendarWidget>
#include <QKeyEvent>
#include <QLineEdit>

namespace {

// The day before the earliest date a box accepts stands for "empty".
const QDate EmptyMark(1899, 12, 31);

} // namespace

TDateBox::TDateBox(QWidget *AParent)
    : QDateEdit(AParent)
{
    setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    setCalendarPopup(true);
    setMinimumDate(EmptyMark);
    // A blank that is not empty text: an empty special text would not be shown.
    setSpecialValueText(QStringLiteral(" "));
    Clear();
}

bool TDateBox::IsEmpty() const
{
    return date() == EmptyDate();
}

QDate TDateBox::Value() const
{
    return IsEmpty() ? QDate() : date();
}

void TDateBox::SetValue(const QDate &ADate)
{
    setDate(ADate.isValid() && ADate > EmptyDate() ? ADate : EmptyDate());
}

void TDateBox::Clear()
{
    setDate(EmptyDate());
}

void TDateBox::keyPressEvent(QKeyEvent *AEvent)
{
    const bool erase = AEvent->key() == Qt::Key_Delete || AEvent->key() == Qt::Key_Backspace;
    if (erase && (lineEdit()->selectedText() == lineEdit()->text() || IsEmpty())) {
        Clear();
        AEvent->accept();
        return;
    }
    // Typing into an empty box starts from today's date.
    if (IsEmpty() && !AEvent->text().isEmpty() && AEvent->text().at(0).isDigit())
        setDate(QDate::currentDate());
    QDateEdit::keyPressEvent(AEvent);
}

void TDateBox::mousePressEvent(QMouseEvent *AEvent)
{
    if (!IsEmpty()) {
        QDateEdit::mousePressEvent(AEvent);
        return;
    }
    // The calendar opens on the box's date: today, rather than the mark of an empty box. A
    // click that opened no calendar leaves the box empty.
    setDate(QDate::currentDate());
    QDateEdit::mousePressEvent(AEvent);
    if (!calendarWidget() || !calendarWidget()->isVisible())
        Clear();
}
