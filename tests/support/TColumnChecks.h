#pragma once

#include <QAbstractItemView>
#include <QHeaderView>
#include <QString>
#include <QTreeView>

#include <algorithm>

// The first visible column of AView too narrow for its caption or its cells, as
// "column N: WIDTH < NEEDED"; empty when every visible column shows them whole.
inline QString NarrowColumn(const QTreeView *AView)
{
    const QAbstractItemView *view = AView;
    for (int column = 0; column < AView->header()->count(); ++column) {
        if (AView->isColumnHidden(column))
            continue;
        const int needed
            = std::max(view->sizeHintForColumn(column), AView->header()->sectionSizeHint(column));
        if (AView->columnWidth(column) < needed)
            return QStringLiteral("column %1: %2 < %3")
                .arg(column)
                .arg(AView->columnWidth(column))
                .arg(needed);
    }
    return {};
}
