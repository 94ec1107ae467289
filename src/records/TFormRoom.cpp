/*
 * Edits one room in a modal dialog. Execute loads the room, or starts a new active one, copies it
 * into the fields and runs the dialog. The save button passes through CheckFields, which requires
 * a name, and then Save. Save stores a copy and writes it into FRoom only after the data module
 * accepts it.
 */
#include "TFormRoom.h"

#include "ui_TFormRoom.h"

#include "TCellText.h"
#include "TColumnLengths.h"
#include "TDModule.h"
#include "TEditorFields.h"
#include "TMessageService.h"

TFormRoom::TFormRoom(TDModule &ADModule, TMessageService &AMessages, QWidget *AParent)
    : QDialog(AParent)
    , ui(std::make_unique<Ui::TFormRoom>())
    , FDModule(ADModule)
    , FMessages(AMessages)
{
    ui->setupUi(this);
    setFixedSize(size());
    ui->editName->setMaxLength(TColumnLength::Name);
    TCellText::LimitText(ui->memoComments, TColumnLength::Text);
    connect(ui->buttonClose, &QPushButton::clicked, this, &QDialog::reject);
    TEditorFields::ConnectSave(
        this, ui->buttonSave, FDModule, FMessages, tr("Помещение не сохранено."),
        [this] { return Save(); }, [this] { return CheckFields(); });
}

TFormRoom::~TFormRoom() = default;

bool TFormRoom::Execute(int ARoomId)
{
    // Any Id of 0 or below starts a new room.
    if (ARoomId <= 0) {
        FRoom = TRoom();
        FRoom.IsActive = true;
    } else {
        FRoom = FDModule.GetRoomById(ARoomId);
        // An Id of 0 means the room was not found; the dialog does not open and Execute returns
        // false.
        if (FRoom.Id == 0) {
            FMessages.Warning(TEditorFields::NotFoundText(tr("Объект не найден!")));
            return false;
        }
    }
    ui->editName->setText(FRoom.Name);
    ui->spinVolume->setValue(FRoom.Volume);
    ui->memoComments->setPlainText(FRoom.Comments);
    ui->checkActive->setChecked(FRoom.IsActive);
    ui->editName->setFocus();
    return exec() == QDialog::Accepted;
}

bool TFormRoom::CheckFields()
{
    // Without a name a room cannot be told apart in any list.
    if (!ui->editName->text().trimmed().isEmpty())
        return true;
    FMessages.Warning(tr("Задайте название зала."));
    ui->editName->setFocus();
    return false;
}

bool TFormRoom::Save()
{
    // Working on a copy keeps FRoom unchanged when the database refuses the room. A new room's Id
    // from AddRoom goes into the copy, and a value of 0 or below is a refusal.
    TRoom room = FRoom;
    room.Name = ui->editName->text();
    room.Comments = ui->memoComments->toPlainText();
    room.Volume = ui->spinVolume->value();
    room.IsActive = ui->checkActive->isChecked();
    if (room.Id != 0) {
        if (!FDModule.UpdateRoom(&room))
            return false;
    } else if ((room.Id = FDModule.AddRoom(&room)) <= 0) {
        return false;
    }
    FRoom = room;
    return true;
}
