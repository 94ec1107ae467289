#pragma once

#include <QFrame>

class QHBoxLayout;
class QLabel;
class TGroupingProxyModel;

// The strip above a grid's column headers: a column header dropped here groups the rows by that
// column, one level per group shown left to right. A group leaves by its remove button or by
// being dragged back onto the header.
class TGroupingPanel : public QFrame
{
    Q_OBJECT

public:
    explicit TGroupingPanel(QWidget *AParent = nullptr);

    void SetModel(TGroupingProxyModel *AModel);

protected:
    void dragEnterEvent(QDragEnterEvent *AEvent) override;
    void dragMoveEvent(QDragMoveEvent *AEvent) override;
    void dropEvent(QDropEvent *AEvent) override;
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;

private:
    void RebuildChips();
    // Where a drop at AX goes among the present groups.
    int PositionAt(int AX) const;

    TGroupingProxyModel *FModel = nullptr;
    QHBoxLayout *FLayout = nullptr;
    QLabel *FHint = nullptr;
    QList<QWidget *> FChips;
    QPoint FPressPos;
};
