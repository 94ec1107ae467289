/*
 * Takes in a new payment for CurrentClient, or shows a stored one again, and stores it through the
 * data module. The save button checks the amount box first. Save then writes a copy of FPayment
 * and replaces FPayment only on success, so Payment() reflects what was stored.
 */
#include "TFormPayment.h"

#include "ui_TFormPayment.h"

#include "TCellText.h"
#include "TColumnLengths.h"
#include "TDModule.h"
#include "TDisplayFormat.h"
#include "TFrontDesk.h"
#include "TMessageService.h"

TFormPayment::TFormPayment(TDModule &ADModule, TMessageService &AMessages, QWidget *AParent)
    : QDialog(AParent)
    , ui(std::make_unique<Ui::TFormPayment>())
    , FDModule(ADModule)
    , FMessages(AMessages)
{
    ui->setupUi(this);
    setFixedSize(size());
    TCellText::LimitText(ui->memoComment, TColumnLength::Text);
    TDisplayFormat::NameFieldsByLabels(this);
    connect(ui->buttonClose, &QPushButton::clicked, this, &QDialog::reject);
    // An amount the box cannot read is never saved as 0,00: the operator corrects it. A payment
    // that the database refused keeps the window open with what was typed.
    connect(ui->buttonSave, &QPushButton::clicked, this, [this] {
        if (!ui->editSumma->HasValue()) {
            FMessages.Warning(tr("Сумма не распознана!") + QChar('\n')
                              + tr("Введите сумму цифрами, например 1500,00."));
            ui->editSumma->setFocus();
            ui->editSumma->selectAll();
            return;
        }
        if (Save())
            accept();
        else
            FMessages.WriteFailed(tr("Платёж не сохранён."), FDModule.LastWriteFailure());
    });
}

TFormPayment::~TFormPayment() = default;

bool TFormPayment::Execute(int APaymentId)
{
    // Without a current client no window opens.
    if (CurrentClient.Id <= 0)
        return false;
    ui->editClient->setText(
        PersonName(CurrentClient.LastName, CurrentClient.FirstName, CurrentClient.MiddleName));
    if (APaymentId <= 0) {
        FPayment = TPayment();
    } else {
        FPayment = FDModule.GetPaymentById(APaymentId);
        // A positive id that no longer loads is told, and the window is not opened.
        if (FPayment.Id == 0) {
            FMessages.Warning(tr("Объект не найден!") + QChar('\n') + tr("Повторите операцию."));
            return false;
        }
    }
    ui->editSumma->SetValue(FPayment.Summa);
    ui->memoComment->setPlainText(FPayment.Comments);
    ui->editSumma->setFocus();
    ui->editSumma->selectAll();
    return exec() == QDialog::Accepted;
}

bool TFormPayment::Save()
{
    TPayment payment = FPayment;
    payment.ClientId = CurrentClient.Id;
    // Every save sets client, operator and time anew, also when an existing payment is updated:
    // PayTime becomes now.
    payment.ClientName.clear();
    payment.Comments = ui->memoComment->toPlainText();
    payment.Summa = ui->editSumma->Value();
    payment.ManagerId = CurrentUser.Id;
    payment.PayTime = FDModule.Now();
    if (payment.Id == 0) {
        // AddPayment returns the new id; an id of 0 or less means it was refused.
        payment.Id = FDModule.AddPayment(&payment);
        if (payment.Id <= 0)
            return false;
    } else if (!FDModule.UpdatePayment(&payment)) {
        return false;
    }
    // FPayment takes the stored copy, so a second save updates rather than adds.
    FPayment = payment;
    return true;
}
