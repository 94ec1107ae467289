#pragma once

#include <QList>
#include <QMap>
#include <QMarginsF>
#include <QRectF>
#include <QSizeF>
#include <QString>

class QIODevice;

enum class TCardObjectKind { Rectangle, Text, FormattedText, Barcode };

// One object of a card template. Lengths are millimetres from the top left corner of the
// printable area, font sizes points. A barcode's width follows from its code.
struct TCardObject
{
    QString Name;
    TCardObjectKind Kind = TCardObjectKind::Text;
    QRectF Rect;
    QString FontFamily;
    qreal FontSize = 10;
    Qt::Alignment Alignment = Qt::AlignLeft | Qt::AlignTop;
    // A text with "[NAME]" variables; formatted text is Qt rich text.
    QString Content;
    // Inner gaps of formatted text.
    qreal GapX = 0;
    qreal GapY = 0;
    // Frame of a rectangle.
    qreal LineWidth = 0.26;
    // Barcode: the expression gives the content ("[NAME]" or a literal); the text is used when
    // the expression is empty. Zoom 1 makes a module one pixel at 96 dpi.
    QString Expression;
    QString Text;
    qreal Zoom = 1;
};

// A card template: one page with its objects and the script variables it declares.
struct TCardTemplate
{
    QSizeF PageSize{210, 297};
    QMarginsF Margins{10, 10, 10, 10};
    QList<TCardObject> Objects;
    QMap<QString, QString> ScriptVariables;
};

// Reads a template written in the format the README describes. False, with a message naming
// the line, when the text is not such a template.
bool ReadCardTemplate(QIODevice &ADevice, TCardTemplate *ATemplate, QString *AError);
