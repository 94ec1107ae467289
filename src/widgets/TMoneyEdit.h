#pragma once

#include "TMoney.h"

#include <QLineEdit>

// A money field: two decimals, the Russian decimal comma (a point is taken too), a minus sign
// allowed. It takes only amounts that a money column holds exactly (up to 16 whole digits);
// while the text is no amount yet ("-", ","), HasValue() is false and Value() reads 0.
class TMoneyEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit TMoneyEdit(QWidget *AParent = nullptr);

    TMoney Value() const;
    // Whether the text is an amount; a window checks it before it saves.
    bool HasValue() const;
    void SetValue(TMoney AValue);
};
