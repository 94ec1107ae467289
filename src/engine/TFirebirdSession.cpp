/*
 * Runs SQL on an existing engine attachment through the DSQL C API and converts parameters and
 * columns to and from QVariant the way the Qt driver does. A session caches prepared statements by
 * their SQL text, up to MaxKept, and evicts the least recently used among those not busy reading
 * rows. Run binds parameters, executes, and hands each row to a callback along with a column-name
 * map. It uses the transaction opened by Begin, or else one of its own that it commits or rolls
 * back. Execute runs statements immediately after dropping idle cached ones. Forget, also run on
 * destruction, rolls back and frees every cached statement.
 */
#include "TFirebirdSession.h"

#include "TEngineStatus.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QTime>

#include <ibase.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

// Every prepare, describe, execute and fetch uses SQL dialect 3.
constexpr unsigned short Dialect = 3;
// Blobs are written and read in pieces of this size, which fits the unsigned short segment length.
constexpr int BlobSegment = 32 * 1024;

// The day the engine counts its dates from.
const QDate &BaseDate()
{
    static const QDate base(1858, 11, 17);
    return base;
}

bool Failed(const ISC_STATUS *AStatus, TFirebirdError *AError)
{
    // A vector reports an error only when it starts with isc_arg_gds and its first code is
    // nonzero. Anything else counts as success.
    if (AStatus[0] != 1 || AStatus[1] == 0)
        return false;
    if (AError) {
        AError->SqlCode = int(isc_sqlcode(AStatus));
        // The vector is pairs of a kind and a value, but for a counted string (two values).
        AError->Codes.clear();
        for (const ISC_STATUS *item = AStatus; *item != isc_arg_end;) {
            if (*item == isc_arg_gds)
                AError->Codes << qint64(item[1]);
            item += *item == isc_arg_cstring ? 3 : 2;
        }
        // The wording is the same as in EngineStatusText, but it is decoded as UTF-8 and joined by
        // " - ".
        QStringList parts;
        char buffer[1024];
        const ISC_STATUS *vector = AStatus;
        while (fb_interpret(buffer, sizeof buffer, &vector))
            parts << QString::fromUtf8(buffer);
        AError->Text = parts.join(QLatin1String(" - "));
    }
    return true;
}

// An empty value counts as NULL, as the driver has it: a null text or byte array, an invalid
// date, time or moment.
bool IsNullValue(const QVariant &AValue)
{
    if (AValue.isNull())
        return true;
    switch (AValue.typeId()) {
    case QMetaType::QString:
        // The value is read in place, so a string is tested for being null rather than merely
        // empty.
        return static_cast<const QString *>(AValue.constData())->isNull();
    case QMetaType::QByteArray:
        return static_cast<const QByteArray *>(AValue.constData())->isNull();
    case QMetaType::QDateTime:
        return static_cast<const QDateTime *>(AValue.constData())->isNull();
    case QMetaType::QDate:
        return static_cast<const QDate *>(AValue.constData())->isNull();
    case QMetaType::QTime:
        return static_cast<const QTime *>(AValue.constData())->isNull();
    default:
        return false;
    }
}

// The type of a NULL of a column: that of its values, as the driver gives it.
QMetaType NullType(const XSQLVAR &AVar)
{
    // The lowest bit of sqltype only marks a nullable column, so it is masked off before the type
    // is matched.
    switch (AVar.sqltype & ~1) {
    case SQL_TEXT:
    case SQL_VARYING:
        return QMetaType::fromType<QString>();
    case SQL_LONG:
    case SQL_SHORT:
        // A negative scale marks a fixed-point number. Its values come out as double, so its NULL
        // is a double too.
        return AVar.sqlscale < 0 ? QMetaType::fromType<double>() : QMetaType::fromType<int>();
    case SQL_INT64:
        return AVar.sqlscale < 0 ? QMetaType::fromType<double>() : QMetaType::fromType<qlonglong>();
    case SQL_FLOAT:
    case SQL_DOUBLE:
        return QMetaType::fromType<double>();
    case SQL_TIMESTAMP:
        return QMetaType::fromType<QDateTime>();
    case SQL_TYPE_TIME:
        return QMetaType::fromType<QTime>();
    case SQL_TYPE_DATE:
        return QMetaType::fromType<QDate>();
    case SQL_BLOB:
        return QMetaType::fromType<QByteArray>();
    case SQL_BOOLEAN:
        return QMetaType::fromType<bool>();
    default:
        // An unknown type gives an invalid QMetaType, and Value then hands back a plain invalid
        // QVariant.
        return QMetaType();
    }
}

ISC_TIME ToTime(const QTime &ATime)
{
    // The engine counts the time of day in ten-thousandths of a second, so milliseconds are
    // multiplied by 10. For example, 12:00 is 43,200,000 ms and is stored as 432,000,000.
    return ISC_TIME(ATime.msecsSinceStartOfDay()) * 10;
}

QTime FromTime(ISC_TIME ATime)
{
    // Dividing by 10 drops the tenths of a millisecond that the engine may hold.
    return QTime(0, 0).addMSecs(int(ATime / 10));
}

// Memory for a descriptor area of ACount variables.
struct TArea
{
    std::vector<char> Bytes;
    XSQLDA *Da = nullptr;

    void Resize(int ACount)
    {
        // XSQLDA_LENGTH covers the header plus the variables. At least one variable is always
        // allotted, and sqln tells the engine how many it may fill.
        Bytes.assign(XSQLDA_LENGTH(std::max(ACount, 1)), 0);
        Da = reinterpret_cast<XSQLDA *>(Bytes.data());
        Da->version = SQLDA_VERSION1;
        Da->sqln = short(std::max(ACount, 1));
    }
};

bool StartTransaction(isc_db_handle ADb, isc_tr_handle *ATr, TFirebirdError *AError)
{
    ISC_STATUS_ARRAY status{};
    *ATr = 0;
    // No parameter block: the engine's default, a snapshot that writes and waits for locks.
    isc_start_transaction(status, ATr, 1, &ADb, 0, nullptr);
    return !Failed(status, AError);
}

bool CommitTransaction(isc_tr_handle *ATr, TFirebirdError *AError)
{
    ISC_STATUS_ARRAY status{};
    isc_commit_transaction(status, ATr);
    return !Failed(status, AError);
}

// A transaction the engine no longer knows (the connection is gone) is given up all the same.
void RollbackTransaction(isc_tr_handle *ATr)
{
    // A zero handle means there is no transaction, so nothing is sent to the engine.
    if (!*ATr)
        return;
    ISC_STATUS_ARRAY status{};
    // The status is ignored and the handle cleared, so a dead connection does not stop the session
    // from starting a new transaction.
    isc_rollback_transaction(status, ATr);
    *ATr = 0;
}

} // namespace

bool TFirebirdError::IsConflict() const
{
    // SQL code -913 counts as a conflict outright. Otherwise any of the four update or lock
    // conflict codes collected in Codes makes it one.
    if (SqlCode == -913)
        return true;
    for (const qint64 code : Codes) {
        if (code == isc_update_conflict || code == isc_deadlock || code == isc_lock_conflict
            || code == isc_lock_timeout)
            return true;
    }
    return false;
}

// Holds a prepared statement, its input and output descriptor areas, and the buffers those areas
// point into. The data and NULL vectors must not be resized once FreshStatement has set sqldata
// and sqlind, or those pointers would dangle. Busy is set while Run reads rows, Kept while the
// statement is in the cache, and LastUse orders eviction.
class TFirebirdSession::TStatement
{
public:
    isc_stmt_handle Handle = 0;
    int Type = 0;
    TArea In;
    TArea Out;
    std::vector<short> InTypes; // as described, without the NULL flag
    std::vector<std::vector<char>> InData;
    std::vector<short> InNull;
    std::vector<std::vector<char>> OutData;
    std::vector<short> OutNull;
    QHash<QString, int> Columns;
    QList<QVariant> Row;
    bool Busy = false;
    bool Kept = false;
    quint64 LastUse = 0;
};

// The session borrows the attachment: it copies the handle value, and nothing here detaches it.
TFirebirdSession::TFirebirdSession(const void *AAttachment)
    : FAttachment(*static_cast<const isc_db_handle *>(AAttachment))
{}

TFirebirdSession::~TFirebirdSession()
{
    Forget();
}

bool TFirebirdSession::IsOn(const void *AAttachment) const
{
    // Handle values are compared, so a null pointer or another attachment gives false.
    return AAttachment && FAttachment == *static_cast<const isc_db_handle *>(AAttachment);
}

bool TFirebirdSession::Begin(TFirebirdError *AError)
{
    // Transactions do not nest: a second Begin fails and leaves the open one untouched.
    if (FTransaction) {
        if (AError)
            *AError = {QStringLiteral("Транзакция уже начата"), 0, {}};
        return false;
    }
    isc_tr_handle tr = 0;
    if (!StartTransaction(FAttachment, &tr, AError))
        return false;
    FTransaction = tr;
    return true;
}

bool TFirebirdSession::Commit(TFirebirdError *AError)
{
    // A copy of the handle is passed, so FTransaction keeps it when the commit fails and Rollback
    // can still end it.
    isc_tr_handle tr = FTransaction;
    if (!CommitTransaction(&tr, AError))
        return false;
    FTransaction = 0;
    return true;
}

void TFirebirdSession::Rollback()
{
    // The handle is cleared whether or not the engine accepted the rollback.
    isc_tr_handle tr = FTransaction;
    RollbackTransaction(&tr);
    FTransaction = 0;
}

TFirebirdSession::TStatement *
TFirebirdSession::FreshStatement(const QString &ASql, unsigned ATransaction, TFirebirdError *AError)
{
    // The unique_ptr frees the object if allocation fails. Once a handle exists, fail passes the
    // statement to Drop, so the engine's handle is freed too. The result belongs to the caller,
    // who frees it through Drop or Release.
    auto statement = std::make_unique<TStatement>();
    ISC_STATUS_ARRAY status{};
    isc_db_handle db = FAttachment;
    isc_tr_handle tr = ATransaction;
    isc_dsql_allocate_statement(status, &db, &statement->Handle);
    if (Failed(status, AError))
        return nullptr;
    TStatement *s = statement.get();
    const auto fail = [&] {
        Drop(statement.release());
        return nullptr;
    };
    // Prepare first describes the output into room for 20 columns. A wider select reports its real
    // count in sqld and is described again into an area that fits it.
    s->Out.Resize(20);
    const QByteArray sql = ASql.toUtf8();
    isc_dsql_prepare(status, &tr, &s->Handle, 0, sql.constData(), Dialect, s->Out.Da);
    if (Failed(status, AError))
        return fail();
    if (s->Out.Da->sqld > s->Out.Da->sqln) {
        s->Out.Resize(s->Out.Da->sqld);
        isc_dsql_describe(status, &s->Handle, Dialect, s->Out.Da);
        if (Failed(status, AError))
            return fail();
    }
    // The input side works the same way: room for 10 parameters first, and a second describe when
    // more are reported.
    s->In.Resize(10);
    isc_dsql_describe_bind(status, &s->Handle, Dialect, s->In.Da);
    if (Failed(status, AError))
        return fail();
    if (s->In.Da->sqld > s->In.Da->sqln) {
        s->In.Resize(s->In.Da->sqld);
        isc_dsql_describe_bind(status, &s->Handle, Dialect, s->In.Da);
        if (Failed(status, AError))
            return fail();
    }
    // The statement type decides whether Run fetches through a cursor or takes one row from
    // execute2, and what AskRowsChanged counts.
    const char items[] = {isc_info_sql_stmt_type};
    char info[16]{};
    isc_dsql_sql_info(status, &s->Handle, sizeof items, items, sizeof info, info);
    if (Failed(status, AError))
        return fail();
    if (info[0] == isc_info_sql_stmt_type) {
        // The reply is the tag, a two-byte length, then the value.
        const short length = short(isc_vax_integer(info + 1, 2));
        s->Type = int(isc_vax_integer(info + 3, length));
    }

    const int inputs = s->In.Da->sqld;
    s->InTypes.resize(size_t(inputs));
    s->InData.resize(size_t(inputs));
    s->InNull.assign(size_t(inputs), 0);
    for (int i = 0; i < inputs; ++i) {
        XSQLVAR &var = s->In.Da->sqlvar[i];
        // The described type is stored without the NULL bit, because Bind rewrites sqltype on
        // every run.
        s->InTypes[size_t(i)] = short(var.sqltype & ~1);
        // Each buffer has at least 8 bytes, and a VARYING one gets 2 more for its length prefix. A
        // 10-byte VARCHAR, for example, gets 12.
        const short length = (var.sqltype & ~1) == SQL_VARYING ? short(var.sqllen + 2) : var.sqllen;
        s->InData[size_t(i)].assign(size_t(std::max<short>(length, 8)), 0);
        var.sqldata = s->InData[size_t(i)].data();
        var.sqlind = &s->InNull[size_t(i)];
    }
    const int outputs = s->Out.Da->sqld;
    s->OutData.resize(size_t(outputs));
    s->OutNull.assign(size_t(outputs), 0);
    for (int i = 0; i < outputs; ++i) {
        XSQLVAR &var = s->Out.Da->sqlvar[i];
        const short length = (var.sqltype & ~1) == SQL_VARYING ? short(var.sqllen + 2) : var.sqllen;
        s->OutData[size_t(i)].assign(size_t(std::max<short>(length, 8)), 0);
        var.sqldata = s->OutData[size_t(i)].data();
        var.sqlind = &s->OutNull[size_t(i)];
        // A column is named by its alias, or else by its field name, trimmed and upper-cased.
        QString name = QString::fromUtf8(var.aliasname, var.aliasname_length).trimmed();
        if (name.isEmpty())
            name = QString::fromUtf8(var.sqlname, var.sqlname_length).trimmed();
        name = name.toUpper();
        // When two columns share a name, the first index is kept.
        if (!s->Columns.contains(name))
            s->Columns.insert(name, i);
    }
    // Row holds one value per column and is refilled in place for every row.
    s->Row.resize(outputs);
    return statement.release();
}

TFirebirdSession::TStatement *
TFirebirdSession::Statement(const QString &ASql, unsigned ATransaction, TFirebirdError *AError)
{
    // A cached statement is returned as it is, busy or not. Run checks Busy before calling here.
    const auto it = FKept.constFind(ASql);
    if (it != FKept.constEnd()) {
        it.value()->LastUse = ++FUses;
        return it.value();
    }
    TStatement *statement = FreshStatement(ASql, ATransaction, AError);
    if (!statement)
        return nullptr;
    // When the cache is full, the least recently used idle statement is dropped. If every one is
    // busy, nothing is dropped and the cache grows past MaxKept.
    if (FKept.size() >= MaxKept) {
        // The statement used longest ago and not reading its rows now makes room.
        auto oldest = FKept.end();
        for (auto candidate = FKept.begin(); candidate != FKept.end(); ++candidate) {
            if (!candidate.value()->Busy
                && (oldest == FKept.end() || candidate.value()->LastUse < oldest.value()->LastUse))
                oldest = candidate;
        }
        if (oldest != FKept.end()) {
            Drop(oldest.value());
            FKept.erase(oldest);
        }
    }
    statement->Kept = true;
    statement->LastUse = ++FUses;
    FKept.insert(ASql, statement);
    return statement;
}

void TFirebirdSession::Release(TStatement *AStatement)
{
    // Only an uncached statement is freed. A cached one stays for the next run of the same SQL.
    if (AStatement && !AStatement->Kept)
        Drop(AStatement);
}

void TFirebirdSession::Drop(TStatement *AStatement)
{
    // DSQL_drop frees the engine's statement handle along with any open cursor.
    if (AStatement->Handle) {
        ISC_STATUS_ARRAY status{};
        isc_dsql_free_statement(status, &AStatement->Handle, DSQL_drop);
    }
    delete AStatement;
}

void TFirebirdSession::Forget()
{
    // Any open transaction is ended before the statements are freed.
    Rollback();
    for (TStatement *statement : std::as_const(FKept))
        Drop(statement);
    FKept.clear();
}

namespace {

// Writes ABytes into a new blob of the transaction and gives its id.
bool WriteBlob(isc_db_handle ADb, isc_tr_handle ATr, const QByteArray &ABytes, ISC_QUAD *AId,
               TFirebirdError *AError)
{
    ISC_STATUS_ARRAY status{};
    isc_blob_handle blob = 0;
    // The engine fills in the blob id on creation, and Bind then stores that id as the parameter's
    // value.
    isc_create_blob2(status, &ADb, &ATr, &blob, AId, 0, nullptr);
    if (Failed(status, AError))
        return false;
    // For example, 70,000 bytes go as 32,768, 32,768 and 4,464.
    for (qsizetype done = 0; done < ABytes.size(); done += BlobSegment) {
        const qsizetype length = std::min<qsizetype>(BlobSegment, ABytes.size() - done);
        isc_put_segment(status, &blob, static_cast<unsigned short>(length),
                        ABytes.constData() + done);
        if (Failed(status, AError)) {
            ISC_STATUS_ARRAY ignored{};
            // A failed put cancels the blob, so the partial one is discarded rather than closed.
            isc_cancel_blob(ignored, &blob);
            return false;
        }
    }
    isc_close_blob(status, &blob);
    return !Failed(status, AError);
}

bool ReadBlob(isc_db_handle ADb, isc_tr_handle ATr, ISC_QUAD AId, QByteArray *ABytes,
              TFirebirdError *AError)
{
    ISC_STATUS_ARRAY status{};
    isc_blob_handle blob = 0;
    isc_open_blob2(status, &ADb, &ATr, &blob, &AId, 0, nullptr);
    if (Failed(status, AError))
        return false;
    QByteArray bytes;
    char buffer[BlobSegment];
    for (;;) {
        unsigned short length = 0;
        const ISC_STATUS result = isc_get_segment(status, &blob, &length, sizeof buffer, buffer);
        // isc_segment means the buffer took only part of a segment. That part is kept and reading
        // goes on, so segments larger than the buffer are joined.
        if (result == 0 || status[1] == isc_segment) {
            bytes.append(buffer, length);
            continue;
        }
        // isc_segstr_eof ends a complete read. Any other status is an error and closes the blob.
        if (status[1] == isc_segstr_eof)
            break;
        Failed(status, AError);
        ISC_STATUS_ARRAY ignored{};
        isc_close_blob(ignored, &blob);
        return false;
    }
    isc_close_blob(status, &blob);
    if (Failed(status, AError))
        return false;
    *ABytes = bytes;
    return true;
}

// Puts AValue into the input variable AVar, described as ADescribed, as the driver does: the
// value is converted to the parameter's type here; text longer than the parameter is cut.
bool Bind(XSQLVAR &AVar, short ADescribed, const QVariant &AValue, isc_db_handle ADb,
          isc_tr_handle ATr, TFirebirdError *AError)
{
    // The NULL bit is set on the type in both cases so the engine reads the indicator: -1 means
    // NULL, 0 means a value.
    if (IsNullValue(AValue)) {
        AVar.sqltype = short(ADescribed | 1);
        *AVar.sqlind = -1;
        return true;
    }
    AVar.sqltype = short(ADescribed | 1);
    *AVar.sqlind = 0;
    char *data = AVar.sqldata;
    // A fixed-point parameter is stored as an integer, scaled by ten to the power of minus the
    // scale and rounded half up. For example, 3.14159 into a scale -2 column gives floor(0.5 +
    // 314.159) = 314.
    const auto scaled = [&](double AValueToScale) {
        return std::floor(0.5 + AValueToScale * std::pow(10.0, -AVar.sqlscale));
    };
    switch (ADescribed) {
    case SQL_INT64: {
        const qint64 v
            = AVar.sqlscale < 0 ? qint64(scaled(AValue.toDouble())) : AValue.toLongLong();
        std::memcpy(data, &v, sizeof v);
        break;
    }
    case SQL_LONG: {
        const qint32 v = AVar.sqlscale < 0 ? qint32(scaled(AValue.toDouble())) : AValue.toInt();
        std::memcpy(data, &v, sizeof v);
        break;
    }
    case SQL_SHORT: {
        const short v
            = AVar.sqlscale < 0 ? short(scaled(AValue.toDouble())) : short(AValue.toInt());
        std::memcpy(data, &v, sizeof v);
        break;
    }
    case SQL_FLOAT: {
        const float v = float(AValue.toDouble());
        std::memcpy(data, &v, sizeof v);
        break;
    }
    case SQL_DOUBLE: {
        const double v = AValue.toDouble();
        std::memcpy(data, &v, sizeof v);
        break;
    }
    case SQL_TIMESTAMP: {
        const QDateTime moment = AValue.toDateTime();
        ISC_TIMESTAMP v;
        // Dates count days from BaseDate, so 17 November 1858 is day 0 and the next day is 1.
        v.timestamp_date = ISC_DATE(BaseDate().daysTo(moment.date()));
        v.timestamp_time = ToTime(moment.time());
        std::memcpy(data, &v, sizeof v);
        break;
    }
    case SQL_TYPE_TIME: {
        const ISC_TIME v = ToTime(AValue.toTime());
        std::memcpy(data, &v, sizeof v);
        break;
    }
    case SQL_TYPE_DATE: {
        const ISC_DATE v = ISC_DATE(BaseDate().daysTo(AValue.toDate()));
        std::memcpy(data, &v, sizeof v);
        break;
    }
    case SQL_VARYING:
    case SQL_TEXT: {
        const QByteArray text = AValue.toString().toUtf8();
        // Text is measured in UTF-8 bytes and cut at the parameter's byte length. CHAR is padded
        // with spaces up to its full length.
        const short length = short(std::min<qsizetype>(text.size(), AVar.sqllen));
        if (ADescribed == SQL_VARYING) {
            // VARCHAR data start with a two-byte length, so "abc" is written as 3 followed by its
            // three bytes.
            std::memcpy(data, &length, sizeof length);
            std::memcpy(data + sizeof length, text.constData(), size_t(length));
        } else {
            std::memcpy(data, text.constData(), size_t(length));
            std::memset(data + length, ' ', size_t(AVar.sqllen - length));
        }
        break;
    }
    case SQL_BLOB: {
        ISC_QUAD id{};
        if (!WriteBlob(ADb, ATr, AValue.toByteArray(), &id, AError))
            return false;
        std::memcpy(data, &id, sizeof id);
        break;
    }
    case SQL_BOOLEAN:
        *data = AValue.toBool() ? 1 : 0;
        break;
    case SQL_NULL:
        // "? IS NULL": the parameter only tells whether there is a value.
        break;
    default:
        if (AError)
            *AError
                = {QStringLiteral("Параметр запроса неизвестного типа %1").arg(ADescribed), 0, {}};
        return false;
    }
    return true;
}

// The value of an output variable, as the driver gives it.
bool Value(const XSQLVAR &AVar, isc_db_handle ADb, isc_tr_handle ATr, QVariant *AValue,
           TFirebirdError *AError)
{
    // A column is NULL only when it is nullable and its indicator is nonzero. The NULL is
    // converted to the column's type, so callers see the same types as for its values.
    if ((AVar.sqltype & 1) && *AVar.sqlind) {
        QVariant v;
        v.convert(NullType(AVar));
        *AValue = v;
        return true;
    }
    const char *data = AVar.sqldata;
    const auto read = [data](auto AValueOfType) {
        std::memcpy(&AValueOfType, data, sizeof AValueOfType);
        return AValueOfType;
    };
    // For example, a stored 12345 with scale -2 comes out as 123.45.
    const double scale = AVar.sqlscale < 0 ? std::pow(10.0, AVar.sqlscale) : 1.0;
    switch (AVar.sqltype & ~1) {
    case SQL_VARYING: {
        const short length = read(short());
        *AValue = QString::fromUtf8(data + sizeof length, length);
        break;
    }
    // CHAR keeps its full declared length, trailing spaces included.
    case SQL_TEXT:
        *AValue = QString::fromUtf8(data, AVar.sqllen);
        break;
    case SQL_INT64:
        *AValue = AVar.sqlscale < 0 ? QVariant(double(read(qint64())) * scale)
                                    : QVariant(qlonglong(read(qint64())));
        break;
    case SQL_LONG:
        *AValue = AVar.sqlscale < 0 ? QVariant(double(read(qint32())) * scale)
                                    : QVariant(int(read(qint32())));
        break;
    case SQL_SHORT:
        *AValue = AVar.sqlscale < 0 ? QVariant(double(read(short())) * scale)
                                    : QVariant(int(read(short())));
        break;
    case SQL_FLOAT:
        *AValue = double(read(float()));
        break;
    case SQL_DOUBLE:
        *AValue = read(double());
        break;
    case SQL_TIMESTAMP: {
        const ISC_TIMESTAMP v = read(ISC_TIMESTAMP());
        *AValue = QDateTime(BaseDate().addDays(v.timestamp_date), FromTime(v.timestamp_time));
        break;
    }
    case SQL_TYPE_TIME:
        *AValue = FromTime(read(ISC_TIME()));
        break;
    case SQL_TYPE_DATE:
        *AValue = BaseDate().addDays(read(ISC_DATE()));
        break;
    case SQL_BLOB: {
        QByteArray bytes;
        if (!ReadBlob(ADb, ATr, read(ISC_QUAD()), &bytes, AError))
            return false;
        *AValue = bytes;
        break;
    }
    case SQL_BOOLEAN:
        *AValue = *data != 0;
        break;
    default:
        *AValue = QVariant();
        break;
    }
    return true;
}

// The rows a write changed, asked of the engine: by the kind of the statement, as the driver
// counts them; all kinds together for a procedure or a block.
int AskRowsChanged(isc_stmt_handle AStatement, int AType, TFirebirdError *AError, bool *AOk)
{
    // wanted stays 0 for procedures, blocks and any other kind, and the three change counts are
    // then summed.
    char wanted = 0;
    switch (AType) {
    case isc_info_sql_stmt_select:
        wanted = isc_info_req_select_count;
        break;
    case isc_info_sql_stmt_update:
        wanted = isc_info_req_update_count;
        break;
    case isc_info_sql_stmt_delete:
        wanted = isc_info_req_delete_count;
        break;
    case isc_info_sql_stmt_insert:
        wanted = isc_info_req_insert_count;
        break;
    default:
        break;
    }
    ISC_STATUS_ARRAY status{};
    const char items[] = {isc_info_sql_records};
    char buffer[64]{};
    isc_dsql_sql_info(status, &AStatement, sizeof items, items, sizeof buffer, buffer);
    if (Failed(status, AError)) {
        *AOk = false;
        return -1;
    }
    *AOk = true;
    int result = -1;
    // The reply starts with the records tag and its two-byte length, so the counts begin at byte
    // 3. Each count is a tag, a two-byte length and the value.
    for (const char *p = buffer + 3; p < buffer + sizeof buffer && *p != isc_info_end;) {
        const char type = *p++;
        const short length = short(isc_vax_integer(p, 2));
        p += 2;
        const int value = int(isc_vax_integer(p, length));
        p += length;
        // For example, a block that inserted 2 rows and updated 3 gives 5. A reply with none of
        // the three counts gives -1.
        if (wanted == 0) {
            if (type == isc_info_req_insert_count || type == isc_info_req_update_count
                || type == isc_info_req_delete_count)
                result = std::max(result, 0) + value;
        } else if (type == wanted) {
            // A single-kind statement returns its matching count as soon as it is found, so an
            // update reports only its update count.
            return value;
        }
    }
    return result;
}

} // namespace

bool TFirebirdSession::Run(const QString &ASql, const QList<QVariant> &AParams,
                           const TRowHandler &AOnRow, int *ARowsChanged, TFirebirdError *AError)
{
    // Outside Begin/Commit the statement has a transaction of its own, which ends with it:
    // committed when all went well, else rolled back. Statements run while its rows are read
    // have their own in turn.
    const bool own = FTransaction == 0;
    isc_tr_handle tr = FTransaction;
    if (own && !StartTransaction(FAttachment, &tr, AError))
        return false;
    // finish ends an own transaction. On success it commits, and a failed commit is reported and
    // then rolled back. With Begin's transaction the result passes through unchanged.
    const auto finish = [&](bool AOk) {
        if (!own)
            return AOk;
        if (AOk) {
            TFirebirdError error;
            if (CommitTransaction(&tr, &error))
                return true;
            if (AError)
                *AError = error;
        }
        RollbackTransaction(&tr);
        return false;
    };
    TStatement *statement = nullptr;
    // A busy cached statement has an open cursor, so a nested run of the same SQL gets an uncached
    // statement, which release then frees.
    const auto kept = FKept.constFind(ASql);
    if (kept != FKept.constEnd() && kept.value()->Busy)
        statement = FreshStatement(ASql, tr, AError); // a read inside the rows of the same read
    else
        statement = Statement(ASql, tr, AError);
    if (!statement)
        return finish(false);
    // Busy is cleared before Release, so a cached statement can be evicted again and an uncached
    // one is freed.
    const auto release = [&] {
        statement->Busy = false;
        Release(statement);
    };
    XSQLDA *in = statement->In.Da;
    // The count of values must match the described parameters exactly. Two markers with three
    // values, for example, fail before anything is bound.
    if (AParams.size() != in->sqld) {
        if (AError)
            *AError = {QStringLiteral("Запрос ждёт %1 параметров, задано %2")
                           .arg(in->sqld)
                           .arg(AParams.size()),
                       0,
                       {}};
        release();
        return finish(false);
    }
    for (int i = 0; i < in->sqld; ++i) {
        // Blob parameters are created in the same transaction, so they belong to it and end with
        // it.
        if (!Bind(in->sqlvar[i], statement->InTypes[size_t(i)], AParams.at(i), FAttachment, tr,
                  AError)) {
            release();
            return finish(false);
        }
    }

    ISC_STATUS_ARRAY status{};
    XSQLDA *out = statement->Out.Da;
    // Anything but a select runs through execute2, which returns at most one row straight into
    // out, for example a procedure's outputs. Selects open a cursor instead.
    const bool singleton = statement->Type != isc_info_sql_stmt_select
                           && statement->Type != isc_info_sql_stmt_select_for_upd;
    if (singleton && out->sqld > 0)
        isc_dsql_execute2(status, &tr, &statement->Handle, Dialect, in, out);
    else
        isc_dsql_execute(status, &tr, &statement->Handle, Dialect, in);
    if (Failed(status, AError)) {
        release();
        return finish(false);
    }
    // The count is taken right after execute, before any rows are read.
    if (ARowsChanged) {
        bool ok = false;
        *ARowsChanged = AskRowsChanged(statement->Handle, statement->Type, AError, &ok);
        if (!ok) {
            release();
            return finish(false);
        }
    }
    // A statement without columns is finished once it has executed.
    if (out->sqld == 0) {
        release();
        return finish(true);
    }

    const auto readRow = [&] {
        for (int i = 0; i < out->sqld; ++i) {
            // Values are read in the same transaction because blob ids are opened in it.
            if (!Value(out->sqlvar[i], FAttachment, tr, &statement->Row[i], AError))
                return false;
        }
        return true;
    };
    const auto closeCursor = [&] {
        // Only a cursor needs closing. DSQL_close keeps the prepared statement for reuse.
        if (!singleton) {
            ISC_STATUS_ARRAY ignored{};
            isc_dsql_free_statement(ignored, &statement->Handle, DSQL_close);
        }
    };
    // Busy marks the open cursor while the callback may run other statements on this session.
    statement->Busy = true;
    bool ok = true;
    try {
        if (singleton) {
            ok = readRow();
            if (ok && AOnRow)
                AOnRow(statement->Columns, statement->Row);
        } else {
            for (;;) {
                const ISC_STATUS fetched = isc_dsql_fetch(status, &statement->Handle, Dialect, out);
                // isc_dsql_fetch returns 100 when no rows are left.
                if (fetched == 100)
                    break;
                if (Failed(status, AError) || !readRow()) {
                    ok = false;
                    break;
                }
                if (AOnRow)
                    AOnRow(statement->Columns, statement->Row);
            }
        }
    } catch (...) {
        // An exception from the callback closes the cursor, frees the statement and rolls back an
        // own transaction before it passes on. Begin's transaction is left to the caller.
        closeCursor();
        release();
        if (own)
            RollbackTransaction(&tr);
        throw;
    }
    closeCursor();
    release();
    return finish(ok);
}

// Asks the cached statement of ASql for its counts again. Gives -1 when that SQL is not cached or
// the engine fails.
int TFirebirdSession::RowsChanged(const QString &ASql, TFirebirdError *AError)
{
    const auto it = FKept.constFind(ASql);
    if (it == FKept.constEnd())
        return -1;
    bool ok = false;
    const int rows = AskRowsChanged(it.value()->Handle, it.value()->Type, AError, &ok);
    return ok ? rows : -1;
}

bool TFirebirdSession::Execute(const QString &ASql, TFirebirdError *AError)
{
    // Kept statements that read a table hold it against a change of its structure.
    for (auto it = FKept.begin(); it != FKept.end();) {
        // A busy statement is kept because an outer Run is still reading its cursor.
        if (it.value()->Busy) {
            ++it;
            continue;
        }
        Drop(it.value());
        it = FKept.erase(it);
    }
    const bool own = FTransaction == 0;
    isc_tr_handle tr = FTransaction;
    if (own && !StartTransaction(FAttachment, &tr, AError))
        return false;
    ISC_STATUS_ARRAY status{};
    isc_db_handle db = FAttachment;
    const QByteArray sql = ASql.toUtf8();
    // execute_immediate prepares and runs in one call, with no parameters or result, and nothing
    // of it enters the cache.
    isc_dsql_execute_immediate(status, &db, &tr, 0, sql.constData(), Dialect, nullptr);
    const bool ok = !Failed(status, AError);
    // Inside Begin's transaction the outcome is left to the caller's Commit or Rollback.
    if (!own)
        return ok;
    if (ok && CommitTransaction(&tr, AError))
        return true;
    // A failed statement or a failed commit both end in rollback, so the own transaction never
    // stays open.
    RollbackTransaction(&tr);
    return false;
}
