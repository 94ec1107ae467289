/*
 * Serves sales as the rows of a record table. The constructor hands TRecordTableModel the column
 * titles, kinds and, where given, widths, and CellData answers each role for one sale in FRows.
 * Total adds up the sales net of returns.
 */
#include "TSalesTableModel.h"

#include "TCorrections.h"
#include "TDisplayFormat.h"
#include "TGridExport.h"

// "Вид" takes the default kind and width of TListColumn.
TSalesTableModel::TSalesTableModel(QObject *AParent)
    : TRecordTableModel(QList<TListColumn>{{QStringLiteral("Время"), TListColumn::Text, 150},
                                           {QStringLiteral("ID клиента"), TListColumn::Number},
                                           {QStringLiteral("ФИО клиента"), TListColumn::Text, 281},
                                           {QStringLiteral("Наименование"), TListColumn::Text, 200},
                                           {QStringLiteral("Вид")},
                                           {QStringLiteral("Цена"), TListColumn::Number},
                                           {QStringLiteral("Примечания"), TListColumn::Comment}},
                        AParent)
{}

QString TSalesTableModel::KindText(bool AIsPacket)
{
    return AIsPacket ? QStringLiteral("Пакет услуг") : QStringLiteral("Услуга");
}

TMoney TSalesTableModel::Total() const
{
    TMoney total;
    for (const TSale &sale : FRows)
        total += sale.Price - sale.ReturnSumma; // net of what returns gave back
    return total;
}

QVariant TSalesTableModel::CellData(const TSale &ASale, int AColumn, int ARole) const
{
    // Money leaves the program as an amount, not as the kopecks it is sorted by.
    if (ARole == TGridExport::CellValueRole)
        return AColumn == ColPrice ? QVariant::fromValue(ASale.Price) : QVariant();
    if (ARole != Qt::DisplayRole && ARole != SortRole)
        return {};
    const bool sort = ARole == SortRole;
    switch (AColumn) {
    case ColSaleTime:
        // Sorting uses the date-time itself, so rows order by time, not by the shown text.
        return sort ? QVariant(ASale.SaleTime) : QVariant(TDisplayFormat::DateTime(ASale.SaleTime));
    case ColClientId:
        return ASale.ClientId;
    case ColName:
        return ASale.ClientName.left(NameLength);
    case ColItemName:
        return ASale.ItemName;
    case ColKind:
        return KindText(ASale.IsPacket);
    case ColPrice:
        // Sorting by the integer number of kopecks orders prices by value.
        return sort ? QVariant(ASale.Price.Kopecks())
                    : QVariant(TDisplayFormat::Money(ASale.Price));
    case ColComments:
        // The sale's note is cut to CommentsLength characters.
        return SaleNote(ASale).left(CommentsLength);
    default:
        return {};
    }
}
