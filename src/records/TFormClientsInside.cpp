#include "TFormClientsInside.h"

#include "ui_TFormClientsInside.h"

#include "TClientsInsideTableModel.h"
#include "TColumnFit.h"
#include "TDModule.h"
#include "TGridView.h"
#include "TMessageService.h"

#include <QSet>

#include <exception>

TFormClientsInside::TFormClientsInside(TDModule &ADModule, TMessageService &AMessages,
                                       QWidget *AParent)
    : QWidget(AParent)
    , ui(std::make_unique<Ui::TFormClientsInside>())
    , FDModule(ADModule)
    , FMessages(AMessages)
    , FModel(new TClientsInsideTableModel(this))
{
    ui->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    ui->gridInside->setModel(FModel);
    ui->gridInside->SetEmptyText(QStringLiteral("<Данные не найдены>"));
    connect(ui->gridInside, &QAbstractItemView::doubleClicked, this,
            &TFormClientsInside::OnDoubleClicked);
}

TFormClientsInside::~TFormClientsInside() = default;

void TFormClientsInside::showEvent(QShowEvent *AEvent)
{
    QWidget::showEvent(AEvent);
    if (FShown)
        return;
    FShown = true;
    RefreshTable();
}

void TFormClientsInside::RefreshTable()
{
    TClientInsideList rows;
    if (!FMessages.Guard([&] { rows = FDModule.GetClientsInside(); }))
        return;
    QSet<int> clients;
    for (const TClientInside &row : std::as_const(rows))
        clients.insert(row.ClientId);
    FModel->SetRows(std::move(rows), FDModule.Now());
    ui->labelCount->setText(QStringLiteral("В клубе: %1").arg(clients.size()));
    if (!FColumnsFitted && FModel->rowCount() > 0) {
        FColumnsFitted = true;
        FitColumns(ui->gridInside);
    }
}

void TFormClientsInside::OnDoubleClicked(const QModelIndex &AIndex)
{
    if (!AIndex.isValid())
        return;
    const int clientId = FModel->Rows().at(AIndex.row()).ClientId;
    if (FMessages.Guard([&] { CurrentClient = FDModule.GetClientById(clientId); }))
        emit CurrentClientChanged();
}
