/*
 * Exercises the service-use report window against a seeded test database: the filter boxes, the
 * grid and its chart, the services combo, the Excel export and the command-line report that writes
 * the same workbook. Each test builds a fresh TFixture, whose Open seeds three clients, four
 * services and three visits under a fixed clock, and whose Show then builds the form with a
 * temporary documents folder and a recording file opener. Assertions read the form's model rows,
 * its kept filter (FilterSQL), the recorded messages and the files left in the folder. Exported
 * workbooks are checked by unzipping them and reading the first sheet's XML through ReadCells.
 */
#include "TDModule.h"
#include "TDateBox.h"
#include "TFormReportService.h"
#include "TGridView.h"
#include "TGuiInput.h"
#include "TMessageRecorder.h"
#include "TReadOnlyFolder.h"
#include "TSalesFixture.h"
#include "TServiceUseTableModel.h"
#include "TServiceUseWorkbook.h"
#include "TTestDatabase.h"
#include "TTestMain.h"
#include "TWorkbookCells.h"

#include <QAbstractItemModelTester>
#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDir>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHorizontalBarSeries>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QXmlStreamReader>

#include <zip.h>

#include <algorithm>
#include <memory>
#include <tuple>

// The service-use report window on a real database: the filter boxes, the grid and its chart,
// and the exported workbook read back from the file.
class TestFormReportService : public QObject
{
    Q_OBJECT

    static QDateTime Now() { return QDateTime(QDate(2026, 3, 10), QTime(14, 5, 31)); }

    // Per-test state: the database and data module, the recorded messages, the seeded row ids and
    // the form. Open must succeed before Show, because the form reads the seeded data when it is
    // built.
    struct TFixture
    {
        TTestDatabase Db;
        TDModule Dm;
        TMessageRecorder Messages;
        // Created in Open only after the database is open, because it writes through Dm.
        std::unique_ptr<TSalesFixture> Rows;
        // Null until Show, so every helper that touches Form needs Show first.
        std::unique_ptr<TFormReportService> Form;
        // Export target for the form; it is removed with the fixture, so exported files never
        // outlive a test.
        QTemporaryDir Documents;
        // Every file name the form asked to open, in order, so a test can check that an export
        // opened exactly one file.
        QStringList Opened;
        // Return value of the fake opener; set it to false to take the path where the workbook is
        // kept but cannot be opened.
        bool OpenerWorks = true;
        int Ivanov = 0, Petrova = 0;
        int Swim = 0, Gym = 0, Sauna = 0, Yoga = 0;

        // Seeds the data every test relies on. Swim is used 3 times (Ivanov twice, Petrova once),
        // Gym once and Sauna once, while Yoga and the third client have no uses. Returns false if
        // the database cannot be opened, and the caller then reports Db.Error().
        bool Open()
        {
            if (!Db.Open(Dm))
                return false;
            // Pins "now" so the export file name and the "Дата создания" line are predictable; the
            // form reads time only through this clock.
            Dm.SetClock([] { return Now(); });
            Rows = std::make_unique<TSalesFixture>(Dm);
            Ivanov = Rows->AddClient("Иванов", {}, "Пётр");
            Petrova = Rows->AddClient("Петрова", {}, "Анна");
            // The third client gets no variable; tests reach it as Petrova + 1 and Ivanov + 2,
            // which relies on ids being given out one after another.
            Rows->AddClient("Сидоров", {}, "Олег");
            Swim = Rows->AddService("Плавание", TMoney::FromKopecks(100));
            // Added with extra arguments that the tests treat as making the service inactive: it
            // still appears in the grid by name but not in the services box.
            Gym = Rows->AddService("Тренажёры", TMoney::FromKopecks(100), 0, false);
            Sauna = Rows->AddService("Баня", TMoney::FromKopecks(100));
            Yoga = Rows->AddService("Йога", TMoney::FromKopecks(100));
            // Marks Sauna deleted after it is created, so its uses still count while the grid
            // shows it with an empty name and the chart shows it by id.
            Dm.Sql().Exec({"UPDATE SERVICES SET IS_DELETED = 1 WHERE ID = :id_"}, {{"id_", Sauna}});
            // This visit at 23:30 on the last day of the month is the case that tests an end date
            // taken as a whole day.
            Visit(Ivanov, "2026-01-31T23:30:00", {Swim, Gym});
            Visit(Ivanov, "2026-02-01T08:00:00", {Swim});
            Visit(Petrova, "2026-01-10T10:00:00", {Swim, Sauna});
            return true;
        }
        // Writes one visit (ACTION_TYPE 1) and links each listed service to it; an empty list
        // leaves a visit with no uses.
        void Visit(int AClientId, const char *AInTime, const QList<int> &AServices)
        {
            const QDateTime in = QDateTime::fromString(QLatin1String(AInTime), Qt::ISODate);
            // The same :in_ value fills both IN_TIME and CREATED_TIME, and the returned id ties
            // the service rows to this visit.
            const int id = Dm.Sql().InsertReturningId(
                {"INSERT INTO CLIENT_ACTION (ID_CLIENT, ACTION_TYPE, IN_TIME, CREATED_TIME)",
                 " VALUES (:c_, 1, :in_, :in_) RETURNING ID"},
                {{"c_", AClientId}, {"in_", in}});
            for (int service : AServices)
                Dm.Sql().Exec(
                    {"INSERT INTO CLIENT_ACTION_SERVICE (ID_CLIENT, ID_SERVICE, ID_ACTION)",
                     " VALUES (:c_, :s_, :a_)"},
                    {{"c_", AClientId}, {"s_", service}, {"a_", id}});
        }
        // Builds and shows the form. The documents folder and the opener are set before show(), so
        // no export can reach the real documents folder or start a real application.
        void Show()
        {
            Form = std::make_unique<TFormReportService>(Dm, Messages);
            Form->SetDocumentsFolder(Documents.path());
            Form->SetOpener([this](const QString &AFileName) {
                Opened << AFileName;
                return OpenerWorks;
            });
            Form->show();
        }
        // Looks children up by object name; a wrong name returns null and the test then crashes
        // instead of failing cleanly.
        template<class T> T *Child(const char *AName) const
        {
            return Form->findChild<T *>(QLatin1String(AName));
        }
        // Flattens the model rows to "id:name:count" strings, which lets one QCOMPARE check order,
        // names and counts together; Row builds the expected strings in the same format.
        QStringList Shown() const
        {
            QStringList rows;
            for (const TService &s : Form->Model()->Rows())
                rows << QStringLiteral("%1:%2:%3").arg(s.Id).arg(s.Name).arg(s.CountUsed);
            return rows;
        }
        QString Row(int AServiceId, const QString &AName, int ACount) const
        {
            return QStringLiteral("%1:%2:%3").arg(AServiceId).arg(AName).arg(ACount);
        }
        // Finds the service by the id kept in Qt::UserRole rather than by row, since the box is
        // sorted by name; an id not in the box ticks nothing.
        void Tick(int AServiceId)
        {
            QStandardItemModel *services = Form->ServicesModel();
            for (int row = 0; row < services->rowCount(); ++row) {
                if (services->item(row)->data(Qt::UserRole).toInt() == AServiceId)
                    services->item(row)->setCheckState(Qt::Checked);
            }
        }
        void Click(const char *AButton)
        {
            QTest::mouseClick(Child<QPushButton>(AButton), Qt::LeftButton);
        }
        // Includes hidden files, so a leftover temporary or partial file would also make the list
        // non-empty.
        QStringList FilesInDocuments() const
        {
            return QDir(Documents.path()).entryList(QDir::Files | QDir::Hidden);
        }
    };

    // The cells of the first sheet of an .xlsx file, "C1" -> text, read from the XML inside.
    static QMap<QString, QString> ReadCells(const QString &AFileName, QString *AColumnC = nullptr,
                                            QStringList *AParts = nullptr)
    {
        // Returns an empty map when the file cannot be opened as a zip, so a missing workbook
        // shows up as a failed comparison.
        QMap<QString, QString> cells;
        int error = 0;
        zip_t *zip = zip_open(QFile::encodeName(AFileName).constData(), ZIP_RDONLY, &error);
        if (!zip)
            return cells;
        const auto read = [zip](const char *AName) {
            return TWorkbookCells::ZipMember(zip, AName);
        };
        // Collects every archive member name; the export test uses this to check whether a chart
        // part was written.
        if (AParts) {
            for (zip_int64_t i = 0; i < zip_get_num_entries(zip, 0); ++i)
                *AParts << QString::fromUtf8(zip_get_name(zip, i, 0));
        }
        // Shared strings are collected in document order, so index n of the list is the string a
        // cell of type "s" with value n refers to.
        QStringList strings;
        QXmlStreamReader shared(read("xl/sharedStrings.xml"));
        while (!shared.atEnd()) {
            if (shared.readNext() == QXmlStreamReader::StartElement && shared.name() == u"t")
                strings << shared.readElementText();
        }
        // ref and type are kept from the latest <c> element and used by the <v> that follows it; a
        // cell without <v> never gets into the map.
        QXmlStreamReader sheet(read("xl/worksheets/sheet1.xml"));
        QString ref, type;
        while (!sheet.atEnd()) {
            if (sheet.readNext() != QXmlStreamReader::StartElement)
                continue;
            // Only the <col> element starting at column 3 (C) is read, giving the width of the
            // service-name column.
            if (sheet.name() == u"col" && sheet.attributes().value("min") == u"3" && AColumnC)
                *AColumnC = sheet.attributes().value("width").toString();
            if (sheet.name() == u"c") {
                ref = sheet.attributes().value("r").toString();
                type = sheet.attributes().value("t").toString();
            }
            if (sheet.name() == u"v") {
                const QString value = sheet.readElementText();
                // Example: <c r="C6" t="s"><v>4</v></c> puts strings[4] under "C6", while a number
                // cell such as D6 keeps its text "3".
                cells[ref] = type == u"s" ? strings.value(value.toInt()) : value;
            }
        }
        // The zip is closed only on the path where it was opened; the early return above has
        // nothing to close.
        zip_close(zip);
        return cells;
    }

private slots:
    // With no filter the grid holds every use. Counts come out as Swim 3, Gym 1 and Sauna 1, and
    // Yoga, never used, has no row.
    void windowShowsAllUsesAndTheActiveServices()
    {
        TFixture f;
        QVERIFY2(f.Open(), qPrintable(f.Db.Error()));
        f.Show();
        QCOMPARE(f.Form->windowTitle(), QStringLiteral("Отчет о пользовании услугами"));
        QCOMPARE(f.Child<QGroupBox>("groupFilter")->title(), QStringLiteral(" Фильтрация "));
        QStringList labels;
        for (const char *name :
             {"labelDate", "labelDots", "labelService", "labelClientId", "labelClientName"})
            labels << f.Child<QLabel>(name)->text();
        QCOMPARE(labels, (QStringList{"Дата:", "...", "Услуга:", "ID клиента:", "ФИО клиента: "}));
        QCOMPARE(f.Child<QPushButton>("buttonFilter")->text(), QStringLiteral("Фильтр"));
        QCOMPARE(f.Child<QPushButton>("buttonAll")->text(), QStringLiteral("Все"));
        auto *exportButton = f.Child<QToolButton>("buttonExport");
        QVERIFY(exportButton->text().isEmpty()
                || exportButton->toolButtonStyle() == Qt::ToolButtonIconOnly);
        // The export button is expected to be an icon-only square.
        QCOMPARE(exportButton->width(), exportButton->height());

        auto *view = f.Child<TGridView>("gridUse");
        QStringList headers;
        for (int c = 0; c < f.Form->Model()->columnCount(); ++c)
            headers << f.Form->Model()->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(headers, (QStringList{"ID услуги", "Название", "Количество"}));
        // The tester watches the model for the rest of the test and fails it through QtTest on any
        // model contract violation.
        QAbstractItemModelTester tester(f.Form->Model(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);

        // Every use so far; the inactive service by its name, the deleted one without.
        QCOMPARE(f.Shown(), (QStringList{f.Row(f.Swim, "Плавание", 3), f.Row(f.Gym, "Тренажёры", 1),
                                         f.Row(f.Sauna, "", 1)}));
        // The first row is made current on opening and the "no data" text is hidden while there
        // are rows.
        QCOMPARE(view->currentIndex().row(), 0);
        QVERIFY(!view->IsEmptyTextShown());

        // The services box: the active services by name, none ticked, none current.
        auto *combo = f.Child<QComboBox>("comboServices");
        QStringList services;
        for (int row = 0; row < f.Form->ServicesModel()->rowCount(); ++row) {
            const QStandardItem *item = f.Form->ServicesModel()->item(row);
            services << item->text();
            QCOMPARE(item->checkState(), Qt::Unchecked);
        }
        // Only Yoga and Swim are listed, sorted by name: Gym is inactive and Sauna deleted.
        QCOMPARE(services, (QStringList{"Йога", "Плавание"}));
        QCOMPARE(combo->currentIndex(), -1);

        // The chart shows the same counts, with the deleted service by its ID.
        QChart *chart = f.Form->ChartView()->chart();
        QCOMPARE(chart->series().size(), 1);
        auto *series = qobject_cast<QHorizontalBarSeries *>(chart->series().first());
        QVERIFY(series);
        QBarSet *set = series->barSets().first();
        QCOMPARE(set->count(), 3);
        // From the bottom bar up: the grid's first row is the top bar.
        QCOMPARE((QList<qreal>{set->at(0), set->at(1), set->at(2)}), (QList<qreal>{1, 1, 3}));
    }

    // The chart's bars from the top down are the grid's rows in order, their labels the names
    // (shortened to the chart, whole in the bar's tool tip), after every change of the filter.
    void chartFollowsTheGrid()
    {
        TFixture f;
        QVERIFY2(f.Open(), qPrintable(f.Db.Error()));
        // The long name is there so at least one label must be shortened at a 1200-pixel window
        // width.
        const int longName = f.Rows->AddService(
            "Индивидуальная тренировка с персональным тренером по функциональному многоборью",
            TMoney::FromKopecks(100));
        f.Visit(f.Petrova, "2026-02-02T10:00:00", {longName});
        f.Show();
        // The size is set and the window waited on so the chart view has a real width before
        // ChartLabelWidth is computed from it.
        f.Form->resize(1200, 700);
        QVERIFY(QTest::qWaitForWindowExposed(f.Form.get()));
        // Returns the axis labels, the full names and the bar values, all reordered top-down so
        // they line up with the grid rows; any of them is empty when the chart has no axis or
        // series.
        const auto topDown = [&] {
            QChart *chart = f.Form->ChartView()->chart();
            const QList<QAbstractAxis *> axes = chart->axes(Qt::Vertical);
            auto *axis = axes.isEmpty() ? nullptr : qobject_cast<QBarCategoryAxis *>(axes.first());
            QStringList labels = axis ? axis->categories() : QStringList();
            std::reverse(labels.begin(), labels.end());
            QStringList names = f.Form->ChartNames();
            std::reverse(names.begin(), names.end());
            auto *series = chart->series().isEmpty()
                               ? nullptr
                               : qobject_cast<QHorizontalBarSeries *>(chart->series().first());
            QStringList bars;
            for (int i = 0; series && i < series->barSets().first()->count(); ++i)
                bars.prepend(QString::number(series->barSets().first()->at(i)));
            return std::tuple{labels, names, bars};
        };
        // Shows a deleted service, with its empty name, as "ID n", the form the chart is expected
        // to use for it.
        const auto gridRows = [&] {
            QStringList names, counts;
            for (const TService &s : f.Form->Model()->Rows()) {
                names << (s.Name.isEmpty() ? QStringLiteral("ID %1").arg(s.Id) : s.Name);
                counts << QString::number(s.CountUsed);
            }
            return std::pair{names, counts};
        };
        // Step 0 checks all four rows (Swim 3, Gym 1, Sauna 1, long name 1); it then filters to
        // Petrova, and step 1 checks her three rows, each with 1.
        for (int step = 0; step < 2; ++step) {
            const auto [labels, names, bars] = topDown();
            const auto [gridNames, gridCounts] = gridRows();
            QCOMPARE(names, gridNames);
            QCOMPARE(bars, gridCounts);
            QCOMPARE(labels.size(), names.size());
            // Uses a default axis's label font, which assumes the form leaves the chart's label
            // font unchanged.
            const QFontMetrics metrics(QBarCategoryAxis().labelsFont());
            const int room = TFormReportService::ChartLabelWidth(f.Form->ChartView()->width());
            for (int i = 0; i < labels.size(); ++i) {
                // A short name whole, a long one cut to the room with "…", none to "…" alone.
                QVERIFY2(metrics.horizontalAdvance(labels.at(i)) <= room, qPrintable(labels.at(i)));
                if (metrics.horizontalAdvance(names.at(i)) <= room)
                    QCOMPARE(labels.at(i), names.at(i));
                else
                    QVERIFY2(labels.at(i).endsWith(QChar(0x2026)) && labels.at(i).size() > 10,
                             qPrintable(labels.at(i)));
            }
            // The next round: one client's uses only.
            f.Child<QSpinBox>("spinClientId")->setValue(f.Petrova);
            f.Click("buttonFilter");
        }
        // The second loop round clicked "Фильтр" again with the same client, and the chart still
        // shows Petrova's three services.
        QCOMPARE(std::get<1>(topDown()).size(), 3);
    }

    // Expected labels come from the same font metrics and Qt::ElideRight, so the test holds
    // whatever the platform font is.
    void chartLabels_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<int>("width");
        QTest::addColumn<QStringList>("labels");
        const QString longName = QStringLiteral("Плавание в большом бассейне по абонементу");
        const QFontMetrics metrics(QBarCategoryAxis().labelsFont());
        const QString cut = metrics.elidedText(longName, Qt::ElideRight, 120);
        QTest::newRow("short names stay")
            << QStringList{"Йога", "Бокс"} << 120 << QStringList{"Йога", "Бокс"};
        QTest::newRow("a long name is cut") << QStringList{longName} << 120 << QStringList{cut};
        QTest::newRow("wide enough") << QStringList{longName} << 2000 << QStringList{longName};
        // Two names that elide to the same text must still be different categories; the second
        // gets an invisible zero-width space (U+200B) appended.
        QTest::newRow("alike once cut stay apart") << QStringList{longName, longName + " (утро)"}
                                                   << 120 << QStringList{cut, cut + QChar(0x200B)};
    }
    void chartLabels()
    {
        QFETCH(QStringList, names);
        QFETCH(int, width);
        QFETCH(QStringList, labels);
        const QFontMetrics metrics(QBarCategoryAxis().labelsFont());
        // ChartLabels is static, so this runs without a database or a window.
        QCOMPARE(TFormReportService::ChartLabels(names, metrics, width), labels);
    }

    // Applying dates, names, ticked services and a client id through "Фильтр", and clearing them
    // all with "Все".
    void filterAndAll()
    {
        TFixture f;
        QVERIFY2(f.Open(), qPrintable(f.Db.Error()));
        f.Show();
        auto *start = f.Child<TDateBox>("dateStart");
        auto *end = f.Child<TDateBox>("dateEnd");
        QVERIFY(start->IsEmpty());

        // The end day counts as a whole: the visit at 23:30 on 31 January is in.
        start->SetValue(QDate(2026, 1, 11));
        end->SetValue(QDate(2026, 1, 31));
        f.Click("buttonFilter");
        // Between the 11th and the 31st only Ivanov's late-night visit is in, giving Swim 1 and
        // Gym 1; Petrova's visit on the 10th falls before the start.
        QCOMPARE(f.Shown(),
                 (QStringList{f.Row(f.Swim, "Плавание", 1), f.Row(f.Gym, "Тренажёры", 1)}));
        // The kept filter stores the end day as the date itself; whole-day coverage is done by the
        // query, not by moving the date.
        QCOMPARE(f.Form->FilterSQL().EndDate, QDate(2026, 1, 31));

        // Boxes changed without "Фильтр" leave the kept filter alone.
        f.Child<QLineEdit>("editClientName")->setText("ПЕТРОВ");
        // RefreshTable reruns the kept filter, not the boxes, so the name typed above is ignored
        // and the two rows stay.
        f.Form->RefreshTable();
        QCOMPARE(f.Shown().size(), 2);

        // The name in another letter case, a ticked service, the client number.
        start->Clear();
        end->Clear();
        f.Tick(f.Swim);
        f.Click("buttonFilter");
        // "ПЕТРОВ" still in the name box matches Петрова regardless of case, and with only Swim
        // ticked her single swim remains.
        QCOMPARE(f.Shown(), (QStringList{f.Row(f.Swim, "Плавание", 1)}));
        f.Child<QLineEdit>("editClientName")->clear();
        f.Child<QSpinBox>("spinClientId")->setValue(f.Ivanov);
        f.Click("buttonFilter");
        // With the name cleared and Swim still ticked, Ivanov's two swims are counted across both
        // of his visits.
        QCOMPARE(f.Shown(), (QStringList{f.Row(f.Swim, "Плавание", 2)}));

        // A client without visits: nothing found.
        f.Child<QSpinBox>("spinClientId")->setValue(f.Ivanov + 2);
        // Ivanov + 2 is the third seeded client, who has no visits.
        f.Click("buttonFilter");
        QVERIFY(f.Shown().isEmpty());
        QVERIFY(f.Child<TGridView>("gridUse")->IsEmptyTextShown());
        QCOMPARE(f.Form->findChild<QLabel *>("labelEmptyText")->text(),
                 QStringLiteral("<Данные не найдены>"));
        // With no rows the chart has no series at all, not an empty one.
        QVERIFY(f.Form->ChartView()->chart()->series().isEmpty());

        // "Все" empties every box, the ticks too, and shows everything again.
        f.Click("buttonAll");
        // Three rows again: the filter is reset along with the boxes, not only the boxes.
        QCOMPARE(f.Shown().size(), 3);
        QCOMPARE(f.Child<QSpinBox>("spinClientId")->value(), 0);
        QVERIFY(f.Child<QLineEdit>("editClientName")->text().isEmpty());
        QVERIFY(end->IsEmpty());
        QVERIFY(f.Form->FilterSQL().ServiceIds.isEmpty());
        for (int row = 0; row < f.Form->ServicesModel()->rowCount(); ++row)
            QCOMPARE(f.Form->ServicesModel()->item(row)->checkState(), Qt::Unchecked);
        QCOMPARE(f.Child<QComboBox>("comboServices")->currentIndex(), -1);
        // None of the steps above is expected to raise a message.
        QVERIFY(f.Messages.Messages().isEmpty());
    }

    // Dates typed from the keyboard filter; Enter in any box filters as "Фильтр" does; a date
    // that cannot be read is refused with a message, for the filter and for the export.
    void typedDatesAndEnter()
    {
        TFixture f;
        QVERIFY2(f.Open(), qPrintable(f.Db.Error()));
        f.Show();
        auto *start = f.Child<TDateBox>("dateStart");
        auto *end = f.Child<TDateBox>("dateEnd");
        QCOMPARE(end->accessibleName(), QStringLiteral("..."));
        // Digits alone, without separators, must be read as day, month and year just as the dotted
        // form typed next is.
        QTest::keyClicks(start, "11012026");
        QTest::keyClicks(end, "31.01.2026");
        // Return in the end box applies the filter as the button would, filling the kept filter
        // from both boxes.
        QTest::keyClick(end, Qt::Key_Return);
        QCOMPARE(f.Form->FilterSQL().StartDate, QDate(2026, 1, 11));
        QCOMPARE(f.Form->FilterSQL().EndDate, QDate(2026, 1, 31));
        QCOMPARE(f.Shown().size(), 2);

        // Enter in the client number box and in the name box.
        f.Child<QSpinBox>("spinClientId")->setValue(f.Ivanov);
        QTest::keyClick(f.Child<QSpinBox>("spinClientId"), Qt::Key_Enter);
        QCOMPARE(f.Form->FilterSQL().ClientId, f.Ivanov);
        // The dates stay in force, so Ivanov's rows are those of his late-night visit.
        QCOMPARE(f.Shown(),
                 (QStringList{f.Row(f.Swim, "Плавание", 1), f.Row(f.Gym, "Тренажёры", 1)}));
        f.Child<QSpinBox>("spinClientId")->setValue(0);
        // Typed as key events, so the Return that follows goes to a box holding the text.
        TGuiInput::TypeText(f.Child<QLineEdit>("editClientName"), "Петр");
        QTest::keyClick(f.Child<QLineEdit>("editClientName"), Qt::Key_Return);
        QCOMPARE(f.Form->FilterSQL().ClientName, QStringLiteral("Петр"));
        QVERIFY(f.Messages.Messages().isEmpty());

        // 31 April: refused, the filter in force and the rows stay; no workbook either.
        const QStringList shown = f.Shown();
        // clear() comes from the editor widget and is not the same call as Clear() used elsewhere.
        end->clear();
        QTest::keyClicks(end, "31042026");
        f.Click("buttonFilter");
        // The date check runs before the filter is replaced, so the kept end date and the rows
        // stay as they were.
        QCOMPARE(f.Messages.Texts(), QStringList{"Дата указана неверно."});
        QCOMPARE(f.Form->FilterSQL().EndDate, QDate(2026, 1, 31));
        QCOMPARE(f.Shown(), shown);
        f.Messages.Clear();
        // Export runs the same date check and returns 0 without writing anything.
        QCOMPARE(f.Form->CreateExcelFile(), 0);
        QCOMPARE(f.Messages.Texts(), QStringList{"Дата указана неверно."});
        QVERIFY(f.FilesInDocuments().isEmpty());
    }

    // The click that opens the services list ticks nothing; a click inside it ticks; the closed
    // box says what is ticked.
    void servicesBoxTicksOnlyInsideTheList()
    {
        TFixture f;
        QVERIFY2(f.Open(), qPrintable(f.Db.Error()));
        f.Show();
        auto *combo = f.Child<QComboBox>("comboServices");
        QAbstractItemView *list = combo->view();
        // Only the press is sent here; the release is sent to the popup below, as it would land
        // there.
        QTest::mousePress(combo, Qt::LeftButton);
        QTRY_VERIFY(list->isVisible());
        // The release of the opening click lands on the item under the pointer.
        const QPoint first = list->visualRect(f.Form->ServicesModel()->index(0, 0)).center();
        // Item centres are taken after the popup is visible, when visualRect returns real
        // positions.
        const QPoint second = list->visualRect(f.Form->ServicesModel()->index(1, 0)).center();
        QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, first);
        QCOMPARE(f.Form->ServicesModel()->item(0)->checkState(), Qt::Unchecked);
        QVERIFY(combo->placeholderText().isEmpty());

        // A whole click inside the list ticks and leaves the list open.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, second);
        // The list stays open after a tick, so several services can be ticked in one visit to the
        // popup.
        QCOMPARE(f.Form->ServicesModel()->item(1)->checkState(), Qt::Checked);
        QVERIFY(list->isVisible());
        // After closing, no item is current; the placeholder text shows the ticked names instead.
        combo->hidePopup();
        QCOMPARE(combo->currentIndex(), -1);
        QCOMPARE(combo->placeholderText(), QStringLiteral("Плавание"));
        f.Click("buttonFilter");
        // The kept filter gets the ticked ids only when "Фильтр" is clicked.
        QCOMPARE(f.Form->FilterSQL().ServiceIds, QList<int>{f.Swim});

        // Two ticked: their names while they fit, else their number.
        f.Tick(f.Yoga);
        QCOMPARE(combo->placeholderText(), QStringLiteral("Йога, Плавание"));
        // The width fits only part of the two names, forcing the count form; QTRY_COMPARE waits
        // for the text to update after the resize.
        combo->setFixedWidth(combo->fontMetrics().horizontalAdvance("Йога, Плав"));
        QTRY_COMPARE(combo->placeholderText(), QStringLiteral("2 услуги"));
        f.Click("buttonAll");
        QVERIFY(combo->placeholderText().isEmpty());
    }

    // Russian noun forms by count: 1 and 21 take "услуга", 3 and 22 take "услуги", 5, 11 and 12
    // take "услуг".
    void servicesCountWords_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("text");
        QTest::newRow("1") << 1 << "1 услуга";
        QTest::newRow("3") << 3 << "3 услуги";
        QTest::newRow("5") << 5 << "5 услуг";
        QTest::newRow("11") << 11 << "11 услуг";
        QTest::newRow("12") << 12 << "12 услуг";
        QTest::newRow("21") << 21 << "21 услуга";
        QTest::newRow("22") << 22 << "22 услуги";
    }
    void servicesCountWords()
    {
        QFETCH(int, count);
        QFETCH(QString, text);
        QCOMPARE(TFormReportService::ServicesCount(count), text);
    }

    // Reversed dates are refused before anything is read or written: the rows shown and the
    // kept filter stay, and no workbook is made.
    void reversedPeriodRefused()
    {
        // A start date after the end date is refused by both filtering and export, each with the
        // same message.
        TFixture f;
        QVERIFY2(f.Open(), qPrintable(f.Db.Error()));
        f.Show();
        QCOMPARE(f.Shown().size(), 3);
        f.Child<TDateBox>("dateStart")->SetValue(QDate(2026, 12, 31));
        f.Child<TDateBox>("dateEnd")->SetValue(QDate(2026, 1, 1));
        const QString text
            = QStringLiteral("Начало периода позже его конца: выберите даты по порядку.");
        f.Click("buttonFilter");
        QCOMPARE(f.Messages.Texts(), QStringList{text});
        QCOMPARE(f.Shown().size(), 3);
        // The kept filter still has no start date, because the refused filter was never stored.
        QCOMPARE(f.Form->FilterSQL().StartDate, QDate());
        QCOMPARE(f.Form->CreateExcelFile(), 0);
        // The export shows the message a second time, once per refused attempt.
        QCOMPARE(f.Messages.Texts(), (QStringList{text, text}));
        QVERIFY(f.FilesInDocuments().isEmpty());
        QVERIFY(f.Opened.isEmpty());
    }

    void exportWritesTheCells_data()
    {
        QTest::addColumn<int>("clientKey"); // 0 all, 1 a client without visits
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("period");
        // Row 1 filters to the third client, who has no visits, so the grid is empty before
        // export.
        QTest::newRow("empty grid, open period")
            << 1 << ""
            << ""
            << "Отчетный период: с начала использования - по текущее время";
        QTest::newRow("three rows, period") << 0 << "2026-01-01"
                                            << "2026-01-31"
                                            << "Отчетный период: 01.01.2026 - 31.01.2026";
        QTest::newRow("three rows, start only") << 0 << "2025-12-01"
                                                << ""
                                                << "Отчетный период: 01.12.2025 - по текущее время";
    }
    void exportWritesTheCells()
    {
        QFETCH(int, clientKey);
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(QString, period);
        TFixture f;
        QVERIFY2(f.Open(), qPrintable(f.Db.Error()));
        f.Show();
        // The filter is applied before the dates are set, so the rows come from the kept filter
        // while the dates are only in the boxes.
        if (clientKey == 1) {
            f.Child<QSpinBox>("spinClientId")->setValue(f.Petrova + 1);
            f.Click("buttonFilter");
        }
        // The period line follows the boxes at export time, "Фильтр" or not.
        if (!start.isEmpty())
            f.Child<TDateBox>("dateStart")->SetValue(QDate::fromString(start, Qt::ISODate));
        // In the "three rows" cases the boxes hold January but "Фильтр" is never clicked, so the
        // workbook still lists all uses (Swim 3) under a January period line.
        if (!end.isEmpty())
            f.Child<TDateBox>("dateEnd")->SetValue(QDate::fromString(end, Qt::ISODate));

        // Export goes through the mouse click on the button, not by calling CreateExcelFile
        // directly.
        QTest::mouseClick(f.Child<QToolButton>("buttonExport"), Qt::LeftButton);
        QVERIFY(f.Messages.Messages().isEmpty());
        // The name is built from the fixed clock, with dashes in place of colons in the time.
        const QString file = QDir(f.Documents.path())
                                 .filePath("Отчет о пользовании услугами 2026-03-10 14-05-31.xlsx");
        QCOMPARE(f.FilesInDocuments(), QStringList{QFileInfo(file).fileName()});
        QCOMPARE(f.Opened, QStringList{file});
        QCOMPARE(f.Form->LastExportFile(), file);

        QString widthC;
        QStringList parts;
        const QMap<QString, QString> cells = ReadCells(file, &widthC, &parts);
        // Rows 1 to 3 hold the title, creation date and period; row 5 holds the column heads; data
        // starts at row 6.
        QMap<QString, QString> expected{{"C1", "Отчет о пользовании услугами"},
                                        {"C2", "Дата создания: 10.03.2026"},
                                        {"C3", period},
                                        {"A5", "№"},
                                        {"B5", "ID"},
                                        {"C5", "Название услуги"},
                                        {"D5", "Количество"}};
        // No data rows, so "Конец отчета" takes the first data row, 6.
        if (clientKey == 1) {
            // The rows are of one client: C4 says which.
            expected["C4"] = QStringLiteral("Клиент: Сидоров Олег (ID %1)").arg(f.Petrova + 1);
            expected["C6"] = "Конец отчета";
        } else {
            const QList<QStringList> rows{{QString::number(f.Swim), "Плавание", "3"},
                                          {QString::number(f.Gym), "Тренажёры", "1"},
                                          {QString::number(f.Sauna), "", "1"}};
            // Row n goes to sheet row n + 6 and is numbered n + 1; three rows take 6 to 8, so the
            // end line lands on 9.
            for (int n = 0; n < rows.size(); ++n) {
                const QString r = QString::number(n + 6);
                expected["A" + r] = QString::number(n + 1);
                expected["B" + r] = rows[n][0];
                // The deleted service's empty name leaves no C cell, since ReadCells only records
                // cells with a value.
                if (!rows[n][1].isEmpty())
                    expected["C" + r] = rows[n][1];
                expected["D" + r] = rows[n][2];
            }
            expected["C9"] = "Конец отчета";
        }
        QCOMPARE(cells, expected);
        // Only the start of the width is checked, since the writer may add decimals.
        QVERIFY2(widthC.startsWith("100"), qPrintable(widthC));
        // The chart sits beside the table, from column F on, only when there are rows.
        QCOMPARE(parts.contains("xl/charts/chart1.xml"), clientKey == 0);
    }

    // Ctrl+E exports as the button does, wherever the cursor is in the window.
    void shortcutExports_data()
    {
        // Each row names a widget to hold focus when Ctrl+E is pressed; the grid is included as
        // well as the input boxes.
        QTest::addColumn<QString>("box");
        QTest::newRow("date") << "dateStart";
        QTest::newRow("client name") << "editClientName";
        QTest::newRow("client number") << "spinClientId";
        QTest::newRow("grid") << "gridUse";
    }
    void shortcutExports()
    {
        QFETCH(QString, box);
        TFixture f;
        QVERIFY2(f.Open(), qPrintable(f.Db.Error()));
        f.Show();
        QVERIFY(QTest::qWaitForWindowExposed(f.Form.get()));
        auto *target = f.Form->findChild<QWidget *>(box);
        QVERIFY(target);
        // Without an active window the shortcut has no window to fire in, and setFocus may not
        // take effect.
        QApplication::setActiveWindow(f.Form.get());
        target->setFocus();
        QTRY_VERIFY(target->hasFocus());
        // The key goes to whatever holds focus, as a typed key would.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_E, Qt::ControlModifier);
        // Exactly one opened file shows the shortcut fired once.
        QCOMPARE(f.Opened.size(), 1);
        QCOMPARE(f.Opened.first(), f.Form->LastExportFile());
        QVERIFY(f.Messages.Messages().isEmpty());
    }

    // Three export outcomes other than a plain success: a folder that has to be made, a folder
    // that cannot be written, and an opener that fails, plus a name clash within one second.
    void exportFailures()
    {
        TFixture f;
        QVERIFY2(f.Open(), qPrintable(f.Db.Error()));
        f.Show();
        const QString failed = QStringLiteral("При создании документа Excel возникла ошибка!");

        // No documents folder: it is made, and the operator told where the report went.
        const QString missing = QDir(f.Documents.path()).filePath("нет такой папки");
        f.Form->SetDocumentsFolder(missing);
        // A return of 1 means the workbook was written and opened; the other cases in this test
        // return 0.
        QCOMPARE(f.Form->CreateExcelFile(), 1);
        const QString made = f.Form->LastExportFile();
        QCOMPARE(QFileInfo(made).absolutePath(), missing);
        // The message gives the folder, then the file on its own line.
        QCOMPARE(f.Messages.Texts(),
                 QStringList{"Папка " + missing + " не найдена и создана.\nОтчет сохранен в файл\n"
                             + made});
        QCOMPARE(f.Messages.Messages().first().Kind, QStringLiteral("information"));
        QCOMPARE(f.Opened, QStringList{made});
        // Removing the made folder keeps the next checks' file counts to the temporary folder's
        // own contents.
        QVERIFY(QDir(missing).removeRecursively());
        f.Opened.clear();

        // A folder that cannot be written: the first line, then the file and the cause.
        {
            // Write permission is removed for this scope only; when that cannot be done, IsValid
            // is false and the case is skipped.
            const TReadOnlyFolder readOnly(f.Documents.path());
            if (readOnly.IsValid()) {
                f.Messages.Clear();
                f.Form->SetDocumentsFolder(f.Documents.path());
                QCOMPARE(f.Form->CreateExcelFile(), 0);
                const QStringList texts = f.Messages.Texts();
                QCOMPARE(texts.size(), 1);
                // The message starts with the general error line, then the target file path and
                // the cause.
                QVERIFY2(texts.first().startsWith(failed + "\nФайл " + f.Documents.path() + "/"),
                         qPrintable(texts.first()));
                QVERIFY2(texts.first().endsWith(".xlsx не записан: нет прав на запись"),
                         qPrintable(texts.first()));
                QCOMPARE(f.Messages.Messages().first().Kind, QStringLiteral("warning"));
                QVERIFY(f.Opened.isEmpty());
                QVERIFY(f.FilesInDocuments().isEmpty());
            }
        }

        // No application to open the workbook: it is kept, and the warning says where.
        f.Messages.Clear();
        f.Form->SetDocumentsFolder(f.Documents.path());
        f.OpenerWorks = false;
        // The workbook is written, but the failing opener makes the result 0.
        QCOMPARE(f.Form->CreateExcelFile(), 0);
        QCOMPARE(f.FilesInDocuments().size(), 1);
        const QString kept = f.Form->LastExportFile();
        QVERIFY(QFileInfo::exists(kept));
        // This message uses native separators, unlike the folder message above.
        QCOMPARE(f.Messages.Texts(),
                 QStringList{"Отчет сохранен в файл\n" + QDir::toNativeSeparators(kept)
                             + "\nно открыть его не удалось."});

        // A second export in the same second gets a name of its own.
        f.OpenerWorks = true;
        f.Messages.Clear();
        // Same clock, same second: the first name is taken, so the new file gets " (2)" before the
        // extension.
        QCOMPARE(f.Form->CreateExcelFile(), 1);
        QCOMPARE(f.FilesInDocuments().size(), 2);
        QVERIFY(f.Form->LastExportFile().endsWith(" (2).xlsx"));
    }

    // A workbook that cannot be written leaves nothing behind, not even its partial file.
    void writeFailureLeavesNoFile()
    {
        // Writes straight through TServiceUseWorkbook, with no form or database: one row and a
        // fixed "today".
        QTemporaryDir dir;
        TServiceUseReport report;
        report.Today = QDate(2026, 3, 10);
        TService row;
        row.Id = 1;
        row.Name = "Плавание";
        row.CountUsed = 2;
        report.Rows = {row};
        QString error;
        const QString missing = QDir(dir.path()).filePath("нет/отчет.xlsx");
        // The parent folder "нет" does not exist, so the write must fail and report why in error.
        QVERIFY(!TServiceUseWorkbook::Write(missing, report, &error));
        QVERIFY(!error.isEmpty());
        // The listing must be empty, so no temporary or partial file is left behind after the
        // failure.
        QVERIFY(QDir(dir.path())
                    .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)
                    .isEmpty());
        // An existing file is never overwritten.
        const QString existing = QDir(dir.path()).filePath("отчет.xlsx");
        QFile file(existing);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("x");
        file.close();
        // Write refuses to overwrite an existing file, so the one-byte file keeps its size.
        QVERIFY(!TServiceUseWorkbook::Write(existing, report, &error));
        QCOMPARE(QFileInfo(existing).size(), 1);
    }

    // "tarvelion-db report": the same workbook from the command line, or a clear refusal.
    void commandLineReport_data()
    {
        QTest::addColumn<QString>("database"); // "db": the fixture's
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("error");
        // Success case: Ivanov's visits within January, by client number 1.
        QTest::newRow("a client's January")
            << "db" << QStringList{"--from", "2026-01-01", "--to", "2026-01-31", "--client", "1"}
            << 0 << "";
        QTest::newRow("bad date") << "db" << QStringList{"--from", "2026-02-30"} << 2
                                  << "неверная дата";
        QTest::newRow("no client number")
            << "db" << QStringList{"--client", "x"} << 2 << "--client N";
        // A missing database file exits with 1, while bad arguments exit with 2.
        QTest::newRow("missing database") << "нет.fdb" << QStringList{} << 1 << "не найден";
        QTest::newRow("reversed dates")
            << "db" << QStringList{"--from", "2026-12-31", "--to", "2026-01-01"} << 2
            << "дата --from позже даты --to";
    }
    // Runs the command-line tool as a separate process against the fixture's database file, with
    // an existing three-byte file as the --xlsx target.
    void commandLineReport()
    {
        QFETCH(QString, database);
        QFETCH(QStringList, options);
        QFETCH(int, exitCode);
        QFETCH(QString, error);
        TFixture f;
        QVERIFY2(f.Open(), qPrintable(f.Db.Error()));
        // The "--client 1" argument above assumes the first seeded client got id 1.
        QCOMPARE(f.Ivanov, 1);
        // The embedded engine lets one process at a time have the file.
        f.Dm.CloseDatabase();
        // The target already holds "old" (3 bytes); a refused run must leave it as is, a
        // successful one must replace it.
        const QString xlsx = QDir(f.Documents.path()).filePath("отчет.xlsx");
        {
            QFile old(xlsx);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("old");
        }
        // A missing database is looked for inside the documents folder, where no such file exists.
        const QString path
            = database == "db" ? f.Db.Path() : QDir(f.Documents.path()).filePath(database);
        QProcess tool;
        // The tool's executable path comes from a build macro; the database path comes first, then
        // options, then --xlsx.
        tool.start(QStringLiteral(TARVELION_DB_TOOL),
                   QStringList{"report", path} + options + QStringList{"--xlsx", xlsx});
        // The wait is capped at 60 seconds, so a hung tool fails the test instead of blocking it.
        QVERIFY(tool.waitForFinished(60000));
        const QString errors = QString::fromUtf8(tool.readAllStandardError());
        QCOMPARE(tool.exitCode(), exitCode);
        if (exitCode != 0) {
            QVERIFY2(errors.contains(error), qPrintable(errors));
            // Size 3 is the "old" content, left untouched by the refusal.
            QCOMPARE(QFileInfo(xlsx).size(), 3);
            return;
        }
        // The old file is replaced by the complete workbook.
        const QMap<QString, QString> cells = ReadCells(xlsx);
        // Ivanov's January holds only his late-night visit, so the rows are Swim 1 and Gym 1 and
        // the end line falls on row 8.
        QCOMPARE(cells.value("C3"), QStringLiteral("Отчетный период: 01.01.2026 - 31.01.2026"));
        QCOMPARE(cells.value("C4"), QStringLiteral("Клиент: Иванов Пётр (ID 1)"));
        QCOMPARE(cells.value("C6"), QStringLiteral("Плавание"));
        QCOMPARE(cells.value("D6"), QStringLiteral("1"));
        QCOMPARE(cells.value("C7"), QStringLiteral("Тренажёры"));
        QCOMPARE(cells.value("C8"), QStringLiteral("Конец отчета"));
        // The tool does not use the fixture's fixed clock, so the creation date is today's.
        QCOMPARE(cells.value("C2"),
                 "Дата создания: " + QDate::currentDate().toString("dd.MM.yyyy"));
    }
};

// Runs the test class with the project's own main, expected to set up the application the widgets
// need.
TARVELION_TEST_MAIN(TestFormReportService)
#include "TestFormReportService.moc"
