#pragma once

#include "TRecords.h"

#include <QDialog>

#include <memory>

namespace Ui {
class TFormPaymentReversal;
}
class TDModule;
class TMessageService;

// The reversal (сторно) of a payment: the payment it reverses and the reason.
class TFormPaymentReversal : public QDialog
{
    Q_OBJECT

public:
    TFormPaymentReversal(TDModule &ADModule, TMessageService &AMessages,
                         QWidget *AParent = nullptr);
    ~TFormPaymentReversal() override;

    // Reverses the payment APaymentId; true when the reversal was stored. A reversal and a
    // payment reversed already are refused before the window opens; a reversal the database
    // refused is told and the window keeps the reason typed.
    bool Execute(int APaymentId);

private:
    void Save();

    std::unique_ptr<Ui::TFormPaymentReversal> ui;
    TDModule &FDModule;
    TMessageService &FMessages;
    TPayment FPayment;
};
