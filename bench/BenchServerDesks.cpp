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
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>

// Several desks on one Firebird server: a check-in against a private server on the loopback
// address beside the same check-in on the embedded engine, and the operations per second of four
// desk processes, each working on clients of its own, beside one desk alone (medians of a few
// rounds). The headline figures are those of a copy of the sample database with forced writes on,
// as the database tool makes databases; the same figures on a copy with forced writes off (as the
// sample itself is made, for speed) follow on a line of their own. The server is started with
// scripts/test-server.sh and stopped at the end.

namespace {

constexpr int CheckIns = 30;
constexpr int DeskOperations = 300; // payments and as many purchases, per desk
constexpr int ClientsPerDesk = 10;
// Rounds of one desk and then four, whose medians are printed: a disk's synchronous writes vary
// from second to second.
constexpr int DeskRounds = 3;

int InsertService(const TSqlRunner &ASql)
{
    return ASql.InsertReturningId(
        {"INSERT INTO SERVICES (NAME, PRICE, COUNT_INIT, IS_ACTIVE, PERIOD, PERIOD_TYPE, ID_ROOM)",
         " VALUES ('Замер столов', 100, 0, 1, 0, 0, 0) RETURNING ID"},
        {});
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

// Operations per second of ADesks desk processes working together, timed from the moment all of
// them are connected and told to start.
double DesksOpsPerSecond(const QString &ALocation, const QList<QList<int>> &AClients,
                         int AServiceId, int AUserId, QTextStream &AOut)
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
    QElapsedTimer timer;
    timer.start();
    for (QProcess *process : std::as_const(desks)) {
        process->write("start\n");
        process->waitForBytesWritten(-1);
    }
    while (anyRunning())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const qint64 elapsed = timer.elapsed();
    int operations = 0;
    for (QProcess *process : std::as_const(desks)) {
        const QString output = QString::fromUtf8(process->readAllStandardOutput());
        for (const QString &line : output.split(QChar('\n'), Qt::SkipEmptyParts)) {
            if (line.startsWith(QLatin1String("P ")) || line.startsWith(QLatin1String("B ")))
                ++operations;
            else
                AOut << "desk: " << line << Qt::endl;
        }
        delete process;
    }
    return operations * 1000.0 / std::max<qint64>(1, elapsed);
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
void RunDesks(TDesksCopy &ACopy, int APort, const QList<int> &ACheckInClients,
              const QList<QList<int>> &ADeskClients, int AServiceId, int AUserId, QTextStream &AOut)
{
    const QString server = QStringLiteral("127.0.0.1/%1:%2").arg(APort).arg(ACopy.Path);
    const char *const label = ACopy.ForcedWrites ? "forced writes on" : "forced writes off";
    ACopy.ServerMs = CheckInMs(server, ACheckInClients, AServiceId, AOut);
    QList<double> oneDesk;
    QList<double> fourDesks;
    for (int round = 1; round <= DeskRounds; ++round) {
        oneDesk << DesksOpsPerSecond(server, {ADeskClients.constFirst()}, AServiceId, AUserId,
                                     AOut);
        fourDesks << DesksOpsPerSecond(server, ADeskClients, AServiceId, AUserId, AOut);
        AOut << label << ", round " << round
             << ": desks4_ops_per_s=" << qRound(fourDesks.constLast())
             << " desks1_ops_per_s=" << qRound(oneDesk.constLast()) << Qt::endl;
    }
    ACopy.Desks1 = MedianMs(oneDesk);
    ACopy.Desks4 = MedianMs(fourDesks);
}

// The figures of one copy on one line: its check-ins, the desks' throughput and how much four
// desks give over one.
QString Figures(const TDesksCopy &ACopy, const QString &APrefix)
{
    return QStringLiteral("%1server_checkin_ms=%2 %1embedded_checkin_ms=%3 %1desks4_ops_per_s=%4 "
                          "%1desks1_ops_per_s=%5 %1desks_scale=%6")
        .arg(APrefix, QString::number(ACopy.ServerMs, 'f', 1),
             QString::number(ACopy.EmbeddedMs, 'f', 1), QString::number(qRound(ACopy.Desks4)),
             QString::number(qRound(ACopy.Desks1)),
             QString::number(ACopy.Desks4 / std::max(1e-9, ACopy.Desks1), 'f', 2));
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
    QFile stateFile(state);
    if (stateFile.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : stateFile.readAll().split('\n')) {
            if (line.startsWith("PORT="))
                port = line.mid(5).toInt();
            else if (line.startsWith("PASSWORD_FILE="))
                qputenv("TARVELION_DB_PASSWORD_FILE", line.mid(14));
        }
    }
    qunsetenv("TARVELION_DB_PASSWORD");
    RunDesks(forcedOn, port, checkInClients, deskClients, service, user, out);
    RunDesks(forcedOff, port, checkInClients, deskClients, service, user, out);
    QProcess::execute(QStringLiteral("bash"), {script, QStringLiteral("stop"), state});

    out << "forced writes on (as the database tool makes databases):" << Qt::endl
        << Figures(forcedOn, QString()) << Qt::endl;
    out << "forced writes off:" << Qt::endl
        << Figures(forcedOff, QStringLiteral("nofw_")) << Qt::endl;
    return 0;
}
