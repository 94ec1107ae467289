#include "TMoneyEdit.h"

#include <QRegularExpressionValidator>

TMoneyEdit::TMoneyEdit(QWidget *AParent)
    : QLineEdit(AParent)
{
    // Blanks are the thousands separator of the shown value.
    setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("^\\s*[-+]?[0-9 \\x{00A0}]{0,20}([.,][0-9]{0,2})?\\s*$")),
        this));
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    SetValue(TMoney());
}

TMoney TMoneyEdit::Value() const
{
    TMoney value;
    if (!TMoney::TryParse(text(), &value))
        return TMoney();
    return value;
}

void TMoneyEdit::SetValue(TMoney AValue)
{
    setText(AValue.ToDisplayString());
}
