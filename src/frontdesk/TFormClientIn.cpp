/*
 * Runs the check-in dialog for one client. Execute copies the client, offers to end a freeze
 * covering today, loads the client's entitlements and packets from the data module, and fills a
 * tickable tree with them before blocking in exec. Save maps the ticked top-level rows back to
 * FServiceList by index, lets RoomsAdmit ask about full rooms, and passes the chosen entitlements
 * to StartVisit. FillTree and Save share FServiceList, so the row order FillTree builds is what
 * Save depends on. Notice and UsesLeft are static helpers that fill the row cells.
 */
#include "TFormClientIn.h"

#include "ui_TFormClientIn.h"

#include "TCheckTreeList.h"
#include "TClientPhoto.h"
#include "TColumnFit.h"
#include "TDModule.h"
#include "TDbError.h"
#include "TDisplayFormat.h"
#include "TFrontDesk.h"
#include "TMessageService.h"

#include <exception>

namespace {

// The rows the operator should mention to the client.
const QColor NoticeColor(0xC0, 0x00, 0x00);

} // namespace

TFormClientIn::TFormClientIn(TDModule &ADModule, TMessageService &AMessages, QWidget *AParent)
    : QDialog(AParent)
    , ui(std::make_unique<Ui::TFormClientIn>())
    , FDModule(ADModule)
    , FMessages(AMessages)
{
    ui->setupUi(this);
    for (QWidget *panel : {ui->panelTop, ui->panelLower, ui->panelBottom})
        TFrontDesk::PaintPanel(panel);
    ui->treeServices->SetColumns({tr("Название"), tr("Стоимость"), tr("Период"), tr("Начало"),
                                  tr("Окончание"), tr("Осталось")});
    ui->treeServices->SetKeyColumnsVisible(true);
    TDisplayFormat::NameFieldsByLabels(this);
    connect(ui->buttonClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->buttonSave, &QPushButton::clicked, this, &TFormClientIn::Save);
}

TFormClientIn::~TFormClientIn() = default;

bool TFormClientIn::Execute(PClient AClient)
{
    // Cleared before the early returns, so NewServiceList is empty whenever Execute gives false.
    FNewServiceList.clear();
    FNewPacketList.clear();
    if (!AClient || AClient->Id == 0)
        return false;
    // The copy is what Save later passes to StartVisit.
    FClient = *AClient;
    if (!Unfrozen(AClient->Id))
        return false;
    ui->editClient->setText(PersonName(AClient->LastName, AClient->FirstName, AClient->MiddleName));
    // The operator compares the face with the person holding the card.
    ui->viewPhoto->ShowPhoto(FDModule.GetClientPhoto(AClient->Id));
    FServiceList = FDModule.GetClientServiceList(AClient->Id, true);
    FPacketList = FDModule.GetClientPacketList(AClient->Id, true);
    FillTree();
    ui->treeServices->setFocus();
    return exec() == QDialog::Accepted;
}

bool TFormClientIn::Unfrozen(int AClientId)
{
    const TFreeze freeze = FDModule.GetClientFreeze(AClientId, FDModule.Now().date());
    // An Id of 0 means no freeze covers today, so check-in goes ahead without asking.
    if (freeze.Id == 0)
        return true;
    if (!FMessages.Confirm(FrozenUntilText(freeze.LastDay) + QChar('\n')
                           + tr("Разморозить сейчас?")))
        return false;
    if (FDModule.EndFreeze(freeze.Id))
        return true;
    FMessages.WriteFailed(tr("Заморозка не снята."), FDModule.LastWriteFailure());
    return false;
}

void TFormClientIn::FillTree()
{
    TCheckTreeList *tree = ui->treeServices;
    // Keeps the tree from emitting item signals while it is cleared and refilled.
    const QSignalBlocker blocker(tree);
    tree->clear();
    const auto cells = [](const QString &AName, TMoney APrice, int APeriod, int APeriodType,
                          const QDate &AStart, const QDate &AStop, const QString &AUsesLeft) {
        return QStringList{AName,
                           TDisplayFormat::Money(APrice),
                           GetPeriodStr(APeriod, APeriodType),
                           TDisplayFormat::Date(AStart),
                           TDisplayFormat::Date(AStop),
                           AUsesLeft};
    };
    const QDateTime now = FDModule.Now();
    // Services are added first, so top-level service row i is FServiceList[i], which Save relies
    // on.
    for (const TService &service : std::as_const(FServiceList)) {
        QTreeWidgetItem *item
            = tree->AddRow(nullptr,
                           cells(service.Name, service.Price, service.Period, service.PeriodType,
                                 service.StartDate, service.StopDate, UsesLeft(service)),
                           service.Id, ItemService);
        // Ending soon or at its last use: drawn so that the operator tells the client.
        const QString notice = Notice(service, now);
        if (notice.isEmpty())
            continue;
        QFont font = item->font(0);
        font.setBold(true);
        // Every column is coloured, bolded and given the tooltip, so the warning shows wherever
        // the operator points.
        for (int column = 0; column < tree->columnCount(); ++column) {
            item->setForeground(column, NoticeColor);
            item->setFont(column, font);
            item->setToolTip(column, notice);
        }
    }
    for (const TPacket &packet : std::as_const(FPacketList)) {
        QTreeWidgetItem *parent
            = tree->AddRow(nullptr,
                           cells(packet.Name, packet.Price, packet.Period, packet.PeriodType,
                                 packet.StartDate, packet.StopDate, QString()),
                           packet.Id, ItemPacket);
        // The services of a packet are used through their own entitlements, listed above: here
        // they are shown for information and cannot be ticked.
        for (const TService &service : packet.Services)
            tree->AddRow(parent,
                         cells(service.Name, service.Price, service.Period, service.PeriodType,
                               service.StartDate, service.StopDate,
                               service.ClientLinkId > 0 ? UsesLeft(service) : QString()),
                         service.Id, ItemService, false);
    }
    tree->expandAll();
    FitColumns(tree);
}

void TFormClientIn::Save()
{
    // The top-level service rows stand in the order of FServiceList; packets follow them.
    FNewServiceList.clear();
    TCheckTreeList *tree = ui->treeServices;
    for (const int row : tree->CheckedTopLevelRows()) {
        // Packet rows are skipped, and the size check keeps a row index past FServiceList from
        // being read.
        if (TCheckTreeList::Kind(tree->topLevelItem(row)) == ItemService
            && row < FServiceList.size())
            FNewServiceList << FServiceList.at(row);
    }
    if (FNewServiceList.isEmpty()) {
        FMessages.Warning(tr("Не выбраны услуги"));
        // With nothing ticked, the dialog closes as rejected instead of staying open.
        reject();
        return;
    }
    // Refusing a full room returns here with the window and ticks unchanged.
    if (!RoomsAdmit())
        return;
    if (!FDModule.StartVisit(&FClient, FNewServiceList, FNewPacketList)) {
        // The window stays open with the ticks as they were: the operator may try again.
        FMessages.Warning(tr("При регистрирации входа клиента произошла ошибка!") + QChar('\n')
                          + tr("Повторите операцию") + QChar('\n') + FDModule.LastWriteError());
        return;
    }
    FMessages.Information(tr("Вход клиента зарегистрирован"));
    accept();
}

bool TFormClientIn::RoomsAdmit()
{
    QList<int> roomIds;
    TCheckTreeList *tree = ui->treeServices;
    for (const int row : tree->CheckedTopLevelRows()) {
        if (TCheckTreeList::Kind(tree->topLevelItem(row)) != ItemService
            || row >= FServiceList.size())
            continue;
        const int roomId = FServiceList.at(row).RoomId;
        // Each room is added once, so several ticked services in one room still lead to a single
        // question.
        if (roomId > 0 && !roomIds.contains(roomId))
            roomIds << roomId;
    }
    if (roomIds.isEmpty())
        return true;
    TRoomList rooms;
    try {
        rooms = FDModule.GetRoomListWithVolumeNow(false);
    } catch (const std::exception &e) {
        // Nothing is written while the occupancy cannot be read; the window stays open.
        FMessages.Error(ExceptionText(e));
        return false;
    }
    for (const int roomId : std::as_const(roomIds)) {
        for (const TRoom &room : std::as_const(rooms)) {
            // A row is asked about only when VolumeNow has reached Volume. For example, Volume 20
            // with VolumeNow 20 asks, while VolumeNow 19 passes silently.
            if (room.Id != roomId || room.Volume <= 0 || room.VolumeNow < room.Volume)
                continue;
            // A capacity of 0 is no limit.
            if (!FMessages.Confirm(tr("Зал «%1» заполнен: %2 из %3.")
                                       .arg(room.Name)
                                       .arg(room.VolumeNow)
                                       .arg(room.Volume)
                                   + QChar('\n') + tr("Всё равно впустить клиента?")))
                return false;
        }
    }
    return true;
}

QString TFormClientIn::Notice(const TService &AEntitlement, const QDateTime &ANow)
{
    QStringList notices;
    // A stop time already in the past also qualifies. For example, with ANow at 1 March 10:00 and
    // NoticeDays 7, a stop time of 8 March 10:00 gives a notice, but 8 March 10:01 does not.
    if (AEntitlement.ClientStopTime.isValid()
        && AEntitlement.ClientStopTime <= ANow.addDays(NoticeDays))
        notices
            << tr("Заканчивается %1").arg(TDisplayFormat::Date(AEntitlement.ClientStopTime.date()));
    // A CountInit of 0 is unlimited use and is skipped. CountInit 10 with CountUsed 9 gives the
    // notice.
    if (AEntitlement.CountInit > 0 && AEntitlement.CountInit - AEntitlement.CountUsed == 1)
        notices << tr("Осталось одно посещение");
    // When both apply, the two texts are joined with "; " into one tooltip.
    return notices.join(QStringLiteral("; "));
}

QString TFormClientIn::UsesLeft(const TService &AEntitlement)
{
    if (AEntitlement.CountInit == 0)
        return tr("без огранич.");
    // Clamped at zero, so CountInit 5 with CountUsed 7 shows "0" and not "-2".
    return QString::number(qMax(0, AEntitlement.CountInit - AEntitlement.CountUsed));
}
