#include "TBenchMessages.h"
#include "TBenchSupport.h"
#include "TClientsTableModel.h"
#include "TDModule.h"
#include "TFormClient.h"
#include "TFormClients.h"
#include "TGridExport.h"
#include "TGridView.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>

// "Экспорт в Excel" of the clients list on the sample database: the whole list as the window
// shows it, from the grid's model to the renamed workbook. The window reads all but its first
// rows in the background; as "Экспорт в Excel" does, the benchmark waits for the whole list
// first, and gives up when it did not get it.

namespace {

const int Runs = BenchScale(3, 1);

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

    TFormClient editor(dm, messages);
    auto *window = new TFormClients(dm, messages, editor);
    window->resize(1029, 534);
    window->show(); // its first refresh
    QApplication::processEvents();
    const TGridView *view = window->findChild<TGridView *>();
    window->WaitForLoad();
    QApplication::processEvents();
    const int rows = view->model()->rowCount();
    if (window->IsLoading() || rows != window->Model()->Rows().size()) {
        err << "the clients list did not load whole: " << rows << " rows shown" << Qt::endl;
        return 1;
    }

    QTemporaryDir dir;
    int run = 0;
    qint64 size = 0;
    bool written = true;
    const double exportMs = MedianRunMs(
        Runs,
        [&] {
            const QString file = dir.filePath(QStringLiteral("clients-%1.xlsx").arg(++run));
            QString error;
            if (!TGridExport::WriteView(view, window->windowTitle(), file, &error)) {
                err << "export failed: " << error << Qt::endl;
                written = false;
            }
            size = QFileInfo(file).size();
            QFile::remove(file);
        },
        &err, "export");
    err << "workbook=" << size / 1024 << " KB" << Qt::endl;
    delete window;
    if (!written)
        return 1;
    out << "export_clients_ms=" << exportMs << " export_clients_rows=" << rows << Qt::endl;
    return 0;
}
