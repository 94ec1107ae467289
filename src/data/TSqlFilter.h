#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

// A condition that narrows a list read: a fragment written by the program itself, placed after
// the WHERE conditions of the statement (it begins with " AND "), and the values bound to the
// named parameters it uses. Text typed by the operator travels only as a value, never as SQL.
struct TSqlFilter
{
    QString Sql;
    QList<QPair<QString, QVariant>> Values;

    bool IsEmpty() const { return Sql.trimmed().isEmpty(); }

    // Both conditions; the parameter names of the two must differ.
    TSqlFilter And(const TSqlFilter &AOther) const
    {
        TSqlFilter result{Sql + AOther.Sql, Values};
        result.Values += AOther.Values;
        return result;
    }
};
