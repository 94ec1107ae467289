/*
 * Implements the column-driven half of the list model. The declared columns fix the column count,
 * the header captions, the right alignment of Number columns and which column gives way. Every
 * cell value comes from the subclass through RowData. Finding a row by record Id walks RowId over
 * every row, and RowChanged tells the views that a whole row changed.
 */
#include "TRecordTableModel.h"

#include "TGridExport.h"

#include "TColumnFit.h"

TListModelBase::TListModelBase(QList<TListColumn> AColumns, QObject *AParent)
    : QAbstractTableModel(AParent)
    , FColumns(std::move(AColumns))
{}

QList<int> TListModelBase::ColumnWidths() const
{
    QList<int> widths;
    for (const TListColumn &column : FColumns)
        widths << column.Width;
    return widths;
}

int TListModelBase::FindRow(int AId) const
{
    const int count = rowCount();
    // A linear scan that calls RowId on each row. The first match wins, so with duplicate Ids the
    // lowest row is returned, and -1 means no row has AId.
    for (int i = 0; i < count; ++i) {
        if (RowId(i) == AId)
            return i;
    }
    return -1;
}

int TListModelBase::columnCount(const QModelIndex &AParent) const
{
    return AParent.isValid() ? 0 : int(FColumns.size());
}

QVariant TListModelBase::data(const QModelIndex &AIndex, int ARole) const
{
    // A child index, or one out of range, returns an invalid QVariant before RowData is asked, so
    // subclasses only see rows and columns inside the table.
    if (!checkIndex(AIndex, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    if (ARole == IdRole)
        return RowId(AIndex.row());
    if (ARole == Qt::TextAlignmentRole && FColumns.at(AIndex.column()).Kind == TListColumn::Number)
        return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    if (ARole == TGridExport::CellValueRole) {
        // A column whose raw value is what a workbook takes need not say so again.
        const QVariant value = RowData(AIndex.row(), AIndex.column(), ARole);
        return value.isValid() ? value : RowData(AIndex.row(), AIndex.column(), SortRole);
    }
    return RowData(AIndex.row(), AIndex.column(), ARole);
}

QVariant TListModelBase::headerData(int ASection, Qt::Orientation AOrientation, int ARole) const
{
    // GivesWayRole is answered before the DisplayRole test, which would otherwise hand it to the
    // base class. It is true only for a Comment column.
    if (AOrientation == Qt::Horizontal && ARole == GivesWayRole && ASection >= 0
        && ASection < FColumns.size())
        return FColumns.at(ASection).Kind == TListColumn::Comment;
    if (AOrientation != Qt::Horizontal || ARole != Qt::DisplayRole || ASection < 0
        || ASection >= FColumns.size())
        return QAbstractTableModel::headerData(ASection, AOrientation, ARole);
    return FColumns.at(ASection).Caption;
}

void TListModelBase::RowChanged(int ARow)
{
    // The range runs from column 0 to the last declared column, so every cell of the row is
    // reported as changed in one signal.
    emit dataChanged(index(ARow, 0), index(ARow, columnCount() - 1));
}
