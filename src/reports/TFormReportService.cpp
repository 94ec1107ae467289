#include "TFormReportService.h"

#include "ui_TFormReportService.h"

#include "TColumnFit.h"
#include "TDModule.h"
#include "TDateBox.h"
#include "TDisplayFormat.h"
#include "TEnterApplies.h"
#include "TFilePlacement.h"
#include "TGridView.h"
#include "TMessageService.h"
#include "TServiceUseTableModel.h"
#include "TServiceUseWorkbook.h"
#include "TWindowShortcut.h"

#include <QAbstractItemView>
#include <QAction>
#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QCursor>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QHorizontalBarSeries>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QStandardPaths>
#include <QStyleOptionComboBox>
#include <QToolTip>
#include <QUrl>
#include <QValueAxis>

namespace {

constexpr int ServiceIdRole = Qt::UserRole;

// The least width of the chart's names, in pixels.
constexpr int MinChartLabelWidth = 120;

// The least widths of the grid's columns ("ID" and the service's name).
const QList<int> ColumnWidths{90, 320};

const QString ExportFailedText = QStringLiteral("При создании документа Excel возникла ошибка!");
const QString ReversedPeriodText
    = QStringLiteral("Начало периода позже его конца: выберите даты по порядку.");

} // namespace

QString TFormReportService::ServicesCount(int ACount)
{
    const int last = ACount % 10;
    const int lastTwo = ACount % 100;
    const char *word = "услуг";
    if (last == 1 && lastTwo != 11)
        word = "услуга";
    else if (last >= 2 && last <= 4 && (lastTwo < 12 || lastTwo > 14))
        word = "услуги";
    return QStringLiteral("%1 %2").arg(ACount).arg(QString::fromUtf8(word));
}

TFormReportService::TFormReportService(TDModule &ADModule, TMessageService &AMessages,
                                       QWidget *AParent)
    : QWidget(AParent)
    , ui(std::make_unique<Ui::TFormReportService>())
    , FDModule(ADModule)
    , FMessages(AMessages)
    , FModel(new TServiceUseTableModel(this))
    , FServices(new QStandardItemModel(this))
    , FDocumentsFolder(DefaultDocumentsFolder())
    , FOpener([](const QString &AFileName) {
        return QDesktopServices::openUrl(QUrl::fromLocalFile(AFileName));
    })
{
    ui->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);

    // The services box: a drop-down list with a check box per service; a click on an item ticks
    // or clears it and leaves the list open. The closed box says what is ticked.
    ui->comboServices->setModel(FServices);
    // A name too long for the open list loses its end, never its middle.
    ui->comboServices->view()->setTextElideMode(Qt::ElideRight);
    ui->comboServices->view()->viewport()->installEventFilter(this);
    ui->comboServices->installEventFilter(this);
    connect(FServices, &QStandardItemModel::itemChanged, this,
            &TFormReportService::UpdateServicesText);
    // Enter on an item ticks or clears it too.
    connect(ui->comboServices, &QComboBox::activated, this, [this](int ARow) {
        if (QStandardItem *item = FServices->item(ARow))
            item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
        ui->comboServices->setCurrentIndex(-1);
    });

    TGridView *view = ui->gridUse;
    view->setModel(FModel);
    view->setSortingEnabled(false);
    view->header()->resizeSection(TServiceUseTableModel::ColId, ColumnWidths.at(0));
    view->header()->resizeSection(TServiceUseTableModel::ColName, ColumnWidths.at(1));

    auto *chart = new QChart();
    chart->setTitle(tr("Количество использований"));
    chart->legend()->hide();
    FChartView = new QChartView(chart, ui->splitterUse);
    FChartView->setObjectName(QStringLiteral("chartUse"));
    FChartView->setRenderHint(QPainter::Antialiasing);
    FChartView->setMinimumWidth(320);
    ui->splitterUse->addWidget(FChartView);
    // The grid and the chart share the width equally.
    ui->splitterUse->setStretchFactor(0, 1);
    ui->splitterUse->setStretchFactor(1, 1);
    ui->splitterUse->setSizes({1000, 1000});
    // The names on the chart are shortened to its width.
    FChartView->installEventFilter(this);

    connect(ui->buttonFilter, &QPushButton::clicked, this, &TFormReportService::ApplyFilter);
    connect(ui->buttonAll, &QPushButton::clicked, this, &TFormReportService::ClearFilter);
    connect(ui->buttonExport, &QToolButton::clicked, this, [this] { CreateExcelFile(); });
    // Ctrl+E exports as the lists' "Экспорт в Excel" does, wherever the cursor is.
    auto *exportAction = new QAction(tr("Экспорт в Excel"), this);
    exportAction->setObjectName(QStringLiteral("actionExport"));
    exportAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    exportAction->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(exportAction);
    TWindowShortcut::Claim(this, exportAction);
    connect(exportAction, &QAction::triggered, this, [this] { CreateExcelFile(); });
    // Enter in a box of the filter group filters as "Фильтр" does.
    TEnterApplies::Install(ui->groupFilter, [this] { ApplyFilter(); });
}

TFormReportService::~TFormReportService() = default;

QString TFormReportService::DefaultDocumentsFolder()
{
    const QString setting = qEnvironmentVariable("TARVELION_REPORTS_FOLDER");
    if (!setting.isEmpty())
        return setting;
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

void TFormReportService::showEvent(QShowEvent *AEvent)
{
    QWidget::showEvent(AEvent);
    if (FShown)
        return;
    FShown = true;
    TDisplayFormat::NameFieldsByLabels(this);
    FFilterSQL = {};
    ClearBoxes();
    FillServices();
    RefreshTable();
}

bool TFormReportService::eventFilter(QObject *AWatched, QEvent *AEvent)
{
    // The names that fit the box depend on its width.
    if (AWatched == ui->comboServices && AEvent->type() == QEvent::Resize)
        UpdateServicesText();
    if (AWatched == FChartView && AEvent->type() == QEvent::Resize)
        UpdateChartLabels();
    QAbstractItemView *list = ui->comboServices->view();
    if (AWatched == list->viewport() && AEvent->type() == QEvent::MouseButtonPress) {
        FPressedService = list->indexAt(static_cast<QMouseEvent *>(AEvent)->position().toPoint());
    } else if (AWatched == list->viewport() && AEvent->type() == QEvent::MouseButtonRelease) {
        // Only a click made inside the open list ticks: the release of the click that opened
        // the list lands on the item under the pointer too, and must tick nothing.
        const QPersistentModelIndex pressed = FPressedService;
        FPressedService = QPersistentModelIndex();
        const QModelIndex index
            = list->indexAt(static_cast<QMouseEvent *>(AEvent)->position().toPoint());
        QStandardItem *item = FServices->itemFromIndex(index);
        if (!item)
            return QWidget::eventFilter(AWatched, AEvent);
        if (pressed.isValid() && pressed == index)
            item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
        return true;
    }
    return QWidget::eventFilter(AWatched, AEvent);
}

void TFormReportService::ClearBoxes()
{
    ui->dateStart->Clear();
    ui->dateEnd->Clear();
    ui->editClientName->clear();
    ui->spinClientId->setValue(0);
}

void TFormReportService::FillServices()
{
    FServices->clear();
    TServiceList services;
    if (!FMessages.Guard([&] { services = FDModule.GetServiceList(true); }))
        return;
    for (const TService &service : services) {
        auto *item = new QStandardItem(service.Name);
        item->setData(service.Id, ServiceIdRole);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
        FServices->appendRow(item);
    }
    ui->comboServices->setCurrentIndex(-1);
    // The open list is as wide as its longest name, up to half the screen.
    QAbstractItemView *list = ui->comboServices->view();
    const int screen = ui->comboServices->screen()->availableGeometry().width();
    list->setMinimumWidth(std::min(list->sizeHintForColumn(0)
                                       + list->verticalScrollBar()->sizeHint().width()
                                       + 2 * list->frameWidth(),
                                   screen / 2));
    UpdateServicesText();
}

QString TFormReportService::ServicesText() const
{
    QStringList names;
    for (int row = 0; row < FServices->rowCount(); ++row) {
        const QStandardItem *item = FServices->item(row);
        if (item->checkState() == Qt::Checked)
            names << item->text();
    }
    if (names.size() <= 1)
        return names.join(QString());
    // The names while they fit the closed box, else their number.
    const QString joined = names.join(QStringLiteral(", "));
    const QComboBox *box = ui->comboServices;
    QStyleOptionComboBox option;
    option.initFrom(box);
    const int room
        = box->style()
              ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, box)
              .width();
    return box->fontMetrics().horizontalAdvance(joined) <= room ? joined
                                                                : ServicesCount(int(names.size()));
}

void TFormReportService::UpdateServicesText()
{
    ui->comboServices->setPlaceholderText(ServicesText());
    ui->comboServices->setToolTip(ServicesText());
}

QList<int> TFormReportService::CheckedServiceIds() const
{
    QList<int> ids;
    for (int row = 0; row < FServices->rowCount(); ++row) {
        const QStandardItem *item = FServices->item(row);
        if (item->checkState() == Qt::Checked)
            ids << item->data(ServiceIdRole).toInt();
    }
    return ids;
}

bool TFormReportService::PeriodInOrder()
{
    const QDate start = ui->dateStart->Value();
    const QDate end = ui->dateEnd->Value();
    if (start.isValid() && end.isValid() && start > end) {
        FMessages.Warning(ReversedPeriodText);
        return false;
    }
    return true;
}

void TFormReportService::ApplyFilter()
{
    // A reversed period would find nothing and look like a period without visits.
    if (!TDateBox::CheckReadable({ui->dateStart, ui->dateEnd}, FMessages) || !PeriodInOrder())
        return;
    FFilterSQL = {};
    FFilterSQL.ClientId = ui->spinClientId->value();
    FFilterSQL.ClientName = ui->editClientName->text();
    FFilterSQL.StartDate = ui->dateStart->Value();
    FFilterSQL.EndDate = ui->dateEnd->Value();
    FFilterSQL.ServiceIds = CheckedServiceIds();
    RefreshTable();
}

void TFormReportService::ClearFilter()
{
    FFilterSQL = {};
    ClearBoxes();
    // The ticks filter too, so "Все" clears them with the other boxes.
    for (int row = 0; row < FServices->rowCount(); ++row)
        FServices->item(row)->setCheckState(Qt::Unchecked);
    ui->comboServices->setCurrentIndex(-1);
    RefreshTable();
}

void TFormReportService::RefreshTable()
{
    TServiceList rows;
    // Read before the grid is touched, so a failed read leaves the rows shown.
    if (!FMessages.Guard([&] { rows = FDModule.GetServiceUse(FFilterSQL); }))
        return;
    FModel->SetRows(rows);
    if (!FColumnsFitted) {
        FColumnsFitted = true;
        FitColumnsOnOpen(ui->gridUse, ColumnWidths);
    }
    UpdateChart();
    if (FModel->rowCount() > 0)
        ui->gridUse->setCurrentIndex(FModel->index(0, 0));
}

void TFormReportService::UpdateChart()
{
    QChart *chart = FChartView->chart();
    chart->removeAllSeries();
    // A removed axis is no longer the chart's: it is deleted here, or every refresh would leave
    // its axes behind.
    for (QAbstractAxis *axis : chart->axes()) {
        chart->removeAxis(axis);
        delete axis;
    }
    if (FModel->rowCount() == 0)
        return;

    // A bar chart counts its categories from the bottom up; the bars are given in the grid's
    // order from its last row, so the first row is on top. (A reversed axis turns the labels
    // but not the bars.)
    QStringList names;
    QList<int> counts;
    int maximum = 0;
    for (const TService &row : FModel->Rows()) {
        names.prepend(row.Name.isEmpty() ? QStringLiteral("ID %1").arg(row.Id) : row.Name);
        counts.prepend(row.CountUsed);
        maximum = std::max(maximum, row.CountUsed);
    }
    FChartNames = names;
    auto *set = new QBarSet(tr("Количество"));
    for (const int count : counts)
        *set << count;
    auto *series = new QHorizontalBarSeries();
    series->append(set);
    chart->addSeries(series);
    // The whole name and the count of the bar under the pointer, as the label may be cut.
    connect(series, &QHorizontalBarSeries::hovered, this,
            [this, set](bool AStatus, int AIndex, QBarSet *ASet) {
                if (!AStatus || ASet != set || AIndex < 0 || AIndex >= FChartNames.size()) {
                    QToolTip::hideText();
                    return;
                }
                QToolTip::showText(
                    QCursor::pos(),
                    QStringLiteral("%1: %2").arg(FChartNames.at(AIndex)).arg(set->at(AIndex)),
                    FChartView);
            });
    auto *categories = new QBarCategoryAxis();
    categories->append(ChartLabels(names, QFontMetrics(categories->labelsFont()),
                                   ChartLabelWidth(FChartView->width())));
    chart->addAxis(categories, Qt::AlignLeft);
    series->attachAxis(categories);
    auto *values = new QValueAxis();
    values->setRange(0, maximum);
    values->setLabelFormat(QStringLiteral("%d"));
    chart->addAxis(values, Qt::AlignBottom);
    series->attachAxis(values);
    values->applyNiceNumbers();
}

int TFormReportService::ChartLabelWidth(int AChartWidth)
{
    // The names take up to two fifths of the chart; the bars keep the rest.
    return std::max(MinChartLabelWidth, AChartWidth * 2 / 5);
}

QStringList TFormReportService::ChartLabels(const QStringList &ANames, const QFontMetrics &AMetrics,
                                            int AWidth)
{
    QStringList labels;
    for (const QString &name : ANames) {
        QString label = AMetrics.elidedText(name, Qt::ElideRight, AWidth);
        // The axis keeps one label per text: names that read alike once shortened stay apart
        // by invisible marks.
        while (labels.contains(label))
            label += QChar(0x200B);
        labels << label;
    }
    return labels;
}

void TFormReportService::UpdateChartLabels()
{
    QChart *chart = FChartView->chart();
    const QList<QAbstractAxis *> axes = chart->axes(Qt::Vertical);
    auto *categories = axes.isEmpty() ? nullptr : qobject_cast<QBarCategoryAxis *>(axes.first());
    if (!categories)
        return;
    const QStringList labels = ChartLabels(FChartNames, QFontMetrics(categories->labelsFont()),
                                           ChartLabelWidth(FChartView->width()));
    if (labels != categories->categories())
        categories->setCategories(labels);
}

QString TFormReportService::NewExportFileName(const QString &AFolder) const
{
    const QDir dir(AFolder);
    const QString stem = QStringLiteral("Отчет о пользовании услугами ")
                         + FDModule.Now().toString(QStringLiteral("yyyy-MM-dd HH-mm-ss"));
    QString name = dir.filePath(stem + QStringLiteral(".xlsx"));
    for (int n = 2; QFileInfo::exists(name) || QFileInfo::exists(name + QStringLiteral(".part"));
         ++n)
        name = dir.filePath(QStringLiteral("%1 (%2).xlsx").arg(stem).arg(n));
    return name;
}

int TFormReportService::CreateExcelFile()
{
    if (!TDateBox::CheckReadable({ui->dateStart, ui->dateEnd}, FMessages) || !PeriodInOrder())
        return 0;
    TServiceUseReport report;
    report.Today = FDModule.Now().date();
    // The period as the boxes stand now, even when "Фильтр" was not pressed after a change.
    report.StartDate = ui->dateStart->Value();
    report.EndDate = ui->dateEnd->Value();
    // The client of the rows, as the filter in force narrowed them.
    QString clientName;
    if (FFilterSQL.ClientId != 0) {
        TClient client;
        if (FMessages.Guard([&] { client = FDModule.GetClientById(FFilterSQL.ClientId); }))
            clientName = QStringList{client.LastName, client.FirstName, client.MiddleName}
                             .join(QLatin1Char(' '))
                             .simplified();
    }
    report.ClientText
        = TServiceUseWorkbook::ClientText(FFilterSQL.ClientId, clientName, FFilterSQL.ClientName);
    report.Rows = FModel->Rows();

    // A missing documents folder is made, or the home folder takes its place.
    QString note;
    const QString folder = TFilePlacement::OutputFolder(FDocumentsFolder, &note);
    if (folder.isEmpty()) {
        FMessages.Warning(ExportFailedText + QLatin1Char('\n') + note);
        return 0;
    }
    const QString fileName = NewExportFileName(folder);
    QString error;
    if (!TServiceUseWorkbook::Write(fileName, report, &error, false, FDModule.FullDBFileName())) {
        FMessages.Warning(ExportFailedText + QLatin1Char('\n') + error);
        return 0;
    }
    FLastExportFile = fileName;
    const QString lead = note.isEmpty() ? QString() : note + QLatin1Char('\n');
    const QString where = tr("Отчет сохранен в файл\n%1").arg(QDir::toNativeSeparators(fileName));
    // The workbook stays where it was written even when no application opens it.
    if (!FOpener || !FOpener(fileName)) {
        FMessages.Warning(lead + where + tr("\nно открыть его не удалось."));
        return 0;
    }
    if (!note.isEmpty())
        FMessages.Information(lead + where);
    return 1;
}
