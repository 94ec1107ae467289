#include "TSalesHelpers.h"

#include "TDbError.h"
#include "TSqlRunner.h"

#include <QRegularExpression>

namespace TSales {

QVariant Moment(const QDateTime &AValue)
{
    return AValue.isValid() ? QVariant(AValue) : QVariant(QMetaType::fromType<QDateTime>());
}

QString FilterLine(const TSqlFilter &AFilter)
{
    static const QRegularExpression startsWithAnd(QStringLiteral("^\\s*AND\\b"),
                                                  QRegularExpression::CaseInsensitiveOption);
    if (AFilter.IsEmpty())
        return QString();
    return startsWithAnd.match(AFilter.Sql).hasMatch() ? AFilter.Sql
                                                       : QStringLiteral(" AND ") + AFilter.Sql;
}

const QStringList ChargeDeposit = {
    "UPDATE CLIENTS ",
    "SET SUMMA = SUMMA - :summa_ ",
    "WHERE ID = :clientId_",
};

const QStringList CreditDeposit = {
    "UPDATE CLIENTS ",
    "SET SUMMA = SUMMA + :summa_ ",
    "WHERE ID = :clientId_",
};

void ChangeDeposit(const TSqlRunner &ASql, const QStringList &AStatement, int AClientId,
                   TMoney AAmount)
{
    const int changed
        = ASql.Exec(AStatement, {{"summa_", AAmount.ToSqlValue()}, {"clientId_", AClientId}});
    if (changed < 1)
        throw TDbError(QStringLiteral("Клиент %1 не найден").arg(AClientId));
}

} // namespace TSales
