#include "TBenchMessages.h"
#include "TBenchSupport.h"
#include "TClientsTableModel.h"
#include "TDModule.h"
#include "TFormClient.h"
#include "TFormClients.h"
#include "TFormClientsInside.h"
#include "TSchemaMigration.h"
#include "TSqlRunner.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTest>
#include <QTextStream>

// The front desk at scanner speed on the sample database: "Сейчас в клубе" read and shown with
// 3,000 people inside, and the slowest keystroke of a ten-letter surname typed into the search
// field of the clients list holding every client.

namespace {

const int Inside = BenchScale(3000, 100);
const int Runs = BenchScale(5, 1);

double Ms(const QElapsedTimer &ATimer)
{
    return ATimer.nsecsElapsed() / 1e6;
}

int OpenVisits(TDModule &ADm)
{
    int n = 0;
    ADm.Sql().Select(
        {"SELECT COUNT(*) AS N FROM CLIENT_ACTION", " WHERE OUT_TIME IS NULL AND ACTION_TYPE = 1"},
        {}, [&](const TSqlRow &ARow) { n = ARow.Int("N"); });
    return n;
}

// Checks clients in, each with one service in its room, until AInside visits are open.
bool FillInside(TDModule &ADm, int AInside)
{
    const int open = OpenVisits(ADm);
    if (open >= AInside)
        return true;
    int service = 0;
    int room = 0;
    ADm.Sql().Select({"SELECT FIRST 1 ID, ID_ROOM FROM SERVICES WHERE IS_ACTIVE > 0 ORDER BY ID"},
                     {}, [&](const TSqlRow &ARow) {
                         service = ARow.Int("ID");
                         room = ARow.Int("ID_ROOM");
                     });
    QList<int> clients;
    ADm.Sql().Select({"SELECT FIRST " + QString::number(AInside - open) + " ID FROM CLIENTS",
                      " WHERE IS_DELETED = 0 AND (OPEN_VISITS = 0 OR OPEN_VISITS IS NULL)",
                      " ORDER BY ID DESCENDING"},
                     {}, [&](const TSqlRow &ARow) { clients << ARow.Int("ID"); });
    const QDateTime now = QDateTime::currentDateTime();
    return ADm.Sql().Transaction([&] {
        for (int i = 0; i < clients.size(); ++i) {
            const QDateTime in = now.addSecs(-60 * (i % 240));
            const int visit = ADm.Sql().InsertReturningId(
                {"INSERT INTO CLIENT_ACTION (ID_CLIENT, IN_TIME, ACTION_TYPE, CREATED_TIME)",
                 " VALUES (:c_, :t_, 1, :t_) RETURNING ID"},
                {{"c_", clients.at(i)}, {"t_", in}});
            ADm.Sql().Exec(
                {"INSERT INTO CLIENT_ACTION_SERVICE (ID_CLIENT, ID_SERVICE, ID_ACTION,",
                 " ID_ROOM, CREATED_TIME) VALUES (:c_, :s_, :a_, :r_, :t_)"},
                {{"c_", clients.at(i)}, {"s_", service}, {"a_", visit}, {"r_", room}, {"t_", in}});
        }
    });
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
    // A sample made before the latest schema is brought up to it first.
    QElapsedTimer migration;
    migration.start();
    if (dm.UpdateDBStructure(dm.GetDBVersion()) == TSchemaMigration::CurrentVersion)
        err << "schema brought up to date: " << Ms(migration) << " ms" << Qt::endl;
    if (!FillInside(dm, Inside)) {
        err << "cannot check the sample's clients in" << Qt::endl;
        return 1;
    }
    err << "open visits: " << OpenVisits(dm) << Qt::endl;

    // "Сейчас в клубе": the read and the filled grid.
    auto *inside = new TFormClientsInside(dm, messages);
    inside->resize(1029, 534);
    inside->show();
    QApplication::processEvents();
    const double insideMs = MedianRunMs(
        Runs,
        [&] {
            inside->RefreshTable();
            QApplication::processEvents();
        },
        &err, "inside");
    delete inside;
    // Where it goes: the read alone, and the status bar's count.
    const double readMs = MedianRunMs(Runs, [&] { dm.GetClientsInside(); });
    const double countMs = MedianRunMs(Runs, [&] { dm.GetClientsInsideCount(); });

    // The clients list with every client, and a surname of ten letters typed into its field.
    TFormClient editor(dm, messages);
    auto *clients = new TFormClients(dm, messages, editor);
    clients->resize(1029, 534);
    clients->show();
    QApplication::processEvents();
    // The rows beyond the first screen are read in the background: the search runs over all.
    clients->WaitForLoad();
    QApplication::processEvents();
    QString surname;
    for (const TClientListRow &row : clients->Model()->Rows()) {
        const QString last = row.FullName.section(QChar(' '), 0, 0);
        if (last.size() == 10) {
            surname = last;
            break;
        }
    }
    if (surname.isEmpty()) {
        err << "no surname of ten letters in the sample" << Qt::endl;
        return 1;
    }
    auto *edit = clients->findChild<QLineEdit *>(QStringLiteral("editText"));
    QList<QList<double>> perKey(surname.size());
    int shown = 0;
    for (int run = 0; run < Runs; ++run) {
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QApplication::processEvents();
        for (int i = 0; i < surname.size(); ++i) {
            QElapsedTimer timer;
            timer.start();
            QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(surname.at(i)),
                                Qt::NoModifier);
            QApplication::processEvents(); // the redraw
            perKey[i] << Ms(timer);
        }
        shown = clients->Model()->rowCount();
    }
    double slowest = 0;
    for (int i = 0; i < perKey.size(); ++i) {
        const double median = MedianMs(perKey.at(i));
        err << "key " << i + 1 << " '" << surname.at(i) << "': " << median << " ms" << Qt::endl;
        slowest = qMax(slowest, median);
    }
    err << "surname " << surname << ": " << shown << " of " << clients->Model()->Rows().size()
        << " rows shown" << Qt::endl;
    delete clients;

    out << "inside_ms=" << qRound(insideMs) << " search_keystroke_ms=" << qRound(slowest)
        << Qt::endl;
    out << "inside_read_ms=" << qRound(readMs) << " inside_count_ms=" << qRound(countMs)
        << Qt::endl;
    return 0;
}
