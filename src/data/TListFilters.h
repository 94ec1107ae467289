#pragma once

#include "TMoney.h"
#include "TSqlFilter.h"

#include <QDate>
#include <QString>

// The conditions that the filter groups of the payments list and the sales journal are made of.
// Each takes a column or expression that the program itself wrote and the operator's value, which
// is only ever bound; an empty value gives no condition. AParam names the bound value, so two
// conditions of one filter must be given different names.
namespace TListConditions {

// AColumn's moments from the start of AFrom to the end of ATo, both days included; an invalid
// date leaves that end open.
TSqlFilter Period(const QString &AColumn, const QDate &AFrom, const QDate &ATo,
                  const QString &AParam);
// AColumn equal to AValue; none when AValue is 0 or less.
TSqlFilter Id(const QString &AColumn, int AValue, const QString &AParam);
// The money column AColumn equal to AValue, exactly to the kopeck.
TSqlFilter Amount(const QString &AColumn, TMoney AValue, const QString &AParam);
// AExpression contains AText in any letter case, with no wildcards; AMaxLength is the longest
// text AExpression can hold (a longer text matches nothing).
TSqlFilter Containing(const QString &AExpression, int AMaxLength, const QString &AText,
                      const QString &AParam);
// A client's name as shown (surname, first name, patronymic with blanks between) contains
// AText; ATable is the clients table's name or alias in the statement.
TSqlFilter ClientName(const QString &ATable, const QString &AText, const QString &AParam);

} // namespace TListConditions

// The filter group of the payments list. Each box that is set narrows the list: the period of
// the payment's time, the amount, the client number and a part of the client's name.
struct TPaymentFilter
{
    QDate From;
    QDate To;
    bool HasSumma = false;
    TMoney Summa;
    int ClientId = 0;
    QString ClientName;

    // The condition for GetPaymentList.
    TSqlFilter Sql() const;
};

// The filter group of the sales journal: the period of the sale, the client number, a part of
// the client's name and a part of the name of the service or packet sold.
struct TSaleFilter
{
    QDate From;
    QDate To;
    int ClientId = 0;
    QString ClientName;
    QString ItemName;

    // The condition for GetSaleList.
    TSqlFilter Sql() const;
};
