#pragma once

#include <QList>
#include <Qt>

#include <functional>

class QTreeView;

// The header role under which a model says that a column is free text (comments, descriptions)
// that gives up its width first when the columns do not fit (true), rather than the names and
// other texts beside it.
constexpr int GivesWayRole = Qt::UserRole + 90;

// Sizes the visible columns of AView to their header and cells. A column is given its width in
// AMinimumWidths (the width a window's layout asks for; 0 or missing: none) while the view has
// room for it. When the columns do not fit the view, they give up width in this order, so that
// no horizontal scroll bar is needed: first what their minimum widths add to their content;
// then the columns that give way (GivesWayRole), down to their caption; then the captions wider
// than their cells, down to the cells; then the widest columns, which split what is left evenly
// while the narrow ones keep their content width.
void FitColumns(QTreeView *AView, const QList<int> &AMinimumWidths = {});

// FitColumns for the first rows of a window that is being opened: fits now, and again once the
// window has been laid out to its size (one opened maximized in the main window's work area
// gets its size only after its first show, when its first rows are read). AAfterFit, when set,
// runs after each fit.
void FitColumnsOnOpen(QTreeView *AView, const QList<int> &AMinimumWidths = {},
                      const std::function<void()> &AAfterFit = {});
