#include "TFormLogin.h"
#include "ui_TFormLogin.h"

#include "TColumnLengths.h"
#include "TDModule.h"
#include "TDisplayFormat.h"

TFormLogin::TFormLogin(TDModule &ADModule, QWidget *AParent)
    : QDialog(AParent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                           | Qt::WindowCloseButtonHint)
    , ui(std::make_unique<Ui::TFormLogin>())
    , FDModule(ADModule)
{
    ui->setupUi(this);
    TDisplayFormat::NameFieldsByLabels(this);
    // No stored login is longer; a longer text could only fail.
    ui->editLogin->setMaxLength(TColumnLength::Login);
    connect(ui->buttonClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->buttonLogin, &QPushButton::clicked, this, &QDialog::accept);
}

TFormLogin::~TFormLogin() = default;

bool TFormLogin::Execute()
{
    ClearPassword();
    FOtherRole = false;
    ui->editLogin->setFocus();
    const bool confirmed = exec() == QDialog::Accepted;
    // Exactly as typed: logins and passwords may carry blanks on purpose. The password leaves
    // the field (and its undo history) before it is checked.
    QString password = ui->editPassword->text();
    ClearPassword();
    if (!confirmed)
        return false;
    const TUser user = FDModule.LoginUser(ui->editLogin->text(), password, FOnlyRole, &FOtherRole);
    password.fill(QChar(' '));
    CurrentUser = user;
    return true;
}

void TFormLogin::ClearPassword()
{
    // setText, unlike clear, also empties the undo history that would keep the password.
    ui->editPassword->setText(QString());
}
