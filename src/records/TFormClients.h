#pragma once

#include "TRecords.h"
#include "TSqlFilter.h"

#include <QWidget>

#include <memory>

namespace Ui {
class TFormClients;
}
class QAction;
class QMenu;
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

    // Reloads the grid under the kept filter and the visit-status choice shown now. On a
    // database error the grid keeps its rows and the error is shown.
    void RefreshTable();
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
    void PrintCards();

    std::unique_ptr<Ui::TFormClients> ui;
    TDModule &FDModule;
    TMessageService &FMessages;
    TGridExport *FExport = nullptr;
    TFormClient &FFormClient;
    TClientsTableModel *FModel = nullptr;
    QMenu *FMenu = nullptr;
    TSqlFilter FFilterSQL;
    QString FAppliedText; // the text of the last "Фильтр", which FFilterSQL holds
    int FSelectedId = 0;
    bool FShown = false;
    bool FColumnsFitted = false;
};
