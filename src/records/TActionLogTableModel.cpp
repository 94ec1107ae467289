/*
 * Presents journal entries as a seven-column table on top of TRecordTableModel, which holds the
 * rows in FRows and asks CellData for each cell. The display role gives formatted text. SortRole
 * gives raw values, moments and kopecks, so columns sort by value. The export role answers only
 * for the amount column. Total sums the amounts of one action kind over every loaded row, whether
 * sorted or not.
 */
#include "TActionLogTableModel.h"

#include "TDisplayFormat.h"
#include "TGridExport.h"

TActionLogTableModel::TActionLogTableModel(QObject *AParent)
    : TRecordTableModel(QList<TListColumn>{{QStringLiteral("Время"), TListColumn::Text, 150},
                                           {QStringLiteral("Пользователь"), TListColumn::Text, 180},
                                           {QStringLiteral("ID клиента"), TListColumn::Number},
                                           {QStringLiteral("ФИО клиента"), TListColumn::Text, 220},
                                           {QStringLiteral("Действие"), TListColumn::Text, 160},
                                           {QStringLiteral("Сумма"), TListColumn::Number},
                                           {QStringLiteral("Описание"), TListColumn::Text, 300}},
                        AParent)
{}

TMoney TActionLogTableModel::Total(int AAction) const
{
    TMoney total;
    // Rows are matched by action code alone. Whether a row has an amount is not checked, so every
    // matching row's Amount is added.
    for (const TActionLogEntry &entry : FRows) {
        if (entry.Action == AAction)
            total += entry.Amount;
    }
    return total;
}

QVariant TActionLogTableModel::CellData(const TActionLogEntry &AEntry, int AColumn, int ARole) const
{
    // Money leaves the program as an amount, not as the kopecks it is sorted by; a row without
    // an amount leaves its cell empty.
    if (ARole == TGridExport::CellValueRole && AColumn == ColAmount)
        return AEntry.HasAmount ? QVariant::fromValue(AEntry.Amount) : QVariant(QString());
    // Every other column gives an invalid value for the export role.
    if (ARole == TGridExport::CellValueRole)
        return {};
    // Roles other than display and sort, such as alignment or colour, get nothing here.
    if (ARole != Qt::DisplayRole && ARole != SortRole)
        return {};
    const bool sort = ARole == SortRole;
    switch (AColumn) {
    case ColTime:
        // Sorting by the QDateTime keeps the order chronological, which the formatted text would
        // not guarantee.
        return sort ? QVariant(AEntry.Time) : QVariant(TDisplayFormat::DateTime(AEntry.Time));
    case ColUser:
        return AEntry.UserName;
    case ColClientId:
        // An entry with no client (an id of zero or less) shows an empty cell rather than 0.
        return AEntry.ClientId > 0 ? QVariant(AEntry.ClientId) : QVariant();
    case ColClientName:
        return AEntry.ClientName;
    case ColAction:
        return TActionLog::ActionName(AEntry.Action);
    case ColAmount:
        if (!AEntry.HasAmount)
            return {};
        // Kopecks sort as numbers. As text, "900,00" would sort after "1500,00".
        return sort ? QVariant(AEntry.Amount.Kopecks())
                    : QVariant(TDisplayFormat::Money(AEntry.Amount));
    case ColDetails:
        return AEntry.Details;
    default:
        return {};
    }
}
