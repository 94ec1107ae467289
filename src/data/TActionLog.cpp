/*
 * Lists the journal's action codes, names them for display and turns the journal window's filter
 * into SQL conditions. A new code of TAction needs adding both to Actions and to ActionName. A
 * code left out of Actions is missing from that list, and one left out of ActionName shows as
 * empty text.
 */
#include "TActionLog.h"

#include "TListFilters.h"

namespace TActionLog {

QList<int> Actions()
{
    // Kept in ascending code order, 1 to 26, matching the enum, since the header promises code
    // order.
    return {CheckIn,          CheckOut,        Payment,         Purchase,         ClientCreated,
            ClientChanged,    OperatorCreated, OperatorChanged, OperatorDeleted,  Login,
            LoginRefused,     RoomAdded,       RoomChanged,     RoomDeleted,      ServiceAdded,
            ServiceChanged,   ServiceDeleted,  PacketAdded,     PacketChanged,    PacketDeleted,
            FreezeCreated,    FreezeEnded,     PaymentReversed, PurchaseReturned, KioskLeft,
            KioskLeaveRefused};
}

QString ActionName(int AAction)
{
    // Names are the Russian texts shown in the journal window; each case returns a fixed string
    // literal.
    switch (AAction) {
    case CheckIn:
        return QStringLiteral("Вход клиента");
    case CheckOut:
        return QStringLiteral("Выход клиента");
    case Payment:
        return QStringLiteral("Оплата");
    case Purchase:
        return QStringLiteral("Покупка");
    case ClientCreated:
        return QStringLiteral("Новый клиент");
    case ClientChanged:
        return QStringLiteral("Изменение клиента");
    case OperatorCreated:
        return QStringLiteral("Новый пользователь");
    case OperatorChanged:
        return QStringLiteral("Изменение пользователя");
    case OperatorDeleted:
        return QStringLiteral("Удаление пользователя");
    case Login:
        return QStringLiteral("Вход пользователя");
    case LoginRefused:
        return QStringLiteral("Отказ во входе");
    case RoomAdded:
        return QStringLiteral("Новый зал");
    case RoomChanged:
        return QStringLiteral("Изменение зала");
    case RoomDeleted:
        return QStringLiteral("Удаление зала");
    case ServiceAdded:
        return QStringLiteral("Новая услуга");
    case ServiceChanged:
        return QStringLiteral("Изменение услуги");
    case ServiceDeleted:
        return QStringLiteral("Удаление услуги");
    case PacketAdded:
        return QStringLiteral("Новый пакет");
    case PacketChanged:
        return QStringLiteral("Изменение пакета");
    case PacketDeleted:
        return QStringLiteral("Удаление пакета");
    case FreezeCreated:
        return QStringLiteral("Заморозка абонементов");
    case FreezeEnded:
        return QStringLiteral("Разморозка абонементов");
    case PaymentReversed:
        return QStringLiteral("Сторно платежа");
    case PurchaseReturned:
        return QStringLiteral("Возврат покупки");
    case KioskLeft:
        return QStringLiteral("Выход из киоска");
    case KioskLeaveRefused:
        return QStringLiteral("Отказ в выходе из киоска");
    // Codes outside the enum, such as 0 or 27, get an empty name rather than a number.
    default:
        return {};
    }
}

} // namespace TActionLog

TSqlFilter TActionLogFilter::Sql() const
{
    using namespace TListConditions;
    // The four conditions are joined with And on the columns of the journal table as alias L, so
    // the query that uses this filter must name that table L. Each condition gets its own distinct
    // name string as the last argument.
    return Period(QStringLiteral("L.ACTION_TIME"), From, To, QStringLiteral("logTime"))
        .And(Id(QStringLiteral("L.ID_USER"), UserId, QStringLiteral("logUser_")))
        .And(Id(QStringLiteral("L.ID_CLIENT"), ClientId, QStringLiteral("logClient_")))
        .And(Id(QStringLiteral("L.ACTION_TYPE"), Action, QStringLiteral("logAction_")));
}
