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
    QList<int> content; // what header and cells need
    QList<int> cells;   // what the cells alone need
    QList<int> wanted;  // that, or the minimum width when it is more
    QList<bool> givesWay;
    for (int column = 0; column < header->count(); ++column) {
        if (header->isSectionHidden(column))
            continue;
        // QTreeView's sizeHintForColumn is protected; called as the item view's it is public.
        const QAbstractItemView *view = AView;
        const int cellWidth = view->sizeHintForColumn(column);
        const int width = std::max(cellWidth, header->sectionSizeHint(column));
        columns << column;
        content << width;
        cells << cellWidth;
        wanted << std::max(width, column < AMinimumWidths.size() ? AMinimumWidths.at(column) : 0);
        givesWay << AView->model()->headerData(column, Qt::Horizontal, GivesWayRole).toBool();
    }
    if (columns.isEmpty())
        return;

    const auto sum = [](const QList<int> &AWidths) {
        int total = 0;
        for (const int width : AWidths)
            total += width;
        return total;
    };
    // Takes AExcess from the columns in proportion to what each of them can give.
    const auto give = [](QList<int> &AWidths, const QList<int> &ACanGive, int AExcess) {
        qint64 can = 0;
        for (const int width : ACanGive)
            can += width;
        if (can <= 0)
            return;
        int given = 0;
        for (int i = 0; i < AWidths.size(); ++i) {
            const int part = int(qint64(ACanGive.at(i)) * AExcess / can);
            AWidths[i] -= part;
            given += part;
        }
        // What rounding left over comes from the first columns that can still give.
        for (int i = 0; i < AWidths.size() && given < AExcess; ++i) {
            const int part = int(std::min<qint64>(AExcess - given, ACanGive.at(i) > 0 ? 1 : 0));
            AWidths[i] -= part;
            given += part;
        }
    };

    const int available = AvailableWidth(AView);
    QList<int> widths = wanted;
    if (available > 0 && sum(widths) > available) {
        // First the minimum widths give up what they add to the content.
        QList<int> extra;
        for (int i = 0; i < widths.size(); ++i)
            extra << wanted.at(i) - content.at(i);
        give(widths, extra, std::min(sum(widths) - available, sum(extra)));
    }
    if (available > 0 && sum(widths) > available) {
        // Then the comments, down to their captions.
        QList<int> spare;
        for (int i = 0; i < widths.size(); ++i) {
            const int floor = std::min(widths.at(i), header->sectionSizeHint(columns.at(i)));
            spare << (givesWay.at(i) ? widths.at(i) - floor : 0);
        }
        give(widths, spare, std::min(sum(widths) - available, sum(spare)));
    }
    if (available > 0 && sum(widths) > available) {
        // Then the captions wider than their cells (the dates, times and numbers under long
        // headers), down to their cells: a caption cut short still tells its column, a cut
        // value does not.
        QList<int> spare;
        for (int i = 0; i < widths.size(); ++i)
            spare << std::max(0, widths.at(i) - std::max(cells.at(i), 1));
        give(widths, spare, std::min(sum(widths) - available, sum(spare)));
    }
    if (available > 0 && sum(widths) > available) {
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
