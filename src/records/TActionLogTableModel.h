#pragma once

#include "TActionLog.h"
#include "TRecordTableModel.h"

// The rows of the journal of actions, newest first, as GetActionLog gives them.
class TActionLogTableModel : public TRecordTableModel<TActionLogEntry>
{
public:
    enum TColumn {
        ColTime,
        ColUser,
        ColClientId,
        ColClientName,
        ColAction,
        ColAmount,
        ColDetails,
        ColumnCount
    };

    explicit TActionLogTableModel(QObject *AParent = nullptr);

    // The sum of the amounts of the rows of AAction (a TActionLog::TAction).
    TMoney Total(int AAction) const;

protected:
    QVariant CellData(const TActionLogEntry &AEntry, int AColumn, int ARole) const override;
};
