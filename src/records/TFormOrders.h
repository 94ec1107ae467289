#pragma once

#include "TJournalWindow.h"

#include <memory>

namespace Ui {
class TFormOrders;
}
class TSalesTableModel;

// The journal of sales, an MDI child: one row per service sold alone and per packet sold, oldest
// first, filtered by period, client number, client name and the name of what was sold, with the
// number and the sum of the listed sales.
class TFormOrders : public TJournalWindow
{
    Q_OBJECT

public:
    TFormOrders(TDModule &ADModule, TMessageService &AMessages, QWidget *AParent = nullptr);
    ~TFormOrders() override;

    TSalesTableModel *Model() const { return FModel; }

protected:
    std::optional<TSqlFilter> MakeFilter() override;
    void ClearBoxes() override;
    void ReadRows(const TSqlFilter &AFilter) override;
    int RowCount() const override;
    TMoney Total() const override;

private:
    std::unique_ptr<Ui::TFormOrders> ui;
    TSalesTableModel *FModel = nullptr;
};
