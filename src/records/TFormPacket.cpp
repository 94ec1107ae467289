/*
 * Edits one service packet in a modal dialog: its name, price, period, comments, active flag and a
 * checklist of the services it includes. Execute fills the checklist first and only then loads or
 * creates the packet, so that FillFields can tick rows that already exist. The save button runs
 * the date and price checks, then Save, which reads the fields back into FPacket and stores it
 * through the data module. FPacket and FServiceList stay filled after the dialog closes, so
 * callers can read them.
 */
#include "TFormPacket.h"

#include "TDisplayFormat.h"
#include "ui_TFormPacket.h"

#include "TCellText.h"
#include "TColumnFit.h"
#include "TColumnLengths.h"
#include "TDModule.h"
#include "TEditorFields.h"
#include "TMessageService.h"
#include "TPeriodFields.h"

#include <QSet>

TFormPacket::TFormPacket(TDModule &ADModule, TMessageService &AMessages, QWidget *AParent)
    : QDialog(AParent)
    , ui(std::make_unique<Ui::TFormPacket>())
    , FDModule(ADModule)
    , FMessages(AMessages)
{
    ui->setupUi(this);
    // The dialog stays at the size it was designed with and cannot be resized.
    setFixedSize(size());
    ui->editName->setMaxLength(TColumnLength::Name);
    TCellText::LimitText(ui->memoComments, TColumnLength::Text);
    // The six period widgets are grouped so that TPeriodFields fills, reads and checks them as one
    // unit.
    FPeriod = {ui->spinPeriod, ui->comboPeriodType, ui->dateStart,
               ui->dateStop,   ui->timeStart,       ui->timeStop};
    FPeriod.SetUp();
    ui->listServices->SetColumns({tr("Название"), tr("Стоимость"), tr("Период"), tr("Зал")});
    ui->listServices->SetKeyColumnsVisible(false);
    // A flat list: no room is kept for branches, the tick column holds just the tick.
    ui->listServices->setRootIsDecorated(false);
    ui->listServices->setSelectionMode(QAbstractItemView::ExtendedSelection);
    connect(ui->buttonClose, &QPushButton::clicked, this, &QDialog::reject);
    // The check function uses &&, which stops at the first failing test: when the dates are
    // refused, the price is not checked and only one warning is shown.
    TEditorFields::ConnectSave(
        this, ui->buttonSave, FDModule, FMessages, tr("Пакет не сохранён."),
        [this] { return Save(); },
        [this] {
            return FPeriod.CheckDates(FMessages)
                   && TEditorFields::CheckPrice(ui->editPrice, FMessages);
        });
}

TFormPacket::~TFormPacket() = default;

bool TFormPacket::Execute(int AItemId)
{
    // The list is rebuilt at each opening before FillFields runs, because FillFields ticks the
    // rows that this call creates.
    FillServices();
    // Any Id of 0 or below starts a new packet with the period defaults for new records.
    if (AItemId <= 0) {
        FPacket = TPacket();
        TPeriodFields::SetNewDefaults(FPacket);
    } else {
        FPacket = FDModule.GetPacketById(AItemId);
        // An Id of 0 means the packet was not found; the dialog does not open and Execute returns
        // false.
        if (FPacket.Id == 0) {
            FMessages.Warning(TEditorFields::NotFoundText(tr("Объект не найден!")));
            return false;
        }
    }
    FillFields();
    ui->editName->setFocus();
    return exec() == QDialog::Accepted;
}

bool TFormPacket::Save()
{
    // A refused save leaves the record as it was; the fields keep what was typed.
    const TPacket before = FPacket;
    ReadFields();
    const bool stored = FPacket.Id != 0 ? FDModule.UpdatePacket(&FPacket)
                                        : (FPacket.Id = FDModule.AddPacket(&FPacket)) > 0;
    if (!stored)
        FPacket = before;
    return stored;
}

void TFormPacket::FillServices()
{
    FServiceList = FDModule.GetServiceList(true);
    const QHash<int, QString> rooms = FDModule.GetRoomNames();
    TCheckTreeList *list = ui->listServices;
    list->clear();
    // Each row carries its service Id as the key. A service whose RoomId has no name in rooms
    // shows an empty room cell, because QHash::value returns an empty QString for an unknown key.
    for (const TService &service : std::as_const(FServiceList)) {
        list->AddRow(nullptr,
                     {service.Name, TDisplayFormat::Money(service.Price),
                      GetPeriodStr(service.Period, service.PeriodType),
                      rooms.value(service.RoomId)},
                     service.Id, 0);
    }
    // Again once the dialog has its size: a dialog not shown yet has not laid out its list.
    FitColumnsOnOpen(list);
}

void TFormPacket::FillFields()
{
    ui->editName->setText(FPacket.Name);
    ui->editPrice->SetValue(FPacket.Price);
    FPeriod.Fill(FPacket);
    ui->memoComments->setPlainText(FPacket.Comments);
    ui->checkActive->setChecked(FPacket.IsActive);
    // The included Ids go into a set, so ticking each row takes one hash lookup.
    QSet<int> included;
    for (const TService &service : std::as_const(FPacket.Services))
        included.insert(service.Id);
    TCheckTreeList *list = ui->listServices;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = list->topLevelItem(i);
        item->setCheckState(0, included.contains(TCheckTreeList::Id(item)) ? Qt::Checked
                                                                           : Qt::Unchecked);
    }
}

void TFormPacket::ReadFields()
{
    FPacket.Name = ui->editName->text();
    FPacket.Comments = ui->memoComments->toPlainText();
    FPacket.Price = ui->editPrice->Value();
    FPeriod.Read(FPacket);
    FPacket.IsActive = ui->checkActive->isChecked();
    // The service list is rebuilt from the ticked rows only; each TService holds just its Id and
    // leaves the other fields at their defaults.
    FPacket.Services.clear();
    const TCheckTreeList *list = ui->listServices;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = list->topLevelItem(i);
        if (!TCheckTreeList::IsChecked(item))
            continue;
        TService service;
        service.Id = TCheckTreeList::Id(item);
        FPacket.Services << service;
    }
}
