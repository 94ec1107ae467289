#pragma once

#include "TRecords.h"

#include <QDialog>

#include <memory>

namespace Ui {
class TFormClientPayments;
}
class TDModule;
class TGridExport;
class TMessageService;

// What the current client has paid in, oldest first, reversals shown as such. With a message
// service, an administrator reverses a payment here ("Сторнировать платёж…").
class TFormClientPayments : public QDialog
{
    Q_OBJECT

public:
    TFormClientPayments(TDModule &ADModule, TMessageService &AMessages, QWidget *AParent = nullptr);
    ~TFormClientPayments() override;

    // Shows CurrentClient's payments; true when a payment was reversed here.
    bool Execute(PClient AClient);
    // "Экспорт в Excel" of the list (Ctrl+E); the workbook is named after the client too.
    TGridExport *GridExport() const { return FExport; }

private:
    void RefreshTree();
    void ReverseSelected();

    std::unique_ptr<Ui::TFormClientPayments> ui;
    int FClientId = 0; // the client whose account is shown
    TDModule &FDModule;
    TMessageService *FMessages = nullptr;
    bool FChanged = false;
    TGridExport *FExport = nullptr;
    TPaymentList FPaymentList;
};
