/*
 * Fixed display forms for money, dates and moments, plus field naming for accessibility. Dates use
 * explicit patterns, so the output never depends on the locale; money delegates to TMoney.
 */
#include "TDisplayFormat.h"

#include <QDateTime>
#include <QLabel>
#include <QLocale>
#include <QWidget>

namespace TDisplayFormat {

void SetProgramLocale()
{
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
}

QString Money(TMoney AValue)
{
    return AValue.ToDisplayString();
}

QString MoneyInText(TMoney AValue)
{
    // Every ordinary space becomes U+00A0, the non-breaking space.
    return Money(AValue).replace(QChar(' '), QChar(0x00A0));
}

QString Date(const QDate &ADate)
{
    return ADate.isValid() ? ADate.toString(QStringLiteral("dd.MM.yyyy")) : QString();
}

QString DateTime(const QDateTime &AMoment)
{
    return AMoment.isValid() ? AMoment.toString(QStringLiteral("dd.MM.yyyy HH:mm")) : QString();
}

void NameFieldsByLabels(QWidget *AWindow)
{
    for (const QLabel *label : AWindow->findChildren<QLabel *>()) {
        QWidget *field = label->buddy();
        // Skips labels without a buddy and fields that already have a name. When two labels share
        // a buddy, the first one found names it.
        if (!field || !field->accessibleName().isEmpty())
            continue;
        // "&Сумма:" names the field "Сумма:"; a trailing blank of the caption is no part of it.
        QString name = label->text();
        name.remove(QChar('&'));
        field->setAccessibleName(name.trimmed());
    }
}

} // namespace TDisplayFormat
