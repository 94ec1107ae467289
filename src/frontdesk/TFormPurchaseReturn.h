#pragma once

#include "TCorrections.h"

#include <QDialog>

#include <memory>

namespace Ui {
class TFormPurchaseReturn;
}
class TDModule;
class TMessageService;

// The return of a purchase (a service bought alone or a packet with its services): the amount
// credited back, the whole amount paid for an unused one, typed by the administrator for a used
// one, and the reason.
class TFormPurchaseReturn : public QDialog
{
    Q_OBJECT

public:
    TFormPurchaseReturn(TDModule &ADModule, TMessageService &AMessages, QWidget *AParent = nullptr);
    ~TFormPurchaseReturn() override;

    // Returns the purchase row AClientLinkId; true when the return was stored. A service of a
    // bought packet and a purchase returned already are refused before the window opens; a
    // return the database refused is told and the window keeps what was typed.
    bool Execute(int AClientLinkId);

private:
    void Save();

    std::unique_ptr<Ui::TFormPurchaseReturn> ui;
    TDModule &FDModule;
    TMessageService &FMessages;
    TPurchaseReturnInfo FInfo;
};
