#pragma once

#include <QString>

#include <exception>

// Why a write of the data module stored nothing, as the operator is told it: one text per kind
// of reason, and apart from it the engine's own text (empty where a rule of the program refused).
struct TWriteFailure
{
    enum class TReason {
        None,
        // Another desk changed the same rows at that moment, and still did after the retries.
        Conflict,
        // The connection to the database is gone (already told to the operator on its own).
        ConnectionLost,
        // A client, service, packet, room or operator that no longer exists or was deleted.
        RecordGone,
        // An amount beyond what the money columns hold.
        Amount,
        // A purchase above the client's deposit.
        LowBalance,
        // A value the database or a rule of the program does not allow (a login taken...).
        Constraint,
        // Any other error of the database.
        Database,
    };

    TReason Reason = TReason::None;
    QString Text;
    QString Details;

    bool IsEmpty() const { return Reason == TReason::None; }

    // The failure of a write whose body threw AError.
    static TWriteFailure FromException(const std::exception &AError);
    static TWriteFailure Refused(TReason AReason, const QString &AText);

    // The records whose disappearance a write tells apart.
    enum class TRecord { Client, Service, Packet, Room, Operator };
    // "Клиент не найден: ..." for a record that no longer exists or was deleted meanwhile.
    static QString GoneText(TRecord ARecord);
    static QString ConflictText();
    static QString DatabaseText();
    static QString AmountText();
    // A price of a service, a packet or a purchase below zero.
    static QString NegativePriceText();
};
