#pragma once

#include "TMoney.h"

#include <QLineEdit>

// A money field: two decimals, the Russian decimal comma (a point is taken too), a minus sign
// allowed. Text that is no amount reads as 0.
class TMoneyEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit TMoneyEdit(QWidget *AParent = nullptr);

    TMoney Value() const;
    void SetValue(TMoney AValue);
};
