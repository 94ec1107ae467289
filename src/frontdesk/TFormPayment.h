#pragma once

#include "TRecords.h"

#include <QDialog>

#include <memory>

namespace Ui {
class TFormPayment;
}
class TDModule;
class TMessageService;

// The payment entry window: money a client brings in, credited to the current client's deposit.
class TFormPayment : public QDialog
{
    Q_OBJECT

public:
    TFormPayment(TDModule &ADModule, TMessageService &AMessages, QWidget *AParent = nullptr);
    ~TFormPayment() override;

    // A new payment of CurrentClient when APaymentId < 1, else that payment shown again. True
    // only when the operator saved and the payment was stored.
    bool Execute(int APaymentId);
    const TPayment &Payment() const { return FPayment; }

private:
    // Stores what the window holds; false when the database refused it (FPayment unchanged).
    bool Save();

    std::unique_ptr<Ui::TFormPayment> ui;
    TDModule &FDModule;
    TMessageService &FMessages;
    TPayment FPayment;
};
