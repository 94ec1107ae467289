/*
 * Turns QTreeWidget into a read-only, single-selection tree whose column 0 carries the check boxes
 * and whose last two columns show each row's id and kind as text. The same id and kind are kept as
 * item data on column 0, where Id and Kind read them. Changes in column 0 are passed on as
 * CheckChanged, and AddRow blocks signals so that filling rows does not emit it.
 */
#include "TCheckTreeList.h"

#include <QHeaderView>

namespace {

// Roles above Qt::UserRole keep the id and kind apart from column 0's display and check-state
// data.
constexpr int IdRole = Qt::UserRole + 1;
constexpr int KindRole = Qt::UserRole + 2;

} // namespace

TCheckTreeList::TCheckTreeList(QWidget *AParent)
    : QTreeWidget(AParent)
{
    header()->setSectionsMovable(false);
    header()->setStretchLastSection(false);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setAllColumnsShowFocus(true);
    setSortingEnabled(false);
    // itemChanged fires for any column; only changes in column 0, the check-box column, are passed
    // on.
    connect(this, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *AItem, int AColumn) {
        if (AColumn == 0)
            emit CheckChanged(AItem);
    });
}

void TCheckTreeList::SetColumns(const QStringList &ACaptions)
{
    QStringList captions;
    // Captions {Name, Price} give five columns: an empty check-box column, Name, Price, ID and an
    // unnamed kind column. IdColumn (3) and KindColumn (4) rely on this layout.
    captions << QString() << ACaptions << QStringLiteral("ID") << QString();
    setColumnCount(int(captions.size()));
    setHeaderLabels(captions);
}

void TCheckTreeList::SetKeyColumnsVisible(bool AVisible)
{
    setColumnHidden(IdColumn(), !AVisible);
    setColumnHidden(KindColumn(), !AVisible);
}

QTreeWidgetItem *TCheckTreeList::AddRow(QTreeWidgetItem *AParent, const QStringList &ACells,
                                        int AId, int AKind, bool ACheckable)
{
    // Filling a row is no change of its check box.
    const QSignalBlocker blocker(this);
    // The new item is owned by its parent item, or by the tree itself for a top-level row.
    auto *item = AParent ? new QTreeWidgetItem(AParent) : new QTreeWidgetItem(this);
    item->setFlags(ACheckable ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable
                              : Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    // Cells fill columns 1 onward; cells beyond the visible columns are dropped instead of
    // overwriting the ID column.
    for (int i = 0; i < ACells.size() && i + 1 < IdColumn(); ++i)
        item->setText(i + 1, ACells.at(i));
    item->setText(IdColumn(), QString::number(AId));
    item->setText(KindColumn(), QString::number(AKind));
    item->setData(0, IdRole, AId);
    item->setData(0, KindRole, AKind);
    if (ACheckable)
        item->setCheckState(0, Qt::Unchecked);
    return item;
}

int TCheckTreeList::Id(const QTreeWidgetItem *AItem)
{
    // A null item reads as 0, the same as a row added with id 0.
    return AItem ? AItem->data(0, IdRole).toInt() : 0;
}

int TCheckTreeList::Kind(const QTreeWidgetItem *AItem)
{
    return AItem ? AItem->data(0, KindRole).toInt() : 0;
}

bool TCheckTreeList::IsChecked(const QTreeWidgetItem *AItem)
{
    return AItem && AItem->checkState(0) == Qt::Checked;
}

QList<int> TCheckTreeList::CheckedTopLevelRows() const
{
    QList<int> rows;
    for (int i = 0; i < topLevelItemCount(); ++i)
        if (IsChecked(topLevelItem(i)))
            rows << i;
    return rows;
}
