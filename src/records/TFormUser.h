#pragma once

#include "TRecords.h"

#include <QDialog>

#include <memory>

namespace Ui {
class TFormUser;
}
class TDModule;
class TMessageService;

// The operator editor: creates an operator or changes one. Lives for the whole run, so a new
// operator starts with the role (and access rights) the dialog held at its previous use.
class TFormUser : public QDialog
{
    Q_OBJECT

public:
    TFormUser(TDModule &ADModule, TMessageService &AMessages, QWidget *AParent = nullptr);
    ~TFormUser() override;

    // A new operator when AUserId < 1, else the operator with that Id. True only when the
    // operator saved and the data module stored the record. A save that the data module refuses
    // (a login in use, no administrator left, ...) is explained and the dialog stays open.
    bool Execute(int AUserId);
    const TUser &User() const { return FUser; }

private:
    void FillFields();
    void ReadFields();
    void Save();

    std::unique_ptr<Ui::TFormUser> ui;
    TDModule &FDModule;
    TMessageService &FMessages;
    TUser FUser;
};
