/*
 * Serves payments as the rows of a record table. The constructor hands TRecordTableModel the
 * column titles, kinds and, where given, widths, and CellData answers each role for one payment in
 * FRows. Total adds up the amounts of every row held.
 */
#include "TPaymentsTableModel.h"

#include "TCorrections.h"
#include "TDisplayFormat.h"
#include "TGridExport.h"

TPaymentsTableModel::TPaymentsTableModel(QObject *AParent)
    : TRecordTableModel(
        QList<TListColumn>{{QStringLiteral("ID платежа"), TListColumn::Number},
                           {QStringLiteral("Время"), TListColumn::Text, 150},
                           {QStringLiteral("ID клиента"), TListColumn::Number},
                           {QStringLiteral("ФИО клиента"), TListColumn::Text, 281},
                           {QStringLiteral("Сумма"), TListColumn::Number},
                           {QStringLiteral("Примечания"), TListColumn::Comment, 318}},
        AParent)
{}

TMoney TPaymentsTableModel::Total() const
{
    TMoney total;
    // An empty list gives a default-built TMoney.
    for (const TPayment &payment : FRows)
        total += payment.Summa;
    return total;
}

QVariant TPaymentsTableModel::CellData(const TPayment &APayment, int AColumn, int ARole) const
{
    // Money leaves the program as an amount, not as the kopecks it is sorted by.
    if (ARole == TGridExport::CellValueRole)
        return AColumn == ColSumma ? QVariant::fromValue(APayment.Summa) : QVariant();
    // Any other role gives nothing for every column.
    if (ARole != Qt::DisplayRole && ARole != SortRole)
        return {};
    const bool sort = ARole == SortRole;
    switch (AColumn) {
    case ColId:
        return APayment.Id;
    case ColPaymentTime:
        // Sorting uses the date-time itself, so rows order by time, not by the shown text.
        return sort ? QVariant(APayment.PayTime)
                    : QVariant(TDisplayFormat::DateTime(APayment.PayTime));
    case ColClientId:
        return APayment.ClientId;
    case ColName:
        return APayment.ClientName.left(NameLength);
    case ColSumma:
        // Sorting by the integer number of kopecks orders amounts by value; the shown text would
        // order them as strings.
        return sort ? QVariant(APayment.Summa.Kopecks())
                    : QVariant(TDisplayFormat::Money(APayment.Summa));
    case ColComments:
        // The payment's note is cut to CommentsLength characters.
        return PaymentNote(APayment).left(CommentsLength);
    default:
        return {};
    }
}
