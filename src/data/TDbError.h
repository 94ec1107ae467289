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

// The text of any exception as the operator is shown it.
inline QString ExceptionText(const std::exception &AError)
{
    if (const auto *dbError = dynamic_cast<const TDbError *>(&AError))
        return dbError->Message();
    return QString::fromUtf8(AError.what());
}
