/*
 * Fills the action-journal window on top of TJournalWindow. The constructor fills the action box
 * and hands the grid, model, totals label and buttons to SetUpJournal. The overrides then give the
 * base what it asks for: a filter built from the boxes, a reset of those boxes, rows read into the
 * model, the row count and the totals text. The operator box is refilled each time the window is
 * shown.
 */
#include "TFormActionLog.h"

#include "TDisplayFormat.h"
#include "ui_TFormActionLog.h"

#include "TActionLog.h"
#include "TActionLogTableModel.h"
#include "TDModule.h"
#include "TMessageService.h"

#include <algorithm>

TFormActionLog::TFormActionLog(TDModule &ADModule, TMessageService &AMessages, QWidget *AParent)
    : TJournalWindow(ADModule, AMessages, AParent)
    , ui(std::make_unique<Ui::TFormActionLog>())
    , FModel(new TActionLogTableModel(this))
{
    ui->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    // The blank first item carries 0, and ClearBoxes returns to it by choosing index 0.
    ui->comboAction->addItem(QString(), 0);
    for (const int action : TActionLog::Actions())
        ui->comboAction->addItem(TActionLog::ActionName(action), action);
    SetUpJournal(ui->gridLog, FModel, ui->labelTotals, ui->buttonFilter, ui->buttonAll);
}

TFormActionLog::~TFormActionLog() = default;

void TFormActionLog::showEvent(QShowEvent *AEvent)
{
    FillUsers();
    TJournalWindow::showEvent(AEvent);
}

void TFormActionLog::FillUsers()
{
    // The chosen operator's Id is read before clear() empties the box, so the same operator can be
    // chosen again once the list is rebuilt.
    const int chosen = ui->comboUser->currentData().toInt();
    ui->comboUser->clear();
    ui->comboUser->addItem(QString(), 0);
    Messages().Guard([&] {
        for (const TUser &user : FDModule.GetUserList(false)) {
            QString name = PersonName(user.LastName, user.FirstName, user.MiddleName);
            name = name.isEmpty() ? user.Login : name + QStringLiteral(" (") + user.Login + ')';
            ui->comboUser->addItem(name, user.Id);
        }
    });
    // findData gives -1 when the operator chosen before is no longer listed, and std::max turns
    // that into 0, the blank item.
    ui->comboUser->setCurrentIndex(std::max(0, ui->comboUser->findData(chosen)));
}

std::optional<TSqlFilter> TFormActionLog::MakeFilter()
{
    TActionLogFilter filter;
    filter.From = ui->dateFrom->Value();
    filter.To = ui->dateTo->Value();
    filter.UserId = ui->comboUser->currentData().toInt();
    filter.ClientId = ui->spinClientId->value();
    filter.Action = ui->comboAction->currentData().toInt();
    return filter.Sql();
}

void TFormActionLog::ClearBoxes()
{
    ui->dateFrom->Clear();
    ui->dateTo->Clear();
    ui->comboUser->setCurrentIndex(0);
    ui->spinClientId->setValue(0);
    ui->comboAction->setCurrentIndex(0);
}

void TFormActionLog::ReadRows(const TSqlFilter &AFilter)
{
    FModel->SetRows(FDModule.GetActionLog(AFilter));
}

int TFormActionLog::RowCount() const
{
    return FModel->rowCount();
}

TMoney TFormActionLog::Total() const
{
    // Net: reversals carry the opposite amount.
    return FModel->Total(TActionLog::Payment) + FModel->Total(TActionLog::PaymentReversed);
}

QString TFormActionLog::TotalsText() const
{
    // Money paid in and money spent are told apart: one sum of both would mean nothing.
    return tr("Записей: %1   Оплаты: %2   Покупки: %3")
        .arg(RowCount())
        .arg(TDisplayFormat::Money(Total()),
             TDisplayFormat::Money(FModel->Total(TActionLog::Purchase)
                                   - FModel->Total(TActionLog::PurchaseReturned)));
}
