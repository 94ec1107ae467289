#pragma once

#include <QDate>
#include <QDateEdit>

// A date box that can also be empty, for filters where an empty box means "no limit". Empty is
// shown as a blank box; Delete or Backspace over the whole text empties it. A calendar opened
// from an empty box starts at today.
class TDateBox : public QDateEdit
{
    Q_OBJECT

public:
    explicit TDateBox(QWidget *AParent = nullptr);

    bool IsEmpty() const;
    // The date shown; invalid when the box is empty.
    QDate Value() const;
    // Shows ADate; an invalid date empties the box.
    void SetValue(const QDate &ADate);
    void Clear();

protected:
    void keyPressEvent(QKeyEvent *AEvent) override;
    void mousePressEvent(QMouseEvent *AEvent) override;

private:
    QDate EmptyDate() const { return minimumDate(); }
};
