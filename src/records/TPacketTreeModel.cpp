/*
 * A two-level tree model: the top rows are the packets in FPackets, the child rows the services of
 * each packet. Each index's internal id encodes its level, 0 for a packet and the packet's
 * position plus 1 for a service, so parent and PacketOf find the packet from the index alone. The
 * Cell and CellValue templates serve both TPacket and TService, which share the field names they
 * read. SetRows replaces the whole list with a model reset.
 */
#include "TPacketTreeModel.h"

#include "TDModule.h"
#include "TDisplayFormat.h"
#include "TGridExport.h"
#include "TListModel.h"

namespace {

// A service row's internal id is its packet's position + 1; a packet row's is 0.
constexpr quintptr PacketRow = 0;

// A date never set gives an empty cell.
QString DateText(const QDate &ADate)
{
    return ADate.isValid() ? ADate.toString(QStringLiteral("dd.MM.yyyy")) : QString();
}

// TItem is a packet or a service; the check column and unknown columns give nothing.
template<class TItem> QVariant Cell(const TItem &AItem, int AColumn)
{
    switch (AColumn) {
    case TPacketTreeModel::ColName:
        return AItem.Name;
    case TPacketTreeModel::ColPrice:
        return TDisplayFormat::Money(AItem.Price);
    case TPacketTreeModel::ColPeriod:
        return GetPeriodStr(AItem.Period, AItem.PeriodType);
    case TPacketTreeModel::ColStartDate:
        return DateText(AItem.StartDate);
    case TPacketTreeModel::ColStopDate:
        return DateText(AItem.StopDate);
    case TPacketTreeModel::ColId:
        return AItem.Id;
    default:
        return {};
    }
}

// What a workbook takes of a cell: the price as an amount, the dates as dates.
template<class TItem> QVariant CellValue(const TItem &AItem, int AColumn)
{
    switch (AColumn) {
    case TPacketTreeModel::ColPrice:
        // The price goes out as TMoney so a workbook gets an amount; the other columns, ID
        // included, fall back to the display values.
        return QVariant::fromValue(AItem.Price);
    case TPacketTreeModel::ColStartDate:
        return AItem.StartDate;
    case TPacketTreeModel::ColStopDate:
        return AItem.StopDate;
    default:
        return Cell(AItem, AColumn);
    }
}

} // namespace

TPacketTreeModel::TPacketTreeModel(QObject *AParent)
    : QAbstractItemModel(AParent)
{}

void TPacketTreeModel::SetRows(TPacketList APackets)
{
    // A reset is needed because every existing index, internal id included, stops being valid once
    // the packets change.
    beginResetModel();
    FPackets = std::move(APackets);
    endResetModel();
}

const TPacket &TPacketTreeModel::PacketOf(const QModelIndex &AIndex) const
{
    // For example, a service row with internal id 3 belongs to the packet at position 2.
    return FPackets.at(AIndex.internalId() == PacketRow ? AIndex.row()
                                                        : int(AIndex.internalId() - 1));
}

QModelIndex TPacketTreeModel::index(int ARow, int AColumn, const QModelIndex &AParent) const
{
    // hasIndex checks against rowCount and columnCount, so positions out of range give an invalid
    // index.
    if (!hasIndex(ARow, AColumn, AParent))
        return {};
    if (!AParent.isValid())
        return createIndex(ARow, AColumn, PacketRow);
    // Services under the packet at position 0 get internal id 1, those under position 4 get 5.
    return createIndex(ARow, AColumn, quintptr(AParent.row()) + 1);
}

QModelIndex TPacketTreeModel::parent(const QModelIndex &AIndex) const
{
    if (!AIndex.isValid() || AIndex.internalId() == PacketRow)
        return {};
    // A service's parent is its packet's row in column 0.
    return createIndex(int(AIndex.internalId() - 1), 0, PacketRow);
}

int TPacketTreeModel::rowCount(const QModelIndex &AParent) const
{
    if (!AParent.isValid())
        return int(FPackets.size());
    // Only column 0 of a packet row has children; service rows never do, which keeps the tree two
    // levels deep.
    if (AParent.internalId() != PacketRow || AParent.column() != 0)
        return 0;
    return int(FPackets.at(AParent.row()).Services.size());
}

int TPacketTreeModel::columnCount(const QModelIndex &) const
{
    return ColumnCount;
}

QVariant TPacketTreeModel::data(const QModelIndex &AIndex, int ARole) const
{
    // Invalid indexes and indexes of other models give nothing.
    if (!checkIndex(AIndex, CheckIndexOption::IndexIsValid))
        return {};
    const TPacket &packet = PacketOf(AIndex);
    switch (ARole) {
    case Qt::DisplayRole:
        if (AIndex.internalId() == PacketRow)
            return Cell(packet, AIndex.column());
        return Cell(packet.Services.at(AIndex.row()), AIndex.column());
    case TGridExport::CellValueRole:
        // The tick-box column exports nothing.
        if (AIndex.column() == ColCheck)
            return {};
        if (AIndex.internalId() == PacketRow)
            return CellValue(packet, AIndex.column());
        return CellValue(packet.Services.at(AIndex.row()), AIndex.column());
    case Qt::CheckStateRole:
        // A column of tick boxes that stay clear: nothing reads them.
        return AIndex.column() == ColCheck ? QVariant(Qt::Unchecked) : QVariant();
    case Qt::TextAlignmentRole:
        if (AIndex.column() == ColPrice || AIndex.column() == ColId)
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    case TListModelBase::IdRole:
        return packet.Id;
    default:
        return {};
    }
}

QVariant TPacketTreeModel::headerData(int ASection, Qt::Orientation AOrientation, int ARole) const
{
    // Only horizontal display headers have text; the check column's header stays empty.
    if (AOrientation != Qt::Horizontal || ARole != Qt::DisplayRole)
        return {};
    switch (ASection) {
    case ColName:
        return tr("Название");
    case ColPrice:
        return tr("Стоимость");
    case ColPeriod:
        return tr("Период");
    case ColStartDate:
        return tr("Начало");
    case ColStopDate:
        return tr("Окончание");
    case ColId:
        return tr("ID");
    default:
        return {};
    }
}
