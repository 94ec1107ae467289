/*
 * Runs the data module's statements on a named Qt connection through a TFirebirdSession built on
 * the driver's native handle. Prepare checks that a statement's ":name" tokens match the given
 * parameters exactly and rewrites money parameters into kopeck arithmetic. It then replaces each
 * token with "?" and lists the values in token order. Run hands the result to the session, and any
 * failure goes to Fail, which probes the connection to choose the exception. TransactionOrThrow
 * nests through savepoints counted by FTransactionDepth and reruns an outermost transaction after
 * update conflicts. TSqlRow reads values by name through the column hash, and reads money only
 * through its "_EXACT" text twin.
 */
#include "TSqlRunner.h"

#include "TDbError.h"
#include "TFirebirdSession.h"

#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace {

// The name of the exact twin of a money column in a select list.
constexpr char MoneySuffix[] = "_EXACT";

bool IsMoney(const QVariant &AValue)
{
    // Only a value holding exactly a TMoney counts, not a number that could be converted to one.
    return AValue.metaType() == QMetaType::fromType<TMoney>();
}

// Empty text is bound as empty text, not NULL; flags as 1/0; money as whole kopecks.
QVariant ToSql(const QVariant &AValue)
{
    // A null QString is turned into a non-null empty one, so it is bound as '' rather than NULL.
    if (AValue.metaType() == QMetaType::fromType<QString>() && AValue.toString().isNull())
        return QVariant(QString(QLatin1String("")));
    if (AValue.metaType() == QMetaType::fromType<bool>())
        return QVariant(AValue.toBool() ? 1 : 0);
    // Whole kopecks as qlonglong match the "(CAST(:x AS BIGINT) * 0.01)" that ScaleMoneyTokens
    // writes around the same token.
    if (IsMoney(AValue))
        return QVariant(qlonglong(AValue.value<TMoney>().Kopecks()));
    return AValue;
}

// Calls AOnToken with the start and length of every ":name" outside quoted text.
void ForEachToken(const QString &ASql, const std::function<void(qsizetype, qsizetype)> &AOnToken)
{
    // While quote holds the opening quote character, nothing is scanned for tokens. A doubled
    // quote, as in 'it''s', closes and reopens at once, so its text stays skipped.
    QChar quote;
    for (qsizetype i = 0; i < ASql.size(); ++i) {
        const QChar c = ASql.at(i);
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == '\'' || c == '"') {
            quote = c;
            continue;
        }
        // A colon followed by a digit, a space or another colon starts no token. A token then runs
        // over letters, digits and underscores.
        if (c == ':' && i + 1 < ASql.size()
            && (ASql.at(i + 1).isLetter() || ASql.at(i + 1) == '_')) {
            qsizetype j = i + 1;
            while (j < ASql.size() && (ASql.at(j).isLetterOrNumber() || ASql.at(j) == '_'))
                ++j;
            AOnToken(i, j - i);
            // Resuming at j - 1 lets the loop's ++i continue at the first character after the
            // token.
            i = j - 1;
        }
    }
}

// The statement with every money parameter scaled from kopecks in SQL.
QString ScaleMoneyTokens(const QString &ASql, const QStringList &AMoneyNames)
{
    QString result;
    qsizetype done = 0;
    ForEachToken(ASql, [&](qsizetype AStart, qsizetype ALength) {
        const QString token = ASql.mid(AStart, ALength);
        // mid(1) drops the colon, so the token is compared with the bare parameter name.
        if (!AMoneyNames.contains(token.mid(1)))
            return;
        result += ASql.mid(done, AStart - done);
        // The token itself is kept inside the cast, so Prepare later still turns it into "?". For
        // example, "SUMMA = :summa_" becomes "SUMMA = (CAST(:summa_ AS BIGINT) * 0.01)".
        result += QStringLiteral("(CAST(%1 AS BIGINT) * 0.01)").arg(token);
        done = AStart + ALength;
    });
    return result + ASql.mid(done);
}

} // namespace

bool TSqlRow::Has(const char *AName) const
{
    return FColumns.contains(QLatin1String(AName));
}

int TSqlRow::Index(const char *AName) const
{
    // An unknown column name is a TDbError, never a silent NULL.
    const auto it = FColumns.constFind(QLatin1String(AName));
    if (it == FColumns.constEnd())
        throw TDbError(
            QStringLiteral("Нет столбца %1 в результате запроса").arg(QLatin1String(AName)));
    return it.value();
}

bool TSqlRow::IsNull(const char *AName) const
{
    return FValues.at(Index(AName)).isNull();
}

QVariant TSqlRow::Value(const char *AName) const
{
    return FValues.at(Index(AName));
}

int TSqlRow::Int(const char *AName) const
{
    return Int(Column(AName));
}

int TSqlRow::Int(TSqlColumn AColumn) const
{
    const QVariant v = FValues.at(AColumn.Index);
    // A NULL column reads as 0.
    return v.isNull() ? 0 : v.toInt();
}

qint64 TSqlRow::Int64(const char *AName) const
{
    const QVariant v = FValues.at(Index(AName));
    return v.isNull() ? 0 : v.toLongLong();
}

QString TSqlRow::Str(const char *AName) const
{
    return Str(Column(AName));
}

QString TSqlRow::Str(TSqlColumn AColumn) const
{
    const QVariant v = FValues.at(AColumn.Index);
    // A NULL column reads as a non-null empty string.
    return v.isNull() ? QString(QLatin1String("")) : v.toString();
}

TSqlColumn TSqlRow::MoneyColumn(const char *AName) const
{
    // Only the "_EXACT" text twin is looked up, and the plain money column is never read.
    const auto exact = FColumns.constFind(QLatin1String(AName) + QLatin1String(MoneySuffix));
    if (exact != FColumns.constEnd())
        return {exact.value(), true};
    // Through a double, kopecks would be lost beyond 2^53: every read of money selects the
    // column's exact text.
    throw TDbError(QStringLiteral("Сумма %1 не прочитана точно: в запросе нет столбца %1%2")
                       .arg(QLatin1String(AName), QLatin1String(MoneySuffix)));
}

TMoney TSqlRow::Money(const char *AName) const
{
    return Money(MoneyColumn(AName));
}

TMoney TSqlRow::Money(TSqlColumn AColumn) const
{
    // A TSqlColumn from Column() has Exact false, so only a column found by MoneyColumn can be
    // read as money.
    if (!AColumn.Exact)
        throw TDbError(
            QStringLiteral("Сумма не прочитана точно: в запросе нет её точного столбца"));
    const QVariant v = FValues.at(AColumn.Index);
    if (v.isNull())
        return TMoney();
    TMoney result;
    // Text that does not parse, or an amount outside the storable range, is thrown as an amount
    // refusal and not as a database error.
    if (!TMoney::TryParse(v.toString(), &result) || !result.IsStorable())
        throw TWriteRefused(TWriteRefused::TKind::Amount,
                            QStringLiteral("Сумма %1 вне допустимых пределов").arg(v.toString()));
    return result;
}

QDate TSqlRow::Date(const char *AName) const
{
    return Date(Column(AName));
}

QDate TSqlRow::Date(TSqlColumn AColumn) const
{
    const QVariant v = FValues.at(AColumn.Index);
    if (v.isNull())
        return QDate();
    // When the engine hands a timestamp, only its date part is kept.
    if (v.metaType() == QMetaType::fromType<QDateTime>())
        return v.toDateTime().date();
    return v.toDate();
}

QTime TSqlRow::Time(const char *AName) const
{
    const QVariant v = FValues.at(Index(AName));
    if (v.isNull())
        return QTime();
    if (v.metaType() == QMetaType::fromType<QDateTime>())
        return v.toDateTime().time();
    return v.toTime();
}

QDateTime TSqlRow::DateTime(const char *AName) const
{
    return DateTime(Column(AName));
}

QDateTime TSqlRow::DateTime(TSqlColumn AColumn) const
{
    const QVariant v = FValues.at(AColumn.Index);
    if (v.isNull())
        return QDateTime();
    // A bare date read as a date-time becomes that day's midnight.
    if (v.metaType() == QMetaType::fromType<QDate>())
        return QDateTime(v.toDate(), QTime(0, 0));
    return v.toDateTime();
}

TSqlChanged::operator int() &&
{
    // This runs only on a temporary, so the count is asked of the engine right after the Exec that
    // made it.
    return FRunner.RowsChanged(FSql);
}

TSqlRunner::TSqlRunner(QString AConnectionName)
    : FConnectionName(std::move(AConnectionName))
{}

TSqlRunner::~TSqlRunner() = default;

bool TSqlRunner::IsOpen() const
{
    return QSqlDatabase::database(FConnectionName, false).isOpen();
}

void TSqlRunner::Forget() const
{
    // The session is told to drop its statements before it is destroyed.
    if (FSession)
        FSession->Forget();
    FSession.reset();
}

int TSqlRunner::KeptStatements() const
{
    return FSession ? FSession->KeptCount() : 0;
}

TFirebirdSession &TSqlRunner::Session() const
{
    const QSqlDatabase db = QSqlDatabase::database(FConnectionName, false);
    if (!db.isOpen() || !db.driver())
        throw TDbError(QStringLiteral("Нет подключения к базе данных"));
    // The driver's native handle identifies the connection. A session bound to another handle, as
    // after a reconnect, is forgotten and replaced.
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || !handle.constData())
        throw TDbError(QStringLiteral("Нет подключения к базе данных"));
    if (!FSession || !FSession->IsOn(handle.constData())) {
        Forget();
        FSession = std::make_unique<TFirebirdSession>(handle.constData());
    }
    return *FSession;
}

QStringList TSqlRunner::Tokens(const QString &ASql)
{
    QStringList tokens;
    ForEachToken(ASql, [&](qsizetype AStart, qsizetype ALength) {
        // Skipping the first character leaves the name without its colon.
        tokens << ASql.mid(AStart + 1, ALength - 1);
    });
    return tokens;
}

QString TSqlRunner::MoneyColumn(const QString &AColumn)
{
    // As text: the kopecks of the largest amount (10^18 - 1) times 100 would overflow BIGINT.
    const QString name = AColumn.section(QChar('.'), -1);
    return QStringLiteral("CAST(%1 AS VARCHAR(24)) AS %2%3")
        .arg(AColumn, name, QLatin1String(MoneySuffix));
}

TSqlRunner::TPrepared TSqlRunner::Prepare(const QStringList &ALines,
                                          const TSqlParams &AParams) const
{
    QString sql = Join(ALines);
    // A name that differs from the token (case, colon, underscore) would bind NULL silently.
    QStringList tokens = Tokens(sql);
    // A token used twice needs only one parameter. A parameter given twice, however, lengthens the
    // name list, so the sorted comparison below fails. For example, tokens {a, b} with parameters
    // {a} throw.
    tokens.removeDuplicates();
    QStringList names;
    for (const auto &param : AParams)
        names << param.first;
    QStringList sortedTokens = tokens;
    QStringList sortedNames = names;
    sortedTokens.sort();
    sortedNames.sort();
    if (sortedTokens != sortedNames) {
        throw TDbError(QStringLiteral("Параметры запроса не совпадают: в тексте %1, задано %2")
                           .arg(sortedTokens.join(QLatin1String(", ")),
                                sortedNames.join(QLatin1String(", "))));
    }
    QStringList moneyNames;
    for (const auto &param : AParams) {
        if (!IsMoney(param.second))
            continue;
        const TMoney amount = param.second.value<TMoney>();
        // Every money parameter is range-checked before anything is sent, so an oversized amount
        // is refused as TWriteRefused.
        if (!amount.IsStorable())
            throw TWriteRefused(
                TWriteRefused::TKind::Amount,
                QStringLiteral("Сумма %1 вне допустимых пределов (не больше %2 по "
                               "абсолютной величине).")
                    .arg(amount.ToDisplayString(),
                         TMoney::FromKopecks(TMoney::MaxKopecks).ToDisplayString()));
        moneyNames << param.first;
    }
    if (!moneyNames.isEmpty())
        sql = ScaleMoneyTokens(sql, moneyNames);
    // The connection is checked only after the parameters are validated, so a mismatch is reported
    // even without a connection.
    if (!IsOpen())
        throw TDbError(QStringLiteral("Нет подключения к базе данных"));
    // Every ":name" becomes a "?", and its value takes the place of the "?" in the list.
    TPrepared prepared;
    qsizetype done = 0;
    // A name used twice gets its value twice. For example, ":a OR :a" becomes "? OR ?" with two
    // copies of a's value.
    ForEachToken(sql, [&](qsizetype AStart, qsizetype ALength) {
        prepared.Sql += QStringView(sql).mid(done, AStart - done);
        prepared.Sql += QChar('?');
        done = AStart + ALength;
        const QStringView name = QStringView(sql).mid(AStart + 1, ALength - 1);
        for (const auto &param : AParams) {
            if (param.first == name) {
                prepared.Values << ToSql(param.second);
                break;
            }
        }
    });
    // With no tokens, the text goes out unchanged.
    if (done == 0)
        prepared.Sql = sql;
    else
        prepared.Sql += QStringView(sql).mid(done);
    return prepared;
}

void TSqlRunner::Run(const TPrepared &AStatement,
                     const std::function<void(const TSqlRow &)> &AOnRow, int *ARowsChanged) const
{
    TFirebirdSession &session = Session();
    TFirebirdError error;
    const bool ok = session.Run(
        AStatement.Sql, AStatement.Values,
        [&](const QHash<QString, int> &AColumns, const QList<QVariant> &AValues) {
            // AOnRow may be empty, as Exec passes none, and the rows are then read and dropped.
            if (AOnRow)
                AOnRow(TSqlRow(AValues, AColumns));
        },
        ARowsChanged, &error);
    if (!ok)
        Fail(error);
}

void TSqlRunner::Select(const QStringList &ALines, const TSqlParams &AParams,
                        const std::function<void(const TSqlRow &)> &AOnRow) const
{
    Run(Prepare(ALines, AParams), AOnRow, nullptr);
}

void TSqlRunner::ExecReturning(const QStringList &ALines, const TSqlParams &AParams,
                               const std::function<void(const TSqlRow &)> &AOnRow) const
{
    // The engine hands the one row of such a statement once; a write that changed nothing gives
    // a row of NULLs.
    bool seen = false;
    Run(
        Prepare(ALines, AParams),
        [&](const TSqlRow &ARow) {
            // Only the first row is handed on, even if the engine gives more.
            if (!seen)
                AOnRow(ARow);
            seen = true;
        },
        nullptr);
}

TSqlChanged TSqlRunner::Exec(const QStringList &ALines, const TSqlParams &AParams) const
{
    TPrepared prepared = Prepare(ALines, AParams);
    Run(prepared, {}, nullptr);
    // The sent text is kept so the row count can be asked for later about this same statement.
    return TSqlChanged(*this, std::move(prepared.Sql));
}

int TSqlRunner::RowsChanged(const QString &ASql) const
{
    TFirebirdError error;
    const int rows = Session().RowsChanged(ASql, &error);
    // A negative count with no error text is returned as it is and not thrown.
    if (rows < 0 && !error.Text.isEmpty())
        Fail(error);
    return rows;
}

void TSqlRunner::ExecUnprepared(const QString &ASql) const
{
    if (!IsOpen())
        throw TDbError(QStringLiteral("Нет подключения к базе данных"));
    TFirebirdError error;
    // These failures are thrown as TDbError directly, without the connection probe of Fail, so
    // they never become TConnectionLost or TUpdateConflict.
    if (!Session().Execute(ASql, &error))
        throw TDbError(error.Text.trimmed().isEmpty() ? QStringLiteral("Ошибка базы данных")
                                                      : error.Text.trimmed());
}

int TSqlRunner::InsertReturningId(const QStringList &ALines, const TSqlParams &AParams) const
{
    int id = 0;
    bool seen = false;
    Run(
        Prepare(ALines, AParams),
        [&](const TSqlRow &ARow) {
            // Column 0 is read whatever its name. No row, or an id of 0 or less, is an error.
            if (!seen)
                id = ARow.Int(TSqlColumn{0});
            seen = true;
        },
        nullptr);
    if (!seen || id <= 0)
        throw TDbError(QStringLiteral("Новая запись не вернула свой ID"));
    return id;
}

void TSqlRunner::Fail(const TFirebirdError &AError) const
{
    // Only a failed statement asks whether the connection still answers.
    bool alive = false;
    {
        // The probe runs through the plain Qt connection in its own scope, so the query is gone
        // before anything is thrown.
        QSqlQuery probe(QSqlDatabase::database(FConnectionName, false));
        alive = probe.exec(QStringLiteral("SELECT 1 FROM RDB$DATABASE")) && probe.next();
    }
    const QString text = AError.Text.trimmed().isEmpty() ? QStringLiteral("Ошибка базы данных")
                                                         : AError.Text.trimmed();
    if (alive) {
        // A conflict is reported as such only while the connection still answers, because a lost
        // connection outranks it.
        if (AError.IsConflict())
            throw TUpdateConflict(text);
        throw TDbError(text);
    }
    // The handler is told before the throw, with the same engine text.
    if (FConnectionLost)
        FConnectionLost(text);
    throw TConnectionLost(QStringLiteral("Нет связи с базой данных.\n") + text);
}

void TSqlRunner::TransactionOrThrow(const std::function<void()> &ABody) const
{
    // Savepoint names follow the depth: an outer transaction at depth 1 uses "TX_1" for its first
    // nested part, and a part nested inside that uses "TX_2". A conflict inside still reaches the
    // outermost level, which reruns the whole transaction.
    if (FTransactionDepth > 0) {
        // Inside another transaction: a savepoint makes this part all or nothing on its own,
        // and the outer transaction still commits or rolls back the whole.
        const QString savepoint = QStringLiteral("TX_%1").arg(FTransactionDepth);
        Exec({QStringLiteral("SAVEPOINT ") + savepoint}, {});
        ++FTransactionDepth;
        try {
            ABody();
        } catch (...) {
            // The depth is lowered before the rollback statement, so it stays right even if that
            // statement throws.
            --FTransactionDepth;
            Exec({QStringLiteral("ROLLBACK TO SAVEPOINT ") + savepoint}, {});
            throw;
        }
        --FTransactionDepth;
        // "ONLY" releases this savepoint alone and leaves the outer ones in place.
        Exec({QStringLiteral("RELEASE SAVEPOINT ") + savepoint + QStringLiteral(" ONLY")}, {});
        return;
    }
    const qint64 start = RetryClockMs();
    for (int attempt = 1;; ++attempt) {
        try {
            RunTransactionOnce(ABody, attempt);
            return;
        } catch (const TUpdateConflict &conflict) {
            // The other connection has finished by now (the engine waited for it, and the
            // transaction is rolled back): a new transaction sees its changes.
            const qint64 left = FRetry.DeadlineMs - (RetryClockMs() - start);
            // A second attempt always runs, even when the deadline has already passed. With a
            // deadline of 0, attempt 1 conflicts and is retried, and attempt 2 then throws.
            if (left <= 0 && attempt >= 2)
                throw TUpdateConflict(QStringLiteral("Данные не записаны: другое рабочее место "
                                                     "одновременно изменяло те же записи. "
                                                     "Повторите действие.\n")
                                      + conflict.Message());
            const int window = FRetry.WindowMs(attempt + 1);
            // The wait falls between half the window and the whole window. For a window of 100 it
            // is 50 + RetryRandom(51), which gives 50 to 100. It is then cut to the time left and
            // never falls below 0.
            const int wait = window / 2 + RetryRandom(window - window / 2 + 1);
            ++FConflictRetries;
            RetrySleep(int(std::max<qint64>(0, std::min<qint64>(wait, left))));
        }
    }
}

qint64 TSqlRunner::RetryClockMs() const
{
    // A test clock, when set, replaces the steady clock.
    if (FRetry.Clock)
        return FRetry.Clock();
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void TSqlRunner::RetrySleep(int AMilliseconds) const
{
    if (FRetry.Sleep)
        FRetry.Sleep(AMilliseconds);
    else if (AMilliseconds > 0)
        QThread::msleep(ulong(AMilliseconds));
}

int TSqlRunner::RetryRandom(int ABound) const
{
    // A bound of 1 or less gives 0 without asking any generator.
    if (ABound <= 1)
        return 0;
    return FRetry.Random ? FRetry.Random(ABound) : QRandomGenerator::global()->bounded(ABound);
}

void TSqlRunner::RunTransactionOnce(const std::function<void()> &ABody, int AAttempt) const
{
    TFirebirdSession &session = Session();
    TFirebirdError error;
    // A failed begin throws before the depth is raised, so the depth stays at 0.
    if (!session.Begin(&error))
        Fail(error);
    // A raised depth sends nested calls from ABody to the savepoint branch. Calling the hook
    // inside try means a throw from it also rolls back.
    ++FTransactionDepth;
    try {
        if (FAttemptStarted)
            FAttemptStarted(AAttempt);
        ABody();
    } catch (...) {
        --FTransactionDepth;
        session.Rollback();
        throw;
    }
    --FTransactionDepth;
    // A failed commit is rolled back and thrown through Fail, so a conflict at commit is retried
    // like one in ABody.
    if (!session.Commit(&error)) {
        session.Rollback();
        Fail(error);
    }
}

bool TSqlRunner::Transaction(const std::function<void()> &ABody) const
{
    try {
        TransactionOrThrow(ABody);
        return true;
    } catch (const std::exception &) {
        return false;
    }
}
