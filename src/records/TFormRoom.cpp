#include "TFormRoom.h"

#include "ui_TFormRoom.h"

#include "TColumnLengths.h"
#include "TDModule.h"
#include "TCellText.h"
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
    connect(ui->buttonSave, &QPushButton::clicked, this, &QDialog::accept);
}

TFormRoom::~TFormRoom() = default;

bool TFormRoom::Execute(int ARoomId)
{
    if (ARoomId <= 0) {
        FRoom = TRoom();
        FRoom.IsActive = true;
    } else {
        FRoom = FDModule.GetRoomById(ARoomId);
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
    if (exec() != QDialog::Accepted)
        return false;
    FRoom.Name = ui->editName->text();
    FRoom.Comments = ui->memoComments->toPlainText();
    FRoom.Volume = ui->spinVolume->value();
    FRoom.IsActive = ui->checkActive->isChecked();
    if (FRoom.Id != 0)
        return FDModule.UpdateRoom(&FRoom);
    FRoom.Id = FDModule.AddRoom(&FRoom);
    return FRoom.Id > 0;
}
