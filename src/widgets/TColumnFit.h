#pragma once

#include <QList>

#include <functional>

class QTreeView;

// Sizes the visible columns of AView to their header and cells when a window opens. A column
// is never narrower than its width in AMinimumWidths (the width a window's layout asks for;
// 0 or missing: none). When the columns together are wider than the view, they share its
// width: narrow columns keep their content width and the wide ones split the rest, so no
// horizontal scroll bar is needed.
void FitColumns(QTreeView *AView, const QList<int> &AMinimumWidths = {});

// FitColumns for the first rows of a window that is being opened: fits now, and again once the
// window has been laid out to its size (one opened maximized in the main window's work area
// gets its size only after its first show, when its first rows are read). AAfterFit, when set,
// runs after each fit.
void FitColumnsOnOpen(QTreeView *AView, const QList<int> &AMinimumWidths = {},
                      const std::function<void()> &AAfterFit = {});
