#include "TDModule.h"

#include "TSqlRunner.h"

#include <algorithm>

// The sales journal: what was sold, to whom and for how much.

namespace {

TSale ReadSale(const TSqlRow &ARow)
{
    TSale sale;
    sale.Id = ARow.Int("ID");
    sale.SaleTime = ARow.DateTime("CREATED_TIME");
    sale.ClientId = ARow.Int("ID_CLIENT");
    sale.ClientName
        = PersonName(ARow.Str("LAST_NAME"), ARow.Str("FIRST_NAME"), ARow.Str("MIDDLE_NAME"));
    sale.IsPacket = ARow.Int("ID_PACKET") > 0;
    sale.ItemId = sale.IsPacket ? ARow.Int("ID_PACKET") : ARow.Int("ID_SERVICE");
    sale.ItemName = ARow.Str("ITEM_NAME");
    sale.Price = ARow.Money("SUMMA");
    sale.Comments = ARow.Str("COMMENTS");
    if (ARow.Has("RETURN_TIME")) {
        sale.ReturnTime = ARow.DateTime("RETURN_TIME");
        sale.ReturnReason = ARow.Str("RETURN_REASON");
        if (!ARow.IsNull("RETURN_SUMMA_EXACT"))
            sale.ReturnSumma = ARow.Money("RETURN_SUMMA");
    }
    return sale;
}

} // namespace

QStringList TDModule::SaleListStatement(const TSqlFilter &AFilter)
{
    // A packet purchase is its packet row (ID_SERVICE 0). The service rows written with it carry
    // the link to that row and are part of the same sale, so they are neither listed nor summed.
    QStringList lines = {
        "SELECT CLIENT_SERVICE.ID, CLIENT_SERVICE.CREATED_TIME, CLIENT_SERVICE.ID_CLIENT, ",
        "  CLIENT_SERVICE.ID_SERVICE, CLIENT_SERVICE.ID_PACKET, CLIENT_SERVICE.SUMMA, ",
        "  " + TSqlRunner::MoneyColumn("CLIENT_SERVICE.SUMMA") + ", ",
        "  CLIENT_SERVICE.RETURN_TIME, CLIENT_SERVICE.RETURN_REASON, ",
        "  " + TSqlRunner::MoneyColumn("CLIENT_SERVICE.RETURN_SUMMA") + ", ",
        "  CLIENT_SERVICE.COMMENTS, CLIENTS.LAST_NAME, CLIENTS.FIRST_NAME, CLIENTS.MIDDLE_NAME, ",
        "  COALESCE(PACKETS.NAME, SERVICES.NAME, '') AS ITEM_NAME",
        " FROM CLIENT_SERVICE",
        " JOIN CLIENTS ON CLIENTS.ID = CLIENT_SERVICE.ID_CLIENT",
        " LEFT JOIN PACKETS ON PACKETS.ID = CLIENT_SERVICE.ID_PACKET",
        "   AND CLIENT_SERVICE.ID_SERVICE = 0",
        " LEFT JOIN SERVICES ON SERVICES.ID = CLIENT_SERVICE.ID_SERVICE",
        "   AND CLIENT_SERVICE.ID_PACKET = 0",
        " WHERE ((CLIENT_SERVICE.ID_SERVICE = 0 AND CLIENT_SERVICE.ID_PACKET > 0)",
        "     OR (CLIENT_SERVICE.ID_SERVICE > 0 AND CLIENT_SERVICE.ID_PACKET = 0",
        "         AND CLIENT_SERVICE.ID_PACKET_PURCHASE IS NULL))",
    };
    if (!AFilter.IsEmpty())
        lines << AFilter.Line();
    return lines;
}

TSaleList TDModule::GetSaleList(const TSqlFilter &AFilter)
{
    TSaleList result;
    FSql.Select(SaleListStatement(AFilter), AFilter.IsEmpty() ? TSqlParams() : AFilter.Values,
                [&](const TSqlRow &row) { result << ReadSale(row); });
    // Ordered here for the reason GetPaymentList gives.
    std::stable_sort(result.begin(), result.end(), [](const TSale &A, const TSale &B) {
        return A.SaleTime != B.SaleTime ? A.SaleTime < B.SaleTime : A.Id < B.Id;
    });
    return result;
}
