#pragma once

#include "TMessageService.h"
#include "TWriteFailure.h"

#include <QWidget>

#include <memory>

namespace Ui {
class TListWindow;
}
class QAbstractButton;
class QAbstractItemModel;
class QAction;
class QModelIndex;
class TGridExport;
class TGridView;

// Every list window of the catalogue and the administration (an MDI child): a read-only grid
// over a table model that shows "<Данные не найдены>" while it has no rows, read at the first
// show and after every change, with a top band above it.
//
// A list derives from it and
//  - either takes the standard form (UseStandardForm: a band with a button for the main
//    window's "new" action and "Удалить", the grid below) or binds the grid of its own form
//    (SetUpGrid);
//  - gives the grid a model, usually a TListModel<TRow> or another TRecordTableModel whose
//    columns are declared once; every row serves its record's Id under TListModelBase::IdRole;
//  - implements RefreshTable(), typically Reload(model, [&] { return FDModule.GetXList(); }):
//    a failed read keeps the rows shown; after a read the row of IndexToFocus() is focused, and
//    the first time the columns are fitted to their content; from then on they are fitted again
//    whenever the grid changes its width or a row's texts change;
//  - for deletion implements DeleteItem(id) and calls DeleteRow (the standard form's "Удалить"
//    does it for the focused row): it asks DeleteQuestion() first and reloads once the record
//    was deleted; a delete that the database refused leaves the row and shows why;
//  - for editing calls SetEditEnabled(true) and implements EditItem(id): a double click on a row
//    calls it, and it runs the editor and rewrites that one row.
// Every list exports what its grid shows through "Экспорт в Excel" (Ctrl+E).
// Database errors of these steps are shown in the error box, and the window goes on.
class TListWindow : public QWidget
{
    Q_OBJECT

public:
    ~TListWindow() override;

    // Reloads the list from the database.
    virtual void RefreshTable() = 0;
    // Binds the standard band's first button to AAction, whose caption and icon it shows.
    void SetNewAction(QAction *AAction);

    TGridView *Grid() const { return FGrid; }
    // "Экспорт в Excel" of the grid (Ctrl+E), named after the window's title.
    TGridExport *GridExport() const { return FExport; }
    // The Id of the focused row, 0 when no row is focused.
    int FocusedId() const;
    // "Удалить" of the focused row: nothing without one; otherwise asks, and deletes on Yes.
    void DeleteFocused();

protected:
    explicit TListWindow(TMessageService &AMessages, QWidget *AParent = nullptr);

    void showEvent(QShowEvent *AEvent) override;
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;

    TMessageService &Messages() const { return FMessages; }
    // The standard form, its grid showing AModel (AMinimumWidths as for SetUpGrid).
    void UseStandardForm(QAbstractItemModel *AModel, const QList<int> &AMinimumWidths = {});
    // The grid of the window's own form, which already shows its model. AMinimumWidths are the
    // least widths of the columns; by default those a TListModelBase under the grid declares.
    void SetUpGrid(TGridView *AGrid, const QList<int> &AMinimumWidths = {});
    void SetDeleteEnabled(bool AEnabled);
    void SetEditEnabled(bool AEnabled);

    // The confirmation that "Удалить" asks for the row at AIndex.
    virtual QString DeleteQuestion(const QModelIndex &AIndex) const;
    // Deletes the record AId: an empty failure when it was deleted, else why not.
    virtual TWriteFailure DeleteItem(int AId);
    virtual void EditItem(int AId);
    // Asks DeleteQuestion for the row at AIndex and deletes its record on Yes.
    void DeleteRow(const QModelIndex &AIndex);
    // The row of the grid focused after a read (none when invalid); the first by default.
    virtual QModelIndex IndexToFocus() const;

    // Reads the rows with ARead and, only when that worked, puts them into AModel and focuses;
    // false when the read failed (the rows shown stay).
    template<class TModel, class TRead> bool Reload(TModel *AModel, TRead ARead)
    {
        decltype(ARead()) rows;
        if (!FMessages.Guard([&] { rows = ARead(); }))
            return false;
        AModel->SetRows(std::move(rows));
        RowsRead();
        return true;
    }
    // After the rows were put into the model: focuses IndexToFocus(); the first time, fits the
    // columns to their content.
    void RowsRead();

private:
    void OnDoubleClicked(const QModelIndex &AIndex);
    // Fits the columns again to the grid's width and content, once they were fitted first.
    void RefitColumns();

    std::unique_ptr<Ui::TListWindow> ui; // the standard form, when the list takes it
    TMessageService &FMessages;
    TGridView *FGrid = nullptr;
    TGridExport *FExport = nullptr;
    QList<int> FMinimumWidths;
    bool FEditEnabled = false;
    bool FShown = false;
    bool FColumnsFitted = false;
};
