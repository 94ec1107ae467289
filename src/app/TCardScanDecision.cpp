#include "TCardScanDecision.h"

TCardScanDecision DecideCardScan(const QString &ACode, const TClient &AClient, bool AInside,
                                 const TServiceList &AUsable)
{
    const QString code = ACode.trimmed();
    if (code.isEmpty())
        return {}; // Enter in the empty field
    if (AClient.Id <= 0)
        return {TCardScanDecision::Refuse, QStringLiteral("Пропуск «%1» не найден").arg(code)};
    const QString name = PersonName(AClient.LastName, AClient.FirstName, AClient.MiddleName);
    if (!AClient.IsActive)
        return {TCardScanDecision::Refuse,
                QStringLiteral("Клиент %1 не активен. Вход не разрешён").arg(name)};
    if (AInside)
        return {TCardScanDecision::CheckOut, {}};
    if (AUsable.isEmpty())
        return {TCardScanDecision::Refuse,
                QStringLiteral("У клиента %1 нет действующих услуг. Вход не разрешён").arg(name)};
    return {TCardScanDecision::CheckIn, {}};
}
