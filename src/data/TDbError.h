#pragma once

#include <QString>

#include <stdexcept>

// A database error that a read passes to its caller.
class TDbError : public std::runtime_error
{
public:
    explicit TDbError(const QString &AMessage)
        : std::runtime_error(AMessage.toStdString())
        , FMessage(AMessage)
    {}
    const QString &Message() const { return FMessage; }

private:
    QString FMessage;
};

// The connection to the database is gone (the engine dropped it): nothing was stored. The data
// module has already told the program (TDModule::ConnectionLost), so it is not shown again.
class TConnectionLost : public TDbError
{
public:
    using TDbError::TDbError;
};

// Another connection changed the same rows at the same time (an update conflict or a
// deadlock): the transaction was undone and may be tried again.
class TUpdateConflict : public TDbError
{
public:
    using TDbError::TDbError;
};

// A write that the program refuses by a rule of its own (a record gone meanwhile, an amount out
// of range, a balance too low, a login taken): nothing of it was stored, and the text is the
// reason as the operator reads it. A write's body throws it; TDModule turns it into
// LastWriteError().
class TWriteRefused : public TDbError
{
public:
    enum class TKind { RecordGone, Amount, LowBalance, Constraint };

    TWriteRefused(TKind AKind, const QString &AReason)
        : TDbError(AReason)
        , FKind(AKind)
    {}
    TKind Kind() const { return FKind; }

private:
    TKind FKind;
};

// The text of any exception as the operator is shown it.
inline QString ExceptionText(const std::exception &AError)
{
    if (const auto *dbError = dynamic_cast<const TDbError *>(&AError))
        return dbError->Message();
    return QString::fromUtf8(AError.what());
}
