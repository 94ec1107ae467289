#pragma once

#include <QTreeView>

class QLabel;
class TGridHeader;

// The read-only grid of the list windows: whole rows selected, a header that sorts and lends its
// columns to a grouping panel, and a text in place of the rows when there are none.
class TGridView : public QTreeView
{
    Q_OBJECT

public:
    explicit TGridView(QWidget *AParent = nullptr);

    void setModel(QAbstractItemModel *AModel) override;

    TGridHeader *GridHeader() const { return FHeader; }
    QString EmptyText() const;
    void SetEmptyText(const QString &AText);
    // True while the grid has no rows and shows the empty text instead.
    bool IsEmptyTextShown() const;

signals:
    // A press of any mouse button on a cell.
    void CellPressed(const QModelIndex &AIndex, Qt::MouseButton AButton, const QPoint &AGlobalPos);

protected:
    void mousePressEvent(QMouseEvent *AEvent) override;
    void resizeEvent(QResizeEvent *AEvent) override;

private:
    void UpdateEmptyText();

    TGridHeader *FHeader = nullptr;
    QLabel *FEmptyLabel = nullptr;
    QList<QMetaObject::Connection> FConnections;
};
