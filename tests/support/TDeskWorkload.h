#pragma once

#include "TDModule.h"
#include "TRecords.h"
#include "TSqlRunner.h"

#include <QRandomGenerator>
#include <QStringList>
#include <QTextStream>

// One front desk of several working on one database at once, as a process of its own (the
// current client and operator are the process's): payments and purchases for a set of clients,
// in random order. The concurrency test and the benchmark of several desks run it.
struct TDeskWork
{
    QString Location;   // the database, "host/port:path" for a server's
    QList<int> Clients; // the clients this desk works on
    int Payments = 0;
    int Purchases = 0;
    int ServiceId = 0; // the service bought
    int UserId = 0;    // the operator of this desk
    quint32 Seed = 1;
    // Whether the desk, once connected, says "ready" on a line of its own and waits for a line
    // on its standard input before it starts, so that several desks start working together.
    bool WaitForStart = false;

    // The arguments of a desk process: "--desk LOCATION CLIENTS PAYMENTS PURCHASES SERVICE
    // USER SEED", CLIENTS as "1,2,3", and "wait" after them for WaitForStart.
    QStringList Arguments() const
    {
        QStringList clients;
        for (const int id : Clients)
            clients << QString::number(id);
        QStringList arguments = {QStringLiteral("--desk"),   Location,
                                 clients.join(QChar(',')),   QString::number(Payments),
                                 QString::number(Purchases), QString::number(ServiceId),
                                 QString::number(UserId),    QString::number(Seed)};
        if (WaitForStart)
            arguments << QStringLiteral("wait");
        return arguments;
    }
    // Reads Arguments() back from a process's arguments (after the program's name); false when
    // they are no desk's.
    bool Parse(const QStringList &AArguments)
    {
        if (AArguments.size() < 8 || AArguments.size() > 9
            || AArguments.at(0) != QLatin1String("--desk"))
            return false;
        WaitForStart = AArguments.size() == 9 && AArguments.at(8) == QLatin1String("wait");
        Location = AArguments.at(1);
        Clients.clear();
        for (const QString &id : AArguments.at(2).split(QChar(',')))
            Clients << id.toInt();
        Payments = AArguments.at(3).toInt();
        Purchases = AArguments.at(4).toInt();
        ServiceId = AArguments.at(5).toInt();
        UserId = AArguments.at(6).toInt();
        Seed = AArguments.at(7).toUInt();
        return !Clients.isEmpty();
    }
};

// Why the desk's last write failed, on one line.
inline QString FailureText(const TDModule &ADm)
{
    return (ADm.LastWriteError() + QStringLiteral(" | ") + ADm.LastWriteErrorDetails())
        .simplified();
}

// Runs the desk's work and reports each operation on a line of AOut: "P client kopecks id" for
// a payment stored, "B client kopecks" for a purchase stored, "R client" for a purchase refused
// (the balance was too low), "F kind client reason" for an operation that failed otherwise (the
// reason as the operator reads it, then the engine's text), and at the end "T retries": how many
// times an operation was run again after a conflict with another desk. The exit
// code of a desk process: 0 when it could work at all.
inline int RunDesk(const TDeskWork &AWork, QTextStream &AOut)
{
    TDModule dm;
    if (!dm.OpenDatabase(AWork.Location)) {
        AOut << "E " << dm.LastOpenError().simplified() << "\n";
        return 1;
    }
    CurrentUser = TUser();
    CurrentUser.Id = AWork.UserId;
    TService service;
    dm.Sql().Select({"SELECT ID, NAME, COUNT_INIT, " + TSqlRunner::MoneyColumn("PRICE"),
                     " FROM SERVICES WHERE ID = :id_"},
                    {{"id_", AWork.ServiceId}}, [&](const TSqlRow &ARow) {
                        service.Id = ARow.Int("ID");
                        service.Name = ARow.Str("NAME");
                        service.Price = ARow.Money("PRICE");
                        service.CountInit = ARow.Int("COUNT_INIT");
                    });
    if (AWork.WaitForStart) {
        AOut << "ready" << Qt::endl;
        QTextStream(stdin).readLine();
    }
    QRandomGenerator random(AWork.Seed);
    QList<bool> plan;
    for (int i = 0; i < AWork.Payments; ++i)
        plan << true;
    for (int i = 0; i < AWork.Purchases; ++i)
        plan << false;
    for (qsizetype i = plan.size() - 1; i > 0; --i)
        plan.swapItemsAt(i, random.bounded(int(i + 1)));
    for (const bool payment : std::as_const(plan)) {
        const int client = AWork.Clients.at(random.bounded(int(AWork.Clients.size())));
        if (payment) {
            TPayment record;
            record.ClientId = client;
            record.Summa
                = TMoney::FromKopecks(100 * random.bounded(100, 3000) + random.bounded(100));
            const int id = dm.AddPayment(&record);
            if (id > 0)
                AOut << "P " << client << ' ' << record.Summa.Kopecks() << ' ' << id << "\n";
            else
                AOut << "F payment " << client << ' ' << FailureText(dm) << "\n";
        } else {
            CurrentClient = TClient();
            CurrentClient.Id = client;
            const int bought = dm.BuyService(&service, dm.Now(), QString());
            if (bought == 1)
                AOut << "B " << client << ' ' << service.Price.Kopecks() << "\n";
            else if (dm.LastSaleError() == TDModule::TSaleError::LowBalance)
                AOut << "R " << client << "\n";
            else
                AOut << "F purchase " << client << ' ' << FailureText(dm) << "\n";
        }
    }
    AOut << "T " << dm.Sql().ConflictRetries() << "\n";
    AOut.flush();
    return 0;
}
