/*
 * Builds the service-use report and maintains the per-day SERVICE_USE_COUNTS table it reads from.
 * GetServiceUse picks one of two statements: a direct count of check-in service rows when the
 * filter narrows clients, or a sum over the count table otherwise. Either statement is wrapped by
 * WithNames to attach service names. Rebuild recomputes the table from all check-ins, and AddUp
 * checks that its total matches them. CompactServiceUseCounts merges duplicate (day, service) rows
 * into one.
 */
#include "TDModule.h"

#include "TServiceUseCounts.h"
#include "TServiceUseFilter.h"
#include "TSqlRunner.h"

// The service-use report. A use is one service recorded at a check-in: a CLIENT_ACTION_SERVICE
// row of a CLIENT_ACTION of type 1. Without a client in the filter the per-day counts that the
// triggers keep answer at once; a client narrows to few visits, which are counted directly.

namespace {

// Bound as :actionType_ in every statement here, so the direct count, the rebuild and the check
// all count the same rows.
constexpr int VisitActionType = 1;

// The counts, one row per service, wrapped so that each service's name is read once, in the
// same statement. A deleted service keeps its count with an empty name.
QStringList WithNames(const QStringList &ACounts)
{
    // ACounts must yield columns ID and CNT. The IS_DELETED test sits in the ON clause rather than
    // in a WHERE, which is what keeps the row of a deleted service.
    QStringList lines{QStringLiteral("SELECT U.ID, S.NAME, U.CNT FROM (")};
    lines << ACounts;
    lines << QStringLiteral(") U") << QStringLiteral(" LEFT JOIN SERVICES S ON (S.ID = U.ID)")
          << QStringLiteral("   AND ((S.IS_DELETED = 0) OR (S.IS_DELETED IS NULL))")
          << QStringLiteral(" ORDER BY U.ID");
    return lines;
}

} // namespace

TServiceList TDModule::GetServiceUse(const TServiceUseFilter &AFilter)
{
    QStringList counts;
    TSqlFilter conditions;
    if (AFilter.NarrowsClients()) {
        conditions = AFilter.VisitConditions();
        counts << QStringLiteral("SELECT CAS.ID_SERVICE AS ID, COUNT(*) AS CNT ");
        // CLIENTS is joined only when a name is given; otherwise the count starts from
        // CLIENT_ACTION alone.
        if (!AFilter.ClientName.isEmpty())
            counts << QStringLiteral(" FROM CLIENTS C")
                   << QStringLiteral(" JOIN CLIENT_ACTION CA ON (CA.ID_CLIENT = C.ID)");
        else
            counts << QStringLiteral(" FROM CLIENT_ACTION CA");
        counts << QStringLiteral(" JOIN CLIENT_ACTION_SERVICE CAS ON (CAS.ID_ACTION = CA.ID)")
               << QStringLiteral(" WHERE (CA.ACTION_TYPE = :actionType_) ") << conditions.Line()
               << QStringLiteral(" GROUP BY CAS.ID_SERVICE");
        // Added to the same value list as the filter's own values, because WithNames makes the
        // count part of one single statement.
        conditions.Values.append({QStringLiteral("actionType_"), VisitActionType});
    } else {
        conditions = AFilter.CountConditions();
        // WHERE (1 = 1) lets the filter's line follow whether or not it holds conditions. The
        // HAVING drops a service whose rows sum to zero, e.g. rows of 2 and -2.
        counts << QStringLiteral("SELECT U.ID_SERVICE AS ID, SUM(U.CNT) AS CNT ")
               << QStringLiteral(" FROM SERVICE_USE_COUNTS U") << QStringLiteral(" WHERE (1 = 1) ")
               << conditions.Line() << QStringLiteral(" GROUP BY U.ID_SERVICE")
               << QStringLiteral(" HAVING SUM(U.CNT) > 0");
    }

    TServiceList result;
    FSql.Select(WithNames(counts), conditions.Values, [&result](const TSqlRow &ARow) {
        TService service;
        service.Id = ARow.Int("ID");
        service.Name = ARow.Str("NAME");
        service.CountUsed = ARow.Int("CNT");
        result.append(std::move(service));
    });
    return result;
}

void TServiceUseCounts::Rebuild(const TSqlRunner &ASql)
{
    // Delete and insert run in one transaction, so a failed insert leaves the old counts in place.
    // GROUP BY 1, 2 gives one row per check-in date and service.
    ASql.TransactionOrThrow([&ASql] {
        ASql.Exec({QStringLiteral("DELETE FROM SERVICE_USE_COUNTS")}, {});
        ASql.Exec({QStringLiteral("INSERT INTO SERVICE_USE_COUNTS (USE_DATE, ID_SERVICE, CNT)"),
                   QStringLiteral("SELECT CAST(CA.IN_TIME AS DATE), CAS.ID_SERVICE, COUNT(*)"),
                   QStringLiteral(" FROM CLIENT_ACTION CA"),
                   QStringLiteral(" JOIN CLIENT_ACTION_SERVICE CAS ON (CAS.ID_ACTION = CA.ID)"),
                   QStringLiteral(" WHERE (CA.ACTION_TYPE = :actionType_)"),
                   QStringLiteral(" GROUP BY 1, 2")},
                  {{QStringLiteral("actionType_"), VisitActionType}});
    });
}

bool TServiceUseCounts::AddUp(const TSqlRunner &ASql)
{
    bool equal = false;
    // COALESCE makes an empty count table sum to 0, so a database with no uses compares equal.
    // RDB$DATABASE has one row, so the callback runs once.
    ASql.Select(
        {QStringLiteral("SELECT (SELECT COUNT(*) FROM CLIENT_ACTION CA"),
         QStringLiteral("          JOIN CLIENT_ACTION_SERVICE CAS ON (CAS.ID_ACTION = CA.ID)"),
         QStringLiteral("         WHERE (CA.ACTION_TYPE = :actionType_)) AS USES,"),
         QStringLiteral("  (SELECT COALESCE(SUM(CNT), 0) FROM SERVICE_USE_COUNTS) AS COUNTED"),
         QStringLiteral(" FROM RDB$DATABASE")},
        {{QStringLiteral("actionType_"), VisitActionType}},
        [&equal](const TSqlRow &ARow) { equal = ARow.Int64("USES") == ARow.Int64("COUNTED"); });
    return equal;
}

void TDModule::RebuildServiceUseCounts()
{
    RefuseToKiosk();
    TServiceUseCounts::Rebuild(FSql);
}

int TDModule::CompactServiceUseCounts()
{
    RefuseToKiosk();
    struct TGroup
    {
        QVariant Date;
        QVariant ServiceId;
        qint64 Count = 0;
    };
    // Counts the (day, service) groups that were merged, not the rows deleted.
    int merged = 0;
    // One snapshot transaction: the rows deleted are exactly the rows summed, and rows that other
    // desks add meanwhile are not seen, so they stay as they are.
    FSql.TransactionOrThrow([&] {
        QList<TGroup> groups;
        FSql.Select({QStringLiteral("SELECT USE_DATE, ID_SERVICE, SUM(CNT) AS CNT"),
                     QStringLiteral(" FROM SERVICE_USE_COUNTS"),
                     QStringLiteral(" GROUP BY USE_DATE, ID_SERVICE"),
                     QStringLiteral(" HAVING COUNT(*) > 1")},
                    {}, [&groups](const TSqlRow &ARow) {
                        // The raw values are kept so that null dates or services are bound back
                        // unchanged; IS NOT DISTINCT FROM then matches them where = would not.
                        groups.append(
                            {ARow.Value("USE_DATE"), ARow.Value("ID_SERVICE"), ARow.Int64("CNT")});
                    });
        for (const TGroup &group : groups) {
            const TSqlParams key{{QStringLiteral("useDate_"), group.Date},
                                 {QStringLiteral("serviceId_"), group.ServiceId}};
            FSql.Exec({QStringLiteral("DELETE FROM SERVICE_USE_COUNTS"),
                       QStringLiteral(" WHERE (USE_DATE IS NOT DISTINCT FROM :useDate_)"),
                       QStringLiteral("   AND (ID_SERVICE IS NOT DISTINCT FROM :serviceId_)")},
                      key);
            // A group summing to zero is deleted and not re-inserted, yet still counts as merged.
            // For example, rows of 3 and -3 leave no row.
            if (group.Count != 0) {
                TSqlParams values = key;
                values.append({QStringLiteral("cnt_"), group.Count});
                FSql.Exec(
                    {QStringLiteral("INSERT INTO SERVICE_USE_COUNTS (USE_DATE, ID_SERVICE, CNT)"),
                     QStringLiteral(" VALUES (:useDate_, :serviceId_, :cnt_)")},
                    values);
            }
            ++merged;
        }
    });
    return merged;
}
