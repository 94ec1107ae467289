/*
 * Shows a client's payments in a fixed-size dialog and lets an administrator reverse one of them.
 * Execute sets up the client and the reverse button, then RefreshTree reads the client's payments
 * through a payment filter and lists them. ReverseSelected runs the reversal dialog for the
 * current row and refreshes the list after a successful reversal. FChanged records that a reversal
 * happened, and it is what Execute returns.
 */
#include "TFormClientPayments.h"

#include "ui_TFormClientPayments.h"

#include "TColumnFit.h"
#include "TDModule.h"
#include "TDisplayFormat.h"
#include "TFormPaymentReversal.h"
#include "TFrontDesk.h"
#include "TGridExport.h"
#include "TListFilters.h"
#include "TMessageService.h"

#include <QTreeWidget>

namespace {

// The widths the window's columns have at least.
const QList<int> ColumnWidths = {57, 100, 100, 378};

} // namespace

TFormClientPayments::TFormClientPayments(TDModule &ADModule, TMessageService &AMessages,
                                         QWidget *AParent)
    : QDialog(AParent)
    , ui(std::make_unique<Ui::TFormClientPayments>())
    , FDModule(ADModule)
    , FMessages(&AMessages)
{
    ui->setupUi(this);
    FExport = new TGridExport(this, ui->treeList, AMessages);
    // Locks the window at the size the form was created with.
    setFixedSize(size());
    TFrontDesk::SetUpTree(ui->treeList,
                          {QStringLiteral("ID"), tr("Время"), tr("Сумма"), tr("Комментарии")},
                          ColumnWidths);
    ui->treeList->setRootIsDecorated(false);
    TDisplayFormat::NameFieldsByLabels(this);
    ui->buttonReverse->hide();
    connect(ui->buttonClose, &QPushButton::clicked, this, &QDialog::reject);
    // The button starts hidden; Execute shows it only for an administrator.
    connect(ui->buttonReverse, &QPushButton::clicked, this, &TFormClientPayments::ReverseSelected);
}

TFormClientPayments::~TFormClientPayments() = default;

bool TFormClientPayments::Execute(PClient AClient)
{
    FPaymentList.clear();
    if (!AClient || AClient->Id == 0)
        return false;
    FClientId = AClient->Id;
    ui->editClient->setText(PersonName(AClient->LastName, AClient->FirstName, AClient->MiddleName));
    // Reset for each opening, so only reversals made in this session make Execute return true.
    FChanged = false;
    // Reversals are an administrator's; the data module checks the stored role again.
    ui->buttonReverse->setVisible(FMessages && CurrentUser.Role == TRole::Administrator);
    FExport->SetTitle(windowTitle() + QStringLiteral(" - ") + ui->editClient->text());
    RefreshTree();
    // The dialog's own result is ignored; the return value reports whether payments changed.
    exec();
    return FChanged;
}

void TFormClientPayments::ReverseSelected()
{
    if (!FMessages)
        return;
    const QTreeWidgetItem *item = ui->treeList->currentItem();
    if (!item) {
        FMessages->Warning(tr("Выберите платёж."));
        return;
    }
    FMessages->Guard([&] {
        TFormPaymentReversal form(FDModule, *FMessages, this);
        // The payment number is read back from the text of column 0, where RefreshTree wrote
        // payment.Id.
        if (form.Execute(item->text(0).toInt())) {
            FChanged = true;
            // The list is read again so that it shows the reversal.
            RefreshTree();
        }
    });
}

void TFormClientPayments::RefreshTree()
{
    TPaymentFilter filter;
    filter.ClientId = FClientId;
    // The list is read anew on each call, filtered by the client set in Execute.
    FPaymentList = FDModule.GetPaymentList(filter.Sql());

    QTreeWidget *tree = ui->treeList;
    tree->clear();
    for (const TPayment &payment : std::as_const(FPaymentList)) {
        auto *item = new QTreeWidgetItem(
            tree, {QString::number(payment.Id), TDisplayFormat::Date(payment.PayTime.date()),
                   TDisplayFormat::Money(payment.Summa), PaymentNote(payment)});
        // What a workbook takes of the row: the number, the day and the amount as such.
        item->setData(0, TGridExport::CellValueRole, payment.Id);
        // Column 1 shows and exports only the date part of PayTime.
        item->setData(1, TGridExport::CellValueRole, payment.PayTime.date());
        item->setData(2, TGridExport::CellValueRole, QVariant::fromValue(payment.Summa));
    }
    FitColumns(tree, ColumnWidths);
}
