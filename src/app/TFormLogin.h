#pragma once

#include <QDialog>

#include <memory>

class TDModule;

namespace Ui {
class TFormLogin;
}

// The operator's login dialog: asks for a login and a password and looks the operator up.
class TFormLogin : public QDialog
{
    Q_OBJECT

public:
    explicit TFormLogin(TDModule &ADModule, QWidget *AParent = nullptr);
    ~TFormLogin() override;

    // Shows the dialog modally with the password emptied. False when the operator closed it;
    // otherwise CurrentUser holds the lookup's result (Id 0 when nobody matched). A lookup that
    // cannot run throws and leaves CurrentUser unchanged.
    bool Execute();
    // Lets in only operators of ARole (-1: any); the right password of another role's operator
    // then leaves CurrentUser empty and OtherRole() true.
    void SetOnlyRole(int ARole) { FOnlyRole = ARole; }
    bool OtherRole() const { return FOtherRole; }

private:
    void ClearPassword();

    std::unique_ptr<Ui::TFormLogin> ui;
    TDModule &FDModule;
    int FOnlyRole = -1;
    bool FOtherRole = false;
};
