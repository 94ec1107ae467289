/*
 * Turns the service-use filter into SQL condition fragments whose operator-given values travel
 * only as bound parameters. VisitConditions narrows the visit rows by client, name, check-in time
 * and services, while CountConditions narrows the per-day counts by date and services only. Both
 * add the same service list through ServiceCondition, which sorts and deduplicates the ids. Each
 * condition begins with " AND ", so the pieces concatenate in any order and TSqlFilter::And joins
 * them.
 */
#include "TServiceUseFilter.h"

#include "TColumnLengths.h"

#include <QDateTime>
#include <QTime>

#include <algorithm>

namespace {

// " AND (AColumn IN (:service0_, :service1_, ...))" with the ids bound, each id once.
TSqlFilter ServiceCondition(const QString &AColumn, QList<int> AIds)
{
    // No ids gives an empty filter, so And adds neither text nor values and the services are not
    // narrowed.
    if (AIds.isEmpty())
        return {};
    // Sorting and then erasing the adjacent repeats binds each id once. For example, {5, 3, 5}
    // becomes {3, 5}, giving ":service0_" = 3 and ":service1_" = 5.
    std::sort(AIds.begin(), AIds.end());
    AIds.erase(std::unique(AIds.begin(), AIds.end()), AIds.end());
    TSqlFilter filter;
    QStringList names;
    for (qsizetype i = 0; i < AIds.size(); ++i) {
        // The "service%1_" names differ from every other parameter name in this file, as And
        // requires.
        const QString name = QStringLiteral("service%1_").arg(i);
        names << QLatin1Char(':') + name;
        filter.Values.append({name, AIds.at(i)});
    }
    filter.Sql = QStringLiteral(" AND (%1 IN (%2))").arg(AColumn, names.join(QLatin1String(", ")));
    return filter;
}

} // namespace

TSqlFilter TServiceUseFilter::VisitConditions() const
{
    TSqlFilter filter;
    if (ClientId != 0) {
        filter.Sql += QStringLiteral(" AND (CA.ID_CLIENT = :clientId_)");
        filter.Values.append({QStringLiteral("clientId_"), ClientId});
    }
    if (!ClientName.isEmpty()) {
        // A name longer than TColumnLength::Name can match no row, so a condition that is always
        // false replaces the search.
        if (ClientName.size() > TColumnLength::Name) {
            // No name column holds a text this long.
            filter.Sql += QStringLiteral(" AND (1 = 0)");
        } else {
            // CONTAINING ignores letter case and has no wildcards: % and _ are plain letters.
            filter.Sql += QStringLiteral(" AND ((C.LAST_NAME CONTAINING :name_)"
                                         " OR (C.FIRST_NAME CONTAINING :name_)"
                                         " OR (C.MIDDLE_NAME CONTAINING :name_))");
            filter.Values.append({QStringLiteral("name_"), ClientName});
        }
    }
    // The start day from its midnight, the end day up to the next midnight.
    if (StartDate.isValid()) {
        filter.Sql += QStringLiteral(" AND (CA.IN_TIME >= :startTime_)");
        // Midnight of StartDate makes the whole start day count.
        filter.Values.append({QStringLiteral("startTime_"), QDateTime(StartDate, QTime(0, 0))});
    }
    if (EndDate.isValid()) {
        filter.Sql += QStringLiteral(" AND (CA.IN_TIME < :endTime_)");
        // The end is exclusive at the next midnight. For EndDate = 10 March the bound is "< 11
        // March 00:00", so a check-in at 23:59 on the 10th still counts.
        filter.Values.append(
            {QStringLiteral("endTime_"), QDateTime(EndDate.addDays(1), QTime(0, 0))});
    }
    return filter.And(ServiceCondition(QStringLiteral("CAS.ID_SERVICE"), ServiceIds));
}

TSqlFilter TServiceUseFilter::CountConditions() const
{
    TSqlFilter filter;
    if (StartDate.isValid()) {
        // USE_DATE is a day, so both ends are inclusive, unlike the time bounds of
        // VisitConditions.
        filter.Sql += QStringLiteral(" AND (U.USE_DATE >= :startDate_)");
        filter.Values.append({QStringLiteral("startDate_"), StartDate});
    }
    if (EndDate.isValid()) {
        filter.Sql += QStringLiteral(" AND (U.USE_DATE <= :endDate_)");
        filter.Values.append({QStringLiteral("endDate_"), EndDate});
    }
    return filter.And(ServiceCondition(QStringLiteral("U.ID_SERVICE"), ServiceIds));
}
