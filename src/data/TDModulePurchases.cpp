#include "TDModule.h"

#include "TDbError.h"
#include "TSalesHelpers.h"
#include "TSqlRunner.h"

// Purchases of services and packets. Each writes the entitlement rows and charges the deposit in
// one transaction, so a failure leaves both exactly as they were.

using namespace TSales;

namespace {

const QStringList InsertServiceEntitlement = {
    "INSERT INTO CLIENT_SERVICE ",
    "(ID_CLIENT, ID_SERVICE, ID_PACKET, SUMMA, ID_MANAGER, ",
    " START_TIME, COMMENTS, CREATED_TIME, COUNT_INIT, ID_PACKET_PURCHASE)",
    "VALUES (:clientId_, :serviceId_, :packetId_, :summa_, :managerId_, ",
    " :start_time_, :comment_, :created_time_, :count_, :purchaseId_)",
};

const QStringList InsertPacketPurchase = {
    "INSERT INTO CLIENT_SERVICE ",
    "(ID_CLIENT, ID_PACKET, ID_SERVICE, SUMMA, ID_MANAGER, ",
    " START_TIME, COMMENTS, CREATED_TIME)",
    "VALUES (:clientId_, :packetId_, :serviceId_, :summa_, :managerId_, ",
    " :start_time_, :comment_, :created_time_)",
    "RETURNING ID",
};

// Charges the deposit by one update, which holds the client's row until the transaction ends:
// another desk's payment or purchase for the same client either is committed before (and
// counted) or waits until this one is done. A purchase charges before it writes anything else,
// so that the row is locked as soon after the transaction's start as can be: another desk's
// change of it in between is a conflict, which runs the whole purchase again. A balance that the
// price would take below zero was lower than the price: the purchase is refused and its transaction
// rolls the charge back. A price below zero (a catalogue row written before prices were checked)
// would raise the deposit: such a purchase is refused too.
void ChargeLocked(const TSqlRunner &ASql, int AClientId, TMoney APrice)
{
    if (APrice < TMoney())
        throw TWriteRefused(TWriteRefused::TKind::Amount, TWriteFailure::NegativePriceText());
    if (ChangeDeposit(ASql, ChargeDeposit, AClientId, APrice) < TMoney())
        throw TWriteRefused(TWriteRefused::TKind::LowBalance,
                            QStringLiteral("Стоимость превышает депозит клиента."));
}

// NULL where a service is bought alone.
QVariant PurchaseLink(int APurchaseId)
{
    return APurchaseId > 0 ? QVariant(APurchaseId) : QVariant(QMetaType::fromType<int>());
}

} // namespace

int TDModule::BuyService(PService AService, const QDateTime &ATimeStart, const QString &AComments)
{
    FLastSaleError = TSaleError::Failed;
    if (!AService)
        return RefuseWrite(TWriteFailure::TReason::Database, TWriteFailure::DatabaseText());
    const int clientId = CurrentClient.Id;
    RunSale([&] {
        RequireRow(FSql, "SERVICES", AService->Id, TWriteFailure::TRecord::Service, true);
        ChargeLocked(FSql, clientId, AService->Price);
        FSql.Exec(InsertServiceEntitlement, {{"clientId_", clientId},
                                             {"serviceId_", AService->Id},
                                             {"packetId_", 0},
                                             {"summa_", AService->Price.ToSqlValue()},
                                             {"managerId_", CurrentUser.Id},
                                             {"start_time_", Moment(ATimeStart)},
                                             {"comment_", AComments},
                                             {"created_time_", Now()},
                                             {"count_", AService->CountInit},
                                             {"purchaseId_", PurchaseLink(0)}});
        WriteLog(CurrentUser.Id, clientId, TActionLog::Purchase, 0, AService->Id,
                 QVariant::fromValue(AService->Price), QStringLiteral("Услуга: ") + AService->Name);
    });
    return FLastSaleError == TSaleError::None ? 1 : 0;
}

int TDModule::BuyPacket(PPacket APacket, const QDateTime &ATimeStart, const QString &AComments)
{
    FLastSaleError = TSaleError::Failed;
    if (!APacket)
        return RefuseWrite(TWriteFailure::TReason::Database, TWriteFailure::DatabaseText());
    const int clientId = CurrentClient.Id;
    RunSale([&] {
        RequireRow(FSql, "PACKETS", APacket->Id, TWriteFailure::TRecord::Packet, true);
        // The packet's price only: the services' own prices are recorded for information.
        ChargeLocked(FSql, clientId, APacket->Price);
        const int purchaseId
            = FSql.InsertReturningId(InsertPacketPurchase, {{"clientId_", clientId},
                                                            {"packetId_", APacket->Id},
                                                            {"serviceId_", 0},
                                                            {"summa_", APacket->Price.ToSqlValue()},
                                                            {"managerId_", CurrentUser.Id},
                                                            {"start_time_", Moment(ATimeStart)},
                                                            {"comment_", AComments},
                                                            {"created_time_", Now()}});
        // Each service gives the catalogue's number of uses and ends with the packet (the
        // database takes the end from the packet's row).
        for (const TService &service : std::as_const(APacket->Services)) {
            FSql.Exec(InsertServiceEntitlement, {{"clientId_", clientId},
                                                 {"serviceId_", service.Id},
                                                 {"packetId_", 0},
                                                 {"summa_", service.Price.ToSqlValue()},
                                                 {"managerId_", CurrentUser.Id},
                                                 {"start_time_", Moment(ATimeStart)},
                                                 {"comment_", AComments},
                                                 {"created_time_", Now()},
                                                 {"count_", CatalogueUses(FSql, service.Id)},
                                                 {"purchaseId_", PurchaseLink(purchaseId)}});
        }
        WriteLog(CurrentUser.Id, clientId, TActionLog::Purchase, purchaseId, APacket->Id,
                 QVariant::fromValue(APacket->Price), QStringLiteral("Пакет: ") + APacket->Name);
    });
    return FLastSaleError == TSaleError::None ? 1 : 0;
}

void TDModule::RunSale(const std::function<void()> &ABody)
{
    if (RunWrite(ABody))
        FLastSaleError = TSaleError::None;
    else if (FLastWrite.Reason == TWriteFailure::TReason::LowBalance)
        FLastSaleError = TSaleError::LowBalance;
    else
        FLastSaleError = TSaleError::Failed;
}
