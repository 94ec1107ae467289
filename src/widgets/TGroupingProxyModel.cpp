/*
 * Presents a flat table model as a tree whose upper levels group its rows by the values of chosen
 * columns. Any structural change of the source rebuilds the whole tree inside a model reset, and
 * so does a new sort column, order, sort role or group list. In the rebuild, source rows are
 * stably sorted by the sort column under the sort role, then split level by level into group
 * nodes, and the innermost nodes keep source row numbers. Each index carries as internal pointer
 * the node that holds its row, and FSourcePos maps each source row back to its node and place.
 */
#include "TGroupingProxyModel.h"

#include <QFont>
#include <QHash>

#include <algorithm>

// One level of the tree. Row is its place among its parent's Groups, and Count is the number of
// source rows beneath it at all levels. Key is the grouped value under the sort role, and Text is
// what its group row shows.
struct TGroupingProxyModel::TNode
{
    TNode *Parent = nullptr;
    int Row = 0;
    int Column = -1;
    QVariant Key;
    QString Text;
    int Count = 0;
    std::vector<std::unique_ptr<TNode>> Groups; // set for every level but the innermost
    std::vector<int> Leaves;                    // source rows, when Groups is empty
};

namespace {

bool IsEmptyKey(const QVariant &AValue)
{
    return !AValue.isValid() || AValue.isNull();
}

// Empty values first; texts without regard to letter case; everything else by its own order.
bool KeyLess(const QVariant &A, const QVariant &B)
{
    // For descending order the callers swap the arguments, so empty values then come last. Texts
    // that differ only in letter case compare equal, and so do values QVariant cannot order; the
    // stable sort leaves such values in their earlier order.
    const bool aEmpty = IsEmptyKey(A);
    const bool bEmpty = IsEmptyKey(B);
    if (aEmpty || bEmpty)
        return aEmpty && !bEmpty;
    if (A.metaType().id() == QMetaType::QString && B.metaType().id() == QMetaType::QString)
        return QString::compare(A.toString(), B.toString(), Qt::CaseInsensitive) < 0;
    return QVariant::compare(A, B) == QPartialOrdering::Less;
}

// Equal values give equal texts; the type keeps 1 and "1" apart.
QString GroupKey(const QVariant &AValue)
{
    if (IsEmptyKey(AValue))
        return {};
    // The type id and a separator come before the text, so int 1 and text "1" land in different
    // groups. Invalid and null values all share the empty key and one group. "Oslo" and "oslo"
    // become two groups, although KeyLess orders them as equal.
    return QString::number(AValue.metaType().id()) + QChar(0x1f) + AValue.toString();
}

} // namespace

TGroupingProxyModel::TGroupingProxyModel(QObject *AParent)
    : QAbstractItemModel(AParent)
    , FRoot(std::make_unique<TNode>())
{}

TGroupingProxyModel::~TGroupingProxyModel() = default;

void TGroupingProxyModel::SetSourceModel(QAbstractItemModel *ASource)
{
    for (const auto &connection : std::as_const(FConnections))
        disconnect(connection);
    FConnections.clear();
    FSource = ASource;
    if (FSource) {
        const auto rebuild = [this] {
            Rebuild();
        };
        // Changes of rows or columns rebuild everything. Value changes go through
        // OnSourceDataChanged, and header changes are passed straight on.
        FConnections << connect(FSource, &QAbstractItemModel::modelReset, this, rebuild)
                     << connect(FSource, &QAbstractItemModel::layoutChanged, this, rebuild)
                     << connect(FSource, &QAbstractItemModel::rowsInserted, this, rebuild)
                     << connect(FSource, &QAbstractItemModel::rowsRemoved, this, rebuild)
                     << connect(FSource, &QAbstractItemModel::rowsMoved, this, rebuild)
                     << connect(FSource, &QAbstractItemModel::columnsInserted, this, rebuild)
                     << connect(FSource, &QAbstractItemModel::columnsRemoved, this, rebuild)
                     << connect(FSource, &QAbstractItemModel::dataChanged, this,
                                &TGroupingProxyModel::OnSourceDataChanged)
                     << connect(FSource, &QAbstractItemModel::headerDataChanged, this,
                                &QAbstractItemModel::headerDataChanged);
    }
    // Also runs for a null source, which leaves an empty tree.
    Rebuild();
}

void TGroupingProxyModel::SetSortRole(int ARole)
{
    FSortRole = ARole;
    Rebuild();
}

void TGroupingProxyModel::SetGroupColumns(const QList<int> &AColumns)
{
    // Negative and repeated columns are dropped and the first occurrence is kept: 2, -1, 2, 0
    // gives 2, 0. An unchanged list causes no reset and no signal.
    QList<int> columns;
    for (int column : AColumns) {
        if (column >= 0 && !columns.contains(column))
            columns << column;
    }
    if (columns == FGroupColumns)
        return;
    FGroupColumns = columns;
    Rebuild();
    // Emitted after the rebuild, so listeners such as the panel see the new tree.
    emit GroupColumnsChanged();
}

void TGroupingProxyModel::AddGroupColumn(int AColumn, int APosition)
{
    QList<int> columns = FGroupColumns;
    columns.removeAll(AColumn);
    // An out-of-range place appends, and a column already grouped is moved: 1, 3 with 3 added at 0
    // gives 3, 1.
    if (APosition < 0 || APosition > columns.size())
        APosition = int(columns.size());
    columns.insert(APosition, AColumn);
    SetGroupColumns(columns);
}

void TGroupingProxyModel::RemoveGroupColumn(int AColumn)
{
    QList<int> columns = FGroupColumns;
    columns.removeAll(AColumn);
    SetGroupColumns(columns);
}

void TGroupingProxyModel::sort(int AColumn, Qt::SortOrder AOrder)
{
    // A column of -1, the view's unsorted state, keeps the source order at the next rebuild.
    FSortColumn = AColumn;
    FSortOrder = AOrder;
    Rebuild();
}

void TGroupingProxyModel::Rebuild()
{
    beginResetModel();
    FRoot = std::make_unique<TNode>();
    FSourcePos.clear();
    const int rows = FSource ? FSource->rowCount() : 0;
    std::vector<int> order(rows);
    for (int i = 0; i < rows; ++i)
        order[i] = i;
    if (FSource && FSortColumn >= 0 && FSortColumn < FSource->columnCount()) {
        // Each row's sort value is read once, not on every comparison.
        std::vector<QVariant> keys(rows);
        for (int i = 0; i < rows; ++i)
            keys[i] = FSource->data(FSource->index(i, FSortColumn), FSortRole);
        const bool descending = FSortOrder == Qt::DescendingOrder;
        std::stable_sort(order.begin(), order.end(), [&](int A, int B) {
            // Descending swaps the operands, and the stable sort keeps equal rows in source order
            // in both directions.
            return descending ? KeyLess(keys[B], keys[A]) : KeyLess(keys[A], keys[B]);
        });
    }
    // Build fills the entry for each row, since every row ends up in some leaf list.
    FSourcePos.resize(rows, {nullptr, -1});
    Build(FRoot.get(), std::move(order), 0);
    endResetModel();
}

void TGroupingProxyModel::Build(TNode *ANode, std::vector<int> ARows, int ALevel)
{
    ANode->Count = int(ARows.size());
    const int columns = FSource ? FSource->columnCount() : 0;
    // Levels past the group list, and a group column the source no longer has, hold source rows
    // directly.
    int column = ALevel < FGroupColumns.size() ? FGroupColumns.at(ALevel) : -1;
    if (column >= columns)
        column = -1;
    if (column < 0) {
        for (int i = 0; i < int(ARows.size()); ++i)
            FSourcePos[ARows[i]] = {ANode, i};
        ANode->Leaves = std::move(ARows);
        return;
    }

    // Rows keep their sorted order inside each group.
    QHash<QString, int> groupOfKey;
    std::vector<std::vector<int>> members;
    std::vector<std::unique_ptr<TNode>> groups;
    for (int row : ARows) {
        const QModelIndex source = FSource->index(row, column);
        const QVariant key = FSource->data(source, FSortRole);
        const QString hashKey = GroupKey(key);
        auto it = groupOfKey.constFind(hashKey);
        if (it == groupOfKey.constEnd()) {
            auto group = std::make_unique<TNode>();
            group->Parent = ANode;
            group->Column = column;
            group->Key = key;
            group->Text = FSource->data(source, Qt::DisplayRole).toString();
            // The group text falls back from the display text to "Да" or "Нет" for a check column,
            // then to "(пусто)".
            if (group->Text.isEmpty()) {
                const QVariant check = FSource->data(source, Qt::CheckStateRole);
                if (check.isValid())
                    group->Text
                        = check.value<Qt::CheckState>() == Qt::Checked ? tr("Да") : tr("Нет");
            }
            if (group->Text.isEmpty())
                group->Text = tr("(пусто)");
            it = groupOfKey.insert(hashKey, int(groups.size()));
            groups.push_back(std::move(group));
            members.emplace_back();
        }
        members[it.value()].push_back(row);
    }

    std::vector<int> order(groups.size());
    for (int i = 0; i < int(order.size()); ++i)
        order[i] = i;
    // Groups follow the sort order only when grouped by the sorted column; otherwise they are
    // ascending by key.
    const bool descending = column == FSortColumn && FSortOrder == Qt::DescendingOrder;
    std::stable_sort(order.begin(), order.end(), [&](int A, int B) {
        return descending ? KeyLess(groups[B]->Key, groups[A]->Key)
                          : KeyLess(groups[A]->Key, groups[B]->Key);
    });
    for (int i = 0; i < int(order.size()); ++i) {
        std::unique_ptr<TNode> group = std::move(groups[order[i]]);
        // Row is set to the group's final place, which parent() reports for its children.
        group->Row = i;
        Build(group.get(), std::move(members[order[i]]), ALevel + 1);
        ANode->Groups.push_back(std::move(group));
    }
}

TGroupingProxyModel::TNode *TGroupingProxyModel::GroupNode(const QModelIndex &AIndex) const
{
    if (!AIndex.isValid() || AIndex.model() != this)
        return nullptr;
    // The internal pointer is the node holding the row, so an index is a group row exactly when
    // that node has groups. An index from another model is never one.
    auto *parentNode = static_cast<TNode *>(AIndex.internalPointer());
    if (parentNode->Groups.empty())
        return nullptr;
    return parentNode->Groups[AIndex.row()].get();
}

bool TGroupingProxyModel::IsGroupRow(const QModelIndex &AIndex) const
{
    return GroupNode(AIndex) != nullptr;
}

int TGroupingProxyModel::GroupRowCount(const QModelIndex &AIndex) const
{
    const TNode *node = GroupNode(AIndex);
    return node ? node->Count : 0;
}

QModelIndex TGroupingProxyModel::MapToSource(const QModelIndex &AIndex) const
{
    if (!FSource || !AIndex.isValid() || AIndex.model() != this)
        return {};
    const auto *parentNode = static_cast<TNode *>(AIndex.internalPointer());
    if (!parentNode->Groups.empty())
        return {};
    // Only rows of a leaf node map to the source: Leaves gives the source row, and the column
    // stays the same.
    return FSource->index(parentNode->Leaves[AIndex.row()], AIndex.column());
}

QModelIndex TGroupingProxyModel::MapFromSource(const QModelIndex &ASource) const
{
    if (!ASource.isValid() || ASource.model() != FSource || ASource.row() >= int(FSourcePos.size()))
        return {};
    const auto &[node, row] = FSourcePos[ASource.row()];
    if (!node)
        return {};
    // Gives the tree index in the same column, with the leaf node as internal pointer.
    return createIndex(row, ASource.column(), node);
}

QModelIndex TGroupingProxyModel::index(int ARow, int AColumn, const QModelIndex &AParent) const
{
    if (ARow < 0 || AColumn < 0 || AColumn >= columnCount())
        return {};
    TNode *node = AParent.isValid() ? GroupNode(AParent) : FRoot.get();
    // Only column 0 of a group row has children; a table row has none.
    if (!node || (AParent.isValid() && AParent.column() != 0))
        return {};
    const int rows = node->Groups.empty() ? int(node->Leaves.size()) : int(node->Groups.size());
    if (ARow >= rows)
        return {};
    return createIndex(ARow, AColumn, node);
}

QModelIndex TGroupingProxyModel::parent(const QModelIndex &AIndex) const
{
    if (!AIndex.isValid())
        return {};
    auto *parentNode = static_cast<TNode *>(AIndex.internalPointer());
    if (parentNode == FRoot.get())
        return {};
    // The parent index is in column 0 at the parent node's Row, and it carries that node's own
    // parent.
    return createIndex(parentNode->Row, 0, parentNode->Parent);
}

int TGroupingProxyModel::rowCount(const QModelIndex &AParent) const
{
    if (AParent.column() > 0)
        return 0;
    const TNode *node = AParent.isValid() ? GroupNode(AParent) : FRoot.get();
    if (!node)
        return 0;
    return node->Groups.empty() ? int(node->Leaves.size()) : int(node->Groups.size());
}

int TGroupingProxyModel::columnCount(const QModelIndex &) const
{
    return FSource ? FSource->columnCount() : 0;
}

QVariant TGroupingProxyModel::data(const QModelIndex &AIndex, int ARole) const
{
    if (!AIndex.isValid())
        return {};
    if (const TNode *group = GroupNode(AIndex)) {
        // Other columns of a group row are empty. The display text joins the header caption, group
        // text and count: City, Oslo and 12 give "City: Oslo (12)".
        if (AIndex.column() != 0)
            return {};
        if (ARole == Qt::DisplayRole) {
            const QString caption
                = FSource->headerData(group->Column, Qt::Horizontal, Qt::DisplayRole).toString();
            return tr("%1: %2 (%3)").arg(caption, group->Text).arg(group->Count);
        }
        if (ARole == Qt::FontRole) {
            QFont font;
            font.setBold(true);
            return font;
        }
        return {};
    }
    const QModelIndex source = MapToSource(AIndex);
    return source.isValid() ? FSource->data(source, ARole) : QVariant();
}

QVariant TGroupingProxyModel::headerData(int ASection, Qt::Orientation AOrientation,
                                         int ARole) const
{
    if (!FSource || AOrientation != Qt::Horizontal)
        return {};
    return FSource->headerData(ASection, AOrientation, ARole);
}

Qt::ItemFlags TGroupingProxyModel::flags(const QModelIndex &AIndex) const
{
    if (!AIndex.isValid())
        return Qt::NoItemFlags;
    // Group rows can be selected but not edited or checked.
    if (IsGroupRow(AIndex))
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const QModelIndex source = MapToSource(AIndex);
    return source.isValid() ? FSource->flags(source) : Qt::NoItemFlags;
}

void TGroupingProxyModel::OnSourceDataChanged(const QModelIndex &ATopLeft,
                                              const QModelIndex &ABottomRight)
{
    // A changed grouped value moves the row to another group.
    for (int column : std::as_const(FGroupColumns)) {
        if (column >= ATopLeft.column() && column <= ABottomRight.column()) {
            Rebuild();
            return;
        }
    }
    for (int row = ATopLeft.row(); row <= ABottomRight.row(); ++row) {
        // One signal per source row, since neighbouring source rows can sit anywhere in the tree.
        const QModelIndex first = MapFromSource(FSource->index(row, ATopLeft.column()));
        const QModelIndex last = MapFromSource(FSource->index(row, ABottomRight.column()));
        if (first.isValid() && last.isValid())
            emit dataChanged(first, last);
    }
}
