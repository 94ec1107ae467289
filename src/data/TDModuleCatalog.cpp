/*
 * Keeps the catalogue of rooms, services and packets in the database and gives the period texts.
 * Each write runs its checks, its SQL and a journal entry inside one RunWrite lambda. The journal
 * entry comes from LogCatalogueWrite, which reads the row back through ReadCatalogueState.
 * Deletion is soft: a row gets IS_DELETED = 1. Updates and deletes skip rows that are already
 * deleted and throw TWriteRefused when no row changed. List reads leave out deleted rows, while
 * the by-id reads and GetRoomNames do not. A packet's services live as link rows in
 * PACKET_SERVICES, and an update replaces all of them.
 */
#include "TDModule.h"

#include "TActionLog.h"
#include "TCatalogRows.h"
#include "TSqlRunner.h"

#include "TDbError.h"

#include <QHash>

#include <exception>

// Rooms, services, packets and period texts.

namespace {

// An update or delete that changed no row found its record gone.
void RequireChanged(int AChanged, TWriteFailure::TRecord ARecord)
{
    // An affected-row count of 0 means the record is gone. For example, updating a room that is
    // already soft-deleted matches no row under the COALESCE(IS_DELETED, 0) = 0 filter, so the
    // count is 0 and the write is refused.
    if (AChanged == 0)
        throw TWriteRefused(TWriteRefused::TKind::RecordGone, TWriteFailure::GoneText(ARecord));
}

// Maps one ROOMS row; VolumeNow is left for GetRoomListWithVolumeNow to fill.
TRoom ReadRoom(const TSqlRow &ARow)
{
    TRoom room;
    room.Id = ARow.Int("ID");
    room.Name = ARow.Str("NAME");
    room.Comments = ARow.Str("COMMENTS");
    room.Volume = ARow.Int("VOLUME");
    room.IsActive = ARow.Flag("IS_ACTIVE");
    return room;
}

// Carries no id: UpdateRoom appends roomId_ itself. The flag is stored as 1 or 0.
TSqlParams RoomParams(const TRoom &ARoom)
{
    return {{QStringLiteral("name_"), ARoom.Name},
            {QStringLiteral("volume_"), ARoom.Volume},
            {QStringLiteral("comment_"), ARoom.Comments},
            {QStringLiteral("isActive_"), ARoom.IsActive ? 1 : 0}};
}

TService ReadService(const TSqlRow &ARow)
{
    // Starts from the fields that ReadCatalogueService reads, then adds the service-only columns.
    // Packet service lists use ReadCatalogueService alone, so these extra fields stay at their
    // defaults there.
    TService service = ReadCatalogService(ARow);
    service.CountInit = ARow.Int("COUNT_INIT");
    service.RoomId = ARow.Int("ID_ROOM");
    service.Volume = ARow.Int("VOLUME");
    service.InPacketOnly = ARow.Flag("IN_PACKET_ONLY");
    return service;
}

TSqlParams ServiceParams(const TService &AService, const QDateTime &ATime)
{
    // ATime and CurrentUser.Id stamp the row as its last update. The id is not included;
    // UpdateService appends itemId_.
    return {{QStringLiteral("name_"), AService.Name},
            {QStringLiteral("price_"), AService.Price.ToSqlValue()},
            {QStringLiteral("period_"), AService.Period},
            {QStringLiteral("period_type_"), AService.PeriodType},
            {QStringLiteral("room_id_"), AService.RoomId},
            {QStringLiteral("start_date_"), AService.StartDate},
            {QStringLiteral("start_time_"), AService.StartTime},
            {QStringLiteral("stop_date_"), AService.StopDate},
            {QStringLiteral("stop_time_"), AService.StopTime},
            {QStringLiteral("count_"), AService.CountInit},
            {QStringLiteral("volume_"), AService.Volume},
            {QStringLiteral("updated_time_"), ATime},
            {QStringLiteral("updated_by_"), CurrentUser.Id},
            {QStringLiteral("comment_"), AService.Comments},
            {QStringLiteral("isActive_"), AService.IsActive ? 1 : 0},
            {QStringLiteral("InPacketOnly_"), AService.InPacketOnly ? 1 : 0}};
}

TSqlParams PacketParams(const TPacket &APacket, const QDateTime &ATime)
{
    // The same stamping as ServiceParams, without the room, count, volume and packet-only columns
    // that packets lack.
    return {{QStringLiteral("name_"), APacket.Name},
            {QStringLiteral("price_"), APacket.Price.ToSqlValue()},
            {QStringLiteral("period_"), APacket.Period},
            {QStringLiteral("period_type_"), APacket.PeriodType},
            {QStringLiteral("start_date_"), APacket.StartDate},
            {QStringLiteral("start_time_"), APacket.StartTime},
            {QStringLiteral("stop_date_"), APacket.StopDate},
            {QStringLiteral("stop_time_"), APacket.StopTime},
            {QStringLiteral("updated_time_"), ATime},
            {QStringLiteral("updated_by_"), CurrentUser.Id},
            {QStringLiteral("comment_"), APacket.Comments},
            {QStringLiteral("isActive_"), APacket.IsActive ? 1 : 0}};
}

// One row per packet-to-service link, stamped with its creator and moment.
const QStringList PacketLinkInsert{
    "INSERT INTO PACKET_SERVICES ", "(ID_PACKET, ID_SERVICE, CREATED_TIME, CREATED_BY)",
    "VALUES (:id_packet_, :id_service_, :created_time_, :created_by_)"};

void InsertPacketLink(const TSqlRunner &ASql, int APacketId, int AServiceId, const QDateTime &ATime)
{
    ASql.Exec(PacketLinkInsert, {{QStringLiteral("id_packet_"), APacketId},
                                 {QStringLiteral("id_service_"), AServiceId},
                                 {QStringLiteral("created_time_"), ATime},
                                 {QStringLiteral("created_by_"), CurrentUser.Id}});
}

// The services a packet includes, in the order the database returns its links.
TServiceList GetPacketServices(const TSqlRunner &ASql, int APacketId)
{
    TServiceList result;
    // An inner join, so a link whose service row no longer exists is dropped. Soft-deleted
    // services are not filtered out.
    ASql.Select({"SELECT SERVICES.*, " + TSqlRunner::MoneyColumn("SERVICES.PRICE"),
                 " FROM PACKET_SERVICES, SERVICES", " WHERE PACKET_SERVICES.ID_PACKET = :packetId_",
                 "   AND PACKET_SERVICES.ID_SERVICE=SERVICES.ID"},
                {{"packetId_", APacketId}},
                [&](const TSqlRow &ARow) { result.append(ReadCatalogService(ARow)); });
    return result;
}

// Soft deletion of a catalogue row; AFirstLine names the table. A row that is gone or already
// deleted is refused as ARecord gone.
void MarkDeleted(const TSqlRunner &ASql, const QString &AFirstLine, int AItemId,
                 const QDateTime &ATime, TWriteFailure::TRecord ARecord)
{
    // AFirstLine must end with "SET " because the SET items follow it directly. COALESCE treats a
    // NULL flag as not deleted, so deleting the same id a second time changes 0 rows and is
    // refused.
    const int marked = ASql.Exec({AFirstLine, "IS_DELETED = 1, ", "DELETED_BY = :adminId_, ",
                                  "DELETED_TIME = :time_ ", "WHERE ID = :itemId_",
                                  "  AND COALESCE(IS_DELETED, 0) = 0"},
                                 {{QStringLiteral("adminId_"), CurrentUser.Id},
                                  {QStringLiteral("time_"), ATime},
                                  {QStringLiteral("itemId_"), AItemId}});
    RequireChanged(marked, ARecord);
}

// A room is told apart from the others by its name in every list: one without a name is
// refused.
void RequireRoomName(const TRoom &ARoom)
{
    // The name is trimmed first, so a name of only spaces is refused too.
    if (ARoom.Name.trimmed().isEmpty())
        throw TWriteRefused(TWriteRefused::TKind::Constraint,
                            QStringLiteral("Задайте название зала."));
}

// A price below zero would raise the deposit of whoever buys: it is refused (0 is a free item).
void RequirePrice(TMoney APrice)
{
    // The price is compared with a default-constructed TMoney; exactly zero passes.
    if (APrice < TMoney())
        throw TWriteRefused(TWriteRefused::TKind::Amount, TWriteFailure::NegativePriceText());
}

} // namespace

// --- Rooms -------------------------------------------------------------------------------

int TDModule::AddRoom(PRoom ARoom)
{
    // A null pointer is refused before any SQL runs.
    if (!ARoom)
        return RefuseWrite(TWriteFailure::TReason::Database, TWriteFailure::DatabaseText());
    int id = 0;
    const bool ok = RunWrite([&] {
        // The check runs inside the lambda, so its TWriteRefused is thrown within RunWrite, like a
        // database failure would be.
        RequireRoomName(*ARoom);
        id = FSql.InsertReturningId({"INSERT INTO ROOMS ", "(NAME, VOLUME, COMMENTS, IS_ACTIVE)",
                                     "VALUES (:name_, :volume_, :comment_, :isActive_)",
                                     " RETURNING ID"},
                                    RoomParams(*ARoom));
        // The journal entry is written in the same write, after the insert, so the new id and the
        // stored name are available.
        LogCatalogueWrite(TActionLog::RoomAdded, id);
    });
    // 0 stands for "not added" whenever RunWrite reports failure.
    return ok ? id : 0;
}

bool TDModule::UpdateRoom(PRoom ARoom)
{
    if (!ARoom)
        return RefuseWrite(TWriteFailure::TReason::Database, TWriteFailure::DatabaseText());
    TSqlParams params = RoomParams(*ARoom);
    params << qMakePair(QStringLiteral("roomId_"), QVariant(ARoom->Id));
    return RunWrite([&] {
        RequireRoomName(*ARoom);
        // A missing or soft-deleted room changes 0 rows; RequireChanged then throws before the
        // journal line.
        RequireChanged(FSql.Exec({"UPDATE ROOMS SET ", "NAME = :name_, ", "COMMENTS = :comment_, ",
                                  "VOLUME = :volume_, ", "IS_ACTIVE = :isActive_ ",
                                  "WHERE ID = :roomId_", "  AND COALESCE(IS_DELETED, 0) = 0"},
                                 params),
                       TWriteFailure::TRecord::Room);
        // No earlier state is passed, since rooms have no price to compare.
        LogCatalogueWrite(TActionLog::RoomChanged, ARoom->Id);
    });
}

bool TDModule::DeleteRoomById(int AItemId)
{
    // The moment is taken once, before the write starts, and used as DELETED_TIME.
    const QDateTime time = Now();
    return RunWrite([&] {
        MarkDeleted(FSql, QStringLiteral("UPDATE ROOMS SET "), AItemId, time,
                    TWriteFailure::TRecord::Room);
        LogCatalogueWrite(TActionLog::RoomDeleted, AItemId);
    });
}

TRoom TDModule::GetRoomById(int ARoomId)
{
    TRoom result;
    // An Id of 0 means not found. The lambda keeps only the first row, and deleted rooms are
    // returned too.
    result.Id = 0;
    FSql.Select({"SELECT *", " FROM ROOMS", " WHERE ID = :roomId_"}, {{"roomId_", ARoomId}},
                [&](const TSqlRow &ARow) {
                    if (result.Id == 0)
                        result = ReadRoom(ARow);
                });
    return result;
}

TRoomList TDModule::GetRoomList(bool AActiveOnly)
{
    TRoomList result;
    // A NULL IS_DELETED counts as a live row; AActiveOnly adds IS_ACTIVE > 0.
    QStringList lines{"SELECT *", " FROM ROOMS",
                      " WHERE ((IS_DELETED = 0)OR(IS_DELETED IS NULL)) "};
    if (AActiveOnly)
        lines << "   AND (IS_ACTIVE > 0)";
    lines << " ORDER BY NAME";
    FSql.Select(lines, {}, [&](const TSqlRow &ARow) { result.append(ReadRoom(ARow)); });
    return result;
}

TRoomList TDModule::GetRoomListWithVolumeNow(bool AActiveOnly)
{
    TRoomList result;
    // Who is inside: the few rows that the triggers keep for the open visits' service rows
    // (ROOM_PRESENCE), so no visit is read. A client counts once per room, however many
    // services of that room the visit holds.
    QStringList lines{"SELECT R.*, (SELECT COUNT(DISTINCT P.ID_CLIENT)",
                      "               FROM ROOM_PRESENCE P",
                      "              WHERE P.ID_ROOM = R.ID) AS VOLUME_NOW", " FROM ROOMS R",
                      " WHERE ((R.IS_DELETED = 0)OR(R.IS_DELETED IS NULL)) "};
    if (AActiveOnly)
        lines << "   AND (R.IS_ACTIVE > 0)";
    lines << " ORDER BY R.NAME";
    FSql.Select(lines, {}, [&](const TSqlRow &ARow) {
        TRoom room = ReadRoom(ARow);
        room.VolumeNow = ARow.Int("VOLUME_NOW");
        result.append(room);
    });
    return result;
}

QHash<int, QString> TDModule::GetRoomNames()
{
    QHash<int, QString> result;
    // Every room is included, deleted and inactive ones alike.
    FSql.Select({"SELECT ID, NAME", " FROM ROOMS"}, {},
                [&](const TSqlRow &ARow) { result.insert(ARow.Int("ID"), ARow.Str("NAME")); });
    return result;
}

// --- Services ----------------------------------------------------------------------------

int TDModule::AddService(PService AService)
{
    if (!AService)
        return RefuseWrite(TWriteFailure::TReason::Database, TWriteFailure::DatabaseText());
    // One moment is used as the row's UPDATED_TIME.
    const QDateTime time = Now();
    int id = 0;
    const bool ok = RunWrite([&] {
        // A negative price throws here, so nothing is inserted.
        RequirePrice(AService->Price);
        id = FSql.InsertReturningId(
            {"INSERT INTO SERVICES ", "(NAME, PRICE, PERIOD, PERIOD_TYPE, ID_ROOM, ",
             " START_DATE, START_TIME, STOP_DATE, STOP_TIME,", " COUNT_INIT, VOLUME, ",
             " UPDATED_TIME, UPDATED_BY, COMMENTS, IS_ACTIVE, IN_PACKET_ONLY)",
             "VALUES (:name_, :price_, :period_, :period_type_, :room_id_, ",
             " :start_date_, :start_time_, :stop_date_, :stop_time_, ", " :count_, :volume_, ",
             " :updated_time_, :updated_by_, :comment_, :isActive_, :InPacketOnly_)",
             " RETURNING ID"},
            ServiceParams(*AService, time));
        LogCatalogueWrite(TActionLog::ServiceAdded, id);
    });
    return ok ? id : 0;
}

bool TDModule::UpdateService(PService AService)
{
    if (!AService)
        return RefuseWrite(TWriteFailure::TReason::Database, TWriteFailure::DatabaseText());
    // The parameters, including the Now() stamp, are built before the write begins; itemId_ is the
    // only key.
    TSqlParams params = ServiceParams(*AService, Now());
    params << qMakePair(QStringLiteral("itemId_"), QVariant(AService->Id));
    return RunWrite([&] {
        RequirePrice(AService->Price);
        // The name and price are read before the UPDATE in the same write, so the journal can show
        // an old price next to the new one.
        const TCatalogueState before = ReadCatalogueState(TActionLog::ServiceChanged, AService->Id);
        const int changed = FSql.Exec(
            {"UPDATE SERVICES SET ", "NAME = :name_, ", "COMMENTS = :comment_, ",
             "PRICE = :price_, ", "PERIOD = :period_, ", "PERIOD_TYPE = :period_type_, ",
             "COUNT_INIT = :count_, ", "VOLUME = :volume_, ", "ID_ROOM = :room_id_, ",
             "START_DATE = :start_date_, ", "START_TIME = :start_time_, ",
             "STOP_DATE = :stop_date_, ", "STOP_TIME = :stop_time_, ",
             "UPDATED_TIME = :updated_time_, ", "UPDATED_BY = :updated_by_, ",
             "IS_ACTIVE = :isActive_, ", "IN_PACKET_ONLY = :InPacketOnly_ ", "WHERE ID = :itemId_",
             "  AND COALESCE(IS_DELETED, 0) = 0"},
            params);
        RequireChanged(changed, TWriteFailure::TRecord::Service);
        // Passing before makes LogCatalogueWrite add the price change when the price differs.
        LogCatalogueWrite(TActionLog::ServiceChanged, AService->Id, &before);
    });
}

bool TDModule::DeleteServiceById(int AItemId)
{
    const QDateTime time = Now();
    return RunWrite([&] {
        MarkDeleted(FSql, QStringLiteral("UPDATE SERVICES SET "), AItemId, time,
                    TWriteFailure::TRecord::Service);
        LogCatalogueWrite(TActionLog::ServiceDeleted, AItemId);
    });
}

TService TDModule::GetServiceById(int AServiceId)
{
    TService result;
    result.Id = 0;
    // An Id of 0 means not found. Only the first row is kept, and deleted services are returned
    // too.
    FSql.Select({"SELECT SERVICES.*, " + TSqlRunner::MoneyColumn("PRICE"), " FROM SERVICES",
                 " WHERE ID = :serviceId_"},
                {{"serviceId_", AServiceId}}, [&](const TSqlRow &ARow) {
                    if (result.Id == 0)
                        result = ReadService(ARow);
                });
    return result;
}

TServiceList TDModule::GetServiceList(bool AActiveOnly)
{
    TServiceList result;
    // A NULL IS_DELETED counts as live, the same as in GetRoomList.
    QStringList lines{"SELECT SERVICES.*, " + TSqlRunner::MoneyColumn("PRICE"), " FROM SERVICES",
                      " WHERE ((IS_DELETED = 0)OR(IS_DELETED IS NULL)) "};
    if (AActiveOnly)
        lines << "   AND (IS_ACTIVE > 0) ";
    lines << " ORDER BY NAME";
    FSql.Select(lines, {}, [&](const TSqlRow &ARow) { result.append(ReadService(ARow)); });
    return result;
}

// --- Packets -----------------------------------------------------------------------------

int TDModule::AddPacket(PPacket APacket)
{
    if (!APacket)
        return RefuseWrite(TWriteFailure::TReason::Database, TWriteFailure::DatabaseText());
    const QDateTime time = Now();
    int id = 0;
    const bool stored = RunWrite([&] {
        RequirePrice(APacket->Price);
        // The links need the new id, so they are inserted after this statement. Each entry of
        // APacket->Services adds one link stamped with the same moment.
        id = FSql.InsertReturningId({"INSERT INTO PACKETS ", "(NAME, PRICE, PERIOD, PERIOD_TYPE, ",
                                     " START_DATE, START_TIME, STOP_DATE, STOP_TIME,",
                                     " UPDATED_TIME, UPDATED_BY, COMMENTS, IS_ACTIVE)",
                                     "VALUES (:name_, :price_, :period_, :period_type_, ",
                                     " :start_date_, :start_time_, :stop_date_, :stop_time_,",
                                     " :updated_time_, :updated_by_, :comment_, :isActive_)",
                                     " RETURNING ID"},
                                    PacketParams(*APacket, time));
        // The links carry the packet's own moment.
        for (const TService &service : APacket->Services)
            InsertPacketLink(FSql, id, service.Id, time);
        // The journal entry is written after the links, in the same write.
        LogCatalogueWrite(TActionLog::PacketAdded, id);
    });
    return stored ? id : 0;
}

bool TDModule::UpdatePacket(PPacket APacket)
{
    if (!APacket)
        return RefuseWrite(TWriteFailure::TReason::Database, TWriteFailure::DatabaseText());
    return RunWrite([&] {
        RequirePrice(APacket->Price);
        // The stamp is taken inside the lambda, when the write runs.
        TSqlParams params = PacketParams(*APacket, Now());
        params << qMakePair(QStringLiteral("itemId_"), QVariant(APacket->Id));
        const TCatalogueState before = ReadCatalogueState(TActionLog::PacketChanged, APacket->Id);
        const int changed = FSql.Exec(
            {"UPDATE PACKETS SET ", "NAME = :name_, ", "COMMENTS = :comment_, ",
             "PRICE = :price_, ", "PERIOD = :period_, ", "PERIOD_TYPE = :period_type_, ",
             "START_DATE = :start_date_, ", "START_TIME = :start_time_, ",
             "STOP_DATE = :stop_date_, ", "STOP_TIME = :stop_time_, ",
             "UPDATED_TIME = :updated_time_, ", "UPDATED_BY = :updated_by_, ",
             "IS_ACTIVE = :isActive_ ", "WHERE ID = :itemId_", "  AND COALESCE(IS_DELETED, 0) = 0"},
            params);
        // This throws before the links are touched, so a deleted or missing packet keeps its links
        // as they were.
        RequireChanged(changed, TWriteFailure::TRecord::Packet);
        // The links are replaced as a whole: all of them are deleted, then re-inserted from
        // APacket->Services. An empty list leaves the packet with no links.
        FSql.Exec({"DELETE FROM PACKET_SERVICES ", "WHERE ID_PACKET = :id_packet_"},
                  {{QStringLiteral("id_packet_"), APacket->Id}});
        for (const TService &service : APacket->Services)
            InsertPacketLink(FSql, APacket->Id, service.Id, Now());
        LogCatalogueWrite(TActionLog::PacketChanged, APacket->Id, &before);
    });
}

bool TDModule::DeletePacketById(int AItemId)
{
    // The packet's links stay.
    const QDateTime time = Now();
    // The packet row is only flagged; its PACKET_SERVICES rows are not deleted.
    return RunWrite([&] {
        MarkDeleted(FSql, QStringLiteral("UPDATE PACKETS SET "), AItemId, time,
                    TWriteFailure::TRecord::Packet);
        LogCatalogueWrite(TActionLog::PacketDeleted, AItemId);
    });
}

TPacket TDModule::GetPacketById(int APacketId)
{
    TPacket result;
    result.Id = 0;
    // An Id of 0 means not found, and deleted packets are returned too.
    FSql.Select({"SELECT PACKETS.*, " + TSqlRunner::MoneyColumn("PRICE"), " FROM PACKETS",
                 " WHERE ID = :packetId_"},
                {{"packetId_", APacketId}}, [&](const TSqlRow &ARow) {
                    if (result.Id == 0)
                        result = ReadPacket(ARow);
                });
    // Read also without a packet row: orphan links of that ID still show.
    result.Services = GetPacketServices(FSql, APacketId);
    return result;
}

TPacketList TDModule::GetPacketList(bool AActiveOnly)
{
    TPacketList result;
    QStringList lines{"SELECT PACKETS.*, " + TSqlRunner::MoneyColumn("PRICE"), " FROM PACKETS",
                      " WHERE ((IS_DELETED = 0)OR(IS_DELETED IS NULL)) "};
    if (AActiveOnly)
        lines << "   AND (IS_ACTIVE > 0) ";
    lines << " ORDER BY NAME";
    FSql.Select(lines, {}, [&](const TSqlRow &ARow) { result.append(ReadPacket(ARow)); });
    // The services of every packet in one statement, not one statement per packet.
    QHash<int, TServiceList> services;
    // Reads the links of all packets, deleted ones included, and groups their services by
    // PACKET_ID_.
    FSql.Select({"SELECT PACKET_SERVICES.ID_PACKET AS PACKET_ID_, SERVICES.*, "
                     + TSqlRunner::MoneyColumn("SERVICES.PRICE"),
                 " FROM PACKET_SERVICES, SERVICES",
                 " WHERE PACKET_SERVICES.ID_SERVICE=SERVICES.ID"},
                {}, [&](const TSqlRow &ARow) {
                    services[ARow.Int("PACKET_ID_")].append(ReadCatalogService(ARow));
                });
    // A packet with no links gets an empty list from value().
    for (TPacket &packet : result)
        packet.Services = services.value(packet.Id);
    return result;
}

// --- Periods -----------------------------------------------------------------------------

QString TDModule::GetPeriodTypeStr(int APeriodType)
{
    // An unknown type gives an empty string.
    switch (APeriodType) {
    case TPeriodType::Once:
        return QStringLiteral("Разово");
    case TPeriodType::Minutes:
        return QStringLiteral("Минуты");
    case TPeriodType::Hours:
        return QStringLiteral("Час");
    case TPeriodType::Days:
        return QStringLiteral("Дней");
    case TPeriodType::Weeks:
        return QStringLiteral("Недели");
    case TPeriodType::Months:
        return QStringLiteral("Месяц");
    case TPeriodType::Years:
        return QStringLiteral("Год");
    default:
        return QString(QLatin1String(""));
    }
}

// Only day-based types get a number and suffix; for example, (3, Weeks) gives "3 нед.". Once,
// Minutes, Hours and unknown types give "-" no matter what APeriod is.
QString GetPeriodStr(int APeriod, int APeriodType)
{
    QString suffix;
    switch (APeriodType) {
    case TPeriodType::Days:
        suffix = QStringLiteral(" дн.");
        break;
    case TPeriodType::Weeks:
        suffix = QStringLiteral(" нед.");
        break;
    case TPeriodType::Months:
        suffix = QStringLiteral(" мес.");
        break;
    case TPeriodType::Years:
        suffix = QStringLiteral(" год");
        break;
    default:
        return QStringLiteral("-");
    }
    return QString::number(APeriod) + suffix;
}

// --- Journal of catalogue writes ---------------------------------------------------------

namespace {

// The catalogue table that a journal code of a catalogue write is about, and how its rows are
// named in the journal.
struct TCatalogueTable
{
    // Table is pasted into ReadCatalogueState's SELECT; Prefix starts the journal text; HasPrice
    // says whether a PRICE column is read.
    const char *Table;
    const char *Prefix;
    bool HasPrice;
};

// Any code that is not a room or service code falls to PACKETS, including codes that have nothing
// to do with the catalogue.
TCatalogueTable CatalogueTable(int AAction)
{
    switch (AAction) {
    case TActionLog::RoomAdded:
    case TActionLog::RoomChanged:
    case TActionLog::RoomDeleted:
        return {"ROOMS", "Зал: ", false};
    case TActionLog::ServiceAdded:
    case TActionLog::ServiceChanged:
    case TActionLog::ServiceDeleted:
        return {"SERVICES", "Услуга: ", true};
    default:
        return {"PACKETS", "Пакет: ", true};
    }
}

} // namespace

// Reads the row by id without the IS_DELETED filter, so a just-deleted item still gives its name.
// If no row is found, Name stays empty.
TDModule::TCatalogueState TDModule::ReadCatalogueState(int AAction, int AItemId)
{
    const TCatalogueTable table = CatalogueTable(AAction);
    TCatalogueState state;
    state.HasPrice = table.HasPrice;
    // The table name is one of the program's own.
    QStringList lines{table.HasPrice
                          ? QStringLiteral("SELECT NAME, ") + TSqlRunner::MoneyColumn("PRICE")
                          : QStringLiteral("SELECT NAME"),
                      QStringLiteral(" FROM ") + QLatin1String(table.Table),
                      QStringLiteral(" WHERE ID = :itemId_")};
    // With one row per ID, the lambda runs at most once; HasPrice decides whether PRICE is read.
    FSql.Select(lines, {{"itemId_", AItemId}}, [&](const TSqlRow &ARow) {
        state.Name = ARow.Str("NAME");
        if (table.HasPrice)
            state.Price = ARow.Money("PRICE");
    });
    return state;
}

void TDModule::LogCatalogueWrite(int AAction, int AItemId, const TCatalogueState *ABefore)
{
    // The state is read after the write, so the text shows the name as stored now.
    const TCatalogueState now = ReadCatalogueState(AAction, AItemId);
    QString text = QString::fromUtf8(CatalogueTable(AAction).Prefix) + now.Name;
    // The price part appears only when an earlier state is given and the price changed, for
    // example "Услуга: <name>, цена <old> → <new>".
    if (ABefore && now.HasPrice && ABefore->Price != now.Price)
        text += QStringLiteral(", цена %1 → %2")
                    .arg(ABefore->Price.ToDisplayString(), now.Price.ToDisplayString());
    // The item id goes into PARAM1. Client 0 and PARAM2 0 are stored as NULL, and rooms pass an
    // empty amount, which is stored as NULL.
    WriteLog(CurrentUser.Id, 0, AAction, AItemId, 0,
             now.HasPrice ? QVariant::fromValue(now.Price) : QVariant(), text);
}
