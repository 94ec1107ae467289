#include "TBenchSupport.h"
#include "TDModule.h"
#include "TDbError.h"
#include "TDeskWorkload.h"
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
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>

#include <unistd.h>

// Several desks on one Firebird server: a check-in against a private server on the loopback
// address beside the same check-in on the embedded engine, and the operations per second of four
// desk processes, each working on clients of its own, beside one desk alone (medians of a few
// rounds). The headline figures are those of a copy of the sample database with forced writes on,
// as the database tool makes databases; the same figures on a copy with forced writes off (as the
// sample itself is made, for speed) follow on a line of their own. The server is started with
// scripts/test-server.sh and stopped at the end. Beside each throughput stands the server's
// CPU time per operation (from the server process's own accounting), which the load of other
// programs on the machine changes far less than the throughput. Last, four desks all on one
// client, where every operation meets the others' on the client's row: a conflict is retried
// inside the operation, so none should fail, and the deposit must change by exactly what the
// desks stored (else the benchmark exits with 1).

namespace {

const int CheckIns = BenchScale(30, 5);
const int DeskOperations = BenchScale(300, 20); // payments and as many purchases, per desk
constexpr int ClientsPerDesk = 10;
// Rounds of one desk and then four, whose medians are printed: a disk's synchronous writes vary
// from second to second.
const int DeskRounds = BenchScale(3, 1);

int InsertService(const TSqlRunner &ASql)
{
    return ASql.InsertReturningId(
        {"INSERT INTO SERVICES (NAME, PRICE, COUNT_INIT, IS_ACTIVE, PERIOD, PERIOD_TYPE, ID_ROOM)",
         " VALUES ('Замер столов', 100, 0, 1, 0, 0, 0) RETURNING ID"},
        {});
}

// The CPU time the process APid has used so far, in milliseconds (its threads included), or -1
// when it cannot be read.
double ProcessCpuMs(qint64 APid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(APid));
    if (APid <= 0 || !stat.open(QIODevice::ReadOnly))
        return -1;
    // The command name in parentheses may hold blanks: the fields are counted after it, where
    // utime and stime are the 14th and 15th fields of the line.
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return -1;
    const double ticks = double(fields.at(11).toLongLong() + fields.at(12).toLongLong());
    return ticks * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

// The median of the check-ins of ACheckIns clients, each closed first outside the timing.
double CheckInMs(const QString &ALocation, const QList<int> &AClients, int AServiceId,
                 QTextStream &AOut)
{
    TDModule dm;
    if (!dm.OpenDatabase(ALocation)) {
        AOut << "cannot open " << ALocation << ": " << dm.LastOpenError() << Qt::endl;
        return -1;
    }
    TService service;
    service.Id = AServiceId;
    service.Name = QStringLiteral("Замер столов");
    QList<double> timings;
    for (const int id : AClients) {
        TClient client;
        client.Id = id;
        dm.StopVisit(&client, QString());
        QElapsedTimer timer;
        timer.start();
        if (!dm.StartVisit(&client, {service}, {})) {
            AOut << "check-in failed on " << ALocation << Qt::endl;
            return -1;
        }
        timings << timer.nsecsElapsed() / 1e6;
    }
    timings.removeFirst(); // the first warms the caches
    return MedianMs(timings);
}

// The throughput of desks working together and what the server spent on each operation.
struct TDesksRun
{
    double OpsPerSecond = 0;
    double ServerCpuMsPerOp = -1;
    // The operations that failed otherwise than for a low balance, how many times an operation
    // was run again after a conflict with another desk, and what the stored ones changed each
    // client's deposit by (kopecks).
    int Failed = 0;
    int Retries = 0;
    QHash<int, qint64> Net;
};

// Operations per second of ADesks desk processes working together, timed from the moment all of
// them are connected and told to start, and the CPU time of the server process AServerPid over
// the same span per operation.
TDesksRun DesksOpsPerSecond(const QString &ALocation, const QList<QList<int>> &AClients,
                            int AServiceId, int AUserId, qint64 AServerPid, QTextStream &AOut)
{
    QList<QProcess *> desks;
    for (qsizetype i = 0; i < AClients.size(); ++i) {
        TDeskWork work;
        work.Location = ALocation;
        work.Clients = AClients.at(i);
        work.Payments = DeskOperations;
        work.Purchases = DeskOperations;
        work.ServiceId = AServiceId;
        work.UserId = AUserId;
        work.Seed = quint32(i + 1);
        work.WaitForStart = true;
        auto *process = new QProcess;
        process->start(QCoreApplication::applicationFilePath(), work.Arguments());
        desks << process;
    }
    for (QProcess *process : std::as_const(desks)) {
        while (!process->canReadLine() && process->waitForReadyRead(-1)) {
        }
        const QByteArray line = process->readLine().trimmed();
        if (line != "ready")
            AOut << "desk did not start: " << QString::fromUtf8(line) << Qt::endl;
    }
    // Each desk is sent its start line at once (a process's writes otherwise wait in its buffer
    // until that process is waited for, and the desks then worked one after another), and the
    // event loop reads their reports as they come, so that no desk waits on a full pipe.
    const auto anyRunning = [&] {
        return std::any_of(desks.cbegin(), desks.cend(), [](const QProcess *AProcess) {
            return AProcess->state() != QProcess::NotRunning;
        });
    };
    const double cpuBefore = ProcessCpuMs(AServerPid);
    QElapsedTimer timer;
    timer.start();
    for (QProcess *process : std::as_const(desks)) {
        process->write("start\n");
        process->waitForBytesWritten(-1);
    }
    while (anyRunning())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const qint64 elapsed = timer.elapsed();
    const double cpuAfter = ProcessCpuMs(AServerPid);
    int operations = 0;
    TDesksRun run;
    for (QProcess *process : std::as_const(desks)) {
        const QString output = QString::fromUtf8(process->readAllStandardOutput());
        for (const QString &line : output.split(QChar('\n'), Qt::SkipEmptyParts)) {
            const QStringList parts = line.split(QChar(' '));
            if (parts.size() >= 3
                && (parts.at(0) == QLatin1String("P") || parts.at(0) == QLatin1String("B"))) {
                ++operations;
                const qint64 kopecks = parts.at(2).toLongLong();
                run.Net[parts.at(1).toInt()]
                    += parts.at(0) == QLatin1String("P") ? kopecks : -kopecks;
            } else if (parts.size() == 2 && parts.at(0) == QLatin1String("T")) {
                run.Retries += parts.at(1).toInt();
            } else {
                if (parts.at(0) == QLatin1String("F"))
                    ++run.Failed;
                AOut << "desk: " << line << Qt::endl;
            }
        }
        delete process;
    }
    run.OpsPerSecond = operations * 1000.0 / std::max<qint64>(1, elapsed);
    if (cpuBefore >= 0 && cpuAfter >= 0 && operations > 0)
        run.ServerCpuMsPerOp = (cpuAfter - cpuBefore) / operations;
    return run;
}

// The deposit of AClientId in kopecks, or -1 when it cannot be read.
qint64 DepositKopecks(const QString &ALocation, int AClientId)
{
    TDModule dm;
    qint64 kopecks = -1;
    if (!dm.OpenDatabase(ALocation))
        return kopecks;
    dm.Sql().Select({"SELECT " + TSqlRunner::MoneyColumn("SUMMA"), " FROM CLIENTS WHERE ID = :id_"},
                    {{"id_", AClientId}},
                    [&](const TSqlRow &ARow) { kopecks = ARow.Money("SUMMA").Kopecks(); });
    return kopecks;
}

// Four desks on one client, where every operation meets the others' on the client's row: their
// throughput, the operations that failed (conflicts are retried inside each operation, so none
// should), the retries, and whether the deposit changed by exactly what the desks stored.
struct TOneClientRun
{
    TDesksRun Run;
    bool BalanceExact = false;
};

TOneClientRun OneClientDesks(const QString &ALocation, int AClientId, int AServiceId, int AUserId,
                             qint64 AServerPid, QTextStream &AOut)
{
    TOneClientRun result;
    const qint64 before = DepositKopecks(ALocation, AClientId);
    result.Run = DesksOpsPerSecond(ALocation, QList<QList<int>>(4, {AClientId}), AServiceId,
                                   AUserId, AServerPid, AOut);
    const qint64 after = DepositKopecks(ALocation, AClientId);
    result.BalanceExact = before >= 0 && after - before == result.Run.Net.value(AClientId);
    return result;
}

// Where the server's time per statement goes: the CPU time of the server process per statement
// for a read of a client by ID and for a write of the same row, run AStatementRuns times each
// way on one connection:
// - through Qt's driver, each prepared anew in a transaction of its own, the write also asking
//   the count of the rows it changed (as the program ran them before its statements were kept);
// - the same without the count;
// - prepared anew, all in one transaction (no commit per statement);
// - prepared once and run again and again in one transaction (the run alone);
// - through the program's statement runner, each in a transaction of its own;
// and the cost of an empty transaction's start and commit. The differences give the prepare,
// the count and the commit.
const int StatementRuns = BenchScale(300, 10);

void StatementCosts(const QString &ALocation, int AClientId, qint64 AServerPid,
                    const QString &APrefix, QTextStream &AOut)
{
    TDModule dm;
    if (!dm.OpenDatabase(ALocation)) {
        AOut << "cannot open " << ALocation << ": " << dm.LastOpenError() << Qt::endl;
        return;
    }
    QSqlDatabase db = QSqlDatabase::database(dm.ConnectionName(), false);
    const QString read = QStringLiteral(
        "SELECT ID, LAST_NAME, FIRST_NAME, MIDDLE_NAME, PHONE, CAST(SUMMA AS VARCHAR(24)) AS "
        "SUMMA_EXACT FROM CLIENTS WHERE ID = :id_");
    const QString write = QStringLiteral("UPDATE CLIENTS SET COMMENTS = COMMENTS WHERE ID = :id_");
    bool failed = false;
    const auto run = [&](QSqlQuery &AQuery, bool APrepare, const QString &ASql, bool ACount) {
        if (APrepare && !AQuery.prepare(ASql))
            failed = true;
        AQuery.bindValue(QStringLiteral(":id_"), AClientId);
        if (!AQuery.exec())
            failed = true;
        while (AQuery.isSelect() && AQuery.next()) {
        }
        if (ACount)
            AQuery.numRowsAffected();
    };
    // The server's CPU milliseconds per statement of AWork, which runs AStatementRuns of them.
    const auto cpuMs = [&](const std::function<void()> &AWork) {
        const double before = ProcessCpuMs(AServerPid);
        AWork();
        return (ProcessCpuMs(AServerPid) - before) / StatementRuns;
    };
    const auto fresh = [&](const QString &ASql, bool ACount) {
        return cpuMs([&] {
            for (int i = 0; i < StatementRuns; ++i) {
                QSqlQuery query(db);
                query.setForwardOnly(true);
                run(query, true, ASql, ACount);
            }
        });
    };
    const auto oneTransaction = [&](const QString &ASql, bool AKept) {
        return cpuMs([&] {
            db.transaction();
            QSqlQuery kept(db);
            kept.setForwardOnly(true);
            if (AKept)
                kept.prepare(ASql);
            for (int i = 0; i < StatementRuns; ++i) {
                if (AKept) {
                    run(kept, false, ASql, false);
                } else {
                    QSqlQuery query(db);
                    query.setForwardOnly(true);
                    run(query, true, ASql, false);
                }
            }
            kept.finish();
            db.commit();
        });
    };
    const double emptyTransactions = cpuMs([&] {
        for (int i = 0; i < StatementRuns; ++i) {
            db.transaction();
            db.commit();
        }
    });
    for (const auto &[name, sql] : {std::pair{"read", read}, std::pair{"write", write}}) {
        const bool isWrite = sql == write;
        const double asToday = fresh(sql, isWrite);
        const double noCount = fresh(sql, false);
        const double prepared = oneTransaction(sql, false);
        const double kept = oneTransaction(sql, true);
        const QStringList lines = sql.split(QChar('\n'));
        const double runner = cpuMs([&] {
            for (int i = 0; i < StatementRuns; ++i) {
                if (isWrite)
                    dm.Sql().Exec(lines, {{"id_", AClientId}});
                else
                    dm.Sql().Select(lines, {{"id_", AClientId}}, [](const TSqlRow &) {});
            }
        });
        AOut << APrefix << name << "_driver_ms=" << QString::number(asToday, 'f', 3) << " "
             << APrefix << name << "_driver_no_count_ms=" << QString::number(noCount, 'f', 3) << " "
             << APrefix << name << "_prepared_in_one_tx_ms=" << QString::number(prepared, 'f', 3)
             << " " << APrefix << name << "_kept_in_one_tx_ms=" << QString::number(kept, 'f', 3)
             << " " << APrefix << name << "_runner_ms=" << QString::number(runner, 'f', 3)
             << Qt::endl;
    }
    AOut << APrefix << "empty_transaction_ms=" << QString::number(emptyTransactions, 'f', 3)
         << Qt::endl;
    if (failed)
        AOut << "a statement of the breakdown failed: " << db.lastError().text() << Qt::endl;
}

// One copy of the sample database with its forced-writes setting, and its figures.
struct TDesksCopy
{
    QString Path;
    bool ForcedWrites = true;
    double EmbeddedMs = -1;
    double ServerMs = -1;
    double Desks1 = 0;
    double Desks4 = 0;
    double Desks1CpuMs = -1; // the server's CPU time per operation
    double Desks4CpuMs = -1;
    int Desks4Failed = 0; // over all rounds
    TOneClientRun OneClient = {};
};

// Sets the copy's forced writes and reads the setting back; false, with the reason written to
// AOut, when the file does not take it.
bool SetForcedWrites(const TDesksCopy &ACopy, QTextStream &AOut)
{
    QString error;
    bool on = !ACopy.ForcedWrites;
    if (!TFirebirdClient::WriteForcedWrites(ACopy.Path, ACopy.ForcedWrites, &error)
        || !TFirebirdClient::ReadForcedWrites(ACopy.Path, &on, &error)
        || on != ACopy.ForcedWrites) {
        AOut << "cannot set forced writes of " << ACopy.Path << ": " << error << Qt::endl;
        return false;
    }
    return true;
}

// The check-in on the server and the rounds of one desk and then four, on ACopy.
void RunDesks(TDesksCopy &ACopy, int APort, qint64 AServerPid, const QList<int> &ACheckInClients,
              const QList<QList<int>> &ADeskClients, int AServiceId, int AUserId, QTextStream &AOut)
{
    const QString server = QStringLiteral("127.0.0.1/%1:%2").arg(APort).arg(ACopy.Path);
    const char *const label = ACopy.ForcedWrites ? "forced writes on" : "forced writes off";
    ACopy.ServerMs = CheckInMs(server, ACheckInClients, AServiceId, AOut);
    QList<double> oneDesk;
    QList<double> fourDesks;
    QList<double> oneDeskCpu;
    QList<double> fourDesksCpu;
    for (int round = 1; round <= DeskRounds; ++round) {
        const TDesksRun one = DesksOpsPerSecond(server, {ADeskClients.constFirst()}, AServiceId,
                                                AUserId, AServerPid, AOut);
        const TDesksRun four
            = DesksOpsPerSecond(server, ADeskClients, AServiceId, AUserId, AServerPid, AOut);
        ACopy.Desks4Failed += four.Failed;
        oneDesk << one.OpsPerSecond;
        fourDesks << four.OpsPerSecond;
        oneDeskCpu << one.ServerCpuMsPerOp;
        fourDesksCpu << four.ServerCpuMsPerOp;
        AOut << label << ", round " << round << ": desks4_ops_per_s=" << qRound(four.OpsPerSecond)
             << " desks4_server_cpu_ms_per_op=" << QString::number(four.ServerCpuMsPerOp, 'f', 3)
             << " desks1_ops_per_s=" << qRound(one.OpsPerSecond)
             << " desks1_server_cpu_ms_per_op=" << QString::number(one.ServerCpuMsPerOp, 'f', 3)
             << Qt::endl;
    }
    ACopy.Desks1 = MedianMs(oneDesk);
    ACopy.Desks4 = MedianMs(fourDesks);
    ACopy.Desks1CpuMs = MedianMs(oneDeskCpu);
    ACopy.Desks4CpuMs = MedianMs(fourDesksCpu);
    ACopy.OneClient = OneClientDesks(server, ADeskClients.constFirst().constFirst(), AServiceId,
                                     AUserId, AServerPid, AOut);
}

// The figures of one copy on three lines: its check-ins, the desks' throughput and how much four
// desks give over one; the server's CPU time per operation of four desks and of one; and four
// desks on one client: throughput, failures, retries and whether the deposit is exact.
QString Figures(const TDesksCopy &ACopy, const QString &APrefix)
{
    const TDesksRun &one = ACopy.OneClient.Run;
    return QStringLiteral("%1server_checkin_ms=%2 %1embedded_checkin_ms=%3 %1desks4_ops_per_s=%4 "
                          "%1desks1_ops_per_s=%5 %1desks_scale=%6\n"
                          "%1desks4_server_cpu_ms_per_op=%7 %1desks1_server_cpu_ms_per_op=%8 "
                          "%1desks4_failed=%9\n")
               .arg(APrefix, QString::number(ACopy.ServerMs, 'f', 1),
                    QString::number(ACopy.EmbeddedMs, 'f', 1),
                    QString::number(qRound(ACopy.Desks4)), QString::number(qRound(ACopy.Desks1)),
                    QString::number(ACopy.Desks4 / std::max(1e-9, ACopy.Desks1), 'f', 2),
                    QString::number(ACopy.Desks4CpuMs, 'f', 3),
                    QString::number(ACopy.Desks1CpuMs, 'f', 3), QString::number(ACopy.Desks4Failed))
           + QStringLiteral("%1one_client_desks4_ops_per_s=%2 %1one_client_desks4_failed=%3 "
                            "%1one_client_desks4_retries=%4 %1one_client_balance_exact=%5")
                 .arg(APrefix, QString::number(qRound(one.OpsPerSecond)),
                      QString::number(one.Failed), QString::number(one.Retries),
                      ACopy.OneClient.BalanceExact ? QStringLiteral("yes") : QStringLiteral("no"));
}

} // namespace

int main(int argc, char *argv[])
{
    PrepareEngineEnvironment();
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    TDeskWork work;
    if (work.Parse(app.arguments().mid(1)))
        return RunDesk(work, out);

    QTemporaryDir dir;
    TDesksCopy forcedOn{dir.path() + QStringLiteral("/desks.fdb"), true};
    TDesksCopy forcedOff{dir.path() + QStringLiteral("/desks-nofw.fdb"), false};
    if (!dir.isValid() || !CopyBenchDatabase(forcedOn.Path, out))
        return 1;

    // The clients: those of the check-ins, and ten of its own for each desk, with money enough.
    QList<int> checkInClients;
    QList<QList<int>> deskClients;
    int service = 0;
    int user = 0;
    {
        TDModule dm;
        if (!dm.OpenDatabase(forcedOn.Path)) {
            out << "cannot open the copy: " << dm.LastOpenError() << Qt::endl;
            return 1;
        }
        // A sample made by an older program gets the journal first, as the program's start would.
        try {
            const int version = dm.GetDBVersion();
            if (version < TSchemaMigration::CurrentVersion)
                dm.UpdateDBStructure(version);
        } catch (const std::exception &e) {
            out << "cannot bring the copy up to the current schema: " << ExceptionText(e)
                << Qt::endl;
            return 1;
        }
        QList<int> ids;
        dm.Sql().Select({"SELECT FIRST 80 ID FROM CLIENTS WHERE ID >= (SELECT MAX(ID) / 2 FROM",
                         " CLIENTS) ORDER BY ID"},
                        {}, [&](const TSqlRow &ARow) { ids << ARow.Int("ID"); });
        dm.Sql().Select({"SELECT FIRST 1 ID FROM USERS ORDER BY ID"}, {},
                        [&](const TSqlRow &ARow) { user = ARow.Int("ID"); });
        if (ids.size() < CheckIns + 4 * ClientsPerDesk) {
            out << "the sample database has too few clients" << Qt::endl;
            return 1;
        }
        service = InsertService(dm.Sql());
        dm.Sql().Exec({"UPDATE CLIENTS SET SUMMA = 100000000 WHERE ID >= :from_ AND ID <= :to_"},
                      {{"from_", ids.constFirst()}, {"to_", ids.constLast()}});
        checkInClients = ids.mid(0, CheckIns);
        for (int desk = 0; desk < 4; ++desk)
            deskClients << ids.mid(CheckIns + desk * ClientsPerDesk, ClientsPerDesk);
    }
    // Both copies start alike; each is set as it should be, whatever the sample's setting.
    if (!QFile::copy(forcedOn.Path, forcedOff.Path)) {
        out << "cannot copy " << forcedOn.Path << Qt::endl;
        return 1;
    }
    for (TDesksCopy *copy : {&forcedOn, &forcedOff}) {
        if (!SetForcedWrites(*copy, out))
            return 1;
        // On the embedded engine, before the server has the file open.
        copy->EmbeddedMs = CheckInMs(copy->Path, checkInClients, service, out);
    }

    const QString script = QStringLiteral(TARVELION_SOURCE_DIR "/scripts/test-server.sh");
    const QString state = dir.path() + QStringLiteral("/server.env");
    if (QProcess::execute(QStringLiteral("bash"), {script, QStringLiteral("start"), state}) != 0) {
        out << "the private Firebird server did not start" << Qt::endl;
        return 1;
    }
    int port = 0;
    qint64 serverPid = 0;
    QFile stateFile(state);
    if (stateFile.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : stateFile.readAll().split('\n')) {
            if (line.startsWith("PORT="))
                port = line.mid(5).toInt();
            else if (line.startsWith("PID="))
                serverPid = line.mid(4).toLongLong();
            else if (line.startsWith("PASSWORD_FILE="))
                qputenv("TARVELION_DB_PASSWORD_FILE", line.mid(14));
        }
    }
    qunsetenv("TARVELION_DB_PASSWORD");
    RunDesks(forcedOn, port, serverPid, checkInClients, deskClients, service, user, out);
    RunDesks(forcedOff, port, serverPid, checkInClients, deskClients, service, user, out);
    out << "the server's CPU ms per statement, forced writes on and off:" << Qt::endl;
    for (const TDesksCopy *copy : {&forcedOn, &forcedOff})
        StatementCosts(QStringLiteral("127.0.0.1/%1:%2").arg(port).arg(copy->Path),
                       checkInClients.constFirst(), serverPid,
                       copy->ForcedWrites ? QString() : QStringLiteral("nofw_"), out);
    QProcess::execute(QStringLiteral("bash"), {script, QStringLiteral("stop"), state});

    out << "forced writes on (as the database tool makes databases):" << Qt::endl
        << Figures(forcedOn, QString()) << Qt::endl;
    out << "forced writes off:" << Qt::endl
        << Figures(forcedOff, QStringLiteral("nofw_")) << Qt::endl;
    // A deposit that does not add up is a fault, not a figure.
    if (!forcedOn.OneClient.BalanceExact || !forcedOff.OneClient.BalanceExact) {
        out << "the deposit of the client of four desks is not exact" << Qt::endl;
        return 1;
    }
    return 0;
}
