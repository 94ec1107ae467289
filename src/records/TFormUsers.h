#pragma once

#include "TListWindow.h"

#include <memory>

namespace Ui {
class TFormUsers;
}
class TDModule;
class TFormUser;
class TUsersTableModel;

// The operators, an MDI child for the administrator: every operator not deleted, a new one from
// the top band, deletion from a row's "Удалить" cell, editing by a double click.
class TFormUsers : public TListWindow
{
    Q_OBJECT

public:
    TFormUsers(TDModule &ADModule, TMessageService &AMessages, TFormUser &AFormUser,
               QWidget *AParent = nullptr);
    ~TFormUsers() override;

    // Reads the operators anew and focuses the row at SelectedId() again. On a database error
    // the grid keeps its rows and the error is shown.
    void RefreshTable() override;
    TUsersTableModel *Model() const { return FModel; }
    int SelectedId() const { return FSelectedId; }

protected:
    QModelIndex IndexToFocus() const override;
    QString DeleteQuestion(const QModelIndex &AIndex) const override;
    TWriteFailure DeleteItem(int AId) override;
    // Edits the operator and rewrites its row; the row keeps its place.
    void EditItem(int AId) override;

private:
    void NewUser();
    void OnCellPressed(const QModelIndex &AIndex);

    std::unique_ptr<Ui::TFormUsers> ui;
    TDModule &FDModule;
    TFormUser &FFormUser;
    TUsersTableModel *FModel = nullptr;
    int FSelectedId = 0; // the position of the row last clicked
};
