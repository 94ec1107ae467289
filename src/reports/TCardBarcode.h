#pragma once

#include <QList>
#include <QString>

// The bars of a one-row barcode, in modules (the narrowest bar is one module wide).
struct TBarcodeBars
{
    int Modules = 0;
    struct TBar
    {
        qreal Left = 0;
        qreal Width = 0;
    };
    QList<TBar> Bars;
};

// Encodes AData as Code 128 with FNC1 after the start character (the EAN-128 form) through
// zint. The data is digits, at least two of them. False with AError when it cannot be encoded.
bool EncodeCode128Fnc1(const QString &AData, TBarcodeBars *ABars, QString *AError);
