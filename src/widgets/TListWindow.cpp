/*
 * Implements the base list window: UseStandardForm or SetUpGrid binds the grid, records its
 * minimum widths, creates the Excel export once and watches the grid for resizes and for changes
 * to its model's data. The first show calls RefreshTable, whose Reload hands the rows to RowsRead;
 * that fits the columns the first time and focuses IndexToFocus() after every read. From then on,
 * resizes and dataChanged refit the columns through RefitColumns. Deleting and editing read the
 * row's Id from column 0 under TListModelBase::IdRole and run DeleteItem or EditItem inside
 * FMessages.Guard.
 */
#include "TListWindow.h"

#include "ui_TListWindow.h"

#include "TColumnFit.h"
#include "TDisplayFormat.h"
#include "TGridExport.h"
#include "TGridView.h"
#include "TMessageService.h"
#include "TRecordTableModel.h"

#include <QAction>
#include <QHeaderView>

TListWindow::TListWindow(TMessageService &AMessages, QWidget *AParent)
    : QWidget(AParent)
    , FMessages(AMessages)
{
    setAttribute(Qt::WA_DeleteOnClose);
}

TListWindow::~TListWindow() = default;

void TListWindow::UseStandardForm(QAbstractItemModel *AModel, const QList<int> &AMinimumWidths)
{
    // The ui exists only for the standard form, so SetNewAction and SetDeleteEnabled do nothing in
    // lists that bind a grid of their own.
    ui = std::make_unique<Ui::TListWindow>();
    ui->setupUi(this);
    // These lists keep the order they were read in; they are neither sorted nor grouped.
    ui->gridList->setSortingEnabled(false);
    // The model must be set before SetUpGrid, which reads AGrid->model() for the declared widths
    // and to connect dataChanged.
    ui->gridList->setModel(AModel);
    // Hidden until a list calls SetDeleteEnabled(true).
    ui->buttonDelete->hide();
    connect(ui->buttonDelete, &QPushButton::clicked, this, &TListWindow::DeleteFocused);
    SetUpGrid(ui->gridList, AMinimumWidths);
}

void TListWindow::SetUpGrid(TGridView *AGrid, const QList<int> &AMinimumWidths)
{
    FGrid = AGrid;
    FMinimumWidths = AMinimumWidths;
    // The export is created only on the first call, so a second SetUpGrid keeps the existing one.
    if (!FExport)
        FExport = new TGridExport(this, AGrid, FMessages);
    const auto *list = qobject_cast<const TListModelBase *>(AGrid->model());
    // Explicit widths win; declared widths are used only when none were given and the model is a
    // TListModelBase; otherwise no column is resized.
    if (FMinimumWidths.isEmpty() && list)
        FMinimumWidths = list->ColumnWidths();
    // Until the rows are read and the columns fitted, each column has at least its width.
    for (int i = 0; i < FMinimumWidths.size(); ++i) {
        // Entries of 0 or less leave their column alone: {60, 0, 120} resizes only columns 0 and
        // 2.
        if (FMinimumWidths.at(i) > 0)
            AGrid->header()->resizeSection(i, FMinimumWidths.at(i));
    }
    connect(AGrid, &QAbstractItemView::doubleClicked, this, &TListWindow::OnDoubleClicked);
    // Once fitted, the columns follow the grid's width and an edited row's texts.
    AGrid->installEventFilter(this);
    // Only the model present now is followed; a model set on the grid later gets no refit on
    // edits.
    if (AGrid->model())
        connect(AGrid->model(), &QAbstractItemModel::dataChanged, this, &TListWindow::RefitColumns);
}

void TListWindow::RefitColumns()
{
    // Before the first RowsRead the flag is false, so resizes during the initial layout do not fit
    // columns that have no rows yet.
    if (FGrid && FColumnsFitted)
        FitColumns(FGrid, FMinimumWidths);
}

bool TListWindow::eventFilter(QObject *AWatched, QEvent *AEvent)
{
    if (AWatched == FGrid && AEvent->type() == QEvent::Resize)
        RefitColumns();
    // The event is passed on, never swallowed, so the grid still handles its own resize.
    return QWidget::eventFilter(AWatched, AEvent);
}

void TListWindow::SetNewAction(QAction *AAction)
{
    if (ui)
        ui->buttonNew->setDefaultAction(AAction);
}

void TListWindow::SetDeleteEnabled(bool AEnabled)
{
    if (ui)
        ui->buttonDelete->setVisible(AEnabled);
}

void TListWindow::SetEditEnabled(bool AEnabled)
{
    FEditEnabled = AEnabled;
    // A double click edits; it does not also open or close a tree row.
    if (FGrid)
        FGrid->setExpandsOnDoubleClick(!AEnabled);
}

void TListWindow::showEvent(QShowEvent *AEvent)
{
    QWidget::showEvent(AEvent);
    // Only the first show reads the rows; later shows keep what is loaded.
    if (FShown)
        return;
    FShown = true;
    TDisplayFormat::NameFieldsByLabels(this);
    RefreshTable();
}

int TListWindow::FocusedId() const
{
    const QModelIndex index = FGrid ? FGrid->currentIndex() : QModelIndex();
    // The Id always comes from column 0, whichever cell is current; a row without an Id also gives
    // 0.
    return index.isValid() ? index.siblingAtColumn(0).data(TListModelBase::IdRole).toInt() : 0;
}

QString TListWindow::DeleteQuestion(const QModelIndex &) const
{
    return tr("Вы хотите удалить выбранный элемент?");
}

TWriteFailure TListWindow::DeleteItem(int)
{
    // By default a delete is refused with a Constraint reason, so a list that shows "Удалить"
    // without overriding this gets that message.
    return TWriteFailure::Refused(TWriteFailure::TReason::Constraint,
                                  tr("Записи этого списка не удаляются."));
}

void TListWindow::EditItem(int) {}

QModelIndex TListWindow::IndexToFocus() const
{
    const QAbstractItemModel *model = FGrid ? FGrid->model() : nullptr;
    // On an empty model index(0, 0) is invalid, so RowsRead focuses nothing.
    return model ? model->index(0, 0) : QModelIndex();
}

void TListWindow::DeleteFocused()
{
    if (FGrid)
        DeleteRow(FGrid->currentIndex());
}

void TListWindow::DeleteRow(const QModelIndex &AIndex)
{
    if (!AIndex.isValid())
        return;
    const int id = AIndex.siblingAtColumn(0).data(TListModelBase::IdRole).toInt();
    if (!FMessages.Confirm(DeleteQuestion(AIndex)))
        return;
    TWriteFailure failure;
    // When Guard reports failure, neither a reload nor a failure message follows.
    if (!FMessages.Guard([&] { failure = DeleteItem(id); }))
        return;
    // An empty failure means the record is gone, so reloading drops its row; otherwise the row
    // stays.
    if (failure.IsEmpty())
        RefreshTable();
    else
        FMessages.WriteFailed(tr("Запись не удалена."), failure);
}

void TListWindow::OnDoubleClicked(const QModelIndex &AIndex)
{
    // Without SetEditEnabled(true) a double click is ignored here.
    if (!FEditEnabled || !AIndex.isValid())
        return;
    const int id = AIndex.siblingAtColumn(0).data(TListModelBase::IdRole).toInt();
    FMessages.Guard([&] { EditItem(id); });
}

void TListWindow::RowsRead()
{
    if (!FGrid)
        return;
    // Fitting to content happens once; later widths come from RefitColumns, which needs this flag.
    if (!FColumnsFitted) {
        FColumnsFitted = true;
        FitColumnsOnOpen(FGrid, FMinimumWidths);
    }
    // Focus is set after every read, not only the first.
    const QModelIndex index = IndexToFocus();
    if (!index.isValid())
        return;
    FGrid->setCurrentIndex(index);
    FGrid->scrollTo(index);
}
