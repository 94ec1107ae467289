#include "TClientFilter.h"

#include "TColumnLengths.h"

TSqlFilter TClientFilter::SearchText(const QString &AText)
{
    if (AText.isEmpty())
        return {};
    // No column holds more than this; a longer text can match nothing, and binding it would
    // fail on the parameter's length.
    if (AText.size() > TColumnLength::Text)
        return {QStringLiteral(" AND (1 = 0) "), {}};
    // CONTAINING is case-insensitive and has no wildcards. The cast gives every occurrence of
    // the parameter the longest column's length, so a text longer than a name column still binds.
    const QString needle = QStringLiteral("CAST(:search_ AS VARCHAR(%1))").arg(TColumnLength::Text);
    QString sql = QStringLiteral(" AND (");
    const char *columns[] = {"LAST_NAME", "PHONE",   "FIRST_NAME",      "MIDDLE_NAME",
                             "EMAIL",     "ADDRESS", "PASSPORT_NUMBER", "COMMENTS"};
    bool first = true;
    for (const char *column : columns) {
        if (!first)
            sql += QStringLiteral("OR");
        first = false;
        sql += QStringLiteral("(%1 CONTAINING %2)").arg(QLatin1String(column), needle);
    }
    sql += QStringLiteral(") ");
    return {sql, {{QStringLiteral("search_"), AText}}};
}

TSqlFilter TClientFilter::Activity(int AActivity)
{
    switch (AActivity) {
    case ActiveOnly:
        return {QStringLiteral(" AND (IS_ACTIVE > 0) "), {}};
    case InactiveOnly:
        return {QStringLiteral(" AND (IS_ACTIVE = 0) "), {}};
    default:
        return {};
    }
}

TSqlFilter TClientFilter::Make(const QString &AText, int AActivity)
{
    return SearchText(AText).And(Activity(AActivity));
}
