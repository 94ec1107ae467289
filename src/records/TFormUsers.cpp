/*
 * Lists the operators in a grouped grid over TUsersTableModel, which gets role names from the data
 * module through a callback. RefreshTable rereads the whole list through TListWindow's Reload. A
 * left press on a row records its source position in FSelectedId and, in the action cell of a
 * deletable row, starts TListWindow's deletion, which uses DeleteQuestion and DeleteItem. A new
 * operator reloads the whole table, while an edit rewrites only the edited row.
 */
#include "TFormUsers.h"

#include "ui_TFormUsers.h"

#include "TDModule.h"
#include "TFormUser.h"
#include "TGridView.h"
#include "TGroupedGrid.h"
#include "TUsersTableModel.h"

#include <QIcon>

TFormUsers::TFormUsers(TDModule &ADModule, TMessageService &AMessages, TFormUser &AFormUser,
                       QWidget *AParent)
    : TListWindow(AMessages, AParent)
    , ui(std::make_unique<Ui::TFormUsers>())
    , FDModule(ADModule)
    , FFormUser(AFormUser)
    , FModel(new TUsersTableModel([this](int ARole) { return FDModule.GetRoleName(ARole); }, this))
{
    ui->setupUi(this);
    ui->buttonUserNew->setIcon(QIcon::fromTheme(QStringLiteral("contact-new")));

    TGroupedGrid *grid = ui->gridUsers;
    grid->SetSortRole(TUsersTableModel::SortRole);
    grid->SetSourceModel(FModel);
    TGridView *view = grid->View();
    // The raw role code stays hidden; the role name column shows it as text.
    view->setColumnHidden(TUsersTableModel::ColRole, true);
    SetUpGrid(view, FModel->ColumnWidths());
    SetEditEnabled(true);

    connect(ui->buttonUserNew, &QToolButton::clicked, this, &TFormUsers::NewUser);
    connect(view, &TGridView::CellPressed, this,
            [this](const QModelIndex &AIndex, Qt::MouseButton AButton, const QPoint &) {
                if (AButton == Qt::LeftButton)
                    OnCellPressed(AIndex);
            });
}

TFormUsers::~TFormUsers() = default;

void TFormUsers::RefreshTable()
{
    Reload(FModel, [this] { return FDModule.GetUserList(false); });
}

QModelIndex TFormUsers::IndexToFocus() const
{
    // FSelectedId is a row position in the model, not an operator Id; after a reload with fewer
    // rows it may be out of range, and then nothing is focused.
    if (FSelectedId < 0 || FSelectedId >= FModel->rowCount())
        return {};
    // The grid shows a sorted, grouped proxy, so the model row is mapped to the view's index.
    return ui->gridUsers->FromSource(FModel->index(FSelectedId, 0));
}

void TFormUsers::NewUser()
{
    Messages().Guard([&] {
        // Only a saved new operator rereads the list.
        if (FFormUser.Execute(0))
            RefreshTable();
    });
}

void TFormUsers::OnCellPressed(const QModelIndex &AIndex)
{
    const QModelIndex source = ui->gridUsers->ToSource(AIndex);
    if (!source.isValid())
        return; // a group row names no operator
    FSelectedId = source.row();
    // CanDelete is false for the signed-in operator's own row, whose action cell is empty.
    if (source.column() == TUsersTableModel::ColAction && FModel->CanDelete(source.row()))
        DeleteRow(AIndex);
}

QString TFormUsers::DeleteQuestion(const QModelIndex &AIndex) const
{
    // The view index is mapped back to a model row before the name is read.
    const int row = ui->gridUsers->ToSource(AIndex).row();
    return tr("Вы хотите удалить пользователя ") + QChar('"') + FModel->NameText(row) + QChar('"')
           + QChar('?');
}

TWriteFailure TFormUsers::DeleteItem(int AId)
{
    TUser user = FDModule.GetUserById(AId);
    // An operator already gone is reported as RecordGone without a delete call.
    if (user.Id == 0)
        return TWriteFailure::Refused(TWriteFailure::TReason::RecordGone,
                                      TWriteFailure::GoneText(TWriteFailure::TRecord::Operator));
    return FDModule.DeleteUser(&user) ? TWriteFailure() : FDModule.LastWriteFailure();
}

void TFormUsers::EditItem(int AId)
{
    if (!FFormUser.Execute(AId))
        return;
    // The row is reread so it shows the values as stored; an operator that has vanished leaves the
    // row as it was.
    const TUser user = FDModule.GetUserById(AId);
    if (user.Id == 0)
        return;
    // FindRow may give a position out of range, which UpdateRow ignores.
    FModel->UpdateRow(FModel->FindRow(AId), user);
}
