#include "TBenchSupport.h"
#include "TCardScanDecision.h"
#include "TClientCard.h"
#include "TDModule.h"
#include "TDbError.h"
#include "TEngineEnvironment.h"
#include "TFirebirdClient.h"
#include "TSchemaMigration.h"
#include "TSqlRunner.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <numeric>
#include <thread>

// The busiest hour of an evening: eight front desks, each a process of its own, on one Firebird
// server on the loopback address (a copy of the sample database with forced writes on, as the
// database tool makes databases). Each desk keeps to a clock: a card scan, and the check-in or
// check-out it decides, every 2 s, and a payment or a purchase every 10 s, mostly for clients of
// its own and now and then for one of a few clients all the desks share, so that desks meet on
// the same rows. Each desk reports every operation with its time; this program then gives the
// operations, their median and 99th percentile, the operations that failed after their retries,
// and whether every balance is exact: each client's deposit against the payments and purchases
// (the database tool's check), and against what the desks say they wrote.
//
// The duration is 60 s; a first argument (or TARVELION_PEAK_SECONDS) gives another, for trying
// it out, and a second fewer desks, for looking into a miss (the smoke run: two desks for 3 s). The
// server is started with scripts/test-server.sh and stopped at the end.
//
// Where an operation's time goes is told apart with the kernel's accounts of each thread: the
// desk's own processor time and its time waiting for a processor, and the server's meanwhile, per
// operation and over the run; what remains of an operation's time went to the disk and to locks.

namespace {

constexpr int Desks = 8;       // at most; a second argument may ask for fewer
constexpr int OwnClients = 10; // per desk
constexpr int SharedClients = 4;
constexpr int SharedShare = 4; // one operation in four is for a shared client
constexpr std::chrono::milliseconds ScanEvery{2000};
constexpr std::chrono::milliseconds MoneyEvery{10000};
constexpr int DefaultSeconds = 60;
const QString ServiceName = QStringLiteral("Вечерний зал");
constexpr qint64 ServicePriceKopecks = 25000;
constexpr qint64 OpeningKopecks = 10000000; // the first payment of each client of the run

// One desk's work, as the arguments of its process: "--peak-desk LOCATION OWN SHARED SERVICE
// USER SEED SECONDS SERVER_PID", the clients as "1,2,3".
struct TPeakDesk
{
    QString Location;
    QList<int> Own;
    QList<int> Shared;
    int ServiceId = 0;
    int UserId = 0;
    quint32 Seed = 1;
    int Seconds = DefaultSeconds;
    qint64 ServerPid = 0; // the server's process, whose time each operation reports

    static QString Join(const QList<int> &AIds)
    {
        QStringList ids;
        for (const int id : AIds)
            ids << QString::number(id);
        return ids.join(QChar(','));
    }
    static QList<int> Split(const QString &AIds)
    {
        QList<int> ids;
        for (const QString &id : AIds.split(QChar(','), Qt::SkipEmptyParts))
            ids << id.toInt();
        return ids;
    }
    QStringList Arguments() const
    {
        return {QStringLiteral("--peak-desk"),
                Location,
                Join(Own),
                Join(Shared),
                QString::number(ServiceId),
                QString::number(UserId),
                QString::number(Seed),
                QString::number(Seconds),
                QString::number(ServerPid)};
    }
    bool Parse(const QStringList &AArguments)
    {
        if (AArguments.size() != 9 || AArguments.at(0) != QLatin1String("--peak-desk"))
            return false;
        Location = AArguments.at(1);
        Own = Split(AArguments.at(2));
        Shared = Split(AArguments.at(3));
        ServiceId = AArguments.at(4).toInt();
        UserId = AArguments.at(5).toInt();
        Seed = AArguments.at(6).toUInt();
        Seconds = AArguments.at(7).toInt();
        ServerPid = AArguments.at(8).toLongLong();
        return !Own.isEmpty();
    }
};

// The processor time a thread has used and the time it has waited for a processor, in
// milliseconds, from its schedstat file; zeros when there is none.
struct TSchedTimes
{
    double CpuMs = 0;
    double WaitMs = 0;

    static TSchedTimes Read(const QString &AFile)
    {
        QFile file(AFile);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        const QList<QByteArray> fields = file.readAll().simplified().split(' ');
        if (fields.size() < 2)
            return {};
        return {fields.at(0).toLongLong() / 1e6, fields.at(1).toLongLong() / 1e6};
    }
    // The sums over every thread of the process APid.
    static TSchedTimes ReadProcess(qint64 APid)
    {
        TSchedTimes sum;
        const QString tasks = QStringLiteral("/proc/%1/task").arg(APid);
        for (const QString &task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            const TSchedTimes times
                = Read(tasks + QChar('/') + task + QStringLiteral("/schedstat"));
            sum.CpuMs += times.CpuMs;
            sum.WaitMs += times.WaitMs;
        }
        return sum;
    }
    TSchedTimes operator-(const TSchedTimes &AOther) const
    {
        return {CpuMs - AOther.CpuMs, WaitMs - AOther.WaitMs};
    }
};

// What one operation of a desk came to. Its line: "op KIND OUTCOME CLIENT KOPECKS MS ATTEMPTS
// LATE_MS CPU_MS WAIT_MS READ_MS SERVER_CPU_MS SERVER_WAIT_MS", KIND I (check-in), O (check-out), S
// (a scan that wrote nothing by decision), P (payment) or B (purchase); OUTCOME ok, refused (a rule
// of the program said no) or failed (the database did, after its retries); LATE_MS how long after
// its time on the clock it started, CPU_MS and WAIT_MS the desk's processor time and its wait for a
// processor during it, READ_MS the part of a scan's time that read the card's client before the
// check-in or check-out, SERVER_CPU_MS and SERVER_WAIT_MS the same times of all the server's
// threads meanwhile (of this desk's work alone when it is the only one).
struct TOperation
{
    char Kind = 'S';
    QString Outcome;
    int Client = 0;
    qint64 Kopecks = 0;
    double Ms = 0;
    int Attempts = 0;
    double LateMs = 0;
    TSchedTimes Desk;
    double ReadMs = 0;
    TSchedTimes Server;
    QString Reason;

    QString Line() const
    {
        return QStringLiteral("op %1 %2 %3 %4 %5 %6 %7 %8 %9 %10 %11 %12")
            .arg(QChar::fromLatin1(Kind))
            .arg(Outcome)
            .arg(Client)
            .arg(Kopecks)
            .arg(Ms, 0, 'f', 3)
            .arg(Attempts)
            .arg(LateMs, 0, 'f', 1)
            .arg(Desk.CpuMs, 0, 'f', 3)
            .arg(Desk.WaitMs, 0, 'f', 3)
            .arg(ReadMs, 0, 'f', 3)
            .arg(Server.CpuMs, 0, 'f', 3)
            .arg(Server.WaitMs, 0, 'f', 3);
    }
    static bool Parse(const QString &ALine, TOperation *AOperation)
    {
        const QStringList parts = ALine.split(QChar(' '));
        if (parts.size() != 13 || parts.at(0) != QLatin1String("op") || parts.at(1).size() != 1)
            return false;
        AOperation->Kind = parts.at(1).at(0).toLatin1();
        AOperation->Outcome = parts.at(2);
        AOperation->Client = parts.at(3).toInt();
        AOperation->Kopecks = parts.at(4).toLongLong();
        AOperation->Ms = parts.at(5).toDouble();
        AOperation->Attempts = parts.at(6).toInt();
        AOperation->LateMs = parts.at(7).toDouble();
        AOperation->Desk = {parts.at(8).toDouble(), parts.at(9).toDouble()};
        AOperation->ReadMs = parts.at(10).toDouble();
        AOperation->Server = {parts.at(11).toDouble(), parts.at(12).toDouble()};
        return true;
    }
};

// The outcome of a write that returned false: a refusal by a rule, or a failure of the database.
QString WriteOutcome(const TDModule &ADModule)
{
    switch (ADModule.LastWriteFailure().Reason) {
    case TWriteFailure::TReason::Conflict:
    case TWriteFailure::TReason::ConnectionLost:
    case TWriteFailure::TReason::Database:
        return QStringLiteral("failed");
    default:
        return QStringLiteral("refused");
    }
}

// A card scan at the desk and what it decides, as the kiosk does it: the client's only
// entitlement is used for a check-in.
void ScanCard(TDModule &ADModule, int AClient, TOperation &AOperation)
{
    QElapsedTimer timer;
    timer.start();
    const TCardScan scan = ReadCardScan(ADModule, CardBarcodeText(AClient));
    AOperation.ReadMs = timer.nsecsElapsed() / 1e6;
    TClient client = scan.Client;
    bool ok = false;
    switch (scan.Decision.Action) {
    case TCardScanDecision::CheckOut:
        AOperation.Kind = 'O';
        ok = ADModule.StopVisit(&client, QString());
        break;
    case TCardScanDecision::CheckIn:
        AOperation.Kind = 'I';
        ok = ADModule.StartVisit(&client, {scan.Usable.constFirst()}, {});
        break;
    default:
        AOperation.Kind = 'S';
        AOperation.Outcome = QStringLiteral("refused");
        AOperation.Reason = scan.Decision.Refusal;
        return;
    }
    AOperation.Outcome = ok ? QStringLiteral("ok") : WriteOutcome(ADModule);
    if (!ok)
        AOperation.Reason = ADModule.LastWriteError();
}

// A payment of 100 to 3,000 roubles or a purchase of the evening's service, half and half.
void MoneyOperation(TDModule &ADModule, int AClient, const TService &AService,
                    QRandomGenerator &ARandom, TOperation &AOperation)
{
    bool ok = false;
    if (ARandom.bounded(2) == 0) {
        TPayment payment;
        payment.ClientId = AClient;
        payment.Summa
            = TMoney::FromKopecks(100 * ARandom.bounded(100, 3000) + ARandom.bounded(100));
        AOperation.Kind = 'P';
        AOperation.Kopecks = payment.Summa.Kopecks();
        ok = ADModule.AddPayment(&payment) > 0;
    } else {
        TService service = AService;
        CurrentClient = TClient();
        CurrentClient.Id = AClient;
        AOperation.Kind = 'B';
        AOperation.Kopecks = service.Price.Kopecks();
        ok = ADModule.BuyService(&service, ADModule.Now(), QString()) == 1;
    }
    AOperation.Outcome = ok ? QStringLiteral("ok") : WriteOutcome(ADModule);
    if (!ok)
        AOperation.Reason = ADModule.LastWriteError();
}

// One desk process: connects, says "ready", waits for a line on its standard input and then
// keeps to its clock until the time is up, one line per operation.
int RunPeakDesk(const TPeakDesk &ADesk, QTextStream &AOut)
{
    TDModule dm;
    if (!dm.OpenDatabase(ADesk.Location)) {
        AOut << "E " << dm.LastOpenError().simplified() << Qt::endl;
        return 1;
    }
    CurrentUser = TUser();
    CurrentUser.Id = ADesk.UserId;
    TService service;
    dm.Sql().Select({"SELECT ID, NAME, COUNT_INIT, " + TSqlRunner::MoneyColumn("PRICE"),
                     " FROM SERVICES WHERE ID = :id_"},
                    {{"id_", ADesk.ServiceId}}, [&](const TSqlRow &ARow) {
                        service.Id = ARow.Int("ID");
                        service.Name = ARow.Str("NAME");
                        service.Price = ARow.Money("PRICE");
                        service.CountInit = ARow.Int("COUNT_INIT");
                    });
    int attempts = 0;
    dm.SetWriteAttemptHook([&](int AAttempt) { attempts = std::max(attempts, AAttempt); });
    AOut << "ready" << Qt::endl;
    QTextStream(stdin).readLine();

    // Each desk has its own phase on the clock, as desks at a busy hour do.
    using TClock = std::chrono::steady_clock;
    QRandomGenerator random(ADesk.Seed);
    const TClock::time_point start = TClock::now();
    const TClock::time_point end = start + std::chrono::seconds(ADesk.Seconds);
    TClock::time_point nextScan = start + std::chrono::milliseconds(random.bounded(2000));
    TClock::time_point nextMoney = start + std::chrono::milliseconds(random.bounded(10000));
    for (;;) {
        const bool scan = nextScan <= nextMoney;
        const TClock::time_point due = scan ? nextScan : nextMoney;
        if (due >= end)
            break;
        std::this_thread::sleep_until(due);
        const bool shared = !ADesk.Shared.isEmpty() && random.bounded(SharedShare) == 0;
        const QList<int> &clients = shared ? ADesk.Shared : ADesk.Own;
        TOperation operation;
        operation.Client = clients.at(random.bounded(int(clients.size())));
        attempts = 0;
        const TSchedTimes server = TSchedTimes::ReadProcess(ADesk.ServerPid);
        const TSchedTimes sched = TSchedTimes::Read(QStringLiteral("/proc/thread-self/schedstat"));
        QElapsedTimer timer;
        timer.start();
        const double late = std::chrono::duration<double, std::milli>(TClock::now() - due).count();
        try {
            if (scan)
                ScanCard(dm, operation.Client, operation);
            else
                MoneyOperation(dm, operation.Client, service, random, operation);
        } catch (const std::exception &e) {
            // A read that the database refused: nothing was written.
            operation.Outcome = QStringLiteral("failed");
            operation.Reason = ExceptionText(e);
        }
        operation.Ms = timer.nsecsElapsed() / 1e6;
        operation.Desk = TSchedTimes::Read(QStringLiteral("/proc/thread-self/schedstat")) - sched;
        operation.Server = TSchedTimes::ReadProcess(ADesk.ServerPid) - server;
        operation.Attempts = attempts;
        operation.LateMs = late;
        AOut << operation.Line() << Qt::endl;
        if (!operation.Reason.isEmpty())
            AOut << "why " << operation.Reason.simplified() << Qt::endl;
        // The schedule is kept: an operation that ran long does not move the next ones.
        if (scan)
            nextScan += ScanEvery;
        else
            nextMoney += MoneyEvery;
    }
    return 0;
}

// The nearest-rank percentile APercent of AValues.
double Percentile(QList<double> AValues, double APercent)
{
    if (AValues.isEmpty())
        return 0;
    std::sort(AValues.begin(), AValues.end());
    const auto rank = qsizetype(std::ceil(APercent / 100.0 * double(AValues.size())));
    return AValues.at(std::clamp<qsizetype>(rank - 1, 0, AValues.size() - 1));
}

QString LoadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("?");
    return QString::fromLatin1(file.readAll()).section(QChar(' '), 0, 2);
}

// The private server of the run.
struct TServer
{
    QString Script = QStringLiteral(TARVELION_SOURCE_DIR "/scripts/test-server.sh");
    QString State;
    int Port = 0;
    qint64 Pid = 0;

    bool Start(QTextStream &AOut)
    {
        if (QProcess::execute(QStringLiteral("bash"), {Script, QStringLiteral("start"), State})
            != 0) {
            AOut << "the private Firebird server did not start" << Qt::endl;
            return false;
        }
        QFile stateFile(State);
        if (stateFile.open(QIODevice::ReadOnly)) {
            for (const QByteArray &line : stateFile.readAll().split('\n')) {
                if (line.startsWith("PORT="))
                    Port = line.mid(5).toInt();
                else if (line.startsWith("PID="))
                    Pid = line.mid(4).toLongLong();
                else if (line.startsWith("PASSWORD_FILE="))
                    qputenv("TARVELION_DB_PASSWORD_FILE", line.mid(14));
            }
        }
        qunsetenv("TARVELION_DB_PASSWORD");
        return Port > 0;
    }
    void Stop()
    {
        QProcess::execute(QStringLiteral("bash"), {Script, QStringLiteral("stop"), State});
    }
};

// What the run starts from: the clients, the service, and what the checks compare against.
struct TPeakSetup
{
    QList<QList<int>> Own;
    QList<int> Shared;
    int ServiceId = 0;
    int UserId = 0;
    QHash<int, qint64> Deposits; // each client's deposit before the desks start, in kopecks
    // The clients whose deposit was wrong before the run (none in a sample made by the program).
    TBalanceMismatchList Mismatches;
    // The last rows before the run: what the desks wrote comes after them.
    int LastPayment = 0;
    int LastPurchase = 0;
    int LastVisit = 0;
};

int LastId(TDModule &ADModule, const char *ATable)
{
    int id = 0;
    ADModule.Sql().Select({QStringLiteral("SELECT MAX(ID) AS ID FROM %1").arg(ATable)}, {},
                          [&](const TSqlRow &ARow) { id = ARow.Int("ID"); });
    return id;
}

QHash<int, qint64> ReadDeposits(TDModule &ADModule, const QList<int> &AClients)
{
    QHash<int, qint64> deposits;
    for (const int id : AClients)
        deposits.insert(id, ADModule.GetClientById(id).Summa.Kopecks());
    return deposits;
}

// Brings the sample database to the current schema, once for every run after it (the copies of
// the run are made from it); false, with the reason written to AOut, when it cannot be.
bool UpdateSample(QTextStream &AOut)
{
    TDModule dm;
    if (!OpenBenchDatabase(dm, AOut))
        return false;
    try {
        const int version = dm.GetDBVersion();
        if (version < TSchemaMigration::CurrentVersion)
            dm.UpdateDBStructure(version);
    } catch (const std::exception &e) {
        AOut << "cannot bring the sample up to the current schema: " << ExceptionText(e)
             << Qt::endl;
        return false;
    }
    return true;
}

// Gives the desks their clients: active ones, neither frozen nor inside, each paid in and sold the
// evening's service through the program, so that every check-in has an entitlement to use and
// every balance stays what the payments and purchases make it.
bool PrepareCopy(const QString &AFile, TPeakSetup &ASetup, QTextStream &AOut)
{
    TDModule dm;
    if (!dm.OpenDatabase(AFile)) {
        AOut << "cannot open the copy: " << dm.LastOpenError() << Qt::endl;
        return false;
    }
    try {
        QList<int> ids;
        dm.Sql().Select(
            {"SELECT FIRST " + QString::number(Desks * OwnClients + SharedClients)
                 + " C.ID FROM CLIENTS C",
             " WHERE C.ID >= (SELECT MAX(ID) / 3 FROM CLIENTS) AND C.IS_ACTIVE = 1",
             "   AND NOT EXISTS (SELECT 1 FROM CLIENT_FREEZES F WHERE F.ID_CLIENT = C.ID)",
             "   AND NOT EXISTS (SELECT 1 FROM CLIENT_ACTION A WHERE A.ID_CLIENT = C.ID",
             "     AND A.OUT_TIME IS NULL)", " ORDER BY C.ID"},
            {}, [&](const TSqlRow &ARow) { ids << ARow.Int("ID"); });
        dm.Sql().Select({"SELECT FIRST 1 ID FROM USERS ORDER BY ID"}, {},
                        [&](const TSqlRow &ARow) { ASetup.UserId = ARow.Int("ID"); });
        if (ids.size() < Desks * OwnClients + SharedClients) {
            AOut << "the sample database has too few clients" << Qt::endl;
            return false;
        }
        ASetup.ServiceId = dm.Sql().InsertReturningId(
            {"INSERT INTO SERVICES (NAME, PRICE, COUNT_INIT, IS_ACTIVE, PERIOD, PERIOD_TYPE,",
             " ID_ROOM) VALUES (:name_, :price_, 0, 1, 0, 0, 0) RETURNING ID"},
            {{"name_", ServiceName},
             {"price_", TMoney::FromKopecks(ServicePriceKopecks).ToSqlValue()}});
        CurrentUser = TUser();
        CurrentUser.Id = ASetup.UserId;
        TService service;
        service.Id = ASetup.ServiceId;
        service.Name = ServiceName;
        service.Price = TMoney::FromKopecks(ServicePriceKopecks);
        for (const int id : std::as_const(ids)) {
            TPayment payment;
            payment.ClientId = id;
            payment.Summa = TMoney::FromKopecks(OpeningKopecks);
            CurrentClient = TClient();
            CurrentClient.Id = id;
            if (dm.AddPayment(&payment) <= 0 || dm.BuyService(&service, dm.Now(), QString()) != 1) {
                AOut << "cannot prepare client " << id << ": " << dm.LastWriteError() << Qt::endl;
                return false;
            }
        }
        for (int desk = 0; desk < Desks; ++desk)
            ASetup.Own << ids.mid(desk * OwnClients, OwnClients);
        ASetup.Shared = ids.mid(Desks * OwnClients);
        ASetup.Deposits = ReadDeposits(dm, ids);
        ASetup.Mismatches = dm.CheckBalances();
        ASetup.LastPayment = LastId(dm, "PAYMENTS");
        ASetup.LastPurchase = LastId(dm, "CLIENT_SERVICE");
        ASetup.LastVisit = LastId(dm, "CLIENT_ACTION");
    } catch (const std::exception &e) {
        AOut << "cannot prepare the copy: " << ExceptionText(e) << Qt::endl;
        return false;
    }
    return true;
}

// What the desks said they wrote for one client.
struct TClientTally
{
    qint64 Paid = 0;
    qint64 Bought = 0;
    int Payments = 0;
    int Purchases = 0;
    int CheckIns = 0;
    int CheckOuts = 0;

    bool operator==(const TClientTally &) const = default;
};

// The desks' tallies against the database: each client's deposit, and the rows written since
// the run started, which are exactly those the desks report (so an operation that failed wrote
// nothing). The differences are written to AOut.
bool TalliesMatch(TDModule &ADModule, const TPeakSetup &ASetup,
                  const QHash<int, TClientTally> &ATallies, QTextStream &AOut)
{
    QHash<int, TClientTally> stored;
    const auto count = [&](const QStringList &ALines, int AFrom,
                           const std::function<void(TClientTally &, const TSqlRow &)> &AAdd) {
        ADModule.Sql().Select(ALines, {{"from_", AFrom}}, [&](const TSqlRow &ARow) {
            const int client = ARow.Int("ID_CLIENT");
            if (ASetup.Deposits.contains(client))
                AAdd(stored[client], ARow);
        });
    };
    count({"SELECT T.ID_CLIENT, T.N, T.TOTAL, " + TSqlRunner::MoneyColumn("T.TOTAL"),
           " FROM (SELECT ID_CLIENT, COUNT(*) AS N, SUM(SUMMA) AS TOTAL FROM PAYMENTS",
           "   WHERE ID > :from_ GROUP BY ID_CLIENT) T"},
          ASetup.LastPayment, [](TClientTally &ATally, const TSqlRow &ARow) {
              ATally.Payments = ARow.Int("N");
              ATally.Paid = ARow.Money("TOTAL").Kopecks();
          });
    count({"SELECT T.ID_CLIENT, T.N, T.TOTAL, " + TSqlRunner::MoneyColumn("T.TOTAL"),
           " FROM (SELECT ID_CLIENT, COUNT(*) AS N, SUM(SUMMA) AS TOTAL FROM CLIENT_SERVICE",
           "   WHERE ID > :from_ GROUP BY ID_CLIENT) T"},
          ASetup.LastPurchase, [](TClientTally &ATally, const TSqlRow &ARow) {
              ATally.Purchases = ARow.Int("N");
              ATally.Bought = ARow.Money("TOTAL").Kopecks();
          });
    count({"SELECT ID_CLIENT, COUNT(*) AS N, COUNT(OUT_TIME) AS CLOSED FROM CLIENT_ACTION",
           " WHERE ID > :from_ GROUP BY ID_CLIENT"},
          ASetup.LastVisit, [](TClientTally &ATally, const TSqlRow &ARow) {
              ATally.CheckIns = ARow.Int("N");
              ATally.CheckOuts = ARow.Int("CLOSED");
          });
    const QHash<int, qint64> deposits = ReadDeposits(ADModule, ASetup.Deposits.keys());
    bool exact = true;
    for (auto it = ASetup.Deposits.cbegin(); it != ASetup.Deposits.cend(); ++it) {
        const int client = it.key();
        const TClientTally reported = ATallies.value(client);
        const TClientTally written = stored.value(client);
        const qint64 expected = it.value() + reported.Paid - reported.Bought;
        if (reported == written && deposits.value(client) == expected)
            continue;
        exact = false;
        AOut << "client " << client << ": deposit " << deposits.value(client) << " expected "
             << expected << "; reported P" << reported.Payments << "/" << reported.Paid << " B"
             << reported.Purchases << "/" << reported.Bought << " I" << reported.CheckIns << " O"
             << reported.CheckOuts << ", written P" << written.Payments << "/" << written.Paid
             << " B" << written.Purchases << "/" << written.Bought << " I" << written.CheckIns
             << " O" << written.CheckOuts << Qt::endl;
    }
    return exact;
}

// Whether the check finds the same clients wrong, by the same amounts, after the run as before
// it (nobody, in a sample the program made).
bool SameMismatches(const TBalanceMismatchList &ABefore, const TBalanceMismatchList &AAfter)
{
    return std::equal(ABefore.cbegin(), ABefore.cend(), AAfter.cbegin(), AAfter.cend(),
                      [](const TBalanceMismatch &A, const TBalanceMismatch &B) {
                          return A.ClientId == B.ClientId
                                 && A.Deposit.Kopecks() == B.Deposit.Kopecks()
                                 && A.Computed.Kopecks() == B.Computed.Kopecks();
                      });
}

// The figures of the operations of one kind (all of them when AKinds is empty), for looking
// into a miss.
QString KindFigures(const QList<TOperation> &AOperations, const QString &AName,
                    const QByteArray &AKinds)
{
    QList<double> times;
    int retried = 0;
    double late = 0;
    TSchedTimes desk;
    TSchedTimes server;
    double read = 0;
    for (const TOperation &operation : AOperations) {
        if (!AKinds.isEmpty() && !AKinds.contains(operation.Kind))
            continue;
        times << operation.Ms;
        if (operation.Attempts > 1)
            ++retried;
        late = std::max(late, operation.LateMs);
        desk.CpuMs += operation.Desk.CpuMs;
        desk.WaitMs += operation.Desk.WaitMs;
        read += operation.ReadMs;
        server.CpuMs += operation.Server.CpuMs;
        server.WaitMs += operation.Server.WaitMs;
    }
    const double count = double(std::max<qsizetype>(1, times.size()));
    return QStringLiteral("%1: n=%2 p50_ms=%3 p99_ms=%4 max_ms=%5 mean_ms=%6 desk_cpu_ms=%7 "
                          "desk_cpu_wait_ms=%8 read_ms=%9 server_cpu_ms=%10 server_cpu_wait_ms=%11 "
                          "retried=%12 max_late_ms=%13")
        .arg(AName)
        .arg(times.size())
        .arg(Percentile(times, 50), 0, 'f', 1)
        .arg(Percentile(times, 99), 0, 'f', 1)
        .arg(Percentile(times, 100), 0, 'f', 1)
        .arg(std::accumulate(times.cbegin(), times.cend(), 0.0) / count, 0, 'f', 1)
        .arg(desk.CpuMs / count, 0, 'f', 1)
        .arg(desk.WaitMs / count, 0, 'f', 1)
        .arg(read / count, 0, 'f', 1)
        .arg(server.CpuMs / count, 0, 'f', 1)
        .arg(server.WaitMs / count, 0, 'f', 1)
        .arg(retried)
        .arg(late, 0, 'f', 1);
}

} // namespace

int main(int argc, char *argv[])
{
    PrepareEngineEnvironment();
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    TPeakDesk desk;
    if (desk.Parse(app.arguments().mid(1)))
        return RunPeakDesk(desk, out);

    int seconds = qEnvironmentVariableIntValue("TARVELION_PEAK_SECONDS");
    if (app.arguments().size() > 1)
        seconds = app.arguments().at(1).toInt();
    if (seconds <= 0)
        seconds = BenchScale(DefaultSeconds, 3);
    const int desks = app.arguments().size() > 2
                          ? std::clamp(app.arguments().at(2).toInt(), 1, Desks)
                          : BenchScale(Desks, 2);

    QElapsedTimer stage;
    stage.start();
    if (!UpdateSample(out))
        return 1;
    out << "sample brought up to date in " << stage.restart() << " ms" << Qt::endl;
    QTemporaryDir dir;
    const QString copy = dir.path() + QStringLiteral("/peak.fdb");
    if (!dir.isValid() || !CopyBenchDatabase(copy, out))
        return 1;
    out << "copied in " << stage.restart() << " ms" << Qt::endl;
    TPeakSetup setup;
    if (!PrepareCopy(copy, setup, out))
        return 1;
    out << "clients prepared and balances checked in " << stage.restart() << " ms" << Qt::endl;
    QString error;
    bool forced = false;
    if (!TFirebirdClient::WriteForcedWrites(copy, true, &error)
        || !TFirebirdClient::ReadForcedWrites(copy, &forced, &error) || !forced) {
        out << "cannot set forced writes of the copy: " << error << Qt::endl;
        return 1;
    }

    TServer server;
    server.State = dir.path() + QStringLiteral("/server.env");
    if (!server.Start(out))
        return 1;
    const QString location = QStringLiteral("127.0.0.1/%1:%2").arg(server.Port).arg(copy);

    QList<QProcess *> processes;
    for (int i = 0; i < desks; ++i) {
        TPeakDesk work;
        work.Location = location;
        work.Own = setup.Own.at(i);
        work.Shared = setup.Shared;
        work.ServiceId = setup.ServiceId;
        work.UserId = setup.UserId;
        work.Seed = quint32(i + 1);
        work.Seconds = seconds;
        work.ServerPid = server.Pid;
        auto *process = new QProcess;
        process->start(QCoreApplication::applicationFilePath(), work.Arguments());
        processes << process;
    }
    for (QProcess *process : std::as_const(processes)) {
        while (!process->canReadLine() && process->waitForReadyRead(-1)) {
        }
        const QByteArray line = process->readLine().trimmed();
        if (line != "ready")
            out << "desk did not start: " << QString::fromUtf8(line) << Qt::endl;
    }
    const QString loadBefore = LoadAverage();
    const TSchedTimes serverBefore = TSchedTimes::ReadProcess(server.Pid);
    for (QProcess *process : std::as_const(processes)) {
        process->write("start\n");
        process->waitForBytesWritten(-1);
    }
    // The reports are read as they come, so that no desk waits on a full pipe.
    const auto anyRunning = [&] {
        return std::any_of(processes.cbegin(), processes.cend(), [](const QProcess *AProcess) {
            return AProcess->state() != QProcess::NotRunning;
        });
    };
    QHash<QProcess *, QByteArray> outputs;
    while (anyRunning()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        for (QProcess *process : std::as_const(processes))
            outputs[process] += process->readAllStandardOutput();
    }
    const TSchedTimes serverTimes = TSchedTimes::ReadProcess(server.Pid) - serverBefore;
    const QString loadAfter = LoadAverage();

    QList<TOperation> operations;
    QHash<int, TClientTally> tallies;
    QHash<QString, int> reasons;
    for (QProcess *process : std::as_const(processes)) {
        outputs[process] += process->readAllStandardOutput();
        const QString output = QString::fromUtf8(outputs.value(process));
        for (const QString &line : output.split(QChar('\n'), Qt::SkipEmptyParts)) {
            TOperation operation;
            if (line.startsWith(QLatin1String("why "))) {
                ++reasons[line.mid(4)];
                continue;
            }
            if (!TOperation::Parse(line, &operation)) {
                out << "desk: " << line << Qt::endl;
                continue;
            }
            operations << operation;
            if (operation.Outcome != QLatin1String("ok"))
                continue;
            TClientTally &tally = tallies[operation.Client];
            switch (operation.Kind) {
            case 'P':
                ++tally.Payments;
                tally.Paid += operation.Kopecks;
                break;
            case 'B':
                ++tally.Purchases;
                tally.Bought += operation.Kopecks;
                break;
            case 'I':
                ++tally.CheckIns;
                break;
            case 'O':
                ++tally.CheckOuts;
                break;
            default:
                break;
            }
        }
        delete process;
    }

    // The checks, through the server the desks used.
    bool exact = false;
    TBalanceMismatchList mismatches;
    bool checked = false;
    {
        TDModule dm;
        if (!dm.OpenDatabase(location)) {
            out << "cannot open " << location << ": " << dm.LastOpenError() << Qt::endl;
        } else {
            try {
                stage.restart();
                exact = TalliesMatch(dm, setup, tallies, out);
                mismatches = dm.CheckBalances();
                out << "balances checked in " << stage.restart() << " ms" << Qt::endl;
                checked = true;
            } catch (const std::exception &e) {
                out << "cannot check the balances: " << ExceptionText(e) << Qt::endl;
            }
        }
    }
    server.Stop();

    QList<double> times;
    int failed = 0;
    int refused = 0;
    for (const TOperation &operation : std::as_const(operations)) {
        times << operation.Ms;
        if (operation.Outcome == QLatin1String("failed"))
            ++failed;
        else if (operation.Outcome != QLatin1String("ok"))
            ++refused;
    }
    for (auto it = reasons.cbegin(); it != reasons.cend(); ++it)
        out << "refused or failed " << it.value() << " times: " << it.key() << Qt::endl;
    out << KindFigures(operations, QStringLiteral("check-in"), "I") << Qt::endl
        << KindFigures(operations, QStringLiteral("check-out"), "O") << Qt::endl
        << KindFigures(operations, QStringLiteral("scan refused"), "S") << Qt::endl
        << KindFigures(operations, QStringLiteral("payment"), "P") << Qt::endl
        << KindFigures(operations, QStringLiteral("purchase"), "B") << Qt::endl;
    out << "desks=" << desks << " seconds=" << seconds << " load_before=" << loadBefore
        << " load_after=" << loadAfter << " server_cpu_ms_per_op="
        << QString::number(serverTimes.CpuMs / std::max<qsizetype>(1, operations.size()), 'f', 2)
        << " server_cpu_wait_ms_per_op="
        << QString::number(serverTimes.WaitMs / std::max<qsizetype>(1, operations.size()), 'f', 2)
        << " peak_refused=" << refused << " mismatches_before=" << setup.Mismatches.size()
        << " mismatches_after=" << mismatches.size() << Qt::endl;
    const bool balancesExact = exact && checked && SameMismatches(setup.Mismatches, mismatches);
    out << "peak_ops=" << operations.size()
        << " peak_p50_ms=" << QString::number(Percentile(times, 50), 'f', 1)
        << " peak_p99_ms=" << QString::number(Percentile(times, 99), 'f', 1)
        << " peak_failed=" << failed << " peak_balances_exact=" << (balancesExact ? "yes" : "no")
        << Qt::endl;
    return 0;
}
