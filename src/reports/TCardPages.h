#pragma once

#include "TCardReport.h"

#include <QList>
#include <QPageLayout>

class QIODevice;
class QPagedPaintDevice;
class QPainter;

// The printed pages of prepared cards. A single card takes its template's page; several go
// eight to an A4 sheet, two across and four down, edge to edge with cut marks in the margins.
class TCardPages
{
public:
    static constexpr int Columns = 2;
    static constexpr int Rows = 4;
    static constexpr int CardsPerSheet = Columns * Rows;

    explicit TCardPages(QList<TPreparedCard> ACards = {});

    const QList<TPreparedCard> &Cards() const { return FCards; }
    bool IsEmpty() const { return FCards.isEmpty(); }
    int PageCount() const;
    // The page size with no margins: the cards place themselves on the whole sheet.
    QPageLayout PageLayout() const;
    // Where card ACard lies on its page, in millimetres from the page's corner.
    QRectF CardRect(int ACard) const;

    void DrawPage(QPainter &APainter, int APage) const;
    // Draws every page on ADevice, which takes the page layout. False when it cannot paint.
    bool Render(QPagedPaintDevice &ADevice) const;
    // Writes the pages as PDF to ADevice; false with AError when nothing could be written.
    bool WritePdf(QIODevice &ADevice, QString *AError) const;
    // Saves the PDF as AFileName, replacing a file there, readable by its owner only; a file is
    // left there only when all of it was written. Never over the database ADatabase being read,
    // another database or a read-only file (TFilePlacement). AError names the file and the cause.
    bool SavePdf(const QString &AFileName, QString *AError, const QString &ADatabase = {}) const;

private:
    bool IsSheet() const { return FCards.size() > 1; }
    QSizeF CellSize() const;
    QPointF SheetOrigin() const;
    void DrawCutMarks(QPainter &APainter, int ACardsOnPage) const;

    QList<TPreparedCard> FCards;
};
