#include "TFormClientServices.h"

#include "ui_TFormClientServices.h"

#include "TColumnFit.h"
#include "TDModule.h"
#include "TDisplayFormat.h"
#include "TFrontDesk.h"
#include "TGridExport.h"

#include <QTreeWidget>

namespace {

// The widths the window's columns have at least.
const QList<int> ColumnWidths = {66, 170};

} // namespace

TFormClientServices::TFormClientServices(TDModule &ADModule, TMessageService &AMessages,
                                         QWidget *AParent)
    : QDialog(AParent)
    , ui(std::make_unique<Ui::TFormClientServices>())
    , FDModule(ADModule)
{
    ui->setupUi(this);
    FExport = new TGridExport(this, ui->treeList, AMessages);
    setFixedSize(size());
    TFrontDesk::SetUpTree(ui->treeList,
                          {QString(), tr("Название"), tr("Стоимость"), tr("Колич."), tr("Использ."),
                           tr("Период"), tr("Начало"), tr("Окончание"), QStringLiteral("ID"),
                           QString()},
                          ColumnWidths);
    ui->treeList->setColumnHidden(8, true);
    ui->treeList->setColumnHidden(9, true);
    TDisplayFormat::NameFieldsByLabels(this);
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
    FExport->SetTitle(windowTitle() + QStringLiteral(" - ") + ui->editClient->text());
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
    // "Начало" is the day the client's purchase started; the counts are the client's own, also
    // under a packet. A service under a packet for which the purchase wrote no entitlement (the
    // packet changed since) shows no counts.
    const auto row = [](const TService &AService, int AKind, const QDateTime &AStart) {
        const bool counted = AKind == ItemService || AService.ClientLinkId > 0;
        return QStringList{QString(),
                           AService.Name,
                           TDisplayFormat::Money(AService.Price),
                           counted ? QString::number(AService.CountInit) : QString(),
                           counted ? QString::number(AService.CountUsed) : QString(),
                           GetPeriodStr(AService.Period, AService.PeriodType),
                           TDisplayFormat::Date(AStart.date()),
                           TDisplayFormat::Date(AService.StopDate),
                           QString::number(AService.ClientLinkId),
                           QString::number(AKind)};
    };
    // What a workbook takes of a row: the amount, the counts and the days as such.
    const auto values = [](QTreeWidgetItem *AItem, TMoney APrice, const QDate &AStart,
                           const QDate &AStop) {
        AItem->setData(2, TGridExport::CellValueRole, QVariant::fromValue(APrice));
        for (const int column : {3, 4}) {
            if (!AItem->text(column).isEmpty())
                AItem->setData(column, TGridExport::CellValueRole, AItem->text(column).toInt());
        }
        AItem->setData(6, TGridExport::CellValueRole, AStart);
        AItem->setData(7, TGridExport::CellValueRole, AStop);
    };
    for (const TService &service : std::as_const(FServiceList))
        values(new QTreeWidgetItem(tree, row(service, ItemService, service.ClientStartTime)),
               service.Price, service.ClientStartTime.date(), service.StopDate);
    for (const TPacket &packet : std::as_const(FPacketList)) {
        auto *parent = new QTreeWidgetItem(
            tree, {QString(), packet.Name, TDisplayFormat::Money(packet.Price), QString(),
                   QString(), GetPeriodStr(packet.Period, packet.PeriodType),
                   TDisplayFormat::Date(packet.ClientStartTime.date()),
                   TDisplayFormat::Date(packet.StopDate), QString::number(packet.Id),
                   QString::number(int(ItemPacket))});
        values(parent, packet.Price, packet.ClientStartTime.date(), packet.StopDate);
        for (const TService &service : packet.Services) {
            const QDateTime start
                = service.ClientLinkId > 0 ? service.ClientStartTime : packet.ClientStartTime;
            values(new QTreeWidgetItem(parent, row(service, ItemIncluded, start)), service.Price,
                   start.date(), service.StopDate);
        }
    }
    tree->expandAll();
    FitColumns(tree, ColumnWidths);
}
