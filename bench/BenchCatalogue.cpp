#include "TBenchMessages.h"
#include "TBenchSupport.h"
#include "TDModule.h"
#include "TFormPacket.h"
#include "TFormPackets.h"
#include "TFormRoom.h"
#include "TFormRooms.h"
#include "TFormService.h"
#include "TFormServices.h"
#include "TGridView.h"
#include "TSqlRunner.h"

#include <QApplication>
#include <QTextStream>

// The catalogue lists on the sample database: each list's refresh, from the query to the filled
// model, the rooms list counting who is inside each room among the sample's open visits.

namespace {

const int Runs = BenchScale(9, 1);

double RefreshMs(TListWindow &AWindow, const char *AName)
{
    const double median = MedianRunMs(Runs, [&] { AWindow.RefreshTable(); });
    QTextStream(stderr) << AName << ": rows=" << AWindow.Grid()->model()->rowCount()
                        << " median=" << median << " ms" << Qt::endl;
    return median;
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
    dm.Sql().Select(
        {"SELECT COUNT(*) AS N FROM CLIENT_ACTION", " WHERE OUT_TIME IS NULL"}, {},
        [&](const TSqlRow &ARow) { err << "open visits: " << ARow.Int("N") << Qt::endl; });

    TFormRoom room(dm, messages);
    TFormService service(dm, messages);
    TFormPacket packet(dm, messages);
    TFormRooms rooms(dm, messages, room);
    TFormServices services(dm, messages, service);
    TFormPackets packets(dm, messages, packet);
    // Shown once, as the operator opens them: their first refresh warms the statements.
    rooms.show();
    services.show();
    packets.show();
    QApplication::processEvents();

    const double roomsMs = RefreshMs(rooms, "rooms");
    const double servicesMs = RefreshMs(services, "services");
    const double packetsMs = RefreshMs(packets, "packets");
    out << "rooms_ms=" << qRound(roomsMs) << " services_ms=" << qRound(servicesMs)
        << " packets_ms=" << qRound(packetsMs) << Qt::endl;
    return 0;
}
