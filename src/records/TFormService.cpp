/*
 * Edits one catalogue service in a modal dialog. Execute loads the service, or starts a new one
 * with period defaults, fills the room box and then copies the service into the fields. The save
 * button runs the date and price checks, then Save, which reads the fields into FService and
 * stores it. If the data module refuses, Save restores the previous record. FRooms keeps the rooms
 * offered at the last opening.
 */
#include "TFormService.h"

#include "ui_TFormService.h"

#include "TCellText.h"
#include "TColumnLengths.h"
#include "TDModule.h"
#include "TEditorFields.h"
#include "TMessageService.h"
#include "TPeriodFields.h"

#include <algorithm>

TFormService::TFormService(TDModule &ADModule, TMessageService &AMessages, QWidget *AParent)
    : QDialog(AParent)
    , ui(std::make_unique<Ui::TFormService>())
    , FDModule(ADModule)
    , FMessages(AMessages)
{
    ui->setupUi(this);
    setFixedSize(size());
    ui->editName->setMaxLength(TColumnLength::Name);
    TCellText::LimitText(ui->memoComments, TColumnLength::Text);
    FPeriod = {ui->spinPeriod, ui->comboPeriodType, ui->dateStart,
               ui->dateStop,   ui->timeStart,       ui->timeStop};
    FPeriod.SetUp();
    connect(ui->buttonClose, &QPushButton::clicked, this, &QDialog::reject);
    TEditorFields::ConnectSave(
        this, ui->buttonSave, FDModule, FMessages, tr("Услуга не сохранена."),
        [this] { return Save(); },
        [this] {
            // && stops at the first failing check, so only one warning appears.
            return FPeriod.CheckDates(FMessages)
                   && TEditorFields::CheckPrice(ui->editPrice, FMessages);
        });
}

TFormService::~TFormService() = default;

bool TFormService::Execute(int AItemId)
{
    // Any Id below 1 starts a new service.
    if (AItemId < 1) {
        FService = TService();
        TPeriodFields::SetNewDefaults(FService);
    } else {
        FService = FDModule.GetServiceById(AItemId);
        if (FService.Id == 0) {
            FMessages.Warning(TEditorFields::NotFoundText(tr("Услуга не найдена!")));
            return false;
        }
    }
    // The room box is filled before FillFields, because FillFields picks the stored room by its Id
    // among the box items.
    FillRooms(FService.RoomId);
    FillFields();
    ui->editName->setFocus();
    return exec() == QDialog::Accepted;
}

bool TFormService::Save()
{
    // A refused save leaves the record as it was; the fields keep what was typed.
    const TService before = FService;
    ReadFields();
    const bool stored = FService.Id != 0 ? FDModule.UpdateService(&FService)
                                         : (FService.Id = FDModule.AddService(&FService)) > 0;
    if (!stored)
        FService = before;
    return stored;
}

void TFormService::FillRooms(int AStoredRoomId)
{
    FRooms = FDModule.GetRoomList(true);
    // Example: a service stored with RoomId 7, where room 7 is now inactive. Room 7 is missing
    // from FRooms, GetRoomById(7) finds it, and it is appended so the box can still show it.
    const bool offered = std::any_of(FRooms.cbegin(), FRooms.cend(),
                                     [&](const TRoom &ARoom) { return ARoom.Id == AStoredRoomId; });
    if (AStoredRoomId > 0 && !offered) {
        // Made inactive (or deleted) since: shown, so that saving unchanged keeps it.
        const TRoom stored = FDModule.GetRoomById(AStoredRoomId);
        // A stored room that cannot be found at all is not added; FillFields then falls back to
        // "---".
        if (stored.Id > 0)
            FRooms << stored;
    }
    ui->comboRoom->clear();
    // "---" carries 0, the RoomId of a service without a room; ReadFields stores 0 when it is
    // chosen.
    ui->comboRoom->addItem(QStringLiteral("---"), 0);
    for (const TRoom &room : std::as_const(FRooms))
        ui->comboRoom->addItem(room.Name, room.Id);
}

void TFormService::FillFields()
{
    ui->editName->setText(FService.Name);
    ui->editPrice->SetValue(FService.Price);
    FPeriod.Fill(FService);
    ui->memoComments->setPlainText(FService.Comments);
    ui->checkActive->setChecked(FService.IsActive);
    ui->checkInPacketOnly->setChecked(FService.InPacketOnly);
    ui->spinCount->setValue(FService.CountInit);
    ui->spinVolume->setValue(FService.Volume);
    const int room = ui->comboRoom->findData(FService.RoomId);
    // findData returns -1 for an Id that is not in the box, and then "---" at index 0 is selected.
    ui->comboRoom->setCurrentIndex(room < 0 ? 0 : room);
}

void TFormService::ReadFields()
{
    FService.Name = ui->editName->text();
    FService.Comments = ui->memoComments->toPlainText();
    FService.Price = ui->editPrice->Value();
    FPeriod.Read(FService);
    FService.CountInit = ui->spinCount->value();
    FService.Volume = ui->spinVolume->value();
    // The Id is read from the item's data, not from its text, so rooms with equal names cannot be
    // mixed up.
    FService.RoomId = ui->comboRoom->currentData().toInt();
    FService.IsActive = ui->checkActive->isChecked();
    FService.InPacketOnly = ui->checkInPacketOnly->isChecked();
}
