#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

// A condition that narrows a list read: a fragment written by the program itself and the values
// bound to the named parameters it uses. Text typed by the operator travels only as a value,
// never as SQL. Every read places Line() after the WHERE conditions of its statement.
struct TSqlFilter
{
    QString Sql;
    QList<QPair<QString, QVariant>> Values;

    bool IsEmpty() const { return Sql.trimmed().isEmpty(); }

    // The condition joined to the statement's own conditions with AND, whether or not Sql
    // begins with it; empty for an empty filter.
    QString Line() const
    {
        if (IsEmpty())
            return QString();
        const QString text = Sql.trimmed();
        const bool joined = text.startsWith(QLatin1String("AND"), Qt::CaseInsensitive)
                            && text.size() > 3 && (text.at(3).isSpace() || text.at(3) == '(');
        return joined ? QChar(' ') + text : QStringLiteral(" AND ") + text;
    }

    // Both conditions; the parameter names of the two must differ.
    TSqlFilter And(const TSqlFilter &AOther) const
    {
        TSqlFilter result{Sql + AOther.Sql, Values};
        result.Values += AOther.Values;
        return result;
    }
};
