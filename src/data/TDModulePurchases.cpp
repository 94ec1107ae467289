#include "TDModule.h"

#include "TSalesHelpers.h"

// Purchases of services and packets. Each writes the entitlement rows and charges the deposit in
// one transaction, so a failure leaves both exactly as they were.

using namespace TSales;

namespace {

const QStringList InsertServiceEntitlement = {
    "INSERT INTO CLIENT_SERVICE ",
    "(ID_CLIENT, ID_SERVICE, ID_PACKET, SUMMA, ID_MANAGER, ",
    " START_TIME, COMMENTS, CREATED_TIME, COUNT_INIT)",
    "VALUES (:clientId_, :serviceId_, :packetId_, :summa_, :managerId_, ",
    " :start_time_, :comment_, :created_time_, :count_)",
};

const QStringList InsertPacketPurchase = {
    "INSERT INTO CLIENT_SERVICE ",
    "(ID_CLIENT, ID_PACKET, ID_SERVICE, SUMMA, ID_MANAGER, ",
    " START_TIME, COMMENTS, CREATED_TIME)",
    "VALUES (:clientId_, :packetId_, :serviceId_, :summa_, :managerId_, ",
    " :start_time_, :comment_, :created_time_)",
};

} // namespace

int TDModule::BuyService(PService AService, const QDateTime &ATimeStart, const QString &AComments)
{
    if (!AService)
        return 0;
    AddToDBLog(&CurrentClient, LogPurchase, 0, 0, AService->Price);
    const int clientId = CurrentClient.Id;
    const bool ok = FSql.Transaction([&] {
        FSql.Exec(InsertServiceEntitlement, {{"clientId_", clientId},
                                             {"serviceId_", AService->Id},
                                             {"packetId_", 0},
                                             {"summa_", AService->Price.ToSqlValue()},
                                             {"managerId_", CurrentUser.Id},
                                             {"start_time_", Moment(ATimeStart)},
                                             {"comment_", AComments},
                                             {"created_time_", Now()},
                                             {"count_", AService->CountInit}});
        ChangeDeposit(FSql, ChargeDeposit, clientId, AService->Price);
    });
    return ok ? 1 : 0;
}

int TDModule::BuyPacket(PPacket APacket, const QDateTime &ATimeStart, const QString &AComments)
{
    if (!APacket)
        return 0;
    AddToDBLog(&CurrentClient, LogPurchase, 0, 0, APacket->Price);
    const int clientId = CurrentClient.Id;
    const bool ok = FSql.Transaction([&] {
        FSql.Exec(InsertPacketPurchase, {{"clientId_", clientId},
                                         {"packetId_", APacket->Id},
                                         {"serviceId_", 0},
                                         {"summa_", APacket->Price.ToSqlValue()},
                                         {"managerId_", CurrentUser.Id},
                                         {"start_time_", Moment(ATimeStart)},
                                         {"comment_", AComments},
                                         {"created_time_", Now()}});
        for (const TService &service : std::as_const(APacket->Services)) {
            FSql.Exec(InsertServiceEntitlement, {{"clientId_", clientId},
                                                 {"serviceId_", service.Id},
                                                 {"packetId_", 0},
                                                 {"summa_", service.Price.ToSqlValue()},
                                                 {"managerId_", CurrentUser.Id},
                                                 {"start_time_", Moment(ATimeStart)},
                                                 {"comment_", AComments},
                                                 {"created_time_", Now()},
                                                 {"count_", service.CountInit}});
        }
        // The packet's price only: the services' own prices are recorded for information.
        ChangeDeposit(FSql, ChargeDeposit, clientId, APacket->Price);
    });
    return ok ? 1 : 0;
}
