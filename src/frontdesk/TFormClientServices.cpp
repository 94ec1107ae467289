/*
 * Shows a client's purchases in a tree and lets an administrator return a purchase or end a
 * current freeze. Services bought on their own sit at the top level, then each packet with its
 * services beneath it. Execute loads the client and calls RefreshTree, which refetches both lists,
 * rebuilds every row and decides whether the unfreeze button shows. Each row keeps its kind in a
 * hidden column and its purchase row under LinkRole, and ReturnSelected reads both. A successful
 * return or unfreeze sets FChanged and refreshes; both paths need the message service and do
 * nothing without it.
 */
#include "TFormClientServices.h"

#include "ui_TFormClientServices.h"

#include "TColumnFit.h"
#include "TDModule.h"
#include "TDisplayFormat.h"
#include "TFormPurchaseReturn.h"
#include "TFrontDesk.h"
#include "TGridExport.h"
#include "TMessageService.h"

#include <QHeaderView>
#include <QTreeWidget>

namespace {

// The widths the window's columns have at least.
const QList<int> ColumnWidths = {66, 170};

// The hidden columns and the state's, which comes after them.
constexpr int IdColumn = 8;
constexpr int KindColumn = 9;
constexpr int StateColumn = 10;
// The purchase row (CLIENT_SERVICE.ID) of a row, kept on its first cell.
constexpr int LinkRole = Qt::UserRole + 1;

} // namespace

TFormClientServices::TFormClientServices(TDModule &ADModule, TMessageService &AMessages,
                                         QWidget *AParent)
    : QDialog(AParent)
    , ui(std::make_unique<Ui::TFormClientServices>())
    , FDModule(ADModule)
    , FMessages(&AMessages)
{
    ui->setupUi(this);
    FExport = new TGridExport(this, ui->treeList, AMessages);
    setFixedSize(size());
    TFrontDesk::SetUpTree(ui->treeList,
                          {QString(), tr("Название"), tr("Стоимость"), tr("Колич."), tr("Использ."),
                           tr("Период"), tr("Начало"), tr("Окончание"), QStringLiteral("ID"),
                           QString(), tr("Состояние")},
                          ColumnWidths);
    // The id and kind columns stay hidden in the window; the kind column still gets a caption for
    // the workbook.
    ui->treeList->setColumnHidden(IdColumn, true);
    ui->treeList->setColumnHidden(KindColumn, true);
    // A workbook tells the rows apart by their kind, first: a packet's services are listed on
    // their own and under the packet, while only the packet was paid for.
    ui->treeList->headerItem()->setData(KindColumn, TGridExport::ExportCaptionRole, tr("Вид"));
    // moveSection changes only the visual order: the kind column keeps logical index 9, so all
    // code still addresses it as KindColumn.
    ui->treeList->header()->moveSection(KindColumn, 1);
    ui->buttonReturn->hide();
    ui->buttonUnfreeze->hide();
    TDisplayFormat::NameFieldsByLabels(this);
    connect(ui->checkActiveOnly, &QCheckBox::clicked, this, [this] { RefreshTree(); });
    connect(ui->buttonClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->buttonReturn, &QPushButton::clicked, this, &TFormClientServices::ReturnSelected);
    connect(ui->buttonUnfreeze, &QPushButton::clicked, this, &TFormClientServices::EndFreeze);
}

TFormClientServices::~TFormClientServices() = default;

QString TFormClientServices::StateText(const QDateTime &AReturnTime, TMoney AReturnSumma,
                                       const QString &AReason, const QDate &AFrozenUntil,
                                       const QDate &ADay)
{
    // A return wins over a freeze: a returned entitlement shows only its return date and sum, with
    // the bracketed reason left out when the reason is empty.
    if (AReturnTime.isValid()) {
        QString text
            = tr("Возврат %1: %2")
                  .arg(TDisplayFormat::Date(AReturnTime.date()), AReturnSumma.ToDisplayString());
        if (!AReason.isEmpty())
            text += QStringLiteral(" (") + AReason + QChar(')');
        return text;
    }
    // A freeze shows only while its last day is ADay or later: frozen until 10.03 still reads as
    // frozen on 10.03 and gives an empty state on 11.03.
    if (AFrozenUntil.isValid() && AFrozenUntil >= ADay)
        return tr("Заморожено до %1").arg(AFrozenUntil.toString(QStringLiteral("dd.MM.yyyy")));
    return QString();
}

bool TFormClientServices::Execute(PClient AClient)
{
    // The lists are emptied before the client check, so a refused client leaves no purchases of an
    // earlier one behind.
    FServiceList.clear();
    FPacketList.clear();
    if (!AClient || AClient->Id == 0)
        return false;
    FClientId = AClient->Id;
    ui->editClient->setText(PersonName(AClient->LastName, AClient->FirstName, AClient->MiddleName));
    FExport->SetTitle(windowTitle() + QStringLiteral(" - ") + ui->editClient->text());
    // Each opening starts with active purchases only and FChanged cleared, whatever the previous
    // opening left.
    ui->checkActiveOnly->setChecked(true);
    FChanged = false;
    // Returns are an administrator's; the data module checks the stored role again.
    ui->buttonReturn->setVisible(FMessages && CurrentUser.Role == TRole::Administrator);
    RefreshTree();
    exec();
    return FChanged;
}

void TFormClientServices::RefreshTree()
{
    const bool activeOnly = ui->checkActiveOnly->isChecked();
    FServiceList = FDModule.GetClientServiceList(FClientId, activeOnly);
    FPacketList = FDModule.GetClientPacketList(FClientId, activeOnly);

    QTreeWidget *tree = ui->treeList;
    tree->clear();
    const QDate today = FDModule.Now().date();
    // "Начало" is the day the client's purchase started; the counts are the client's own, also
    // under a packet. A service under a packet for which the purchase wrote no entitlement (the
    // packet changed since) shows no counts.
    const auto row = [today](const TService &AService, int AKind, const QDateTime &AStart) {
        // Counts show for a service bought on its own, and for a packet's service only when it has
        // its own purchase row (ClientLinkId > 0).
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
                           QString::number(AKind),
                           AService.ClientLinkId > 0
                               ? StateText(AService.ReturnTime, AService.ReturnSumma,
                                           AService.ReturnReason, AService.FrozenUntil, today)
                               : QString()};
    };
    // What a workbook takes of a row: its kind in words, the amount, the counts and the days as
    // such. A service that came with a packet was paid with the packet: its price is no amount
    // paid, and is left out so that a sum of the column is what the client paid.
    const auto values = [](QTreeWidgetItem *AItem, TMoney APrice, const QDate &AStart,
                           const QDate &AStop, bool AOfPacket) {
        // The kind is read back from the hidden text that row wrote, so values must run on an item
        // already built from row.
        const int kind = AItem->text(KindColumn).toInt();
        AItem->setData(KindColumn, TGridExport::CellValueRole,
                       kind == ItemPacket                  ? tr("Пакет")
                       : kind == ItemIncluded || AOfPacket ? tr("Услуга пакета")
                                                           : tr("Услуга"));
        // Column 2 exports the price as a number, or an empty string for a packet's service.
        AItem->setData(2, TGridExport::CellValueRole,
                       AOfPacket ? QVariant(QString()) : QVariant::fromValue(APrice));
        // Counts export as integers only where row wrote them; a blank count stays blank.
        for (const int column : {3, 4}) {
            if (!AItem->text(column).isEmpty())
                AItem->setData(column, TGridExport::CellValueRole, AItem->text(column).toInt());
        }
        AItem->setData(6, TGridExport::CellValueRole, AStart);
        AItem->setData(7, TGridExport::CellValueRole, AStop);
    };
    for (const TService &service : std::as_const(FServiceList)) {
        auto *item = new QTreeWidgetItem(tree, row(service, ItemService, service.ClientStartTime));
        item->setData(0, LinkRole, service.ClientLinkId);
        // A top-level service whose PacketPurchaseId is positive exports as a packet's service
        // with no amount, like the rows under a packet.
        values(item, service.Price, service.ClientStartTime.date(), service.StopDate,
               service.PacketPurchaseId > 0);
    }
    for (const TPacket &packet : std::as_const(FPacketList)) {
        // A packet row puts packet.Id in the hidden ID column but its ClientLinkId under LinkRole,
        // which is what a return is made against; its state is always worked out.
        auto *parent = new QTreeWidgetItem(
            tree, {QString(), packet.Name, TDisplayFormat::Money(packet.Price), QString(),
                   QString(), GetPeriodStr(packet.Period, packet.PeriodType),
                   TDisplayFormat::Date(packet.ClientStartTime.date()),
                   TDisplayFormat::Date(packet.StopDate), QString::number(packet.Id),
                   QString::number(int(ItemPacket)),
                   StateText(packet.ReturnTime, packet.ReturnSumma, packet.ReturnReason,
                             packet.FrozenUntil, today)});
        parent->setData(0, LinkRole, packet.ClientLinkId);
        values(parent, packet.Price, packet.ClientStartTime.date(), packet.StopDate, false);
        for (const TService &service : packet.Services) {
            // A packet's service with its own purchase row starts when that row did; otherwise it
            // takes the packet's start.
            const QDateTime start
                = service.ClientLinkId > 0 ? service.ClientStartTime : packet.ClientStartTime;
            // These rows get no LinkRole: ReturnSelected refuses ItemIncluded before it would read
            // one.
            values(new QTreeWidgetItem(parent, row(service, ItemIncluded, start)), service.Price,
                   start.date(), service.StopDate, true);
        }
    }
    tree->expandAll();
    FitColumns(tree, ColumnWidths);
    // A freeze under way or still to come can be ended from here.
    bool frozen = false;
    // Without a message service the unfreeze button stays hidden, since EndFreeze would then do
    // nothing.
    if (FMessages) {
        // Any freeze whose last day is today or later, under way or still to come, shows the
        // button.
        for (const TFreeze &freeze : FDModule.GetClientFreezes(FClientId))
            frozen = frozen || freeze.LastDay >= today;
    }
    ui->buttonUnfreeze->setVisible(frozen);
}

void TFormClientServices::ReturnSelected()
{
    QTreeWidgetItem *item = ui->treeList->currentItem();
    // Execute shows the return button only with a message service; without one this does nothing.
    if (!FMessages)
        return;
    if (!item) {
        FMessages->Warning(tr("Выберите покупку для возврата."));
        return;
    }
    // A packet's service is refused here; the return form refuses it again from the stored data.
    if (item->text(KindColumn).toInt() == ItemIncluded) {
        FMessages->Warning(
            tr("Услуга входит в купленный пакет: вернуть можно только пакет целиком."));
        return;
    }
    FMessages->Guard([&] {
        TFormPurchaseReturn form(FDModule, *FMessages, this);
        // LinkRole holds the purchase row of a service bought alone or of a packet. RefreshTree
        // clears the tree and so deletes item: nothing after it may use item.
        if (form.Execute(item->data(0, LinkRole).toInt())) {
            FChanged = true;
            RefreshTree();
        }
    });
}

void TFormClientServices::EndFreeze()
{
    if (!FMessages)
        return;
    FMessages->Guard([&] {
        const QDate today = FDModule.Now().date();
        TFreeze current;
        // The last listed freeze ending today or later is the one ended; with none, current stays
        // default-constructed and the Id check returns.
        for (const TFreeze &freeze : FDModule.GetClientFreezes(FClientId)) {
            if (freeze.LastDay >= today)
                current = freeze;
        }
        if (current.Id == 0)
            return;
        // Declining the confirmation leaves the freeze and FChanged as they were.
        if (!FMessages->Confirm(FrozenUntilText(current.LastDay) + QChar('\n')
                                + tr("Разморозить сейчас?")))
            return;
        if (!FDModule.EndFreeze(current.Id)) {
            FMessages->WriteFailed(tr("Заморозка не снята."), FDModule.LastWriteFailure());
            return;
        }
        // The refresh also hides the unfreeze button once no freeze ending today or later remains.
        FChanged = true;
        RefreshTree();
    });
}
