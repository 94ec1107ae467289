/*
 * Reads all of a client's purchase rows once, orders them by key, and for each bought packet finds
 * the packet's own row and the run of service rows written right after it, handing each of the
 * packet's services one row of its kind.
 */
#include "TPacketEntitlements.h"

#include "TSqlRunner.h"

#include <algorithm>

namespace {

// One CLIENT_SERVICE row of the client.
struct TPurchaseRow
{
    int Id = 0;
    int ServiceId = 0;
    int PacketId = 0;
    int ManagerId = 0;
    QDateTime Start;
    QString Comments;
    int CountInit = 0;
    int CountUsed = 0;
};

// A row belongs to the packet's purchase when it is a service entitlement, not a packet, with the
// packet row's start, comment and operator; the first row that fails ends the run.
bool WrittenWith(const TPurchaseRow &ARow, const TPurchaseRow &APacketRow)
{
    return ARow.PacketId == 0 && ARow.ServiceId > 0 && ARow.Start == APacketRow.Start
           && ARow.Comments == APacketRow.Comments && ARow.ManagerId == APacketRow.ManagerId;
}

} // namespace

void LinkPacketEntitlements(const TSqlRunner &ASql, int AClientId, TPacketList &APackets)
{
    if (APackets.isEmpty())
        return;
    QList<TPurchaseRow> rows;
    ASql.Select({"SELECT ID, ID_SERVICE, ID_PACKET, ID_MANAGER, START_TIME, COMMENTS, ",
                 " COUNT_INIT, COUNT_USED", " FROM CLIENT_SERVICE",
                 " WHERE ID_CLIENT = :clientId_"},
                {{"clientId_", AClientId}}, [&](const TSqlRow &row) {
                    rows << TPurchaseRow{
                        row.Int("ID"),         row.Int("ID_SERVICE"),      row.Int("ID_PACKET"),
                        row.Int("ID_MANAGER"), row.DateTime("START_TIME"), row.Str("COMMENTS"),
                        row.Int("COUNT_INIT"), row.Int("COUNT_USED")};
                });
    // In the order they were written, ordered here: asked of the database, the order made it
    // walk the whole key index of every client's purchases to spare sorting the client's few
    // rows, so the read grew with the register.
    std::sort(rows.begin(), rows.end(),
              [](const TPurchaseRow &A, const TPurchaseRow &B) { return A.Id < B.Id; });

    for (TPacket &packet : APackets) {
        qsizetype first = 0;
        while (first < rows.size() && rows.at(first).Id != packet.ClientLinkId)
            ++first;
        // A packet whose own row is not among the client's rows keeps the catalogue's figures for
        // all its services.
        if (first == rows.size())
            continue;
        const TPurchaseRow &packetRow = rows.at(first);
        qsizetype end = first + 1;
        while (end < rows.size() && WrittenWith(rows.at(end), packetRow))
            ++end;
        // Sized to end so the run's indices can be used directly; rows before first are never
        // looked at.
        QList<bool> claimed(end, false);
        for (TService &service : packet.Services) {
            for (qsizetype i = first + 1; i < end; ++i) {
                const TPurchaseRow &row = rows.at(i);
                // Claiming keeps two services of one kind from taking the same row: with rows 11
                // and 12 both for service A, the first A gets 11 and the second gets 12.
                if (claimed.at(i) || row.ServiceId != service.Id)
                    continue;
                claimed[i] = true;
                service.ClientLinkId = row.Id;
                service.ClientStartTime = row.Start;
                service.CountInit = row.CountInit;
                service.CountUsed = row.CountUsed;
                break;
            }
        }
    }
}
