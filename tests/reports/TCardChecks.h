#pragma once

#include "TCardPages.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <zbar.h>

// What a reader of the printed cards sees: the barcodes a scanner decodes from an image, and
// the text and pages poppler finds in a PDF.
namespace TCardChecks {

// The barcodes zbar decodes in AImage, sorted.
inline QStringList DecodeBarcodes(const QImage &AImage)
{
    // zbar's C interface lives in a namespace of its own when read as C++.
    using namespace zbar;
    const QImage gray = AImage.convertToFormat(QImage::Format_Grayscale8);
    QByteArray pixels;
    pixels.reserve(qsizetype(gray.width()) * gray.height());
    for (int y = 0; y < gray.height(); ++y)
        pixels.append(reinterpret_cast<const char *>(gray.constScanLine(y)), gray.width());

    zbar_image_scanner_t *scanner = zbar_image_scanner_create();
    zbar_image_scanner_set_config(scanner, ZBAR_NONE, ZBAR_CFG_ENABLE, 0);
    zbar_image_scanner_set_config(scanner, ZBAR_CODE128, ZBAR_CFG_ENABLE, 1);
    zbar_image_t *image = zbar_image_create();
    zbar_image_set_format(image, zbar_fourcc('Y', '8', '0', '0'));
    zbar_image_set_size(image, unsigned(gray.width()), unsigned(gray.height()));
    zbar_image_set_data(image, pixels.constData(), unsigned(pixels.size()), nullptr);
    QStringList codes;
    if (zbar_scan_image(scanner, image) > 0)
        for (const zbar_symbol_t *symbol = zbar_image_first_symbol(image); symbol;
             symbol = zbar_symbol_next(symbol))
            codes << QString::fromLatin1(zbar_symbol_get_data(symbol));
    zbar_image_destroy(image);
    zbar_image_scanner_destroy(scanner);
    codes.sort();
    return codes;
}

// Page APage of APages drawn on a white image of ADpi dots per inch.
inline QImage RenderPage(const TCardPages &APages, int APage, int ADpi = 300)
{
    const QSizeF size = APages.PageLayout().fullRect(QPageLayout::Inch).size() * ADpi;
    QImage image(size.toSize(), QImage::Format_RGB32);
    image.setDotsPerMeterX(qRound(ADpi / 0.0254));
    image.setDotsPerMeterY(qRound(ADpi / 0.0254));
    image.fill(Qt::white);
    QPainter painter(&image);
    APages.DrawPage(painter, APage);
    painter.end();
    return image;
}

// Runs AProgram; false when it failed. Its standard output goes to AOutput.
inline bool Run(const QString &AProgram, const QStringList &AArguments, QString *AOutput = nullptr)
{
    QProcess process;
    process.start(AProgram, AArguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0)
        return false;
    if (AOutput)
        *AOutput = QString::fromUtf8(process.readAllStandardOutput());
    return true;
}

// The text of a PDF, as pdftotext reads it.
inline QString PdfText(const QString &AFileName)
{
    QString text;
    Run(QStringLiteral("pdftotext"), {AFileName, QStringLiteral("-")}, &text);
    return text;
}

// The number of pages of a PDF, as pdfinfo reads it; -1 when it is no PDF.
inline int PdfPageCount(const QString &AFileName)
{
    QString info;
    Run(QStringLiteral("pdfinfo"), {AFileName}, &info);
    for (const QString &line : info.split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("Pages:")))
            return line.mid(6).trimmed().toInt();
    return -1;
}

// The pages of a PDF as poppler draws them at ADpi.
inline QList<QImage> PdfPages(const QString &AFileName, int ADpi = 300)
{
    QTemporaryDir folder;
    const QString prefix = folder.filePath(QStringLiteral("page"));
    QList<QImage> pages;
    if (!Run(QStringLiteral("pdftoppm"),
             {QStringLiteral("-r"), QString::number(ADpi), QStringLiteral("-gray"),
              QStringLiteral("-png"), AFileName, prefix}))
        return pages;
    const QStringList files
        = QDir(folder.path()).entryList({QStringLiteral("page*.png")}, QDir::Files, QDir::Name);
    for (const QString &file : files)
        pages << QImage(folder.filePath(file));
    return pages;
}

} // namespace TCardChecks
