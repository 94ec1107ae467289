#pragma once

#include "TMessageService.h"

#include <QWidget>

#include <memory>

namespace Ui {
class TListWindow;
}
class QAbstractItemModel;
class QAction;
class TGridView;

// The list window of the catalogue and the administration (an MDI child): a top band with a
// button bound to a main-window action and, where the list has it, "Удалить"; below it a
// read-only grid that shows "<Данные не найдены>" while it has no rows.
//
// A list derives from it and
//  - gives the grid its model with SetModel(), usually a TListModel<TRow> whose columns it
//    declares (captions, kinds, widths); every row serves its record's id under
//    TListModelBase::IdRole;
//  - implements RefreshTable(), typically Reload(model, [&] { return FDModule.GetXList(); });
//    the first show calls it, and after every reload the first row is focused;
//  - for deletion calls SetDeleteEnabled(true) and implements DeleteItem(id): "Удалить" asks
//    DeleteQuestion() of the focused row, then calls DeleteItem and RefreshTable;
//  - for editing calls SetEditEnabled(true) and implements EditItem(id): a double click on a row
//    calls it, and it runs the editor and rewrites that one row (TListModel::UpdateRow).
// Database errors of these steps are shown in the error box, and the window goes on.
class TListWindow : public QWidget
{
    Q_OBJECT

public:
    explicit TListWindow(TMessageService &AMessages, QWidget *AParent = nullptr);
    ~TListWindow() override;

    // Reloads the list from the database.
    virtual void RefreshTable() = 0;
    // Binds the band's first button to AAction, whose caption and icon it shows.
    void SetNewAction(QAction *AAction);

    TGridView *Grid() const;
    // The id of the focused row, 0 when no row is focused.
    int FocusedId() const;
    // "Удалить": nothing without a focused row; otherwise asks, and deletes on Yes.
    void DeleteFocused();

protected:
    void showEvent(QShowEvent *AEvent) override;

    TMessageService &Messages() const { return FMessages; }
    // Puts AModel under the grid; the columns of a TListModelBase give their widths.
    void SetModel(QAbstractItemModel *AModel);
    void SetDeleteEnabled(bool AEnabled);
    void SetEditEnabled(bool AEnabled);

    // The confirmation that "Удалить" asks for the row at AIndex.
    virtual QString DeleteQuestion(const QModelIndex &AIndex) const;
    virtual void DeleteItem(int AId);
    virtual void EditItem(int AId);

    // Reads the rows with ARead and, only when that worked, puts them into AModel: a failed
    // read leaves the rows shown.
    template<class TModel, class TRead>
    void Reload(TModel *AModel, TRead ARead)
    {
        decltype(ARead()) rows;
        if (FMessages.Guard([&] { rows = ARead(); }))
            AModel->SetRows(std::move(rows));
    }

private:
    void OnDoubleClicked(const QModelIndex &AIndex);
    void FocusFirstRow();

    std::unique_ptr<Ui::TListWindow> ui;
    TMessageService &FMessages;
    bool FEditEnabled = false;
    bool FShown = false;
};
