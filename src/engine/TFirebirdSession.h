#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>

// An error of the engine: its message, its lines joined by " - ", its SQLCODE, and the engine's
// own error codes (isc_..., 335544xxx) of its lines, the first first.
struct TFirebirdError
{
    QString Text;
    int SqlCode = 0;
    QList<qint64> Codes;

    // Another connection's change of the same rows, which a new transaction may get past: an
    // update conflict, a deadlock (SQLCODE -913), a lock conflict of a transaction that does not
    // wait, or a wait for a lock that timed out.
    bool IsConflict() const;
};

// Statements run through the engine's own client API on an attachment that another part of the
// program opened (Qt's driver): each statement is prepared once and kept until the session ends,
// and run in transactions the session starts itself.
// Outside Begin/Commit every statement runs in a transaction of its own, started before it runs
// and committed once its rows are read, as a statement of the driver does: a read sees all that
// other connections committed before it began. The transactions are snapshots that wait for a
// lock, as the engine's default; a write meeting another connection's uncommitted change waits
// for it and fails with an update conflict (SQLCODE -913) when that one commits.
// Values are those Qt's driver gives: text as QString (UTF-8 on the wire), INTEGER and SMALLINT
// as int, BIGINT as qlonglong, scaled numbers and floats as double, DATE as QDate, TIME as QTime,
// TIMESTAMP as QDateTime, blobs as QByteArray, BOOLEAN as bool; NULL as a null QVariant of the
// column's type. A parameter's value is converted here to the type the engine describes for it,
// as the driver does (text longer than the parameter is cut); a null QVariant, a null text and
// an invalid date or time are sent as NULL.
class TFirebirdSession
{
public:
    // AAttachment points to the isc_db_handle of an open attachment, which must outlive the
    // session or be followed by Forget.
    explicit TFirebirdSession(const void *AAttachment);
    ~TFirebirdSession();
    TFirebirdSession(const TFirebirdSession &) = delete;
    TFirebirdSession &operator=(const TFirebirdSession &) = delete;

    // Whether this session runs on the attachment APointer names.
    bool IsOn(const void *AAttachment) const;

    bool InTransaction() const { return FTransaction != 0; }
    bool Begin(TFirebirdError *AError);
    // On failure the transaction is still open: the caller rolls it back.
    bool Commit(TFirebirdError *AError);
    void Rollback();

    // The names of a result's columns, upper case, by position (the first of a name wins), and
    // the values of one row.
    using TRowHandler
        = std::function<void(const QHash<QString, int> &AColumns, const QList<QVariant> &AValues)>;

    // Runs ASql (with "?" for the parameters) with AParams, one per "?" in order, through its
    // kept statement, prepared on first use (at most MaxKept are kept; the one used longest ago
    // goes first). Each row of its result is handed to AOnRow; an exception from AOnRow closes
    // the cursor and passes on (a transaction of the statement's own is then rolled back). With
    // ARowsChanged the number of rows a write changed is asked too, a round trip of its own.
    bool Run(const QString &ASql, const QList<QVariant> &AParams, const TRowHandler &AOnRow,
             int *ARowsChanged, TFirebirdError *AError);
    // The rows the last run of ASql's kept statement changed, asked of the engine after the
    // run; -1 when ASql is kept no more.
    int RowsChanged(const QString &ASql, TFirebirdError *AError);
    // Runs ASql once without preparing it for keeping: DDL and PSQL blocks. The kept statements
    // are dropped first, since a change of a table's structure meets the statements that use it.
    bool Execute(const QString &ASql, TFirebirdError *AError);

    // Drops every kept statement and rolls back an open transaction, without the attachment
    // (before it is closed, or when it is gone).
    void Forget();

    // How many statements are kept.
    int KeptCount() const { return int(FKept.size()); }

    static constexpr int MaxKept = 256;

private:
    class TStatement;

    // The kept statement of ASql, prepared on first use; null with AError when the engine
    // refuses it.
    TStatement *Statement(const QString &ASql, unsigned ATransaction, TFirebirdError *AError);
    // A statement prepared for one run (for a kept one that is busy with its rows); Release
    // drops it.
    TStatement *FreshStatement(const QString &ASql, unsigned ATransaction, TFirebirdError *AError);
    void Release(TStatement *AStatement);
    void Drop(TStatement *AStatement);

    unsigned FAttachment = 0;  // isc_db_handle
    unsigned FTransaction = 0; // isc_tr_handle of Begin
    QHash<QString, TStatement *> FKept;
    quint64 FUses = 0;
};
