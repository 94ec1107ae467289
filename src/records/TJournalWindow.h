#pragma once

#include "TListWindow.h"
#include "TMoney.h"
#include "TSqlFilter.h"

#include <optional>

class QLabel;
class QPushButton;
class TDModule;
class TGroupedGrid;
class TListModelBase;

// A list window of the payments list, the sales journal and the journal of actions: a filter group
// whose "Фильтр" applies every box that is set and whose "Все" empties them, a read-only grid
// refreshed under the filter in force, and under it the number of listed rows and their sum. Each
// window says how its boxes make a filter and how its rows are read.
class TJournalWindow : public TListWindow
{
    Q_OBJECT

public:
    ~TJournalWindow() override;

    // Reads the rows anew under the filter in force and focuses the first one. On a database
    // error the grid keeps its rows and the error is shown.
    void RefreshTable() override;
    const TSqlFilter &FilterSQL() const { return FFilterSQL; }
    // "Записей: N   Сумма: S" of the rows listed now; a window whose rows hold money of several
    // kinds tells the sums apart.
    virtual QString TotalsText() const;

protected:
    TJournalWindow(TDModule &ADModule, TMessageService &AMessages, QWidget *AParent);

    // Binds the parts of the window's form; called once from the window's constructor.
    void SetUpJournal(TGroupedGrid *AGrid, TListModelBase *AModel, QLabel *ATotals,
                      QPushButton *AFilter, QPushButton *AAll);

    // The filter of the boxes as they are; nothing (after a message) when a box holds text that
    // is no value.
    virtual std::optional<TSqlFilter> MakeFilter() = 0;
    // Empties every box of the filter group.
    virtual void ClearBoxes() = 0;
    // Reads the rows under AFilter into the window's model (may throw).
    virtual void ReadRows(const TSqlFilter &AFilter) = 0;
    // The number of rows and the sum of their amounts.
    virtual int RowCount() const = 0;
    virtual TMoney Total() const = 0;

    void showEvent(QShowEvent *AEvent) override;

    TDModule &FDModule;

private:
    void ApplyFilter();
    void ClearFilter();

    QLabel *FTotals = nullptr;
    TSqlFilter FFilterSQL;
    bool FFilterCleared = false;
};
