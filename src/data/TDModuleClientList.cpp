#include "TClientListRow.h"
#include "TDModule.h"
#include "TSqlRunner.h"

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
    case Frozen: {
        const QDate today = (ANow.isValid() ? ANow : QDateTime::currentDateTime()).date();
        return {QStringLiteral(" AND EXISTS (SELECT 1 FROM CLIENT_FREEZES F"
                               " WHERE F.ID_CLIENT = CLIENTS.ID AND COALESCE(F.IS_DELETED, 0) = 0"
                               " AND F.FIRST_DAY <= :frozenOn_ AND F.LAST_DAY >= :frozenOn_) "),
                {{QStringLiteral("frozenOn_"), today}}};
    }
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
    if (ARow->Phone == AHeld.Phone)
        ARow->Phone = AHeld.Phone;
}

} // namespace

TClientListRows TDModule::GetClientListWithVisits(bool AActiveOnly, const TSqlFilter &AFilter,
                                                  const TClientListRows &AHeld,
                                                  const TClientListSlice &ASlice)
{
    // The order is the one of the index on the names, so the first rows come without the whole
    // table being read and sorted first.
    const QString first
        = ASlice.First > 0 ? QStringLiteral("FIRST %1 ").arg(ASlice.First) : QString();
    QStringList lines{
        QStringLiteral("SELECT ") + first
            + QStringLiteral("ID, LAST_NAME, FIRST_NAME, MIDDLE_NAME, PHONE, GENDER, BIRTHDAY, "),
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
    lines << AFilter.Line();
    lines << QStringLiteral(" ORDER BY LAST_NAME, FIRST_NAME, MIDDLE_NAME");

    TClientListRows rows;
    // A refresh mostly reads as many rows as it holds: room for them at once, rather than growth
    // by doubling that copies the list and leaves up to half of it unused.
    qsizetype room = std::max(AHeld.size(), ASlice.Expected);
    if (ASlice.First > 0)
        room = std::min<qsizetype>(room, ASlice.First);
    rows.reserve(room);
    // The held rows come in the same order: the next one is expected, or the one after it when a
    // client has gone since.
    qsizetype held = 0;
    // The columns are found at the first row; each of the many rows then reads them by position.
    struct
    {
        TSqlColumn Id, LastName, FirstName, MiddleName, Phone, Gender, Birthday, IsActive, Summa,
            LastVisit, Status;
    } col;
    struct TStopped
    {
    };
    const auto onRow = [&](const TSqlRow &ARow) {
        if (ASlice.Stop && ASlice.Stop->load(std::memory_order_relaxed))
            throw TStopped();
        if (col.Id.Index < 0)
            col = {ARow.Column("ID"),         ARow.Column("LAST_NAME"),
                   ARow.Column("FIRST_NAME"), ARow.Column("MIDDLE_NAME"),
                   ARow.Column("PHONE"),      ARow.Column("GENDER"),
                   ARow.Column("BIRTHDAY"),   ARow.Column("IS_ACTIVE"),
                   ARow.MoneyColumn("SUMMA"), ARow.Column("LAST_VISIT_TIME"),
                   ARow.Column("STATUS")};
        TClientListRow row;
        row.Id = ARow.Int(col.Id);
        row.FullName
            = PersonName(ARow.Str(col.LastName), ARow.Str(col.FirstName), ARow.Str(col.MiddleName));
        row.FullName.squeeze();
        row.Phone = ARow.Str(col.Phone);
        row.Gender = ARow.Int(col.Gender);
        row.Bithday = ARow.Date(col.Birthday);
        row.IsActive = ARow.Flag(col.IsActive);
        row.Summa = ARow.Money(col.Summa);
        row.Status = ARow.Int(col.Status);
        if (row.Status != TClientListRow::StatusNeverVisited)
            row.LastEntryTime = ARow.DateTime(col.LastVisit);
        for (qsizetype i = held; i < std::min(held + 2, AHeld.size()); ++i) {
            if (AHeld.at(i).Id == row.Id) {
                ShareTexts(AHeld.at(i), &row);
                held = i + 1;
                break;
            }
        }
        rows.append(std::move(row));
    };
    try {
        FSql.Select(lines, AFilter.Values, onRow);
    } catch (const TStopped &) {
        return rows; // whoever stopped the read throws these away
    }
    if (rows.size() < rows.capacity() / 2)
        rows.squeeze(); // fewer rows than held: the room they do not need is given back
    return rows;
}
