/*
 * Tests the clients list window TFormClients on a test database whose data module clock is fixed
 * by Now() at 2026-03-10 12:00. TFixture builds one TFormClient editor and, on Show, a list window
 * that uses it. Its helpers read the window's model and map client ids to view indexes through the
 * TGroupedGrid proxy; Rows() is everything loaded, while rowCount() is what the typed text leaves.
 * Clients are seeded through AddClient, and visits, balances and entitlements through direct SQL.
 * TGate holds the background loader after it reads, and Apply replays operator steps, so a window
 * loaded in the background can be compared with one read whole. The other tests cover filters,
 * search, statuses, clicks, the context menu, editing, grouping and the main window's wiring.
 */
#include "TClientListLoader.h"
#include "TClientsTableModel.h"
#include "TDModule.h"
#include "TFormClient.h"
#include "TFormClients.h"
#include "TFormMain.h"
#include "TFormPayment.h"
#include "TFrontDeskShell.h"
#include "TGridHeader.h"
#include "TGridView.h"
#include "TGroupedGrid.h"
#include "TGroupingPanel.h"
#include "TGroupingProxyModel.h"
#include "TGuiInput.h"
#include "TMessageRecorder.h"
#include "TTestDatabase.h"
#include "TTestMain.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <memory>

// The clients list window on a real database: filters, statuses, clicks, editing, grouping.
class TestFormClients : public QObject
{
    Q_OBJECT

private:
    // The fixed "now" that ages and visit states are worked out from. A birthday of 1990-06-01
    // gives age 35 on 2026-03-10, one of 1996-03-10 gives 30, and one of 1996-03-11 gives 29.
    static QDateTime Now() { return QDateTime(QDate(2026, 3, 10), QTime(12, 0)); }

    struct TFixture
    {
        TTestDatabase Db;
        TDModule Dm;
        TMessageRecorder Messages;
        std::unique_ptr<TFormClient> Editor;
        std::unique_ptr<TFormClients> Form;

        bool Open()
        {
            if (!Db.Open(Dm))
                return false;
            // The clock is set before any window is built, so the first read already uses the
            // fixed time.
            Dm.SetClock([] { return Now(); });
            // One editor is shared by every list window of the test, each taking it by reference.
            Editor = std::make_unique<TFormClient>(Dm, Messages);
            return true;
        }
        void Show()
        {
            // The window is built only on Show, so clients seeded before Show are in its first
            // read.
            Form = std::make_unique<TFormClients>(Dm, Messages, *Editor);
            Form->show();
        }
        // The grid is found by the object name "gridClients"; View() is the tree view inside it,
        // and it is what the clicks go to.
        TGroupedGrid *Grid() const { return Form->findChild<TGroupedGrid *>("gridClients"); }
        TGridView *View() const { return Grid()->View(); }
        template<class T> T *Child(const char *AName) const
        {
            return Form->findChild<T *>(QLatin1String(AName));
        }
        // The shown rows' first names (the fixture's clients differ by them), in grid order.
        QStringList Shown() const
        {
            QStringList names;
            // Walks Rows(), every loaded row whatever the typed text hides. The second
            // blank-separated word is the first name: "Клиент Внутри" gives "Внутри".
            for (const TClientListRow &row : Form->Model()->Rows())
                names << row.FullName.section(QChar(' '), 1, 1);
            return names;
        }
        // The rows on screen now (the loaded rows the typed text leaves), by first name.
        QStringList ShownNow() const
        {
            QStringList names;
            // Walks rowCount() and Row(i), so only the rows the typed text leaves are counted.
            for (int i = 0; i < Form->Model()->rowCount(); ++i)
                names << Form->Model()->Row(i).FullName.section(QChar(' '), 1, 1);
            return names;
        }
        QList<int> ShownIds() const
        {
            QList<int> ids;
            for (int i = 0; i < Form->Model()->rowCount(); ++i)
                ids << Form->Model()->Row(i).Id;
            return ids;
        }
        QModelIndex ViewIndex(int AClientId, int AColumn = TClientsTableModel::ColName) const
        {
            // FindRow gives the model row of the client, or -1 when that client is not loaded.
            // FromSource maps the source index through the grid's grouping and sorting into the
            // view.
            const int row = Form->Model()->FindRow(AClientId);
            return Grid()->FromSource(Form->Model()->index(row, AColumn));
        }
        QVariant Cell(int AClientId, int AColumn) const
        {
            // Reads the source model directly, so grouping and sorting in the view do not change
            // the result.
            return Form->Model()->index(Form->Model()->FindRow(AClientId), AColumn).data();
        }
    };

    static int AddClient(TDModule &ADm, const TClient &AClient)
    {
        // Copied because AClient is const and AddClient takes a non-const pointer.
        TClient client = AClient;
        return ADm.AddClient(&client);
    }

    static TClient Client(const QString &ALast, const QString &AFirst, bool AActive = true)
    {
        // Defaults that the tests rely on: male (gender 1), born 1990-06-01, active unless told
        // otherwise, and no phone, middle name or other text.
        TClient client;
        client.LastName = ALast;
        client.FirstName = AFirst;
        client.IsActive = AActive;
        client.Gender = 1;
        client.Bithday = QDate(1990, 6, 1);
        return client;
    }

    static void AddVisit(TDModule &ADm, int AClientId, const QDateTime &AIn, bool AOpen)
    {
        // An open visit leaves OUT_TIME null; a closed one ends an hour after it began.
        // CREATED_TIME is the entry time in both cases.
        ADm.Sql().Exec(
            {"INSERT INTO CLIENT_ACTION (ID_CLIENT, ACTION_TYPE, IN_TIME, OUT_TIME, CREATED_TIME)",
             " VALUES (:client_, 1, :in_, :out_, :in_)"},
            {{"client_", AClientId},
             {"in_", AIn},
             {"out_",
              AOpen ? QVariant(QMetaType::fromType<QDateTime>()) : QVariant(AIn.addSecs(3600))}});
    }

    // One client per searched column, each found by its own word only; plus visit situations.
    static void FillSearchSample(TDModule &ADm)
    {
        // Every sample client is named "Клиент" plus a first name that says which field was given
        // its own word. The search tests then recognise the match by first name.
        auto add = [&ADm](const QString &AFirst, auto AFill, bool AActive = true) {
            TClient client = Client(QStringLiteral("Клиент"), AFirst, AActive);
            AFill(client);
            return AddClient(ADm, client);
        };
        add("Фамилия", [](TClient &c) { c.LastName = "Иванов"; });
        add("Телефон", [](TClient &c) { c.Phone = "+7 900 555-12-34"; });
        add("Имя", [](TClient &c) {
            c.FirstName = "Имя";
            c.MiddleName = "";
        });
        add("Отчество", [](TClient &c) { c.MiddleName = "Саввич"; });
        add("Почта", [](TClient &c) { c.Email = "pochta@example.ru"; });
        // The only text with a run of blanks, which is why the "blanks only" filter finds only
        // this client.
        add("Адрес", [](TClient &c) { c.Address = "ул.   Ленина, 5"; });
        add("Паспорт", [](TClient &c) { c.PassportNumber = "4510 778899"; });
        add(
            "Заметка", [](TClient &c) { c.Comments = "любит бассейн"; }, false);
        add("Ирландец", [](TClient &c) { c.LastName = "O'Brien"; });
        // "Внутри" has an open visit ten minutes before Now() and counts as inside; "Ушёл" left a
        // day ago. The other nine have never visited, which makes 11 clients in all.
        const int inside = add("Внутри", [](TClient &) {});
        AddVisit(ADm, inside, Now().addSecs(-600), true);
        const int gone = add("Ушёл", [](TClient &) {});
        AddVisit(ADm, gone, Now().addDays(-1), false);
    }

    // As a drag ends: the target is entered, then dropped on (through the application, so a
    // scroll area's viewport hands the events to its view).
    static void DropOn(QWidget *ATarget, QMimeData *AData)
    {
        // The point is near the right edge, half way down the target, so it falls inside the
        // widget's area.
        const QPoint pos(ATarget->width() - 2, ATarget->height() / 2);
        QDragEnterEvent enter(pos, Qt::MoveAction, AData, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(ATarget, &enter);
        QDropEvent drop(pos, Qt::MoveAction, AData, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(ATarget, &drop);
        // Qt drag and drop events do not take ownership of the mime data, so DropOn deletes it
        // once both events are handled.
        delete AData;
    }

    // A register longer than the first rows: names, genders, activity, balances and visits of
    // every kind, some names alike.
    static void FillLongList(TDModule &ADm)
    {
        // Ten last names, with "Орлова" and "Андреев" each used twice, so some full names are
        // alike.
        const QStringList lasts{"Орлова", "Андреев", "Зайцева", "Белов",   "Орлова",
                                "Юдин",   "Козлов",  "Волкова", "Андреев", "Ершова"};
        // 23 clients. First names Имя0…Имя6 repeat every seven; i % 5 == 3 makes i = 3, 8, 13 and
        // 18 inactive; every third client (i = 0, 3, 6, …) is female; birthdays fall in years 1970
        // to 1992.
        for (int i = 0; i < 23; ++i) {
            TClient client = Client(lasts.at(i % lasts.size()), QStringLiteral("Имя%1").arg(i % 7),
                                    i % 5 != 3);
            client.Gender = i % 3 == 0 ? 2 : 1;
            client.Bithday = QDate(1970 + i, 1 + i % 12, 1 + i % 28);
            const int id = AddClient(ADm, client);
            // The balance (i*37) % 11 * 100 − 300 spreads from −300 to 700: i = 0 gives −300, i =
            // 1 gives 37 % 11 = 4 and so 100, and i = 2 gives 74 % 11 = 8 and so 500.
            ADm.Sql().Exec({"UPDATE CLIENTS SET SUMMA = :s_ WHERE ID = :id_"},
                           {{"s_", (i * 37) % 11 * 100 - 300}, {"id_", id}});
            // i % 4 == 1 clients are inside now, with entry times a second apart so they order
            // uniquely. i % 4 == 2 clients left i days ago, and the rest never visited.
            if (i % 4 == 1)
                AddVisit(ADm, id, Now().addSecs(-600 - i), true);
            if (i % 4 == 2)
                AddVisit(ADm, id, Now().addDays(-i), false);
        }
    }

    // Everything the grid holds, in its order: the group rows by their text, the client rows by
    // their cells.
    static QStringList Tree(const QAbstractItemModel *AModel, const QModelIndex &AParent = {})
    {
        QStringList lines;
        // Depth first: each row is followed by its children, so a group's clients come after the
        // group row. The column count of the top level is used at every depth.
        for (int row = 0; row < AModel->rowCount(AParent); ++row) {
            const QModelIndex first = AModel->index(row, 0, AParent);
            QStringList cells;
            for (int column = 0; column < AModel->columnCount(); ++column)
                cells << AModel->index(row, column, AParent).data().toString();
            lines << cells.join(QChar('|'));
            lines << Tree(AModel, first);
        }
        return lines;
    }

    // The operator's steps, as the cases of the list name them.
    static void Apply(TFormClients *AForm, const QString &AStep)
    {
        // A step is "what value [desc]": "sort 6 desc" sorts column 6 descending, "group 2" adds
        // column 2 as a grouping level, and "type ова" types into the text box.
        const QStringList words = AStep.split(QChar(' '));
        auto *grid = AForm->findChild<TGroupedGrid *>("gridClients");
        const QString what = words.at(0);
        const QString value = words.value(1);
        if (what == "sort")
            grid->View()->sortByColumn(
                value.toInt(), words.value(2) == "desc" ? Qt::DescendingOrder : Qt::AscendingOrder);
        else if (what == "group")
            grid->Proxy()->AddGroupColumn(value.toInt());
        else if (what == "type")
            TGuiInput::TypeText(AForm->findChild<QLineEdit *>("editText"), value);
        else if (what == "visits") {
            // The visit status is applied through RefreshTable, without the filter button, because
            // it takes effect at every refresh.
            AForm->findChild<QComboBox *>("comboVisits")->setCurrentIndex(value.toInt());
            AForm->RefreshTable();
        } else if (what == "activity") {
            AForm->findChild<QComboBox *>("comboActivity")->setCurrentIndex(value.toInt());
            // Activity is applied by the filter button, as an operator would apply it.
            QTest::mouseClick(AForm->findChild<QPushButton *>("buttonFilter"), Qt::LeftButton);
        } else if (what == "filter") {
            // Retype replaces the box's text, and the button then reads the database with that
            // text.
            TGuiInput::Retype(AForm->findChild<QLineEdit *>("editText"), value);
            QTest::mouseClick(AForm->findChild<QPushButton *>("buttonFilter"), Qt::LeftButton);
        }
    }

    // Holds the background reads of a window after they have read their rows, until opened.
    struct TGate
    {
        // Permits lets held reads go on; Reads counts the reads that have finished reading their
        // rows.
        QSemaphore Permits;
        QSemaphore Reads;
        void Hold(TFormClients *AForm)
        {
            // The loader calls this after a read; it signals Reads and then blocks until Open
            // releases a permit.
            AForm->Loader()->SetAfterRead([this] {
                Reads.release();
                Permits.acquire();
            });
        }
        // Until a read held here has read its rows.
        void WaitForRead() { Reads.acquire(); }
        // One Open releases 1000 permits, so every held read, including those of later refreshes,
        // passes without another call.
        void Open() { Permits.release(1000); }
    };

private slots:
    // Clicks in these tests change the global CurrentClient, so each test starts with none.
    void init() { CurrentClient = TClient(); }

    // The first rows come at once and the rest in the background; whatever the operator sorted,
    // grouped, typed or filtered meanwhile, the whole list then shows as one read at once does.
    void wholeListAfterTheLoad_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::newRow("as read") << QStringList{};
        QTest::newRow("sorted by balance") << QStringList{"sort 6 desc"};
        QTest::newRow("sorted by age") << QStringList{"sort 3 asc"};
        QTest::newRow("grouped by gender and status") << QStringList{"group 2", "group 5"};
        QTest::newRow("typed text") << QStringList{"type ова"};
        QTest::newRow("inside now") << QStringList{"visits 1"};
        QTest::newRow("never visited") << QStringList{"visits 2"};
        QTest::newRow("text filter") << QStringList{"filter ов"};
        QTest::newRow("inactive") << QStringList{"activity 2"};
        QTest::newRow("grouped, sorted and typed")
            << QStringList{"group 4", "sort 1 desc", "type им"};
    }
    void wholeListAfterTheLoad()
    {
        QFETCH(QStringList, steps);
        TFixture f;
        QVERIFY(f.Open());
        FillLongList(f.Dm);

        // The same steps on a list read whole at every refresh.
        TFormClients whole(f.Dm, f.Messages, *f.Editor);
        // With 0 first rows there is no background load: after show the window is not loading and
        // holds all 23 rows.
        whole.SetFirstScreenRows(0);
        whole.show();
        QVERIFY(!whole.IsLoading());
        QCOMPARE(whole.Model()->Rows().size(), 23);
        for (const QString &step : std::as_const(steps))
            Apply(&whole, step);

        TGate gate;
        TFormClients form(f.Dm, f.Messages, *f.Editor);
        // The gate is set before show, so the background read of the rest stops before its rows
        // are handed over.
        gate.Hold(&form);
        // Only 4 rows come at once; the other 19 wait behind the gate.
        form.SetFirstScreenRows(4);
        form.show();
        QVERIFY(form.IsLoading());
        QCOMPARE(form.Model()->Rows().size(), 4);
        QVERIFY(form.findChild<QLabel *>("labelLoading")->isVisible());
        QCOMPARE(form.findChild<QLabel *>("labelLoading")->text(),
                 QStringLiteral("Загрузка списка клиентов…"));
        // The same steps are applied while the rest of the list is still held back.
        for (const QString &step : std::as_const(steps))
            Apply(&form, step);
        gate.Open();
        form.WaitForLoad();
        QVERIFY(!form.IsLoading());
        QVERIFY(!form.findChild<QLabel *>("labelLoading")->isVisible());

        QList<int> ids, wholeIds;
        for (const TClientListRow &row : form.Model()->Rows())
            ids << row.Id;
        for (const TClientListRow &row : whole.Model()->Rows())
            wholeIds << row.Id;
        // The loaded rows must match the whole read in both content and order.
        QCOMPARE(ids, wholeIds);
        const QAbstractItemModel *grid = form.findChild<TGroupedGrid *>("gridClients")->Proxy();
        const QStringList shown = Tree(grid);
        // The grid must match as well, including group rows, sort order and the rows the typed
        // text hides.
        QCOMPARE(shown, Tree(whole.findChild<TGroupedGrid *>("gridClients")->Proxy()));
        QVERIFY(!shown.isEmpty());
        QVERIFY(f.Messages.Messages().isEmpty());
    }

    // A refresh while the rest is read gives that read up: only the newer one is shown, once.
    void refreshWhileLoadingGivesTheOldLoadUp()
    {
        TFixture f;
        QVERIFY(f.Open());
        FillLongList(f.Dm);
        TGate gate;
        TFormClients form(f.Dm, f.Messages, *f.Editor);
        gate.Hold(&form);
        int handedOver = 0;
        // Counts hand-overs from the loader; the given-up read must not deliver one.
        connect(form.Loader(), &TClientListLoader::Loaded, this, [&] { ++handedOver; });
        form.SetFirstScreenRows(3);
        form.show();
        QVERIFY(form.IsLoading());

        // Added after the first read began. The refresh's own first rows include it, and it comes
        // first in their order.
        const int first = AddClient(f.Dm, Client(QStringLiteral("Ааронов"), QStringLiteral("Ян")));
        form.RefreshTable();
        QVERIFY(form.IsLoading());
        QCOMPARE(form.Model()->Rows().size(), 3);
        QCOMPARE(form.Model()->Rows().at(0).Id, first);
        gate.Open();
        form.WaitForLoad();
        QApplication::processEvents(); // what the given-up read would still deliver
        // Only the newer read delivered its rows.
        QCOMPARE(handedOver, 1);
        QList<int> ids, expected;
        for (const TClientListRow &row : form.Model()->Rows())
            ids << row.Id;
        for (const TClientListRow &row : f.Dm.GetClientListWithVisits(false))
            expected << row.Id;
        // The 23 clients of FillLongList plus the one added during the load.
        QCOMPARE(ids.size(), 24);
        // The final order is the order GetClientListWithVisits gives.
        QCOMPARE(ids, expected);
        QVERIFY(f.Messages.Messages().isEmpty());

        // Closing the window while a read is under way gives it up too.
        form.RefreshTable();
        // The test ends with this read still under way, so the window is destroyed while it loads.
        QVERIFY(form.IsLoading());
    }

    // A click, a selection and an edit made on the first rows stay when the whole list comes,
    // even though it was read before the edit was saved; a client asked to be shown who was not
    // among the first rows is shown once it is in.
    void workDoneWhileLoadingIsKept()
    {
        TFixture f;
        QVERIFY(f.Open());
        FillLongList(f.Dm);
        TGate gate;
        // The fixture takes ownership, so its helpers (View, ViewIndex, Cell) work on this window.
        auto *form = new TFormClients(f.Dm, f.Messages, *f.Editor);
        f.Form.reset(form);
        gate.Hold(form);
        form->SetFirstScreenRows(5);
        form->show();
        QVERIFY(form->IsLoading());
        // Waits until the background read has read its rows, so the edit below happens after that
        // read and is not in it.
        gate.WaitForRead();
        // Rows 2 and 4 of the five first rows, both on screen before the rest arrives.
        const int id = form->Model()->Rows().at(2).Id;
        const int other = form->Model()->Rows().at(4).Id;
        // The double click opens the shared editor modally; the callback renames the client and
        // saves.
        QVERIFY(TGuiInput::RunModal<TFormClient>(
            [&] { TGuiInput::DoubleClickCell(f.View(), f.ViewIndex(id)); },
            [](TFormClient *AEditor) {
                TGuiInput::Retype(AEditor->findChild<QLineEdit *>("editLastName"), "Изменённая");
                QTest::mouseClick(AEditor->findChild<QPushButton *>("buttonSave"), Qt::LeftButton);
            }));
        QCOMPARE(CurrentClient.Id, id);
        // Ctrl+click adds the second client to the selection and makes it the current row.
        QTest::mouseClick(f.View()->viewport(), Qt::LeftButton, Qt::ControlModifier,
                          f.View()->visualRect(f.ViewIndex(other)).center());
        QCOMPARE(form->SelectedClientIds(), QList<int>({id, other}));
        QVERIFY(form->IsLoading());
        gate.Open();
        form->WaitForLoad();

        QCOMPARE(form->Model()->Rows().size(), 23);
        // The loaded rows were read before the rename, yet the row shows the new name.
        QCOMPARE(f.Cell(id, TClientsTableModel::ColName).toString().section(' ', 0, 0),
                 QStringLiteral("Изменённая"));
        // SelectedId is an index into Rows() and follows the last clicked client.
        QCOMPARE(form->Model()->Rows().at(form->SelectedId()).Id, other);
        QCOMPARE(f.Grid()->ToSource(f.View()->currentIndex()).row(),
                 f.Form->Model()->FindRow(other));
        QCOMPARE(form->SelectedClientIds(), QList<int>({id, other}));

        // The last client of the order is not among the first rows of a refresh.
        form->RefreshTable();
        // The last client in the order is beyond the first rows of the refresh, so ShowClient
        // names a client that is not loaded yet.
        const int last = f.Dm.GetClientListWithVisits(false).constLast().Id;
        form->ShowClient(last);
        // -1: that client is not among the first rows when asked for.
        QCOMPARE(form->Model()->FindRow(last), -1);
        form->WaitForLoad();
        // Once the rest arrives, the view's current row is that client.
        QCOMPARE(f.Grid()->ToSource(f.View()->currentIndex()).row(), form->Model()->FindRow(last));
        QVERIFY(f.Messages.Messages().isEmpty());
    }

    // A read in the background that fails is told; the first rows stay.
    void failedLoadIsTold()
    {
        TFixture f;
        QVERIFY(f.Open());
        FillLongList(f.Dm);
        // The window's database is reached through a name that goes away while the window's own
        // connection stays open: the background read cannot open its connection.
        const QString link = f.Db.Folder() + QStringLiteral("/link.fdb");
        QVERIFY(QFile::link(f.Db.Path(), link));
        // The window's database is opened through the link.
        QVERIFY(f.Dm.OpenDatabase(link));
        TGate gate;
        auto *form = new TFormClients(f.Dm, f.Messages, *f.Editor);
        f.Form.reset(form);
        gate.Hold(form);
        form->SetFirstScreenRows(5);
        form->show();
        // The link is removed after show, so the background read of the refresh cannot open its
        // connection.
        QVERIFY(QFile::remove(link));
        form->RefreshTable();
        gate.Open();
        form->WaitForLoad();
        // The first 5 rows stay, the loading label is hidden and one error is recorded.
        QCOMPARE(form->Model()->Rows().size(), 5);
        QVERIFY(!form->findChild<QLabel *>("labelLoading")->isVisible());
        QCOMPARE(f.Messages.Count("error"), 1);
    }

    void filters_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("activity");
        QTest::addColumn<int>("visits");
        QTest::addColumn<QStringList>("shown");

        // The searches ignore case: "иванов" finds "Иванов", "ИМЯ" finds "Имя" and "POCHTA@" finds
        // the lower-case address.
        QTest::newRow("last name") << "иванов" << 0 << 0 << QStringList{"Фамилия"};
        QTest::newRow("phone") << "555-12" << 0 << 0 << QStringList{"Телефон"};
        QTest::newRow("first name") << "ИМЯ" << 0 << 0 << QStringList{"Имя"};
        QTest::newRow("middle name") << "саввич" << 0 << 0 << QStringList{"Отчество"};
        QTest::newRow("email") << "POCHTA@" << 0 << 0 << QStringList{"Почта"};
        QTest::newRow("address") << "ленина" << 0 << 0 << QStringList{"Адрес"};
        QTest::newRow("passport") << "778899" << 0 << 0 << QStringList{"Паспорт"};
        QTest::newRow("comments") << "Бассейн" << 0 << 0 << QStringList{"Заметка"};
        // The text holds an apostrophe and still finds "O'Brien".
        QTest::newRow("apostrophe") << "o'brien" << 0 << 0 << QStringList{"Ирландец"};
        QTest::newRow("blanks only") << "   " << 0 << 0 << QStringList{"Адрес"};
        QTest::newRow("inactive") << "" << 2 << 0 << QStringList{"Заметка"};
        QTest::newRow("inside now") << "" << 0 << 1 << QStringList{"Внутри"};
        // "клиент" matches every last name except the two that were replaced ("Иванов" and
        // "O'Brien"). Activity 1 then drops the inactive "Заметка", leaving these eight.
        QTest::newRow("active never visited with text")
            << "клиент" << 1 << 2 << QStringList{"Адрес",   "Внутри", "Имя",     "Отчество",
                                                 "Паспорт", "Почта",  "Телефон", "Ушёл"};
        QTest::newRow("nobody") << "никто-никогда" << 0 << 0 << QStringList{};
    }
    void filters()
    {
        QFETCH(QString, text);
        QFETCH(int, activity);
        QFETCH(int, visits);
        QFETCH(QStringList, shown);

        TFixture f;
        QVERIFY2(f.Open(), qPrintable(f.Db.Error()));
        FillSearchSample(f.Dm);
        f.Show();
        // All 11 sample clients are read at first.
        QCOMPARE(f.Form->Model()->rowCount(), 11);
        QVERIFY(!f.View()->IsEmptyTextShown());
        // The visits combo starts with no entry chosen (-1); after "Все" it is at 0.
        QCOMPARE(f.Child<QComboBox>("comboVisits")->currentIndex(), -1);

        // The text, activity and visits are all set first and applied together by one click.
        TGuiInput::TypeText(f.Child<QLineEdit>("editText"), text);
        f.Child<QComboBox>("comboActivity")->setCurrentIndex(activity);
        f.Child<QComboBox>("comboVisits")->setCurrentIndex(visits);
        QTest::mouseClick(f.Child<QPushButton>("buttonFilter"), Qt::LeftButton);
        if (visits == 2) // never visited: every client of the text but the two with visits
            shown.removeAll("Внутри"), shown.removeAll("Ушёл");
        QCOMPARE(f.Shown(), shown);
        QCOMPARE(f.View()->IsEmptyTextShown(), shown.isEmpty());
        QCOMPARE(f.View()->EmptyText(), QStringLiteral("<Данные не найдены>"));
        QVERIFY(f.Messages.Messages().isEmpty());

        // The kept filter applies to a refresh the main window starts.
        f.Form->RefreshTable();
        QCOMPARE(f.Shown(), shown);

        // "Все" empties the text, resets both combos to 0 and reads all 11 clients again.
        QTest::mouseClick(f.Child<QPushButton>("buttonAll"), Qt::LeftButton);
        QCOMPARE(f.Form->Model()->rowCount(), 11);
        QCOMPARE(f.Child<QLineEdit>("editText")->text(), QString());
        QCOMPARE(f.Child<QComboBox>("comboActivity")->currentIndex(), 0);
        QCOMPARE(f.Child<QComboBox>("comboVisits")->currentIndex(), 0);
        QVERIFY(!f.View()->IsEmptyTextShown());
    }

    // Typing narrows only the rows on screen: the database is read with the text only on
    // "Фильтр", while the visit status takes effect at every refresh.
    void textAppliesOnlyOnFilterVisitsOnEveryRefresh()
    {
        TFixture f;
        QVERIFY(f.Open());
        FillSearchSample(f.Dm);
        f.Show();
        TGuiInput::TypeText(f.Child<QLineEdit>("editText"), "иванов");
        // A refresh ignores the typed text when reading: FilterSQL stays empty and all 11 rows are
        // read. The text still narrows what is on screen to one row.
        f.Form->RefreshTable();
        QVERIFY(f.Form->FilterSQL().IsEmpty());
        QCOMPARE(f.Form->Model()->Rows().size(), 11);
        QCOMPARE(f.ShownNow(), QStringList{"Фамилия"});
        // Visit status 1 applies at the refresh: only "Внутри" is read, and the typed "иванов"
        // hides it, so nothing shows.
        f.Child<QComboBox>("comboVisits")->setCurrentIndex(1);
        f.Form->RefreshTable();
        QCOMPARE(f.Shown(), QStringList{"Внутри"});
        QCOMPARE(f.ShownNow(), QStringList{});
    }

    void enterInTheTextAppliesTheFilter()
    {
        TFixture f;
        QVERIFY(f.Open());
        FillSearchSample(f.Dm);
        f.Show();
        auto *text = f.Child<QLineEdit>("editText");
        TGuiInput::TypeText(text, "иванов");
        QCOMPARE(f.Form->Model()->Rows().size(), 11);
        // Return in the text box applies the filter as the button does.
        QTest::keyClick(text, Qt::Key_Return);
        QCOMPARE(f.Shown(), QStringList{"Фамилия"});
        QVERIFY(f.Messages.Messages().isEmpty());
    }

    void searchAsYouType_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("shown");
        // "Петр" matches the last names Петров and Петрова. Пётр is found through his last name,
        // since "Петр" does not match "Пётр".
        QTest::newRow("last name") << "Петр" << QStringList{"Пётр", "Павел"};
        QTest::newRow("other case") << "пЕТРОВА" << QStringList{"Павел"};
        // "555-6" occurs only in Анна's "555-66-77"; "912" occurs in two phones.
        QTest::newRow("part of a phone") << "555-6" << QStringList{"Анна"};
        QTest::newRow("phone digits") << "912" << QStringList{"Пётр", "Анна"};
        // Matches inside a last name longer than 30 characters.
        QTest::newRow("beyond 30 characters") << "константинопольская" << QStringList{"Мария"};
        QTest::newRow("nobody") << "щщщ" << QStringList{};
    }
    void searchAsYouType()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, shown);
        TFixture f;
        QVERIFY(f.Open());
        const auto add = [&f](const QString &ALast, const QString &AFirst, const QString &APhone) {
            TClient client = Client(ALast, AFirst);
            client.Phone = APhone;
            return AddClient(f.Dm, client);
        };
        add("Петров", "Пётр", "+7 912 100-20-30");
        add("Сидорова", "Анна", "+7 912 555-66-77");
        add("Петрова", "Павел", "8 (495) 111-22-33");
        add("Римская-Константинопольская", "Мария", "");
        f.Show();
        auto *edit = f.Child<QLineEdit>("editText");
        TGuiInput::TypeText(edit, text);
        QCOMPARE(f.ShownNow(), shown);
        QCOMPARE(f.View()->IsEmptyTextShown(), shown.isEmpty());
        // The rows on screen were narrowed without reading the database: a client added since
        // is not among them. "Фильтр" reads the same clients, and the new one with them.
        const int late = add("Поздний", "Петр", "+7 912 555-00-00");
        const QList<int> typed = f.ShownIds();
        QVERIFY(!typed.contains(late));
        QTest::mouseClick(f.Child<QPushButton>("buttonFilter"), Qt::LeftButton);
        QList<int> filtered = f.ShownIds();
        filtered.removeAll(late);
        // Without the late client, the filter's read gives exactly the clients that typing left.
        QCOMPARE(filtered, typed);

        // Clearing the text brings back every row the last read gave.
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        // With an empty text, every loaded row shows.
        QCOMPARE(f.Form->Model()->rowCount(), f.Form->Model()->Rows().size());
    }

    void searchFindsTheClientNumber()
    {
        TFixture f;
        QVERIFY(f.Open());
        QList<int> ids;
        // Twelve clients whose ids become the search texts.
        for (int i = 0; i < 12; ++i)
            ids << AddClient(f.Dm, Client(QStringLiteral("Номеров"), QString::number(i)));
        f.Show();
        // The twelfth client's id typed as text shows that client and hides the first.
        TGuiInput::TypeText(f.Child<QLineEdit>("editText"), QString::number(ids.at(11)));
        QVERIFY(f.ShownIds().contains(ids.at(11)));
        QVERIFY(!f.ShownIds().contains(ids.at(0)));
        // A click on a narrowed row chooses that client.
        const QModelIndex index = f.ViewIndex(ids.at(11));
        // The click goes to the visual position of the narrowed row.
        QTest::mouseClick(f.View()->viewport(), Qt::LeftButton, {},
                          f.View()->visualRect(index).center());
        QCOMPARE(CurrentClient.Id, ids.at(11));
        // The chosen row is counted among the rows loaded, as without narrowing.
        const TClientListRows &loaded = f.Form->Model()->Rows();
        // SelectedId indexes Rows(), the loaded rows, not the narrowed rows on screen.
        QCOMPARE(loaded.at(f.Form->SelectedId()).Id, ids.at(11));
    }

    void endingSoonFilter_data()
    {
        QTest::addColumn<QList<int>>("endsInDays"); // -1: no end; each with uses left
        QTest::addColumn<bool>("shown");
        // The limit is 7 days: an end 7 days away shows the client, 8 days does not. Each
        // entitlement with uses left must end soon, and one that has already ended does not count.
        QTest::newRow("ends in 3 days") << QList<int>{3} << true;
        QTest::newRow("ends in 7 days") << QList<int>{7} << true;
        QTest::newRow("ends in 8 days") << QList<int>{8} << false;
        QTest::newRow("another lasts longer") << QList<int>{3, 30} << false;
        QTest::newRow("another has no end") << QList<int>{3, -1} << false;
        QTest::newRow("both end soon") << QList<int>{2, 5} << true;
        QTest::newRow("ended already") << QList<int>{-2} << false;
        QTest::newRow("nothing bought") << QList<int>{} << false;
    }
    void endingSoonFilter()
    {
        QFETCH(QList<int>, endsInDays);
        QFETCH(bool, shown);
        TFixture f;
        QVERIFY(f.Open());
        // The entitlements' ends are compared with the database's own clock.
        const QDateTime now = QDateTime::currentDateTime();
        f.Dm.SetClock([now] { return now; });
        // The service is inserted directly, and its id comes from RETURNING ID.
        const int service = f.Dm.Sql().InsertReturningId(
            {"INSERT INTO SERVICES (NAME, IS_ACTIVE, COUNT_INIT) VALUES ('Бассейн', 1, 0)",
             " RETURNING ID"},
            {});
        const int client
            = AddClient(f.Dm, Client(QStringLiteral("Срочная"), QStringLiteral("Ева")));
        const int other
            = AddClient(f.Dm, Client(QStringLiteral("Спокойная"), QStringLiteral("Ия")));
        // Each entitlement has 5 uses with 1 used. It ends a minute before the given number of
        // days, so "7 days" stays inside the limit; -1 leaves the end null.
        for (const int days : endsInDays)
            f.Dm.Sql().Exec({"INSERT INTO CLIENT_SERVICE (ID_CLIENT, ID_SERVICE, ID_PACKET,",
                             " COUNT_INIT, COUNT_USED, STOP_TIME) VALUES (:c_, :s_, 0, 5, 1, :t_)"},
                            {{"c_", client},
                             {"s_", service},
                             {"t_", days == -1 ? QVariant(QMetaType::fromType<QDateTime>())
                                               : QVariant(now.addDays(days).addSecs(-60))}});
        // Used up: what cannot be used does not count.
        f.Dm.Sql().Exec({"INSERT INTO CLIENT_SERVICE (ID_CLIENT, ID_SERVICE, ID_PACKET,",
                         " COUNT_INIT, COUNT_USED, STOP_TIME) VALUES (:c_, :s_, 0, 2, 2, :t_)"},
                        {{"c_", other}, {"s_", service}, {"t_", now.addDays(2)}});
        f.Show();
        auto *visits = f.Child<QComboBox>("comboVisits");
        QCOMPARE(visits->itemText(3), QStringLiteral("Скоро заканчивается"));
        visits->setCurrentIndex(3);
        QTest::mouseClick(f.Child<QPushButton>("buttonFilter"), Qt::LeftButton);
        // Only the client with entitlements, when they all end soon; otherwise nobody.
        QCOMPARE(f.ShownIds(), shown ? QList<int>{client} : QList<int>{});
        QVERIFY(f.Messages.Messages().isEmpty());
    }

    void columnsFitTheirContent()
    {
        TFixture f;
        QVERIFY(f.Open());
        // Long names and an entry time with seconds make the content wide, so the widths are
        // checked against demanding text.
        TClient client = Client("Константинопольская-Прибалтийская", "Александра");
        client.MiddleName = QStringLiteral("Владиславовна");
        const int id = AddClient(f.Dm, client);
        AddVisit(f.Dm, id, QDateTime(QDate(2026, 12, 10), QTime(18, 42, 5)), false);
        f.Show();
        TGridView *view = f.View();
        // Each of these columns must be at least as wide as its content's size hint, so nothing is
        // cut off.
        for (const int column :
             {int(TClientsTableModel::ColId), int(TClientsTableModel::ColName),
              int(TClientsTableModel::ColSumma), int(TClientsTableModel::ColLastEntryTimeStr)})
            QVERIFY2(view->columnWidth(column)
                         >= static_cast<const QAbstractItemView *>(view)->sizeHintForColumn(column),
                     qPrintable(QString::number(column)));
        QCOMPARE(view->columnWidth(TClientsTableModel::ColGender), 32);
        QCOMPARE(view->columnWidth(TClientsTableModel::ColIsActive), 62);
    }

    void statusesAgesAndNames_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("lastEntry");
        QTest::addColumn<QVariant>("age");
        QTest::addColumn<QString>("gender");
        QTest::addColumn<QString>("name");

        // The visited date is formatted with the current locale's short format, as the list shows
        // it.
        const QString visited = QLocale().toString(QDate(2026, 3, 9), QLocale::ShortFormat);
        // Never visited shows "не посещал" and "---"; inside now shows "сейчас"; visited before
        // shows "-" and the date of the last entry.
        QTest::newRow("never visited") << "Никогда"
                                       << "не посещал"
                                       << "---" << QVariant(35) << "М"
                                       << "Тестов Никогда";
        QTest::newRow("inside now") << "Внутри"
                                    << "сейчас"
                                    << "*" << QVariant(35) << "М"
                                    << "Тестов Внутри";
        QTest::newRow("visited") << "Был"
                                 << "-" << visited << QVariant(35) << "М"
                                 << "Тестов Был";
        QTest::newRow("birthday today") << "Именинник"
                                        << "не посещал"
                                        << "---" << QVariant(30) << "Ж"
                                        << "Тестов Именинник";
        QTest::newRow("birthday tomorrow") << "Завтра"
                                           << "не посещал"
                                           << "---" << QVariant(29) << "Ж"
                                           << "Тестов Завтра";
        // No birthday gives an empty age value; gender 0 gives an empty gender cell.
        QTest::newRow("no birthday, no gender") << "Безданных"
                                                << "не посещал"
                                                << "---" << QVariant() << ""
                                                << "Тестов Безданных";
        // The name cell joins the last, first and middle names in full, however long.
        QTest::newRow("long name") << "Длинноеимяпятнадцать"
                                   << "не посещал"
                                   << "---" << QVariant(35) << "М"
                                   << "Тестов Длинноеимяпятнадцать Иванович";
    }
    void statusesAgesAndNames()
    {
        QFETCH(QString, first);
        QFETCH(QString, status);
        QFETCH(QString, lastEntry);
        QFETCH(QVariant, age);
        QFETCH(QString, gender);
        QFETCH(QString, name);

        TFixture f;
        QVERIFY(f.Open());
        TClient client = Client("Тестов", first);
        client.Bithday = QDate(1990, 6, 1);
        // Born on the day of Now(), so exactly 30; female, so "Ж".
        if (first == "Именинник")
            client.Bithday = QDate(1996, 3, 10), client.Gender = 2;
        // The birthday is tomorrow, so the age is still 29.
        if (first == "Завтра")
            client.Bithday = QDate(1996, 3, 11), client.Gender = 2;
        if (first == "Безданных")
            client.Bithday = QDate(), client.Gender = 0;
        if (first == "Длинноеимяпятнадцать")
            client.MiddleName = "Иванович";
        const int id = AddClient(f.Dm, client);
        QVERIFY(id > 0);
        if (first == "Внутри")
            AddVisit(f.Dm, id, Now().addSecs(-60), true);
        if (first == "Был")
            AddVisit(f.Dm, id, QDateTime(QDate(2026, 3, 9), QTime(0, 0)), false);
        f.Show();

        QCOMPARE(f.Cell(id, TClientsTableModel::ColStatusStr).toString(), status);
        // "*" skips the last-entry check for the client who is inside now.
        if (lastEntry != "*")
            QCOMPARE(f.Cell(id, TClientsTableModel::ColLastEntryTimeStr).toString(), lastEntry);
        QCOMPARE(f.Cell(id, TClientsTableModel::ColAge), age);
        QCOMPARE(f.Cell(id, TClientsTableModel::ColGender).toString(), gender);
        QCOMPARE(f.Cell(id, TClientsTableModel::ColName).toString(), name);
        QCOMPARE(f.Cell(id, TClientsTableModel::ColId).toInt(), id);
    }

    void clickMakesCurrentAndRightClickOpensMenu()
    {
        TFixture f;
        QVERIFY(f.Open());
        AddClient(f.Dm, Client("Первый", "А"));
        const int second = AddClient(f.Dm, Client("Второй", "Б"));
        f.Show();
        QSignalSpy changed(f.Form.get(), &TFormClients::CurrentClientChanged);
        // No client has been chosen yet; SelectedId starts at 0.
        QCOMPARE(f.Form->SelectedId(), 0);
        // No client is current yet: no row looks chosen.
        QVERIFY(!f.View()->currentIndex().isValid());
        QVERIFY(f.View()->selectionModel()->selectedIndexes().isEmpty());

        const QRect rect = f.View()->visualRect(f.ViewIndex(second));
        // A click on the row makes that client current and emits CurrentClientChanged once.
        QTest::mouseClick(f.View()->viewport(), Qt::LeftButton, {}, rect.center());
        QCOMPARE(changed.count(), 1);
        QCOMPARE(CurrentClient.Id, second);
        QCOMPARE(CurrentClient.LastName, QStringLiteral("Второй"));
        // SelectedId is the model row of the clicked client.
        QCOMPARE(f.Form->SelectedId(), f.Form->Model()->FindRow(second));
        QVERIFY(!f.Form->ContextMenu()->isVisible());

        // The focused row follows the click across refreshes.
        f.Form->RefreshTable();
        // After a refresh the view's current row still maps to SelectedId.
        QCOMPARE(f.Grid()->ToSource(f.View()->currentIndex()).row(), f.Form->SelectedId());

        // A right click on the same row chooses the client again (a second signal) and opens the
        // menu.
        QTest::mouseClick(f.View()->viewport(), Qt::RightButton, {}, rect.center());
        QCOMPARE(changed.count(), 2);
        QVERIFY(f.Form->ContextMenu()->isVisible());
        QStringList items;
        for (QAction *action : f.Form->ContextMenu()->actions())
            items << action->text();
        // The empty text is the separator between "Услуги" and "Печать пропусков".
        QCOMPARE(items, QStringList({"Сведения", "Посещения", "Платежи", "Услуги", "",
                                     "Печать пропусков"}));
        QSignalSpy visits(f.Form.get(), &TFormClients::ClientVisitsRequested);
        // Item 1, "Посещения", asks for the client's visits through ClientVisitsRequested.
        f.Form->ContextMenu()->actions().at(1)->trigger();
        QCOMPARE(visits.count(), 1);
        f.Form->ContextMenu()->close();

        // "Сведения" opens the editor on the current client; the row stays as it was read.
        QString shownName;
        // Item 0, "Сведения", opens the editor on the current client.
        QVERIFY(TGuiInput::RunModal<TFormClient>(
            [&] { f.Form->ContextMenu()->actions().at(0)->trigger(); },
            [&](TFormClient *AEditor) {
                auto *last = AEditor->findChild<QLineEdit *>("editLastName");
                shownName = last->text();
                last->setText("Сведенный");
                QTest::mouseClick(AEditor->findChild<QPushButton *>("buttonSave"), Qt::LeftButton);
            }));
        QCOMPARE(shownName, QStringLiteral("Второй"));
        QCOMPARE(f.Dm.GetClientById(second).LastName, QStringLiteral("Сведенный"));
        // The list row keeps the name it was read with; only the stored record and the current
        // client change.
        QCOMPARE(f.Cell(second, TClientsTableModel::ColName).toString(),
                 QStringLiteral("Второй Б"));
        // The current client was edited: the edited record becomes the current one.
        QCOMPARE(CurrentClient.LastName, QStringLiteral("Сведенный"));
        QCOMPARE(changed.count(), 3);

        // A client deleted after the list was read: nobody becomes current, no menu.
        f.Dm.Sql().Exec({"UPDATE CLIENTS SET IS_DELETED = 1 WHERE ID = :id_"}, {{"id_", second}});
        QTest::mouseClick(f.View()->viewport(), Qt::RightButton, {}, rect.center());
        // The right click still emits, but nobody becomes current (id 0) and no menu opens.
        QCOMPARE(changed.count(), 4);
        QCOMPARE(CurrentClient.Id, 0);
        QVERIFY(!f.Form->ContextMenu()->isVisible());
        f.Form->ContextMenu()->actions().at(1)->trigger();
        // With no current client, "Посещения" asks for nothing.
        QCOMPARE(visits.count(), 1);

        // A refresh never changes the current client.
        CurrentClient = f.Dm.GetClientById(1);
        // Visit status 1 (inside now) matches nobody, so the refresh shows the empty text and no
        // current row.
        f.Child<QComboBox>("comboVisits")->setCurrentIndex(1);
        f.Form->RefreshTable();
        QCOMPARE(CurrentClient.Id, 1);
        QVERIFY(f.View()->IsEmptyTextShown());
        QVERIFY(!f.View()->currentIndex().isValid());
    }

    void doubleClickEditUpdatesOnlyItsRow()
    {
        TFixture f;
        QVERIFY(f.Open());
        const int other = AddClient(f.Dm, Client("Другой", "В"));
        const int id = AddClient(f.Dm, Client("Правкин", "Г"));
        f.Show();
        // Written behind the list's back: shown only after a refresh.
        AddVisit(f.Dm, id, Now().addSecs(-60), true);
        // Another client is changed with direct SQL; the list must not show that change after the
        // edit.
        f.Dm.Sql().Exec({"UPDATE CLIENTS SET SUMMA = 500, LAST_NAME = 'Изменён' WHERE ID = :id_"},
                        {{"id_", other}});

        const QRect rect = f.View()->visualRect(f.ViewIndex(id));
        // The double click opens the editor, which renames the client, makes her female and
        // inactive, and saves.
        QVERIFY(TGuiInput::RunModal<TFormClient>(
            [&] { TGuiInput::DoubleClick(f.View()->viewport(), rect.center()); },
            [&](TFormClient *AEditor) {
                auto *last = AEditor->findChild<QLineEdit *>("editLastName");
                last->selectAll();
                TGuiInput::TypeText(last, "Исправлен");
                AEditor->findChild<QRadioButton *>("radioFemale")->setChecked(true);
                AEditor->findChild<QCheckBox *>("checkActive")->setChecked(false);
                QTest::mouseClick(AEditor->findChild<QPushButton *>("buttonSave"), Qt::LeftButton);
            }));
        QCOMPARE(f.Dm.GetClientById(id).LastName, QStringLiteral("Исправлен"));
        QCOMPARE(f.Cell(id, TClientsTableModel::ColName).toString(), QStringLiteral("Исправлен Г"));
        QCOMPARE(f.Cell(id, TClientsTableModel::ColGender).toString(), QStringLiteral("Ж"));
        QCOMPARE(f.Form->Model()->Rows().at(f.Form->Model()->FindRow(id)).IsActive, false);
        // The visit added behind the list's back is not shown: the status stays "не посещал".
        QCOMPARE(f.Cell(id, TClientsTableModel::ColStatusStr).toString(),
                 QStringLiteral("не посещал"));
        // The other client's row keeps the name and 0,00 balance it was read with.
        QCOMPARE(f.Cell(other, TClientsTableModel::ColName).toString(), QStringLiteral("Другой В"));
        QCOMPARE(f.Cell(other, TClientsTableModel::ColSumma).toString(), QStringLiteral("0,00"));
        // The double click's first press made the client current; the edit renamed it.
        QCOMPARE(CurrentClient.Id, id);
        QCOMPARE(CurrentClient.LastName, QStringLiteral("Исправлен"));

        // A cancelled edit changes nothing.
        QVERIFY(TGuiInput::RunModal<TFormClient>(
            [&] { TGuiInput::DoubleClick(f.View()->viewport(), rect.center()); },
            [](TFormClient *AEditor) {
                QTest::mouseClick(AEditor->findChild<QPushButton *>("buttonClose"), Qt::LeftButton);
            }));
        QCOMPARE(f.Cell(id, TClientsTableModel::ColName).toString(), QStringLiteral("Исправлен Г"));
    }

    void groupingByAColumnAndBack()
    {
        TFixture f;
        QVERIFY(f.Open());
        TClient woman = Client("Аннина", "Анна");
        woman.Gender = 2;
        AddClient(f.Dm, woman);
        AddClient(f.Dm, Client("Борисов", "Борис"));
        AddClient(f.Dm, Client("Васин", "Вася"));
        f.Show();
        TGroupingProxyModel *proxy = f.Grid()->Proxy();
        TGroupingPanel *panel = f.Grid()->Panel();

        // Dragging the gender column onto the grouping panel makes two groups, each with its count
        // in the label, and adds a remove button for the new level.
        DropOn(panel, TGridHeader::ColumnMimeData(TClientsTableModel::ColGender));
        QCOMPARE(proxy->GroupColumns(), QList<int>{TClientsTableModel::ColGender});
        QCOMPARE(proxy->rowCount(), 2);
        QCOMPARE(proxy->index(0, 0).data().toString(), QStringLiteral("Пол: Ж (1)"));
        QCOMPARE(proxy->index(1, 0).data().toString(), QStringLiteral("Пол: М (2)"));
        // Group rows span the first column across the view.
        QVERIFY(f.View()->isFirstColumnSpanned(0, {}));
        QVERIFY(f.Form->findChild<QToolButton *>("buttonUngroup_2"));

        // Sorting by a header click orders the rows within their groups.
        const QHeaderView *header = f.View()->header();
        // The point is 5 pixels inside the name column's header. Two clicks sort by name twice,
        // and the second reverses the order, so Васин comes before Борисов among the men.
        const int x = header->sectionViewportPosition(TClientsTableModel::ColName) + 5;
        QTest::mouseClick(f.View()->header()->viewport(), Qt::LeftButton, {}, QPoint(x, 5));
        QTest::mouseClick(f.View()->header()->viewport(), Qt::LeftButton, {}, QPoint(x, 5));
        const QModelIndex men = proxy->index(1, 0);
        QCOMPARE(proxy->index(0, TClientsTableModel::ColName, men).data().toString(),
                 QStringLiteral("Васин Вася"));

        // A click on a group row chooses nobody; on a client row inside a group it does.
        QSignalSpy changed(f.Form.get(), &TFormClients::CurrentClientChanged);
        // Expanded so the client rows inside the groups have positions to click.
        f.View()->expandAll();
        QTest::mouseClick(f.View()->viewport(), Qt::LeftButton, {},
                          f.View()->visualRect(men).center());
        QCOMPARE(changed.count(), 0);
        const QModelIndex vasin = proxy->index(0, TClientsTableModel::ColName, men);
        QTest::mouseClick(f.View()->viewport(), Qt::LeftButton, {},
                          f.View()->visualRect(vasin).center());
        QCOMPARE(CurrentClient.LastName, QStringLiteral("Васин"));

        // A second level, then back: one by its remove button, one dragged onto the header.
        DropOn(panel, TGridHeader::ColumnMimeData(TClientsTableModel::ColIsActive));
        QCOMPARE(proxy->GroupColumns(),
                 QList<int>({TClientsTableModel::ColGender, TClientsTableModel::ColIsActive}));
        // The remove button takes off the gender level, leaving only activity.
        QTest::mouseClick(f.Form->findChild<QToolButton *>("buttonUngroup_2"), Qt::LeftButton);
        QCOMPARE(proxy->GroupColumns(), QList<int>{TClientsTableModel::ColIsActive});
        // Dropping the group's data on the header removes the last level, so the three client rows
        // come back ungrouped.
        DropOn(f.View()->header()->viewport(),
               TGridHeader::GroupMimeData(TClientsTableModel::ColIsActive));
        QVERIFY(proxy->GroupColumns().isEmpty());
        QCOMPARE(proxy->rowCount(), 3);
        QVERIFY(!proxy->IsGroupRow(proxy->index(0, 0)));

        // A refresh keeps the grouping.
        DropOn(panel, TGridHeader::ColumnMimeData(TClientsTableModel::ColGender));
        f.Form->RefreshTable();
        QCOMPARE(proxy->rowCount(), 2);
    }

    void newClientButtonUsesTheGivenAction()
    {
        TFixture f;
        QVERIFY(f.Open());
        f.Show();
        QAction action("Новый клиент");
        QSignalSpy triggered(&action, &QAction::triggered);
        // The new-client button triggers whatever action it is given; here a local action whose
        // triggers are counted.
        f.Form->SetNewClientAction(&action);
        QTest::mouseClick(f.Child<QToolButton>("buttonClientNew"), Qt::LeftButton);
        QCOMPARE(triggered.count(), 1);
        QCOMPARE(f.Form->windowTitle(), QStringLiteral("Список клиентов"));
        QCOMPARE(f.Child<QGroupBox>("groupFilter")->title(), QStringLiteral(" Фильтрация "));
    }

    void mainWindowActionsAndClientBox()
    {
        // The database without the fixture's rows: the two clients here are all there is.
        TFrontDeskShell s;
        // Only the database is opened, without a fixture or list window, so the two clients added
        // below are the whole register.
        QVERIFY(s.F.Db.Open(s.F.Dm));
        TDModule &dm = s.F.Dm;
        TClient rich = Client("Богатов", "Ефим");
        rich.MiddleName = "Ильич";
        const int richId = AddClient(dm, rich);
        // The first client gets a balance of 100; the second is inactive.
        dm.Sql().Exec({"UPDATE CLIENTS SET SUMMA = 100 WHERE ID = :id_"}, {{"id_", richId}});
        AddClient(dm, Client("Андреев", "Жан", false));

        // Somebody is logged in, so showing the frame asks for no login.
        CurrentUser.Id = 1;
        QVERIFY(s.Show());
        const auto action = [&s](const char *AName) {
            return s.Action(AName);
        };
        auto *label = s.FormMain->findChild<QLabel *>("LabelClientSelected");

        // The list is opened through the main window's action, which also wires the new-client
        // button to "ActionClientNew".
        auto *form = s.OpenList<TFormClients>("ActionClientsList");
        QVERIFY(form);
        QCOMPARE(form->Model()->rowCount(), 2);
        QCOMPARE(form->findChild<QToolButton *>("buttonClientNew")->defaultAction(),
                 action("ActionClientNew"));

        auto *grid = form->findChild<TGroupedGrid *>("gridClients");
        auto clickRow = [&](int AClientId) {
            const QModelIndex index = grid->FromSource(form->Model()->index(
                form->Model()->FindRow(AClientId), TClientsTableModel::ColName));
            QTest::mouseClick(grid->View()->viewport(), Qt::LeftButton, {},
                              grid->View()->visualRect(index).center());
        };
        // Choosing the active client fills the client box with the full name including the middle
        // name, and enables entry and buying.
        clickRow(richId);
        QCOMPARE(label->text(), QStringLiteral("Богатов Ефим Ильич"));
        QVERIFY(label->isEnabled());
        QVERIFY(action("ActionClientIn")->isEnabled());
        QVERIFY(action("ActionClientBuyService")->isEnabled());
        // Row 0 is the inactive Андреев; choosing him disables entry.
        clickRow(form->Model()->Rows().at(0).Id);
        QCOMPARE(label->text(), QStringLiteral("Андреев Жан"));
        QVERIFY(!action("ActionClientIn")->isEnabled());

        // "Новый клиент" stores the client and refreshes the open list.
        QVERIFY(TGuiInput::RunModal<TFormClient>(
            [&] { action("ActionClientNew")->trigger(); },
            [](TFormClient *AEditor) {
                TGuiInput::TypeText(AEditor->findChild<QLineEdit *>("editLastName"), "Новиков");
                QTest::mouseClick(AEditor->findChild<QPushButton *>("buttonSave"), Qt::LeftButton);
            }));
        // A saved new client refreshes the open list to 3 rows.
        QCOMPARE(form->Model()->rowCount(), 3);
        // A cancelled one refreshes nothing.
        dm.Sql().Exec({"UPDATE CLIENTS SET IS_DELETED = 1 WHERE ID = :id_"}, {{"id_", richId}});
        QVERIFY(TGuiInput::RunModal<TFormClient>([&] { action("ActionClientNew")->trigger(); },
                                                 [](TFormClient *) {}));
        QCOMPARE(form->Model()->rowCount(), 3);

        // Opening the list again brings the same window without reloading it.
        action("ActionClientsList")->trigger();
        QCOMPARE(s.FormMain->ListWindow(action("ActionClientsList")), form);
        QCOMPARE(form->Model()->rowCount(), 3);
        QVERIFY(s.F.Messages.Messages().isEmpty());
        // init resets only CurrentClient, so the user set for this test is cleared here.
        CurrentUser = TUser();
    }

    // The current client renamed in the editor, from a double click or from "Подробно", is
    // named anew in the main window's client box and in the payment dialog.
    void renamedCurrentClientIsNamedAnew_data()
    {
        QTest::addColumn<bool>("fromMenu");
        QTest::newRow("double click") << false;
        QTest::newRow("details") << true;
    }
    void renamedCurrentClientIsNamedAnew()
    {
        QFETCH(bool, fromMenu);
        TFrontDeskShell s;
        QVERIFY(s.F.Db.Open(s.F.Dm));
        CurrentUser.Id = 1;
        const int id = AddClient(s.F.Dm, Client("Старова", "Анна"));
        QVERIFY(s.Show());
        // ChooseFirstInList opens the list and makes its first row current; the client box then
        // names that client.
        auto *form = s.ChooseFirstInList();
        QVERIFY(form);
        auto *label = s.FormMain->findChild<QLabel *>("LabelClientSelected");
        QCOMPARE(label->text(), QStringLiteral("Старова Анна"));

        auto *view = form->findChild<TGridView *>();
        // The first row's cell in column 1 of the view's model is where the double click goes.
        const QRect rect = view->visualRect(view->model()->index(0, 1));
        QVERIFY(TGuiInput::RunModal<TFormClient>(
            [&] {
                if (fromMenu)
                    form->findChild<QAction *>("actionDetails")->trigger();
                else
                    TGuiInput::DoubleClick(view->viewport(), rect.center());
            },
            [](TFormClient *AEditor) {
                auto *last = AEditor->findChild<QLineEdit *>("editLastName");
                last->selectAll();
                TGuiInput::TypeText(last, "Новова");
                QTest::mouseClick(AEditor->findChild<QPushButton *>("buttonSave"), Qt::LeftButton);
            }));
        // The edit reaches the database, the client box and the global CurrentClient.
        QCOMPARE(s.F.Dm.GetClientById(id).LastName, QStringLiteral("Новова"));
        QCOMPARE(label->text(), QStringLiteral("Новова Анна"));
        QCOMPARE(CurrentClient.LastName, QStringLiteral("Новова"));

        QString shown;
        // The payment dialog, run through its main-window action, must show the new name in its
        // client field.
        TFormPayment *payment = s.FormMain->FormPayment();
        QVERIFY(s.RunAction("ActionPaymentNew", payment, [&] {
            shown = payment->findChild<QLineEdit *>("editClient")->text();
            payment->findChild<QPushButton *>("buttonClose")->click();
        }));
        QCOMPARE(shown, QStringLiteral("Новова Анна"));
        CurrentUser = TUser();
    }

    void databaseErrorKeepsTheRows()
    {
        TFixture f;
        QVERIFY(f.Open());
        AddClient(f.Dm, Client("Оставшийся", "Д"));
        f.Show();
        QCOMPARE(f.Form->Model()->rowCount(), 1);
        // With the database closed, the refresh fails: the one row already read stays and one
        // error is recorded.
        f.Dm.CloseDatabase();
        f.Form->RefreshTable();
        QCOMPARE(f.Form->Model()->rowCount(), 1);
        QCOMPARE(f.Messages.Count("error"), 1);
    }
};

TARVELION_TEST_MAIN(TestFormClients)
#include "TestFormClients.moc"
