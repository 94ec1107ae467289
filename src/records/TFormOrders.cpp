/*
 * Shows the sales journal through the hooks TJournalWindow overrides. SetUpJournal ties the grid,
 * the totals label and the filter and "all" buttons to this form. MakeFilter turns the boxes into
 * SQL and ReadRows loads the matching sales into the model. RowCount and Total give the number and
 * the sum of the listed sales, and ClearBoxes empties the boxes.
 */
#include "TFormOrders.h"

#include "ui_TFormOrders.h"

#include "TDModule.h"
#include "TListFilters.h"
#include "TSalesTableModel.h"

TFormOrders::TFormOrders(TDModule &ADModule, TMessageService &AMessages, QWidget *AParent)
    : TJournalWindow(ADModule, AMessages, AParent)
    , ui(std::make_unique<Ui::TFormOrders>())
    , FModel(new TSalesTableModel(this))
{
    ui->setupUi(this);
    SetUpJournal(ui->gridOrders, FModel, ui->labelTotals, ui->buttonFilter, ui->buttonAll);
}

TFormOrders::~TFormOrders() = default;

std::optional<TSqlFilter> TFormOrders::MakeFilter()
{
    TSaleFilter filter;
    filter.From = ui->dateFrom->Value();
    filter.To = ui->dateTo->Value();
    filter.ClientId = ui->spinClientId->value();
    filter.ClientName = ui->editClientName->text();
    filter.ItemName = ui->editItemName->text();
    // No box is checked here, so whatever Sql() builds from the boxes is passed on unchanged.
    return filter.Sql();
}

void TFormOrders::ClearBoxes()
{
    ui->dateFrom->Clear();
    ui->dateTo->Clear();
    // 0 is the cleared value of the client number box.
    ui->spinClientId->setValue(0);
    ui->editClientName->clear();
    ui->editItemName->clear();
}

void TFormOrders::ReadRows(const TSqlFilter &AFilter)
{
    FModel->SetRows(FDModule.GetSaleList(AFilter));
}

int TFormOrders::RowCount() const
{
    return FModel->rowCount();
}

TMoney TFormOrders::Total() const
{
    return FModel->Total();
}
