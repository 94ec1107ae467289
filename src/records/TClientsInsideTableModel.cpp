/*
 * Shows one row per open visit, with the time spent measured to a moment fixed when the rows are
 * set. SetRows samples the injected clock once into FNow before handing the rows to
 * TRecordTableModel. Every row is therefore measured to the same instant, and the values stay
 * fixed until the next SetRows. CellData gives texts for display, raw values for SortRole, and the
 * balance or spent text for export.
 */
#include "TClientsInsideTableModel.h"

#include "TDisplayFormat.h"
#include "TGridExport.h"

TClientsInsideTableModel::TClientsInsideTableModel(std::function<QDateTime()> ANow,
                                                   QObject *AParent)
    : TRecordTableModel(QList<TListColumn>{{QStringLiteral("ID"), TListColumn::Number, 60},
                                           {QStringLiteral("ФИО"), TListColumn::Text, 220},
                                           {QStringLiteral("Вход"), TListColumn::Text, 120},
                                           {QStringLiteral("В клубе"), TListColumn::Number, 70},
                                           {QStringLiteral("Услуги"), TListColumn::Text, 200},
                                           {QStringLiteral("Залы"), TListColumn::Text, 150},
                                           {QStringLiteral("Баланс"), TListColumn::Number, 90}},
                        AParent)
    , FClock(std::move(ANow))
{}

void TClientsInsideTableModel::SetRows(TClientInsideList ARows)
{
    // FNow is set before the rows are handed over, so every cell read afterwards uses the new
    // moment.
    FNow = FClock();
    TRecordTableModel::SetRows(std::move(ARows));
}

QString TClientsInsideTableModel::SpentText(const QDateTime &AFrom, const QDateTime &ATo)
{
    // An invalid moment on either side gives 0. A check-in after FNow is clamped to 0. Seconds are
    // dropped, so 119 seconds count as 1 minute.
    const qint64 minutes
        = AFrom.isValid() && ATo.isValid() ? qMax<qint64>(0, AFrom.secsTo(ATo) / 60) : 0;
    // Hours do not wrap at 24: 125 minutes give "2:05" and 1500 minutes give "25:00".
    return QStringLiteral("%1:%2").arg(minutes / 60).arg(minutes % 60, 2, 10, QChar('0'));
}

QVariant TClientsInsideTableModel::CellData(const TClientInside &ARow, int AColumn, int ARole) const
{
    // Money leaves the program as an amount, the time spent as it reads.
    if (ARole == TGridExport::CellValueRole && AColumn == ColSumma)
        return QVariant::fromValue(ARow.Summa);
    // The export uses the same text as the display, so the workbook shows hours and minutes rather
    // than seconds.
    if (ARole == TGridExport::CellValueRole && AColumn == ColSpent)
        return SpentText(ARow.InTime, FNow);
    if (ARole == TGridExport::CellValueRole)
        return {};
    if (ARole != Qt::DisplayRole && ARole != SortRole)
        return {};
    const bool sorting = ARole == SortRole;
    switch (AColumn) {
    case ColId:
        return ARow.ClientId;
    case ColName:
        return ARow.ClientName;
    case ColInTime:
        return sorting ? QVariant(ARow.InTime) : QVariant(TDisplayFormat::DateTime(ARow.InTime));
    case ColSpent:
        // The sort value is raw seconds and can be negative for a check-in after FNow, although
        // the text then reads "0:00".
        return sorting ? QVariant(ARow.InTime.secsTo(FNow))
                       : QVariant(SpentText(ARow.InTime, FNow));
    case ColServices:
        return ARow.Services.join(QStringLiteral(", "));
    case ColRooms:
        return ARow.Rooms.join(QStringLiteral(", "));
    case ColSumma:
        // Kopecks keep the balance sorting numerically rather than as text.
        return sorting ? QVariant(ARow.Summa.Kopecks())
                       : QVariant(TDisplayFormat::Money(ARow.Summa));
    default:
        return {};
    }
}
