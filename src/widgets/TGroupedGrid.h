#pragma once

#include <QWidget>

class QAbstractItemModel;
class TGridView;
class TGroupingPanel;
class TGroupingProxyModel;

// A grid with the grouping panel above its column headers, over a flat table model.
class TGroupedGrid : public QWidget
{
    Q_OBJECT

public:
    explicit TGroupedGrid(QWidget *AParent = nullptr);

    void SetSourceModel(QAbstractItemModel *AModel);
    // The role the table model gives for comparing and grouping its values.
    void SetSortRole(int ARole);

    TGridView *View() const { return FView; }
    TGroupingPanel *Panel() const { return FPanel; }
    TGroupingProxyModel *Proxy() const { return FProxy; }

    // The grid's index of a table row, and back (invalid for a group row).
    QModelIndex FromSource(const QModelIndex &ASource) const;
    QModelIndex ToSource(const QModelIndex &AIndex) const;

private:
    void OnGroupsChanged();
    void SpanGroupRows(const QModelIndex &AParent);

    TGroupingProxyModel *FProxy = nullptr;
    TGroupingPanel *FPanel = nullptr;
    TGridView *FView = nullptr;
};
