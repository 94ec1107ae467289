#include "TFormOrders.h"

#include "ui_TFormOrders.h"

#include "TDModule.h"
#include "TGridView.h"
#include "TListFilters.h"
#include "TMessageService.h"
#include "TSalesTableModel.h"

#include <QHeaderView>

TFormOrders::TFormOrders(TDModule &ADModule, TMessageService &AMessages, QWidget *AParent)
    : TJournalWindow(ADModule, AMessages, AParent)
    , ui(std::make_unique<Ui::TFormOrders>())
    , FModel(new TSalesTableModel(this))
{
    ui->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    ui->gridOrders->SetSortRole(TSalesTableModel::SortRole);
    ui->gridOrders->SetSourceModel(FModel);
    QHeaderView *header = ui->gridOrders->View()->header();
    header->resizeSection(TSalesTableModel::ColSaleTime, 150);
    header->resizeSection(TSalesTableModel::ColName, 281);
    header->resizeSection(TSalesTableModel::ColItemName, 200);
    SetUpJournal(ui->gridOrders, ui->labelTotals, ui->buttonFilter, ui->buttonAll);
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
    return filter.Sql();
}

void TFormOrders::ClearBoxes()
{
    ui->dateFrom->Clear();
    ui->dateTo->Clear();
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
