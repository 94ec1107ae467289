/*
 * Reverses one payment with a reason. Execute loads the payment and, before the window opens,
 * refuses a missing one, a reversal, or a payment already reversed. Save checks the reason and
 * asks the data module for the reversal.
 */
#include "TFormPaymentReversal.h"

#include "ui_TFormPaymentReversal.h"

#include "TDModule.h"
#include "TDisplayFormat.h"
#include "TFrontDesk.h"
#include "TMessageService.h"

TFormPaymentReversal::TFormPaymentReversal(TDModule &ADModule, TMessageService &AMessages,
                                           QWidget *AParent)
    : QDialog(AParent)
    , ui(std::make_unique<Ui::TFormPaymentReversal>())
    , FDModule(ADModule)
    , FMessages(AMessages)
{
    ui->setupUi(this);
    setFixedSize(size());
    TFrontDesk::PaintPanel(ui->panelBottom);
    ui->editReason->setMaxLength(250);
    connect(ui->buttonClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->buttonSave, &QPushButton::clicked, this, &TFormPaymentReversal::Save);
}

TFormPaymentReversal::~TFormPaymentReversal() = default;

bool TFormPaymentReversal::Execute(int APaymentId)
{
    FPayment = FDModule.GetPaymentById(APaymentId);
    // A payment that does not load returns false without a message.
    if (FPayment.Id == 0)
        return false;
    // ReversedId set means this payment is itself the reversal of another; ReversalId set means it
    // already has one.
    if (FPayment.ReversedId > 0) {
        FMessages.Warning(tr("Этот платёж сам является сторно: его нельзя сторнировать."));
        return false;
    }
    if (FPayment.ReversalId > 0) {
        FMessages.Warning(tr("Платёж уже сторнирован (сторно № %1).").arg(FPayment.ReversalId));
        return false;
    }
    ui->editClient->setText(FPayment.ClientName);
    ui->editPayment->setText(
        tr("№ %1 от %2 на сумму %3")
            .arg(FPayment.Id)
            .arg(TDisplayFormat::DateTime(FPayment.PayTime), FPayment.Summa.ToDisplayString()));
    ui->editReason->clear();
    ui->editReason->setFocus();
    return exec() == QDialog::Accepted;
}

void TFormPaymentReversal::Save()
{
    const QString reason = ui->editReason->text().trimmed();
    // The reason is required after trimming: spaces alone are refused.
    if (reason.isEmpty()) {
        FMessages.Warning(tr("Укажите причину сторно."));
        return;
    }
    // ReversePayment gives 0 when refused; the window then stays open with the reason.
    if (FDModule.ReversePayment(FPayment.Id, reason) == 0) {
        FMessages.WriteFailed(tr("Платёж не сторнирован."), FDModule.LastWriteFailure());
        return;
    }
    FMessages.Information(tr("Платёж сторнирован."));
    accept();
}
