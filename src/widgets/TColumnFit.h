#pragma once

#include <QList>

class QTreeView;

// Sizes the visible columns of AView to their header and cells when a window opens. A column
// is never narrower than its width in AMinimumWidths (the width a window's layout asks for;
// 0 or missing: none). When the columns together are wider than the view, they share its
// width: narrow columns keep their content width and the wide ones split the rest, so no
// horizontal scroll bar is needed.
void FitColumns(QTreeView *AView, const QList<int> &AMinimumWidths = {});
