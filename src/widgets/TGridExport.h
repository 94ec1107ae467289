#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>

#include <functional>

class QAbstractItemModel;
class QAbstractItemView;
class QAction;
class QToolButton;
class QWidget;
class TMessageService;

// Writes what a grid shows into an .xlsx workbook: the visible columns in the order of the
// header, the rows in the order of the view (filtered, sorted and grouped as they stand; group
// rows and tree rows as outline levels), money as numbers with two decimals, dates and moments
// as dates. One exporter for every list: it knows nothing of the list but its model and header.
//
// A cell's value is asked under CellValueRole first (a number, a TMoney, a QDate, a QDateTime, a
// bool or a text); a model that does not answer it is written as it shows: the tick of a check
// column, else the display text (a number stays a number).
class TGridExport : public QObject
{
    Q_OBJECT

public:
    static constexpr int CellValueRole = Qt::UserRole + 80;
    // A column's caption in the workbook, asked of the header: a column that the grid hides is
    // written too when it has one (the kind of a row, which the grid shows otherwise).
    static constexpr int ExportCaptionRole = Qt::UserRole + 81;
    using TOpener = std::function<bool(const QString &AFileName)>;
    using TClock = std::function<QDateTime()>;

    // Gives AWindow the action "Экспорт в Excel" (Ctrl+E while the focus is in the window) and
    // a tool button for it, put at the right end of the window's top band ("panelTop") when it
    // has one, else above the window's content. ATitle names the workbook's file and sheet;
    // by default the window's title at the moment of the export does.
    TGridExport(QWidget *AWindow, QAbstractItemView *AView, TMessageService &AMessages,
                const QString &ATitle = {});

    QAction *Action() const { return FAction; }
    QToolButton *Button() const { return FButton; }

    // Writes the grid into a new workbook in the documents folder and opens it; false (after a
    // warning that says why) when it was not written or not opened. A missing documents folder
    // is made, or the home folder is used when it cannot be, and the operator is told where the
    // workbook went.
    bool Export();

    // Where workbooks are saved: the setting TARVELION_REPORTS_FOLDER, else the user's
    // documents folder.
    static QString DefaultDocumentsFolder();
    void SetDocumentsFolder(const QString &AFolder) { FDocumentsFolder = AFolder; }
    // How a written workbook is opened; the desktop's application for .xlsx files by default.
    void SetOpener(TOpener AOpener) { FOpener = std::move(AOpener); }
    void SetClock(TClock AClock) { FClock = std::move(AClock); }
    void SetTitle(const QString &ATitle) { FTitle = ATitle; }
    // Run first at every export: a list still being read completes itself there.
    void SetBeforeExport(std::function<void()> AHook) { FBeforeExport = std::move(AHook); }
    // The workbook of the last export that was written, or empty.
    QString LastExportFile() const { return FLastExportFile; }

    // The model's columns the view shows, in the header's order; a column without a caption
    // (a button's) is left out, a hidden one with a caption for the workbook is kept.
    static QList<int> ViewColumns(const QAbstractItemView *AView);
    // The caption of AColumn in a workbook.
    static QString Caption(const QAbstractItemModel &AModel, int AColumn);
    // Writes the rows of AModel (depth first, in model order) in the columns AColumns with the
    // header's captions into AFileName, which must not exist yet unless AReplace is set, and is
    // never the database ADatabase being read nor another database (TFilePlacement). The file
    // appears complete or not at all, readable by its owner only; false with AError (naming the
    // file and the cause) on failure.
    static bool Write(const QAbstractItemModel &AModel, const QList<int> &AColumns,
                      const QString &ASheetTitle, const QString &AFileName, QString *AError,
                      bool AReplace = false, const QString &ADatabase = {});
    // Writes what AView shows, as Export does, without opening it.
    static bool WriteView(const QAbstractItemView *AView, const QString &ASheetTitle,
                          const QString &AFileName, QString *AError);

private:
    QString Title() const;
    QString NewFileName(const QString &AFolder) const;
    static QString SavedInText(const QString &AFileName);

    QWidget *FWindow = nullptr;
    QAbstractItemView *FView = nullptr;
    TMessageService &FMessages;
    QString FTitle;
    QAction *FAction = nullptr;
    QToolButton *FButton = nullptr;
    QString FDocumentsFolder;
    TOpener FOpener;
    TClock FClock;
    std::function<void()> FBeforeExport;
    QString FLastExportFile;
};
