/*
 * Carries a column number in drags under two private MIME formats, one for a column pulled out of
 * the header and one for a group coming back from a grouping panel. A left press records the point
 * and the section under it. A move that leaves the header's height by at least the drag distance
 * ends the base press handling and starts a column drag. Drops are accepted only in the group
 * format, and each one is reported through GroupDroppedBack.
 */
#include "TGridHeader.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QMouseEvent>

namespace {

const QString ColumnMime = QStringLiteral("application/x-tarvelion-grid-column");
const QString GroupMime = QStringLiteral("application/x-tarvelion-grid-group");

// The payload is the column as decimal Latin-1 text; a missing format or text that is not a whole
// number, such as "x", gives -1.
int NumberOf(const QMimeData *AData, const QString &AFormat)
{
    if (!AData || !AData->hasFormat(AFormat))
        return -1;
    bool ok = false;
    const int value = QString::fromLatin1(AData->data(AFormat)).toInt(&ok);
    return ok ? value : -1;
}

QMimeData *MimeOf(const QString &AFormat, int AColumn)
{
    // The new QMimeData goes to whoever starts the drag; QDrag::setMimeData takes it over.
    auto *data = new QMimeData;
    data->setData(AFormat, QByteArray::number(AColumn));
    return data;
}

} // namespace

TGridHeader::TGridHeader(QWidget *AParent)
    : QHeaderView(Qt::Horizontal, AParent)
{
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setSectionsClickable(true);
    setHighlightSections(false);
}

QMimeData *TGridHeader::ColumnMimeData(int AColumn)
{
    return MimeOf(ColumnMime, AColumn);
}

QMimeData *TGridHeader::GroupMimeData(int AColumn)
{
    return MimeOf(GroupMime, AColumn);
}

int TGridHeader::ColumnOf(const QMimeData *AData)
{
    return NumberOf(AData, ColumnMime);
}

int TGridHeader::GroupOf(const QMimeData *AData)
{
    return NumberOf(AData, GroupMime);
}

void TGridHeader::mousePressEvent(QMouseEvent *AEvent)
{
    FPressPos = AEvent->position().toPoint();
    // Only the left button arms a drag, and -1 also stands for a press outside every section.
    FPressedSection = AEvent->button() == Qt::LeftButton ? logicalIndexAt(FPressPos) : -1;
    QHeaderView::mousePressEvent(AEvent);
}

void TGridHeader::mouseMoveEvent(QMouseEvent *AEvent)
{
    const QPoint pos = AEvent->position().toPoint();
    // Only a pull out of the header starts a drag, so resizing a column still works.
    if (FPressedSection >= 0 && (AEvent->buttons() & Qt::LeftButton)
        && (pos.y() < 0 || pos.y() > height())
        && (pos - FPressPos).manhattanLength() >= QApplication::startDragDistance()) {
        const int column = FPressedSection;
        // Cleared before the drag, so one press starts at most one drag.
        FPressedSection = -1;
        // Let the header forget the press, so the drop is not taken for a click that sorts.
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(-1, -1), QPointF(-1, -1),
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QHeaderView::mouseReleaseEvent(&release);
        auto *drag = new QDrag(this);
        drag->setMimeData(ColumnMimeData(column));
        // exec runs until the drag ends, and the return keeps this move from reaching the base
        // handler.
        drag->exec(Qt::MoveAction);
        return;
    }
    QHeaderView::mouseMoveEvent(AEvent);
}

void TGridHeader::dragEnterEvent(QDragEnterEvent *AEvent)
{
    // A column coming from the header itself is refused; only a group from the panel may land
    // here.
    if (GroupOf(AEvent->mimeData()) >= 0)
        AEvent->acceptProposedAction();
    else
        AEvent->ignore();
}

void TGridHeader::dragMoveEvent(QDragMoveEvent *AEvent)
{
    if (GroupOf(AEvent->mimeData()) >= 0)
        AEvent->acceptProposedAction();
    else
        AEvent->ignore();
}

void TGridHeader::dropEvent(QDropEvent *AEvent)
{
    const int column = GroupOf(AEvent->mimeData());
    if (column < 0) {
        AEvent->ignore();
        return;
    }
    AEvent->acceptProposedAction();
    emit GroupDroppedBack(column);
}
