/*
 * Creates or edits one operator in a modal dialog. Execute fills FUser either from the data module
 * or as a blank record that keeps the previous role and access rights, then FillFields copies it
 * into the widgets and exec runs the dialog. The Save button checks the login and the passwords,
 * ReadFields copies the widgets back into FUser, and the data module then adds or updates the
 * record. Only a stored record closes the dialog with accept; any refusal is shown and the dialog
 * stays open. The password is cleared from FUser after every write attempt, stored or not.
 */
#include "TFormUser.h"

#include "ui_TFormUser.h"

#include "TCellText.h"
#include "TColumnLengths.h"
#include "TDModule.h"
#include "TMessageService.h"

TFormUser::TFormUser(TDModule &ADModule, TMessageService &AMessages, QWidget *AParent)
    : QDialog(AParent)
    , ui(std::make_unique<Ui::TFormUser>())
    , FDModule(ADModule)
    , FMessages(AMessages)
{
    ui->setupUi(this);
    setFixedSize(size());
    // Each edit is capped at the length TColumnLength gives for its column.
    ui->editLastName->setMaxLength(TColumnLength::Name);
    ui->editFirstName->setMaxLength(TColumnLength::Name);
    ui->editMiddleName->setMaxLength(TColumnLength::Name);
    ui->editLogin->setMaxLength(TColumnLength::Login);
    ui->editPhone->setMaxLength(TColumnLength::Contact);
    ui->editEmail->setMaxLength(TColumnLength::Contact);
    TCellText::LimitText(ui->memoComments, TColumnLength::Text);

    connect(ui->buttonClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->buttonSave, &QPushButton::clicked, this, &TFormUser::Save);
}

TFormUser::~TFormUser() = default;

bool TFormUser::Execute(int AUserId)
{
    // A new operator: the record is reset, but the role and access rights of the last use survive,
    // and the operator starts inactive.
    if (AUserId < 1) {
        const int role = FUser.Role;
        const int accessRights = FUser.AccessRights;
        FUser = TUser();
        FUser.Role = role;
        FUser.AccessRights = accessRights;
        FUser.IsActive = false;
    } else {
        const TUser user = FDModule.GetUserById(AUserId);
        // An Id of 0 means the data module found no such operator, so the dialog never opens.
        if (user.Id == 0) {
            FMessages.Warning(tr("Пользователь не найден!") + QChar('\n')
                              + tr("Повторите операцию."));
            return false;
        }
        FUser = user;
    }
    FillFields();
    ui->editLastName->setFocus();
    // True only when Save reached accept; Close rejects and yields false.
    return exec() == QDialog::Accepted;
}

void TFormUser::FillFields()
{
    ui->editLastName->setText(FUser.LastName);
    ui->editFirstName->setText(FUser.FirstName);
    ui->editMiddleName->setText(FUser.MiddleName);
    ui->editLogin->setText(FUser.Login);
    // Both password boxes always open empty, whatever FUser holds.
    ui->editPassword->clear();
    ui->editPasswordRepeat->clear();
    ui->editPhone->setText(FUser.Phone);
    ui->editEmail->setText(FUser.Email);
    ui->checkActive->setChecked(FUser.IsActive);
    // A role code without an item leaves the box without a choice.
    ui->comboRole->setCurrentIndex(
        FUser.Role >= 0 && FUser.Role < ui->comboRole->count() ? FUser.Role : -1);
    ui->memoComments->setPlainText(FUser.Comments);
}

void TFormUser::ReadFields()
{
    FUser.LastName = ui->editLastName->text();
    FUser.FirstName = ui->editFirstName->text();
    FUser.MiddleName = ui->editMiddleName->text();
    FUser.Phone = ui->editPhone->text();
    FUser.Email = ui->editEmail->text();
    FUser.Login = ui->editLogin->text();
    FUser.Comments = ui->memoComments->toPlainText();
    FUser.IsActive = ui->checkActive->isChecked();
    // The role is stored as the combo position, -1 when nothing is chosen.
    FUser.Role = ui->comboRole->currentIndex();
    FUser.Password = ui->editPassword->text();
}

void TFormUser::Save()
{
    if (ui->editLogin->text().trimmed().isEmpty()) {
        FMessages.Warning(tr("Задайте логин пользователя."));
        ui->editLogin->setFocus();
        return;
    }
    const QString password = ui->editPassword->text();
    // Both boxes must be empty to count as "no password"; a password "" with a repeat "x" falls
    // through to the mismatch check below.
    const bool noPassword = password.isEmpty() && ui->editPasswordRepeat->text().isEmpty();
    // Only a new record (Id 0) needs a password; an existing one may be saved without retyping it.
    if (noPassword && FUser.Id == 0) {
        FMessages.Warning(tr("Задайте пароль нового пользователя."));
        return;
    }
    if (!noPassword && password != ui->editPasswordRepeat->text()) {
        FMessages.Error(tr("Пароли не одинаковые!"));
        return;
    }
    ReadFields();
    bool saved = false;
    if (FUser.Id != 0) {
        saved = FDModule.UpdateUser(&FUser);
    } else {
        // AddUser returns the new Id; only a value above 0 counts as stored.
        const int id = FDModule.AddUser(&FUser);
        FUser.Id = id;
        saved = id > 0;
    }
    // The password is needed only for the write.
    FUser.Password.clear();
    if (!saved) {
        // The reason comes from the data module's last write failure; the fields keep what the
        // operator typed.
        FMessages.WriteFailed(tr("Пользователь не сохранён."), FDModule.LastWriteFailure());
        return;
    }
    accept();
}
