#pragma once

#include <QTreeWidget>

// A tree list with a check box in its first column and, as its last two columns, the hidden
// catalogue id and row kind of each row. Cells are read-only; columns cannot be moved.
class TCheckTreeList : public QTreeWidget
{
    Q_OBJECT

public:
    explicit TCheckTreeList(QWidget *AParent = nullptr);

    // The captions of the visible columns after the check box; "ID" and the row kind follow.
    void SetColumns(const QStringList &ACaptions);
    // Shows or hides the "ID" and row-kind columns.
    void SetKeyColumnsVisible(bool AVisible);
    int IdColumn() const { return columnCount() - 2; }
    int KindColumn() const { return columnCount() - 1; }

    // Adds a row under AParent (top level when null) with a clear check box, or with none when
    // the row cannot be chosen (ACheckable false).
    QTreeWidgetItem *AddRow(QTreeWidgetItem *AParent, const QStringList &ACells, int AId, int AKind,
                            bool ACheckable = true);
    static int Id(const QTreeWidgetItem *AItem);
    static int Kind(const QTreeWidgetItem *AItem);
    static bool IsChecked(const QTreeWidgetItem *AItem);

    // The positions of the ticked top-level rows, in list order.
    QList<int> CheckedTopLevelRows() const;

signals:
    // A check box of any row changed.
    void CheckChanged(QTreeWidgetItem *AItem);
};
