/*
 * Enters a freeze of a client's memberships: a first day, a count of days and a last day kept in
 * step, and a reason. It previews each entitlement's end moved on by the days. Each date or
 * day-count edit first syncs the other field, then FillTree rebuilds the preview. FSyncing stops
 * the handlers and the preview from reacting to values set from code. Save stores the freeze
 * through the data module, asking once more when the yearly limit is passed.
 */
#include "TFormFreeze.h"

#include "ui_TFormFreeze.h"

#include "TColumnFit.h"
#include "TDModule.h"
#include "TDateBox.h"
#include "TDisplayFormat.h"
#include "TEditorFields.h"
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
    // A typed day counts once the operator leaves its box (or picks it in the calendar): the
    // digits typed so far may already read as another date.
    TEditorFields::SetUpDateField(ui->editFirstDay);
    TEditorFields::SetUpDateField(ui->editLastDay);
    connect(ui->editFirstDay, &QLineEdit::editingFinished, this, [this] {
        DaysChanged();
        FillTree();
    });
    connect(ui->editDays, &QSpinBox::valueChanged, this, [this] {
        DaysChanged();
        FillTree();
    });
    connect(ui->editLastDay, &QLineEdit::editingFinished, this, [this] {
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
        // While the defaults go in, FSyncing keeps the spin box signal from syncing and refilling;
        // FillTree then runs once below. The defaults agree: 14 days from today end on today + 13.
        const QScopedValueRollback<bool> syncing(FSyncing, true);
        ui->editFirstDay->SetMinimum(today);
        ui->editFirstDay->SetValue(today);
        ui->editDays->setValue(14);
        ui->editLastDay->SetMinimum(today);
        ui->editLastDay->SetValue(today.addDays(13));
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
    const QDate first = ui->editFirstDay->Value();
    if (!first.isValid())
        return;
    const QScopedValueRollback<bool> syncing(FSyncing, true);
    // The last day can be no earlier than the first; with first 01.03 and 14 days, the last day
    // becomes 14.03.
    ui->editLastDay->SetMinimum(first);
    ui->editLastDay->SetValue(first.addDays(ui->editDays->value() - 1));
}

void TFormFreeze::LastDayChanged()
{
    if (FSyncing)
        return;
    const QDate first = ui->editFirstDay->Value();
    const QDate last = ui->editLastDay->Value();
    if (!first.isValid() || !last.isValid())
        return;
    const QScopedValueRollback<bool> syncing(FSyncing, true);
    // Both days count: 01.03 to 14.03 are 13 days apart, so 14. Setting the spin box fires its
    // handler, which returns under FSyncing; the editingFinished handler then fills the tree.
    ui->editDays->setValue(int(first.daysTo(last)) + 1);
}

void TFormFreeze::FillTree()
{
    // There is nothing to preview before Execute has set the client, or while the fields are being
    // synced.
    if (FSyncing || FClient.Id == 0)
        return;
    QTreeWidget *tree = ui->treeEntitlements;
    tree->clear();
    const int days = ui->editDays->value();
    const QDate first = ui->editFirstDay->Value();
    if (!first.isValid()) {
        FitColumns(tree);
        return;
    }
    FMessages.Guard([&] {
        for (const TFreezeEntitlement &item :
             FDModule.GetFreezableEntitlements(FClient.Id, first)) {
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
    if (!TEditorFields::CheckDates({ui->editFirstDay, ui->editLastDay}, FMessages))
        return;
    const QDate first = ui->editFirstDay->Value();
    const QDate last = ui->editLastDay->Value();
    const QString reason = ui->editReason->text().trimmed();
    // FreezeClient returns the new freeze id, 0 when it was refused.
    int id = FDModule.FreezeClient(FClient.Id, first, last, reason);
    // Beyond the yearly limit an administrator freezes only once more asked.
    if (id == 0 && FDModule.LastFreezeOverLimit()
        && FMessages.Confirm(FDModule.LastWriteError() + QChar('\n')
                             + tr("Заморозить сверх предела?")))
        id = FDModule.FreezeClient(FClient.Id, first, last, reason, true);
    if (id == 0) {
        // A limit refusal gets no failure message, since its reason was already shown in the
        // confirmation; either way the window stays open.
        if (!FDModule.LastFreezeOverLimit())
            FMessages.WriteFailed(tr("Заморозка не сохранена."), FDModule.LastWriteFailure());
        return;
    }
    FMessages.Information(FrozenUntilText(last));
    accept();
}
