#include "TFormClientServices.h"

#include "ui_TFormClientServices.h"

#include "TDModule.h"
#include "TFrontDesk.h"

#include <QTreeWidget>

TFormClientServices::TFormClientServices(TDModule &ADModule, QWidget *AParent)
    : QDialog(AParent)
    , ui(std::make_unique<Ui::TFormClientServices>())
    , FDModule(ADModule)
{
    ui->setupUi(this);
    setFixedSize(size());
    TFrontDesk::SetUpTree(ui->treeList,
                          {QString(), tr("Название"), tr("Стоимость"), tr("Колич."), tr("Использ."),
                           tr("Период"), tr("Начало"), tr("Окончание"), QStringLiteral("ID"),
                           QString()},
                          {66, 170});
    ui->treeList->setColumnHidden(8, true);
    ui->treeList->setColumnHidden(9, true);
    connect(ui->checkActiveOnly, &QCheckBox::clicked, this, [this] { RefreshTree(); });
    connect(ui->buttonClose, &QPushButton::clicked, this, &QDialog::reject);
}

TFormClientServices::~TFormClientServices() = default;

bool TFormClientServices::Execute(PClient AClient)
{
    FServiceList.clear();
    FPacketList.clear();
    if (!AClient || AClient->Id == 0)
        return false;
    FClientId = AClient->Id;
    ui->editClient->setText(PersonName(AClient->LastName, AClient->FirstName, AClient->MiddleName));
    ui->checkActiveOnly->setChecked(true);
    RefreshTree();
    exec();
    return false;
}

void TFormClientServices::RefreshTree()
{
    const bool activeOnly = ui->checkActiveOnly->isChecked();
    FServiceList = FDModule.GetClientServiceList(FClientId, activeOnly);
    FPacketList = FDModule.GetClientPacketList(FClientId, activeOnly);

    QTreeWidget *tree = ui->treeList;
    tree->clear();
    const auto row = [](const TService &AService, int AKind) {
        return QStringList{QString(),
                           AService.Name,
                           TFrontDesk::MoneyCell(AService.Price),
                           QString::number(AService.CountInit),
                           QString::number(AService.CountUsed),
                           GetPeriodStr(AService.Period, AService.PeriodType),
                           TFrontDesk::DateCell(AService.StartDate),
                           TFrontDesk::DateCell(AService.StopDate),
                           QString::number(AService.ClientLinkId),
                           QString::number(AKind)};
    };
    for (const TService &service : std::as_const(FServiceList))
        new QTreeWidgetItem(tree, row(service, ItemService));
    for (const TPacket &packet : std::as_const(FPacketList)) {
        auto *parent = new QTreeWidgetItem(
            tree, {QString(), packet.Name, TFrontDesk::MoneyCell(packet.Price), QString(),
                   QString(), GetPeriodStr(packet.Period, packet.PeriodType),
                   TFrontDesk::DateCell(packet.StartDate), TFrontDesk::DateCell(packet.StopDate),
                   QString::number(packet.Id), QString::number(int(ItemPacket))});
        for (const TService &service : packet.Services)
            new QTreeWidgetItem(parent, row(service, ItemIncluded));
    }
    tree->expandAll();
}
