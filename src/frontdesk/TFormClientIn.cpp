#include "TFormClientIn.h"

#include "ui_TFormClientIn.h"

#include "TCheckTreeList.h"
#include "TDModule.h"
#include "TFrontDesk.h"
#include "TMessageService.h"

TFormClientIn::TFormClientIn(TDModule &ADModule, TMessageService &AMessages, QWidget *AParent)
    : QDialog(AParent)
    , ui(std::make_unique<Ui::TFormClientIn>())
    , FDModule(ADModule)
    , FMessages(AMessages)
{
    ui->setupUi(this);
    for (QWidget *panel : {ui->panelTop, ui->panelLower, ui->panelBottom})
        TFrontDesk::PaintPanel(panel);
    ui->treeServices->SetColumns(
        {tr("Название"), tr("Стоимость"), tr("Период"), tr("Начало"), tr("Окончание")});
    ui->treeServices->SetKeyColumnsVisible(true);
    ui->treeServices->setColumnWidth(0, 60);
    ui->treeServices->setColumnWidth(1, 200);
    connect(ui->buttonClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->buttonSave, &QPushButton::clicked, this, &QDialog::accept);
}

TFormClientIn::~TFormClientIn() = default;

bool TFormClientIn::Execute(PClient AClient)
{
    FNewServiceList.clear();
    FNewPacketList.clear();
    if (!AClient || AClient->Id == 0)
        return false;
    ui->editClient->setText(PersonName(AClient->LastName, AClient->FirstName, AClient->MiddleName));
    FServiceList = FDModule.GetClientServiceList(AClient->Id, true);
    FPacketList = FDModule.GetClientPacketList(AClient->Id, true);
    FillTree();
    ui->treeServices->setFocus();
    if (exec() != QDialog::Accepted)
        return false;

    // The top-level service rows stand in the order of FServiceList; packets follow them.
    TCheckTreeList *tree = ui->treeServices;
    for (const int row : tree->CheckedTopLevelRows()) {
        if (TCheckTreeList::Kind(tree->topLevelItem(row)) == ItemService
            && row < FServiceList.size())
            FNewServiceList << FServiceList.at(row);
    }
    if (FNewServiceList.isEmpty()) {
        FMessages.Warning(tr("Не выбраны услуги"));
        return false;
    }
    if (FDModule.StartVisit(AClient, FNewServiceList, FNewPacketList))
        FMessages.Information(tr("Вход клиента зарегистрирован"));
    else
        FMessages.Warning(tr("При регистрирации входа клиента произошла ошибка!") + QChar('\n')
                          + tr("Повторите операцию"));
    return true;
}

void TFormClientIn::FillTree()
{
    TCheckTreeList *tree = ui->treeServices;
    const QSignalBlocker blocker(tree);
    tree->clear();
    const auto cells = [](const QString &AName, TMoney APrice, int APeriod, int APeriodType,
                          const QDate &AStart, const QDate &AStop) {
        return QStringList{AName, TFrontDesk::MoneyCell(APrice), GetPeriodStr(APeriod, APeriodType),
                           TFrontDesk::DateCell(AStart), TFrontDesk::DateCell(AStop)};
    };
    for (const TService &service : std::as_const(FServiceList))
        tree->AddRow(nullptr,
                     cells(service.Name, service.Price, service.Period, service.PeriodType,
                           service.StartDate, service.StopDate),
                     service.Id, ItemService);
    for (const TPacket &packet : std::as_const(FPacketList)) {
        QTreeWidgetItem *parent
            = tree->AddRow(nullptr,
                           cells(packet.Name, packet.Price, packet.Period, packet.PeriodType,
                                 packet.StartDate, packet.StopDate),
                           packet.Id, ItemPacket);
        // The services of a packet are used through their own entitlements: shown for
        // information only.
        for (const TService &service : packet.Services)
            tree->AddRow(parent,
                         cells(service.Name, service.Price, service.Period, service.PeriodType,
                               service.StartDate, service.StopDate),
                         service.Id, ItemService);
    }
    tree->expandAll();
}
