/*
 * Exports the rows of an item view's model to an .xlsx workbook with libxlsxwriter. Export picks
 * the folder through TFilePlacement, makes a new file name from the title and FClock, and calls
 * WriteView. That takes the columns and widths from the view's header and passes them to
 * WriteBook, which writes the header row, the formats and, through TSheetWriter, every row
 * depth-first with outline levels. Write errors gather in TWorkbookErrors and are judged when the
 * workbook is closed. The constructor adds a Ctrl+E action and a button to the window; FOpener
 * then opens the finished file.
 */
#include "TGridExport.h"

#include "TFileErrors.h"
#include "TFilePlacement.h"
#include "TMessageService.h"
#include "TMoney.h"
#include "TQuietStderr.h"
#include "TWindowShortcut.h"
#include "TWorkbookErrors.h"

#include <QAbstractItemView>
#include <QAction>
#include <QBoxLayout>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QHeaderView>
#include <QLayout>
#include <QStandardPaths>
#include <QTableView>
#include <QToolButton>
#include <QTreeView>
#include <QUrl>

#include <xlsxwriter.h>

#include <algorithm>
#include <cerrno>

namespace {

const QString ExportFailedText = QStringLiteral("При создании документа Excel возникла ошибка!");

// The deepest outline level a workbook keeps.
constexpr int MaxOutlineLevel = 7;
// Pixels of a grid's column per character of the workbook's column.
constexpr double PixelsPerCharacter = 7.0;

// A sheet's name: at most 31 characters, none of those a workbook refuses.
QString SheetName(const QString &ATitle)
{
    // Each refused character becomes a space, and the runs of spaces collapse: "Итоги:
    // март/апрель" becomes "Итоги март апрель". A title that ends up empty gets the default name.
    QString name = ATitle;
    for (const QChar c : QStringLiteral("[]:*?/\\"))
        name.replace(c, QLatin1Char(' '));
    name = name.simplified().left(31);
    return name.isEmpty() ? QStringLiteral("Лист1") : name;
}

// Pointers into the workbook's own format table, made in WriteBook; a null format means the cell
// is written plain.
struct TFormats
{
    lxw_format *Header = nullptr;
    lxw_format *Group = nullptr;
    lxw_format *Money = nullptr;
    lxw_format *Date = nullptr;
    lxw_format *Moment = nullptr;
};

lxw_datetime ToLxw(const QDate &ADate, const QTime &ATime)
{
    lxw_datetime value{};
    value.year = ADate.year();
    value.month = ADate.month();
    value.day = ADate.day();
    value.hour = ATime.hour();
    value.min = ATime.minute();
    // Milliseconds become fractional seconds: 05.250 is written as 5.25.
    value.sec = ATime.second() + ATime.msec() / 1000.0;
    return value;
}

void WriteString(lxw_worksheet *ASheet, int ARow, int ACol, const QString &AText,
                 lxw_format *AFormat, TWorkbookErrors &AErrors)
{
    // An empty text leaves the cell blank rather than writing an empty string.
    if (AText.isEmpty())
        return;
    AErrors.Check(worksheet_write_string(ASheet, ARow, ACol, AText.toUtf8().constData(), AFormat));
}

// Writes one cell as its value's kind asks.
void WriteCell(lxw_worksheet *ASheet, int ARow, int ACol, const QModelIndex &AIndex,
               const TFormats &AFormats, TWorkbookErrors &AErrors)
{
    // Sources in order: CellValueRole, then the check state as a boolean (Checked gives TRUE),
    // then the display text.
    QVariant value = AIndex.data(TGridExport::CellValueRole);
    if (!value.isValid()) {
        const QVariant check = AIndex.data(Qt::CheckStateRole);
        value = check.isValid() ? QVariant(check.toInt() == Qt::Checked)
                                : AIndex.data(Qt::DisplayRole);
    }
    if (!value.isValid() || value.isNull())
        return;
    const QMetaType type = value.metaType();
    // TMoney is tested before the switch because a custom type has no fixed id to match a case
    // label.
    if (type == QMetaType::fromType<TMoney>()) {
        AErrors.Check(worksheet_write_number(ASheet, ARow, ACol, value.value<TMoney>().ToDouble(),
                                             AFormats.Money));
        return;
    }
    switch (type.id()) {
    case QMetaType::Bool:
        AErrors.Check(worksheet_write_boolean(ASheet, ARow, ACol, value.toBool(), nullptr));
        return;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        AErrors.Check(worksheet_write_number(ASheet, ARow, ACol, value.toDouble(), nullptr));
        return;
    case QMetaType::QDate: {
        const QDate date = value.toDate();
        if (date.isValid()) {
            lxw_datetime moment = ToLxw(date, QTime(0, 0));
            AErrors.Check(worksheet_write_datetime(ASheet, ARow, ACol, &moment, AFormats.Date));
        }
        return;
    }
    case QMetaType::QDateTime: {
        const QDateTime moment = value.toDateTime();
        if (moment.isValid()) {
            lxw_datetime cell = ToLxw(moment.date(), moment.time());
            AErrors.Check(worksheet_write_datetime(ASheet, ARow, ACol, &cell, AFormats.Moment));
        }
        return;
    }
    // Every other type, QString among them, is written as text.
    default:
        WriteString(ASheet, ARow, ACol, value.toString(), nullptr, AErrors);
        return;
    }
}

class TSheetWriter
{
public:
    TSheetWriter(lxw_worksheet *ASheet, const QList<int> &AColumns, const TFormats &AFormats,
                 TWorkbookErrors &AErrors)
        : FSheet(ASheet)
        , FColumns(AColumns)
        , FFormats(AFormats)
        , FErrors(AErrors)
    {}

    // The rows under AParent and, after each, its own rows one outline level deeper.
    void Rows(const QAbstractItemModel &AModel, const QModelIndex &AParent, int ALevel)
    {
        // FRow is shared across the recursion, so each parent's children follow it directly with
        // no gap.
        const int count = AModel.rowCount(AParent);
        for (int row = 0; row < count; ++row) {
            const QModelIndex first = AModel.index(row, 0, AParent);
            const bool hasChildren = AModel.rowCount(first) > 0;
            // A group row of a grouped grid shows its one text in the first column only; it is
            // written across the row in the first exported column, in bold.
            const bool groupRow = hasChildren && AModel.columnCount(AParent) > 1
                                  && !AModel.index(row, 1, AParent).data().isValid();
            // Rows at level 0 get no outline options; deeper rows get their level, capped at
            // MaxOutlineLevel.
            if (ALevel > 0) {
                lxw_row_col_options options{};
                options.level = uint8_t(std::min(ALevel, MaxOutlineLevel));
                FErrors.Check(
                    worksheet_set_row_opt(FSheet, FRow, LXW_DEF_ROW_HEIGHT, nullptr, &options));
            }
            if (groupRow) {
                WriteString(FSheet, FRow, 0, first.data().toString(), FFormats.Group, FErrors);
            } else {
                // Sheet column i takes model column FColumns[i], so the order matches ViewColumns.
                for (int i = 0; i < FColumns.size(); ++i)
                    WriteCell(FSheet, FRow, i, AModel.index(row, FColumns.at(i), AParent), FFormats,
                              FErrors);
            }
            ++FRow;
            if (hasChildren)
                Rows(AModel, first, ALevel + 1);
        }
    }

    // Row 0 is the header, so FRow minus one is the number of data rows.
    int RowsWritten() const { return FRow - 1; }

private:
    lxw_worksheet *FSheet;
    // Held by reference, so the writer must not outlive the caller's column list, formats and
    // error collector.
    const QList<int> &FColumns;
    const TFormats &FFormats;
    TWorkbookErrors &FErrors;
    int FRow = 1; // under the header row
};

bool WriteBook(const QAbstractItemModel &AModel, const QList<int> &AColumns,
               const QList<double> &AWidths, const QString &ASheetTitle, const QString &AFileName,
               QString *AError, const TFilePlacement::TOptions &AOptions)
{
    TFilePlacement file;
    // Reports the reason held by the file placement, if the caller asked for one.
    const auto fail = [AError, &file] {
        if (AError)
            *AError = file.Error();
        return false;
    };
    // If the file cannot be begun, no workbook is created and nothing needs closing.
    if (!file.Begin(AFileName, AOptions))
        return fail();

    // The library's own messages are in English; the reason is told below in ours.
    const TQuietStderr quiet;
    // Rows go to the file as they are written, in order, with their texts in place: a list of a
    // hundred thousand clients needs neither the memory nor the time of a table of texts.
    lxw_workbook *book = NewWorkbook(file, AFileName, true);
    if (!book)
        return fail();
    // Cleared so that the errno read after a failed workbook_add_worksheet comes from that call.
    errno = 0;
    lxw_worksheet *sheet
        = workbook_add_worksheet(book, SheetName(ASheetTitle).toUtf8().constData());
    if (!sheet) {
        // Its temporary file beside the workbook could not be made.
        const int code = errno;
        // The workbook is closed before the failure is reported.
        workbook_close(book);
        file.Fail(code);
        return fail();
    }
    TFormats formats;
    formats.Header = workbook_add_format(book);
    format_set_bold(formats.Header);
    formats.Group = workbook_add_format(book);
    format_set_bold(formats.Group);
    formats.Money = workbook_add_format(book);
    format_set_num_format(formats.Money, "#,##0.00");
    formats.Date = workbook_add_format(book);
    format_set_num_format(formats.Date, "dd.mm.yyyy");
    formats.Moment = workbook_add_format(book);
    format_set_num_format(formats.Moment, "dd.mm.yyyy hh:mm");

    TWorkbookErrors errors;
    for (int i = 0; i < AColumns.size(); ++i) {
        const QString caption = TGridExport::Caption(AModel, AColumns.at(i));
        WriteString(sheet, 0, i, caption, formats.Header, errors);
        // Without a view width, a column is max(12, caption length + 2) characters wide: "Сумма"
        // gets 12, and a 15-character caption gets 17.
        const double width
            = i < AWidths.size() ? AWidths.at(i) : std::max<double>(12, caption.size() + 2);
        errors.Check(worksheet_set_column(sheet, i, i, width, nullptr));
    }
    // The header row stays visible while the sheet scrolls.
    worksheet_freeze_panes(sheet, 1, 0);
    TSheetWriter writer(sheet, AColumns, formats, errors);
    writer.Rows(AModel, QModelIndex(), 0);

    // Success depends on the close as well as on the errors collected during writing.
    if (!CloseWorkbook(book, file, errors))
        return fail();
    return true;
}

// Only trees and tables have a header here; any other view gets null, and all of its model's
// columns are exported.
QHeaderView *HeaderOf(const QAbstractItemView *AView)
{
    if (const auto *tree = qobject_cast<const QTreeView *>(AView))
        return tree->header();
    if (const auto *table = qobject_cast<const QTableView *>(AView))
        return table->horizontalHeader();
    return nullptr;
}

} // namespace

// The action is shortcut-scoped to the window and its children, so Ctrl+E works only while focus
// is inside this window. If there is no top band with a layout and no box layout, the button is
// made but not placed in any layout.
TGridExport::TGridExport(QWidget *AWindow, QAbstractItemView *AView, TMessageService &AMessages,
                         const QString &ATitle)
    : QObject(AWindow)
    , FWindow(AWindow)
    , FView(AView)
    , FMessages(AMessages)
    , FTitle(ATitle)
    , FDocumentsFolder(DefaultDocumentsFolder())
    , FOpener([](const QString &AFileName) {
        return QDesktopServices::openUrl(QUrl::fromLocalFile(AFileName));
    })
    , FClock([] { return QDateTime::currentDateTime(); })
{
    setObjectName(QStringLiteral("gridExport"));
    FAction = new QAction(tr("Экспорт в Excel"), AWindow);
    FAction->setObjectName(QStringLiteral("actionExport"));
    FAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    FAction->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    FAction->setToolTip(tr("Экспорт в Excel (Ctrl+E)"));
    AWindow->addAction(FAction);
    TWindowShortcut::Claim(AWindow, FAction);
    connect(FAction, &QAction::triggered, this, [this] { Export(); });

    FButton = new QToolButton(AWindow);
    FButton->setObjectName(QStringLiteral("buttonExport"));
    FButton->setDefaultAction(FAction);
    FButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
    FButton->setAutoRaise(true);
    // At the right end of the top band, where the report has its export button.
    auto *band = AWindow->findChild<QFrame *>(QStringLiteral("panelTop"));
    if (band && band->layout())
        band->layout()->addWidget(FButton);
    else if (auto *box = qobject_cast<QBoxLayout *>(AWindow->layout()))
        box->insertWidget(0, FButton, 0, Qt::AlignRight);
}

QString TGridExport::Title() const
{
    // With no title given, the window's title at export time is used.
    return FTitle.isEmpty() ? FWindow->windowTitle() : FTitle;
}

QString TGridExport::DefaultDocumentsFolder()
{
    // A non-empty environment variable overrides the documents folder. It is read once, when the
    // object is constructed.
    const QString setting = qEnvironmentVariable("TARVELION_REPORTS_FOLDER");
    if (!setting.isEmpty())
        return setting;
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

QList<int> TGridExport::ViewColumns(const QAbstractItemView *AView)
{
    QList<int> columns;
    const QHeaderView *header = HeaderOf(AView);
    const QAbstractItemModel *model = AView ? AView->model() : nullptr;
    if (!model)
        return columns;
    if (!header) {
        for (int i = 0; i < model->columnCount(); ++i)
            columns << i;
        return columns;
    }
    // A column without a caption holds a control (a button, a tick nothing reads), not data.
    // A hidden one is written when it has a caption for the workbook.
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        const bool written
            = header->isSectionHidden(logical)
                  ? model->headerData(logical, Qt::Horizontal, ExportCaptionRole).isValid()
                  : !model->headerData(logical, Qt::Horizontal).toString().isEmpty();
        if (written)
            columns << logical;
    }
    return columns;
}

QString TGridExport::Caption(const QAbstractItemModel &AModel, int AColumn)
{
    const QVariant own = AModel.headerData(AColumn, Qt::Horizontal, ExportCaptionRole);
    // An ExportCaptionRole value wins over the header's display text, even when it is an empty
    // string.
    return own.isValid() ? own.toString()
                         : AModel.headerData(AColumn, Qt::Horizontal, Qt::DisplayRole).toString();
}

bool TGridExport::Write(const QAbstractItemModel &AModel, const QList<int> &AColumns,
                        const QString &ASheetTitle, const QString &AFileName, QString *AError,
                        bool AReplace, const QString &ADatabase)
{
    TFilePlacement::TOptions options;
    options.Replace = AReplace;
    options.Database = ADatabase;
    // No widths are passed, so each column gets the caption-based default width.
    return WriteBook(AModel, AColumns, {}, ASheetTitle, AFileName, AError, options);
}

bool TGridExport::WriteView(const QAbstractItemView *AView, const QString &ASheetTitle,
                            const QString &AFileName, QString *AError)
{
    if (!AView || !AView->model()) {
        if (AError)
            *AError = QStringLiteral("Нет таблицы");
        return false;
    }
    const QList<int> columns = ViewColumns(AView);
    QList<double> widths;
    // A hidden column is 16 characters wide. A visible one is its pixel width divided by 7, at
    // least 8: a 35-pixel column gets 8, not 5.
    if (const QHeaderView *header = HeaderOf(AView)) {
        // A column the grid hides has no width of its own there.
        for (const int column : columns)
            widths << (header->isSectionHidden(column)
                           ? 16.0
                           : std::max(8.0, header->sectionSize(column) / PixelsPerCharacter));
    }
    // Written with default placement options.
    return WriteBook(*AView->model(), columns, widths, ASheetTitle, AFileName, AError, {});
}

QString TGridExport::NewFileName(const QString &AFolder) const
{
    const QDir dir(AFolder);
    QString stem = Title();
    // Each character Windows forbids in file names becomes a space.
    for (const QChar c : QStringLiteral("<>:\"/\\|?*"))
        stem.replace(c, QLatin1Char(' '));
    stem = stem.simplified() + QLatin1Char(' ')
           + FClock().toString(QStringLiteral("yyyy-MM-dd HH-mm-ss"));
    QString name = dir.filePath(stem + QStringLiteral(".xlsx"));
    // A name that is taken, as a file or as its ".part" file, is retried with " (2)", " (3)" and
    // so on until both names are free.
    for (int n = 2; QFileInfo::exists(name) || QFileInfo::exists(name + QStringLiteral(".part"));
         ++n)
        name = dir.filePath(QStringLiteral("%1 (%2).xlsx").arg(stem).arg(n));
    return name;
}

bool TGridExport::Export()
{
    // The hook runs before the folder is chosen or any file is written.
    if (FBeforeExport)
        FBeforeExport();
    QString note;
    // An empty folder means there is nowhere to write; a note means a folder other than the usual
    // one was chosen.
    const QString folder = TFilePlacement::OutputFolder(FDocumentsFolder, &note);
    if (folder.isEmpty()) {
        FMessages.Warning(ExportFailedText + QLatin1Char('\n') + note);
        return false;
    }
    const QString fileName = NewFileName(folder);
    QString error;
    if (!WriteView(FView, Title(), fileName, &error)) {
        FMessages.Warning(ExportFailedText + QLatin1Char('\n') + error);
        return false;
    }
    // Recorded as soon as the file is written, even if opening it fails below.
    FLastExportFile = fileName;
    const QString lead = note.isEmpty() ? QString() : note + QLatin1Char('\n');
    // The workbook stays where it was written even when no application opens it.
    if (!FOpener || !FOpener(fileName)) {
        FMessages.Warning(lead
                          + tr("Отчет сохранен в файл\n%1\nно открыть его не удалось.")
                                .arg(QDir::toNativeSeparators(fileName)));
        return false;
    }
    // Saved somewhere else than usual: the operator is told where.
    if (!note.isEmpty())
        FMessages.Information(lead + SavedInText(fileName));
    return true;
}

QString TGridExport::SavedInText(const QString &AFileName)
{
    return tr("Книга сохранена в файл\n%1").arg(QDir::toNativeSeparators(AFileName));
}
