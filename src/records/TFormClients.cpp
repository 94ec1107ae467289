#include "TFormClients.h"

#include "ui_TFormClients.h"

#include "TClientFilter.h"
#include "TClientListLoader.h"
#include "TClientsTableModel.h"
#include "TColumnFit.h"
#include "TDModule.h"
#include "TDisplayFormat.h"
#include "TFormClient.h"
#include "TGridExport.h"
#include "TGridView.h"
#include "TGroupedGrid.h"
#include "TMessageService.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QMenu>
#include <QScrollBar>

#include <algorithm>
#include <utility>

TFormClients::TFormClients(TDModule &ADModule, TMessageService &AMessages, TFormClient &AFormClient,
                           QWidget *AParent)
    : QWidget(AParent)
    , ui(std::make_unique<Ui::TFormClients>())
    , FDModule(ADModule)
    , FMessages(AMessages)
    , FFormClient(AFormClient)
    , FModel(new TClientsTableModel(this))
    , FLoader(std::make_unique<TClientListLoader>())
{
    ui->setupUi(this);
    TDisplayFormat::NameFieldsByLabels(this);
    setAttribute(Qt::WA_DeleteOnClose);

    TGroupedGrid *grid = ui->gridClients;
    grid->SetSortRole(TClientsTableModel::SortRole);
    grid->SetSourceModel(FModel);
    TGridView *view = grid->View();
    view->setColumnHidden(TClientsTableModel::ColLastEntryTime, true);
    view->setColumnHidden(TClientsTableModel::ColStatus, true);
    // Several rows can be chosen to print their pass cards at once; a click still makes the
    // clicked client current.
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    FExport = new TGridExport(this, view, FMessages);
    // The workbook takes the whole list, not the first rows of one still being read.
    FExport->SetBeforeExport([this] { WaitForLoad(); });
    connect(FLoader.get(), &TClientListLoader::Loaded, this, &TFormClients::OnLoaded);
    connect(FLoader.get(), &TClientListLoader::Failed, this, &TFormClients::OnLoadFailed);

    FMenu = new QMenu(this);
    FMenu->setObjectName(QStringLiteral("menuClient"));
    FMenu->addAction(ui->actionDetails);
    FMenu->addAction(ui->actionVisits);
    FMenu->addAction(ui->actionPayments);
    FMenu->addAction(ui->actionServices);
    FMenu->addSeparator();
    FMenu->addAction(ui->actionPrintCards);

    connect(ui->buttonFilter, &QPushButton::clicked, this, &TFormClients::ApplyFilter);
    // Enter in the text field applies the filter, as "Фильтр" does. Typing narrows the rows
    // already loaded at once.
    connect(ui->editText, &QLineEdit::returnPressed, this, &TFormClients::ApplyFilter);
    connect(ui->editText, &QLineEdit::textEdited, this,
            [this] { FModel->SetSearchText(NarrowingText()); });
    connect(ui->buttonAll, &QPushButton::clicked, this, &TFormClients::ClearFilter);
    connect(view, &TGridView::CellPressed, this, &TFormClients::OnCellPressed);
    connect(view, &QAbstractItemView::doubleClicked, this, &TFormClients::OnDoubleClicked);
    connect(ui->actionDetails, &QAction::triggered, this, &TFormClients::ShowDetails);
    connect(ui->actionVisits, &QAction::triggered, this, [this] {
        if (CurrentClient.Id > 0)
            emit ClientVisitsRequested();
    });
    connect(ui->actionPayments, &QAction::triggered, this, [this] {
        if (CurrentClient.Id > 0)
            emit ClientPaymentsRequested();
    });
    connect(ui->actionServices, &QAction::triggered, this, [this] {
        if (CurrentClient.Id > 0)
            emit ClientServicesRequested();
    });
    connect(ui->actionPrintCards, &QAction::triggered, this, &TFormClients::PrintCards);
}

TFormClients::~TFormClients() = default;

void TFormClients::SetNewClientAction(QAction *AAction)
{
    ui->buttonClientNew->setDefaultAction(AAction);
}

void TFormClients::showEvent(QShowEvent *AEvent)
{
    QWidget::showEvent(AEvent);
    if (FShown)
        return;
    FShown = true;
    // The visit-status list starts with nothing chosen, which counts as "all".
    FFilterSQL = {};
    FAppliedText.clear();
    ui->editText->clear();
    ui->comboActivity->setCurrentIndex(TClientFilter::AllClients);
    ui->comboVisits->setCurrentIndex(-1);
    FSelectedId = 0;
    RefreshTable();
}

QString TFormClients::NarrowingText() const
{
    const QString text = ui->editText->text();
    return text == FAppliedText ? QString() : text;
}

void TFormClients::ApplyFilter()
{
    FFilterSQL = TClientFilter::Make(ui->editText->text(), ui->comboActivity->currentIndex());
    FAppliedText = ui->editText->text();
    RefreshTable();
}

void TFormClients::ShowVisitChoice(int AChoice)
{
    ui->comboVisits->setCurrentIndex(AChoice);
    RefreshTable();
}

void TFormClients::ClearFilter()
{
    FFilterSQL = {};
    FAppliedText.clear();
    ui->editText->clear();
    ui->comboActivity->setCurrentIndex(0);
    ui->comboVisits->setCurrentIndex(0);
    RefreshTable();
}

void TFormClients::RefreshTable()
{
    const TSqlFilter filter
        = FFilterSQL.And(TClientVisitFilter::Make(ui->comboVisits->currentIndex(), FDModule.Now()));
    TClientListSlice slice;
    slice.First = FFirstScreenRows;
    TClientListRows rows;
    // Read before the grid is touched, so a failed read leaves the rows shown (and a read of the
    // rest of them still under way goes on).
    if (!FMessages.Guard(
            [&] { rows = FDModule.GetClientListWithVisits(false, filter, {}, slice); }))
        return;
    FLoader->Cancel();
    FEditedMeanwhile.clear();
    FShowWhenLoaded = 0;
    const bool whole = FFirstScreenRows <= 0 || rows.size() < FFirstScreenRows;
    if (whole)
        FListSize = rows.size();
    // The rows shown until now are let go of in the background.
    TClientListRows shown = FModel->Rows();
    FModel->SetRows(std::move(rows), FDModule.Now().date(), NarrowingText());
    FLoader->Dispose(std::move(shown));
    TGridView *view = ui->gridClients->View();
    if (!FColumnsFitted) {
        FColumnsFitted = true;
        FitColumnsOnOpen(view, {}, [view] {
            // The tick box of "Активен" and the one letter of "Пол" keep their own widths.
            view->header()->resizeSection(TClientsTableModel::ColGender, 32);
            view->header()->resizeSection(TClientsTableModel::ColIsActive, 62);
        });
    }
    FocusChosenRow(true);
    if (!whole)
        FLoader->Start(FDModule.FullDBFileName(), filter, FListSize);
    ui->labelLoading->setVisible(!whole);
}

bool TFormClients::IsLoading() const
{
    return FLoader->IsLoading();
}

void TFormClients::WaitForLoad()
{
    if (!FLoader->IsLoading())
        return;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    FLoader->Wait();
    QGuiApplication::restoreOverrideCursor();
}

void TFormClients::FocusChosenRow(bool AScroll)
{
    TGridView *view = ui->gridClients->View();
    // While no client is current, no row looks chosen.
    if (CurrentClient.Id <= 0) {
        view->selectionModel()->clearSelection();
        view->selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::Clear);
        return;
    }
    const int shown = FModel->ShownRow(FSelectedId);
    if (shown >= 0) {
        const QModelIndex index = ui->gridClients->FromSource(FModel->index(shown, 0));
        view->setCurrentIndex(index);
        if (AScroll)
            view->scrollTo(index);
    }
}

void TFormClients::OnLoaded(const TClientListRows &ARows)
{
    TGridView *view = ui->gridClients->View();
    // What the operator did while the rest was read stays: the row chosen and the rows selected,
    // the row at the top of the grid, the edits made in place. The sorting, the grouping and the
    // typed text apply to the whole list as it takes the place of the first rows.
    const TClientListRows &first = FModel->Rows();
    const int chosenId
        = FSelectedId >= 0 && FSelectedId < first.size() ? first.at(FSelectedId).Id : 0;
    const QList<int> selected = SelectedClientIds();
    const bool scrolled = view->verticalScrollBar()->value() > 0;
    const QModelIndex top = ui->gridClients->ToSource(view->indexAt(QPoint(0, 0)));
    const int topId = top.isValid() ? FModel->Row(top.row()).Id : 0;

    FModel->SetRows(ARows, FDModule.Now().date(), NarrowingText());
    FListSize = ARows.size();
    for (const TClient &client : std::as_const(FEditedMeanwhile))
        FModel->UpdateClient(client);
    FEditedMeanwhile.clear();
    const int chosen = chosenId > 0 ? FModel->FindLoadedRow(chosenId) : -1;
    if (chosen >= 0)
        FSelectedId = chosen;
    FocusChosenRow(false);
    for (const int id : std::as_const(selected)) {
        const int row = FModel->FindRow(id);
        if (row >= 0 && id != chosenId)
            view->selectionModel()->select(ui->gridClients->FromSource(FModel->index(row, 0)),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    const int topRow = scrolled && topId > 0 ? FModel->FindRow(topId) : -1;
    if (topRow >= 0)
        view->scrollTo(ui->gridClients->FromSource(FModel->index(topRow, 0)),
                       QAbstractItemView::PositionAtTop);
    else if (view->currentIndex().isValid())
        view->scrollTo(view->currentIndex());
    if (FShowWhenLoaded > 0)
        ShowClient(std::exchange(FShowWhenLoaded, 0));
    ui->labelLoading->hide();
}

void TFormClients::OnLoadFailed(const QString &AText)
{
    ui->labelLoading->hide();
    FEditedMeanwhile.clear();
    FShowWhenLoaded = 0;
    FMessages.Error(AText);
}

void TFormClients::ShowClient(int AClientId)
{
    const int row = FModel->FindRow(AClientId);
    if (row < 0) {
        // Not among the first rows: shown once the whole list is in.
        if (IsLoading())
            FShowWhenLoaded = AClientId;
        return;
    }
    FShowWhenLoaded = 0;
    FSelectedId = FModel->LoadedRow(row);
    TGridView *view = ui->gridClients->View();
    const QModelIndex index = ui->gridClients->FromSource(FModel->index(row, 0));
    view->setCurrentIndex(index);
    view->scrollTo(index);
}

void TFormClients::OnCellPressed(const QModelIndex &AIndex, Qt::MouseButton AButton,
                                 const QPoint &AGlobalPos)
{
    const QModelIndex source = ui->gridClients->ToSource(AIndex);
    if (!source.isValid())
        return; // a group row names no client
    const int clientId = FModel->Row(source.row()).Id;
    if (!FMessages.Guard([&] { CurrentClient = FDModule.GetClientById(clientId); }))
        return;
    FSelectedId = FModel->LoadedRow(source.row());
    emit CurrentClientChanged();
    if (AButton == Qt::RightButton && CurrentClient.Id > 0)
        FMenu->popup(AGlobalPos);
}

void TFormClients::OnDoubleClicked(const QModelIndex &AIndex)
{
    const QModelIndex source = ui->gridClients->ToSource(AIndex);
    if (!source.isValid())
        return;
    const int clientId = FModel->Row(source.row()).Id;
    FMessages.Guard([&] {
        if (!FFormClient.Execute(clientId))
            return;
        const TClient client = FDModule.GetClientById(clientId);
        if (client.Id == 0)
            return;
        FModel->UpdateRow(FModel->FindRow(clientId), client);
        if (IsLoading())
            FEditedMeanwhile << client;
        TakeEditedCurrentClient(client);
    });
}

void TFormClients::ShowDetails()
{
    if (CurrentClient.Id <= 0)
        return;
    // The row is not updated afterwards: the list shows what the last refresh read.
    FMessages.Guard([&] {
        const int clientId = CurrentClient.Id;
        if (FFormClient.Execute(clientId))
            TakeEditedCurrentClient(FDModule.GetClientById(clientId));
    });
}

void TFormClients::TakeEditedCurrentClient(const TClient &AClient)
{
    // The client box of the main window and the dialogs read the current client: an edit of
    // that client must reach them, or they go on with the old name.
    if (AClient.Id == 0 || AClient.Id != CurrentClient.Id)
        return;
    CurrentClient = AClient;
    emit CurrentClientChanged();
}

QList<int> TFormClients::SelectedClientIds() const
{
    QList<int> rows;
    for (const QModelIndex &index : ui->gridClients->View()->selectionModel()->selectedRows()) {
        const QModelIndex source = ui->gridClients->ToSource(index);
        if (source.isValid()) // a group row names no client
            rows << source.row();
    }
    std::sort(rows.begin(), rows.end());
    QList<int> ids;
    for (const int row : std::as_const(rows))
        ids << FModel->Row(row).Id;
    return ids;
}

void TFormClients::PrintCards()
{
    QList<int> ids = SelectedClientIds();
    if (ids.isEmpty() && CurrentClient.Id > 0)
        ids << CurrentClient.Id;
    TClientList clients;
    // Read anew: a client deleted since the list was loaded gets no card.
    if (!FMessages.Guard([&] {
            for (const int id : std::as_const(ids)) {
                const TClient client = FDModule.GetClientById(id);
                if (client.Id > 0)
                    clients << client;
            }
        }))
        return;
    if (clients.isEmpty()) {
        FMessages.Warning(QStringLiteral("Клиент не выбран!"));
        return;
    }
    emit ClientCardsRequested(clients);
}
