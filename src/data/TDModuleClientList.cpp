#include "TClientListRow.h"
#include "TDModule.h"

// The clients list in one statement. The CLIENT_ACTION triggers keep LAST_VISIT_TIME,
// LAST_VISIT_CREATED and OPEN_VISITS of every client, so the list needs no lookup per client and
// still gives what GetClientLastVisit and GetClientCurrentVisits would: a client never visited
// when there is no last visit, inside now when a visit is open.

TSqlFilter TClientVisitFilter::Make(int AChoice, const QDateTime &ANow)
{
    // An entitlement that can be used now (as the check-in window lists them): a service bought
    // alone or within a packet, still active in the catalogue, not ended, with uses left.
    const auto usable = [](const QString &AMore) {
        return QStringLiteral(" EXISTS (SELECT 1 FROM CLIENT_SERVICE CS"
                              " JOIN SERVICES S ON S.ID = CS.ID_SERVICE"
                              " WHERE CS.ID_CLIENT = CLIENTS.ID AND CS.ID_PACKET = 0"
                              " AND S.IS_ACTIVE > 0"
                              " AND (CS.STOP_TIME IS NULL OR CS.STOP_TIME > :soonFrom_)"
                              " AND (CS.COUNT_INIT = 0 OR CS.COUNT_INIT > CS.COUNT_USED)%1) ")
            .arg(AMore);
    };
    switch (AChoice) {
    case EndingSoon: {
        const QDateTime now = ANow.isValid() ? ANow : QDateTime::currentDateTime();
        return {QStringLiteral(" AND ") + usable(QString()) + QStringLiteral(" AND NOT ")
                    + usable(QStringLiteral(
                        " AND (CS.STOP_TIME IS NULL OR CS.STOP_TIME > :soonUntil_)")),
                {{QStringLiteral("soonFrom_"), now},
                 {QStringLiteral("soonUntil_"), now.addDays(EndingSoonDays)}}};
    }
    case InsideNow:
        return {QStringLiteral(" AND (OPEN_VISITS > 0) "), {}};
    case NeverVisited:
        return {QStringLiteral(" AND (LAST_VISIT_CREATED IS NULL) "), {}};
    default:
        return {};
    }
}

TClientListRows TDModule::GetClientListWithVisits(bool AActiveOnly, const TSqlFilter &AFilter)
{
    QStringList lines{
        QStringLiteral("SELECT ID, LAST_NAME, FIRST_NAME, MIDDLE_NAME, PHONE, GENDER, BIRTHDAY, "),
        QStringLiteral("  IS_ACTIVE, SUMMA, ") + TSqlRunner::MoneyColumn("SUMMA")
            + QStringLiteral(", LAST_VISIT_TIME, "),
        QStringLiteral(
            "  IIF(LAST_VISIT_CREATED IS NULL, 2, IIF(OPEN_VISITS > 0, 1, 0)) AS STATUS"),
        QStringLiteral(" FROM CLIENTS"),
        QStringLiteral(" WHERE (IS_DELETED = 0) "),
    };
    if (AActiveOnly)
        lines << QStringLiteral(" AND (IS_ACTIVE > 0)");
    lines << AFilter.Line();
    lines << QStringLiteral(" ORDER BY LAST_NAME, FIRST_NAME, MIDDLE_NAME");

    TClientListRows rows;
    FSql.Select(lines, AFilter.Values, [&rows](const TSqlRow &ARow) {
        TClientListRow row;
        row.Id = ARow.Int("ID");
        row.FullName
            = PersonName(ARow.Str("LAST_NAME"), ARow.Str("FIRST_NAME"), ARow.Str("MIDDLE_NAME"));
        row.FullName.squeeze();
        row.Name = row.FullName.size() > TClientListRow::NameLength
                       ? row.FullName.left(TClientListRow::NameLength)
                       : row.FullName;
        row.Phone = ARow.Str("PHONE");
        row.Gender = ARow.Int("GENDER");
        row.Bithday = ARow.Date("BIRTHDAY");
        row.IsActive = ARow.Flag("IS_ACTIVE");
        row.Summa = ARow.Money("SUMMA");
        row.Status = ARow.Int("STATUS");
        if (row.Status != TClientListRow::StatusNeverVisited)
            row.LastEntryTime = ARow.DateTime("LAST_VISIT_TIME");
        rows.append(std::move(row));
    });
    return rows;
}
