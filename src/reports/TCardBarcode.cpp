#include "TCardBarcode.h"

#include <zint.h>

#include <memory>

bool EncodeCode128Fnc1(const QString &AData, TBarcodeBars *ABars, QString *AError)
{
    const auto fail = [AError](const QString &AText) {
        if (AError)
            *AError = AText;
        return false;
    };
    bool digits = AData.size() >= 2;
    for (const QChar c : AData)
        digits = digits && c >= QLatin1Char('0') && c <= QLatin1Char('9');
    if (!digits)
        return fail(QStringLiteral("штрихкод «%1»: ожидаются цифры, не меньше двух").arg(AData));

    // zint's plain Code 128 has no FNC1 escape. Its GS1-128 puts FNC1 after the start
    // character; with the checks off it takes the first two digits as an application
    // identifier and encodes the digits exactly as given.
    const std::unique_ptr<zint_symbol, void (*)(zint_symbol *)> symbol(ZBarcode_Create(),
                                                                       ZBarcode_Delete);
    if (!symbol)
        return fail(QStringLiteral("штрихкод: нет памяти"));
    symbol->symbology = BARCODE_GS1_128;
    symbol->input_mode = DATA_MODE | GS1NOCHECK_MODE;
    symbol->show_hrt = 0;
    const QByteArray data
        = QByteArray("[") + AData.left(2).toLatin1() + "]" + AData.mid(2).toLatin1();
    if (ZBarcode_Encode(symbol.get(), reinterpret_cast<const unsigned char *>(data.constData()),
                        int(data.size()))
            >= ZINT_ERROR
        || ZBarcode_Buffer_Vector(symbol.get(), 0) >= ZINT_ERROR || !symbol->vector
        || symbol->width <= 0)
        return fail(
            QStringLiteral("штрихкод «%1»: %2").arg(AData, QString::fromLatin1(symbol->errtxt)));

    // The vector's units are a fixed multiple of the module; no quiet zone is added.
    const qreal unit = symbol->vector->width / symbol->width;
    TBarcodeBars result;
    result.Modules = symbol->width;
    for (const zint_vector_rect *rect = symbol->vector->rectangles; rect; rect = rect->next)
        result.Bars << TBarcodeBars::TBar{rect->x / unit, rect->width / unit};
    *ABars = result;
    return true;
}
