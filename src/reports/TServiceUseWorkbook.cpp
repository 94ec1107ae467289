/*
 * Writes the service-use report as an .xlsx sheet with libxlsxwriter, inside a TFilePlacement that
 * decides where and how the file lands. Write opens the placement and creates the book through
 * NewWorkbook. It then adds one sheet, writes the title lines, header, numbered rows and an end
 * line, adds a bar chart when there are rows, and finishes with CloseWorkbook. Each library result
 * along the way goes to one TWorkbookErrors object, which CloseWorkbook receives. PeriodText and
 * ClientText build title lines for the caller to put into the report.
 */
#include "TServiceUseWorkbook.h"

#include "TFilePlacement.h"
#include "TQuietStderr.h"
#include "TWorkbookErrors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <xlsxwriter.h>

#include <algorithm>
#include <cerrno>

namespace {

// Rows and columns are zero-based, as libxlsxwriter counts them; the sheet's own numbering is one
// higher.
constexpr int HeaderRow = 4;    // row 5
constexpr int FirstDataRow = 5; // row 6
constexpr int ColNumber = 0, ColId = 1, ColName = 2, ColCount = 3;
constexpr int ChartColumn = 5; // F, beside the table
constexpr int RowsPerChartHeight = 12;
// The chart's ranges name the sheet by this text, so the sheet must be created with exactly this
// name.
const char *const SheetName = "Лист1";

QByteArray Utf8(const QString &AText)
{
    return AText.toUtf8();
}

QString DateText(const QDate &ADate)
{
    return ADate.toString(QStringLiteral("dd.MM.yyyy"));
}

void WriteText(lxw_worksheet *ASheet, int ARow, int ACol, const QString &AText,
               TWorkbookErrors &AErrors)
{
    AErrors.Check(worksheet_write_string(ASheet, ARow, ACol, Utf8(AText).constData(), nullptr));
}

void AddChart(lxw_workbook *ABook, lxw_worksheet *ASheet, int ARows, TWorkbookErrors &AErrors)
{
    lxw_chart *chart = workbook_add_chart(ABook, LXW_CHART_BAR);
    if (!chart) {
        AErrors.Check(LXW_ERROR_MEMORY_MALLOC_FAILED);
        return;
    }
    lxw_chart_series *series = chart_add_series(chart, nullptr, nullptr);
    if (!series) {
        AErrors.Check(LXW_ERROR_MEMORY_MALLOC_FAILED);
        return;
    }
    // With 3 rows, last is 5 + 3 - 1 = 7. Both ranges then run over zero-based rows 5 to 7, sheet
    // rows 6 to 8: names from column C and counts from D.
    const int last = FirstDataRow + ARows - 1;
    chart_series_set_categories(series, SheetName, FirstDataRow, ColName, last, ColName);
    chart_series_set_values(series, SheetName, FirstDataRow, ColCount, last, ColCount);
    chart_series_set_name(series, Utf8(QStringLiteral("Количество")).constData());
    chart_title_set_name(chart, Utf8(QStringLiteral("Количество использований")).constData());
    chart_legend_set_position(chart, LXW_CHART_LEGEND_NONE);
    // The first row on top, as in the table; the counts' axis stays at the bottom. (In a bar
    // chart the categories are the vertical y axis.)
    chart_axis_set_reverse(chart->y_axis);
    chart_axis_set_crossing_max(chart->y_axis);
    lxw_chart_options options{};
    options.x_scale = 1.5;
    // The chart grows with the table: 24 rows give a height scale of 24 / 12 = 2.0, while 12 rows
    // or fewer keep 1.0. The width is always 1.5 times the default.
    options.y_scale = std::max(1.0, double(ARows) / RowsPerChartHeight);
    // Anchored at the header row in column F, so its top lines up with the table's header.
    AErrors.Check(worksheet_insert_chart_opt(ASheet, HeaderRow, ChartColumn, chart, &options));
}

} // namespace

QString TServiceUseWorkbook::PeriodText(const QDate &AStart, const QDate &AEnd)
{
    // An invalid date leaves that side open, and the text then says so instead of showing a date.
    const QString start
        = AStart.isValid() ? DateText(AStart) : QStringLiteral("с начала использования");
    const QString end = AEnd.isValid() ? DateText(AEnd) : QStringLiteral("по текущее время");
    return QStringLiteral("Отчетный период: ") + start + QStringLiteral(" - ") + end;
}

QString TServiceUseWorkbook::ClientText(int AClientId, const QString &AFullName,
                                        const QString &ANamePart)
{
    QStringList parts;
    // A client id of 0 means no single client. With a blank name only the number is shown, e.g. id
    // 12 and an empty name give "ID 12".
    if (AClientId != 0) {
        const QString number = QStringLiteral("ID %1").arg(AClientId);
        parts << (AFullName.trimmed().isEmpty()
                      ? number
                      : QStringLiteral("%1 (%2)").arg(AFullName.trimmed(), number));
    }
    if (!ANamePart.trimmed().isEmpty())
        parts << QStringLiteral("ФИО содержит «%1»").arg(ANamePart.trimmed());
    // With neither filter set the result is empty, and Write then leaves the client line out.
    return parts.isEmpty() ? QString()
                           : QStringLiteral("Клиент: ") + parts.join(QStringLiteral("; "));
}

bool TServiceUseWorkbook::Write(const QString &AFileName, const TServiceUseReport &AReport,
                                QString *AError, bool AReplace, const QString &ADatabase)
{
    TFilePlacement file;
    // Every failure path reports the placement's own message, so the placement must hold the
    // reason before fail runs.
    const auto fail = [AError, &file] {
        if (AError)
            *AError = file.Error();
        return false;
    };
    TFilePlacement::TOptions options;
    options.Replace = AReplace;
    options.Database = ADatabase;
    if (!file.Begin(AFileName, options))
        return fail();

    // The library's own messages are in English; the reason is told below in ours.
    const TQuietStderr quiet;
    lxw_workbook *book = NewWorkbook(file, AFileName, false);
    if (!book)
        return fail();
    TWorkbookErrors errors;
    // errno is cleared so that the value read after a failed workbook_add_worksheet belongs to
    // that call.
    errno = 0;
    lxw_worksheet *sheet = workbook_add_worksheet(book, SheetName);
    if (!sheet) {
        // The code is saved before workbook_close, because closing may change errno.
        const int code = errno;
        workbook_close(book);
        file.Fail(code);
        return fail();
    }

    // Column C holds the titles and the service names, so it gets a width of 100.
    errors.Check(worksheet_set_column(sheet, ColName, ColName, 100, nullptr));
    WriteText(sheet, 0, ColName, QStringLiteral("Отчет о пользовании услугами"), errors);
    WriteText(sheet, 1, ColName, QStringLiteral("Дата создания: ") + DateText(AReport.Today),
              errors);
    WriteText(sheet, 2, ColName, PeriodText(AReport.StartDate, AReport.EndDate), errors);
    // Row 4 stays empty for a report of all clients; the header is in row 5 either way.
    if (!AReport.ClientText.isEmpty())
        WriteText(sheet, 3, ColName, AReport.ClientText, errors);
    WriteText(sheet, HeaderRow, ColNumber, QStringLiteral("№"), errors);
    WriteText(sheet, HeaderRow, ColId, QStringLiteral("ID"), errors);
    WriteText(sheet, HeaderRow, ColName, QStringLiteral("Название услуги"), errors);
    WriteText(sheet, HeaderRow, ColCount, QStringLiteral("Количество"), errors);
    int row = FirstDataRow;
    for (const TService &service : AReport.Rows) {
        // The running number is written as text and counts from 1: the service in sheet row 6 is
        // number 1.
        WriteText(sheet, row, ColNumber, QString::number(row - FirstDataRow + 1), errors);
        errors.Check(worksheet_write_number(sheet, row, ColId, service.Id, nullptr));
        WriteText(sheet, row, ColName, service.Name, errors);
        errors.Check(worksheet_write_number(sheet, row, ColCount, service.CountUsed, nullptr));
        ++row;
    }
    // Here row is one past the last service, or the first data row when the report has no rows.
    WriteText(sheet, row, ColName, QStringLiteral("Конец отчета"), errors);
    // An empty report gets no chart, because its range would end one row above where it starts.
    if (!AReport.Rows.isEmpty())
        AddChart(book, sheet, int(AReport.Rows.size()), errors);

    // Success is decided only here: CloseWorkbook is handed the errors gathered by every write
    // above.
    if (!CloseWorkbook(book, file, errors))
        return fail();
    return true;
}
