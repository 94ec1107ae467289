#pragma once

#include "TServiceUseFilter.h"

#include <QPersistentModelIndex>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

namespace Ui {
class TFormReportService;
}
class QChartView;
class QFontMetrics;
class QStandardItemModel;
class TDModule;
class TMessageService;
class TServiceUseTableModel;

// The service-use report, an MDI child: the filter, the grid of counts per service with a bar
// chart beside it, and the export into an .xlsx workbook that opens in the desktop's
// spreadsheet application.
class TFormReportService : public QWidget
{
    Q_OBJECT

public:
    // Opens a written workbook; false when it could not be opened.
    using TOpener = std::function<bool(const QString &AFileName)>;

    TFormReportService(TDModule &ADModule, TMessageService &AMessages, QWidget *AParent = nullptr);
    ~TFormReportService() override;

    // Reloads the grid and the chart under the kept filter. On a database error they keep
    // their content and the error is shown.
    void RefreshTable();
    // Writes the grid into a new workbook in the documents folder and opens it; 1 when the
    // workbook was written and opened, 0 otherwise (a warning was shown: why it was not written,
    // or where it was saved when only opening it failed).
    int CreateExcelFile();

    // Where workbooks are saved; the setting TARVELION_REPORTS_FOLDER, else the user's
    // documents folder.
    static QString DefaultDocumentsFolder();
    void SetDocumentsFolder(const QString &AFolder) { FDocumentsFolder = AFolder; }
    // How a written workbook is opened; the desktop's application for .xlsx files by default.
    void SetOpener(TOpener AOpener) { FOpener = std::move(AOpener); }

    // What the closed services box says: the ticked names while they fit it, else their number
    // ("3 услуги"); empty while none is ticked.
    QString ServicesText() const;
    // The chart's labels of ANames: each shortened to AWidth pixels (the whole name is the bar's
    // tool tip), kept apart where they would read alike.
    static QStringList ChartLabels(const QStringList &ANames, const QFontMetrics &AMetrics,
                                   int AWidth);
    // How wide the chart's labels may be in a chart AChartWidth pixels wide.
    static int ChartLabelWidth(int AChartWidth);
    // The whole names of the chart's bars, from the bottom bar up (the grid's last row first).
    QStringList ChartNames() const { return FChartNames; }
    // "1 услуга", "2 услуги", "5 услуг".
    static QString ServicesCount(int ACount);

    const TServiceUseFilter &FilterSQL() const { return FFilterSQL; }
    TServiceUseTableModel *Model() const { return FModel; }
    QStandardItemModel *ServicesModel() const { return FServices; }
    QChartView *ChartView() const { return FChartView; }
    // The workbook of the last export that was written, or empty.
    QString LastExportFile() const { return FLastExportFile; }

protected:
    void showEvent(QShowEvent *AEvent) override;
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;

private:
    void ClearBoxes();
    void FillServices();
    void ApplyFilter();
    // Whether the period boxes are in order; otherwise says so and refuses.
    bool PeriodInOrder();
    void ClearFilter();
    void UpdateChart();
    void UpdateChartLabels();
    void UpdateServicesText();
    QList<int> CheckedServiceIds() const;
    QString NewExportFileName(const QString &AFolder) const;

    std::unique_ptr<Ui::TFormReportService> ui;
    TDModule &FDModule;
    TMessageService &FMessages;
    TServiceUseTableModel *FModel = nullptr;
    QStandardItemModel *FServices = nullptr;
    QChartView *FChartView = nullptr;
    TServiceUseFilter FFilterSQL;
    QString FDocumentsFolder;
    TOpener FOpener;
    QString FLastExportFile;
    QStringList FChartNames;
    QPersistentModelIndex FPressedService;
    bool FShown = false;
    bool FColumnsFitted = false;
};
