#include "TJournalWindow.h"

#include "TCellText.h"
#include "TDModule.h"
#include "TGridView.h"
#include "TGroupedGrid.h"
#include "TMessageService.h"

#include <QLabel>
#include <QPushButton>

#include <exception>

TJournalWindow::TJournalWindow(TDModule &ADModule, TMessageService &AMessages, QWidget *AParent)
    : QWidget(AParent)
    , FDModule(ADModule)
    , FMessages(AMessages)
{}

TJournalWindow::~TJournalWindow() = default;

void TJournalWindow::SetUpJournal(TGroupedGrid *AGrid, QLabel *ATotals, QPushButton *AFilter,
                                  QPushButton *AAll)
{
    FGrid = AGrid;
    FTotals = ATotals;
    // Called from the window's constructor, so the boxes of the window itself are emptied.
    ClearBoxes();
    connect(AFilter, &QPushButton::clicked, this, &TJournalWindow::ApplyFilter);
    connect(AAll, &QPushButton::clicked, this, &TJournalWindow::ClearFilter);
}

void TJournalWindow::showEvent(QShowEvent *AEvent)
{
    QWidget::showEvent(AEvent);
    if (FShown)
        return;
    FShown = true;
    FFilterSQL = {};
    ClearBoxes();
    RefreshTable();
}

void TJournalWindow::ApplyFilter()
{
    const std::optional<TSqlFilter> filter = MakeFilter();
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
    try {
        ReadRows(FFilterSQL);
    } catch (const std::exception &e) {
        FMessages.Error(QString::fromUtf8(e.what()));
        return;
    }
    if (FGrid) {
        TGridView *view = FGrid->View();
        const QModelIndex first = view->model()->index(0, 0);
        view->setCurrentIndex(first);
        if (first.isValid())
            view->scrollTo(first);
    }
    if (FTotals)
        FTotals->setText(TotalsText());
}

QString TJournalWindow::TotalsText() const
{
    return tr("Записей: %1   Сумма: %2").arg(RowCount()).arg(TCellText::Money(Total()));
}
