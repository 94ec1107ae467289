#include "TClientListRow.h"
#include "TDModule.h"

#include <algorithm>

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

namespace {

// Takes the texts of AHeld into ARow where they are the same, so that both share one copy.
void ShareTexts(const TClientListRow &AHeld, TClientListRow *ARow)
{
    if (ARow->FullName == AHeld.FullName)
        ARow->FullName = AHeld.FullName;
    if (ARow->Name == AHeld.Name)
        ARow->Name = AHeld.Name;
    if (ARow->Phone == AHeld.Phone)
        ARow->Phone = AHeld.Phone;
}

} // namespace

TClientListRows TDModule::GetClientListWithVisits(bool AActiveOnly, const TSqlFilter &AFilter,
                                                  const TClientListRows &AHeld)
{
    QStringList lines{
        QStringLiteral("SELECT ID, LAST_NAME, FIRST_NAME, MIDDLE_NAME, PHONE, GENDER, BIRTHDAY, "),
        // The balance only as its exact text: the column itself would be read through a double
        // for nothing.
        QStringLiteral("  IS_ACTIVE, ") + TSqlRunner::MoneyColumn("SUMMA")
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
    // A refresh mostly reads as many rows as it holds: room for them at once, rather than growth
    // by doubling that copies the list and leaves up to half of it unused.
    rows.reserve(AHeld.size());
    // The held rows come in the same order: the next one is expected, or the one after it when a
    // client has gone since.
    qsizetype held = 0;
    FSql.Select(lines, AFilter.Values, [&](const TSqlRow &ARow) {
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
        for (qsizetype i = held; i < std::min(held + 2, AHeld.size()); ++i) {
            if (AHeld.at(i).Id == row.Id) {
                ShareTexts(AHeld.at(i), &row);
                held = i + 1;
                break;
            }
        }
        rows.append(std::move(row));
    });
    if (rows.size() < rows.capacity() / 2)
        rows.squeeze(); // fewer rows than held: the room they do not need is given back
    return rows;
}
