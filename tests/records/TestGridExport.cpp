/*
 * Tests the grid exporter by writing workbooks and reading them back with TWorkbookCells, to
 * compare header, rows, cell kinds, number formats, outline levels and file modes with what the
 * grid shows. Some cases build a model by hand and call Write or WriteView directly. Others open
 * the shell's list windows over a fixture database filled with rows, then fire the action or
 * Ctrl+E. Each exporter gets a temporary documents folder and an opener lambda that records the
 * file instead of opening it. The command-line cases close the fixture's database first and run
 * the database tool as a separate process.
 */
#include "TFrontDeskShell.h"

#include "TActionLogTableModel.h"
#include "TClientListLoader.h"
#include "TClientsTableModel.h"
#include "TFormClient.h"
#include "TFormClientPayments.h"
#include "TFormClientServices.h"
#include "TGridExport.h"
#include "TGroupedGrid.h"
#include "TGroupingProxyModel.h"
#include "TListModel.h"
#include "TPaymentsTableModel.h"
#include "TReadOnlyFolder.h"
#include "TSalesTableModel.h"
#include "TScopedEnvironment.h"
#include "TTestMain.h"
#include "TToolRun.h"
#include "TUserRows.h"
#include "TWorkbookCells.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSemaphore>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>

#include <sys/stat.h>

// "Экспорт в Excel" of the lists: one exporter over any grid, read back from the workbook's XML:
// the columns in the header's order, the rows in the view's order with grouping as outline
// levels, money, dates and moments as typed cells, and the failures the report tells too.
class TestGridExport : public QObject
{
    Q_OBJECT

private:
    // A workbook's serial number of a moment: days since 30.12.1899 and the fraction of a day.
    static double Serial(const QDateTime &AMoment)
    {
        // daysTo gives whole days and the milliseconds give the fraction, so 31.12.1899 12:00
        // gives 1 + 0.5 = 1.5, and 10:15:30 adds 36930000 / 86400000 ≈ 0.4274.
        return QDate(1899, 12, 30).daysTo(AMoment.date())
               + AMoment.time().msecsSinceStartOfDay() / 86400000.0;
    }

    // The texts the grid shows in its header, in its order, without the hidden columns and
    // those without a caption (a button's, a tick's that nothing reads).
    static QStringList ShownHeader(const QTreeView *AView)
    {
        // Built the same way the export should build its first row, so comparing the two checks
        // both the column order and which columns are left out.
        QStringList captions;
        const QHeaderView *header = AView->header();
        // The loop walks visual positions and maps each one to its logical column, so a moved
        // section appears where the user sees it: after moveSection(3, 1), visual position 1 is
        // logical column 3.
        for (int visual = 0; visual < header->count(); ++visual) {
            const int logical = header->logicalIndex(visual);
            const QString caption = AView->model()->headerData(logical, Qt::Horizontal).toString();
            // A column is skipped if it is hidden or if its caption is empty.
            if (!header->isSectionHidden(logical) && !caption.isEmpty())
                captions << caption;
        }
        return captions;
    }
    // The permission bits of a file.
    static int Mode(const QString &APath)
    {
        // The braces zero the structure, so nothing uninitialised is read if stat fails.
        struct stat info
        {
        };
        // Masking with 07777 drops the file-type bits and keeps only the permission, setuid,
        // setgid and sticky bits, so a private file compares equal to 0600. A failed stat gives
        // -1, which no mode check accepts.
        return stat(QFile::encodeName(APath).constData(), &info) == 0 ? int(info.st_mode & 07777)
                                                                      : -1;
    }
    // Counts the rows at every level, group rows and their children alike, by descending through
    // each row's column-0 index. Two groups holding 1 and 2 rows give 2 + 1 + 2 = 5, and a flat
    // model gives its rowCount.
    static int AllRows(const QAbstractItemModel *AModel, const QModelIndex &AParent = {})
    {
        int rows = AModel->rowCount(AParent);
        for (int row = 0; row < AModel->rowCount(AParent); ++row)
            rows += AllRows(AModel, AModel->index(row, 0, AParent));
        return rows;
    }

private slots:
    // Each row gives the value put under CellValueRole (invalid means none), the display text, and
    // then what the workbook must hold: the cell kind ("n", "b" or "s"), the text for non-numbers,
    // the number and the number format.
    void cellsKeepTheirKind_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("display");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("number");
        QTest::addColumn<QString>("format");

        const QDateTime moment(QDate(2026, 3, 2), QTime(10, 15, 30));
        // 249950 kopecks is 2499.50, so the cell must hold the amount 2499.5 with the money
        // format, not the displayed string.
        QTest::newRow("money") << QVariant::fromValue(TMoney::FromKopecks(249950)) << "2 499,50"
                               << "n"
                               << "" << 2499.5 << "#,##0.00";
        // A sign with no roubles, -29 kopecks, must still come out as -0.29.
        QTest::newRow("negative money") << QVariant::fromValue(TMoney::FromKopecks(-29)) << "-0,29"
                                        << "n"
                                        << "" << -0.29 << "#,##0.00";
        // A date has no time part, so its serial is a whole number of days.
        QTest::newRow("date") << QVariant(QDate(2026, 3, 2)) << "02.03.2026"
                              << "n"
                              << "" << Serial(QDateTime(QDate(2026, 3, 2), QTime(0, 0)))
                              << "dd.mm.yyyy";
        // A moment keeps its time as the fraction of the serial, and its format adds hours and
        // minutes.
        QTest::newRow("moment") << QVariant(moment) << "02.03.2026 10:15"
                                << "n"
                                << "" << Serial(moment) << "dd.mm.yyyy hh:mm";
        // A plain integer is a number with no format.
        QTest::newRow("number") << QVariant(42) << "42"
                                << "n"
                                << "" << 42.0 << "";
        // A flag becomes a boolean cell holding "1", even though the grid shows no text for it.
        QTest::newRow("flag") << QVariant(true) << ""
                              << "b"
                              << "1" << 0.0 << "";
        QTest::newRow("text") << QVariant(QStringLiteral("Иванов")) << "Иванов"
                              << "s"
                              << "Иванов" << 0.0 << "";
        // With no CellValueRole, the exporter falls back to the shown text, which stays a string.
        QTest::newRow("shown text only") << QVariant() << "как показано"
                                         << "s"
                                         << "как показано" << 0.0 << "";
        // An empty display here makes cellsKeepTheirKind put the int 7 under DisplayRole, so the
        // exporter must keep a shown number as a number.
        QTest::newRow("shown number only") << QVariant() << ""
                                           << "n"
                                           << "" << 7.0 << "";
    }
    void cellsKeepTheirKind()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, display);
        QFETCH(QString, kind);
        QFETCH(QString, text);
        QFETCH(double, number);
        QFETCH(QString, format);

        // One cell under the header "Значение", so the workbook has A1 for the header and A2 for
        // the value.
        QStandardItemModel model(1, 1);
        model.setHorizontalHeaderLabels({QStringLiteral("Значение")});
        // The constructor puts the display text under DisplayRole. The branches below add the
        // export value, or replace the display with 7 for the row that has neither.
        auto *item = new QStandardItem(display);
        if (value.isValid())
            item->setData(value, TGridExport::CellValueRole);
        else if (display.isEmpty())
            item->setData(7, Qt::DisplayRole);
        model.setItem(0, 0, item);
        QTemporaryDir dir;
        const QString file = dir.filePath("книга.xlsx");
        QString error;
        // The column list {0} picks which model columns are written, and the error text explains a
        // failure in the test output.
        QVERIFY2(TGridExport::Write(model, {0}, "Лист", file, &error), qPrintable(error));
        const TWorkbookCells book = TWorkbookCells::Load(file);
        QVERIFY(book.Read);
        QCOMPARE(book.Value("A1"), QStringLiteral("Значение"));
        const TWorkbookCell cell = book.Cells.value("A2");
        QCOMPARE(cell.Kind, kind);
        QCOMPARE(cell.Format, format);
        // Numbers are compared with a 1e-6 tolerance because the serials of moments are
        // fractional. Other kinds are compared as text.
        if (kind == u"n")
            QVERIFY2(qAbs(cell.Value.toDouble() - number) < 1e-6, qPrintable(cell.Value));
        else
            QCOMPARE(cell.Value, text);
        // Nothing is left under a passing name.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"книга.xlsx"});
    }

    // The header's order, the hidden columns left out, the rows sorted and grouped as shown.
    void followsTheGridsColumnsRowsAndGroups()
    {
        // Four fields for four columns. Price is kept as TMoney so the export can write an amount
        // while the grid shows a string.
        struct TRow
        {
            int Id;
            QString Name;
            QString Room;
            TMoney Price;
        };
        // Columns marked Number are numeric columns; the last lambda gives each row's key, its Id.
        auto *model = new TListModel<TRow>({{{"ID", TListColumn::Number},
                                             [](const TRow &R) {
                                                 return QVariant(R.Id);
                                             }},
                                            {{"Название"},
                                             [](const TRow &R) {
                                                 return QVariant(R.Name);
                                             }},
                                            {{"Зал"},
                                             [](const TRow &R) {
                                                 return QVariant(R.Room);
                                             }},
                                            {{"Цена", TListColumn::Number},
                                             [](const TRow &R) {
                                                 // The grid shows the price only as a formatted
                                                 // string, which on its own would be exported as
                                                 // text.
                                                 return QVariant(R.Price.ToDisplayString());
                                             }}},
                                           [](const TRow &R) { return R.Id; });
        // Column 3 gets the TMoney itself as its cell value, which is what makes A3 a number with
        // the money format.
        model->SetCellValue(3, [](const TRow &R) { return QVariant::fromValue(R.Price); });
        model->SetRows({{1, "Йога", "Малый", TMoney::FromKopecks(50000)},
                        {2, "Бокс", "Большой", TMoney::FromKopecks(70000)},
                        {3, "Пилатес", "Малый", TMoney::FromKopecks(60000)}});
        TGroupedGrid grid;
        // Sorting uses the list model's sort role, so rows are ordered by their underlying values
        // rather than by display strings.
        grid.SetSortRole(TListModelBase::SortRole);
        grid.SetSourceModel(model);
        // Parenting the model to the grid ties the model's lifetime to the grid, which lives on
        // the stack.
        model->setParent(&grid);
        QTreeView *view = grid.View();
        view->header()->moveSection(3, 1); // ID, Цена, Название, Зал
        // Hiding ID leaves the visual order Цена, Название, Зал.
        view->setColumnHidden(0, true);
        // Grouping by Зал inserts a group row before each room, with the room and its row count,
        // and puts the rows under it.
        grid.Proxy()->SetGroupColumns({2});
        // Logical column 1 is Название, so within a group the rows come in descending name order:
        // Пилатес before Йога.
        view->sortByColumn(1, Qt::DescendingOrder);
        QTemporaryDir dir;
        const QString file = dir.filePath("список.xlsx");
        QString error;
        // WriteView takes the columns, order and grouping from the view itself rather than from a
        // column list.
        QVERIFY2(TGridExport::WriteView(view, "Список", file, &error), qPrintable(error));
        const TWorkbookCells book = TWorkbookCells::Load(file);
        QCOMPARE(book.Row(1), (QStringList{"Цена", "Название", "Зал"}));
        // A group row has only its caption, in the first cell.
        QCOMPARE(book.Row(2), QStringList{"Зал: Большой (1)"});
        // The price cell is read back as the number 700, not the string "700,00".
        QCOMPARE(book.Row(3), (QStringList{"700", "Бокс", "Большой"}));
        QCOMPARE(book.Row(4), QStringList{"Зал: Малый (2)"});
        QCOMPARE(book.Row(5), (QStringList{"600", "Пилатес", "Малый"}));
        QCOMPARE(book.Row(6), (QStringList{"500", "Йога", "Малый"}));
        QCOMPARE(book.Cells.value("A3").Format, QStringLiteral("#,##0.00"));
        // Only data rows get an outline level (1). The group rows 2 and 4 are at the top level and
        // are absent from the map.
        QCOMPARE(book.OutlineLevels, (QMap<int, int>{{3, 1}, {5, 1}, {6, 1}}));
    }

    // Every list window has the button and Ctrl+E, and writes what its grid shows.
    void everyListWindowExports_data()
    {
        // The object names of the main window's actions that open the list windows. Each one
        // becomes a data row.
        QTest::addColumn<QString>("action");
        for (const char *action : {"ActionClientsList", "ActionClientsInside", "ActionServicesList",
                                   "ActionPacketsList", "ActionRoomsList", "ActionOrdersList",
                                   "ActionPaymentsList", "ActionUserList", "ActionActionLog"})
            QTest::newRow(action) << QString::fromLatin1(action);
    }
    void everyListWindowExports()
    {
        QFETCH(QString, action);
        TFrontDeskShell shell;
        QVERIFY(shell.Open());
        TFrontDeskFixture &f = shell.F;
        // The journal of actions lists what an administrator may see.
        TUserRows::ActAsAdministrator(f.Dm);
        // The shell is told about the user again after the role change, so the windows opened
        // below see the administrator.
        shell.FormMain->SetNewCurrentUser(CurrentUser);
        // A service, a packet, a room, a client, a payment, a purchase and a visit give every list
        // at least one row. This is needed for the row-count check below.
        const int gym = f.Rows->AddService("Тренажёры", TMoney::FromKopecks(12050), 8);
        f.Rows->AddPacket("Всё включено", TMoney::FromKopecks(500000), {gym});
        f.Rows->AddRoom("Большой зал");
        f.Client("Экспортова", TMoney::FromKopecks(100000));
        TPayment payment;
        payment.ClientId = CurrentClient.Id;
        payment.Summa = TMoney::FromKopecks(150025);
        QVERIFY(f.Dm.AddPayment(&payment) > 0);
        TService bought = f.Rows->Service(gym);
        // BuyService reports 1 for the single purchase made.
        QCOMPARE(f.Dm.BuyService(&bought, f.Clock, QString()), 1);
        QVERIFY(f.Dm.StartVisit(&CurrentClient, {f.Rows->Service(gym)}, {}));

        QAction *open = shell.FormMain->findChild<QAction *>(action);
        QVERIFY(open);
        QWidget *window = shell.FormMain->OpenListWindow(open);
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // The exporter is found as a child of the window, so every list window must own one.
        auto *exporter = window->findChild<TGridExport *>();
        QVERIFY(exporter);
        QCOMPARE(exporter->Button()->text(), QStringLiteral("Экспорт в Excel"));
        QVERIFY(exporter->Button()->isVisible());
        QCOMPARE(exporter->Action()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_E));
        QTemporaryDir dir;
        // The workbook goes to a temporary folder rather than the user's documents.
        exporter->SetDocumentsFolder(dir.path());
        QStringList opened;
        // The opener stands in for opening the file: it records the path and reports success.
        exporter->SetOpener([&](const QString &AFile) {
            opened << AFile;
            return true;
        });
        auto *view = window->findChild<TGridView *>();
        QVERIFY(view);
        view->setFocus();
        // The shortcut is sent with the focus on the grid itself.
        QTest::keyClick(view, Qt::Key_E, Qt::ControlModifier);
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened.first(), exporter->LastExportFile());
        // The file is named after the window's title.
        QVERIFY2(QFileInfo(opened.first()).fileName().startsWith(window->windowTitle()),
                 qPrintable(opened.first()));
        const TWorkbookCells book = TWorkbookCells::Load(opened.first());
        QVERIFY(book.Read);
        QCOMPARE(book.Row(1), ShownHeader(view));
        // Checked first so that the row-count comparison below cannot pass with an empty grid.
        QVERIFY(AllRows(view->model()) > 0);
        // The workbook has one row for the header plus one for every row at every level of the
        // view, group rows included.
        QCOMPARE(book.LastRow(), 1 + AllRows(view->model()));
        // A plain export into an existing folder must show no message at all.
        QVERIFY2(f.Messages.Texts().isEmpty(), qPrintable(f.Messages.Texts().join('\n')));
        // Money is written as amounts wherever a list shows it.
        for (auto it = book.Cells.cbegin(); it != book.Cells.cend(); ++it) {
            // Wherever the money format appears, the cell must be a number and not text that
            // merely looks like money.
            if (it.value().Format == u"#,##0.00")
                QVERIFY(it.value().Kind == u"n");
        }
    }

    // The clients list: the rows narrowed and sorted as shown, balances as amounts, the last
    // visit as a moment and empty for a client who never came.
    void clientsListExportsItsRowsAsShown()
    {
        TFrontDeskShell shell;
        QVERIFY(shell.Open());
        TFrontDeskFixture &f = shell.F;
        const int gym = f.Rows->AddService("Тренажёры", TMoney::FromKopecks(10000));
        // After each f.Client call, CurrentClient is the client just made. So the visit below
        // belongs to Васильева only, and only her row gets a last visit.
        f.Client("Алексеева", TMoney::FromKopecks(30000));
        f.Client("Сергеева", TMoney::FromKopecks(-5050));
        f.Client("Васильева", TMoney::FromKopecks(120000));
        QVERIFY(f.Dm.StartVisit(&CurrentClient, {f.Rows->Service(gym)}, {}));
        // "Другая" does not contain "ева", so the search below drops her.
        f.Client("Другая", TMoney::FromKopecks(1));

        shell.Action("ActionClientsList")->trigger();
        auto *clients = qobject_cast<TFormClients *>(
            shell.FormMain->ListWindow(shell.Action("ActionClientsList")));
        QVERIFY(clients);
        // The search narrows the list to the three names ending in "ева".
        clients->Model()->SetSearchText(QStringLiteral("ева"));
        auto *view = clients->findChild<TGridView *>();
        // Sorting by balance in descending order gives 1200, 300, -50.50, which is the row order
        // the workbook must keep.
        view->sortByColumn(TClientsTableModel::ColSumma, Qt::DescendingOrder);
        QTemporaryDir dir;
        clients->GridExport()->SetDocumentsFolder(dir.path());
        clients->GridExport()->SetOpener([](const QString &) { return true; });
        // Triggering the action directly exercises the same path as the button.
        clients->GridExport()->Action()->trigger();
        const TWorkbookCells book = TWorkbookCells::Load(clients->GridExport()->LastExportFile());
        QVERIFY(book.Read);
        const QStringList header = book.Row(1);
        QCOMPARE(header, ShownHeader(view));
        const int name = int(header.indexOf("ФИО"));
        const int balance = int(header.indexOf("Баланс"));
        const int last = int(header.indexOf("Послед. посещ."));
        QVERIFY(name >= 0 && balance >= 0 && last >= 0);
        // The header plus the three rows left by the search.
        QCOMPARE(book.LastRow(), 4);
        QStringList names, balances;
        for (int row = 2; row <= 4; ++row) {
            // The name column holds the full name, so only its first word is compared.
            names << book.Row(row).value(name).section(' ', 0, 0);
            balances << book.Row(row).value(balance);
        }
        QCOMPARE(names, (QStringList{"Васильева", "Алексеева", "Сергеева"}));
        // -5050 kopecks reads back as the number -50.5.
        QCOMPARE(balances, (QStringList{"1200", "300", "-50.5"}));
        // The column letter is derived from the header index, which works only while there are
        // fewer than 26 columns: index 6 gives G.
        const QString balanceRef = QChar('A' + balance) + QStringLiteral("2");
        QCOMPARE(book.Cells.value(balanceRef).Format, QStringLiteral("#,##0.00"));
        const TWorkbookCell visited = book.Cells.value(QChar('A' + last) + QStringLiteral("2"));
        QCOMPARE(visited.Format, QStringLiteral("dd.mm.yyyy hh:mm"));
        // The visit was started at the fixture's clock, so the cell holds that moment's serial.
        QVERIFY(qAbs(visited.Value.toDouble() - Serial(f.Clock)) < 1e-6);
        // A client who never came has no cell at all in that column, not an empty string or a
        // zero.
        QVERIFY(!book.Cells.contains(QChar('A' + last) + QStringLiteral("3")));
    }

    // The clients list exports the whole list, also while the rest of it is still being read
    // after the first rows: the export waits for it, sorted as the grid is.
    void clientsListExportsTheWholeListWhileLoading()
    {
        TFrontDeskFixture f;
        QVERIFY(f.Open());
        QStringList expected;
        // Balances of 0 to 800 kopecks read back as 0 to 8. Prepending gives the descending order
        // "8" to "0" that the balance sort should produce.
        for (int i = 0; i < 9; ++i) {
            f.Client(QStringLiteral("Клиентова%1").arg(i), TMoney::FromKopecks(100 * i));
            expected.prepend(QString::number(i));
        }
        // The clients window needs an editor form to be constructed.
        TFormClient editor(f.Dm, f.Messages);
        TFormClients clients(f.Dm, f.Messages, editor);
        QSemaphore gate;
        // After each read the loader blocks on the semaphore, so loading stops after the first
        // screen until the test releases it.
        clients.Loader()->SetAfterRead([&gate] { gate.acquire(); });
        // Only three rows are read for the first screen, leaving six for the rest of the load.
        clients.SetFirstScreenRows(3);
        clients.show();
        // The window is still loading and shows only the first three rows, which is the state the
        // export must cope with.
        QVERIFY(clients.IsLoading());
        QCOMPARE(clients.Model()->rowCount(), 3);
        // The sort is set before the remaining rows arrive, so they must be sorted into place too.
        clients.findChild<TGridView *>()->sortByColumn(TClientsTableModel::ColSumma,
                                                       Qt::DescendingOrder);
        // 100 permits are more than the remaining reads need, so the loader never blocks again.
        gate.release(100);
        QTemporaryDir dir;
        clients.GridExport()->SetDocumentsFolder(dir.path());
        clients.GridExport()->SetOpener([](const QString &) { return true; });
        clients.GridExport()->Action()->trigger();
        // When trigger returns, loading has finished, so the export waited for the whole list.
        QVERIFY(!clients.IsLoading());
        const TWorkbookCells book = TWorkbookCells::Load(clients.GridExport()->LastExportFile());
        QVERIFY(book.Read);
        const int balance = int(book.Row(1).indexOf("Баланс"));
        QVERIFY(balance >= 0);
        // The header plus all nine clients, not just the three shown first.
        QCOMPARE(book.LastRow(), 10);
        QStringList balances;
        for (int row = 2; row <= 10; ++row)
            balances << book.Row(row).value(balance);
        QCOMPARE(balances, expected);
        QVERIFY(f.Messages.Messages().isEmpty());
    }

    // A long name comes whole into the clients list, its workbook and the tool's: only the grid
    // may elide what its column cannot show, and it does so at the end.
    void longNamesComeWhole()
    {
        TFrontDeskShell shell;
        QVERIFY(shell.Open());
        TFrontDeskFixture &f = shell.F;
        // The surname, first name and patronymic joined by spaces, as the name column shows them.
        const QString whole = QStringLiteral(
            "Голенищева-Кутузова-Воронцова-Дашкова Александра-Аполлинария Вениаминовна");
        f.Rows->AddClient(QStringLiteral("Голенищева-Кутузова-Воронцова-Дашкова"),
                          TMoney::FromKopecks(100), QStringLiteral("Александра-Аполлинария"),
                          QStringLiteral("Вениаминовна"));

        auto *clients = qobject_cast<TFormClients *>(
            shell.FormMain->OpenListWindow(shell.Action("ActionClientsList")));
        QVERIFY(clients);
        // Waits until the list has been loaded, so row 0 exists.
        clients->WaitForLoad();
        auto *view = clients->findChild<TGridView *>();
        const QModelIndex name = view->model()->index(0, TClientsTableModel::ColName);
        // The model gives the name whole; shortening it is left to the view.
        QCOMPARE(name.data().toString(), whole);
        // Eliding at the right keeps the start of the name visible in the grid.
        QCOMPARE(view->textElideMode(), Qt::ElideRight);

        QTemporaryDir dir;
        clients->GridExport()->SetDocumentsFolder(dir.path());
        clients->GridExport()->SetOpener([](const QString &) { return true; });
        clients->GridExport()->Action()->trigger();
        const TWorkbookCells book = TWorkbookCells::Load(clients->GridExport()->LastExportFile());
        QVERIFY(book.Read);
        QCOMPARE(book.Row(2).value(int(book.Row(1).indexOf("ФИО"))), whole);

        // Closed before the tool runs against the same database file.
        f.Dm.CloseDatabase();
        const QString xlsx = dir.filePath("клиенты.xlsx");
        // The command-line export of clients must keep the name whole too.
        const TToolResult result = RunTool(QStringLiteral(TARVELION_DB_TOOL),
                                           {"export", "clients", f.Db.Path(), "--xlsx", xlsx});
        // The tool's error output is shown if it fails.
        QVERIFY2(result.ExitCode == 0, qPrintable(result.Err));
        const TWorkbookCells tool = TWorkbookCells::Load(xlsx);
        QVERIFY(tool.Read);
        QCOMPARE(tool.Row(2).value(int(tool.Row(1).indexOf("ФИО"))), whole);
    }

    // Ctrl+E exports from wherever the cursor is in the window, also from a filter's box that
    // would take the keys for its text.
    void shortcutFromEveryBox_data()
    {
        // Each row names the list's action and the object name of a filter widget inside that
        // window.
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("box");
        QTest::newRow("clients, text") << "ActionClientsList"
                                       << "editText";
        QTest::newRow("clients, visits") << "ActionClientsList"
                                         << "comboVisits";
        QTest::newRow("payments, date") << "ActionPaymentsList"
                                        << "dateFrom";
        QTest::newRow("payments, client number") << "ActionPaymentsList"
                                                 << "spinClientId";
        QTest::newRow("payments, sum") << "ActionPaymentsList"
                                       << "editSumma";
        QTest::newRow("sales, item") << "ActionOrdersList"
                                     << "editItemName";
        QTest::newRow("sales, client name") << "ActionOrdersList"
                                            << "editClientName";
    }
    void shortcutFromEveryBox()
    {
        QFETCH(QString, action);
        QFETCH(QString, box);
        TFrontDeskShell shell;
        QVERIFY(shell.Open());
        shell.F.Client("Искомая", TMoney::FromKopecks(100));
        // shell.Action takes a C string, hence the Latin-1 conversion.
        QWidget *window
            = shell.FormMain->OpenListWindow(shell.Action(action.toLatin1().constData()));
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        auto *exporter = window->findChild<TGridExport *>();
        QTemporaryDir dir;
        exporter->SetDocumentsFolder(dir.path());
        int opened = 0;
        // The increment makes the result always true, so the opener both counts the calls and
        // reports success.
        exporter->SetOpener([&](const QString &) { return ++opened > 0; });
        auto *target = window->findChild<QWidget *>(box);
        QVERIFY(target);
        // The main window is made active so the focus and the shortcut reach this window's
        // widgets.
        QApplication::setActiveWindow(shell.FormMain.get());
        target->setFocus();
        // The focus arrives through the event loop, so the check retries until it holds.
        QTRY_VERIFY(target->hasFocus());
        // The key goes to whatever widget really has the focus, such as an inner editor of a combo
        // or a date box, rather than to the named widget itself.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_E, Qt::ControlModifier);
        QCOMPARE(opened, 1);
    }

    // Where the desktop's key bindings make Ctrl+E the end of the line (X11's), a line edit
    // keeps the key from every shortcut while it has the focus. A box that does so stands in
    // for it here, whatever the platform the test runs on: the export still takes the key.
    void shortcutFromABoxThatKeepsTheKey()
    {
        // A line edit that claims Ctrl+E for itself, the way a widget that binds the key to the
        // line's end does.
        class TKeepsCtrlE : public QLineEdit
        {
        public:
            using QLineEdit::QLineEdit;
            // Counts the Ctrl+E presses the box itself received.
            int EndPresses = 0;

        protected:
            bool event(QEvent *AEvent) override
            {
                // keyCombination is read only after the type is checked, so the cast is used only
                // for key events.
                auto *key = static_cast<QKeyEvent *>(AEvent);
                const bool ctrlE = (AEvent->type() == QEvent::ShortcutOverride
                                    || AEvent->type() == QEvent::KeyPress)
                                   && key->keyCombination() == (Qt::CTRL | Qt::Key_E);
                // Accepting the ShortcutOverride tells Qt the widget wants the key, which normally
                // keeps any shortcut from firing.
                if (ctrlE && AEvent->type() == QEvent::ShortcutOverride) {
                    AEvent->accept();
                    return true;
                }
                // A Ctrl+E that gets as far as a key press is counted, then passed on to the line
                // edit.
                if (ctrlE)
                    ++EndPresses;
                return QLineEdit::event(AEvent);
            }
        };
        TFrontDeskShell shell;
        QVERIFY(shell.Open());
        shell.F.Client("Искомая", TMoney::FromKopecks(100));
        QWidget *window = shell.FormMain->OpenListWindow(shell.Action("ActionClientsList"));
        QVERIFY(QTest::qWaitForWindowExposed(window));
        auto *exporter = window->findChild<TGridExport *>();
        QTemporaryDir dir;
        exporter->SetDocumentsFolder(dir.path());
        int opened = 0;
        exporter->SetOpener([&](const QString &) { return ++opened > 0; });
        // Parented to the clients window's filter group, so the box is part of the window whose
        // exporter should answer.
        auto *box = new TKeepsCtrlE(window->findChild<QWidget *>("groupFilter"));
        box->show();
        QApplication::setActiveWindow(shell.FormMain.get());
        box->setFocus();
        QTRY_VERIFY(box->hasFocus());
        QTest::keyClick(box, Qt::Key_E, Qt::ControlModifier);
        QCOMPARE(opened, 1);
        // The export took the key before the box could treat it as a key press.
        QCOMPARE(box->EndPresses, 0);
    }

    // The client's payments export from the name box too.
    void accountWindowShortcutFromTheNameBox()
    {
        TFrontDeskFixture f;
        QVERIFY(f.Open());
        // A client with no money is enough: the test needs only the window, not any rows.
        f.Client("Платящая", TMoney());
        TFormClientPayments form(f.Dm, f.Messages);
        QTemporaryDir dir;
        form.GridExport()->SetDocumentsFolder(dir.path());
        int opened = 0;
        form.GridExport()->SetOpener([&](const QString &) { return ++opened > 0; });
        // The first lambda runs the modal Execute, and the second acts while the dialog is on
        // screen.
        QVERIFY(TGuiInput::RunModal(
            &form, [&] { return form.Execute(&CurrentClient); },
            [&] {
                // The client's name box in the payments window.
                auto *name = form.findChild<QLineEdit *>("editClient");
                QApplication::setActiveWindow(&form);
                name->setFocus();
                QTest::keyClick(name, Qt::Key_E, Qt::ControlModifier);
            }));
        QCOMPARE(opened, 1);
    }

    // A client's account window exports too, named after the client.
    void accountWindowExports()
    {
        TFrontDeskFixture f;
        QVERIFY(f.Open());
        f.Client("Платящая", TMoney());
        TPayment payment;
        payment.ClientId = CurrentClient.Id;
        payment.Summa = TMoney::FromKopecks(150000);
        // The comment must come through as text in column D.
        payment.Comments = QStringLiteral("наличные");
        QVERIFY(f.Dm.AddPayment(&payment) > 0);
        TFormClientPayments form(f.Dm, f.Messages);
        QTemporaryDir dir;
        form.GridExport()->SetDocumentsFolder(dir.path());
        form.GridExport()->SetOpener([](const QString &) { return true; });
        QVERIFY(TGuiInput::RunModal(
            &form, [&] { return form.Execute(&CurrentClient); },
            [&] {
                auto *tree = form.findChild<QTreeWidget *>();
                QApplication::setActiveWindow(&form);
                tree->setFocus();
                QTest::keyClick(tree, Qt::Key_E, Qt::ControlModifier);
            }));
        const QString file = form.GridExport()->LastExportFile();
        // The file name starts with the window's title, which includes the client's full name.
        QVERIFY(QFileInfo(file).fileName().startsWith("Платежи клиента - Платящая Анна Павловна"));
        const TWorkbookCells book = TWorkbookCells::Load(file);
        QCOMPARE(book.Row(1), (QStringList{"ID", "Время", "Сумма", "Комментарии"}));
        // The payment ID is written as a number.
        QCOMPARE(book.Cells.value("A2").Kind, QStringLiteral("n"));
        // The time column is exported with a date-only format.
        QCOMPARE(book.Cells.value("B2").Format, QStringLiteral("dd.mm.yyyy"));
        QCOMPARE(book.Cells.value("C2").Value, QStringLiteral("1500"));
        // The sum is an amount with the money format, read back as 1500.
        QCOMPARE(book.Cells.value("C2").Format, QStringLiteral("#,##0.00"));
        QCOMPARE(book.Value("D2"), QStringLiteral("наличные"));
    }

    // "Оплаченные услуги" lists a packet's services on their own and again under the packet:
    // its workbook says of each row what it is, and only what was paid is an amount, so that
    // the column adds up to the purchases.
    void paidServicesWorkbookCountsWhatWasPaid()
    {
        TFrontDeskFixture f;
        QVERIFY(f.Open());
        const int aerobics = f.Rows->AddService("Аэробика", TMoney::FromKopecks(100000));
        const int pool = f.Rows->AddService("Бассейн", TMoney::FromKopecks(40000));
        const int sauna = f.Rows->AddService("Сауна", TMoney::FromKopecks(100000));
        const int packet
            = f.Rows->AddPacket("Пакет", TMoney::FromKopecks(180000), {aerobics, sauna});
        const int client = f.Client("Покупательница", TMoney::FromKopecks(500000));
        // Pool is given to the client as a separate entitlement, appearing as a service row of its
        // own with its cost.
        f.Rows->AddEntitlement(client, pool, 0, 0);
        TPacket bought = f.Dm.GetPacketById(packet);
        // Buying the packet adds both its own row and its services.
        QCOMPARE(f.Dm.BuyPacket(&bought, f.Clock, QString()), 1);

        TFormClientServices form(f.Dm, f.Messages);
        QTemporaryDir dir;
        form.GridExport()->SetDocumentsFolder(dir.path());
        form.GridExport()->SetOpener([](const QString &) { return true; });
        QVERIFY(TGuiInput::RunModal(
            &form, [&] { return form.Execute(&CurrentClient); },
            [&] {
                // The window shows the rows as before, the kind column hidden.
                auto *tree = form.findChild<QTreeWidget *>();
                // Four top-level rows before the export, the packet's services under it not
                // counted.
                QCOMPARE(tree->topLevelItemCount(), 4);
                // Column 9 is hidden in the window, yet its kind text is exported as the first
                // column, "Вид".
                QVERIFY(tree->isColumnHidden(9));
                form.GridExport()->Action()->trigger();
            }));
        const TWorkbookCells book = TWorkbookCells::Load(form.GridExport()->LastExportFile());
        QVERIFY(book.Read);
        const QStringList header = book.Row(1);
        QCOMPARE(header.mid(0, 3), (QStringList{"Вид", "Название", "Стоимость"}));
        // The ID column is left out of this workbook.
        QVERIFY(!header.contains("ID"));
        QStringList rows;
        double sum = 0;
        for (int row = 2; row <= book.LastRow(); ++row) {
            const QStringList cells = book.Row(row);
            rows << cells.mid(0, 3).join('|');
            // Empty cost cells convert to 0, so only the rows that carry an amount add to the sum.
            sum += cells.value(2).toDouble();
        }
        // Each packet service is listed on its own and again under the packet, with an empty cost
        // both times. Only Бассейн (400) and Пакет (1800) carry amounts.
        QCOMPARE(rows, (QStringList{"Услуга пакета|Аэробика|", "Услуга|Бассейн|400",
                                    "Услуга пакета|Сауна|", "Пакет|Пакет|1800",
                                    "Услуга пакета|Аэробика|", "Услуга пакета|Сауна|"}));
        // 400 + 1800 = 2200, what was actually paid, not the 1000-per-service prices counted
        // again.
        QCOMPARE(sum, 2200.0);
        // Row 6 is the first service under the packet, one outline level down.
        QCOMPARE(book.OutlineLevels.value(6), 1);
    }

    // The messages of "Экспорт в Excel": a missing documents folder is made, or the home folder
    // takes its place, and the operator is told where the workbook went; a workbook that cannot
    // be written is told with its file and cause under the report's first line; one written but
    // not opened says where it is, and stays there. What is written is its owner's only.
    void failuresAreTold()
    {
        TFrontDeskShell shell;
        QVERIFY(shell.Open());
        // One room, so the list has something to export.
        shell.F.Rows->AddRoom("Большой зал");
        QWidget *window = shell.FormMain->OpenListWindow(shell.Action("ActionRoomsList"));
        auto *exporter = window->findChild<TGridExport *>();
        QTemporaryDir dir;
        // A home folder inside the temporary folder, so the fallback below writes nowhere else.
        const QString home = dir.filePath("дом");
        QVERIFY(QDir().mkdir(home));
        // HOME points at that folder only for as long as this object lives.
        const TScopedEnvironment homeSetting("HOME", home);
        QString opened;
        exporter->SetOpener([&](const QString &AFile) {
            opened = AFile;
            return true;
        });

        // A folder that does not exist yet but can be made.
        const QString missing = dir.filePath("Документы");
        exporter->SetDocumentsFolder(missing);
        // Making the folder is not a failure: the export still succeeds.
        QVERIFY(exporter->Export());
        QString file = exporter->LastExportFile();
        QCOMPARE(QFileInfo(file).absolutePath(), missing);
        QCOMPARE(opened, file);
        // A single message names the created folder and then, after a line break, the file.
        QCOMPARE(shell.F.Messages.Texts(),
                 QStringList{"Папка " + missing + " не найдена и создана.\nКнига сохранена в файл\n"
                             + file});
        QCOMPARE(shell.F.Messages.Messages().first().Kind, QStringLiteral("information"));
        // The workbook is readable and writable by its owner only.
        QCOMPARE(Mode(file), 0600);

        // A folder that cannot be made: the home folder.
        shell.F.Messages.Clear();
        // A plain file with this name makes the path "файл/Документы" impossible to create as a
        // folder.
        QFile blocker(dir.filePath("файл"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        const QString blocked = dir.filePath("файл/Документы");
        exporter->SetDocumentsFolder(blocked);
        // The export still succeeds, because it falls back to the home folder.
        QVERIFY(exporter->Export());
        file = exporter->LastExportFile();
        // The home folder here is the one set through HOME above.
        QCOMPARE(QFileInfo(file).absolutePath(), home);
        QCOMPARE(shell.F.Messages.Texts(),
                 QStringList{"Папка " + blocked
                             + " не найдена и не создана: на месте папки находится файл. Файл "
                               "сохранен в домашнюю папку "
                             + home + ".\nКнига сохранена в файл\n" + file});

        // A folder that cannot be written: nothing is written, and the cause is told.
        const QString locked = dir.filePath("закрыта");
        // A folder that exists but is to be made unwritable below.
        QVERIFY(QDir().mkdir(locked));
        {
            // The folder is unwritable only within this block. The checks run only if IsValid
            // reports true.
            const TReadOnlyFolder readOnly(locked);
            if (readOnly.IsValid()) {
                shell.F.Messages.Clear();
                opened.clear();
                exporter->SetDocumentsFolder(locked);
                // Writing fails, so Export reports false.
                QVERIFY(!exporter->Export());
                const QStringList texts = shell.F.Messages.Texts();
                // A single message carries both the report's first line and the cause.
                QCOMPARE(texts.size(), 1);
                // The first line, then the file's path, inside the locked folder.
                QVERIFY2(texts.first().startsWith("При создании документа Excel возникла ошибка!\n"
                                                  "Файл "
                                                  + locked + "/"),
                         qPrintable(texts.first()));
                // The message ends with the cause.
                QVERIFY2(texts.first().endsWith(".xlsx не записан: нет прав на запись"),
                         qPrintable(texts.first()));
                // Nothing is opened after a failed write.
                QVERIFY(opened.isEmpty());
                // The folder must stay empty, hidden entries included, so no partial or temporary
                // file is left behind.
                QVERIFY(
                    QDir(locked).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
            }
        }

        shell.F.Messages.Clear();
        exporter->SetDocumentsFolder(dir.path());
        // An opener that fails, to test a file that was written but not opened.
        exporter->SetOpener([](const QString &) { return false; });
        // Export reports false even though the file was written.
        QVERIFY(!exporter->Export());
        file = exporter->LastExportFile();
        // The written file stays in place.
        QVERIFY(QFileInfo::exists(file));
        // The message gives the path with the platform's separators.
        QCOMPARE(shell.F.Messages.Texts(),
                 QStringList{QStringLiteral("Отчет сохранен в файл\n%1\nно открыть его не удалось.")
                                 .arg(QDir::toNativeSeparators(file))});
    }

    // "tarvelion-db export": the windows' columns, the period as the date boxes take it, the
    // journal without an administrator; bad arguments end with 2, a missing database with 1.
    void commandLineExport_data()
    {
        // Each row gives the list to export, "db" for the fixture's database or a file name in the
        // temporary folder, extra options, the expected exit code, the expected header and the
        // expected rows or error fragment.
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("database");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QStringList>("header");
        // Rows after the header, each by its first cells; or the error's text.
        QTest::addColumn<QStringList>("rows");

        // The header that every successful payments export must have.
        const QStringList payments{"ID платежа",  "Время", "ID клиента",
                                   "ФИО клиента", "Сумма", "Примечания"};
        // An ISO period covering April keeps only the April payment, 25050 kopecks read back as
        // 250.5.
        QTest::newRow("payments of a period")
            << "payments"
            << "db" << QStringList{"--from", "2026-04-01", "--to", "2026-04-30"} << 0 << payments
            << QStringList{"Апрельская Анна Павловна|250.5"};
        // With no period, both payments are exported, the March one first.
        QTest::newRow("all payments")
            << "payments"
            << "db" << QStringList{} << 0 << payments
            << QStringList{"Мартовская Анна Павловна|1000", "Апрельская Анна Павловна|250.5"};
        // The clients were made with no balance, so the balances in the expected rows equal their
        // payments.
        QTest::newRow("clients") << "clients"
                                 << "db" << QStringList{} << 0
                                 << QStringList{"ID",      "ФИО",       "Пол",    "Возраст",
                                                "Активен", "Состояние", "Баланс", "Послед. посещ."}
                                 << QStringList{"Апрельская Анна Павловна|250.5",
                                                "Мартовская Анна Павловна|1000"};
        // An unknown list ends with code 2 and a message listing the lists the tool knows.
        QTest::newRow("unknown list") << "visits"
                                      << "db" << QStringList{} << 2 << QStringList{}
                                      << QStringList{"export clients|payments|sales|journal"};
        // A dotted date is not accepted where an ISO date is expected.
        QTest::newRow("bad date") << "payments"
                                  << "db" << QStringList{"--from", "01.04.2026"} << 2
                                  << QStringList{} << QStringList{"неверная дата"};
        // A period whose start is after its end is rejected.
        QTest::newRow("reversed period")
            << "sales"
            << "db" << QStringList{"--from", "2026-05-01", "--to", "2026-04-01"} << 2
            << QStringList{} << QStringList{"позже"};
        // The clients list takes no period, so --to is an error for it.
        QTest::newRow("clients have no period") << "clients"
                                                << "db" << QStringList{"--to", "2026-04-01"} << 2
                                                << QStringList{} << QStringList{"периодом"};
        // --xlsx with no value. Because the options already contain --xlsx, commandLineExport does
        // not append one.
        QTest::newRow("no workbook")
            << "journal"
            << "db" << QStringList{"--xlsx"} << 2 << QStringList{} << QStringList{"нет значения"};
        // A missing database file ends with code 1 instead of 2.
        QTest::newRow("missing database")
            << "journal"
            << "нет.fdb" << QStringList{} << 1 << QStringList{} << QStringList{"не найден"};
    }
    void commandLineExport()
    {
        QFETCH(QString, list);
        QFETCH(QString, database);
        QFETCH(QStringList, options);
        QFETCH(int, exitCode);
        QFETCH(QStringList, header);
        QFETCH(QStringList, rows);

        TFrontDeskFixture f;
        QVERIFY(f.Open());
        // Two clients, each paying on a different day, so a period can keep one of them.
        for (const auto &[name, day, kopecks] :
             {std::tuple{"Мартовская", QDate(2026, 3, 2), qint64(100000)},
              std::tuple{"Апрельская", QDate(2026, 4, 10), qint64(25050)}}) {
            // The clock is set to that day at noon before the client and the payment are added.
            f.Clock = QDateTime(day, QTime(12, 0));
            f.Client(QString::fromUtf8(name), TMoney());
            TPayment payment;
            payment.ClientId = CurrentClient.Id;
            payment.Summa = TMoney::FromKopecks(kopecks);
            QVERIFY(f.Dm.AddPayment(&payment) > 0);
        }
        // The embedded engine lets one process at a time have the file.
        f.Dm.CloseDatabase();
        QTemporaryDir dir;
        const QString xlsx = dir.filePath("список.xlsx");
        // The database path is either the fixture's own or a file in the temporary folder, for the
        // missing-database case.
        QStringList arguments{"export", list,
                              database == "db" ? f.Db.Path() : dir.filePath(database)};
        arguments << options;
        // The default workbook path is added only when the row does not pass --xlsx itself.
        if (!options.contains("--xlsx"))
            arguments << "--xlsx" << xlsx;
        const TToolResult result = RunTool(QStringLiteral(TARVELION_DB_TOOL), arguments);
        QCOMPARE(result.ExitCode, exitCode);
        if (exitCode != 0) {
            // For a failing run, rows holds a fragment of the error text.
            QVERIFY2(result.Err.contains(rows.first()), qPrintable(result.Err));
            // A failed run must not leave a workbook behind.
            QVERIFY(!QFileInfo::exists(xlsx));
            return;
        }
        // Lists of clients and their money are the owner's only, as the archives are.
        QCOMPARE(Mode(xlsx), 0600);
        const TWorkbookCells book = TWorkbookCells::Load(xlsx);
        QVERIFY(book.Read);
        QCOMPARE(book.Row(1), header);
        // The name and amount columns have different captions in the clients list and in the
        // payments list.
        const int name = int(header.indexOf(list == "clients" ? "ФИО" : "ФИО клиента"));
        const int amount = int(header.indexOf(list == "clients" ? "Баланс" : "Сумма"));
        QStringList shown;
        for (int row = 2; row <= book.LastRow(); ++row)
            shown << book.Row(row).value(name) + "|" + book.Row(row).value(amount);
        QCOMPARE(shown, rows);
        const QString amountRef = QChar('A' + amount) + QStringLiteral("2");
        // The amount in the first data row is money-formatted.
        QCOMPARE(book.Cells.value(amountRef).Format, QStringLiteral("#,##0.00"));
    }

    // The journal needs no administrator from the tool, and has the window's columns.
    void commandLineJournalReadsAsTheOwner()
    {
        TFrontDeskFixture f;
        QVERIFY(f.Open());
        // Acting as the administrator while the rows are added gives the journal entries.
        TUserRows::ActAsAdministrator(f.Dm);
        f.Client("Журнальная", TMoney());
        TPayment payment;
        payment.ClientId = CurrentClient.Id;
        payment.Summa = TMoney::FromKopecks(50000);
        QVERIFY(f.Dm.AddPayment(&payment) > 0);
        // The number of entries is read while the database is still open.
        const int entries = int(f.Dm.GetActionLog().size());
        QVERIFY(entries > 0);
        // The journal window's model supplies the header the tool must match.
        TActionLogTableModel model;
        QStringList header;
        for (int c = 0; c < model.columnCount(); ++c)
            header << model.headerData(c, Qt::Horizontal).toString();
        // The database is closed before the tool opens the file.
        f.Dm.CloseDatabase();
        QTemporaryDir dir;
        const QString xlsx = dir.filePath("журнал.xlsx");
        const TToolResult result = RunTool(QStringLiteral(TARVELION_DB_TOOL),
                                           {"export", "journal", f.Db.Path(), "--xlsx", xlsx});
        QCOMPARE(result.ExitCode, 0);
        const TWorkbookCells book = TWorkbookCells::Load(xlsx);
        QCOMPARE(book.Row(1), header);
        // One row per journal entry after the header, read by the tool with no administrator.
        QCOMPARE(book.LastRow(), 1 + entries);
    }

    // The documents folder is the reports' setting when it is given.
    void documentsFolderFollowsTheSetting()
    {
        // The setting is in force only while this object lives.
        TScopedEnvironment setting("TARVELION_REPORTS_FOLDER", QStringLiteral("/отчеты"));
        // The setting's value is used as the folder exactly as given.
        QCOMPARE(TGridExport::DefaultDocumentsFolder(), QStringLiteral("/отчеты"));
    }
};

TARVELION_TEST_MAIN(TestGridExport)
#include "TestGridExport.moc"
