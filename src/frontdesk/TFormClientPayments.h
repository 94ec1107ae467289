#pragma once

#include "TRecords.h"

#include <QDialog>

#include <memory>

namespace Ui {
class TFormClientPayments;
}
class TDModule;

// What the current client has paid in, oldest first, read-only.
class TFormClientPayments : public QDialog
{
    Q_OBJECT

public:
    explicit TFormClientPayments(TDModule &ADModule, QWidget *AParent = nullptr);
    ~TFormClientPayments() override;

    // Shows CurrentClient's payments; always false (nothing is changed here).
    bool Execute(PClient AClient);

private:
    void RefreshTree();

    std::unique_ptr<Ui::TFormClientPayments> ui;
    int FClientId = 0; // the client whose account is shown
    TDModule &FDModule;
    TPaymentList FPaymentList;
};
