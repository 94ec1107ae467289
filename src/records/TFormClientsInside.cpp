/*
 * Lists the visits of clients who are inside now, shows how many distinct clients that is, and on
 * a double click makes the visit's client the current client. RefreshTable remembers the focused
 * visit before the rows are replaced, and IndexToFocus later finds that same visit again by its
 * Id.
 */
#include "TFormClientsInside.h"

#include "ui_TFormClientsInside.h"

#include "TClientsInsideTableModel.h"
#include "TDModule.h"
#include "TGridView.h"

#include <QSet>

TFormClientsInside::TFormClientsInside(TDModule &ADModule, TMessageService &AMessages,
                                       QWidget *AParent)
    : TListWindow(AMessages, AParent)
    , ui(std::make_unique<Ui::TFormClientsInside>())
    , FDModule(ADModule)
    , FModel(new TClientsInsideTableModel([this] { return FDModule.Now(); }, this))
{
    ui->setupUi(this);
    ui->gridInside->setModel(FModel);
    SetUpGrid(ui->gridInside);
    SetEditEnabled(true);
}

TFormClientsInside::~TFormClientsInside() = default;

void TFormClientsInside::RefreshTable()
{
    // This is saved before Reload replaces the rows, because afterwards the old focused row is
    // gone.
    FFocusedVisit = FocusedId();
    // When Reload returns false the count label also keeps its previous text.
    if (!Reload(FModel, [this] { return FDModule.GetClientsInside(); }))
        return;
    // A set counts each client once: two open visits of client 12 add only 1 to the count.
    QSet<int> clients;
    for (const TClientInside &row : FModel->Rows())
        clients.insert(row.ClientId);
    ui->labelCount->setText(QStringLiteral("В клубе: %1").arg(clients.size()));
}

QModelIndex TFormClientsInside::IndexToFocus() const
{
    // FindRow gives a negative row when the visit is no longer inside; the focus then gets an
    // invalid index.
    const int row = FModel->FindRow(FFocusedVisit);
    return row >= 0 ? FModel->index(row, 0) : QModelIndex();
}

void TFormClientsInside::EditItem(int AVisitId)
{
    const int row = FModel->FindRow(AVisitId);
    // A visit that is missing from the model leaves CurrentClient unchanged, and no signal is
    // sent.
    if (row < 0)
        return;
    CurrentClient = FDModule.GetClientById(FModel->Row(row).ClientId);
    emit CurrentClientChanged();
}
