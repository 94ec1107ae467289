#include "TDModule.h"

#include "TSqlRunner.h"

#include <QHash>

#include <algorithm>

// Who is inside now: the open visits, read from the rows the triggers keep for them with their
// clients' names and balances (CLUB_PRESENCE) and their services (ROOM_PRESENCE). Those rows sit
// together on a few pages, so a list of thousands reads neither visits nor clients.

TClientInsideList TDModule::GetClientsInside()
{
    // One row per service of an open visit (one row for a visit without services): each open
    // visit and its client are read once. The rows are grouped and ordered here; they are a
    // few thousand at most.
    struct TLine
    {
        int Id = 0;
        QString Service;
        QString Room;
    };
    TClientInsideList result;
    QList<QList<TLine>> lines; // the service lines of each visit of result
    QHash<int, qsizetype> byVisit;
    FSql.TransactionOrThrow([&] {
        FSql.Select(
            {"SELECT V.ID_ACTION, V.ID_CLIENT, V.IN_TIME, ",
             " V.LAST_NAME, V.FIRST_NAME, V.MIDDLE_NAME, " + TSqlRunner::MoneyColumn("V.SUMMA")
                 + ", ",
             " P.ID_ACTION_SERVICE AS LINE_ID, SV.NAME AS SERVICE_NAME, R.NAME AS ROOM_NAME",
             " FROM CLUB_PRESENCE V", " LEFT JOIN ROOM_PRESENCE P ON P.ID_ACTION = V.ID_ACTION",
             " LEFT JOIN SERVICES SV ON SV.ID = P.ID_SERVICE",
             " LEFT JOIN ROOMS R ON R.ID = P.ID_ROOM"},
            {}, [&](const TSqlRow &ARow) {
                const int visitId = ARow.Int("ID_ACTION");
                auto it = byVisit.constFind(visitId);
                if (it == byVisit.constEnd()) {
                    TClientInside inside;
                    inside.VisitId = visitId;
                    inside.ClientId = ARow.Int("ID_CLIENT");
                    inside.InTime = ARow.DateTime("IN_TIME");
                    inside.ClientName = PersonName(ARow.Str("LAST_NAME"), ARow.Str("FIRST_NAME"),
                                                   ARow.Str("MIDDLE_NAME"));
                    inside.Summa = ARow.Money("SUMMA");
                    it = byVisit.insert(visitId, result.size());
                    result << inside;
                    lines << QList<TLine>();
                }
                const int lineId = ARow.Int("LINE_ID");
                if (lineId > 0)
                    lines[*it] << TLine{lineId, ARow.Str("SERVICE_NAME"), ARow.Str("ROOM_NAME")};
            });
    });
    // The services in the order they were recorded; their rooms once each, in that order.
    for (qsizetype i = 0; i < result.size(); ++i) {
        QList<TLine> &visitLines = lines[i];
        std::sort(visitLines.begin(), visitLines.end(),
                  [](const TLine &A, const TLine &B) { return A.Id < B.Id; });
        TClientInside &inside = result[i];
        for (const TLine &line : std::as_const(visitLines)) {
            inside.Services << line.Service;
            if (!line.Room.isEmpty() && !inside.Rooms.contains(line.Room))
                inside.Rooms << line.Room;
        }
    }
    std::stable_sort(result.begin(), result.end(),
                     [](const TClientInside &A, const TClientInside &B) {
                         return A.InTime != B.InTime ? A.InTime < B.InTime : A.VisitId < B.VisitId;
                     });
    return result;
}

int TDModule::GetClientsInsideCount()
{
    int count = 0;
    FSql.Select({"SELECT COUNT(DISTINCT ID_CLIENT) AS N", " FROM CLUB_PRESENCE"}, {},
                [&](const TSqlRow &ARow) { count = ARow.Int("N"); });
    return count;
}
