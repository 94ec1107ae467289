/*
 * Records a client's visits as CLIENT_ACTION rows of type VisitActionType, with the services used
 * as CLIENT_ACTION_SERVICE lines, and reads them back. StartVisit checks the client, any freeze,
 * the services and, at a kiosk, room capacity. It then inserts the visit and its lines, takes one
 * use from each linked client service and journals the check-in, all inside one RunWrite, where a
 * refusal is thrown as TWriteRefused. StopVisit finds the newest open visit before its write and
 * closes it only if it is still open. Both writes hold FKioskWrite true while they run; the reads
 * that include services fetch visits and lines inside one transaction.
 */
#include "TDModule.h"

#include "TDbError.h"
#include "TSalesHelpers.h"
#include "TSqlRunner.h"

#include <QHash>
#include <QScopedValueRollback>

// Visits: check-in with the services used, check-out, and the reads of a client's visits.

using namespace TSales;

namespace {

// The client id is taken from the caller, not from the row; every read here selects by that same
// client id.
TVisit ReadVisit(const TSqlRow &ARow, int AClientId)
{
    TVisit visit;
    visit.Id = ARow.Int("ID");
    visit.ClientId = AClientId;
    visit.InTime = ARow.DateTime("IN_TIME");
    visit.OutTime = ARow.DateTime("OUT_TIME");
    visit.ServiceId = ARow.Int("ID_SERVICE");
    visit.PacketId = ARow.Int("ID_PACKET");
    visit.ManagerId = ARow.Int("ID_MANAGER");
    visit.Comments = ARow.Str("COMMENTS");
    visit.CreatedTime = ARow.DateTime("CREATED_TIME");
    return visit;
}

// One service line of a visit: Id is the line's own, Name and Price the catalogue's.
TService ReadVisitService(const TSqlRow &ARow)
{
    TService service;
    service.Id = ARow.Int("ID");
    service.Name = ARow.Str("NAME");
    service.Price = ARow.Money("PRICE");
    return service;
}

} // namespace

bool TDModule::StartVisit(PClient AClient, const TServiceList &AServices,
                          const TPacketList &APackets)
{
    // Taken once, so the visit's IN_TIME, CREATED_TIME, the freeze date and the journal entry
    // share one moment.
    const QDateTime now = Now();
    // A null client, or one with Id 0, is refused as gone without touching the database.
    if (!AClient || AClient->Id == 0)
        return RefuseWrite(TWriteFailure::TReason::RecordGone,
                           TWriteFailure::GoneText(TWriteFailure::TRecord::Client));
    // At least one service or packet is required; packets alone pass, but they only add their
    // names to the journal text.
    if (AServices.isEmpty() && APackets.isEmpty())
        return RefuseWrite(TWriteFailure::TReason::Constraint,
                           QStringLiteral("Не выбраны услуги."));

    // Set true for the whole write and put back to its former value when the function returns,
    // even by an exception.
    const QScopedValueRollback<bool> kioskWrite(FKioskWrite, true);
    return RunWrite([&] {
        RequireRow(FSql, "CLIENTS", AClient->Id, TWriteFailure::TRecord::Client);
        // Nobody may use a frozen membership, whichever desk or card scan asks.
        const TFreeze freeze = GetClientFreeze(AClient->Id, now.date());
        // A freeze with Id > 0 covers today's date; the refusal names its last day.
        if (freeze.Id > 0)
            throw TWriteRefused(TWriteRefused::TKind::Constraint, FrozenUntilText(freeze.LastDay));
        for (const TService &service : AServices)
            RequireRow(FSql, "SERVICES", service.Id, TWriteFailure::TRecord::Service);
        // Nobody at the kiosk can see the room, so a full one is not entered from there.
        if (IsKioskOperator())
            RequireKioskRoomsFree(AServices);
        // The new ID comes from the insert itself: two check-ins in one instant stay apart.
        const int id = FSql.InsertReturningId(
            {"INSERT INTO CLIENT_ACTION ", "(ID_CLIENT, IN_TIME, ACTION_TYPE, ",
             "ID_MANAGER, CREATED_TIME) ", "VALUES (:clientId_, :inTime_, :actionType_, ",
             ":createdBy_, :createdTime_)", "RETURNING ID"},
            {{"clientId_", AClient->Id},
             {"inTime_", now},
             {"actionType_", VisitActionType},
             {"createdBy_", CurrentUser.Id},
             {"createdTime_", now}});
        // Every chosen service gets a line tied to the new visit id and to the service's room; one
        // without a ClientLinkId is only recorded, and no use is counted.
        for (const TService &service : AServices) {
            FSql.Exec({"INSERT INTO CLIENT_ACTION_SERVICE ", "(ID_CLIENT, ID_SERVICE, ID_ACTION, ",
                       "ID_ROOM, CREATED_BY, CREATED_TIME) ",
                       "VALUES (:clientId_, :serviceId_, :actionId_, ",
                       ":roomId_, :createdBy_, :createdTime_)"},
                      {{"clientId_", AClient->Id},
                       {"serviceId_", service.Id},
                       {"actionId_", id},
                       {"roomId_", service.RoomId},
                       {"createdBy_", CurrentUser.Id},
                       {"createdTime_", now}});
            // Example: with COUNT_INIT 10 and COUNT_USED 9 the update matches and USED becomes 10.
            // At the next check-in 10 < 10 fails, 0 rows change and the check-in is refused.
            // COUNT_INIT 0 or NULL never runs out, and a returned row (RETURN_TIME set) never
            // matches.
            if (service.ClientLinkId > 0) {
                // A use is taken only while one is left: two desks checking the client in at
                // once cannot both take the last one (the second waits for the first, then
                // runs again and finds none).
                const int used = FSql.Exec(
                    {"UPDATE CLIENT_SERVICE SET ", " COUNT_USED = COUNT_USED + 1 ",
                     " WHERE (ID = :id_) ", "   AND (ID_CLIENT = :clientId_) ",
                     "   AND (ID_SERVICE = :serviceId_) ",
                     "   AND (COALESCE(COUNT_INIT, 0) = 0 OR COALESCE(COUNT_USED, 0) < COUNT_INIT)",
                     "   AND (RETURN_TIME IS NULL)"},
                    {{"id_", service.ClientLinkId},
                     {"clientId_", AClient->Id},
                     {"serviceId_", service.Id}});
                // Zero rows also result when the link belongs to another client or service, so a
                // wrong link is refused the same way as an exhausted one.
                if (used == 0)
                    throw TWriteRefused(
                        TWriteRefused::TKind::Constraint,
                        QStringLiteral("Посещения услуги \"%1\" исчерпаны.").arg(service.Name));
            }
        }
        // The journal text lists the service names, then the packet names, joined by ", ".
        QStringList used;
        for (const TService &service : AServices)
            used << service.Name;
        for (const TPacket &packet : APackets)
            used << packet.Name;
        WriteLog(CurrentUser.Id, AClient->Id, TActionLog::CheckIn, id, 0, QVariant(),
                 used.join(QLatin1String(", ")), now);
    });
}

bool TDModule::StopVisit(PClient AClient, const QString &AComments, const QDateTime &AOutTime)
{
    if (!AClient)
        return RefuseWrite(TWriteFailure::TReason::RecordGone,
                           TWriteFailure::GoneText(TWriteFailure::TRecord::Client));

    // Only a visit that is still open is closed: a closed one keeps its exit time.
    int visitId = 0;
    FLastWrite = TWriteFailure();
    // Ordering by ID after CREATED_TIME picks one visit deterministically when two were created at
    // the same moment; FIRST 1 keeps only the newest.
    FSql.Select({"SELECT FIRST 1 CLIENT_ACTION.ID", " FROM CLIENT_ACTION",
                 " WHERE (ID_CLIENT = :clientId_) ", "   AND (ACTION_TYPE = :actionType_)",
                 "   AND (OUT_TIME IS NULL)", " ORDER BY CREATED_TIME DESC, ID DESC"},
                {{"clientId_", AClient->Id}, {"actionType_", VisitActionType}},
                [&](const TSqlRow &row) { visitId = row.Int("ID"); });
    if (visitId == 0)
        return RefuseWrite(TWriteFailure::TReason::Constraint,
                           QStringLiteral("Клиент не находится в клубе."));

    const QDateTime now = Now();
    // An invalid AOutTime means now. A later time is refused, while an earlier one is accepted as
    // a back-dated exit.
    const QDateTime outTime = AOutTime.isValid() ? AOutTime : now;
    if (outTime > now)
        return RefuseWrite(TWriteFailure::TReason::Constraint,
                           QStringLiteral("Время выхода ещё не наступило."));
    // As in StartVisit, held only for the write below.
    const QScopedValueRollback<bool> kioskWrite(FKioskWrite, true);
    return RunWrite([&] {
        // Closed only while still open: another desk may have checked the client out meanwhile.
        const int changed
            = FSql.Exec({"UPDATE CLIENT_ACTION SET ", "OUT_TIME = :outTime_, ",
                         "COMMENTS = :comments_ ", "WHERE ID = :itemId_", "  AND OUT_TIME IS NULL"},
                        {{"outTime_", outTime}, {"comments_", AComments}, {"itemId_", visitId}});
        // The visit was read open above, so zero rows here means another desk closed it in
        // between.
        if (changed == 0)
            throw TWriteRefused(TWriteRefused::TKind::Constraint,
                                QStringLiteral("Клиент не находится в клубе."));
        // Journalled at now, not at outTime, so a back-dated exit is recorded at the moment it was
        // entered.
        WriteLog(CurrentUser.Id, AClient->Id, TActionLog::CheckOut, visitId, 0, QVariant(),
                 AComments, now);
    });
}

void TDModule::RequireKioskRoomsFree(const TServiceList &AServices)
{
    // Each room is checked once, even when several chosen services share it; services with no room
    // are skipped.
    QList<int> roomIds;
    for (const TService &service : AServices) {
        if (service.RoomId > 0 && !roomIds.contains(service.RoomId))
            roomIds << service.RoomId;
    }
    for (const int roomId : std::as_const(roomIds)) {
        QString name;
        // Stays 0 when no room row is found, so a missing room is treated as unlimited by the
        // check below.
        int volume = 0;
        // The row lock makes a second kiosk wait for this check-in and then count it.
        FSql.Select({"SELECT NAME, VOLUME FROM ROOMS WHERE ID = :roomId_ WITH LOCK"},
                    {{"roomId_", roomId}}, [&](const TSqlRow &ARow) {
                        name = ARow.Str("NAME");
                        volume = ARow.Int("VOLUME");
                    });
        // A capacity of 0 is no limit.
        if (volume <= 0)
            continue;
        // Clients are counted distinctly, so one client present through two services counts once.
        // The client checking in is not yet counted: with VOLUME 20 and 20 inside, the 21st is
        // refused.
        int inside = 0;
        FSql.Select({"SELECT COUNT(DISTINCT ID_CLIENT) AS N FROM ROOM_PRESENCE",
                     " WHERE ID_ROOM = :roomId_"},
                    {{"roomId_", roomId}}, [&](const TSqlRow &ARow) { inside = ARow.Int("N"); });
        if (inside >= volume)
            throw TWriteRefused(TWriteRefused::TKind::Constraint,
                                QStringLiteral("Зал «%1» заполнен.").arg(name));
    }
}

TVisitList TDModule::GetClientCurrentVisits(int AClientId)
{
    // The visits and their services in one transaction, as in GetClientPacketList.
    TVisitList result;
    // Both reads see one state of the database. A failure is thrown rather than returning a
    // partial list.
    FSql.TransactionOrThrow([&] {
        FSql.Select({"SELECT CLIENT_ACTION.*", " FROM CLIENT_ACTION",
                     " WHERE (ID_CLIENT = :clientId_) ", "   AND (ACTION_TYPE = :actionType_)",
                     "   AND (OUT_TIME IS NULL)", " ORDER BY CREATED_TIME DESC"},
                    {{"clientId_", AClientId}, {"actionType_", VisitActionType}},
                    [&](const TSqlRow &row) { result << ReadVisit(row, AClientId); });

        // One services read per open visit; each line's Id is the CLIENT_ACTION_SERVICE row's, not
        // the service's.
        for (TVisit &visit : result) {
            FSql.Select({"SELECT CLIENT_ACTION_SERVICE.*, SERVICES.NAME, SERVICES.PRICE, "
                             + TSqlRunner::MoneyColumn("SERVICES.PRICE"),
                         " FROM CLIENT_ACTION_SERVICE, SERVICES",
                         " WHERE (CLIENT_ACTION_SERVICE.ID_ACTION = :actionId_) ",
                         "   AND (CLIENT_ACTION_SERVICE.ID_SERVICE = SERVICES.ID)"},
                        {{"actionId_", visit.Id}},
                        [&](const TSqlRow &row) { visit.Services << ReadVisitService(row); });
        }
    });
    return result;
}

// The newest visit by CREATED_TIME, open or closed; an empty TVisit when the client has none.
TVisit TDModule::GetClientLastVisit(int AClientId)
{
    TVisit result;
    bool found = false;
    FSql.Select(
        {"SELECT CLIENT_ACTION.*", " FROM CLIENT_ACTION", " WHERE (ID_CLIENT = :clientId_) ",
         "   AND (ACTION_TYPE = :actionType_)", " ORDER BY CREATED_TIME DESC"},
        {{"clientId_", AClientId}, {"actionType_", VisitActionType}}, [&](const TSqlRow &row) {
            // Only the first row, the newest, is kept; the rest of the result is skipped.
            if (found)
                return;
            found = true;
            result = ReadVisit(row, AClientId);
        });
    return result;
}

TVisitList TDModule::GetClientVisitList(int AClientId, const TSqlFilter &AFilter)
{
    // The filter's values are appended to the fixed client and type parameters, and its line
    // follows those conditions; the visits come oldest first.
    TSqlParams params = {{"clientId_", AClientId}, {"actionType_", VisitActionType}};
    params += AFilter.Values;
    TVisitList result;
    FSql.Select({"SELECT *", " FROM CLIENT_ACTION", " WHERE (ID_CLIENT = :clientId_) ",
                 "   AND (ACTION_TYPE = :actionType_)", AFilter.Line(), " ORDER BY CREATED_TIME"},
                params, [&](const TSqlRow &row) { result << ReadVisit(row, AClientId); });
    return result;
}

TVisitList TDModule::GetClientVisitListWithServices(int AClientId)
{
    TVisitList result;
    FSql.TransactionOrThrow([&] {
        // Called with only the client id, so all the client's visits are read, in the same
        // transaction as their services.
        result = GetClientVisitList(AClientId);
        // Maps each visit id to its index in result, so every service row finds its visit without
        // a search.
        QHash<int, qsizetype> byId;
        for (qsizetype i = 0; i < result.size(); ++i)
            byId.insert(result.at(i).Id, i);
        // One read for the services of all the visits, not one per visit.
        FSql.Select(
            {"SELECT CLIENT_ACTION_SERVICE.ID, CLIENT_ACTION_SERVICE.ID_ACTION, ",
             "  SERVICES.NAME, SERVICES.PRICE, " + TSqlRunner::MoneyColumn("SERVICES.PRICE"),
             " FROM CLIENT_ACTION_SERVICE, CLIENT_ACTION, SERVICES",
             " WHERE (CLIENT_ACTION_SERVICE.ID_ACTION = CLIENT_ACTION.ID) ",
             "   AND (CLIENT_ACTION.ID_CLIENT = :clientId_) ",
             "   AND (CLIENT_ACTION.ACTION_TYPE = :actionType_)",
             "   AND (CLIENT_ACTION_SERVICE.ID_SERVICE = SERVICES.ID)",
             " ORDER BY CLIENT_ACTION_SERVICE.ID"},
            {{"clientId_", AClientId}, {"actionType_", VisitActionType}}, [&](const TSqlRow &row) {
                // A line whose visit is not in the list is skipped. Lines are added in
                // CLIENT_ACTION_SERVICE.ID order, so each visit keeps its services in insertion
                // order.
                const auto it = byId.constFind(row.Int("ID_ACTION"));
                if (it == byId.constEnd())
                    return;
                result[*it].Services << ReadVisitService(row);
            });
    });
    return result;
}
