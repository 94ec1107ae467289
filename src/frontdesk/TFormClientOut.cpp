#include "TFormClientOut.h"

#include "ui_TFormClientOut.h"

#include "TCellText.h"
#include "TCheckTreeList.h"
#include "TClientPhoto.h"
#include "TColumnFit.h"
#include "TColumnLengths.h"
#include "TDModule.h"
#include "TDateBox.h"
#include "TDisplayFormat.h"
#include "TEditorFields.h"
#include "TFrontDesk.h"
#include "TMessageService.h"

#include <QTimeEdit>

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
    TEditorFields::SetUpDateField(ui->dateExit);
    for (QWidget *panel : {ui->panelTop, ui->panelLower, ui->panelBottom})
        TFrontDesk::PaintPanel(panel);
    ui->treeServices->SetColumns({tr("Название"), tr("Стоимость"), tr("Время входа")});
    ui->treeServices->SetKeyColumnsVisible(false);
    ui->treeServices->setRootIsDecorated(false);
    TCellText::LimitText(ui->memoComment, TColumnLength::Text);
    TDisplayFormat::NameFieldsByLabels(this);
    // An exit moment the operator set is kept; otherwise the exit is the moment of saving.
    connect(ui->dateExit, &QLineEdit::textChanged, this, [this] { FExitEdited = true; });
    connect(ui->timeExit, &QTimeEdit::timeChanged, this, [this] { FExitEdited = true; });
    connect(ui->buttonClose, &QPushButton::clicked, this, &QDialog::reject);
    // Without a ticked row, or with an exit still to come, the window stays open with
    // everything as typed.
    connect(ui->buttonSave, &QPushButton::clicked, this, [this] {
        if (ui->treeServices->CheckedTopLevelRows().isEmpty())
            FMessages.Warning(tr("Не выбраны услуги"));
        else if (!TEditorFields::CheckDates({ui->dateExit}, FMessages))
            return;
        else if (!WarnOfFutureExit())
            Save();
    });
}

TFormClientOut::~TFormClientOut() = default;

bool TFormClientOut::Execute(PClient AClient)
{
    FNewServiceList.clear();
    if (!AClient || AClient->Id == 0)
        return false;
    FClient = *AClient;
    // Read when the window would open: another desk may have checked the client out since the
    // client was chosen.
    FVisits = FDModule.GetClientCurrentVisits(AClient->Id);
    if (FVisits.isEmpty()) {
        FMessages.Warning(tr("Клиент не находится в клубе."));
        return false;
    }
    ui->editClient->setText(PersonName(AClient->LastName, AClient->FirstName, AClient->MiddleName));
    // The operator compares the face with the person holding the card.
    ui->viewPhoto->ShowPhoto(FDModule.GetClientPhoto(AClient->Id));
    {
        const QSignalBlocker dateBlocker(ui->dateExit);
        const QSignalBlocker timeBlocker(ui->timeExit);
        const QDateTime now = FDModule.Now();
        ui->dateExit->SetValue(now.date());
        ui->timeExit->setTime(now.time());
    }
    FExitEdited = false;
    ui->memoComment->clear();
    FillTree();
    ui->treeServices->setFocus();
    return exec() == QDialog::Accepted;
}

void TFormClientOut::Save()
{
    FNewServiceList.clear();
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
        reject();
        return;
    }

    // The visit closed is the newest open one, listed first. The fields hold whole minutes, so
    // an exit within the check-in's own minute is kept at the check-in moment.
    const QDateTime inTime = FVisits.first().InTime;
    QDateTime outTime = FExitEdited
                            ? TFrontDesk::Moment(ui->dateExit->Value(), ui->timeExit->time())
                            : FDModule.Now();
    if (FExitEdited && inTime.isValid()
        && outTime < TFrontDesk::Moment(inTime.date(), inTime.time())) {
        FMessages.Warning(
            tr("Время выхода раньше времени входа клиента (%1)").arg(InTimeText(inTime))
            + QChar('\n') + tr("Повторите операцию"));
        reject();
        return;
    }
    if (inTime.isValid() && outTime < inTime)
        outTime = inTime;

    if (!FDModule.StopVisit(&FClient, ui->memoComment->toPlainText(), outTime)) {
        // The window stays open with the ticks, the exit and the comment as they were.
        FMessages.Warning(tr("При регистрирации выхода клиента произошла ошибка!") + QChar('\n')
                          + tr("Повторите операцию") + QChar('\n') + FDModule.LastWriteError());
        return;
    }
    FMessages.Information(tr("Выход клиента зарегистрирован"));
    accept();
}

bool TFormClientOut::WarnOfFutureExit()
{
    if (!FExitEdited)
        return false;
    // The fields hold whole minutes: an exit within the current minute is now, a later one is
    // not known yet.
    const QDateTime now = FDModule.Now();
    if (TFrontDesk::Moment(ui->dateExit->Value(), ui->timeExit->time())
        <= TFrontDesk::Moment(now.date(), now.time()))
        return false;
    FMessages.Warning(tr("Время выхода позже текущего времени (%1)").arg(InTimeText(now))
                      + QChar('\n') + tr("Повторите операцию"));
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
                {service.Name, TDisplayFormat::Money(service.Price), InTimeText(visit.InTime)},
                service.Id, ItemService);
            item->setData(PriceColumn, PriceRole, service.Price.Kopecks());
        }
    }
    FitColumns(tree);
}
