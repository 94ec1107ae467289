/*
 * Converts between whole kopecks and text or doubles: parsing accepts a point or a comma and an
 * optional sign, and the four text forms differ only in separator, grouping and trailing zeros.
 */
#include "TMoney.h"

#include <QLocale>

#include <cmath>

TMoney TMoney::FromDouble(double AValue)
{
    return TMoney(qint64(std::llround(AValue * 100.0)));
}

bool TMoney::TryParse(const QString &AText, TMoney *AResult)
{
    QString text = AText.trimmed();
    // Drops ordinary and no-break blanks anywhere, so a grouped amount such as "1 234,50" parses
    // too.
    text.remove(QChar(' ')).remove(QChar(0x00A0));
    text.replace(QChar(','), QChar('.'));
    if (text.isEmpty())
        return false;
    bool negative = false;
    if (text.startsWith('-') || text.startsWith('+')) {
        negative = text.startsWith('-');
        text.remove(0, 1);
    }
    const qsizetype dot = text.indexOf('.');
    const QString whole = dot < 0 ? text : text.left(dot);
    const QString fraction = dot < 0 ? QString() : text.mid(dot + 1);
    if (whole.isEmpty() && fraction.isEmpty())
        return false;
    // At most two decimals; sixteen whole digits times 100 stay well inside qint64.
    if (fraction.size() > 2 || whole.size() > 16)
        return false;
    for (const QChar c : whole + fraction) {
        // isDigit also accepts digits of other scripts, which toLongLong would not read; the
        // code-point test keeps ASCII digits only.
        if (!c.isDigit() || c.unicode() > '9')
            return false;
    }
    qint64 kopecks = whole.isEmpty() ? 0 : whole.toLongLong() * 100;
    if (!fraction.isEmpty())
        kopecks += fraction.size() == 1 ? fraction.toLongLong() * 10 : fraction.toLongLong();
    if (AResult)
        *AResult = TMoney(negative ? -kopecks : kopecks);
    return true;
}

QString TMoney::ToString() const
{
    const qint64 absolute = FKopecks < 0 ? -FKopecks : FKopecks;
    return QStringLiteral("%1%2.%3")
        .arg(FKopecks < 0 ? QStringLiteral("-") : QString())
        .arg(absolute / 100)
        .arg(absolute % 100, 2, 10, QChar('0'));
}

QString TMoney::ToDisplayString() const
{
    const qint64 absolute = FKopecks < 0 ? -FKopecks : FKopecks;
    QString whole = QString::number(absolute / 100);
    // Inserts a blank every three digits from the right: "1234567" becomes "1 234 567".
    for (qsizetype i = whole.size() - 3; i > 0; i -= 3)
        whole.insert(i, QChar(' '));
    return QStringLiteral("%1%2,%3")
        .arg(FKopecks < 0 ? QStringLiteral("-") : QString())
        .arg(whole)
        .arg(absolute % 100, 2, 10, QChar('0'));
}

QString TMoney::ToPlainString() const
{
    QString text = ToString();
    // Zeros are chopped only back to the point, which always follows the whole part: "600.00"
    // becomes "600." and then "600".
    while (text.endsWith(QChar('0')))
        text.chop(1);
    if (text.endsWith(QChar('.')))
        text.chop(1);
    text.replace(QChar('.'), QChar(','));
    return text;
}

QString TMoney::ToFixedString() const
{
    return ToString().replace(QChar('.'), QChar(','));
}
