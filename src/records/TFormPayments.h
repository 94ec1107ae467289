#pragma once

#include "TJournalWindow.h"

#include <memory>

namespace Ui {
class TFormPayments;
}
class TPaymentsTableModel;

// The payments of all clients, an MDI child: oldest first, filtered by period, amount, client
// number and client name, with the number and the sum of the listed payments (net: reversals
// carry the opposite amount). An administrator reverses the chosen payment here.
class TFormPayments : public TJournalWindow
{
    Q_OBJECT

public:
    TFormPayments(TDModule &ADModule, TMessageService &AMessages, QWidget *AParent = nullptr);
    ~TFormPayments() override;

    TPaymentsTableModel *Model() const { return FModel; }
    // "Сторнировать платёж…" for the payment of the current row; true when it was reversed.
    bool ReverseCurrent();

signals:
    // A payment was reversed here: the client's deposit changed.
    void PaymentReversed();

protected:
    std::optional<TSqlFilter> MakeFilter() override;
    void ClearBoxes() override;
    void ReadRows(const TSqlFilter &AFilter) override;
    int RowCount() const override;
    TMoney Total() const override;

private:
    std::unique_ptr<Ui::TFormPayments> ui;
    TPaymentsTableModel *FModel = nullptr;
};
