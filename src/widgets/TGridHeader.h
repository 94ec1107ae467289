#pragma once

#include <QHeaderView>

class QMimeData;

// The column header of the grids: a click sorts, dragging a section away hands its column to a
// grouping panel, and a group dropped back onto it is ungrouped.
class TGridHeader : public QHeaderView
{
    Q_OBJECT

public:
    explicit TGridHeader(QWidget *AParent = nullptr);

    // What travels in a drag: a column leaving the header, or a group leaving the panel.
    static QMimeData *ColumnMimeData(int AColumn);
    static QMimeData *GroupMimeData(int AColumn);
    // The column carried by AData, or -1.
    static int ColumnOf(const QMimeData *AData);
    static int GroupOf(const QMimeData *AData);

signals:
    // A group of the panel was dropped back onto the header.
    void GroupDroppedBack(int AColumn);

protected:
    void mousePressEvent(QMouseEvent *AEvent) override;
    void mouseMoveEvent(QMouseEvent *AEvent) override;
    void dragEnterEvent(QDragEnterEvent *AEvent) override;
    void dragMoveEvent(QDragMoveEvent *AEvent) override;
    void dropEvent(QDropEvent *AEvent) override;

private:
    QPoint FPressPos;
    int FPressedSection = -1;
};
