#include "TDModule.h"

#include <QHash>

// Who is inside now: the open visits. They are few among all visits and are found through the
// index on CLIENT_ACTION.OUT_TIME; the outer joins make the engine start from them, never from
// all clients or all the visits' service rows.

TClientInsideList TDModule::GetClientsInside()
{
    TClientInsideList result;
    FSql.TransactionOrThrow([&] {
        QHash<int, qsizetype> byVisit;
        FSql.Select({"SELECT A.ID, A.ID_CLIENT, A.IN_TIME, ",
                     " C.LAST_NAME, C.FIRST_NAME, C.MIDDLE_NAME, C.SUMMA", " FROM CLIENT_ACTION A",
                     " LEFT JOIN CLIENTS C ON C.ID = A.ID_CLIENT",
                     " WHERE (A.OUT_TIME IS NULL) AND (A.ACTION_TYPE = 1)"},
                    {}, [&](const TSqlRow &ARow) {
                        TClientInside inside;
                        inside.VisitId = ARow.Int("ID");
                        inside.ClientId = ARow.Int("ID_CLIENT");
                        inside.InTime = ARow.DateTime("IN_TIME");
                        inside.ClientName = PersonName(
                            ARow.Str("LAST_NAME"), ARow.Str("FIRST_NAME"), ARow.Str("MIDDLE_NAME"));
                        inside.Summa = ARow.Money("SUMMA");
                        result << inside;
                    });
        // A few thousand rows: ordered here rather than by the engine's sort of wide rows.
        std::stable_sort(
            result.begin(), result.end(), [](const TClientInside &A, const TClientInside &B) {
                return A.InTime != B.InTime ? A.InTime < B.InTime : A.VisitId < B.VisitId;
            });
        for (qsizetype i = 0; i < result.size(); ++i)
            byVisit.insert(result.at(i).VisitId, i);

        FSql.Select({"SELECT S.ID_ACTION, SV.NAME AS SERVICE_NAME, R.NAME AS ROOM_NAME",
                     " FROM CLIENT_ACTION A",
                     " LEFT JOIN CLIENT_ACTION_SERVICE S ON S.ID_ACTION = A.ID",
                     " LEFT JOIN SERVICES SV ON SV.ID = S.ID_SERVICE",
                     " LEFT JOIN ROOMS R ON R.ID = S.ID_ROOM",
                     " WHERE (A.OUT_TIME IS NULL) AND (A.ACTION_TYPE = 1)", " ORDER BY S.ID"},
                    {}, [&](const TSqlRow &ARow) {
                        const auto it = byVisit.constFind(ARow.Int("ID_ACTION"));
                        if (it == byVisit.constEnd())
                            return;
                        TClientInside &inside = result[*it];
                        inside.Services << ARow.Str("SERVICE_NAME");
                        const QString room = ARow.Str("ROOM_NAME");
                        if (!room.isEmpty() && !inside.Rooms.contains(room))
                            inside.Rooms << room;
                    });
    });
    return result;
}

int TDModule::GetClientsInsideCount()
{
    int count = 0;
    FSql.Select({"SELECT COUNT(DISTINCT ID_CLIENT) AS N", " FROM CLIENT_ACTION",
                 " WHERE (OUT_TIME IS NULL) AND (ACTION_TYPE = 1)"},
                {}, [&](const TSqlRow &ARow) { count = ARow.Int("N"); });
    return count;
}
