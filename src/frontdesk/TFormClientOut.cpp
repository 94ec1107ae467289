#include "TFormClientOut.h"

#include "ui_TFormClientOut.h"

#include "TCheckTreeList.h"
#include "TColumnLengths.h"
#include "TDModule.h"
#include "TFrontDesk.h"
#include "TMessageService.h"

namespace {

constexpr int ItemService = 1;
constexpr int PriceRole = Qt::UserRole + 10;
constexpr int PriceColumn = 2;

QString InTimeText(const QDateTime &AMoment)
{
    return AMoment.toString(QStringLiteral("HH:mm dd.MM.yy"));
}

} // namespace

TFormClientOut::TFormClientOut(TDModule &ADModule, TMessageService &AMessages, QWidget *AParent)
    : QDialog(AParent)
    , ui(std::make_unique<Ui::TFormClientOut>())
    , FDModule(ADModule)
    , FMessages(AMessages)
{
    ui->setupUi(this);
    for (QWidget *panel : {ui->panelTop, ui->panelLower, ui->panelBottom})
        TFrontDesk::PaintPanel(panel);
    ui->treeServices->SetColumns({tr("Название"), tr("Стоимость"), tr("Время входа")});
    ui->treeServices->SetKeyColumnsVisible(false);
    ui->treeServices->setColumnWidth(0, 60);
    ui->treeServices->setColumnWidth(1, 250);
    ui->treeServices->setRootIsDecorated(false);
    TFrontDesk::LimitText(ui->memoComment, TColumnLength::Text);
    connect(ui->buttonClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->buttonSave, &QPushButton::clicked, this, &QDialog::accept);
}

TFormClientOut::~TFormClientOut() = default;

bool TFormClientOut::Execute(PClient AClient)
{
    FNewServiceList.clear();
    FNewPacketList.clear();
    if (!AClient || AClient->Id == 0)
        return false;
    ui->editClient->setText(PersonName(AClient->LastName, AClient->FirstName, AClient->MiddleName));
    const QDateTime now = FDModule.Now();
    ui->dateExit->setDate(now.date());
    ui->timeExit->setTime(now.time());
    ui->memoComment->clear();
    FVisits = FDModule.GetClientCurrentVisits(AClient->Id);
    FillTree();
    ui->treeServices->setFocus();
    if (exec() != QDialog::Accepted)
        return false;

    TCheckTreeList *tree = ui->treeServices;
    for (const int row : tree->CheckedTopLevelRows()) {
        const QTreeWidgetItem *item = tree->topLevelItem(row);
        TService service;
        service.Id = TCheckTreeList::Id(item);
        service.Price = TMoney::FromKopecks(item->data(PriceColumn, PriceRole).toLongLong());
        FNewServiceList << service;
    }
    if (FNewServiceList.isEmpty() || FVisits.isEmpty()) {
        FMessages.Warning(tr("Не выбраны услуги"));
        return false;
    }

    // The visit closed is the newest open one, listed first. The fields hold whole minutes, so
    // an exit within the check-in's own minute is kept at the check-in moment.
    const QDateTime inTime = FVisits.first().InTime;
    QDateTime outTime = TFrontDesk::Moment(ui->dateExit->date(), ui->timeExit->time());
    if (inTime.isValid() && outTime < TFrontDesk::Moment(inTime.date(), inTime.time())) {
        FMessages.Warning(
            tr("Время выхода раньше времени входа клиента (%1)").arg(InTimeText(inTime))
            + QChar('\n') + tr("Повторите операцию"));
        return false;
    }
    if (inTime.isValid() && outTime < inTime)
        outTime = inTime;
    // The fields hold whole minutes: an exit within the current minute is now, a later one is
    // not known yet.
    const QDateTime now = FDModule.Now();
    if (outTime > TFrontDesk::Moment(now.date(), now.time())) {
        FMessages.Warning(tr("Время выхода позже текущего времени (%1)").arg(InTimeText(now))
                          + QChar('\n') + tr("Повторите операцию"));
        return false;
    }

    if (FDModule.StopVisit(AClient, FNewServiceList, FNewPacketList, ui->memoComment->toPlainText(),
                           outTime))
        FMessages.Information(tr("Выход клиента зарегистрирован"));
    else
        FMessages.Warning(tr("При регистрирации выхода клиента произошла ошибка!") + QChar('\n')
                          + tr("Повторите операцию"));
    return true;
}

void TFormClientOut::FillTree()
{
    TCheckTreeList *tree = ui->treeServices;
    const QSignalBlocker blocker(tree);
    tree->clear();
    for (const TVisit &visit : std::as_const(FVisits)) {
        for (const TService &service : visit.Services) {
            QTreeWidgetItem *item = tree->AddRow(
                nullptr,
                {service.Name, TFrontDesk::MoneyCell(service.Price), InTimeText(visit.InTime)},
                service.Id, ItemService);
            item->setData(PriceColumn, PriceRole, service.Price.Kopecks());
        }
    }
}
