/*
 * A line edit that reads a typed date and writes it back in full. Parse splits dotted text, or six
 * or eight plain digits, into day, month and year, and MakeDate checks each part's digits and
 * refuses dates before MinimumDate(). Value() also refuses dates before the box's own FMinimum.
 * That field is shared with SetMinimum and the calendar popup, which is made on the first
 * ShowCalendar and writes its choice back through SetValue. When editing ends, a readable date is
 * rewritten as dd.MM.yyyy, while unreadable text is left as typed for CheckReadable to refuse.
 */
#include "TDateBox.h"

#include "TMessageService.h"

#include <QAction>
#include <QCalendarWidget>
#include <QKeyEvent>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QStyle>

#include <algorithm>

namespace {

const QString DateFormat = QStringLiteral("dd.MM.yyyy");

// A day, month and year of one or two, one or two, and two or four digits as a date; a year of
// two digits is of this century.
QDate MakeDate(const QString &ADay, const QString &AMonth, const QString &AYear)
{
    // True only when the part's length lies in [AMin, AMax] and each character is a digit.
    const auto digits = [](const QString &APart, int AMin, int AMax) {
        if (APart.size() < AMin || APart.size() > AMax)
            return false;
        for (const QChar c : APart)
            if (!c.isDigit())
                return false;
        return true;
    };
    // The year's length is tested for 2 or 4 on its own, because digits(AYear, 2, 4) alone would
    // let a three-digit year through; "1.1.25" passes with day 1, month 1, year 25.
    if (!digits(ADay, 1, 2) || !digits(AMonth, 1, 2) || !(AYear.size() == 2 || AYear.size() == 4)
        || !digits(AYear, 2, 4))
        return {};
    int year = AYear.toInt();
    // A two-digit year always lands in 2000–2099: "25" gives 2025 and "99" gives 2099, never 1999.
    if (AYear.size() == 2)
        year += 2000;
    // QDate refuses impossible days, so "31.02.2025" yields an invalid date here.
    const QDate date(year, AMonth.toInt(), ADay.toInt());
    // A real date before MinimumDate() is treated as no date.
    return date.isValid() && date >= TDateBox::MinimumDate() ? date : QDate();
}

} // namespace

TDateBox::TDateBox(QWidget *AParent)
    : QLineEdit(AParent)
{
    // Only digits and dots, at most ten ("17.01.2025" is exactly ten); the shape is not checked,
    // so half-typed text stays in the box for the readers to refuse.
    setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]{0,10}")), this));
    setPlaceholderText(QStringLiteral("дд.мм.гггг"));
    QAction *calendar
        = addAction(QIcon::fromTheme(QStringLiteral("x-office-calendar"),
                                     style()->standardIcon(QStyle::SP_FileDialogContentsView)),
                    QLineEdit::TrailingPosition);
    calendar->setObjectName(QStringLiteral("actionCalendar"));
    calendar->setToolTip(tr("Календарь"));
    connect(calendar, &QAction::triggered, this, &TDateBox::ShowCalendar);
    // A typed date is shown in full once the operator leaves the box.
    connect(this, &QLineEdit::editingFinished, this, [this] {
        // Only a readable date is rewritten, e.g. "1.1.25" becomes "01.01.2025"; unreadable text
        // is kept so CheckReadable can point at it.
        if (const QDate date = Value(); date.isValid())
            setText(date.toString(DateFormat));
    });
}

QDate TDateBox::Parse(const QString &AText)
{
    const QString text = AText.trimmed();
    // Dotted text needs exactly three parts; "17.01" or "1.1.2025.3" gives an invalid date.
    if (text.contains(QLatin1Char('.'))) {
        const QStringList parts = text.split(QLatin1Char('.'));
        return parts.size() == 3 ? MakeDate(parts.at(0), parts.at(1), parts.at(2)) : QDate();
    }
    // Without dots, only eight digits ("17012025") or six ("170125" → 17, 01, 25 → 2025) are read;
    // any other length, including empty text, is no date.
    if (text.size() == 8 || text.size() == 6)
        return MakeDate(text.left(2), text.mid(2, 2), text.mid(4));
    return {};
}

QString TDateBox::UnreadableText()
{
    return tr("Дата указана неверно.");
}

bool TDateBox::CheckReadable(const QList<TDateBox *> &ABoxes, TMessageService &AMessages)
{
    // Stops at the first unreadable box, so only one warning is shown, and the order of ABoxes
    // decides which box takes focus.
    for (TDateBox *box : ABoxes) {
        if (box->IsReadable())
            continue;
        AMessages.Warning(UnreadableText());
        box->setFocus();
        box->selectAll();
        return false;
    }
    return true;
}

bool TDateBox::IsEmpty() const
{
    return text().trimmed().isEmpty();
}

bool TDateBox::IsReadable() const
{
    // An empty box that is not required passes. A required empty box fails because its Value() is
    // invalid, and so does text dated before FMinimum.
    return (IsEmpty() && !FRequired) || Value().isValid();
}

QDate TDateBox::Value() const
{
    const QDate date = Parse(text());
    return date.isValid() && date >= FMinimum ? date : QDate();
}

void TDateBox::SetMinimum(const QDate &ADate)
{
    // Never earlier than MinimumDate(). An open calendar is kept in step; one not yet made takes
    // FMinimum when ShowCalendar creates it.
    FMinimum = std::max(ADate, MinimumDate());
    if (FCalendar)
        FCalendar->setMinimumDate(FMinimum);
}

void TDateBox::SetValue(const QDate &ADate)
{
    // Only MinimumDate() is checked here; a date between it and FMinimum is shown, and Value()
    // then reads it as no date.
    setText(ADate.isValid() && ADate >= MinimumDate() ? ADate.toString(DateFormat) : QString());
}

void TDateBox::Clear()
{
    clear();
}

void TDateBox::ShowCalendar()
{
    // Made once and kept as the box's child, so its minimum and connections last. It is a popup
    // window, so it closes on a click outside it.
    if (!FCalendar) {
        FCalendar = new QCalendarWidget(this);
        FCalendar->setObjectName(QStringLiteral("calendarPopup"));
        FCalendar->setWindowFlags(Qt::Popup);
        FCalendar->setMinimumDate(FMinimum);
        connect(FCalendar, &QCalendarWidget::clicked, this, &TDateBox::CalendarChosen);
        connect(FCalendar, &QCalendarWidget::activated, this, &TDateBox::CalendarChosen);
    }
    // With no date in the box, it starts on today, or on FMinimum when that lies later than today.
    const QDate date = Value().isValid() ? Value() : std::max(QDate::currentDate(), FMinimum);
    FCalendar->setSelectedDate(date);
    FCalendar->setCurrentPage(date.year(), date.month());
    FCalendar->adjustSize();
    // Below the box, or above it where the screen ends.
    QPoint place = mapToGlobal(QPoint(0, height()));
    if (const QScreen *screen = this->screen()) {
        const QRect area = screen->availableGeometry();
        // If the calendar would pass the bottom of the available area, it is placed with its
        // bottom at the box's top edge instead. It is also shifted left so its right edge stays on
        // screen.
        if (place.y() + FCalendar->height() > area.bottom())
            place.setY(mapToGlobal(QPoint(0, 0)).y() - FCalendar->height());
        place.setX(std::min(place.x(), area.right() - FCalendar->width()));
    }
    FCalendar->move(place);
    FCalendar->show();
    FCalendar->setFocus();
}

void TDateBox::CalendarChosen(const QDate &ADate)
{
    // The popup is hidden and focus returns to the box before editingFinished is emitted, so
    // listeners see the same signal they get after typing.
    SetValue(ADate);
    FCalendar->hide();
    setFocus();
    emit editingFinished();
}

void TDateBox::keyPressEvent(QKeyEvent *AEvent)
{
    // F4 or Alt+Down opens the calendar; the event is accepted and not passed to QLineEdit.
    if (AEvent->key() == Qt::Key_F4
        || (AEvent->key() == Qt::Key_Down && AEvent->modifiers().testFlag(Qt::AltModifier))) {
        ShowCalendar();
        AEvent->accept();
        return;
    }
    QLineEdit::keyPressEvent(AEvent);
}
