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

// What the current client has paid in, oldest first, read-only.
class TFormClientPayments : public QDialog
{
    Q_OBJECT

public:
    TFormClientPayments(TDModule &ADModule, TMessageService &AMessages, QWidget *AParent = nullptr);
    ~TFormClientPayments() override;

    // Shows CurrentClient's payments; always false (nothing is changed here).
    bool Execute(PClient AClient);
    // "Экспорт в Excel" of the list (Ctrl+E); the workbook is named after the client too.
    TGridExport *GridExport() const { return FExport; }

private:
    void RefreshTree();

    std::unique_ptr<Ui::TFormClientPayments> ui;
    int FClientId = 0; // the client whose account is shown
    TDModule &FDModule;
    TGridExport *FExport = nullptr;
    TPaymentList FPaymentList;
};
