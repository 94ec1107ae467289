/*
 * Runs a modal purchase window for the current client. Execute reloads the client's deposit, fills
 * the check tree with stand-alone services and with packets that carry their services as child
 * rows, and then waits in exec. Each tick change runs UpdateTotal, which sums the prices kept in
 * the ticked top-level rows and enables "Выбрать" only while that sum fits the deposit. Select
 * reloads each ticked item, buys the items one by one, takes each stored price off FDeposit and
 * unticks it, so a partial failure leaves the window open for another try. FBought counts
 * purchases across those tries, so Execute can still report a purchase when the window is finally
 * closed.
 */
#include "TFormServiceSelect.h"

#include "ui_TFormServiceSelect.h"

#include "TCellText.h"
#include "TCheckTreeList.h"
#include "TColumnFit.h"
#include "TColumnLengths.h"
#include "TDModule.h"
#include "TDateBox.h"
#include "TDisplayFormat.h"
#include "TEditorFields.h"
#include "TFrontDesk.h"
#include "TMessageService.h"

namespace {

// FillTree keeps the row's price here in kopecks, next to the formatted text, so that totals never
// have to parse the display text.
constexpr int PriceRole = Qt::UserRole + 10;
// FillTree writes the price into this column and RowPrice reads it from the same column, so both
// must keep using the same index.
constexpr int PriceColumn = 2;

TMoney RowPrice(const QTreeWidgetItem *AItem)
{
    // A row with no stored price gives an invalid QVariant, and toLongLong turns that into 0, so
    // the row counts as free.
    return TMoney::FromKopecks(AItem->data(PriceColumn, PriceRole).toLongLong());
}

} // namespace

TFormServiceSelect::TFormServiceSelect(TDModule &ADModule, TMessageService &AMessages,
                                       QWidget *AParent)
    : QDialog(AParent)
    , ui(std::make_unique<Ui::TFormServiceSelect>())
    , FDModule(ADModule)
    , FMessages(AMessages)
{
    ui->setupUi(this);
    TEditorFields::SetUpDateField(ui->dateStart);
    // Fixes the window at the size the form had after setupUi, so it cannot be resized.
    setFixedSize(size());
    for (QWidget *panel : {ui->panelTop, ui->panelLower, ui->panelBottom})
        TFrontDesk::PaintPanel(panel);
    ui->treeServices->SetColumns({tr("Название"), tr("Стоимость"), tr("Колич."), tr("Период"),
                                  tr("Начало"), tr("Окончание")});
    ui->treeServices->SetKeyColumnsVisible(false);
    TCellText::LimitText(ui->memoComment, TColumnLength::Text);
    TDisplayFormat::NameFieldsByLabels(this);

    // Every tick or untick recomputes the total, its colour and whether "Выбрать" is enabled.
    connect(ui->treeServices, &TCheckTreeList::CheckChanged, this, [this] { UpdateTotal(); });
    connect(ui->buttonClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->buttonSelect, &QPushButton::clicked, this, &TFormServiceSelect::Select);
}

TFormServiceSelect::~TFormServiceSelect() = default;

bool TFormServiceSelect::Execute()
{
    // Clears the lists left by an earlier run, so a caller never reads a stale purchase when
    // Execute returns early.
    FNewServiceList.clear();
    FNewPacketList.clear();
    SetTotalColor(palette().color(QPalette::Window));
    // With no client chosen (an id of zero or less), the window is not shown and nothing is sold.
    if (CurrentClient.Id <= 0)
        return false;

    // The deposit as it is now: CurrentClient keeps the balance of the last click in the
    // clients list, which earlier purchases and payments have since changed.
    const TClient client = FDModule.GetClientById(CurrentClient.Id);
    // An id of 0 means the client was not found, for example because it was removed after being
    // clicked.
    if (client.Id == 0)
        return false;
    FDeposit = client.Summa;

    ui->editClient->setText(
        PersonName(CurrentClient.LastName, CurrentClient.FirstName, CurrentClient.MiddleName));
    ui->editSumma->SetValue(FDeposit);
    const QDateTime now = FDModule.Now();
    ui->dateStart->SetValue(now.date());
    ui->timeStart->setTime(now.time());
    ui->memoComment->clear();

    FServiceList = FDModule.GetServiceList(true);
    FPacketList = FDModule.GetPacketList(false);
    // FillTree blocks the tree's signals, so the total has to be computed here once. Nothing is
    // ticked yet, so the total is zero.
    FillTree();
    UpdateTotal();
    // This overrides the green that UpdateTotal set, so an untouched window starts neutral. With a
    // negative deposit, 0 > deposit, so the field stays red and "Выбрать" stays disabled.
    if (FTotal <= FDeposit)
        SetTotalColor(palette().color(QPalette::Window));
    // Reset only after filling, then counted across every Select made during this exec.
    FBought = 0;
    ui->treeServices->setFocus();
    // Closed after a partial purchase, the window still tells that something was bought.
    return exec() == QDialog::Accepted || FBought > 0;
}

void TFormServiceSelect::Select()
{
    if (!TEditorFields::CheckDates({ui->dateStart}, FMessages))
        return;
    // The lists are rebuilt on each click. Rows bought by an earlier click are unticked, so they
    // drop out.
    FNewServiceList.clear();
    FNewPacketList.clear();
    // Each ticked item with its row, so that what was bought can be unticked.
    QList<QTreeWidgetItem *> serviceRows;
    QList<QTreeWidgetItem *> packetRows;
    TMoney total;
    QStringList failed;
    TCheckTreeList *tree = ui->treeServices;
    // Only top-level rows are read, so the services included in a packet are never sold on their
    // own.
    for (const int row : tree->CheckedTopLevelRows()) {
        QTreeWidgetItem *item = tree->topLevelItem(row);
        const int id = TCheckTreeList::Id(item);
        if (TCheckTreeList::Kind(item) == ItemService) {
            // The price is added before the lookup, so an item that vanished from the database
            // still counts against the deposit.
            total += RowPrice(item);
            TService service = FDModule.GetServiceById(id);
            // An id of 0 means the service no longer exists. Its caption is reported as not
            // bought, and it gets no row in serviceRows.
            if (service.Id == 0) {
                failed << item->text(1);
            } else {
                FNewServiceList << service;
                serviceRows << item;
            }
        } else if (TCheckTreeList::Kind(item) == ItemPacket) {
            total += RowPrice(item);
            TPacket packet = FDModule.GetPacketById(id);
            if (packet.Id == 0) {
                failed << item->text(1);
            } else {
                FNewPacketList << packet;
                packetRows << item;
            }
        }
    }
    // FDeposit has already been reduced by earlier partial purchases in this window. For example,
    // with a deposit of 1000 and ticks of 600 and 500, the total is 1100 > 1000, so nothing is
    // bought and the window closes.
    if (total > FDeposit) {
        FNewServiceList.clear();
        FNewPacketList.clear();
        FMessages.Warning(tr("Стоимость выбранных услуг превышает депозит клиента"));
        reject();
        return;
    }
    // Nothing bought is not reported as bought.
    if (FNewServiceList.isEmpty() && FNewPacketList.isEmpty() && failed.isEmpty()) {
        FMessages.Warning(tr("Не выбраны услуги"));
        reject();
        return;
    }

    const QString comment = ui->memoComment->toPlainText();
    // The start moment comes from both editors, cut to whole minutes.
    const QDateTime start = TFrontDesk::Moment(ui->dateStart->Value(), ui->timeStart->time());
    QStringList bought;
    QStringList reasons;
    // Each purchase is whole or not at all; one that the database refused is named with its
    // reason, the others stay bought and are unticked, so that a second "Выбрать" cannot sell
    // them twice.
    const auto done
        = [&](bool AStored, const QString &AName, TMoney APrice, QTreeWidgetItem *ARow) {
              // A stored purchase leaves the deposit shown in the window and stays counted even if
              // a later one fails.
              if (AStored) {
                  bought << AName;
                  FDeposit -= APrice;
                  ARow->setCheckState(0, Qt::Unchecked);
                  ++FBought;
              } else {
                  failed << AName;
                  reasons << AName + QStringLiteral(": ") + FDModule.LastWriteError();
              }
          };
    // serviceRows is filled in step with FNewServiceList, so index i names the same item in both.
    // A positive return from BuyService counts as stored.
    for (qsizetype i = 0; i < FNewServiceList.size(); ++i)
        done(FDModule.BuyService(&FNewServiceList[i], start, comment) > 0,
             FNewServiceList.at(i).Name, RowPrice(serviceRows.at(i)), serviceRows.at(i));
    for (qsizetype i = 0; i < FNewPacketList.size(); ++i)
        done(FDModule.BuyPacket(&FNewPacketList[i], start, comment) > 0, FNewPacketList.at(i).Name,
             RowPrice(packetRows.at(i)), packetRows.at(i));
    // Closing with Accepted happens only when every ticked item was found and stored.
    if (failed.isEmpty()) {
        FMessages.Information(tr("Выбранные услуги куплены клиентом"));
        accept();
        return;
    }
    // For example, with a deposit of 1000, A at 300 stored and B at 400 refused, the window shows
    // 700. B stays ticked, so the total is 400 and "Выбрать" stays enabled for a retry.
    ui->editSumma->SetValue(FDeposit);
    UpdateTotal();
    QString text = tr("Не куплены клиентом: ") + failed.join(QStringLiteral(", ")) + QChar('\n');
    if (!bought.isEmpty())
        text += tr("Куплены: ") + bought.join(QStringLiteral(", ")) + QChar('\n');
    if (!reasons.isEmpty())
        text += reasons.join(QChar('\n')) + QChar('\n');
    FMessages.Error(text + tr("Повторите операцию"));
}

void TFormServiceSelect::FillTree()
{
    TCheckTreeList *tree = ui->treeServices;
    // Keeps CheckChanged silent while rows are cleared and added, so UpdateTotal does not run once
    // per row.
    const QSignalBlocker blocker(tree);
    tree->clear();
    const auto add = [tree](QTreeWidgetItem *AParent, const QString &AName, TMoney APrice,
                            const QString &ACount, int APeriod, int APeriodType,
                            const QDate &AStart, const QDate &AStop, int AId, int AKind) {
        QTreeWidgetItem *item = tree->AddRow(
            AParent,
            {AName, TDisplayFormat::Money(APrice), ACount, GetPeriodStr(APeriod, APeriodType),
             TDisplayFormat::Date(AStart), TDisplayFormat::Date(AStop)},
            AId, AKind);
        // The same price, kept raw for RowPrice, because the cell text holds it only in display
        // form.
        item->setData(PriceColumn, PriceRole, APrice.Kopecks());
        return item;
    };
    for (const TService &service : std::as_const(FServiceList)) {
        // Services sold only inside packets are offered only there.
        if (service.InPacketOnly)
            continue;
        add(nullptr, service.Name, service.Price, QString::number(service.CountInit),
            service.Period, service.PeriodType, service.StartDate, service.StopDate, service.Id,
            ItemService);
    }
    for (const TPacket &packet : std::as_const(FPacketList)) {
        QTreeWidgetItem *parent
            = add(nullptr, packet.Name, packet.Price, QString(), packet.Period, packet.PeriodType,
                  packet.StartDate, packet.StopDate, packet.Id, ItemPacket);
        // Child rows get the ItemIncluded kind, which neither UpdateTotal nor Select sums or buys.
        for (const TService &service : packet.Services)
            add(parent, service.Name, service.Price, QString::number(service.CountInit),
                service.Period, service.PeriodType, service.StartDate, service.StopDate, service.Id,
                ItemIncluded);
    }
    tree->expandAll();
    FitColumns(tree);
}

void TFormServiceSelect::UpdateTotal()
{
    TMoney total;
    TCheckTreeList *tree = ui->treeServices;
    // Only top-level rows of the service or packet kind count. The included rows are skipped even
    // though they carry a price.
    for (const int row : tree->CheckedTopLevelRows()) {
        const QTreeWidgetItem *item = tree->topLevelItem(row);
        const int kind = TCheckTreeList::Kind(item);
        if (kind == ItemService || kind == ItemPacket)
            total += RowPrice(item);
    }
    FTotal = total;
    ui->editTotal->SetValue(total);
    // A total exactly equal to the deposit is allowed.
    const bool within = total <= FDeposit;
    // Green while the total fits the deposit, red once it exceeds it.
    SetTotalColor(within ? QColor(0x00, 0x80, 0x00) : QColor(0xFF, 0x00, 0x00));
    // Disabling the button stops an over-budget Select from the mouse. Select still checks the
    // deposit again itself.
    ui->buttonSelect->setEnabled(within);
}

void TFormServiceSelect::SetTotalColor(const QColor &AColor)
{
    QPalette palette = ui->editTotal->palette();
    palette.setColor(QPalette::Base, AColor);
    // White text on dark backgrounds and black on light ones, so any colour passed in stays
    // readable. QColor lightness runs from 0 to 255.
    palette.setColor(QPalette::Text, AColor.lightness() < 160 ? Qt::white : Qt::black);
    ui->editTotal->setPalette(palette);
}
