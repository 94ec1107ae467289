#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>

#include <utility>

// How a list's grid shows one column.
struct TListColumn
{
    enum TKind {
        Text,    // left aligned
        Number,  // right aligned
        Check,   // a tick box (read-only) from a boolean value; no text
        Comment, // left aligned free text (a comment, a description): when the columns do not
                 // fit the grid, it gives up its width before the others
    };

    QString Caption;
    TKind Kind = Text;
    int Width = 0; // the least width in pixels the column is given; 0: what its content needs
};

// The read-only table model under every list window's grid. Its columns are declared once;
// every row stands for a record whose Id is served under IdRole for every cell, which is how
// the list window finds what a row stands for.
class TListModelBase : public QAbstractTableModel
{
    Q_OBJECT

public:
    // The raw value of a cell, for sorting and grouping.
    static constexpr int SortRole = Qt::UserRole;
    // The Id of the record that a row (or any cell of it) stands for.
    static constexpr int IdRole = Qt::UserRole + 1;

    const QList<TListColumn> &Columns() const { return FColumns; }
    // The least width of each column, as declared.
    QList<int> ColumnWidths() const;
    virtual int RowId(int ARow) const = 0;
    // The position of the row whose record has the Id AId, or -1.
    int FindRow(int AId) const;

    int columnCount(const QModelIndex &AParent = {}) const override;
    QVariant data(const QModelIndex &AIndex, int ARole = Qt::DisplayRole) const override;
    QVariant headerData(int ASection, Qt::Orientation AOrientation,
                        int ARole = Qt::DisplayRole) const override;

protected:
    TListModelBase(QList<TListColumn> AColumns, QObject *AParent);

    // What the cell at ARow, AColumn shows in ARole (never asked for IdRole, nor for the
    // alignment of a Number column, which is right-aligned here).
    virtual QVariant RowData(int ARow, int AColumn, int ARole) const = 0;
    // Tells the views that row ARow changed in every column.
    void RowChanged(int ARow);

private:
    QList<TListColumn> FColumns;
};

// A list of records of type TRecord, kept as they were read and replaced in one pass; what a
// cell shows is worked out only when the grid asks for it, so filling a large list costs no
// more than moving it in. A record's Id is its field Id unless RecordId says otherwise.
template<class TRecord> class TRecordTableModel : public TListModelBase
{
public:
    using TRecords = QList<TRecord>;

    // Replaces all rows, in the given order.
    void SetRows(TRecords ARows)
    {
        beginResetModel();
        FRows = std::move(ARows);
        endResetModel();
    }
    const TRecords &Rows() const { return FRows; }
    const TRecord &Row(int ARow) const { return FRows.at(ARow); }

    int rowCount(const QModelIndex &AParent = {}) const override
    {
        return AParent.isValid() ? 0 : int(FRows.size());
    }
    int RowId(int ARow) const override { return RecordId(FRows.at(ARow)); }

protected:
    TRecordTableModel(QList<TListColumn> AColumns, QObject *AParent)
        : TListModelBase(std::move(AColumns), AParent)
    {}
    // Text columns with these captions.
    TRecordTableModel(const QStringList &ACaptions, QObject *AParent)
        : TListModelBase(TextColumns(ACaptions), AParent)
    {}

    // What the cell of AColumn shows of ARecord in ARole.
    virtual QVariant CellData(const TRecord &ARecord, int AColumn, int ARole) const = 0;
    virtual int RecordId(const TRecord &ARecord) const
    {
        if constexpr (requires { ARecord.Id; })
            return ARecord.Id;
        else
            return 0;
    }

    QVariant RowData(int ARow, int AColumn, int ARole) const override
    {
        return CellData(FRows.at(ARow), AColumn, ARole);
    }

    TRecords FRows;

private:
    static QList<TListColumn> TextColumns(const QStringList &ACaptions)
    {
        QList<TListColumn> columns;
        for (const QString &caption : ACaptions)
            columns << TListColumn{caption};
        return columns;
    }
};
