/*
 * Serves operators as the rows of a record table, one TUser per row in FRows. Role names come from
 * a callback given at construction, and the row whose Id equals CurrentUser.Id can be neither
 * deleted nor offered for deletion. UpdateRow rewrites the shown fields of one row in place;
 * CanDelete and NameText answer for a row position and accept any value.
 */
#include "TUsersTableModel.h"

#include "TDisplayFormat.h"

#include <QBrush>
#include <QColor>

namespace {

QString ShownName(const TUser &AUser)
{
    // The full name is cut to NameLength characters.
    return PersonName(AUser.LastName, AUser.FirstName, AUser.MiddleName)
        .left(TUsersTableModel::NameLength);
}

} // namespace

// Two columns bear the title "Роль": one shows the role name from FRoleName, the other the raw
// code.
TUsersTableModel::TUsersTableModel(std::function<QString(int)> ARoleName, QObject *AParent)
    : TRecordTableModel(
        QList<TListColumn>{{QStringLiteral("ID")},
                           {QStringLiteral("ФИО"), TListColumn::Text, 242},
                           {QStringLiteral("Активен"), TListColumn::Check, 62},
                           {QStringLiteral("Роль")},
                           {QStringLiteral("Логин")},
                           {QStringLiteral("Последний вход"), TListColumn::Text, 150},
                           {QStringLiteral("Роль")},
                           {QString(), TListColumn::Text, 115}},
        AParent)
    , FRoleName(std::move(ARoleName))
{}

void TUsersTableModel::UpdateRow(int ARow, const TUser &AUser)
{
    // A position out of range, such as one FindRow gives for a missing Id, is ignored.
    if (ARow < 0 || ARow >= FRows.size())
        return;
    TUser &row = FRows[ARow];
    // Only the fields copied here change; the Id, the last login and the rest of the row stay as
    // read.
    row.LastName = AUser.LastName;
    row.FirstName = AUser.FirstName;
    row.MiddleName = AUser.MiddleName;
    row.IsActive = AUser.IsActive;
    row.Login = AUser.Login;
    row.Role = AUser.Role;
    RowChanged(ARow);
}

bool TUsersTableModel::CanDelete(int ARow) const
{
    // The row of the signed-in operator, the one whose Id equals CurrentUser.Id, cannot be
    // deleted.
    return ARow >= 0 && ARow < FRows.size() && FRows.at(ARow).Id != CurrentUser.Id;
}

QString TUsersTableModel::NameText(int ARow) const
{
    return ARow >= 0 && ARow < FRows.size() ? ShownName(FRows.at(ARow)) : QString();
}

QVariant TUsersTableModel::CellData(const TUser &AUser, int AColumn, int ARole) const
{
    switch (ARole) {
    case Qt::DisplayRole:
    // Display and sort requests fall through to the column switch below.
    case SortRole:
        break;
    case Qt::CheckStateRole:
        if (AColumn == ColIsActive)
            return AUser.IsActive ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::ForegroundRole:
        // Inactive operators are grey in every column.
        return QBrush(AUser.IsActive ? QColor(0, 0, 0) : QColor(128, 128, 128));
    case Qt::TextAlignmentRole:
        if (AColumn == ColId)
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    default:
        return {};
    }
    const bool sort = ARole == SortRole;
    switch (AColumn) {
    case ColId:
        return AUser.Id;
    case ColName:
        return ShownName(AUser);
    case ColIsActive:
        // The tick box shows no text but sorts by the flag.
        return sort ? QVariant(AUser.IsActive) : QVariant();
    case ColRoleName:
        // Without a callback the role name is empty.
        return FRoleName ? FRoleName(AUser.Role) : QString();
    case ColLogin:
        return AUser.Login;
    case ColLastLogin:
        return sort ? QVariant(AUser.LastLogin)
                    : QVariant(TDisplayFormat::DateTime(AUser.LastLogin));
    case ColRole:
        return AUser.Role;
    case ColAction:
        // The action cell is empty on the signed-in operator's row, matching CanDelete.
        return AUser.Id != CurrentUser.Id ? QStringLiteral("Удалить") : QString();
    default:
        return {};
    }
}
