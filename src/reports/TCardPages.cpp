/*
 * Lays prepared cards out on pages and paints them on any paged device, then into PDF and into a
 * file. The geometry depends on the card count. One card uses its template's page and its own
 * margins. Two or more share A4 sheets in a grid of equal cells, each as large as the largest card
 * extent, centred on the sheet. DrawPage draws one page's cards and, on sheets, the cut marks.
 * Render walks all pages, WritePdf wraps Render for PDF, and SavePdf sends that PDF to
 * TFilePlacement.
 */
#include "TCardPages.h"

#include "TFileErrors.h"
#include "TFilePlacement.h"

#include <QBuffer>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>

namespace {

const QSizeF SheetSize(210, 297);
// Cut marks stop this far short of the cards and are at most this long.
constexpr qreal CutMarkGap = 1;
constexpr qreal CutMarkLength = 5;
constexpr qreal CutMarkWidth = 0.1;

} // namespace

TCardPages::TCardPages(QList<TPreparedCard> ACards)
    : FCards(std::move(ACards))
{}

int TCardPages::PageCount() const
{
    if (!IsSheet())
        return int(FCards.size());
    // Rounds up: 9 cards give (9 + 7) / 8 = 2 pages, and the second page holds one card.
    return int((FCards.size() + CardsPerSheet - 1) / CardsPerSheet);
}

QPageLayout TCardPages::PageLayout() const
{
    // An empty list has no template page, so A4 is used; Render refuses an empty list anyway.
    const QSizeF size = IsSheet() || FCards.isEmpty() ? SheetSize : FCards.constFirst().PageSize;
    return QPageLayout(QPageSize(size, QPageSize::Millimeter), QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

QSizeF TCardPages::CellSize() const
{
    QSizeF size;
    // The cell takes the widest width and the tallest height over all cards, possibly from
    // different cards, so every card fits its cell and the grid stays regular.
    for (const TPreparedCard &card : FCards)
        size = size.expandedTo(card.Extent());
    return size;
}

QPointF TCardPages::SheetOrigin() const
{
    const QSizeF cell = CellSize();
    // Centres the grid, or holds the origin at 0 when the grid is larger than the sheet. For
    // example, cells 90 mm wide leave (210 − 180) / 2 = 15 mm on each side.
    return QPointF(qMax<qreal>(0, (SheetSize.width() - Columns * cell.width()) / 2),
                   qMax<qreal>(0, (SheetSize.height() - Rows * cell.height()) / 2));
}

QRectF TCardPages::CardRect(int ACard) const
{
    if (!IsSheet()) {
        const TPreparedCard &card = FCards.at(ACard);
        // A single card is placed by its template's left and top margins, because Extent is
        // measured from the printable area's corner.
        return QRectF(QPointF(card.Margins.left(), card.Margins.top()), card.Extent());
    }
    const QSizeF cell = CellSize();
    // The position on the card's own page: place 5 is column 5 % 2 = 1, row 5 / 2 = 2.
    const int place = ACard % CardsPerSheet;
    return QRectF(SheetOrigin()
                      + QPointF(place % Columns * cell.width(), place / Columns * cell.height()),
                  cell);
}

void TCardPages::DrawPage(QPainter &APainter, int APage) const
{
    if (!IsSheet()) {
        DrawCard(APainter, FCards.at(APage), CardRect(APage).topLeft());
        return;
    }
    const int first = APage * CardsPerSheet;
    // The last sheet may be partly filled: with 9 cards, page 1 gets count 1.
    const int count = qMin<int>(CardsPerSheet, int(FCards.size()) - first);
    for (int i = first; i < first + count; ++i)
        DrawCard(APainter, FCards.at(i), CardRect(i).topLeft());
    DrawCutMarks(APainter, count);
}

void TCardPages::DrawCutMarks(QPainter &APainter, int ACardsOnPage) const
{
    // Marks continue every cut line into the margins, so a guillotine finds the cards'
    // edges even where a card's own frame is cut away.
    const qreal scale = DotsPerMillimetre(APainter);
    const QSizeF cell = CellSize();
    const QPointF origin = SheetOrigin();
    // Only filled rows get marks: 3 cards make 2 rows, so the bottom marks sit under the second
    // row.
    const int rows = (ACardsOnPage + Columns - 1) / Columns;
    const qreal left = origin.x();
    const qreal right = origin.x() + Columns * cell.width();
    const qreal top = origin.y();
    const qreal bottom = origin.y() + rows * cell.height();
    // The marks are shortened so they never reach the sheet edge: a 15 mm margin gives 5 mm, a 3
    // mm margin gives 2 mm, and a margin of 1 mm or less gives none.
    const qreal across = qMin(CutMarkLength, left - CutMarkGap);
    const qreal down = qMin(CutMarkLength, top - CutMarkGap);

    APainter.save();
    // Geometry is in millimetres and scaled to device units when drawn, so the pen width is scaled
    // the same way.
    APainter.setPen(QPen(Qt::black, CutMarkWidth * scale));
    const auto line = [&](qreal AX1, qreal AY1, qreal AX2, qreal AY2) {
        APainter.drawLine(QPointF(AX1, AY1) * scale, QPointF(AX2, AY2) * scale);
    };
    if (across > 0)
        for (int row = 0; row <= rows; ++row) {
            const qreal y = top + row * cell.height();
            line(left - CutMarkGap - across, y, left - CutMarkGap, y);
            line(right + CutMarkGap, y, right + CutMarkGap + across, y);
        }
    if (down > 0)
        for (int column = 0; column <= Columns; ++column) {
            const qreal x = left + column * cell.width();
            line(x, top - CutMarkGap - down, x, top - CutMarkGap);
            line(x, bottom + CutMarkGap, x, bottom + CutMarkGap + down);
        }
    APainter.restore();
}

bool TCardPages::Render(QPagedPaintDevice &ADevice) const
{
    if (FCards.isEmpty())
        return false;
    // The layout is set before begin(), which opens the first page with it.
    ADevice.setPageLayout(PageLayout());
    QPainter painter;
    if (!painter.begin(&ADevice))
        return false;
    for (int page = 0; page < PageCount(); ++page) {
        // newPage is called only between pages, because begin() already opened the first one.
        if (page > 0 && !ADevice.newPage())
            return false;
        DrawPage(painter, page);
    }
    return painter.end();
}

bool TCardPages::WritePdf(QIODevice &ADevice, QString *AError) const
{
    QPdfWriter writer(&ADevice);
    writer.setCreator(QStringLiteral("Tarvelion"));
    writer.setTitle(FCards.size() > 1 ? QStringLiteral("Пропуска") : QStringLiteral("Пропуск"));
    // At 600 dpi, DotsPerMillimetre gives about 23.6, the factor DrawCard applies to every length.
    writer.setResolution(600);
    if (Render(writer))
        return true;
    if (AError)
        *AError = QStringLiteral("страницы пропусков не нарисованы");
    return false;
}

bool TCardPages::SavePdf(const QString &AFileName, QString *AError, const QString &ADatabase) const
{
    TFilePlacement file;
    TFilePlacement::TOptions options;
    options.Replace = true;
    options.Database = ADatabase;
    // The name is checked before the pages are drawn; a failure to draw leaves no file.
    QString error;
    if (!file.Begin(AFileName, options)) {
        error = file.Error();
    } else {
        // The PDF is built in memory first, so a drawing failure returns before anything is
        // written or committed to the target.
        QBuffer pdf;
        pdf.open(QIODevice::WriteOnly);
        if (!WritePdf(pdf, &error))
            error = FileNotWrittenText(AFileName, error);
        else if (!file.Write(pdf.data()) || !file.Commit())
            error = file.Error();
    }
    // Success is judged by error staying empty, as none of the branches recorded one.
    if (error.isEmpty())
        return true;
    if (AError)
        *AError = error;
    return false;
}
