#pragma once

#include "TClientInside.h"
#include "TRecordTableModel.h"

#include <QDateTime>

#include <functional>

// The rows of "Сейчас в клубе": one per open visit (its Id is the visit's), with the time spent
// inside up to the moment the rows were put in.
class TClientsInsideTableModel : public TRecordTableModel<TClientInside>
{
public:
    enum TColumn {
        ColId,
        ColName,
        ColInTime,
        ColSpent,
        ColServices,
        ColRooms,
        ColSumma,
        ColumnCount
    };

    // ANow gives the moment up to which the time inside is counted.
    explicit TClientsInsideTableModel(std::function<QDateTime()> ANow, QObject *AParent = nullptr);

    // Replaces the rows; the time inside is counted up to now.
    void SetRows(TClientInsideList ARows);
    // "2:05": hours and minutes from AFrom to ATo; "0:00" for a check-in still to come.
    static QString SpentText(const QDateTime &AFrom, const QDateTime &ATo);

protected:
    QVariant CellData(const TClientInside &ARow, int AColumn, int ARole) const override;
    int RecordId(const TClientInside &ARow) const override { return ARow.VisitId; }

private:
    std::function<QDateTime()> FClock;
    QDateTime FNow;
};
