#pragma once

#include "TRecordTableModel.h"
#include "TRecords.h"

// The rows of the sales journal: one per service sold alone and per packet sold, oldest first.
class TSalesTableModel : public TRecordTableModel<TSale>
{
public:
    enum TColumn {
        ColSaleTime,
        ColClientId,
        ColName,
        ColItemName,
        ColKind,
        ColPrice,
        ColComments,
        ColumnCount
    };
    static constexpr int NameLength = 50;
    static constexpr int CommentsLength = 250;

    explicit TSalesTableModel(QObject *AParent = nullptr);

    // "Услуга" or "Пакет услуг".
    static QString KindText(bool AIsPacket);
    // The sum of the prices of all the rows.
    TMoney Total() const;

protected:
    QVariant CellData(const TSale &ASale, int AColumn, int ARole) const override;
};
