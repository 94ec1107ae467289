#pragma once

#include "TRecords.h"

#include <QAbstractTableModel>

// The grid of the service-use report: ID, name and number of uses of each service.
class TServiceUseTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum TColumn { ColId, ColName, ColSumma, ColumnCount };
    // The grid shows names up to this length.
    static constexpr int NameLength = 250;

    explicit TServiceUseTableModel(QObject *AParent = nullptr);

    // Replaces all rows, in the order given.
    void SetRows(const TServiceList &ARows);
    const TServiceList &Rows() const { return FRows; }

    int rowCount(const QModelIndex &AParent = {}) const override;
    int columnCount(const QModelIndex &AParent = {}) const override;
    QVariant data(const QModelIndex &AIndex, int ARole = Qt::DisplayRole) const override;
    QVariant headerData(int ASection, Qt::Orientation AOrientation,
                        int ARole = Qt::DisplayRole) const override;

private:
    TServiceList FRows;
};
