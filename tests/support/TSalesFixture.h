/*
 * Inserts clients, rooms, services, packets, packet links and bought entitlements through the
 * module's statement runner, and reads back deposits, counters and row counts. Service and Packet
 * rebuild the records a purchase receives from the rows just written. Snapshot renders the tables
 * a money operation can touch as text, so a before and an after list can be compared. Refuse
 * installs triggers that make chosen statements fail from then on. The fixture keeps a reference
 * to the module, which must outlive it.
 */
#pragma once

#include "TDModule.h"
#include "TRecords.h"
#include "TSqlRunner.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

// Rows for the sales tests, written straight into the tables so that these tests do not rest on
// the catalogue and client operations. Also takes a snapshot of everything a money operation may
// touch, to prove that a failed one left nothing behind.
class TSalesFixture
{
public:
    // Resets the global current operator to a bare record with Id 7 and empties the current
    // client, so nothing chosen by an earlier test carries over.
    explicit TSalesFixture(TDModule &ADm)
        : FDm(ADm)
    {
        CurrentUser = TUser();
        CurrentUser.Id = 7;
        CurrentClient = TClient();
    }

    // Inserts an active client with the given names and deposit and returns the ID the database
    // assigned.
    int AddClient(const QString &ALastName, TMoney ASumma = TMoney(),
                  const QString &AFirstName = QString(), const QString &AMiddleName = QString())
    {
        return FDm.Sql().InsertReturningId(
            {"INSERT INTO CLIENTS (LAST_NAME, FIRST_NAME, MIDDLE_NAME, IS_ACTIVE, SUMMA)",
             " VALUES (:last_, :first_, :middle_, 1, :summa_) RETURNING ID"},
            {{"last_", ALastName},
             {"first_", AFirstName},
             {"middle_", AMiddleName},
             {"summa_", ASumma.ToSqlValue()}});
    }

    // Makes AClientId the current client, as a click in the clients list does.
    void ChooseClient(int AClientId)
    {
        // The record is rebuilt, so only Id is set; other fields of a previously chosen client are
        // dropped.
        CurrentClient = TClient();
        CurrentClient.Id = AClientId;
    }

    int AddRoom(const QString &AName)
    {
        // Every room gets the same VOLUME of 10 and is written as active.
        return FDm.Sql().InsertReturningId(
            {"INSERT INTO ROOMS (NAME, VOLUME, IS_ACTIVE) VALUES (:name_, 10, 1) RETURNING ID"},
            {{"name_", AName}});
    }

    // VOLUME, COUNT_USED, UPDATED_BY and IN_PACKET_ONLY get fixed values for every service.
    // COMMENTS is "о " followed by the name, so each service's comment differs. ARoomId is written
    // as given, including 0.
    int AddService(const QString &AName, TMoney APrice, int ACountInit = 0, bool AActive = true,
                   int APeriod = 0, int APeriodType = 0, int ARoomId = 0)
    {
        return FDm.Sql().InsertReturningId(
            {"INSERT INTO SERVICES (NAME, PRICE, COUNT_INIT, IS_ACTIVE, PERIOD, PERIOD_TYPE,",
             " ID_ROOM, COMMENTS, VOLUME, COUNT_USED, UPDATED_BY, IN_PACKET_ONLY)",
             " VALUES (:name_, :price_, :count_, :active_, :period_, :type_, :room_,",
             " :comments_, 12, 4, 3, 0) RETURNING ID"},
            {{"name_", AName},
             {"price_", APrice.ToSqlValue()},
             {"count_", ACountInit},
             {"active_", AActive ? 1 : 0},
             {"period_", APeriod},
             {"type_", APeriodType},
             {"room_", ARoomId},
             {"comments_", "о " + AName}});
    }

    int AddPacket(const QString &AName, TMoney APrice, const QList<int> &AServiceIds,
                  bool AActive = true, int APeriod = 0, int APeriodType = 0)
    {
        // Inserts the packet row first, because its new ID is needed for the links.
        const int id = FDm.Sql().InsertReturningId(
            {"INSERT INTO PACKETS (NAME, PRICE, IS_ACTIVE, PERIOD, PERIOD_TYPE, COMMENTS)",
             " VALUES (:name_, :price_, :active_, :period_, :type_, :comments_) RETURNING ID"},
            {{"name_", AName},
             {"price_", APrice.ToSqlValue()},
             {"active_", AActive ? 1 : 0},
             {"period_", APeriod},
             {"type_", APeriodType},
             {"comments_", "о " + AName}});
        // One PACKET_SERVICES row per entry, in list order; an empty list leaves the packet
        // without links.
        for (const int serviceId : AServiceIds) {
            FDm.Sql().Exec(
                {"INSERT INTO PACKET_SERVICES (ID_PACKET, ID_SERVICE) VALUES (:p_, :s_)"},
                {{"p_", id}, {"s_", serviceId}});
        }
        return id;
    }

    // The service as the catalogue hands it to a purchase.
    TService Service(int AServiceId) const
    {
        // Fields the callback does not set keep TService's defaults; for an ID with no row the
        // callback never runs and a default service is returned.
        TService service;
        // PRICE is read through the runner's money column expression so that row.Money can read
        // it.
        FDm.Sql().Select({"SELECT SERVICES.*, " + TSqlRunner::MoneyColumn("PRICE"),
                          " FROM SERVICES WHERE ID = :id_"},
                         {{"id_", AServiceId}}, [&](const TSqlRow &row) {
                             service.Id = row.Int("ID");
                             service.Name = row.Str("NAME");
                             service.Price = row.Money("PRICE");
                             service.CountInit = row.Int("COUNT_INIT");
                             service.RoomId = row.Int("ID_ROOM");
                         });
        return service;
    }

    // The packet as the catalogue hands it to a purchase: its services without their counts.
    TPacket Packet(int APacketId) const
    {
        TPacket packet;
        FDm.Sql().Select({"SELECT PACKETS.*, " + TSqlRunner::MoneyColumn("PRICE"),
                          " FROM PACKETS WHERE ID = :id_"},
                         {{"id_", APacketId}}, [&](const TSqlRow &row) {
                             packet.Id = row.Int("ID");
                             packet.Name = row.Str("NAME");
                             packet.Price = row.Money("PRICE");
                         });
        FDm.Sql().Select(
            {"SELECT S.ID FROM PACKET_SERVICES P JOIN SERVICES S ON S.ID = P.ID_SERVICE",
             " WHERE P.ID_PACKET = :id_"},
            {{"id_", APacketId}}, [&](const TSqlRow &row) {
                // Each linked service is fetched with Service, one more query per link, issued
                // from inside the outer Select's callback.
                TService service = Service(row.Int("ID"));
                service.CountInit = 0;
                packet.Services << service;
            });
        return packet;
    }

    // A bought entitlement written directly, with the counts and end a test needs.
    int AddEntitlement(int AClientId, int AServiceId, int ACountInit, int ACountUsed,
                       const QDateTime &AStopTime = QDateTime())
    {
        // ID_PACKET is always written as 0. An invalid AStopTime is bound as a QVariant typed as
        // QDateTime but null, so STOP_TIME is NULL.
        return FDm.Sql().InsertReturningId(
            {"INSERT INTO CLIENT_SERVICE (ID_CLIENT, ID_SERVICE, ID_PACKET, COUNT_INIT,",
             " COUNT_USED, STOP_TIME) VALUES (:c_, :s_, 0, :ci_, :cu_, :stop_) RETURNING ID"},
            {{"c_", AClientId},
             {"s_", AServiceId},
             {"ci_", ACountInit},
             {"cu_", ACountUsed},
             {"stop_", AStopTime.isValid() ? QVariant(AStopTime)
                                           : QVariant(QMetaType::fromType<QDateTime>())}});
    }

    TMoney Deposit(int AClientId) const
    {
        // Stays a default TMoney when no client has that ID.
        TMoney summa;
        FDm.Sql().Select(
            {"SELECT " + TSqlRunner::MoneyColumn("SUMMA"), " FROM CLIENTS WHERE ID = :id_"},
            {{"id_", AClientId}}, [&](const TSqlRow &row) { summa = row.Money("SUMMA"); });
        return summa;
    }

    int CountRows(const QString &ATable) const
    {
        int n = 0;
        // ATable is pasted into the SQL text, so it must be a table name the test itself supplies.
        FDm.Sql().Select({"SELECT COUNT(*) AS N FROM " + ATable}, {},
                         [&](const TSqlRow &row) { n = row.Int("N"); });
        return n;
    }

    int CountUsed(int AEntitlementId) const
    {
        // Stays -1 when no entitlement has that ID, which tells it apart from a row with
        // COUNT_USED 0.
        int n = -1;
        FDm.Sql().Select({"SELECT COUNT_USED FROM CLIENT_SERVICE WHERE ID = :id_"},
                         {{"id_", AEntitlementId}},
                         [&](const TSqlRow &row) { n = row.Int("COUNT_USED"); });
        return n;
    }

    // Every row that a purchase, a visit or a payment can change, as text.
    QStringList Snapshot() const
    {
        QStringList rows;
        const QStringList queries = {
            "SELECT ID, SUMMA, OPEN_VISITS FROM CLIENTS ORDER BY ID",
            "SELECT ID, ID_CLIENT, ID_SERVICE, ID_PACKET, SUMMA, COUNT_INIT, COUNT_USED"
            " FROM CLIENT_SERVICE ORDER BY ID",
            "SELECT ID, ID_CLIENT, IN_TIME, OUT_TIME, COMMENTS FROM CLIENT_ACTION ORDER BY ID",
            "SELECT ID, ID_ACTION, ID_SERVICE FROM CLIENT_ACTION_SERVICE ORDER BY ID",
            "SELECT ID, ID_CLIENT, SUMMA FROM PAYMENTS ORDER BY ID",
        };
        for (const QString &query : queries) {
            // The query text goes in ahead of its rows, so two snapshots line up table by table
            // and each output line can be traced to its table.
            rows << query;
            FDm.Sql().Select({query}, {}, [&](const TSqlRow &row) {
                QStringList fields;
                // Fields come out in this fixed order, not in SELECT order, and only the columns
                // the row has. For example, a CLIENT_ACTION_SERVICE row selected as ID, ID_ACTION,
                // ID_SERVICE is written as ID|ID_SERVICE|ID_ACTION, and a CLIENTS row as
                // ID|SUMMA|OPEN_VISITS.
                for (const char *name : {"ID", "ID_CLIENT", "ID_SERVICE", "ID_PACKET", "ID_ACTION",
                                         "SUMMA", "COUNT_INIT", "COUNT_USED", "OPEN_VISITS",
                                         "IN_TIME", "OUT_TIME", "COMMENTS"}) {
                    if (row.Has(name))
                        fields << row.Value(name).toString();
                }
                rows << fields.join('|');
            });
        }
        return rows;
    }

    // From now on the database refuses the statements that ACondition picks out on ATable.
    void Refuse(const QString &ATable, const QString &AEvent, const QString &ACondition)
    {
        // The exception is created only on this fixture's first refusal; every trigger it makes
        // raises the same one.
        if (!FExceptionMade) {
            FDm.Sql().Exec({"CREATE EXCEPTION E_REFUSED 'refused by the test'"}, {});
            FExceptionMade = true;
        }
        // Trigger names are numbered per fixture (T_REFUSE_1, T_REFUSE_2, ...), so several
        // refusals can coexist. AEvent is the statement kind placed after BEFORE, such as INSERT.
        // ACondition is pasted unchanged inside IF (...).
        FDm.Sql().Exec({QStringLiteral("CREATE TRIGGER T_REFUSE_%1 FOR %2 ACTIVE BEFORE %3")
                            .arg(++FTriggers)
                            .arg(ATable, AEvent),
                        "AS BEGIN IF (" + ACondition + ") THEN EXCEPTION E_REFUSED; END"},
                       {});
    }

private:
    TDModule &FDm;
    // Whether this fixture has already created E_REFUSED.
    bool FExceptionMade = false;
    // Triggers made so far; the last number used in a trigger name.
    int FTriggers = 0;
};
