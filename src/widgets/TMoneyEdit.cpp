#include "TMoneyEdit.h"

#include <QRegularExpression>
#include <QValidator>

namespace {

// Lets through what can still become an amount ("", "-", "12,") and refuses the rest, such as
// a 17th whole digit or a third decimal.
class TMoneyValidator : public QValidator
{
public:
    using QValidator::QValidator;

    State validate(QString &AInput, int &) const override
    {
        if (TMoney::TryParse(AInput, nullptr))
            return Acceptable;
        // Blanks are the thousands separator of the shown value.
        static const QRegularExpression partial(QStringLiteral(
            "^\\s*[-+]?[ \\x{00A0}]*([0-9][ \\x{00A0}]*){0,16}([.,][0-9]{0,2})?\\s*$"));
        return partial.match(AInput).hasMatch() ? Intermediate : Invalid;
    }
};

} // namespace

TMoneyEdit::TMoneyEdit(QWidget *AParent)
    : QLineEdit(AParent)
{
    setValidator(new TMoneyValidator(this));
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

bool TMoneyEdit::HasValue() const
{
    return TMoney::TryParse(text(), nullptr);
}

void TMoneyEdit::SetValue(TMoney AValue)
{
    setText(AValue.ToDisplayString());
}
