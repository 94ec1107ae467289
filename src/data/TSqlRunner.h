#pragma once

#include "TConflictRetry.h"
#include "TMoney.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVariant>

#include <functional>
#include <memory>

class TFirebirdSession;
struct TFirebirdError;

// Named values bound to a statement: {"clientId_", 5}. The names are the statement's tokens
// without the colon.
using TSqlParams = QList<QPair<QString, QVariant>>;

// A column of a result found once, for a read of many rows that reads it by its position.
struct TSqlColumn
{
    int Index = -1;
    bool Exact = false; // a money column read through its exact twin
};

// One row of a result, read by column name through indices resolved once per statement.
// NULL reads as 0, empty text or the invalid date/time.
class TSqlRow
{
public:
    TSqlRow(const QList<QVariant> &AValues, const QHash<QString, int> &AColumns)
        : FValues(AValues)
        , FColumns(AColumns)
    {}

    bool Has(const char *AName) const;
    bool IsNull(const char *AName) const;
    QVariant Value(const char *AName) const;
    int Int(const char *AName) const;
    qint64 Int64(const char *AName) const;
    bool Flag(const char *AName) const { return Int(AName) > 0; }
    QString Str(const char *AName) const;
    // Read exactly from TSqlRunner::MoneyColumn(AName), which the statement must select (else
    // TDbError); an amount beyond the money columns' range is thrown as TWriteRefused.
    TMoney Money(const char *AName) const;
    QDate Date(const char *AName) const;
    QTime Time(const char *AName) const;
    QDateTime DateTime(const char *AName) const;

    // The same reads by a column found once: a name is looked up in a hash of the column
    // names on every call, which a read of many rows feels. MoneyColumn finds the exact twin
    // when the statement selects it.
    TSqlColumn Column(const char *AName) const { return {Index(AName)}; }
    TSqlColumn MoneyColumn(const char *AName) const;
    int Int(TSqlColumn AColumn) const;
    bool Flag(TSqlColumn AColumn) const { return Int(AColumn) > 0; }
    QString Str(TSqlColumn AColumn) const;
    TMoney Money(TSqlColumn AColumn) const;
    QDate Date(TSqlColumn AColumn) const;
    QDateTime DateTime(TSqlColumn AColumn) const;

private:
    int Index(const char *AName) const;

    const QList<QVariant> &FValues;
    const QHash<QString, int> &FColumns;
};

// The number of rows a write changed, asked of the engine only when it is read: the count is a
// round trip to the server of its own, which most writes do not need. It is read at once, from
// the value Exec returns ("const int changed = Exec(...)", "Exec(...) == 0"); kept aside, it
// cannot be read.
class TSqlRunner;
class TSqlChanged
{
public:
    TSqlChanged(const TSqlRunner &ARunner, QString ASql)
        : FRunner(ARunner)
        , FSql(std::move(ASql))
    {}
    TSqlChanged(const TSqlChanged &) = delete;
    TSqlChanged &operator=(const TSqlChanged &) = delete;

    operator int() &&;

private:
    const TSqlRunner &FRunner;
    QString FSql;
};

// Runs the statements of the data module on one named connection. A statement is the list of
// its lines, joined by line breaks. Every failure is thrown as TDbError.
// Each statement is prepared once on the connection and kept (TFirebirdSession), and runs in
// the runner's own transactions through the engine's client API: outside Transaction each
// statement has a transaction of its own, committed when its rows are read, so a read never
// keeps a transaction open and sees all that other desks committed before it began.
// Money is exact both ways. A scaled NUMERIC is read and bound through a double (as Qt's
// Firebird driver has it, whose values the runner gives alike), so a TMoney parameter
// ":summa_" is sent as whole kopecks and written into the statement as
// "(CAST(:summa_ AS BIGINT) * 0.01)"; an amount beyond the columns' range is refused. A read
// selects MoneyColumn("SUMMA") beside the column, and TSqlRow::Money("SUMMA") takes that.
class TSqlRunner
{
public:
    explicit TSqlRunner(QString AConnectionName);
    ~TSqlRunner();
    TSqlRunner(const TSqlRunner &) = delete;
    TSqlRunner &operator=(const TSqlRunner &) = delete;

    QString ConnectionName() const { return FConnectionName; }
    bool IsOpen() const;
    // Drops the kept statements and a transaction left open: called before the connection is
    // closed.
    void Forget() const;
    // How many prepared statements are kept on the connection.
    int KeptStatements() const;
    // Told (with the engine's text) whenever a statement finds the connection gone; the
    // statement then throws TConnectionLost.
    void SetConnectionLostHandler(std::function<void(const QString &AReason)> AHandler)
    {
        FConnectionLost = std::move(AHandler);
    }

    // Told at the start of each attempt of an outermost transaction (1, 2, ...), once the
    // transaction has begun: tests change rows from another connection there.
    void SetAttemptStarted(std::function<void(int AAttempt)> AHook)
    {
        FAttemptStarted = std::move(AHook);
    }

    // How a transaction that met another connection's change is run again (TConflictRetry);
    // tests set a clock and a sleep of their own.
    void SetConflictRetry(TConflictRetry ARetry) { FRetry = std::move(ARetry); }
    const TConflictRetry &ConflictRetry() const { return FRetry; }
    // How many times a transaction has been run again after a conflict, since the runner was
    // made: the benchmarks of several desks print it.
    int ConflictRetries() const { return FConflictRetries; }

    // Runs a read and hands each row to AOnRow in the order returned.
    void Select(const QStringList &ALines, const TSqlParams &AParams,
                const std::function<void(const TSqlRow &)> &AOnRow) const;
    // Runs a statement that returns no rows; the number of rows it changed, asked of the engine
    // only when the caller reads it.
    TSqlChanged Exec(const QStringList &ALines, const TSqlParams &AParams) const;
    // Runs a statement that the program wrote itself and that binds no values, unprepared: DDL,
    // and PSQL whose ":variables" are no parameters.
    void ExecUnprepared(const QString &ASql) const;
    // Runs an INSERT ... RETURNING ID and gives the new ID.
    int InsertReturningId(const QStringList &ALines, const TSqlParams &AParams) const;
    // Runs a write with a RETURNING clause and hands its one row to AOnRow (a row of NULLs when
    // nothing was written).
    void ExecReturning(const QStringList &ALines, const TSqlParams &AParams,
                       const std::function<void(const TSqlRow &)> &AOnRow) const;

    // Runs ABody inside one transaction: committed when it returns, rolled back when it throws.
    // False when anything failed (nothing of ABody then remains). Inside another transaction of
    // this runner it runs under a savepoint and becomes part of the outer one. When another
    // connection changed the same rows meanwhile (an update conflict, a lock conflict or a
    // deadlock: TUpdateConflict), the whole transaction is rolled back and run again from its
    // start after a random wait, until the deadline of ConflictRetry(); then it fails with a
    // TUpdateConflict. ABody must therefore set its results afresh on each run.
    bool Transaction(const std::function<void()> &ABody) const;
    // As Transaction, but the exception is passed on after the rollback.
    void TransactionOrThrow(const std::function<void()> &ABody) const;

    // The select-list item that reads a money column exactly, as its decimal text:
    // MoneyColumn("CLIENTS.SUMMA") is "CAST(CLIENTS.SUMMA AS VARCHAR(24)) AS SUMMA_EXACT".
    static QString MoneyColumn(const QString &AColumn);

    // The statement text that is sent: the lines joined by line breaks.
    static QString Join(const QStringList &ALines) { return ALines.join(QChar('\n')); }
    // The parameter tokens of a statement (":name_" gives "name_"), outside quoted text.
    static QStringList Tokens(const QString &ASql);

private:
    friend class TSqlChanged;

    // The statement as it is sent, "?" for each parameter, and the values in their order.
    struct TPrepared
    {
        QString Sql;
        QList<QVariant> Values;
    };
    TPrepared Prepare(const QStringList &ALines, const TSqlParams &AParams) const;
    // The session on the connection, made on first use and again for a new connection.
    TFirebirdSession &Session() const;
    // Runs a prepared statement, handing its rows to AOnRow; throws on failure.
    void Run(const TPrepared &AStatement, const std::function<void(const TSqlRow &)> &AOnRow,
             int *ARowsChanged) const;
    // The rows the last run of ASql changed.
    int RowsChanged(const QString &ASql) const;
    // Throws the error of a failed statement: TConnectionLost when the connection no longer
    // answers, else TDbError (TUpdateConflict for another connection's change of the same rows).
    [[noreturn]] void Fail(const TFirebirdError &AError) const;

    QString FConnectionName;
    std::function<void(const QString &)> FConnectionLost;
    std::function<void(int)> FAttemptStarted;
    void RunTransactionOnce(const std::function<void()> &ABody, int AAttempt) const;
    // The retry's clock, sleep and random numbers: the test's when set, else the program's.
    qint64 RetryClockMs() const;
    void RetrySleep(int AMilliseconds) const;
    int RetryRandom(int ABound) const;

    TConflictRetry FRetry;
    mutable int FConflictRetries = 0;

    mutable int FTransactionDepth = 0;
    mutable std::unique_ptr<TFirebirdSession> FSession;
};
