#include "TFormReportService.h"

#include "ui_TFormReportService.h"

#include "TColumnFit.h"
#include "TDModule.h"
#include "TDisplayFormat.h"
#include "TGridView.h"
#include "TMessageService.h"
#include "TServiceUseTableModel.h"
#include "TServiceUseWorkbook.h"

#include <QAbstractItemView>
#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QHorizontalBarSeries>
#include <QMouseEvent>
#include <QStandardItemModel>
#include <QStandardPaths>
#include <QUrl>
#include <QValueAxis>

namespace {

const QDate EmptyBoxDate(1900, 1, 1);
constexpr int ServiceIdRole = Qt::UserRole;

// The least widths of the grid's columns ("ID" and the service's name).
const QList<int> ColumnWidths{90, 320};

const QString ExportFailedText = QStringLiteral("При создании документа Excel возникла ошибка!");
const QString ReversedPeriodText
    = QStringLiteral("Начало периода позже его конца: выберите даты по порядку.");

} // namespace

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

    // An empty date box holds the earliest date and shows no text.
    for (QDateEdit *box : {ui->dateStart, ui->dateEnd}) {
        box->setMinimumDate(EmptyBoxDate);
        box->setSpecialValueText(QStringLiteral(" "));
        ClearBox(box);
    }

    // The services box: a drop-down list with a check box per service; a click ticks or
    // clears an item and leaves the list open.
    ui->comboServices->setModel(FServices);
    ui->comboServices->view()->viewport()->installEventFilter(this);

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

    connect(ui->buttonFilter, &QPushButton::clicked, this, &TFormReportService::ApplyFilter);
    connect(ui->buttonAll, &QPushButton::clicked, this, &TFormReportService::ClearFilter);
    connect(ui->buttonExport, &QToolButton::clicked, this, [this] { CreateExcelFile(); });
}

TFormReportService::~TFormReportService() = default;

QString TFormReportService::DefaultDocumentsFolder()
{
    const QString setting = qEnvironmentVariable("TARVELION_REPORTS_FOLDER");
    if (!setting.isEmpty())
        return setting;
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

QDate TFormReportService::BoxDate(const QDateEdit *ABox)
{
    const QDate date = ABox->date();
    return date <= ABox->minimumDate() ? QDate() : date;
}

void TFormReportService::ClearBox(QDateEdit *ABox)
{
    ABox->setDate(ABox->minimumDate());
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
    if (AWatched == ui->comboServices->view()->viewport()
        && AEvent->type() == QEvent::MouseButtonRelease) {
        const auto *mouse = static_cast<QMouseEvent *>(AEvent);
        const QModelIndex index = ui->comboServices->view()->indexAt(mouse->position().toPoint());
        if (QStandardItem *item = FServices->itemFromIndex(index)) {
            item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
            return true;
        }
    }
    return QWidget::eventFilter(AWatched, AEvent);
}

void TFormReportService::ClearBoxes()
{
    ClearBox(ui->dateStart);
    ClearBox(ui->dateEnd);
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
    const QDate start = BoxDate(ui->dateStart);
    const QDate end = BoxDate(ui->dateEnd);
    if (start.isValid() && end.isValid() && start > end) {
        FMessages.Warning(ReversedPeriodText);
        return false;
    }
    return true;
}

void TFormReportService::ApplyFilter()
{
    // A reversed period would find nothing and look like a period without visits.
    if (!PeriodInOrder())
        return;
    FFilterSQL = {};
    FFilterSQL.ClientId = ui->spinClientId->value();
    FFilterSQL.ClientName = ui->editClientName->text();
    FFilterSQL.StartDate = BoxDate(ui->dateStart);
    FFilterSQL.EndDate = BoxDate(ui->dateEnd);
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
    for (QAbstractAxis *axis : chart->axes())
        chart->removeAxis(axis);
    if (FModel->rowCount() == 0)
        return;

    auto *set = new QBarSet(tr("Количество"));
    QStringList categories;
    int maximum = 0;
    for (const TService &row : FModel->Rows()) {
        *set << row.CountUsed;
        categories << (row.Name.isEmpty() ? QStringLiteral("ID %1").arg(row.Id) : row.Name);
        maximum = std::max(maximum, row.CountUsed);
    }
    auto *series = new QHorizontalBarSeries();
    series->append(set);
    chart->addSeries(series);
    auto *names = new QBarCategoryAxis();
    names->append(categories);
    // The first row of the grid on top.
    names->setReverse(true);
    chart->addAxis(names, Qt::AlignLeft);
    series->attachAxis(names);
    auto *counts = new QValueAxis();
    counts->setRange(0, maximum);
    counts->setLabelFormat(QStringLiteral("%d"));
    chart->addAxis(counts, Qt::AlignBottom);
    series->attachAxis(counts);
    counts->applyNiceNumbers();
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
    if (!PeriodInOrder())
        return 0;
    TServiceUseReport report;
    report.Today = FDModule.Now().date();
    // The period as the boxes stand now, even when "Фильтр" was not pressed after a change.
    report.StartDate = BoxDate(ui->dateStart);
    report.EndDate = BoxDate(ui->dateEnd);
    report.Rows = FModel->Rows();

    if (FDocumentsFolder.isEmpty() || !QFileInfo(FDocumentsFolder).isDir()) {
        FMessages.Warning(ExportFailedText);
        return 0;
    }
    const QString fileName = NewExportFileName(FDocumentsFolder);
    QString error;
    if (!TServiceUseWorkbook::Write(fileName, report, &error)) {
        FMessages.Warning(ExportFailedText);
        return 0;
    }
    FLastExportFile = fileName;
    // The workbook stays where it was written even when no application opens it.
    if (!FOpener || !FOpener(fileName)) {
        FMessages.Warning(ExportFailedText + QLatin1Char('\n')
                          + QDir::toNativeSeparators(fileName));
        return 0;
    }
    return 1;
}
