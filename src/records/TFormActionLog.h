#pragma once

#include "TJournalWindow.h"

#include <memory>

namespace Ui {
class TFormActionLog;
}
class TActionLogTableModel;

// The journal of actions, an MDI child for administrators: who did what and when, newest
// first, filtered by period, operator, client number and action.
class TFormActionLog : public TJournalWindow
{
    Q_OBJECT

public:
    TFormActionLog(TDModule &ADModule, TMessageService &AMessages, QWidget *AParent = nullptr);
    ~TFormActionLog() override;

    TActionLogTableModel *Model() const { return FModel; }
    // "Записей: N   Оплаты: S   Покупки: S" of the rows listed now.
    QString TotalsText() const override;

protected:
    std::optional<TSqlFilter> MakeFilter() override;
    void ClearBoxes() override;
    void ReadRows(const TSqlFilter &AFilter) override;
    int RowCount() const override;
    // The payments listed; the purchases are told beside them.
    TMoney Total() const override;
    void showEvent(QShowEvent *AEvent) override;

private:
    // The operators of the operator box, read anew each time the window is shown.
    void FillUsers();

    std::unique_ptr<Ui::TFormActionLog> ui;
    TActionLogTableModel *FModel = nullptr;
};
