#pragma once

#include "TClientInside.h"
#include "TRecordTableModel.h"

#include <QDateTime>

// The rows of "Сейчас в клубе": one per open visit, with the time spent inside up to the moment
// the rows were read.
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

    explicit TClientsInsideTableModel(QObject *AParent = nullptr);

    // Replaces the rows; the time inside is counted up to ANow.
    void SetRows(TClientInsideList ARows, const QDateTime &ANow);
    // "2:05": hours and minutes from AFrom to ATo; "0:00" for a check-in still to come.
    static QString SpentText(const QDateTime &AFrom, const QDateTime &ATo);

protected:
    QVariant CellData(const TClientInside &ARow, int AColumn, int ARole) const override;

private:
    QDateTime FNow;
};
