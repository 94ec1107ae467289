#pragma once

#include <QAbstractTableModel>
#include <QList>

#include <functional>
#include <utility>

// How a list window's grid shows one column.
struct TListColumn
{
    enum TKind {
        Text,   // left aligned
        Number, // right aligned
        Check,  // a tick box (read-only) from a boolean value; no text
    };

    QString Caption;
    TKind Kind = Text;
    int Width = 100; // pixels; 0 leaves the default
};

// The read-only table model under a list window's grid. Its columns are declared once; every
// row has an id (the catalogue or register id), served under IdRole for every cell, which is how
// the list window finds what a row stands for. Concrete lists use TListModel<TRow>.
class TListModelBase : public QAbstractTableModel
{
    Q_OBJECT

public:
    // The id of the record that a row (or any cell of it) stands for.
    static constexpr int IdRole = Qt::UserRole + 1;

    explicit TListModelBase(QList<TListColumn> AColumns, QObject *AParent = nullptr);

    const QList<TListColumn> &Columns() const { return FColumns; }
    virtual int RowId(int ARow) const = 0;
    // The position of the row whose id is AId, or -1.
    int FindRow(int AId) const;

    int columnCount(const QModelIndex &AParent = {}) const override;
    QVariant data(const QModelIndex &AIndex, int ARole = Qt::DisplayRole) const override;
    QVariant headerData(int ASection, Qt::Orientation AOrientation,
                        int ARole = Qt::DisplayRole) const override;

protected:
    // The value a column shows of a row: a text or number, a boolean for a Check column.
    virtual QVariant Value(int ARow, int AColumn) const = 0;
    // Tells the views that row ARow changed in every column.
    void RowChanged(int ARow);

private:
    QList<TListColumn> FColumns;
};

// The model of one list: rows of type TRow kept as they were read, and per column a function
// that gives the cell's value of a row. Texts are worked out only for the cells the grid draws.
//
//     auto *model = new TListModel<TRoom>(
//         {{{"ID", TListColumn::Number, 60}, [](const TRoom &R) { return QVariant(R.Id); }},
//          {{"Активен", TListColumn::Check, 62}, [](const TRoom &R) { return QVariant(R.IsActive); }}},
//         [](const TRoom &R) { return R.Id; }, this);
//     model->SetRows(rooms);     // refresh: all rows at once
//     model->UpdateRow(room);    // after an edit: rewrites only the row with room's id
template<class TRow>
class TListModel : public TListModelBase
{
public:
    using TValue = std::function<QVariant(const TRow &)>;
    struct TField
    {
        TListColumn Column;
        TValue Value;
    };

    TListModel(const QList<TField> &AFields, std::function<int(const TRow &)> AId,
               QObject *AParent = nullptr)
        : TListModelBase(Captions(AFields), AParent)
        , FId(std::move(AId))
    {
        for (const TField &field : AFields)
            FValues << field.Value;
    }

    // Replaces all rows, in the given order.
    void SetRows(QList<TRow> ARows)
    {
        beginResetModel();
        FRows = std::move(ARows);
        endResetModel();
    }
    // Rewrites the row with ARow's id; false when no row has it.
    bool UpdateRow(const TRow &ARow)
    {
        const int position = FindRow(FId(ARow));
        if (position < 0)
            return false;
        FRows[position] = ARow;
        RowChanged(position);
        return true;
    }
    const QList<TRow> &Rows() const { return FRows; }
    const TRow &Row(int ARow) const { return FRows.at(ARow); }

    int rowCount(const QModelIndex &AParent = {}) const override
    {
        return AParent.isValid() ? 0 : int(FRows.size());
    }
    int RowId(int ARow) const override { return FId(FRows.at(ARow)); }

protected:
    QVariant Value(int ARow, int AColumn) const override
    {
        return FValues.at(AColumn)(FRows.at(ARow));
    }

private:
    static QList<TListColumn> Captions(const QList<TField> &AFields)
    {
        QList<TListColumn> columns;
        for (const TField &field : AFields)
            columns << field.Column;
        return columns;
    }

    std::function<int(const TRow &)> FId;
    QList<TValue> FValues;
    QList<TRow> FRows;
};
