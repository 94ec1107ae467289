/*
 * Reads what a client holds from CLIENT_SERVICE: service rows, which carry ID_PACKET = 0, and
 * packet rows, which carry ID_SERVICE = 0. Each row is joined to its catalogue row, and
 * ReadPurchaseState adds its amount, its return and the end of its latest freeze. With
 * AActiveOnly, rows that are returned or past their stop time are dropped, and so are service rows
 * whose counts are used up. The packet list also loads each packet's catalogue services and ends
 * with LinkPacketEntitlements, all within one transaction.
 */
#include "TDModule.h"

#include "TCatalogRows.h"
#include "TPacketEntitlements.h"
#include "TSqlRunner.h"

// What a client has bought and may still use: service rows and packet purchases.

namespace {

// The last day of the latest freeze that moved the end of the entitlement on.
const QString FrozenUntil = QStringLiteral(
    "(SELECT MAX(F.LAST_DAY) FROM CLIENT_FREEZES F"
    "   JOIN CLIENT_FREEZE_SERVICE L ON L.ID_FREEZE = F.ID"
    "  WHERE L.ID_CLIENT_SERVICE = CLIENT_SERVICE.ID AND COALESCE(F.IS_DELETED, 0) = 0)");

// The purchase's own amount, its return and its freeze.
template<typename TItem> void ReadPurchaseState(const TSqlRow &ARow, TItem &AItem)
{
    AItem.ReturnTime = ARow.DateTime("RETURN_TIME");
    AItem.ReturnReason = ARow.Str("RETURN_REASON");
    // An amount is set only when its _EXACT column is not null, so a row without a recorded sum or
    // return sum leaves the item's amount as it already was.
    if (!ARow.IsNull("RETURN_SUMMA_EXACT"))
        AItem.ReturnSumma = ARow.Money("RETURN_SUMMA");
    if (!ARow.IsNull("SUMMA_EXACT"))
        AItem.ClientSumma = ARow.Money("SUMMA");
    AItem.FrozenUntil = ARow.Date("FROZEN_UNTIL");
}

} // namespace

// Rows of services bought inside a packet are included too: the filter only requires ID_PACKET = 0
// and does not test ID_PACKET_PURCHASE.
TServiceList TDModule::GetClientServiceList(int AClientId, bool AActiveOnly)
{
    QStringList lines = {
        "SELECT SERVICES.*, CLIENT_SERVICE.ID AS ID_LINK, ",
        " CLIENT_SERVICE.ID_PACKET_PURCHASE, ",
        " " + TSqlRunner::MoneyColumn("SERVICES.PRICE") + ", ",
        " CLIENT_SERVICE.COUNT_INIT AS USER_COUNT_INIT, ",
        " CLIENT_SERVICE.COUNT_USED AS USER_COUNT_USED, ",
        " CLIENT_SERVICE.START_TIME AS USER_START_TIME, ",
        " CLIENT_SERVICE.STOP_TIME AS USER_STOP_TIME, ",
        " CLIENT_SERVICE.RETURN_TIME, CLIENT_SERVICE.RETURN_REASON, ",
        " " + TSqlRunner::MoneyColumn("CLIENT_SERVICE.RETURN_SUMMA") + ", ",
        " " + TSqlRunner::MoneyColumn("CLIENT_SERVICE.SUMMA") + ", ",
        " " + FrozenUntil + " AS FROZEN_UNTIL ",
        " FROM SERVICES, CLIENT_SERVICE",
        " WHERE (CLIENT_SERVICE.ID_SERVICE = SERVICES.ID) ",
        "   AND (CLIENT_SERVICE.ID_CLIENT = :clientId_) ",
        "   AND (CLIENT_SERVICE.ID_PACKET = 0) ",
    };
    // 'NOW' is compared by the engine at query time, and a NULL STOP_TIME never expires.
    // COUNT_INIT = 0 passes whatever the usage is; otherwise COUNT_INIT 10 with COUNT_USED 10 is
    // dropped, while COUNT_USED 9 is kept.
    if (AActiveOnly) {
        lines << "   AND (SERVICES.IS_ACTIVE > 0)"
              << "   AND (CLIENT_SERVICE.RETURN_TIME IS NULL)"
              << "   AND ((CLIENT_SERVICE.STOP_TIME > 'NOW')"
              << "     OR (CLIENT_SERVICE.STOP_TIME IS NULL))"
              << "   AND ((CLIENT_SERVICE.COUNT_INIT = 0)"
              << "     OR (CLIENT_SERVICE.COUNT_INIT > CLIENT_SERVICE.COUNT_USED))";
    }
    lines << " ORDER BY NAME";

    // An explicit transaction costs the engine one commit; the driver's own for a lone read costs
    // more where every write reaches the disk at once.
    TServiceList result;
    FSql.TransactionOrThrow([&] {
        FSql.Select(lines, {{"clientId_", AClientId}}, [&](const TSqlRow &row) {
            TService service = ReadCatalogService(row);
            service.Volume = row.Int("VOLUME");
            // The USER_ aliases keep the client row's counts and times apart from the same-named
            // catalogue columns that SERVICES.* also brings (read as COUNT_INIT and COUNT_USED for
            // packet services below).
            service.CountInit = row.Int("USER_COUNT_INIT");
            service.CountUsed = row.Int("USER_COUNT_USED");
            service.RoomId = row.Int("ID_ROOM");
            service.ClientLinkId = row.Int("ID_LINK");
            service.PacketPurchaseId = row.Int("ID_PACKET_PURCHASE");
            service.ClientStartTime = row.DateTime("USER_START_TIME");
            service.ClientStopTime = row.DateTime("USER_STOP_TIME");
            ReadPurchaseState(row, service);
            result << service;
        });
    });
    return result;
}

TPacketList TDModule::GetClientPacketList(int AClientId, bool AActiveOnly)
{
    QStringList lines = {
        "SELECT PACKETS.*, CLIENT_SERVICE.ID AS ID_LINK, ",
        " CLIENT_SERVICE.START_TIME AS USER_START_TIME, ",
        " CLIENT_SERVICE.STOP_TIME AS USER_STOP_TIME, ",
        " CLIENT_SERVICE.RETURN_TIME, CLIENT_SERVICE.RETURN_REASON, ",
        " " + TSqlRunner::MoneyColumn("CLIENT_SERVICE.RETURN_SUMMA") + ", ",
        " " + TSqlRunner::MoneyColumn("CLIENT_SERVICE.SUMMA") + ", ",
        " " + FrozenUntil + " AS FROZEN_UNTIL, ",
        " " + TSqlRunner::MoneyColumn("PACKETS.PRICE"),
        " FROM PACKETS, CLIENT_SERVICE",
        " WHERE (CLIENT_SERVICE.ID_PACKET = PACKETS.ID) ",
        "   AND (CLIENT_SERVICE.ID_CLIENT = :clientId_) ",
        "   AND (CLIENT_SERVICE.ID_SERVICE = 0) ",
    };
    if (AActiveOnly) {
        // Packets have no usage test here, only activity, return and stop time.
        lines << "   AND (PACKETS.IS_ACTIVE > 0)"
              << "   AND (CLIENT_SERVICE.RETURN_TIME IS NULL)"
              << "   AND ((CLIENT_SERVICE.STOP_TIME > 'NOW')"
              << "     OR (CLIENT_SERVICE.STOP_TIME IS NULL))";
    }
    lines << " ORDER BY NAME";

    // ID, COMMENTS, START_TIME and STOP_TIME are the packet's columns; the purchase row gives
    // only its id and start. The packets and their services are read in one transaction: one
    // consistent view, and one commit instead of one per packet.
    TPacketList result;
    FSql.TransactionOrThrow([&] {
        FSql.Select(lines, {{"clientId_", AClientId}}, [&](const TSqlRow &row) {
            TPacket packet = ReadPacket(row);
            packet.ClientLinkId = row.Int("ID_LINK");
            packet.ClientStartTime = row.DateTime("USER_START_TIME");
            packet.ClientStopTime = row.DateTime("USER_STOP_TIME");
            ReadPurchaseState(row, packet);
            result << packet;
        });

        // The services are loaded after the packet select has finished, one query per packet, into
        // the packets already in result. Their counts come from the catalogue's SERVICES columns,
        // not from the client's usage.
        for (TPacket &packet : result) {
            const QStringList serviceLines = {
                "SELECT SERVICES.*, " + TSqlRunner::MoneyColumn("SERVICES.PRICE"),
                " FROM PACKET_SERVICES, SERVICES",
                " WHERE PACKET_SERVICES.ID_PACKET = :packetId_",
                "   AND PACKET_SERVICES.ID_SERVICE=SERVICES.ID",
            };
            FSql.Select(serviceLines, {{"packetId_", packet.Id}}, [&](const TSqlRow &row) {
                TService service = ReadCatalogService(row);
                service.CountInit = row.Int("COUNT_INIT");
                service.CountUsed = row.Int("COUNT_USED");
                packet.Services << service;
            });
        }
        // Runs last so that it sees every packet with its catalogue services already attached, and
        // it reads within the same transaction.
        LinkPacketEntitlements(FSql, AClientId, result);
    });
    return result;
}
