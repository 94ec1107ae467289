#pragma once

#include "TRecords.h"

#include <QAbstractItemModel>

// The tree of the packets list: one top-level row per packet, beneath it one row per service
// the packet includes. Every row serves its packet's Id under TListModelBase::IdRole, so a
// service row acts on the packet it belongs to; the hidden "ID" column shows the row's own Id.
class TPacketTreeModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    enum TColumn {
        ColCheck,
        ColName,
        ColPrice,
        ColPeriod,
        ColStartDate,
        ColStopDate,
        ColId,
        ColumnCount
    };

    explicit TPacketTreeModel(QObject *AParent = nullptr);

    void SetRows(TPacketList APackets);
    const TPacketList &Rows() const { return FPackets; }
    // The packet a row belongs to: its own for a packet row, its parent's for a service row.
    const TPacket &PacketOf(const QModelIndex &AIndex) const;

    QModelIndex index(int ARow, int AColumn, const QModelIndex &AParent = {}) const override;
    QModelIndex parent(const QModelIndex &AIndex) const override;
    int rowCount(const QModelIndex &AParent = {}) const override;
    int columnCount(const QModelIndex &AParent = {}) const override;
    QVariant data(const QModelIndex &AIndex, int ARole = Qt::DisplayRole) const override;
    QVariant headerData(int ASection, Qt::Orientation AOrientation,
                        int ARole = Qt::DisplayRole) const override;

private:
    TPacketList FPackets;
};
