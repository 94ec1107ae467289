#pragma once

#include <QDate>
#include <QLineEdit>

class QCalendarWidget;
class TMessageService;

// A date box that can also be empty, for filters where an empty box means "no limit", and the
// date field of every editor, where a date may be required. The date is typed as digits with or
// without dots ("17.01.2025", "17012025", "1.1.25") or picked in a calendar that opens from the
// button at the box's end (or Alt+Down, F4) on the box's date, or on today while the box is
// empty. Text that is no date is kept as typed, so the window that reads the box can refuse it
// with a message (CheckReadable).
class TDateBox : public QLineEdit
{
    Q_OBJECT

public:
    explicit TDateBox(QWidget *AParent = nullptr);

    // The earliest date a box accepts.
    static QDate MinimumDate() { return QDate(1900, 1, 1); }
    // The date that AText stands for, or an invalid date when it stands for none.
    static QDate Parse(const QString &AText);
    // The text of a refused date.
    static QString UnreadableText();
    // True when every box is empty or holds a date; otherwise says so through AMessages,
    // focuses the first box that holds no date and returns false.
    static bool CheckReadable(const QList<TDateBox *> &ABoxes, TMessageService &AMessages);

    bool IsEmpty() const;
    // True when the box is empty (and need not hold a date) or its text is a date.
    bool IsReadable() const;
    // The date shown; invalid when the box is empty or its text is no date, or a date before
    // the box's minimum.
    QDate Value() const;
    // A required box refuses to be empty as it refuses text that is no date.
    void SetRequired(bool ARequired) { FRequired = ARequired; }
    // The earliest date the box takes; MinimumDate() unless set.
    void SetMinimum(const QDate &ADate);
    QDate Minimum() const { return FMinimum; }
    // Shows ADate; an invalid date empties the box.
    void SetValue(const QDate &ADate);
    void Clear();

    // Opens the calendar; it starts on the box's date, or on today while the box holds none.
    void ShowCalendar();
    QCalendarWidget *Calendar() const { return FCalendar; }

protected:
    void keyPressEvent(QKeyEvent *AEvent) override;

private:
    void CalendarChosen(const QDate &ADate);

    QCalendarWidget *FCalendar = nullptr;
    bool FRequired = false;
    QDate FMinimum = MinimumDate();
};
