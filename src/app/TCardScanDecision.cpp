/*
 * Turns a scanned pass-card code into a check-in, a check-out or a refusal. ReadCardScan fetches
 * the client, their presence and their usable entitlements from the data module, and
 * DecideCardScan applies the checks in a fixed order.
 */
#include "TCardScanDecision.h"

#include "TClientCard.h"
#include "TDModule.h"

TCardScanDecision DecideCardScan(const QString &ACode, const TClient &AClient, bool AInside,
                                 const TServiceList &AUsable)
{
    // Trimmed first, so a code of only spaces counts as empty.
    const QString code = ACode.trimmed();
    if (code.isEmpty())
        return {}; // Enter in the empty field
    // The order matters: an inactive client is refused before presence is looked at, and a client
    // inside is checked out even with nothing usable.
    if (AClient.Id <= 0)
        return {TCardScanDecision::Refuse, QStringLiteral("Пропуск «%1» не найден").arg(code),
                TCardScanDecision::UnknownCard};
    const QString name = PersonName(AClient.LastName, AClient.FirstName, AClient.MiddleName);
    if (!AClient.IsActive)
        return {TCardScanDecision::Refuse,
                QStringLiteral("Клиент %1 не активен. Вход не разрешён").arg(name),
                TCardScanDecision::InactiveClient};
    if (AInside)
        return {TCardScanDecision::CheckOut, {}, TCardScanDecision::NoReason};
    if (AUsable.isEmpty())
        return {TCardScanDecision::Refuse,
                QStringLiteral("У клиента %1 нет действующих услуг. Вход не разрешён").arg(name),
                TCardScanDecision::NothingUsable};
    return {TCardScanDecision::CheckIn, {}, TCardScanDecision::NoReason};
}

TCardScan ReadCardScan(TDModule &ADModule, const QString &ACode)
{
    TCardScan scan;
    const QString code = ACode.trimmed();
    // CardClientId is called only for a non-empty code. A result of 0 or less leaves the default
    // client, which DecideCardScan refuses as an unknown card.
    const int clientId = code.isEmpty() ? 0 : CardClientId(code);
    if (clientId > 0)
        scan.Client = ADModule.GetClientById(clientId);
    const bool active = scan.Client.Id > 0 && scan.Client.IsActive;
    // The short-circuit keeps the visits query from running for an unknown or inactive client.
    const bool inside = active && !ADModule.GetClientCurrentVisits(scan.Client.Id).isEmpty();
    if (active && !inside)
        scan.Usable = ADModule.GetClientServiceList(scan.Client.Id, true);
    scan.Decision = DecideCardScan(code, scan.Client, inside, scan.Usable);
    return scan;
}
