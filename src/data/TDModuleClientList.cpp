#include "TClientListRow.h"
#include "TDModule.h"

// The clients list in one statement. The CLIENT_ACTION triggers keep LAST_VISIT_TIME,
// LAST_VISIT_CREATED and OPEN_VISITS of every client, so the list needs no lookup per client and
// still gives what GetClientLastVisit and GetClientCurrentVisits would: a client never visited
// when there is no last visit, inside now when a visit is open.

TSqlFilter TClientVisitFilter::Make(int AChoice)
{
    switch (AChoice) {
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
        QStringLiteral("SELECT ID, LAST_NAME, FIRST_NAME, MIDDLE_NAME, GENDER, BIRTHDAY, "),
        QStringLiteral("  IS_ACTIVE, SUMMA, ") + TSqlRunner::MoneyColumn("SUMMA")
            + QStringLiteral(", LAST_VISIT_TIME, "),
        QStringLiteral(
            "  IIF(LAST_VISIT_CREATED IS NULL, 2, IIF(OPEN_VISITS > 0, 1, 0)) AS STATUS"),
        QStringLiteral(" FROM CLIENTS"),
        QStringLiteral(" WHERE (IS_DELETED = 0) "),
    };
    if (AActiveOnly)
        lines << QStringLiteral(" AND (IS_ACTIVE > 0)");
    lines << AFilter.Sql;
    lines << QStringLiteral(" ORDER BY LAST_NAME, FIRST_NAME, MIDDLE_NAME");

    TClientListRows rows;
    FSql.Select(lines, AFilter.Values, [&rows](const TSqlRow &ARow) {
        TClientListRow row;
        row.Id = ARow.Int("ID");
        row.Name
            = PersonName(ARow.Str("LAST_NAME"), ARow.Str("FIRST_NAME"), ARow.Str("MIDDLE_NAME"))
                  .left(TClientListRow::NameLength);
        row.Name.squeeze();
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
