#pragma once

#include "TRecordTableModel.h"
#include "TRecords.h"

// The rows of the payments list: one per payment, oldest first, as GetPaymentList gives them.
class TPaymentsTableModel : public TRecordTableModel<TPayment>
{
public:
    enum TColumn {
        ColId,
        ColPaymentTime,
        ColClientId,
        ColName,
        ColSumma,
        ColComments,
        ColumnCount
    };
    static constexpr int NameLength = 50;
    static constexpr int CommentsLength = 250;

    explicit TPaymentsTableModel(QObject *AParent = nullptr);

    // The sum of all the rows.
    TMoney Total() const;

protected:
    QVariant CellData(const TPayment &APayment, int AColumn, int ARole) const override;
};
