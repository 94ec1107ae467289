/*
 * Sets up a QTreeView as a read-only grid with a TGridHeader and single whole-row selection. A
 * disabled label lies over its viewport and shows while the model has no top-level rows. setModel
 * moves the row-count signal connections to the new model. Each of those signals, and each resize,
 * refreshes the label's size or visibility.
 */
#include "TGridView.h"

#include "TGridHeader.h"

#include <QLabel>
#include <QMouseEvent>

TGridView::TGridView(QWidget *AParent)
    : QTreeView(AParent)
    , FHeader(new TGridHeader(this))
    , FEmptyLabel(new QLabel(viewport()))
{
    setHeader(FHeader);
    // Sections are not reordered by dragging; a pull out of the header is TGridHeader's column
    // drag instead.
    FHeader->setSectionsMovable(false);
    FHeader->setStretchLastSection(true);
    // Unsorted at first: the rows keep the order in which they were read.
    FHeader->setSortIndicator(-1, Qt::AscendingOrder);
    setSortingEnabled(true);
    setUniformRowHeights(true);
    setRootIsDecorated(false);
    setAllColumnsShowFocus(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setExpandsOnDoubleClick(true);

    FEmptyLabel->setObjectName(QStringLiteral("labelEmptyText"));
    FEmptyLabel->setText(tr("<Данные не найдены>"));
    FEmptyLabel->setTextFormat(Qt::PlainText);
    FEmptyLabel->setAlignment(Qt::AlignCenter);
    // Presses pass through the label to the viewport beneath it.
    FEmptyLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    FEmptyLabel->setEnabled(false);
    UpdateEmptyText();
}

void TGridView::setModel(QAbstractItemModel *AModel)
{
    // The old model's connections are dropped first, so it no longer drives the label.
    for (const auto &connection : std::as_const(FConnections))
        disconnect(connection);
    FConnections.clear();
    QTreeView::setModel(AModel);
    if (AModel) {
        const auto update = [this] {
            UpdateEmptyText();
        };
        FConnections << connect(AModel, &QAbstractItemModel::modelReset, this, update)
                     << connect(AModel, &QAbstractItemModel::rowsInserted, this, update)
                     << connect(AModel, &QAbstractItemModel::rowsRemoved, this, update)
                     << connect(AModel, &QAbstractItemModel::layoutChanged, this, update);
    }
    UpdateEmptyText();
}

QString TGridView::EmptyText() const
{
    return FEmptyLabel->text();
}

void TGridView::SetEmptyText(const QString &AText)
{
    FEmptyLabel->setText(AText);
}

bool TGridView::IsEmptyTextShown() const
{
    return !FEmptyLabel->isHidden();
}

void TGridView::UpdateEmptyText()
{
    // rowCount() with no parent counts top-level rows only, so with grouping a single group row is
    // enough to hide the label.
    const bool empty = !model() || model()->rowCount() == 0;
    FEmptyLabel->setGeometry(viewport()->rect());
    FEmptyLabel->setVisible(empty);
}

void TGridView::resizeEvent(QResizeEvent *AEvent)
{
    QTreeView::resizeEvent(AEvent);
    FEmptyLabel->setGeometry(viewport()->rect());
}

void TGridView::mousePressEvent(QMouseEvent *AEvent)
{
    const QModelIndex index = indexAt(AEvent->position().toPoint());
    QTreeView::mousePressEvent(AEvent);
    // The index is taken at the press point, and a press on empty space emits nothing. Receivers
    // run after the base class has handled the press.
    if (index.isValid())
        emit CellPressed(index, AEvent->button(), AEvent->globalPosition().toPoint());
}
