#include "TColumnFit.h"

#include <QHeaderView>
#include <QLayout>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QTreeView>

#include <algorithm>

namespace {

// The rows the view would show with every branch as it is now, up to ALimit.
int VisibleRows(const QTreeView *AView, const QModelIndex &AParent, int ALimit)
{
    const QAbstractItemModel *model = AView->model();
    int rows = 0;
    for (int i = 0; i < model->rowCount(AParent) && rows < ALimit; ++i) {
        const QModelIndex index = model->index(i, 0, AParent);
        if (AView->isRowHidden(i, AParent))
            continue;
        ++rows;
        if (AView->isExpanded(index))
            rows += VisibleRows(AView, index, ALimit - rows);
    }
    return rows;
}

// The width the columns may take without a horizontal scroll bar.
int AvailableWidth(QTreeView *AView)
{
    // A window not shown yet has its size but its layout has not placed the view.
    if (QWidget *window = AView->window(); window->layout() && !window->isVisible())
        window->layout()->activate();
    int width = AView->contentsRect().width();
    const int rowHeight = AView->sizeHintForRow(0) > 0 ? AView->sizeHintForRow(0) : 0;
    const int header = AView->isHeaderHidden() ? 0 : AView->header()->sizeHint().height();
    const int limit = AView->contentsRect().height();
    if (AView->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn
        || (AView->verticalScrollBarPolicy() == Qt::ScrollBarAsNeeded && rowHeight > 0
            && header + rowHeight * VisibleRows(AView, AView->rootIndex(), limit) > limit))
        width -= AView->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr,
                                             AView->verticalScrollBar());
    return width;
}

} // namespace

void FitColumns(QTreeView *AView, const QList<int> &AMinimumWidths)
{
    if (!AView->model())
        return;
    QHeaderView *header = AView->header();
    QList<int> columns;
    QList<int> widths;
    for (int column = 0; column < header->count(); ++column) {
        if (header->isSectionHidden(column))
            continue;
        // QTreeView's sizeHintForColumn is protected; called as the item view's it is public.
        const QAbstractItemView *view = AView;
        int width = std::max(view->sizeHintForColumn(column), header->sectionSizeHint(column));
        if (column < AMinimumWidths.size())
            width = std::max(width, AMinimumWidths.at(column));
        columns << column;
        widths << width;
    }
    if (columns.isEmpty())
        return;

    int available = AvailableWidth(AView);
    int total = 0;
    for (const int width : std::as_const(widths))
        total += width;
    if (available > 0 && total > available) {
        // Share the width: the narrowest columns keep what they need while it is no more than
        // an even share of what is left; the others split the rest evenly.
        QList<int> order(widths.size());
        for (int i = 0; i < order.size(); ++i)
            order[i] = i;
        std::sort(order.begin(), order.end(),
                  [&widths](int A, int B) { return widths.at(A) < widths.at(B); });
        int left = available;
        for (int n = 0; n < order.size(); ++n) {
            const int share = left / int(order.size() - n);
            const int i = order.at(n);
            if (widths.at(i) > share) {
                // This and every wider column take an even share.
                const int rest = int(order.size() - n);
                for (int m = n; m < order.size(); ++m)
                    widths[order.at(m)] = left / rest + (m - n < left % rest ? 1 : 0);
                break;
            }
            left -= widths.at(i);
        }
    }
    for (int i = 0; i < columns.size(); ++i)
        header->resizeSection(columns.at(i), widths.at(i));
}

void FitColumnsOnOpen(QTreeView *AView, const QList<int> &AMinimumWidths,
                      const std::function<void()> &AAfterFit)
{
    const auto fit = [AView, AMinimumWidths, AAfterFit] {
        FitColumns(AView, AMinimumWidths);
        if (AAfterFit)
            AAfterFit();
    };
    fit();
    QTimer::singleShot(0, AView, fit);
}
