/*
 * Stacks a grouping panel over a grid, both showing one TGroupingProxyModel parented to this
 * widget and placed over a caller's table model. A group dragged back onto the header is removed
 * from the proxy. The tree decoration shows only while some group exists. After each proxy reset
 * the group rows are spanned again.
 */
#include "TGroupedGrid.h"

#include "TGridHeader.h"
#include "TGridView.h"
#include "TGroupingPanel.h"
#include "TGroupingProxyModel.h"

#include <QVBoxLayout>

TGroupedGrid::TGroupedGrid(QWidget *AParent)
    : QWidget(AParent)
    , FProxy(new TGroupingProxyModel(this))
    , FPanel(new TGroupingPanel(this))
    , FView(new TGridView(this))
{
    FPanel->setObjectName(QStringLiteral("panelGrouping"));
    FView->setObjectName(QStringLiteral("gridView"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(FPanel);
    layout->addWidget(FView, 1);

    FPanel->SetModel(FProxy);
    FView->setModel(FProxy);
    connect(FView->GridHeader(), &TGridHeader::GroupDroppedBack, FProxy,
            &TGroupingProxyModel::RemoveGroupColumn);
    connect(FProxy, &TGroupingProxyModel::GroupColumnsChanged, this,
            &TGroupedGrid::OnGroupsChanged);
    // Every proxy reset replaces all rows, so spans are set again on the new group rows.
    connect(FProxy, &QAbstractItemModel::modelReset, this, [this] {
        if (!FProxy->GroupColumns().isEmpty())
            SpanGroupRows({});
    });
}

void TGroupedGrid::SetSourceModel(QAbstractItemModel *AModel)
{
    FProxy->SetSourceModel(AModel);
}

void TGroupedGrid::SetSortRole(int ARole)
{
    FProxy->SetSortRole(ARole);
}

QModelIndex TGroupedGrid::FromSource(const QModelIndex &ASource) const
{
    return FProxy->MapFromSource(ASource);
}

QModelIndex TGroupedGrid::ToSource(const QModelIndex &AIndex) const
{
    return FProxy->MapToSource(AIndex);
}

void TGroupedGrid::OnGroupsChanged()
{
    FView->setRootIsDecorated(!FProxy->GroupColumns().isEmpty());
}

void TGroupedGrid::SpanGroupRows(const QModelIndex &AParent)
{
    const int rows = FProxy->rowCount(AParent);
    for (int row = 0; row < rows; ++row) {
        const QModelIndex index = FProxy->index(row, 0, AParent);
        if (!FProxy->IsGroupRow(index))
            return; // the rows of one parent are all groups or all table rows
        // Spanning from column 0 gives a group caption such as "City: Oslo (12)" the full row
        // width. The recursion then does the same for each nested level.
        FView->setFirstColumnSpanned(row, AParent, true);
        SpanGroupRows(index);
    }
}
