/*
 * Turns a card template into a prepared card and paints prepared cards on any device. TCardReport
 * keeps the loaded template and its script variables. PrepareReport lets OnBeforePrint adjust each
 * object. It then replaces each [NAME] with a script variable, or with OnGetValue's answer,
 * encodes barcodes and keeps geometry in millimetres. DrawCard scales millimetres by the device's
 * logical dpi and dispatches on the object kind. Formatted text goes through FitFormattedText,
 * which shrinks the font and, as a last resort, cuts the text.
 */
#include "TCardReport.h"

#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>
#include <QRegularExpression>
#include <QTextDocument>

#include <algorithm>

namespace {

// A barcode module at zoom 1: one pixel of a 96 dpi screen.
constexpr qreal ModuleAtZoom1 = 25.4 / 96;

QFont CardFont(const QString &AFamily, qreal APointSize)
{
    QFont font(AFamily);
    // The size is set in points, so Qt converts it by the device's dpi and text keeps its physical
    // size at any resolution.
    font.setPointSizeF(APointSize);
    return font;
}

void DrawText(QPainter &APainter, const TPreparedObject &AObject, const QRectF &ARect)
{
    APainter.setFont(CardFont(AObject.FontFamily, AObject.FontSize));
    APainter.setPen(Qt::black);
    // Word wrap breaks lines at the rectangle's width, and TextDontClip lets text that is too long
    // spill past the rectangle instead of being cut.
    APainter.drawText(ARect, int(AObject.Alignment) | Qt::TextWordWrap | Qt::TextDontClip,
                      AObject.Text);
}

// Lays out ADocument for ADevice, AWidth wide, in AFamily at APointSize.
void LayOut(QTextDocument &ADocument, QPaintDevice *ADevice, const QString &AFamily,
            qreal APointSize, qreal AWidth)
{
    // Laid out for the device drawn on, so points keep their size on paper and on screen.
    ADocument.documentLayout()->setPaintDevice(ADevice);
    // With no document margin, the object's gaps alone set the distance between the text and its
    // box.
    ADocument.setDocumentMargin(0);
    ADocument.setDefaultFont(CardFont(AFamily, APointSize));
    ADocument.setTextWidth(AWidth);
}

// True when ADocument takes no more than ASize and no word of it had to be broken.
bool Fits(QTextDocument &ADocument, const QSizeF &ASize)
{
    // With word wrap, a word longer than the width is not broken, so it pushes idealWidth past the
    // box and the width test rejects that size.
    QTextOption option = ADocument.defaultTextOption();
    option.setWrapMode(QTextOption::WordWrap);
    ADocument.setDefaultTextOption(option);
    // Half a device unit of slack absorbs rounding in the layout's measurements.
    return ADocument.size().height() <= ASize.height() + 0.5
           && ADocument.idealWidth() <= ASize.width() + 0.5;
}

void DrawFormattedText(QPainter &APainter, const TPreparedObject &AObject, const QRectF &ARect,
                       qreal AScale)
{
    // The gaps are millimetres, so they are scaled like the rectangle, and inner is in device
    // units.
    const QRectF inner = ARect.adjusted(AObject.GapX * AScale, AObject.GapY * AScale,
                                        -AObject.GapX * AScale, -AObject.GapY * AScale);
    const TFittedText fitted = FitFormattedText(AObject, inner.size(), APainter.device());
    QTextDocument document;
    LayOut(document, APainter.device(), AObject.FontFamily, fitted.PointSize, inner.width());
    // A cut text is plain text that may hold characters HTML would read as markup, so it is not
    // set as HTML.
    if (fitted.Cut)
        document.setPlainText(fitted.Text);
    else
        document.setHtml(fitted.Text);
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette.setColor(QPalette::Text, Qt::black);
    // The clip is in translated coordinates, so it starts at 0,0, and whatever still overflows is
    // cut at the inner box.
    context.clip = QRectF(QPointF(0, 0), inner.size());
    APainter.save();
    APainter.translate(inner.topLeft());
    APainter.setClipRect(context.clip, Qt::IntersectClip);
    document.documentLayout()->draw(&APainter, context);
    APainter.restore();
}

void DrawBarcode(QPainter &APainter, const TPreparedObject &AObject, const QRectF &ARect,
                 qreal AScale)
{
    // The human-readable line sits below the bars, inside the object's height.
    const QFont font = CardFont(AObject.FontFamily, AObject.FontSize);
    // The text height is measured on the painting device to match the device-unit rectangle. The
    // bars get the height that remains, down to zero when the font is taller than the object.
    const qreal textHeight = QFontMetricsF(font, APainter.device()).height();
    const qreal barHeight = qMax<qreal>(0, ARect.height() - textHeight);
    // Bar positions are counted in modules, and ModuleWidth is in millimetres, so the scale gives
    // device units per module.
    const qreal module = AObject.ModuleWidth * AScale;
    for (const TBarcodeBars::TBar &bar : AObject.Bars.Bars)
        APainter.fillRect(
            QRectF(ARect.left() + bar.Left * module, ARect.top(), bar.Width * module, barHeight),
            Qt::black);
    APainter.setFont(font);
    APainter.setPen(Qt::black);
    // TextDontClip lets a line wider than the bars extend beyond them.
    APainter.drawText(QRectF(ARect.left(), ARect.top() + barHeight, ARect.width(), textHeight),
                      Qt::AlignHCenter | Qt::AlignTop | Qt::TextDontClip, AObject.Text);
}

} // namespace

TFittedText FitFormattedText(const TPreparedObject &AObject, const QSizeF &AInner,
                             QPaintDevice *ADevice)
{
    TFittedText fitted;
    fitted.Text = AObject.Text;
    // When the object's own size is below 9, that size becomes the least one, so the text is never
    // enlarged and the loop runs once.
    const qreal least = std::min(LeastFittedPointSize, AObject.FontSize);
    QTextDocument document;
    // From the object's own size down in half points.
    for (qreal size = AObject.FontSize; size >= least - 0.01; size -= 0.5) {
        LayOut(document, ADevice, AObject.FontFamily, size, AInner.width());
        document.setHtml(AObject.Text);
        // The size is recorded before the test, so the size returned is the one that fitted.
        fitted.PointSize = size;
        if (Fits(document, AInner))
            return fitted;
    }
    // Not even at the least size: the longest beginning that fits, with "…".
    fitted.PointSize = least;
    fitted.Cut = true;
    LayOut(document, ADevice, AObject.FontFamily, least, AInner.width());
    document.setHtml(AObject.Text);
    // The cut works on the plain text with whitespace collapsed, because markup cannot be cut at
    // any character.
    const QString plain = document.toPlainText().simplified();
    qsizetype low = 0;
    qsizetype high = plain.size();
    while (low < high) {
        // A binary search for the longest prefix that fits; rounding the middle up makes low =
        // middle always advance. For 10 characters of which 6 fit: 5 fits, 8 fails, 6 fits, 7
        // fails, giving 6.
        const qsizetype middle = (low + high + 1) / 2;
        document.setPlainText(plain.left(middle).trimmed() + QChar(0x2026));
        if (Fits(document, AInner))
            low = middle;
        else
            high = middle - 1;
    }
    // If not even the ellipsis alone fits, low stays 0 and the text is just "…".
    fitted.Text = plain.left(low).trimmed() + QChar(0x2026);
    return fitted;
}

QSizeF TPreparedCard::Extent() const
{
    QSizeF extent;
    for (const TPreparedObject &object : Objects)
        extent = extent.expandedTo(QSizeF(object.Rect.right(), object.Rect.bottom()));
    return extent;
}

bool TCardReport::LoadFromFile(const QString &AFileName, QString *AError)
{
    // The report is cleared first, so a failed load leaves it empty rather than holding the
    // previous template.
    Clear();
    QFile file(AFileName);
    // Checked apart from open() so that a missing file gets its own message.
    if (!file.exists()) {
        if (AError)
            *AError = QStringLiteral("файл не найден");
        return false;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        if (AError)
            *AError = file.errorString();
        return false;
    }
    return ReadCardTemplate(file, &FTemplate, AError);
}

TCardObject *TCardReport::FindObject(const QString &AName)
{
    for (TCardObject &object : FTemplate.Objects)
        if (object.Name == AName)
            return &object;
    return nullptr;
}

void TCardReport::SetScriptVariable(const QString &AName, const QString &AValue)
{
    // insert replaces any value already stored under that name.
    FTemplate.ScriptVariables.insert(AName, AValue);
}

QString TCardReport::ScriptVariable(const QString &AName) const
{
    return FTemplate.ScriptVariables.value(AName);
}

QString TCardReport::Value(const QString &AName) const
{
    // Script variables win over OnGetValue; with neither, the placeholder becomes empty text.
    if (FTemplate.ScriptVariables.contains(AName))
        return FTemplate.ScriptVariables.value(AName);
    return OnGetValue ? OnGetValue(AName) : QString();
}

QString TCardReport::Resolve(const QString &AText, bool AEscape) const
{
    // A placeholder is bracketed text that contains no brackets itself: in "[a[b]" only "[b]" is
    // replaced, and "[a" stays as text.
    static const QRegularExpression variable(QStringLiteral("\\[([^\\[\\]]*)\\]"));
    QString result;
    qsizetype from = 0;
    for (const QRegularExpressionMatch &match : variable.globalMatch(AText)) {
        // Copies the text between the previous match and this one unchanged.
        result += AText.mid(from, match.capturedStart() - from);
        const QString value = Value(match.captured(1));
        // A value is text, never markup, also inside formatted text.
        result += AEscape ? value.toHtmlEscaped() : value;
        from = match.capturedEnd();
    }
    return result + AText.mid(from);
}

bool TCardReport::PrepareReport(TPreparedCard *ACard, QString *AError)
{
    TPreparedCard card;
    card.PageSize = FTemplate.PageSize;
    card.Margins = FTemplate.Margins;
    for (qsizetype i = 0; i < FTemplate.Objects.size(); ++i) {
        // The callback gets the template's own object, so its changes last into later
        // PrepareReport calls.
        if (OnBeforePrint)
            OnBeforePrint(FTemplate.Objects[i]);
        // The object is read after the callback, so the copy below sees any change it made.
        const TCardObject &object = FTemplate.Objects.at(i);
        TPreparedObject prepared;
        prepared.Kind = object.Kind;
        prepared.Rect = object.Rect;
        prepared.FontFamily = object.FontFamily;
        prepared.FontSize = object.FontSize;
        prepared.Alignment = object.Alignment;
        prepared.GapX = object.GapX;
        prepared.GapY = object.GapY;
        prepared.LineWidth = object.LineWidth;
        switch (object.Kind) {
        case TCardObjectKind::Rectangle:
            break;
        case TCardObjectKind::Text:
            // Plain text takes values as they are, while formatted text is HTML and gets them
            // escaped.
            prepared.Text = Resolve(object.Content, false);
            break;
        case TCardObjectKind::FormattedText:
            prepared.Text = Resolve(object.Content, true);
            break;
        case TCardObjectKind::Barcode:
            prepared.Text
                = object.Expression.isEmpty() ? object.Text : Resolve(object.Expression, false);
            // The first barcode that fails to encode stops preparation and leaves ACard untouched.
            if (!EncodeCode128Fnc1(prepared.Text, &prepared.Bars, AError))
                return false;
            prepared.ModuleWidth = ModuleAtZoom1 * object.Zoom;
            // A barcode's width comes from its module count, not from the template: 68 modules at
            // zoom 1 make about 18 mm.
            prepared.Rect.setWidth(prepared.Bars.Modules * prepared.ModuleWidth);
            break;
        }
        card.Objects << prepared;
    }
    *ACard = card;
    return true;
}

qreal DotsPerMillimetre(const QPainter &APainter)
{
    // The horizontal dpi serves both axes; at 600 dpi one millimetre is about 23.6 device units.
    return APainter.device()->logicalDpiX() / 25.4;
}

void DrawCard(QPainter &APainter, const TPreparedCard &ACard, const QPointF &AOrigin)
{
    const qreal scale = DotsPerMillimetre(APainter);
    // save and restore bracket the pen, brush and font that the objects set, so the caller's
    // painter state comes back unchanged.
    APainter.save();
    for (const TPreparedObject &object : ACard.Objects) {
        // AOrigin and the object's rectangle are both in millimetres, and their sum is scaled, so
        // rect is in device units.
        const QRectF rect((AOrigin.x() + object.Rect.x()) * scale,
                          (AOrigin.y() + object.Rect.y()) * scale, object.Rect.width() * scale,
                          object.Rect.height() * scale);
        switch (object.Kind) {
        case TCardObjectKind::Rectangle: {
            // The frame stays inside the object's bounds.
            const qreal width = object.LineWidth * scale;
            APainter.setPen(QPen(Qt::black, width));
            APainter.setBrush(Qt::NoBrush);
            // The rectangle is inset by half the pen width because a stroke is centred on its
            // path, which keeps the frame's outer edge on the object's bounds.
            APainter.drawRect(rect.adjusted(width / 2, width / 2, -width / 2, -width / 2));
            break;
        }
        case TCardObjectKind::Text:
            DrawText(APainter, object, rect);
            break;
        case TCardObjectKind::FormattedText:
            DrawFormattedText(APainter, object, rect, scale);
            break;
        case TCardObjectKind::Barcode:
            DrawBarcode(APainter, object, rect, scale);
            break;
        }
    }
    APainter.restore();
}
