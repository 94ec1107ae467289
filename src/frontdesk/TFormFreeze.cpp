#include "TFormFreeze.h"

#include "ui_TFormFreeze.h"

#include "TColumnFit.h"
#include "TDModule.h"
#include "TDisplayFormat.h"
#include "TFrontDesk.h"
#include "TMessageService.h"

#include <QScopedValueRollback>

TFormFreeze::TFormFreeze(TDModule &ADModule, TMessageService &AMessages, QWidget *AParent)
    : QDialog(AParent)
    , ui(std::make_unique<Ui::TFormFreeze>())
    , FDModule(ADModule)
    , FMessages(AMessages)
{
    ui->setupUi(this);
    for (QWidget *panel : {ui->panelTop, ui->panelBottom})
        TFrontDesk::PaintPanel(panel);
    ui->treeEntitlements->header()->setSectionsMovable(false);
    ui->editReason->setMaxLength(250);
    connect(ui->editFirstDay, &QDateEdit::dateChanged, this, [this] {
        DaysChanged();
        FillTree();
    });
    connect(ui->editDays, &QSpinBox::valueChanged, this, [this] {
        DaysChanged();
        FillTree();
    });
    connect(ui->editLastDay, &QDateEdit::dateChanged, this, [this] {
        LastDayChanged();
        FillTree();
    });
    connect(ui->buttonClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->buttonSave, &QPushButton::clicked, this, &TFormFreeze::Save);
}

TFormFreeze::~TFormFreeze() = default;

bool TFormFreeze::Execute(PClient AClient)
{
    if (!AClient || AClient->Id == 0)
        return false;
    FClient = *AClient;
    ui->editClient->setText(PersonName(AClient->LastName, AClient->FirstName, AClient->MiddleName));
    const QDate today = FDModule.Now().date();
    {
        const QScopedValueRollback<bool> syncing(FSyncing, true);
        ui->editFirstDay->setMinimumDate(today);
        ui->editFirstDay->setDate(today);
        ui->editDays->setValue(14);
        ui->editLastDay->setMinimumDate(today);
        ui->editLastDay->setDate(today.addDays(13));
        ui->editReason->clear();
    }
    FillTree();
    ui->editReason->setFocus();
    return exec() == QDialog::Accepted;
}

void TFormFreeze::DaysChanged()
{
    if (FSyncing)
        return;
    const QScopedValueRollback<bool> syncing(FSyncing, true);
    ui->editLastDay->setMinimumDate(ui->editFirstDay->date());
    ui->editLastDay->setDate(ui->editFirstDay->date().addDays(ui->editDays->value() - 1));
}

void TFormFreeze::LastDayChanged()
{
    if (FSyncing)
        return;
    const QScopedValueRollback<bool> syncing(FSyncing, true);
    ui->editDays->setValue(int(ui->editFirstDay->date().daysTo(ui->editLastDay->date())) + 1);
}

void TFormFreeze::FillTree()
{
    if (FSyncing || FClient.Id == 0)
        return;
    QTreeWidget *tree = ui->treeEntitlements;
    tree->clear();
    const int days = ui->editDays->value();
    FMessages.Guard([&] {
        for (const TFreezeEntitlement &item :
             FDModule.GetFreezableEntitlements(FClient.Id, ui->editFirstDay->date())) {
            auto *row = new QTreeWidgetItem(
                tree, {item.Name, TDisplayFormat::DateTime(item.StopTime),
                       TDisplayFormat::DateTime(item.StopTime.addDays(days))});
            row->setData(0, Qt::UserRole, item.ClientLinkId);
        }
    });
    FitColumns(tree);
}

void TFormFreeze::Save()
{
    const QDate first = ui->editFirstDay->date();
    const QDate last = ui->editLastDay->date();
    const QString reason = ui->editReason->text().trimmed();
    int id = FDModule.FreezeClient(FClient.Id, first, last, reason);
    // Beyond the yearly limit an administrator freezes only once more asked.
    if (id == 0 && FDModule.LastFreezeOverLimit()
        && FMessages.Confirm(FDModule.LastWriteError() + QChar('\n')
                             + tr("Заморозить сверх предела?")))
        id = FDModule.FreezeClient(FClient.Id, first, last, reason, true);
    if (id == 0) {
        if (!FDModule.LastFreezeOverLimit())
            FMessages.WriteFailed(tr("Заморозка не сохранена."), FDModule.LastWriteFailure());
        return;
    }
    FMessages.Information(FrozenUntilText(last));
    accept();
}
