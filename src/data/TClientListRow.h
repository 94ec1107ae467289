#pragma once

#include "TMoney.h"
#include "TRecords.h"
#include "TSqlFilter.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

// One line of the clients list: only what the grid shows, read in one statement together with
// the client's visit figures that the CLIENT_ACTION triggers keep in CLIENTS.
struct TClientListRow
{
    enum TStatus { StatusNone = 0, StatusInside = 1, StatusNeverVisited = 2 };

    int Id = 0;
    QString Name;     // "LastName FirstName MiddleName", trimmed and cut to NameLength
    QString FullName; // the same, not cut: the list searches it as the operator types
    QString Phone;
    QDate Bithday; // spelling kept on purpose for stored data and callers
    int Gender = TGender::NotSet;
    bool IsActive = false;
    TMoney Summa;
    QDateTime LastEntryTime; // the check-in of the most recent visit; invalid when none
    int Status = StatusNone;

    static constexpr int NameLength = 30;
};

// Every member moves as plain bytes, so the list of 100,000 rows grows by reallocating its block
// instead of moving each row into a new one while both blocks are held.
Q_DECLARE_TYPEINFO(TClientListRow, Q_RELOCATABLE_TYPE);

using TClientListRows = QList<TClientListRow>;

// The visit-status choice of the clients list.
namespace TClientVisitFilter {
enum TChoice { All = 0, InsideNow = 1, NeverVisited = 2, EndingSoon = 3, Frozen = 4 };
// How many days ahead "ending soon" looks.
constexpr int EndingSoonDays = 7;
// The condition for AChoice at the moment ANow; none for "all" or an unknown choice. Ending soon:
// the client can still use something, and everything usable ends within EndingSoonDays. Frozen:
// a freeze covers the day of ANow.
TSqlFilter Make(int AChoice, const QDateTime &ANow = QDateTime());
} // namespace TClientVisitFilter
