#pragma once

#include "TRecords.h"

#include <QDate>
#include <QString>

// What the exported service-use report shows: the day it is made, the period as the date boxes
// stand (an invalid date: that side is open) and the grid's rows in the grid's order.
struct TServiceUseReport
{
    QDate Today;
    QDate StartDate;
    QDate EndDate;
    // The line under the period that says which client the rows are of; empty for all clients.
    QString ClientText;
    TServiceList Rows;
};

// Writes the service-use report as an .xlsx workbook: the title lines in column C (the client,
// when the rows are of one, in C4), the header
// in row 5, one numbered row per service from row 6, "Конец отчета" after the last, and a bar
// chart of the counts to the right of the table.
class TServiceUseWorkbook
{
public:
    // "Отчетный период: 01.01.2019 - по текущее время" and the like.
    static QString PeriodText(const QDate &AStart, const QDate &AEnd);
    // "Клиент: Иванов Иван Иванович (ID 12)" for a client number (AFullName: the client's name,
    // empty when unknown), "Клиент: ФИО содержит «Иван»" for a part of a name, both joined when
    // both narrow; empty when neither does.
    static QString ClientText(int AClientId, const QString &AFullName, const QString &ANamePart);

    // Writes the workbook to AFileName, which must not exist yet unless AReplace is set, and is
    // never the database ADatabase being read nor another database (TFilePlacement). The file
    // appears complete or not at all, readable by its owner only; false with AError (naming the
    // file and the cause) on failure.
    static bool Write(const QString &AFileName, const TServiceUseReport &AReport, QString *AError,
                      bool AReplace = false, const QString &ADatabase = {});
};
