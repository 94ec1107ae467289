/*
 * Shows the payments journal through the same TJournalWindow hooks as the other journals, and adds
 * reversal. Unlike the sales journal, MakeFilter can refuse: an amount that does not parse shows a
 * warning and gives no filter. ReverseCurrent maps the grid's current row to a model row and opens
 * TFormPaymentReversal for that payment. After a reversal it reloads the journal and emits
 * PaymentReversed.
 */
#include "TFormPayments.h"

#include "ui_TFormPayments.h"

#include "TDModule.h"
#include "TFormPaymentReversal.h"
#include "TGridView.h"
#include "TGroupedGrid.h"
#include "TListFilters.h"
#include "TMessageService.h"
#include "TPaymentsTableModel.h"

TFormPayments::TFormPayments(TDModule &ADModule, TMessageService &AMessages, QWidget *AParent)
    : TJournalWindow(ADModule, AMessages, AParent)
    , ui(std::make_unique<Ui::TFormPayments>())
    , FModel(new TPaymentsTableModel(this))
{
    ui->setupUi(this);
    SetUpJournal(ui->gridPayments, FModel, ui->labelTotals, ui->buttonFilter, ui->buttonAll);
    // Reversals are an administrator's; the data module checks the stored role again.
    ui->buttonReverse->setVisible(CurrentUser.Role == TRole::Administrator);
    connect(ui->buttonReverse, &QPushButton::clicked, this, [this] { ReverseCurrent(); });
}

bool TFormPayments::ReverseCurrent()
{
    // The view's index is mapped back through ToSource, because the grid's view row may differ
    // from the model row.
    const QModelIndex source = ui->gridPayments->ToSource(ui->gridPayments->View()->currentIndex());
    // A missing selection, or an index past the model's rows, gets a warning and the form does not
    // open.
    if (!source.isValid() || source.row() >= FModel->rowCount()) {
        Messages().Warning(tr("Выберите платёж."));
        return false;
    }
    bool reversed = false;
    // The form is built and run inside Guard; reversed becomes true only if form.Execute returns
    // true.
    Messages().Guard([&] {
        TFormPaymentReversal form(FDModule, Messages(), this);
        reversed = form.Execute(FModel->Row(source.row()).Id);
    });
    if (reversed) {
        // The journal is reloaded before the signal, so it already shows the reversal when
        // listeners react.
        RefreshTable();
        emit PaymentReversed();
    }
    return reversed;
}

TFormPayments::~TFormPayments() = default;

std::optional<TSqlFilter> TFormPayments::MakeFilter()
{
    TPaymentFilter filter;
    filter.From = ui->dateFrom->Value();
    filter.To = ui->dateTo->Value();
    const QString summa = ui->editSumma->text().trimmed();
    // An amount that trims to nothing means no amount filter. Text such as "abc" fails TryParse,
    // shows a warning and returns nullopt.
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
    // 0 is the cleared value of the client number box.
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
