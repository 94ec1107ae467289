#include "TListWindow.h"

#include "ui_TListWindow.h"

#include "TGridView.h"
#include "TListModel.h"
#include "TMessageService.h"

#include <QAction>
#include <QHeaderView>


TListWindow::TListWindow(TMessageService &AMessages, QWidget *AParent)
    : QWidget(AParent)
    , ui(std::make_unique<Ui::TListWindow>())
    , FMessages(AMessages)
{
    ui->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    // These lists keep the order they were read in; they are neither sorted nor grouped.
    ui->gridList->setSortingEnabled(false);
    ui->buttonDelete->hide();
    connect(ui->buttonDelete, &QPushButton::clicked, this, &TListWindow::DeleteFocused);
    connect(ui->gridList, &QAbstractItemView::doubleClicked, this, &TListWindow::OnDoubleClicked);
}

TListWindow::~TListWindow() = default;

void TListWindow::SetNewAction(QAction *AAction)
{
    ui->buttonNew->setDefaultAction(AAction);
}

TGridView *TListWindow::Grid() const
{
    return ui->gridList;
}

void TListWindow::SetModel(QAbstractItemModel *AModel)
{
    ui->gridList->setModel(AModel);
    connect(AModel, &QAbstractItemModel::modelReset, this, &TListWindow::FocusFirstRow);
    if (const auto *list = qobject_cast<TListModelBase *>(AModel)) {
        for (int i = 0; i < list->Columns().size(); ++i) {
            if (list->Columns().at(i).Width > 0)
                ui->gridList->header()->resizeSection(i, list->Columns().at(i).Width);
        }
    }
}

void TListWindow::SetDeleteEnabled(bool AEnabled)
{
    ui->buttonDelete->setVisible(AEnabled);
}

void TListWindow::SetEditEnabled(bool AEnabled)
{
    FEditEnabled = AEnabled;
    // A double click edits; it does not also open or close a tree row.
    ui->gridList->setExpandsOnDoubleClick(!AEnabled);
}

void TListWindow::showEvent(QShowEvent *AEvent)
{
    QWidget::showEvent(AEvent);
    if (FShown)
        return;
    FShown = true;
    RefreshTable();
}

int TListWindow::FocusedId() const
{
    const QModelIndex index = ui->gridList->currentIndex();
    return index.isValid() ? index.siblingAtColumn(0).data(TListModelBase::IdRole).toInt() : 0;
}

QString TListWindow::DeleteQuestion(const QModelIndex &) const
{
    return tr("Вы хотите удалить выбранный элемент?");
}

void TListWindow::DeleteItem(int) {}

void TListWindow::EditItem(int) {}

void TListWindow::DeleteFocused()
{
    const QModelIndex index = ui->gridList->currentIndex();
    if (!index.isValid())
        return;
    const int id = FocusedId();
    if (!FMessages.Confirm(DeleteQuestion(index)))
        return;
    if (FMessages.Guard([&] { DeleteItem(id); }))
        RefreshTable();
}

void TListWindow::OnDoubleClicked(const QModelIndex &AIndex)
{
    if (!FEditEnabled || !AIndex.isValid())
        return;
    const int id = AIndex.siblingAtColumn(0).data(TListModelBase::IdRole).toInt();
    FMessages.Guard([&] { EditItem(id); });
}

void TListWindow::FocusFirstRow()
{
    QAbstractItemModel *model = ui->gridList->model();
    if (model && model->rowCount() > 0)
        ui->gridList->setCurrentIndex(model->index(0, 0));
}
