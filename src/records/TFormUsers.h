#pragma once

#include <QWidget>

#include <functional>
#include <memory>

namespace Ui {
class TFormUsers;
}
class QModelIndex;
class TDModule;
class TFormUser;
class TMessageService;
class TUsersTableModel;

// The operators, an MDI child for the administrator: every operator not deleted, a new one from
// the top band, deletion from a row's "Удалить" cell, editing by a double click.
class TFormUsers : public QWidget
{
    Q_OBJECT

public:
    TFormUsers(TDModule &ADModule, TMessageService &AMessages, TFormUser &AFormUser,
               QWidget *AParent = nullptr);
    ~TFormUsers() override;

    // Reads the operators anew and focuses the row at FSelectedId again. On a database error the
    // grid keeps its rows and the error is shown.
    void RefreshTable();
    TUsersTableModel *Model() const { return FModel; }
    int SelectedId() const { return FSelectedId; }

protected:
    void showEvent(QShowEvent *AEvent) override;

private:
    void NewUser();
    void OnCellPressed(const QModelIndex &AIndex);
    void OnDoubleClicked(const QModelIndex &AIndex);
    // Runs AWork; a database error is shown in the error box and the window goes on.
    bool Guarded(const std::function<void()> &AWork);

    std::unique_ptr<Ui::TFormUsers> ui;
    TDModule &FDModule;
    TMessageService &FMessages;
    TFormUser &FFormUser;
    TUsersTableModel *FModel = nullptr;
    int FSelectedId = 0; // the position of the row last clicked
    bool FShown = false;
};
