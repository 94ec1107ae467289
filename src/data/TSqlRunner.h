#pragma once

#include "TMoney.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QPair>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVariant>

#include <functional>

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
    TSqlRow(const QSqlQuery &AQuery, const QHash<QString, int> &AColumns)
        : FQuery(AQuery)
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

    const QSqlQuery &FQuery;
    const QHash<QString, int> &FColumns;
};

// Runs the statements of the data module on one named connection. A statement is the list of
// its lines, joined by line breaks. Every failure is thrown as TDbError; a read's query is
// destroyed before Select returns, so it never keeps a transaction open.
// Money is exact both ways. Qt's Firebird driver passes every NUMERIC through a double, so a
// TMoney parameter ":summa_" is sent as whole kopecks and written into the statement as
// "(CAST(:summa_ AS BIGINT) * 0.01)"; an amount beyond the columns' range is refused. A read
// selects MoneyColumn("SUMMA") beside the column, and TSqlRow::Money("SUMMA") takes that.
class TSqlRunner
{
public:
    explicit TSqlRunner(QString AConnectionName);

    QString ConnectionName() const { return FConnectionName; }
    bool IsOpen() const;
    // Told (with the engine's text) whenever a statement finds the connection gone; the
    // statement then throws TConnectionLost.
    void SetConnectionLostHandler(std::function<void(const QString &AReason)> AHandler)
    {
        FConnectionLost = std::move(AHandler);
    }

    // Told at the start of each attempt of an outermost transaction (1..ConflictAttempts), once
    // the transaction has begun: tests change rows from another connection there.
    void SetAttemptStarted(std::function<void(int AAttempt)> AHook)
    {
        FAttemptStarted = std::move(AHook);
    }

    // Runs a read and hands each row to AOnRow in the order returned.
    void Select(const QStringList &ALines, const TSqlParams &AParams,
                const std::function<void(const TSqlRow &)> &AOnRow) const;
    // Runs a statement that returns no rows; the number of rows it changed.
    int Exec(const QStringList &ALines, const TSqlParams &AParams) const;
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
    // connection changed the same rows meanwhile (TUpdateConflict), the whole transaction is
    // run again, ConflictAttempts times in all; then it fails with a TUpdateConflict.
    // ABody must therefore set its results afresh on each run.
    bool Transaction(const std::function<void()> &ABody) const;
    // As Transaction, but the exception is passed on after the rollback.
    void TransactionOrThrow(const std::function<void()> &ABody) const;

    // The select-list item that reads a money column exactly, as its decimal text:
    // MoneyColumn("CLIENTS.SUMMA") is "CAST(CLIENTS.SUMMA AS VARCHAR(24)) AS SUMMA_EXACT".
    static QString MoneyColumn(const QString &AColumn);

    static constexpr int ConflictAttempts = 5;

    // The statement text that is sent: the lines joined by line breaks.
    static QString Join(const QStringList &ALines) { return ALines.join(QChar('\n')); }
    // The parameter tokens of a statement (":name_" gives "name_"), outside quoted text.
    static QStringList Tokens(const QString &ASql);

private:
    // The column positions of a query's result by upper-case name; the first of a name wins.
    static QHash<QString, int> Columns(const QSqlQuery &AQuery);
    void Prepare(QSqlQuery &AQuery, const QStringList &ALines, const TSqlParams &AParams) const;
    // Throws the error of a failed statement: TConnectionLost when the connection no longer
    // answers, else TDbError.
    [[noreturn]] void Fail(const QSqlError &AError) const;

    QString FConnectionName;
    std::function<void(const QString &)> FConnectionLost;
    std::function<void(int)> FAttemptStarted;
    void RunTransactionOnce(const std::function<void()> &ABody, int AAttempt) const;

    mutable int FTransactionDepth = 0;
};
