#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>

// A read-only table of records for the grids of the list windows: one row per record, fixed
// columns with their headers. The rows are replaced in one pass; what a cell shows is worked
// out only when the grid asks for it, so filling a large list costs no more than moving it in.
template<class TRecord>
class TRecordTableModel : public QAbstractTableModel
{
public:
    using TRecords = QList<TRecord>;
    // The raw value of a cell, for sorting and grouping.
    static constexpr int SortRole = Qt::UserRole;

    void SetRows(TRecords ARows)
    {
        beginResetModel();
        FRows = std::move(ARows);
        endResetModel();
    }
    const TRecords &Rows() const { return FRows; }

    int rowCount(const QModelIndex &AParent = {}) const override
    {
        return AParent.isValid() ? 0 : int(FRows.size());
    }
    int columnCount(const QModelIndex &AParent = {}) const override
    {
        return AParent.isValid() ? 0 : int(FHeaders.size());
    }
    QVariant data(const QModelIndex &AIndex, int ARole = Qt::DisplayRole) const override
    {
        if (!checkIndex(AIndex, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
            return {};
        return CellData(FRows.at(AIndex.row()), AIndex.column(), ARole);
    }
    QVariant headerData(int ASection, Qt::Orientation AOrientation,
                        int ARole = Qt::DisplayRole) const override
    {
        if (AOrientation == Qt::Horizontal && ARole == Qt::DisplayRole && ASection >= 0
            && ASection < FHeaders.size())
            return FHeaders.at(ASection);
        return QAbstractTableModel::headerData(ASection, AOrientation, ARole);
    }

protected:
    TRecordTableModel(QStringList AHeaders, QObject *AParent)
        : QAbstractTableModel(AParent)
        , FHeaders(std::move(AHeaders))
    {}

    // What the cell of AColumn shows of ARecord in ARole.
    virtual QVariant CellData(const TRecord &ARecord, int AColumn, int ARole) const = 0;

    // Tells the grid that row ARow changed, after a subclass rewrote it in place.
    void RowChanged(int ARow)
    {
        emit dataChanged(index(ARow, 0), index(ARow, columnCount() - 1));
    }

    TRecords FRows;

private:
    QStringList FHeaders;
};
