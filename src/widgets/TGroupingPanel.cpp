/*
 * Shows one chip per group column of its proxy, left to right in grouping order, or a hint while
 * there is none. All chips are rebuilt whenever the proxy's groups or header captions change. A
 * header column or a chip dropped on the strip is added or moved to the place given by the drop
 * point, and a chip's button removes its group. Chips are plain frames, so this panel's event
 * filter turns a press and pull on one of them into a group drag.
 */
#include "TGroupingPanel.h"

#include "TGridHeader.h"
#include "TGroupingProxyModel.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QToolButton>

namespace {

const char *ColumnProperty = "groupColumn";

} // namespace

TGroupingPanel::TGroupingPanel(QWidget *AParent)
    : QFrame(AParent)
    , FLayout(new QHBoxLayout(this))
    , FHint(new QLabel(tr("Перетащите сюда заголовок столбца, чтобы сгруппировать по нему строки"),
                       this))
{
    setAcceptDrops(true);
    setFrameShape(QFrame::StyledPanel);
    setMinimumHeight(32);
    FLayout->setContentsMargins(6, 3, 6, 3);
    FLayout->setSpacing(6);
    FHint->setObjectName(QStringLiteral("labelGroupingHint"));
    FHint->setEnabled(false);
    FLayout->addWidget(FHint);
    // The stretch stays the last item: chips are inserted before it, so they line up on the left.
    FLayout->addStretch(1);
}

void TGroupingPanel::SetModel(TGroupingProxyModel *AModel)
{
    // This cuts every connection from the old model to this panel, not only the two made below.
    if (FModel)
        disconnect(FModel, nullptr, this, nullptr);
    FModel = AModel;
    if (FModel) {
        connect(FModel, &TGroupingProxyModel::GroupColumnsChanged, this,
                &TGroupingPanel::RebuildChips);
        connect(FModel, &QAbstractItemModel::headerDataChanged, this,
                &TGroupingPanel::RebuildChips);
    }
    RebuildChips();
}

void TGroupingPanel::RebuildChips()
{
    // Deleting a chip also deletes its caption and button.
    qDeleteAll(FChips);
    FChips.clear();
    const QList<int> columns = FModel ? FModel->GroupColumns() : QList<int>();
    FHint->setVisible(columns.isEmpty());
    for (int column : columns) {
        auto *chip = new QFrame(this);
        chip->setObjectName(QStringLiteral("groupChip_%1").arg(column));
        chip->setFrameShape(QFrame::Panel);
        chip->setFrameShadow(QFrame::Raised);
        // The column is stored on the chip so the event filter can put it into a drag.
        chip->setProperty(ColumnProperty, column);
        chip->setCursor(Qt::OpenHandCursor);
        chip->installEventFilter(this);
        auto *layout = new QHBoxLayout(chip);
        layout->setContentsMargins(6, 1, 1, 1);
        layout->setSpacing(2);
        auto *caption = new QLabel(
            FModel->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString(), chip);
        // Presses on the caption go to the chip, where the event filter sees them.
        caption->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto *remove = new QToolButton(chip);
        remove->setObjectName(QStringLiteral("buttonUngroup_%1").arg(column));
        remove->setText(QStringLiteral("×"));
        remove->setToolTip(tr("Убрать группировку"));
        remove->setAutoRaise(true);
        connect(remove, &QToolButton::clicked, this, [this, column] {
            if (FModel)
                FModel->RemoveGroupColumn(column);
        });
        layout->addWidget(caption);
        layout->addWidget(remove);
        FLayout->insertWidget(FLayout->count() - 1, chip);
        FChips << chip;
    }
}

// Counts the chips whose centre lies left of AX. With centres at 50, 150 and 250, a drop at 160
// gives 2, which places it after the second chip.
int TGroupingPanel::PositionAt(int AX) const
{
    int position = 0;
    for (const QWidget *chip : FChips) {
        if (AX > chip->geometry().center().x())
            ++position;
    }
    return position;
}

void TGroupingPanel::dragEnterEvent(QDragEnterEvent *AEvent)
{
    const QMimeData *mime = AEvent->mimeData();
    if (FModel && (TGridHeader::ColumnOf(mime) >= 0 || TGridHeader::GroupOf(mime) >= 0))
        AEvent->acceptProposedAction();
    else
        AEvent->ignore();
}

void TGroupingPanel::dragMoveEvent(QDragMoveEvent *AEvent)
{
    const QMimeData *mime = AEvent->mimeData();
    if (FModel && (TGridHeader::ColumnOf(mime) >= 0 || TGridHeader::GroupOf(mime) >= 0))
        AEvent->acceptProposedAction();
    else
        AEvent->ignore();
}

void TGroupingPanel::dropEvent(QDropEvent *AEvent)
{
    const QMimeData *mime = AEvent->mimeData();
    int column = TGridHeader::ColumnOf(mime);
    if (column < 0)
        column = TGridHeader::GroupOf(mime); // a group moved to another level
    // A column outside the model's range, or a drop in neither format, is refused.
    if (!FModel || column < 0 || column >= FModel->columnCount()) {
        AEvent->ignore();
        return;
    }
    AEvent->acceptProposedAction();
    int position = PositionAt(AEvent->position().toPoint().x());
    // When a present group moves right, AddGroupColumn takes it out first, which shifts the later
    // places down by one. With groups A, B, C, dropping A at position 2 becomes position 1, which
    // gives B, A, C.
    const int present = int(FModel->GroupColumns().indexOf(column));
    if (present >= 0 && present < position)
        --position;
    FModel->AddGroupColumn(column, position);
}

bool TGroupingPanel::eventFilter(QObject *AWatched, QEvent *AEvent)
{
    auto *chip = qobject_cast<QWidget *>(AWatched);
    if (chip && FChips.contains(chip)) {
        if (AEvent->type() == QEvent::MouseButtonPress) {
            // One press point serves all chips. It is in the pressed chip's coordinates, as the
            // later moves are.
            FPressPos = static_cast<QMouseEvent *>(AEvent)->position().toPoint();
        } else if (AEvent->type() == QEvent::MouseMove) {
            auto *move = static_cast<QMouseEvent *>(AEvent);
            if ((move->buttons() & Qt::LeftButton)
                && (move->position().toPoint() - FPressPos).manhattanLength()
                       >= QApplication::startDragDistance()) {
                const int column = chip->property(ColumnProperty).toInt();
                auto *drag = new QDrag(this);
                drag->setMimeData(TGridHeader::GroupMimeData(column));
                drag->exec(Qt::MoveAction);
                // The move is consumed. By now the drag has finished, whether it was dropped here,
                // on the header or nowhere.
                return true;
            }
        }
    }
    return QFrame::eventFilter(AWatched, AEvent);
}
