#pragma once

#include "TGridExport.h"
#include "TRecordTableModel.h"

#include <functional>
#include <utility>

// A list model whose columns are declared with a function each that gives the cell's value of a
// row: a text or number, a boolean for a Check column.
//
//     auto *model = new TListModel<TRoom>(
//         {{{"ID", TListColumn::Number, 60}, [](const TRoom &R) { return QVariant(R.Id); }},
//          {{"Активен", TListColumn::Check, 62}, [](const TRoom &R) { return QVariant(R.IsActive);
//          }}},
//         [](const TRoom &R) { return R.Id; }, this);
//     model->SetRows(rooms);     // refresh: all rows at once
//     model->UpdateRow(room);    // after an edit: rewrites only the row with room's Id
template<class TRow> class TListModel : public TRecordTableModel<TRow>
{
public:
    using TValue = std::function<QVariant(const TRow &)>;
    struct TField
    {
        TListColumn Column;
        TValue Value;
    };

    // AId gives the Id of the record a row stands for.
    TListModel(const QList<TField> &AFields, std::function<int(const TRow &)> AId,
               QObject *AParent = nullptr)
        : TRecordTableModel<TRow>(Declared(AFields), AParent)
        , FId(std::move(AId))
    {
        for (const TField &field : AFields)
            FValues << field.Value;
    }

    // The value a workbook takes for the column AColumn, where the cell shows a text made of it
    // (a date, an amount); the cell's value otherwise.
    void SetCellValue(int AColumn, TValue AValue)
    {
        FCellValues.resize(FValues.size());
        FCellValues[AColumn] = std::move(AValue);
    }

    // Rewrites the row with ARow's Id; false when no row has it.
    bool UpdateRow(const TRow &ARow)
    {
        const int position = this->FindRow(this->RecordId(ARow));
        if (position < 0)
            return false;
        this->FRows[position] = ARow;
        this->RowChanged(position);
        return true;
    }

protected:
    int RecordId(const TRow &ARow) const override { return FId(ARow); }
    QVariant CellData(const TRow &ARow, int AColumn, int ARole) const override
    {
        const TListColumn::TKind kind = TListModelBase::Columns().at(AColumn).Kind;
        switch (ARole) {
        case Qt::DisplayRole:
            return kind == TListColumn::Check ? QVariant() : FValues.at(AColumn)(ARow);
        case Qt::CheckStateRole:
            if (kind != TListColumn::Check)
                return {};
            return FValues.at(AColumn)(ARow).toBool() ? Qt::Checked : Qt::Unchecked;
        case TListModelBase::SortRole:
            return FValues.at(AColumn)(ARow);
        case TGridExport::CellValueRole:
            return AColumn < FCellValues.size() && FCellValues.at(AColumn)
                       ? FCellValues.at(AColumn)(ARow)
                       : QVariant();
        default:
            return {};
        }
    }

private:
    static QList<TListColumn> Declared(const QList<TField> &AFields)
    {
        QList<TListColumn> columns;
        for (const TField &field : AFields)
            columns << field.Column;
        return columns;
    }

    std::function<int(const TRow &)> FId;
    QList<TValue> FValues;
    QList<TValue> FCellValues;
};
