#pragma once

#include "TMoney.h"
#include "TRecords.h"
#include "TSqlFilter.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <atomic>

// One line of the clients list: only what the grid shows, read in one statement together with
// the client's visit figures that the CLIENT_ACTION triggers keep in CLIENTS.
struct TClientListRow
{
    enum TStatus { StatusNone = 0, StatusInside = 1, StatusNeverVisited = 2 };

    int Id = 0;
    // "LastName FirstName MiddleName", trimmed and whole: the grid elides what its column cannot
    // show, an export writes all of it, and the list searches it as the operator types.
    QString FullName;
    QString Phone;
    QDate Bithday; // spelling kept on purpose for stored data and callers
    int Gender = TGender::NotSet;
    bool IsActive = false;
    TMoney Summa;
    QDateTime LastEntryTime; // the check-in of the most recent visit; invalid when none
    int Status = StatusNone;
};

// Every member moves as plain bytes, so the list of 100,000 rows grows by reallocating its block
// instead of moving each row into a new one while both blocks are held.
Q_DECLARE_TYPEINFO(TClientListRow, Q_RELOCATABLE_TYPE);

using TClientListRows = QList<TClientListRow>;

// How much of the clients list one read takes, and how it may be stopped.
struct TClientListSlice
{
    // At most this many rows from the start of the order (the first screen); 0: all of them.
    int First = 0;
    // Room made at once for this many rows (the size of the list read last time).
    qsizetype Expected = 0;
    // Set from another thread, it ends the read at the next row: the rows read so far are
    // returned, and the caller, who set it, throws them away.
    const std::atomic<bool> *Stop = nullptr;
};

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
