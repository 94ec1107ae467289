/*
 * Runs the client editor dialog. Execute loads a client or prepares a new one, and FillFields
 * copies it into the widgets. The save button reaches Save, which uses ReadFields to write the
 * widgets back, stores the client and then the photo. The photo is held in FPhoto, and
 * FPhotoChanged marks a change not yet stored. The load, camera and delete buttons touch only
 * these two and the preview, so the database sees a photo change only at Save. The file chooser
 * and the camera check are std::function members, so they can be swapped before Execute.
 */
#include "TFormClient.h"

#include "ui_TFormClient.h"

#include "TCameraCapture.h"
#include "TCellText.h"
#include "TClientPhoto.h"
#include "TColumnLengths.h"
#include "TDModule.h"
#include "TDateBox.h"
#include "TDisplayFormat.h"
#include "TEditorFields.h"
#include "TFileDialogs.h"
#include "TMessageService.h"

#include <QButtonGroup>
#include <QGuiApplication>

TFormClient::TFormClient(TDModule &ADModule, TMessageService &AMessages, QWidget *AParent)
    : QDialog(AParent)
    , ui(std::make_unique<Ui::TFormClient>())
    , FDModule(ADModule)
    , FMessages(AMessages)
{
    ui->setupUi(this);
    TDisplayFormat::NameFieldsByLabels(this);
    // A fixed size, and never smaller than its fields and the photo need.
    setFixedSize(size().expandedTo(minimumSizeHint()));
    FGenderGroup = new QButtonGroup(this);
    FGenderGroup->addButton(ui->radioMale, TGender::Male);
    FGenderGroup->addButton(ui->radioFemale, TGender::Female);

    // Field lengths follow TColumnLength, so what is typed fits the columns it is stored in.
    ui->editLastName->setMaxLength(TColumnLength::Name);
    ui->editFirstName->setMaxLength(TColumnLength::Name);
    ui->editMiddleName->setMaxLength(TColumnLength::Name);
    ui->editPhone->setMaxLength(TColumnLength::Contact);
    ui->editEmail->setMaxLength(TColumnLength::Contact);
    ui->editAddress->setMaxLength(TColumnLength::Text);
    ui->editPassportNumber->setMaxLength(TColumnLength::Passport);
    ui->editPassportIssue->setMaxLength(TColumnLength::Text);
    TCellText::LimitText(ui->memoComments, TColumnLength::Text);

    // The default chooser opens a file dialog limited to jpg and png. SetPhotoFileChooser replaces
    // it.
    FChoosePhotoFile = [this] {
        return TFileDialogs::GetOpenFileName(this, tr("Фото клиента"),
                                             tr("Изображения (*.jpg *.jpeg *.png)"));
    };
    FHasCamera = [] {
        return TCameraCapture::HasCamera();
    };
    connect(ui->buttonPhotoLoad, &QPushButton::clicked, this, &TFormClient::LoadPhoto);
    connect(ui->buttonPhotoCamera, &QPushButton::clicked, this, &TFormClient::TakePhoto);
    connect(ui->buttonPhotoDelete, &QPushButton::clicked, this, &TFormClient::DeletePhoto);

    connect(ui->buttonClose, &QPushButton::clicked, this, &QDialog::reject);
    // ConnectSave is given Save, a date check of the birthday and passport boxes, and the text
    // shown when the client is not saved.
    TEditorFields::ConnectSave(
        this, ui->buttonSave, FDModule, FMessages, tr("Клиент не сохранён."),
        [this] { return Save(); },
        [this] {
            return TEditorFields::CheckDates({ui->dateBirthday, ui->datePassport}, FMessages);
        });
}

TFormClient::~TFormClient() = default;

bool TFormClient::Execute(int AClientId)
{
    // Any Id below 1, such as 0 or -1, opens an empty new client. Only the gender of the previous
    // use carries over, and the client starts inactive.
    if (AClientId < 1) {
        const int gender = FClient.Gender;
        FClient = TClient();
        FClient.Gender = gender;
        FClient.Bithday = QDate(1990, 1, 1);
        FClient.PassportDate = QDate(2010, 1, 1);
        FClient.IsActive = false;
    } else {
        FClient = FDModule.GetClientById(AClientId);
        // An Id of 0 after the read means no client was found, so the dialog is not opened.
        if (FClient.Id == 0) {
            FMessages.Warning(tr("Пользователь не найден!") + QChar('\n')
                              + tr("Повторите операцию."));
            return false;
        }
    }
    // Without a camera the button stays in its place and says why it cannot be used.
    const bool camera = FHasCamera && FHasCamera();
    ui->buttonPhotoCamera->setEnabled(camera);
    ui->buttonPhotoCamera->setToolTip(camera ? QString() : tr("Камера не найдена"));
    // A new client has no stored photo to show.
    FPhoto = FClient.Id > 0 ? FDModule.GetClientPhoto(FClient.Id) : QByteArray();
    // Reset so that a save which never touched the photo leaves the stored photo as it is.
    FPhotoChanged = false;
    ShowPhoto();
    FillFields();
    ui->editLastName->setFocus();
    return exec() == QDialog::Accepted;
}

bool TFormClient::Save()
{
    // A refused save leaves the record as it was; the fields keep what was typed.
    const TClient before = FClient;
    ReadFields();
    // For a new client the Id returned by AddClient is kept in FClient. A result of 0 or below
    // counts as refused, and restoring before puts the Id back to 0.
    const bool stored = FClient.Id != 0 ? FDModule.UpdateClient(&FClient)
                                        : (FClient.Id = FDModule.AddClient(&FClient)) > 0;
    if (!stored) {
        FClient = before;
        return false;
    }
    // The client is stored by now and keeps its new Id: saving again after a refused photo
    // changes that client instead of adding another.
    if (FPhotoChanged) {
        // An empty FPhoto after a change means the operator deleted the photo, so the stored one
        // is removed.
        const bool photoStored = FPhoto.isEmpty() ? FDModule.DeleteClientPhoto(FClient.Id)
                                                  : FDModule.SetClientPhoto(FClient.Id, FPhoto);
        if (!photoStored)
            return false;
        // Cleared only after the photo is stored, so the next save tries the photo again.
        FPhotoChanged = false;
    }
    return true;
}

void TFormClient::LoadPhoto()
{
    // With no chooser set, the file name is empty and nothing changes.
    const QString fileName = FChoosePhotoFile ? FChoosePhotoFile() : QString();
    if (fileName.isEmpty())
        return;
    QString error;
    // A large photo takes a moment to decode: the pointer says so meanwhile.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const QByteArray photo = TClientPhoto::FromFile(fileName, &error);
    QGuiApplication::restoreOverrideCursor();
    // An empty result counts as failure: FromFile's error text is shown, and the current photo
    // stays.
    if (photo.isEmpty()) {
        FMessages.Warning(error);
        return;
    }
    FPhoto = photo;
    FPhotoChanged = true;
    ShowPhoto();
}

void TFormClient::TakePhoto()
{
    const QByteArray photo = TClientPhoto::FromImage(TCameraCapture::TakePicture());
    if (photo.isEmpty()) {
        FMessages.Warning(tr("Камера не дала снимка: фото не изменено."));
        return;
    }
    FPhoto = photo;
    FPhotoChanged = true;
    ShowPhoto();
}

void TFormClient::DeletePhoto()
{
    // Only the photo in memory is cleared; the stored photo is deleted at the next successful
    // Save.
    FPhoto.clear();
    FPhotoChanged = true;
    ShowPhoto();
}

void TFormClient::ShowPhoto()
{
    ui->viewPhoto->ShowPhoto(FPhoto);
    ui->buttonPhotoDelete->setEnabled(!FPhoto.isEmpty());
}

void TFormClient::FillFields()
{
    ui->editLastName->setText(FClient.LastName);
    ui->editFirstName->setText(FClient.FirstName);
    ui->editMiddleName->setText(FClient.MiddleName);
    ui->editPhone->setText(FClient.Phone);
    ui->editEmail->setText(FClient.Email);
    ui->editAddress->setText(FClient.Address);
    ui->editPassportNumber->setText(FClient.PassportNumber);
    ui->editPassportIssue->setText(FClient.PassportIssue);
    ui->memoComments->setPlainText(FClient.Comments);
    // A date never given is stored as the first day the fields take, and shows as none.
    const auto given = [](const QDate &ADate) {
        // Any date at or before TDateBox::MinimumDate shows as empty. ReadFields stores an empty
        // box as that same minimum, so an empty date survives a save and a reopen.
        return ADate > TDateBox::MinimumDate() ? ADate : QDate();
    };
    ui->dateBirthday->SetValue(given(FClient.Bithday));
    ui->datePassport->SetValue(given(FClient.PassportDate));
    ui->checkActive->setChecked(FClient.IsActive);
    // Neither button is chosen while the gender was never set.
    FGenderGroup->setExclusive(false);
    ui->radioMale->setChecked(FClient.Gender == TGender::Male);
    ui->radioFemale->setChecked(FClient.Gender == TGender::Female);
    FGenderGroup->setExclusive(true);
}

void TFormClient::ReadFields()
{
    FClient.LastName = ui->editLastName->text();
    FClient.FirstName = ui->editFirstName->text();
    FClient.MiddleName = ui->editMiddleName->text();
    FClient.Phone = ui->editPhone->text();
    FClient.Email = ui->editEmail->text();
    FClient.Address = ui->editAddress->text();
    FClient.PassportNumber = ui->editPassportNumber->text();
    FClient.PassportIssue = ui->editPassportIssue->text();
    FClient.Comments = ui->memoComments->toPlainText();
    const auto stored = [](const TDateBox *ABox) {
        return ABox->IsEmpty() ? TDateBox::MinimumDate() : ABox->Value();
    };
    FClient.Bithday = stored(ui->dateBirthday);
    FClient.PassportDate = stored(ui->datePassport);
    FClient.IsActive = ui->checkActive->isChecked();
    // When neither button is checked, Gender keeps the value already in FClient.
    if (ui->radioMale->isChecked())
        FClient.Gender = TGender::Male;
    else if (ui->radioFemale->isChecked())
        FClient.Gender = TGender::Female;
}
