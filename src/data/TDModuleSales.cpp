/*
 * Carries out purchases, entitlement lists, visit check-in and check-out, and payments through
 * FSql. A purchase or payment inserts its rows and changes CLIENTS.SUMMA inside one
 * FSql.Transaction, and ChangeDeposit throws when no client row changed, so the rows written
 * before it in that transaction are not kept. Reads of several statements run in
 * TransactionOrThrow to see one state. GetClientServiceList fills ClientLinkId, which StartVisit
 * uses to spend a use, and StopVisit closes the newest visit that is still open.
 */
#include "TDModule.h"

#include "TCatalogRows.h"
#include "TPacketEntitlements.h"

#include "TDbError.h"

#include <QHash>
#include <QRegularExpression>

// Purchases, entitlements, visits and payments: the operations that move money and uses. Every
// write runs in one transaction, so a failure leaves the deposit, the entitlements and the visits
// exactly as they were.

namespace {

// ACTION_TYPE value that marks a CLIENT_ACTION row as a visit; StartVisit writes it, and each
// visit query here filters on it, so rows with any other ACTION_TYPE are left out.
constexpr int VisitActionType = 1;

// Events of the action log.
constexpr int LogVisit = 1;
// Event codes passed to AddToDBLog: LogPayment by AddPayment, LogPurchase by both purchase
// methods.
constexpr int LogPayment = 3;
constexpr int LogPurchase = 4;

// An empty moment is stored as NULL, never as a made-up date.
QVariant Moment(const QDateTime &AValue)
{
    // The null QVariant carries the QDateTime type, so the driver binds a typed NULL; a
    // default-constructed ATimeStart, for example, stores START_TIME as NULL.
    return AValue.isValid() ? QVariant(AValue) : QVariant(QMetaType::fromType<QDateTime>());
}

// A filter is placed after the statement's own conditions and must join them with AND.
QString FilterLine(const TSqlFilter &AFilter)
{
    // Static, so the pattern is built once; case-insensitive, so "and" matches too, and \b keeps a
    // filter such as "ANDERSON = 1" from counting as one that already starts with AND.
    static const QRegularExpression startsWithAnd(QStringLiteral("^\\s*AND\\b"),
                                                  QRegularExpression::CaseInsensitiveOption);
    // An empty filter yields an empty string, which GetClientVisitList appends as an empty line
    // without further checks.
    if (AFilter.IsEmpty())
        return QString();
    // For example, "AND IN_TIME > :from_" is used as is, while "IN_TIME > :from_" becomes " AND
    // IN_TIME > :from_".
    return startsWithAnd.match(AFilter.Sql).hasMatch() ? AFilter.Sql
                                                       : QStringLiteral(" AND ") + AFilter.Sql;
}

// Used for a service bought alone and for each service of a packet; both bind ID_PACKET to 0, and
// COUNT_INIT is the number of uses the entitlement starts with.
const QStringList InsertServiceEntitlement = {
    "INSERT INTO CLIENT_SERVICE ",
    "(ID_CLIENT, ID_SERVICE, ID_PACKET, SUMMA, ID_MANAGER, ",
    " START_TIME, COMMENTS, CREATED_TIME, COUNT_INIT)",
    "VALUES (:clientId_, :serviceId_, :packetId_, :summa_, :managerId_, ",
    " :start_time_, :comment_, :created_time_, :count_)",
};

// Writes the packet's own row with ID_SERVICE bound to 0, which is how GetClientPacketList picks
// out packet purchases.
const QStringList InsertPacketPurchase = {
    "INSERT INTO CLIENT_SERVICE ",
    "(ID_CLIENT, ID_PACKET, ID_SERVICE, SUMMA, ID_MANAGER, ",
    " START_TIME, COMMENTS, CREATED_TIME)",
    "VALUES (:clientId_, :packetId_, :serviceId_, :summa_, :managerId_, ",
    " :start_time_, :comment_, :created_time_)",
};

// SUMMA is changed by the statement itself rather than read and rewritten here, so the new balance
// is computed from the row's value at the moment of the update.
const QStringList ChargeDeposit = {
    "UPDATE CLIENTS ",
    "SET SUMMA = SUMMA - :summa_ ",
    "WHERE ID = :clientId_",
};

// Takes the same parameters as ChargeDeposit, so ChangeDeposit binds either statement the same
// way.
const QStringList CreditDeposit = {
    "UPDATE CLIENTS ",
    "SET SUMMA = SUMMA + :summa_ ",
    "WHERE ID = :clientId_",
};

// Money that reaches no client row would be lost: the whole operation is refused instead.
void ChangeDeposit(const TSqlRunner &ASql, const QStringList &AStatement, int AClientId,
                   TMoney AAmount)
{
    // Exec gives the number of rows changed; a client id with no CLIENTS row gives 0.
    const int changed
        = ASql.Exec(AStatement, {{"summa_", AAmount.ToSqlValue()}, {"clientId_", AClientId}});
    // The throw leaves the transaction body, so entitlement or payment rows inserted earlier in it
    // are not kept and the caller returns 0.
    if (changed < 1)
        throw TDbError(QStringLiteral("Клиент %1 не найден").arg(AClientId));
}

// ClientId is taken from the caller, which has already filtered the rows by ID_CLIENT.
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

// Expects the payment columns joined with the client's name columns, as SelectPayments provides;
// PayTime is the row's CREATED_TIME.
TPayment ReadPayment(const TSqlRow &ARow)
{
    TPayment payment;
    payment.Id = ARow.Int("ID");
    payment.ClientId = ARow.Int("ID_CLIENT");
    payment.ClientName
        = PersonName(ARow.Str("LAST_NAME"), ARow.Str("FIRST_NAME"), ARow.Str("MIDDLE_NAME"));
    payment.Summa = ARow.Money("SUMMA");
    payment.PayTime = ARow.DateTime("CREATED_TIME");
    payment.ManagerId = ARow.Int("CREATED_BY");
    payment.Comments = ARow.Str("COMMENTS");
    return payment;
}

// Has no join condition of its own: both its users append the WHERE clause that ties
// PAYMENTS.ID_CLIENT to CLIENTS.ID.
const QStringList SelectPayments = {
    "SELECT PAYMENTS.*, CLIENTS.FIRST_NAME, ",
    "  CLIENTS.LAST_NAME, CLIENTS.MIDDLE_NAME ",
    " FROM PAYMENTS, CLIENTS",
};

} // namespace

// --- Purchases ---------------------------------------------------------------------------------

int TDModule::BuyService(PService AService, const QDateTime &ATimeStart, const QString &AComments)
{
    // A null service returns 0 before anything is logged or written.
    if (!AService)
        return 0;
    AddToDBLog(&CurrentClient, LogPurchase, 0, 0, AService->Price);
    // The client id is read once, so the insert and the charge address the same client.
    const int clientId = CurrentClient.Id;
    // The entitlement insert and the charge share one transaction; if the client row is missing,
    // ChangeDeposit throws, the inserted row is not kept and 0 is returned.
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
        // The packet row records the whole packet price in SUMMA; the service rows below record
        // each service's own price.
        FSql.Exec(InsertPacketPurchase, {{"clientId_", clientId},
                                         {"packetId_", APacket->Id},
                                         {"serviceId_", 0},
                                         {"summa_", APacket->Price.ToSqlValue()},
                                         {"managerId_", CurrentUser.Id},
                                         {"start_time_", Moment(ATimeStart)},
                                         {"comment_", AComments},
                                         {"created_time_", Now()}});
        // One entitlement row per service, each with ID_PACKET 0 and its own COUNT_INIT, so they
        // appear in GetClientServiceList like services bought alone; a packet with no services
        // writes only its own row.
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

// --- Entitlements ------------------------------------------------------------------------------

TServiceList TDModule::GetClientServiceList(int AClientId, bool AActiveOnly)
{
    // ID_PACKET = 0 keeps only service entitlement rows, which is how both purchase methods write
    // them.
    QStringList lines = {
        "SELECT SERVICES.*, CLIENT_SERVICE.ID AS ID_LINK, ",
        " CLIENT_SERVICE.COUNT_INIT AS USER_COUNT_INIT, ",
        " CLIENT_SERVICE.COUNT_USED AS USER_COUNT_USED, ",
        " CLIENT_SERVICE.START_TIME AS USER_START_TIME ",
        " FROM SERVICES, CLIENT_SERVICE",
        " WHERE (CLIENT_SERVICE.ID_SERVICE = SERVICES.ID) ",
        "   AND (CLIENT_SERVICE.ID_CLIENT = :clientId_) ",
        "   AND (CLIENT_SERVICE.ID_PACKET = 0) ",
    };
    if (AActiveOnly) {
        // Active means the catalogue service is active, the stop time is absent or later than the
        // database's current time, and uses remain; COUNT_INIT 0 is unlimited. For example,
        // COUNT_INIT 10 with COUNT_USED 10 is left out, while COUNT_INIT 0 with COUNT_USED 25 is
        // kept.
        lines << "   AND (SERVICES.IS_ACTIVE > 0)"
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
            // Catalogue fields come from ReadCatalogService; the entitlement's counts, link id and
            // start time are then set from this row, and ClientLinkId is what StartVisit uses to
            // spend a use.
            TService service = ReadCatalogService(row);
            service.Volume = row.Int("VOLUME");
            service.CountInit = row.Int("USER_COUNT_INIT");
            service.CountUsed = row.Int("USER_COUNT_USED");
            service.RoomId = row.Int("ID_ROOM");
            service.ClientLinkId = row.Int("ID_LINK");
            service.ClientStartTime = row.DateTime("USER_START_TIME");
            result << service;
        });
    });
    return result;
}

TPacketList TDModule::GetClientPacketList(int AClientId, bool AActiveOnly)
{
    // ID_SERVICE = 0 selects only the packet purchase rows that BuyPacket writes.
    QStringList lines = {
        "SELECT PACKETS.*, CLIENT_SERVICE.ID AS ID_LINK, ",
        " CLIENT_SERVICE.START_TIME AS USER_START_TIME ",
        " FROM PACKETS, CLIENT_SERVICE",
        " WHERE (CLIENT_SERVICE.ID_PACKET = PACKETS.ID) ",
        "   AND (CLIENT_SERVICE.ID_CLIENT = :clientId_) ",
        "   AND (CLIENT_SERVICE.ID_SERVICE = 0) ",
    };
    if (AActiveOnly) {
        // Unlike services, an active packet is limited only by its active flag and its stop time,
        // not by uses.
        lines << "   AND (PACKETS.IS_ACTIVE > 0)"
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
            result << packet;
        });

        // Runs after all packets are read, with one query per packet; the id is an integer from
        // the row, written into the statement with QString::number rather than bound.
        for (TPacket &packet : result) {
            const QStringList serviceLines = {
                "SELECT SERVICES.*",
                " FROM PACKET_SERVICES, SERVICES",
                " WHERE PACKET_SERVICES.ID_PACKET=" + QString::number(packet.Id),
                "   AND PACKET_SERVICES.ID_SERVICE=SERVICES.ID",
            };
            FSql.Select(serviceLines, {}, [&](const TSqlRow &row) {
                TService service = ReadCatalogService(row);
                service.CountInit = row.Int("COUNT_INIT");
                service.CountUsed = row.Int("COUNT_USED");
                packet.Services << service;
            });
        }
        // Runs after every packet has its Services filled, inside the same transaction as the
        // reads above.
        LinkPacketEntitlements(FSql, AClientId, result);
    });
    return result;
}

// --- Visits ------------------------------------------------------------------------------------

bool TDModule::StartVisit(PClient AClient, const TServiceList &AServices,
                          const TPacketList &APackets)
{
    const QDateTime now = Now();
    // A missing client, a client id of 0, or a visit with neither services nor packets returns
    // false before any write or log entry.
    if (!AClient || AClient->Id == 0)
        return false;
    if (AServices.isEmpty() && APackets.isEmpty())
        return false;

    int visitId = 0;
    // The visit row and all its service lines commit together; if any insert fails, none of them
    // is kept and false is returned.
    const bool ok = FSql.Transaction([&] {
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
        // Each chosen service gets a line tied to the new visit id and to the service's room;
        // APackets is only checked for being non-empty above and adds no lines.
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
            // Only a service taken from the client's entitlements has a ClientLinkId, and only it
            // spends a use, e.g. COUNT_USED 3 becomes 4; the ID_CLIENT and ID_SERVICE conditions
            // make a link id of another client or service change no row.
            if (service.ClientLinkId > 0) {
                FSql.Exec({"UPDATE CLIENT_SERVICE SET ", " COUNT_USED = COUNT_USED + 1 ",
                           " WHERE (ID = :id_) ", "   AND (ID_CLIENT = :clientId_) ",
                           "   AND (ID_SERVICE = :serviceId_) "},
                          {{"id_", service.ClientLinkId},
                           {"clientId_", AClient->Id},
                           {"serviceId_", service.Id}});
            }
        }
        visitId = id;
    });
    // The log is written after the transaction either way; a failed check-in is logged with visit
    // id 0.
    AddToDBLog(AClient, LogVisit, ok ? visitId : 0, 0, TMoney());
    return ok;
}

bool TDModule::StopVisit(PClient AClient, const TServiceList &, const TPacketList &,
                         const QString &AComments, const QDateTime &AOutTime)
{
    if (!AClient)
        return false;

    // Only a visit that is still open is closed: a closed one keeps its exit time.
    int visitId = 0;
    // Picks the newest open visit: the later CREATED_TIME wins, and ID DESC breaks a tie between
    // visits created in the same instant.
    FSql.Select({"SELECT FIRST 1 CLIENT_ACTION.ID", " FROM CLIENT_ACTION",
                 " WHERE (ID_CLIENT = :clientId_) ", "   AND (ACTION_TYPE = :actionType_)",
                 "   AND (OUT_TIME IS NULL)", " ORDER BY CREATED_TIME DESC, ID DESC"},
                {{"clientId_", AClient->Id}, {"actionType_", VisitActionType}},
                [&](const TSqlRow &row) { visitId = row.Int("ID"); });
    // A client with no open visit gets false and nothing is updated.
    if (visitId == 0)
        return false;

    // An invalid AOutTime means the exit is recorded at the current time.
    const QDateTime outTime = AOutTime.isValid() ? AOutTime : Now();
    // A database error from the update returns false instead of propagating to the caller.
    try {
        const int changed
            = FSql.Exec({"UPDATE CLIENT_ACTION SET ", "OUT_TIME = :outTime_, ",
                         "COMMENTS = :comments_ ", "WHERE ID = :itemId_"},
                        {{"outTime_", outTime}, {"comments_", AComments}, {"itemId_", visitId}});
        // If the row is gone by the time of the update, 0 rows change and false is returned.
        return changed > 0;
    } catch (const TDbError &) {
        return false;
    }
}

TVisitList TDModule::GetClientCurrentVisits(int AClientId)
{
    // The visits and their services in one transaction, as in GetClientPacketList.
    TVisitList result;
    FSql.TransactionOrThrow([&] {
        // Only visits with no OUT_TIME, newest first; unlike ReadVisit, ServiceId and PacketId are
        // left unread.
        FSql.Select({"SELECT CLIENT_ACTION.*", " FROM CLIENT_ACTION",
                     " WHERE (ID_CLIENT = :clientId_) ", "   AND (ACTION_TYPE = :actionType_)",
                     "   AND (OUT_TIME IS NULL)", " ORDER BY CREATED_TIME DESC"},
                    {{"clientId_", AClientId}, {"actionType_", VisitActionType}},
                    [&](const TSqlRow &row) {
                        TVisit visit;
                        visit.Id = row.Int("ID");
                        visit.ClientId = AClientId;
                        visit.InTime = row.DateTime("IN_TIME");
                        visit.OutTime = row.DateTime("OUT_TIME");
                        visit.ManagerId = row.Int("ID_MANAGER");
                        visit.Comments = row.Str("COMMENTS");
                        visit.CreatedTime = row.DateTime("CREATED_TIME");
                        result << visit;
                    });

        // One query per visit for its service lines, each joined to the catalogue for its name and
        // price.
        for (TVisit &visit : result) {
            FSql.Select({"SELECT CLIENT_ACTION_SERVICE.*, SERVICES.NAME, SERVICES.PRICE",
                         " FROM CLIENT_ACTION_SERVICE, SERVICES",
                         " WHERE (CLIENT_ACTION_SERVICE.ID_ACTION = :actionId_) ",
                         "   AND (CLIENT_ACTION_SERVICE.ID_SERVICE = SERVICES.ID)"},
                        {{"actionId_", visit.Id}}, [&](const TSqlRow &row) {
                            TService service;
                            // The visit's own service line, not the catalogue's service.
                            service.Id = row.Int("ID");
                            service.Name = row.Str("NAME");
                            service.Price = row.Money("PRICE");
                            visit.Services << service;
                        });
        }
    });
    return result;
}

TVisit TDModule::GetClientLastVisit(int AClientId)
{
    TVisit result;
    bool found = false;
    // Reads all of the client's visits newest first and keeps only the first; a client with no
    // visits gets a default TVisit.
    FSql.Select(
        {"SELECT CLIENT_ACTION.*", " FROM CLIENT_ACTION", " WHERE (ID_CLIENT = :clientId_) ",
         "   AND (ACTION_TYPE = :actionType_)", " ORDER BY CREATED_TIME DESC"},
        {{"clientId_", AClientId}, {"actionType_", VisitActionType}}, [&](const TSqlRow &row) {
            // found keeps the first row, which the ORDER BY makes the newest by CREATED_TIME;
            // later rows are ignored.
            if (found)
                return;
            found = true;
            result = ReadVisit(row, AClientId);
        });
    return result;
}

TVisitList TDModule::GetClientVisitList(int AClientId, const TSqlFilter &AFilter)
{
    // The filter's parameters are added to clientId_ and actionType_ and bound together with them.
    TSqlParams params = {{"clientId_", AClientId}, {"actionType_", VisitActionType}};
    params += AFilter.Values;
    TVisitList result;
    // FilterLine goes between the fixed conditions and the ORDER BY, so the filter narrows the
    // client's visits and never replaces those conditions.
    FSql.Select({"SELECT *", " FROM CLIENT_ACTION", " WHERE (ID_CLIENT = :clientId_) ",
                 "   AND (ACTION_TYPE = :actionType_)", FilterLine(AFilter),
                 " ORDER BY CREATED_TIME"},
                params, [&](const TSqlRow &row) { result << ReadVisit(row, AClientId); });
    return result;
}

TVisitList TDModule::GetClientVisitListWithServices(int AClientId)
{
    TVisitList result;
    // GetClientVisitList runs inside this transaction, so the visits and the service lines read
    // after it come from one state of the database.
    FSql.TransactionOrThrow([&] {
        result = GetClientVisitList(AClientId);
        // Maps each visit id to its index in result, so every service row finds its visit without
        // a search.
        QHash<int, qsizetype> byId;
        for (qsizetype i = 0; i < result.size(); ++i)
            byId.insert(result.at(i).Id, i);
        // One read for the services of all the visits, not one per visit.
        FSql.Select({"SELECT CLIENT_ACTION_SERVICE.ID, CLIENT_ACTION_SERVICE.ID_ACTION, ",
                     "  SERVICES.NAME, SERVICES.PRICE",
                     " FROM CLIENT_ACTION_SERVICE, CLIENT_ACTION, SERVICES",
                     " WHERE (CLIENT_ACTION_SERVICE.ID_ACTION = CLIENT_ACTION.ID) ",
                     "   AND (CLIENT_ACTION.ID_CLIENT = :clientId_) ",
                     "   AND (CLIENT_ACTION.ACTION_TYPE = :actionType_)",
                     "   AND (CLIENT_ACTION_SERVICE.ID_SERVICE = SERVICES.ID)",
                     " ORDER BY CLIENT_ACTION_SERVICE.ID"},
                    {{"clientId_", AClientId}, {"actionType_", VisitActionType}},
                    [&](const TSqlRow &row) {
                        // A service line whose visit is not in result is skipped rather than added
                        // anywhere.
                        const auto it = byId.constFind(row.Int("ID_ACTION"));
                        if (it == byId.constEnd())
                            return;
                        TService service;
                        service.Id = row.Int("ID");
                        service.Name = row.Str("NAME");
                        service.Price = row.Money("PRICE");
                        // Rows arrive ordered by the service line id, so each visit's Services
                        // list is in ascending line id.
                        result[*it].Services << service;
                    });
    });
    return result;
}

// --- Payments ----------------------------------------------------------------------------------

int TDModule::AddPayment(PPayment APayment)
{
    // A null payment returns 0 before anything is logged or written.
    if (!APayment)
        return 0;
    const QDateTime now = Now();
    AddToDBLog(&CurrentClient, LogPayment, 0, 0, APayment->Summa);
    int paymentId = 0;
    // The payment row and the deposit credit commit together; the id from the insert is returned
    // only when the transaction succeeds, otherwise 0.
    const bool ok = FSql.Transaction([&] {
        const int id = FSql.InsertReturningId(
            {"INSERT INTO PAYMENTS ", "(ID_CLIENT, SUMMA, CREATED_BY, ", " COMMENTS, CREATED_TIME)",
             "VALUES (:clientId_, :summa_, :managerId_, ", " :comment_, :created_time_)",
             "RETURNING ID"},
            {{"clientId_", APayment->ClientId},
             {"summa_", APayment->Summa.ToSqlValue()},
             {"managerId_", CurrentUser.Id},
             {"comment_", APayment->Comments},
             {"created_time_", now}});
        // The credit follows the insert, so a missing client throws after the payment row exists,
        // and the transaction keeps neither.
        ChangeDeposit(FSql, CreditDeposit, APayment->ClientId, APayment->Summa);
        paymentId = id;
    });
    return ok ? paymentId : 0;
}

bool TDModule::UpdatePayment(PPayment)
{
    // A payment is never changed once written.
    return false;
}

TPayment TDModule::GetPaymentById(int APaymentId)
{
    TPayment result;
    bool found = false;
    // The id is an integer written into the statement as text, so no parameter is bound; a missing
    // payment gives a default TPayment.
    FSql.Select(SelectPayments
                    + QStringList{" WHERE (PAYMENTS.ID=" + QString::number(APaymentId) + ") ",
                                  "   AND (PAYMENTS.ID_CLIENT = CLIENTS.ID) "},
                {}, [&](const TSqlRow &row) {
                    if (found)
                        return;
                    found = true;
                    result = ReadPayment(row);
                });
    return result;
}

TPaymentList TDModule::GetPaymentList(const TSqlFilter &AFilter)
{
    // The filter goes after the join condition through FilterLine, so it may start with AND or
    // not.
    QStringList lines = SelectPayments;
    lines << " WHERE (PAYMENTS.ID_CLIENT = CLIENTS.ID) ";
    if (!AFilter.IsEmpty())
        lines << FilterLine(AFilter);
    // Only the payment's CREATED_TIME is in the select list, so it is the one that orders.
    lines << " ORDER BY CREATED_TIME";

    TPaymentList result;
    // Parameters are bound only when there is a filter; an empty filter binds none.
    FSql.Select(lines, AFilter.IsEmpty() ? TSqlParams() : AFilter.Values,
                [&](const TSqlRow &row) { result << ReadPayment(row); });
    return result;
}
