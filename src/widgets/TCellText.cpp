#include "TCellText.h"

#include <QPlainTextEdit>
#include <QTextCursor>

namespace TCellText {

QString Money(TMoney AValue)
{
    QString text = AValue.ToString();
    // "600.00" -> "600", "12.50" -> "12.5": no trailing zeros, as a plain number is written.
    while (text.endsWith(QChar('0')))
        text.chop(1);
    if (text.endsWith(QChar('.')))
        text.chop(1);
    text.replace(QChar('.'), QChar(','));
    return text;
}

QString Date(const QDate &ADate)
{
    return ADate.isValid() ? ADate.toString(QStringLiteral("dd.MM.yyyy")) : QString();
}

QString DateTime(const QDateTime &AMoment)
{
    return AMoment.isValid() ? AMoment.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")) : QString();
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
