#include "TFormPayments.h"

#include "ui_TFormPayments.h"

#include "TDModule.h"
#include "TListFilters.h"
#include "TPaymentsTableModel.h"

TFormPayments::TFormPayments(TDModule &ADModule, TMessageService &AMessages, QWidget *AParent)
    : TJournalWindow(ADModule, AMessages, AParent)
    , ui(std::make_unique<Ui::TFormPayments>())
    , FModel(new TPaymentsTableModel(this))
{
    ui->setupUi(this);
    SetUpJournal(ui->gridPayments, FModel, ui->labelTotals, ui->buttonFilter, ui->buttonAll);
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
        Messages().Warning(tr("Сумма указана неверно."));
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
