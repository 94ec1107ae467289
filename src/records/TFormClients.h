#pragma once

#include "TClientListRow.h"
#include "TRecords.h"
#include "TSqlFilter.h"

#include <QWidget>

#include <memory>

namespace Ui {
class TFormClients;
}
class QAction;
class QMenu;
class TClientListLoader;
class TClientsTableModel;
class TDModule;
class TFormClient;
class TGridExport;
class TMessageService;

// The register of clients, an MDI child: filters, the grid of clients with their visit status,
// and the only place where the operator chooses the current client.
class TFormClients : public QWidget
{
    Q_OBJECT

public:
    TFormClients(TDModule &ADModule, TMessageService &AMessages, TFormClient &AFormClient,
                 QWidget *AParent = nullptr);
    ~TFormClients() override;

    // How many rows a refresh reads itself and shows at once: more than a screen holds.
    static constexpr int FirstScreenRows = 200;

    // Reloads the grid under the kept filter and the visit-status choice shown now. On a
    // database error the grid keeps its rows and the error is shown. The first rows are read and
    // shown at once; the rest of a longer list is read in the background and takes their place
    // when it is all in, with the sorting, grouping and typed text of that moment.
    void RefreshTable();
    // Whether the rest of the list is still being read.
    bool IsLoading() const;
    // Waits for the rows still being read and shows them.
    void WaitForLoad();
    // How many rows a refresh reads before the rest goes to the background; 0 reads them all at
    // once.
    void SetFirstScreenRows(int ARows) { FFirstScreenRows = ARows; }
    // Binds the "Новый клиент" button of the top panel to the main window's action.
    void SetNewClientAction(QAction *AAction);
    // Lists the clients of one visit status (TClientVisitFilter::TChoice), as choosing it in the
    // filter group does; the overview opens the list on "Скоро заканчивается" so.
    void ShowVisitChoice(int AChoice);
    // Puts the grid's cursor on the client's row when it is shown (a card was scanned).
    void ShowClient(int AClientId);

    const TSqlFilter &FilterSQL() const { return FFilterSQL; }
    int SelectedId() const { return FSelectedId; }
    TClientsTableModel *Model() const { return FModel; }
    TClientListLoader *Loader() const { return FLoader.get(); }
    QMenu *ContextMenu() const { return FMenu; }
    // "Экспорт в Excel" of the rows shown (Ctrl+E).
    TGridExport *GridExport() const { return FExport; }
    // The clients of the selected rows, in the order in which the rows were loaded.
    QList<int> SelectedClientIds() const;

signals:
    // CurrentClient was read anew after a click on a row.
    void CurrentClientChanged();
    // The context menu's account windows, for the current client.
    void ClientVisitsRequested();
    void ClientPaymentsRequested();
    void ClientServicesRequested();
    // The pass cards of the selected clients, read anew.
    void ClientCardsRequested(const TClientList &AClients);

protected:
    void showEvent(QShowEvent *AEvent) override;

private:
    void ApplyFilter();
    void ClearFilter();
    // The text that narrows the loaded rows: what the field holds beyond what the last read
    // from the database already applied.
    QString NarrowingText() const;
    void OnCellPressed(const QModelIndex &AIndex, Qt::MouseButton AButton,
                       const QPoint &AGlobalPos);
    void OnDoubleClicked(const QModelIndex &AIndex);
    void ShowDetails();
    // Takes the edited AClient as the current client when it is the current one.
    void TakeEditedCurrentClient(const TClient &AClient);
    void PrintCards();
    void OnLoaded(const TClientListRows &ARows);
    void OnLoadFailed(const QString &AText);
    // Puts the grid's cursor on the row last chosen, or on none while no client is current.
    void FocusChosenRow(bool AScroll);

    std::unique_ptr<Ui::TFormClients> ui;
    TDModule &FDModule;
    TMessageService &FMessages;
    TGridExport *FExport = nullptr;
    TFormClient &FFormClient;
    TClientsTableModel *FModel = nullptr;
    std::unique_ptr<TClientListLoader> FLoader;
    int FFirstScreenRows = FirstScreenRows;
    qsizetype FListSize = 0; // the rows of the last whole list
    // Edits made in place while the rest of the list was read, and a client asked to be shown
    // who was not among the first rows: both apply to the whole list when it comes.
    QList<TClient> FEditedMeanwhile;
    int FShowWhenLoaded = 0;
    QMenu *FMenu = nullptr;
    TSqlFilter FFilterSQL;
    QString FAppliedText; // the text of the last "Фильтр", which FFilterSQL holds
    int FSelectedId = 0;
    bool FShown = false;
    bool FColumnsFitted = false;
};
