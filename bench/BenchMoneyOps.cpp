#include "TBenchSupport.h"
#include "TDModule.h"
#include "TEngineEnvironment.h"
#include "TSqlRunner.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <functional>

// Times the front-desk operations that move money and uses, for one client of the sample
// database: a check-in of two services, a purchase of a packet of three services, a payment,
// and the reads of the client's entitlements. Works on a copy, so the sample stays clean.
// An optional argument names another database file to copy instead of the sample.

namespace {

const int Runs = BenchScale(50, 3);

int FirstInt(const TSqlRunner &ASql, const QStringList &ALines, const TSqlParams &AParams = {})
{
    int value = 0;
    bool found = false;
    ASql.Select(ALines, AParams, [&](const TSqlRow &row) {
        if (!found)
            value = row.Int("ID");
        found = true;
    });
    return value;
}

int AddService(const TSqlRunner &ASql, const QString &AName)
{
    return ASql.InsertReturningId(
        {"INSERT INTO SERVICES (NAME, PRICE, COUNT_INIT, IS_ACTIVE, PERIOD, PERIOD_TYPE, ID_ROOM)",
         " VALUES (:name_, 500, 0, 1, 0, 0, 0) RETURNING ID"},
        {{"name_", AName}});
}

// A packet of exactly three active services, from the sample or made in the copy.
TPacket PacketOfThree(const TSqlRunner &ASql)
{
    TPacket packet;
    packet.Id = FirstInt(ASql, {"SELECT PS.ID_PACKET AS ID FROM PACKET_SERVICES PS",
                                " JOIN PACKETS P ON P.ID = PS.ID_PACKET WHERE P.IS_ACTIVE > 0",
                                " GROUP BY PS.ID_PACKET HAVING COUNT(*) = 3"});
    if (packet.Id == 0) {
        packet.Id = ASql.InsertReturningId({"INSERT INTO PACKETS (NAME, PRICE, IS_ACTIVE, PERIOD,",
                                            " PERIOD_TYPE) VALUES ('Замер', 1500, 1, 1, 5)",
                                            " RETURNING ID"},
                                           {});
        for (int i = 1; i <= 3; ++i) {
            ASql.Exec(
                {"INSERT INTO PACKET_SERVICES (ID_PACKET, ID_SERVICE) VALUES (:p_, :s_)"},
                {{"p_", packet.Id}, {"s_", AddService(ASql, QStringLiteral("Замер %1").arg(i))}});
        }
    }
    ASql.Select({"SELECT " + TSqlRunner::MoneyColumn("PRICE"), " FROM PACKETS WHERE ID = :id_"},
                {{"id_", packet.Id}},
                [&](const TSqlRow &row) { packet.Price = row.Money("PRICE"); });
    ASql.Select({"SELECT S.ID, " + TSqlRunner::MoneyColumn("S.PRICE"), " FROM PACKET_SERVICES PS",
                 " JOIN SERVICES S ON S.ID = PS.ID_SERVICE WHERE PS.ID_PACKET = :id_"},
                {{"id_", packet.Id}}, [&](const TSqlRow &row) {
                    TService service;
                    service.Id = row.Int("ID");
                    service.Price = row.Money("PRICE");
                    packet.Services << service;
                });
    return packet;
}

// The median of AStep over the runs; APrepare runs before each step, outside the timing.
double TimeMs(const std::function<bool()> &AStep, QTextStream &AOut, const char *AName,
              const std::function<void()> &APrepare = {})
{
    QList<double> timings;
    if (APrepare)
        APrepare();
    AStep(); // warms the caches
    for (int i = 0; i < Runs; ++i) {
        if (APrepare)
            APrepare();
        QElapsedTimer timer;
        timer.start();
        const bool ok = AStep();
        timings << timer.nsecsElapsed() / 1e6;
        if (!ok) {
            AOut << AName << " failed at run " << i + 1 << Qt::endl;
            return -1;
        }
    }
    const double median = MedianMs(timings);
    AOut << AName << ": median " << median << " ms over " << Runs << " runs" << Qt::endl;
    return median;
}

} // namespace

int main(int argc, char *argv[])
{
    PrepareEngineEnvironment();
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);

    QString error;
    const QString sample = argc > 1 ? QString::fromLocal8Bit(argv[1]) : BenchDatabasePath(&error);
    if (sample.isEmpty()) {
        out << "no sample database: " << error << Qt::endl;
        return 1;
    }
    QTemporaryDir dir;
    const QString copy = dir.path() + QStringLiteral("/money.fdb");
    if (!dir.isValid() || !QFile::copy(sample, copy)) {
        out << "cannot copy " << sample << Qt::endl;
        return 1;
    }
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
    TDModule dm;
    if (!dm.OpenDatabase(copy)) {
        out << "cannot open the copy of " << sample << Qt::endl;
        return 1;
    }
    const TSqlRunner &sql = dm.Sql();

    // A client from the middle of the register who bought a packet, else any from there.
    TClient client;
    client.Id = FirstInt(sql, {"SELECT FIRST 1 ID_CLIENT AS ID FROM CLIENT_SERVICE",
                               " WHERE ID_CLIENT >= (SELECT MAX(ID) / 2 FROM CLIENTS)",
                               "   AND ID_PACKET > 0 ORDER BY ID_CLIENT"});
    if (client.Id == 0) {
        client.Id = FirstInt(sql, {"SELECT FIRST 1 ID FROM CLIENTS",
                                   " WHERE ID >= (SELECT MAX(ID) / 2 FROM CLIENTS) ORDER BY ID"});
    }
    if (client.Id == 0) {
        out << "the sample database has no clients" << Qt::endl;
        return 1;
    }
    CurrentClient = client;
    CurrentUser.Id = FirstInt(sql, {"SELECT FIRST 1 ID FROM USERS ORDER BY ID"});
    out << "client " << client.Id << ": " << dm.GetClientServiceList(client.Id, false).size()
        << " service entitlements, " << dm.GetClientPacketList(client.Id, false).size()
        << " packets" << Qt::endl;

    // Each read on its own; the slower of the two is reported.
    const double serviceListMs
        = TimeMs([&] { return dm.GetClientServiceList(client.Id, true).size() >= 0; }, out,
                 "GetClientServiceList");
    const double packetListMs
        = TimeMs([&] { return dm.GetClientPacketList(client.Id, true).size() >= 0; }, out,
                 "GetClientPacketList");
    const double entitlementsMs = qMax(serviceListMs, packetListMs);

    const double paymentMs = TimeMs(
        [&] {
            TPayment payment;
            payment.ClientId = client.Id;
            payment.Summa = TMoney::FromKopecks(150050);
            payment.Comments = QStringLiteral("замер");
            return dm.AddPayment(&payment) > 0;
        },
        out, "payment");

    // Purchases are refused beyond the deposit: each run is paid for first, outside the timing.
    const auto fund = [&](TMoney AAmount) {
        TPayment payment;
        payment.ClientId = client.Id;
        payment.Summa = AAmount;
        payment.Comments = QStringLiteral("замер");
        dm.AddPayment(&payment);
    };
    // Two unlimited entitlements to check in with, bought once.
    TServiceList chosen;
    for (const int serviceId : {AddService(sql, "Замер вход 1"), AddService(sql, "Замер вход 2")}) {
        TService service;
        service.Id = serviceId;
        service.Price = TMoney::FromKopecks(50000);
        fund(service.Price);
        dm.BuyService(&service, dm.Now(), QString());
    }
    for (const TService &s : dm.GetClientServiceList(client.Id, true)) {
        if (s.Name.startsWith(QStringLiteral("Замер вход")))
            chosen << s;
    }
    if (chosen.size() != 2) {
        out << "cannot prepare the check-in" << Qt::endl;
        return 1;
    }
    // Each run checks in with the two; the previous visit is closed first, outside the timing.
    const double checkinMs
        = TimeMs([&] { return dm.StartVisit(&client, chosen, {}); }, out,
                 "check-in of two services", [&] { dm.StopVisit(&client, QString()); });

    TPacket packet = PacketOfThree(sql);
    const double purchaseMs
        = TimeMs([&] { return dm.BuyPacket(&packet, dm.Now(), QStringLiteral("замер")) == 1; }, out,
                 "packet purchase", [&] { fund(packet.Price); });

    out << "checkin_ms=" << qRound(checkinMs) << " purchase_ms=" << qRound(purchaseMs)
        << " payment_ms=" << qRound(paymentMs) << " entitlements_ms=" << qRound(entitlementsMs)
        << Qt::endl;
    return 0;
}
