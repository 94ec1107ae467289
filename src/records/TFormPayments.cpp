#include "TFormPayments.h"

#include "ui_TFormPayments.h"

#include "TDModule.h"
#include "TGridView.h"
#include "TListFilters.h"
#include "TMessageService.h"
#include "TPaymentsTableModel.h"

#include <QHeaderView>

TFormPayments::TFormPayments(TDModule &ADModule, TMessageService &AMessages, QWidget *AParent)
    : TJournalWindow(ADModule, AMessages, AParent)
    , ui(std::make_unique<Ui::TFormPayments>())
    , FModel(new TPaymentsTableModel(this))
{
    ui->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    ui->gridPayments->SetSortRole(TPaymentsTableModel::SortRole);
    ui->gridPayments->SetSourceModel(FModel);
    QHeaderView *header = ui->gridPayments->View()->header();
    header->resizeSection(TPaymentsTableModel::ColPaymentTime, 150);
    header->resizeSection(TPaymentsTableModel::ColName, 281);
    header->resizeSection(TPaymentsTableModel::ColComments, 318);
    SetUpJournal(ui->gridPayments, ui->labelTotals, ui->buttonFilter, ui->buttonAll);
}

TFormPayments::~TFormPayments() = default;

std::optional<TSqlFilter> TFormPayments::MakeFilter()
{
    TPaymentFilter filter;
    filter.From = ui->dateFrom->Value();
    filter.To = ui->dateTo->Value();
    const QString summa = ui->editSumma->text().trimmed();
    filter.HasSumma = !summa.isEmpty();
    if (filter.HasSumma && !TMoney::TryParse(summa, &filter.Summa)) {
        FMessages.Warning(tr("Сумма указана неверно."));
        return std::nullopt;
    }
    filter.ClientId = ui->spinClientId->value();
    filter.ClientName = ui->editClientName->text();
    return filter.Sql();
}

void TFormPayments::ClearBoxes()
{
    ui->dateFrom->Clear();
    ui->dateTo->Clear();
    ui->editSumma->clear();
    ui->spinClientId->setValue(0);
    ui->editClientName->clear();
}

void TFormPayments::ReadRows(const TSqlFilter &AFilter)
{
    FModel->SetRows(FDModule.GetPaymentList(AFilter));
}

int TFormPayments::RowCount() const
{
    return FModel->rowCount();
}

TMoney TFormPayments::Total() const
{
    return FModel->Total();
}
