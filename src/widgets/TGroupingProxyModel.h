#pragma once

#include <QAbstractItemModel>
#include <QList>
#include <QPointer>

#include <memory>
#include <utility>
#include <vector>

// Shows a flat table model as a tree grouped by chosen columns: one collapsible group row per
// distinct value (with the value and the number of rows), several levels deep, the table's rows
// under the innermost groups. Without group columns it is the table itself. Sorting orders the
// rows within their groups; the source keeps its own order.
class TGroupingProxyModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    explicit TGroupingProxyModel(QObject *AParent = nullptr);
    ~TGroupingProxyModel() override;

    void SetSourceModel(QAbstractItemModel *ASource);
    QAbstractItemModel *SourceModel() const { return FSource; }
    // The role whose values are compared and grouped (the display role when not set).
    void SetSortRole(int ARole);

    QList<int> GroupColumns() const { return FGroupColumns; }
    void SetGroupColumns(const QList<int> &AColumns);
    // Adds AColumn as a further level (at APosition, or last); a column already grouped moves.
    void AddGroupColumn(int AColumn, int APosition = -1);
    void RemoveGroupColumn(int AColumn);

    bool IsGroupRow(const QModelIndex &AIndex) const;
    // The number of table rows under a group row (0 for a table row).
    int GroupRowCount(const QModelIndex &AIndex) const;
    QModelIndex MapToSource(const QModelIndex &AIndex) const;
    QModelIndex MapFromSource(const QModelIndex &ASource) const;

    QModelIndex index(int ARow, int AColumn, const QModelIndex &AParent = {}) const override;
    QModelIndex parent(const QModelIndex &AIndex) const override;
    int rowCount(const QModelIndex &AParent = {}) const override;
    int columnCount(const QModelIndex &AParent = {}) const override;
    QVariant data(const QModelIndex &AIndex, int ARole = Qt::DisplayRole) const override;
    QVariant headerData(int ASection, Qt::Orientation AOrientation,
                        int ARole = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &AIndex) const override;
    void sort(int AColumn, Qt::SortOrder AOrder = Qt::AscendingOrder) override;

signals:
    void GroupColumnsChanged();

private:
    struct TNode;

    void Rebuild();
    void Build(TNode *ANode, std::vector<int> ARows, int ALevel);
    TNode *GroupNode(const QModelIndex &AIndex) const;
    void OnSourceDataChanged(const QModelIndex &ATopLeft, const QModelIndex &ABottomRight);

    QPointer<QAbstractItemModel> FSource;
    QList<QMetaObject::Connection> FConnections;
    int FSortRole = Qt::DisplayRole;
    int FSortColumn = -1;
    Qt::SortOrder FSortOrder = Qt::AscendingOrder;
    QList<int> FGroupColumns;
    std::unique_ptr<TNode> FRoot;
    // For every source row: the node holding it and its row there.
    std::vector<std::pair<TNode *, int>> FSourcePos;
};
