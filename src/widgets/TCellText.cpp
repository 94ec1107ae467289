#include "TCellText.h"

#include "TDisplayFormat.h"

#include <QPlainTextEdit>
#include <QTextCursor>

namespace TCellText {

QString Money(TMoney AValue)
{
    return TDisplayFormat::Money(AValue);
}

QString Date(const QDate &ADate)
{
    return TDisplayFormat::Date(ADate);
}

QString DateTime(const QDateTime &AMoment)
{
    return TDisplayFormat::DateTime(AMoment);
}

void LimitText(QPlainTextEdit *AEdit, int AMaxLength)
{
    QObject::connect(AEdit, &QPlainTextEdit::textChanged, AEdit, [AEdit, AMaxLength] {
        const QString text = AEdit->toPlainText();
        if (text.size() <= AMaxLength)
            return;
        QTextCursor cursor = AEdit->textCursor();
        const int position = qMin(cursor.position(), AMaxLength);
        AEdit->setPlainText(text.left(AMaxLength));
        cursor = AEdit->textCursor();
        cursor.setPosition(position);
        AEdit->setTextCursor(cursor);
    });
}

} // namespace TCellText
