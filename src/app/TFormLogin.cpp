#include "TFormLogin.h"
#include "ui_TFormLogin.h"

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
    connect(ui->buttonClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->buttonLogin, &QPushButton::clicked, this, &QDialog::accept);
}

TFormLogin::~TFormLogin() = default;

bool TFormLogin::Execute()
{
    ui->editPassword->clear();
    ui->editLogin->setFocus();
    if (exec() != QDialog::Accepted)
        return false;
    // Exactly as typed: logins and passwords may carry blanks on purpose.
    CurrentUser = FDModule.LoginUser(ui->editLogin->text(), ui->editPassword->text());
    return true;
}
