#include "TFormUsers.h"

#include "ui_TFormUsers.h"

#include "TDModule.h"
#include "TFormUser.h"
#include "TGridView.h"
#include "TGroupedGrid.h"
#include "TMessageService.h"
#include "TUsersTableModel.h"

#include <QHeaderView>
#include <QIcon>

#include <exception>

TFormUsers::TFormUsers(TDModule &ADModule, TMessageService &AMessages, TFormUser &AFormUser,
                       QWidget *AParent)
    : QWidget(AParent)
    , ui(std::make_unique<Ui::TFormUsers>())
    , FDModule(ADModule)
    , FMessages(AMessages)
    , FFormUser(AFormUser)
    , FModel(new TUsersTableModel([this](int ARole) { return FDModule.GetRoleName(ARole); }, this))
{
    ui->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    ui->buttonUserNew->setIcon(QIcon::fromTheme(QStringLiteral("contact-new")));

    TGroupedGrid *grid = ui->gridUsers;
    grid->SetSortRole(TUsersTableModel::SortRole);
    grid->SetSourceModel(FModel);
    TGridView *view = grid->View();
    view->setColumnHidden(TUsersTableModel::ColRole, true);
    view->header()->resizeSection(TUsersTableModel::ColName, 242);
    view->header()->resizeSection(TUsersTableModel::ColIsActive, 62);
    view->header()->resizeSection(TUsersTableModel::ColLastLogin, 150);
    view->header()->resizeSection(TUsersTableModel::ColAction, 115);

    connect(ui->buttonUserNew, &QToolButton::clicked, this, &TFormUsers::NewUser);
    connect(view, &TGridView::CellPressed, this,
            [this](const QModelIndex &AIndex, Qt::MouseButton AButton, const QPoint &) {
                if (AButton == Qt::LeftButton)
                    OnCellPressed(AIndex);
            });
    connect(view, &QAbstractItemView::doubleClicked, this, &TFormUsers::OnDoubleClicked);
}

TFormUsers::~TFormUsers() = default;

void TFormUsers::showEvent(QShowEvent *AEvent)
{
    QWidget::showEvent(AEvent);
    if (FShown)
        return;
    FShown = true;
    FSelectedId = 0;
    RefreshTable();
}

bool TFormUsers::Guarded(const std::function<void()> &AWork)
{
    try {
        AWork();
        return true;
    } catch (const std::exception &e) {
        FMessages.Error(QString::fromUtf8(e.what()));
        return false;
    }
}

void TFormUsers::RefreshTable()
{
    TUserList users;
    if (!Guarded([&] { users = FDModule.GetUserList(false); }))
        return;
    FModel->SetRows(std::move(users));
    if (FSelectedId >= 0 && FSelectedId < FModel->rowCount()) {
        TGridView *view = ui->gridUsers->View();
        const QModelIndex index = ui->gridUsers->FromSource(FModel->index(FSelectedId, 0));
        view->setCurrentIndex(index);
        view->scrollTo(index);
    }
}

void TFormUsers::NewUser()
{
    Guarded([&] {
        if (FFormUser.Execute(0))
            RefreshTable();
    });
}

void TFormUsers::OnCellPressed(const QModelIndex &AIndex)
{
    const QModelIndex source = ui->gridUsers->ToSource(AIndex);
    if (!source.isValid())
        return; // a group row names no operator
    const int row = source.row();
    FSelectedId = row;
    if (source.column() != TUsersTableModel::ColAction || !FModel->CanDelete(row))
        return;
    const QString question = tr("Вы хотите удалить пользователя ") + QChar('"')
                             + FModel->NameText(row) + QChar('"') + QChar('?');
    if (!FMessages.Confirm(question))
        return;
    const int userId = FModel->Rows().at(row).Id;
    Guarded([&] {
        TUser user = FDModule.GetUserById(userId);
        if (user.Id == 0)
            return;
        if (!FDModule.DeleteUser(&user)) {
            FMessages.Warning(FDModule.LastUserError());
            return;
        }
        RefreshTable();
    });
}

void TFormUsers::OnDoubleClicked(const QModelIndex &AIndex)
{
    const QModelIndex source = ui->gridUsers->ToSource(AIndex);
    if (!source.isValid())
        return;
    const int userId = FModel->Rows().at(source.row()).Id;
    Guarded([&] {
        if (!FFormUser.Execute(userId))
            return;
        const TUser user = FDModule.GetUserById(userId);
        if (user.Id == 0)
            return;
        FModel->UpdateRow(FModel->FindRow(userId), user);
    });
}
