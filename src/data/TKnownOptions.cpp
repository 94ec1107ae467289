#include "TKnownOptions.h"

#include "TCorrections.h"

#include <algorithm>

int TKnownOption::ValueOf(const QString &AValue) const
{
    bool ok = false;
    const int value = AValue.trimmed().toInt(&ok);
    if (!ok || value < Minimum)
        return Default;
    // A number stored above the range (before the range was checked) keeps what it meant: no
    // more than the most the option allows.
    return std::min(value, Maximum);
}

QString TKnownOption::RangeText() const
{
    return QStringLiteral("от %1 до %2, по умолчанию %3").arg(Minimum).arg(Maximum).arg(Default);
}

const QList<TKnownOption> &KnownOptions()
{
    static const QList<TKnownOption> options{
        // A limit above the window's own days would limit nothing that 0 does not.
        {TFreezeLimit::OptionName, 0, TFreezeLimit::WindowDays, TFreezeLimit::DefaultDays,
         QStringLiteral("сколько дней абонементы клиента могут быть заморожены за 365 дней "
                        "(0: без предела); сверх него замораживает только администратор")},
    };
    return options;
}

const TKnownOption *FindKnownOption(const QString &AName)
{
    const QString name = AName.trimmed();
    for (const TKnownOption &option : KnownOptions()) {
        if (option.Name == name)
            return &option;
    }
    return nullptr;
}
