#include "TBenchMessages.h"
#include "TBenchSupport.h"
#include "TDModule.h"
#include "TDateBox.h"
#include "TFormOrders.h"
#include "TFormPayments.h"
#include "TPaymentsTableModel.h"
#include "TSalesTableModel.h"

#include <QApplication>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTextStream>

#include <functional>

// The payments list and the sales journal on the sample database: a refresh of each over all
// its rows, from the query to the filled model, against a plain select of the same rows into
// records (the statements the lists send, without the ordering the lists do in memory); and a
// refresh of the payments list filtered to one month.

namespace {

const int Runs = BenchScale(5, 1);

// The payments with their clients' names, read by column position into records.
TPaymentList PlainPayments(const QString &AConnection, const QString &ASql)
{
    QSqlQuery query(QSqlDatabase::database(AConnection));
    query.setForwardOnly(true);
    query.exec(ASql);
    const QSqlRecord record = query.record();
    const int id = record.indexOf("ID"), client = record.indexOf("ID_CLIENT"),
              summa = record.indexOf("SUMMA"), time = record.indexOf("CREATED_TIME"),
              by = record.indexOf("CREATED_BY"), comments = record.indexOf("COMMENTS"),
              name = record.indexOf("FIRST_NAME");
    TPaymentList result;
    while (query.next()) {
        TPayment payment;
        payment.Id = query.value(id).toInt();
        payment.ClientId = query.value(client).toInt();
        payment.Summa = TMoney::FromDouble(query.value(summa).toDouble());
        payment.PayTime = query.value(time).toDateTime();
        payment.ManagerId = query.value(by).toInt();
        payment.Comments = query.value(comments).toString();
        payment.ClientName
            = PersonName(query.value(name + 1).toString(), query.value(name).toString(),
                         query.value(name + 2).toString());
        result << payment;
    }
    return result;
}

// The sales of the journal, read by column position into records.
TSaleList PlainSales(const QString &AConnection, const QString &ASql)
{
    QSqlQuery query(QSqlDatabase::database(AConnection));
    query.setForwardOnly(true);
    query.exec(ASql);
    TSaleList result;
    while (query.next()) {
        TSale sale;
        sale.Id = query.value(0).toInt();
        sale.SaleTime = query.value(1).toDateTime();
        sale.ClientId = query.value(2).toInt();
        const int packetId = query.value(4).toInt();
        sale.IsPacket = packetId > 0;
        sale.ItemId = sale.IsPacket ? packetId : query.value(3).toInt();
        sale.Price = TMoney::FromDouble(query.value(5).toDouble());
        sale.Comments = query.value(6).toString();
        sale.ClientName = PersonName(query.value(7).toString(), query.value(8).toString(),
                                     query.value(9).toString());
        sale.ItemName = query.value(10).toString();
        result << sale;
    }
    return result;
}

} // namespace

int main(int argc, char *argv[])
{
    PrepareBenchEnvironment();
    QApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);

    TDModule dm;
    if (!OpenBenchDatabase(dm, err))
        return 1;
    TBenchMessages messages;
    dm.SetMessageService(&messages);

    TFormPayments payments(dm, messages);
    TFormOrders orders(dm, messages);
    // One read first, so every timing finds the pages in the cache alike.
    payments.RefreshTable();
    orders.RefreshTable();

    const double paymentsMs = MedianRunMs(Runs, [&] { payments.RefreshTable(); });
    const qsizetype paymentRows = payments.Model()->rowCount();
    qsizetype plainPaymentRows = 0;
    const QString paymentsSql = TDModule::PaymentListStatement().join(QChar('\n'));
    const double paymentsPlainMs = MedianRunMs(
        Runs, [&] { plainPaymentRows = PlainPayments(dm.ConnectionName(), paymentsSql).size(); });

    const double salesMs = MedianRunMs(Runs, [&] { orders.RefreshTable(); });
    const qsizetype saleRows = orders.Model()->rowCount();
    qsizetype plainSaleRows = 0;
    const QString salesSql = TDModule::SaleListStatement().join(QChar('\n'));
    const double salesPlainMs = MedianRunMs(
        Runs, [&] { plainSaleRows = PlainSales(dm.ConnectionName(), salesSql).size(); });

    // The month of the middle payment, through the window's own filter boxes.
    const QDate middle = payments.Model()->Rows().at(paymentRows / 2).PayTime.date();
    const QDate first(middle.year(), middle.month(), 1);
    payments.findChild<TDateBox *>(QStringLiteral("dateFrom"))->SetValue(first);
    payments.findChild<TDateBox *>(QStringLiteral("dateTo"))
        ->SetValue(first.addMonths(1).addDays(-1));
    payments.findChild<QPushButton *>(QStringLiteral("buttonFilter"))->click();
    const double monthMs = MedianRunMs(Runs, [&] { payments.RefreshTable(); });
    const qsizetype monthRows = payments.Model()->rowCount();

    err << "payments=" << paymentRows << " (plain " << plainPaymentRows << ") sales=" << saleRows
        << " (plain " << plainSaleRows << ") month " << first.toString(Qt::ISODate) << "="
        << monthRows << Qt::endl;
    err << "payments/plain=" << paymentsMs / paymentsPlainMs
        << " sales/plain=" << salesMs / salesPlainMs << " all/month=" << paymentsMs / monthMs
        << Qt::endl;
    out << "payments_ms=" << qRound(paymentsMs) << " payments_plain_ms=" << qRound(paymentsPlainMs)
        << " sales_ms=" << qRound(salesMs) << " sales_plain_ms=" << qRound(salesPlainMs)
        << " payments_month_ms=" << qRound(monthMs) << Qt::endl;
    return paymentRows == plainPaymentRows && saleRows == plainSaleRows ? 0 : 1;
}
