/*
 * Builds SQL conditions as a text fragment plus its bound values; each fragment starts with " AND
 * (" so fragments can follow a WHERE clause and one another, and the two filter structs chain them
 * with And into the condition of their list. The operator's text and numbers are only bound, never
 * written into the text.
 */
#include "TListFilters.h"

#include "TColumnLengths.h"

#include <QDateTime>

namespace TListConditions {

TSqlFilter Period(const QString &AColumn, const QDate &AFrom, const QDate &ATo,
                  const QString &AParam)
{
    TSqlFilter filter;
    // With AParam "payTime" the bound names become "payTimeFrom_" and "payTimeTo_", so one prefix
    // serves both ends.
    if (AFrom.isValid()) {
        const QString name = AParam + QStringLiteral("From_");
        filter.Sql += QStringLiteral(" AND (%1 >= :%2)").arg(AColumn, name);
        filter.Values << qMakePair(name, QVariant(QDateTime(AFrom, QTime(0, 0))));
    }
    if (ATo.isValid()) {
        // Before the start of the next day: the whole end day, to its last millisecond.
        const QString name = AParam + QStringLiteral("To_");
        filter.Sql += QStringLiteral(" AND (%1 < :%2)").arg(AColumn, name);
        // The To day becomes midnight at the start of the following day, and the strict < keeps
        // that midnight itself out.
        filter.Values << qMakePair(name, QVariant(QDateTime(ATo.addDays(1), QTime(0, 0))));
    }
    return filter;
}

TSqlFilter Id(const QString &AColumn, int AValue, const QString &AParam)
{
    if (AValue <= 0)
        return {};
    return {QStringLiteral(" AND (%1 = :%2)").arg(AColumn, AParam), {{AParam, AValue}}};
}

TSqlFilter Amount(const QString &AColumn, TMoney AValue, const QString &AParam)
{
    // Kopecks travel as an integer and are scaled in SQL, so no binary fraction is compared.
    return {QStringLiteral(" AND (%1 = CAST(:%2 AS BIGINT) * 0.01)").arg(AColumn, AParam),
            {{AParam, AValue.Kopecks()}}};
}

TSqlFilter Containing(const QString &AExpression, int AMaxLength, const QString &AText,
                      const QString &AParam)
{
    if (AText.isEmpty())
        return {};
    // A text longer than the expression can hold could never match, so it becomes a condition that
    // is always false, and a bound text always fits the VARCHAR length of the CAST below.
    if (AText.size() > AMaxLength)
        return {QStringLiteral(" AND (1 = 0)"), {}};
    // CONTAINING ignores letter case and has no wildcards: quotes, % and _ are plain characters.
    return {QStringLiteral(" AND (%1 CONTAINING CAST(:%2 AS VARCHAR(%3)))")
                .arg(AExpression, AParam)
                .arg(AMaxLength),
            {{AParam, AText}}};
}

TSqlFilter ClientName(const QString &ATable, const QString &AText, const QString &AParam)
{
    const QString name = QStringLiteral("(COALESCE(%1.LAST_NAME, '') || ' ' || "
                                        "COALESCE(%1.FIRST_NAME, '') || ' ' || "
                                        "COALESCE(%1.MIDDLE_NAME, ''))")
                             .arg(ATable);
    // Three name columns plus the two blanks between them give the longest text the joined name
    // can hold.
    return Containing(name, 3 * TColumnLength::Name + 2, AText, AParam);
}

} // namespace TListConditions

TSqlFilter TPaymentFilter::Sql() const
{
    using namespace TListConditions;
    TSqlFilter filter
        = Period(QStringLiteral("PAYMENTS.CREATED_TIME"), From, To, QStringLiteral("payTime"));
    // An amount of zero is a real value to filter by, so HasSumma, not the amount, says whether
    // the box is set.
    if (HasSumma)
        filter = filter.And(
            Amount(QStringLiteral("PAYMENTS.SUMMA"), Summa, QStringLiteral("summaKopecks_")));
    // Each condition of this filter binds its value under a name of its own, as the namespace
    // requires.
    return filter
        .And(Id(QStringLiteral("PAYMENTS.ID_CLIENT"), ClientId, QStringLiteral("clientId_")))
        .And(TListConditions::ClientName(QStringLiteral("CLIENTS"), ClientName,
                                         QStringLiteral("clientName_")));
}

TSqlFilter TSaleFilter::Sql() const
{
    using namespace TListConditions;
    // A sale is of a packet or of a service, so the item name is the packet's when there is one,
    // otherwise the service's.
    return Period(QStringLiteral("CLIENT_SERVICE.CREATED_TIME"), From, To,
                  QStringLiteral("saleTime"))
        .And(Id(QStringLiteral("CLIENT_SERVICE.ID_CLIENT"), ClientId, QStringLiteral("clientId_")))
        .And(TListConditions::ClientName(QStringLiteral("CLIENTS"), ClientName,
                                         QStringLiteral("clientName_")))
        .And(Containing(QStringLiteral("COALESCE(PACKETS.NAME, SERVICES.NAME, '')"),
                        TColumnLength::Name, ItemName, QStringLiteral("itemName_")));
}
