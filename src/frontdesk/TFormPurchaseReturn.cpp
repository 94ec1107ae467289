/*
 * Returns one purchase row, a service bought alone or a packet. Execute loads its return info and
 * refuses a missing, in-packet or already returned one. It then fills in the paid amount and a
 * proposed sum. Save sends the sum and reason to the data module.
 */
#include "TFormPurchaseReturn.h"

#include "ui_TFormPurchaseReturn.h"

#include "TDModule.h"
#include "TDisplayFormat.h"
#include "TFrontDesk.h"
#include "TMessageService.h"

TFormPurchaseReturn::TFormPurchaseReturn(TDModule &ADModule, TMessageService &AMessages,
                                         QWidget *AParent)
    : QDialog(AParent)
    , ui(std::make_unique<Ui::TFormPurchaseReturn>())
    , FDModule(ADModule)
    , FMessages(AMessages)
{
    ui->setupUi(this);
    setFixedSize(size());
    TFrontDesk::PaintPanel(ui->panelBottom);
    ui->editReason->setMaxLength(250);
    connect(ui->buttonClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->buttonSave, &QPushButton::clicked, this, &TFormPurchaseReturn::Save);
}

TFormPurchaseReturn::~TFormPurchaseReturn() = default;

bool TFormPurchaseReturn::Execute(int AClientLinkId)
{
    FInfo = FDModule.GetPurchaseReturnInfo(AClientLinkId);
    // A purchase row that does not load returns false without a message.
    if (FInfo.ClientLinkId == 0)
        return false;
    if (FInfo.InPacket) {
        FMessages.Warning(
            tr("Услуга входит в купленный пакет: вернуть можно только пакет целиком."));
        return false;
    }
    if (FInfo.IsReturned) {
        FMessages.Warning(tr("Покупка уже возвращена."));
        return false;
    }
    ui->editPurchase->setText((FInfo.IsPacket ? tr("Пакет: ") : tr("Услуга: ")) + FInfo.Name);
    ui->editPaid->setText(FInfo.Paid.ToDisplayString());
    ui->editReason->clear();
    // An unused purchase returns what was paid; for a used one nothing is proposed.
    if (FInfo.IsUsed) {
        // The sum box is left empty for a used purchase, so Save refuses until an amount is typed.
        ui->editSumma->clear();
        ui->labelUsed->setText(tr("Покупка использовалась: введите сумму возврата от 0 до %1.")
                                   .arg(TDisplayFormat::MoneyInText(FInfo.Paid)));
    } else {
        // An unused purchase proposes the full paid amount, which the administrator may still
        // change.
        ui->editSumma->SetValue(FInfo.Paid);
        ui->labelUsed->clear();
    }
    ui->editSumma->setFocus();
    return exec() == QDialog::Accepted;
}

void TFormPurchaseReturn::Save()
{
    // An empty or unreadable sum is refused; the range from 0 to the paid amount is only stated in
    // the label here.
    if (!ui->editSumma->HasValue()) {
        FMessages.Warning(tr("Введите сумму возврата."));
        return;
    }
    if (!FDModule.ReturnPurchase(FInfo.ClientLinkId, ui->editSumma->Value(),
                                 ui->editReason->text().trimmed())) {
        FMessages.WriteFailed(tr("Возврат не оформлен."), FDModule.LastWriteFailure());
        return;
    }
    FMessages.Information(tr("Покупка возвращена."));
    accept();
}
