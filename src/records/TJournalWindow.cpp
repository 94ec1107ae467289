/*
 * Base class for the filtered journal windows. SetUpJournal wires the grid, the model, the totals
 * label and the two filter buttons. ApplyFilter checks the date boxes, asks the subclass for a
 * filter, keeps it in FFilterSQL and refreshes; ClearFilter drops the filter and empties the
 * boxes. RefreshTable reads rows through the subclass's ReadRows under the message guard, then
 * updates the totals label. The first show of the window resets the filter once.
 */
#include "TJournalWindow.h"

#include "TDModule.h"
#include "TDateBox.h"
#include "TDisplayFormat.h"
#include "TEnterApplies.h"
#include "TGridView.h"
#include "TGroupedGrid.h"
#include "TRecordTableModel.h"

#include <QLabel>
#include <QPushButton>

TJournalWindow::TJournalWindow(TDModule &ADModule, TMessageService &AMessages, QWidget *AParent)
    : TListWindow(AMessages, AParent)
    , FDModule(ADModule)
{}

TJournalWindow::~TJournalWindow() = default;

void TJournalWindow::SetUpJournal(TGroupedGrid *AGrid, TListModelBase *AModel, QLabel *ATotals,
                                  QPushButton *AFilter, QPushButton *AAll)
{
    FTotals = ATotals;
    AGrid->SetSortRole(TListModelBase::SortRole);
    AGrid->SetSourceModel(AModel);
    SetUpGrid(AGrid->View(), AModel->ColumnWidths());
    // Called from the window's constructor, so the boxes of the window itself are emptied.
    ClearBoxes();
    connect(AFilter, &QPushButton::clicked, this, &TJournalWindow::ApplyFilter);
    connect(AAll, &QPushButton::clicked, this, &TJournalWindow::ClearFilter);
    // Enter in a box of the filter group filters as "Фильтр" does.
    TEnterApplies::Install(AFilter->parentWidget(), [this] { ApplyFilter(); });
}

void TJournalWindow::showEvent(QShowEvent *AEvent)
{
    // The first show starts without a filter.
    if (!FFilterCleared) {
        // Later shows keep whatever filter the operator applied.
        FFilterCleared = true;
        FFilterSQL = {};
        ClearBoxes();
    }
    TListWindow::showEvent(AEvent);
}

void TJournalWindow::ApplyFilter()
{
    // An unreadable date in any date box of the window stops here, before any filter is built.
    if (!TDateBox::CheckReadable(findChildren<TDateBox *>(), Messages()))
        return;
    const std::optional<TSqlFilter> filter = MakeFilter();
    // MakeFilter has already told the operator; the filter in force and the rows stay as they
    // were.
    if (!filter)
        return;
    FFilterSQL = *filter;
    RefreshTable();
}

void TJournalWindow::ClearFilter()
{
    FFilterSQL = {};
    ClearBoxes();
    RefreshTable();
}

void TJournalWindow::RefreshTable()
{
    // When the guard reports a failure, RowsRead and the totals are skipped, so the grid and the
    // label keep their old content.
    if (!Messages().Guard([&] { ReadRows(FFilterSQL); }))
        return;
    RowsRead();
    // FTotals stays null until SetUpJournal sets it, and may be passed as null.
    if (FTotals)
        FTotals->setText(TotalsText());
}

QString TJournalWindow::TotalsText() const
{
    // RowCount and Total come from the subclass; a subclass may override this text.
    return tr("Записей: %1   Сумма: %2").arg(RowCount()).arg(TDisplayFormat::Money(Total()));
}
