#include "TDModule.h"

// Purchases, entitlements, visits and payments.

int TDModule::BuyService(PService, const QDateTime &, const QString &) { return 0; }
int TDModule::BuyPacket(PPacket, const QDateTime &, const QString &) { return 0; }
TServiceList TDModule::GetClientServiceList(int, bool) { return {}; }
TPacketList TDModule::GetClientPacketList(int, bool) { return {}; }
bool TDModule::StartVisit(PClient, const TServiceList &, const TPacketList &) { return false; }
bool TDModule::StopVisit(PClient, const TServiceList &, const TPacketList &, const QString &,
                         const QDateTime &)
{
    return false;
}
TVisitList TDModule::GetClientCurrentVisits(int) { return {}; }
TVisit TDModule::GetClientLastVisit(int) { return {}; }
TVisitList TDModule::GetClientVisitList(int, const TSqlFilter &) { return {}; }
int TDModule::AddPayment(PPayment) { return 0; }
bool TDModule::UpdatePayment(PPayment) { return false; }
TPayment TDModule::GetPaymentById(int) { return {}; }
TPaymentList TDModule::GetPaymentList(const TSqlFilter &) { return {}; }
