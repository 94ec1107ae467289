/*
 * Holds the rows of the service-use report and serves them to a Qt view as a flat three-column
 * table. SetRows rebuilds the model's own copy between beginResetModel and endResetModel, so an
 * attached view drops its old indexes. data and headerData then read only that copy.
 */
#include "TServiceUseTableModel.h"

TServiceUseTableModel::TServiceUseTableModel(QObject *AParent)
    : QAbstractTableModel(AParent)
{}

void TServiceUseTableModel::SetRows(const TServiceList &ARows)
{
    beginResetModel();
    FRows.clear();
    FRows.reserve(ARows.size());
    for (const TService &row : ARows) {
        // Only the three fields the grid shows travel on.
        TService service;
        service.Id = row.Id;
        // Names longer than NameLength (250) are cut here. A 300-character name is kept as its
        // first 250 characters, both in FRows and in what Rows() returns.
        service.Name = row.Name.left(NameLength);
        service.CountUsed = row.CountUsed;
        FRows.append(std::move(service));
    }
    endResetModel();
}

int TServiceUseTableModel::rowCount(const QModelIndex &AParent) const
{
    // The table is flat: only the invisible root has children, so any valid parent reports zero
    // rows.
    return AParent.isValid() ? 0 : int(FRows.size());
}

int TServiceUseTableModel::columnCount(const QModelIndex &AParent) const
{
    return AParent.isValid() ? 0 : ColumnCount;
}

QVariant TServiceUseTableModel::data(const QModelIndex &AIndex, int ARole) const
{
    // Rejects indexes of other models, children of a row and out-of-range positions, so FRows.at
    // below never gets a bad row.
    if (!checkIndex(AIndex, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const TService &row = FRows.at(AIndex.row());
    if (ARole == Qt::DisplayRole) {
        switch (AIndex.column()) {
        case ColId:
            return row.Id;
        case ColName:
            return row.Name;
        case ColSumma:
            return row.CountUsed;
        default:
            return {};
        }
    }
    // Every column but the name is right-aligned, both the ID and the count.
    if (ARole == Qt::TextAlignmentRole && AIndex.column() != ColName)
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

QVariant TServiceUseTableModel::headerData(int ASection, Qt::Orientation AOrientation,
                                           int ARole) const
{
    if (AOrientation != Qt::Horizontal || ARole != Qt::DisplayRole)
        return {};
    switch (ASection) {
    case ColId:
        return tr("ID услуги");
    case ColName:
        return tr("Название");
    case ColSumma:
        return tr("Количество");
    default:
        return {};
    }
}
