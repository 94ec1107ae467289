#pragma once

#include "TCardBarcode.h"
#include "TCardTemplate.h"

#include <QList>
#include <QPointF>
#include <QString>

#include <functional>

class QPaintDevice;
class QPainter;

// An object ready to draw: every variable resolved, a barcode's bars laid out.
struct TPreparedObject
{
    TCardObjectKind Kind = TCardObjectKind::Text;
    QRectF Rect;
    QString FontFamily;
    qreal FontSize = 10;
    Qt::Alignment Alignment;
    // The text; for formatted text Qt rich text; for a barcode its human-readable line.
    QString Text;
    qreal GapX = 0;
    qreal GapY = 0;
    qreal LineWidth = 0;
    // Barcode: the bars and the width of one module, in millimetres.
    TBarcodeBars Bars;
    qreal ModuleWidth = 0;
};

// How a formatted text is drawn in its box: at its own font size, or smaller down to the least
// size when it would not fit, and cut with "…" when it does not fit even then.
struct TFittedText
{
    qreal PointSize = 0;
    // Qt rich text as prepared; plain text with "…" at its end when cut.
    QString Text;
    bool Cut = false;
};

// The least font size a formatted text is shrunk to before it is cut.
constexpr qreal LeastFittedPointSize = 9;

// Fits AObject's formatted text into a box of AInner device units on ADevice: whole lines whose
// words are not broken, at the largest size from the object's own down to LeastFittedPointSize
// (never above the object's own) that fits, else cut.
TFittedText FitFormattedText(const TPreparedObject &AObject, const QSizeF &AInner,
                             QPaintDevice *ADevice);

// One prepared card page.
struct TPreparedCard
{
    QSizeF PageSize;
    QMarginsF Margins;
    QList<TPreparedObject> Objects;

    // The size of what is drawn, measured from the printable area's corner.
    QSizeF Extent() const;
};

// The pass card's report: loads a template, answers its variables through OnGetValue, sends
// OnBeforePrint before each object is evaluated, and prepares the card for drawing.
class TCardReport
{
public:
    // Asked for the value of "[NAME]" when NAME is not a script variable.
    std::function<QString(const QString &AName)> OnGetValue;
    // Told before each object evaluates its content; it may change the object.
    std::function<void(TCardObject &AObject)> OnBeforePrint;

    // Empties the report and loads AFileName. False with AError when the file is missing,
    // unreadable or not a template; the report then stays empty.
    bool LoadFromFile(const QString &AFileName, QString *AError);
    void Clear() { FTemplate = {}; }
    bool IsEmpty() const { return FTemplate.Objects.isEmpty(); }

    TCardObject *FindObject(const QString &AName);
    // Sets a script variable, declaring it when the template does not.
    void SetScriptVariable(const QString &AName, const QString &AValue);
    QString ScriptVariable(const QString &AName) const;

    // Prepares the loaded template. False with AError when an object cannot be prepared
    // (a barcode whose content does not encode).
    bool PrepareReport(TPreparedCard *ACard, QString *AError);

private:
    QString Resolve(const QString &AText, bool AEscape) const;
    QString Value(const QString &AName) const;

    TCardTemplate FTemplate;
};

// Draws ACard with its printable area's corner at AOrigin (millimetres from the device's
// top left). Lengths follow the device's resolution, so one drawing serves the screen, the
// printer, PDF and images.
void DrawCard(QPainter &APainter, const TPreparedCard &ACard, const QPointF &AOrigin);

// The device units of one millimetre on APainter's device.
qreal DotsPerMillimetre(const QPainter &APainter);
