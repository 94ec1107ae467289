/*
 * Turns picture files and images into the stored client photo, a JPEG whose longer side is at most
 * MaxSide, and shows it in a fixed-size label. FromFile checks the file's size and its true format
 * and decodes within memory limits. It then hands the image to FromImage, which scales it,
 * flattens transparency and encodes it. TClientPhotoView loads stored JPEG bytes back, falling
 * back to the drawn Silhouette when they are empty or do not load.
 */
#include "TClientPhoto.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace TClientPhoto {

QByteArray FromImage(const QImage &AImage)
{
    if (AImage.isNull())
        return {};
    QImage image = AImage;
    // Only larger pictures are scaled, to fit 480 by 480 with the ratio kept: 1920×1080 becomes
    // 480×270.
    if (image.width() > MaxSide || image.height() > MaxSide)
        image = image.scaled(MaxSide, MaxSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // JPEG has no transparency: a PNG's transparent parts become white, not black.
    if (image.hasAlphaChannel()) {
        QImage flat(image.size(), QImage::Format_RGB32);
        flat.fill(Qt::white);
        QPainter painter(&flat);
        painter.drawImage(0, 0, image);
        painter.end();
        image = flat;
    }
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    // Encoded at quality 85. A failed encode gives an empty result, which FromFile reports as a
    // failed conversion.
    if (!image.save(&buffer, "JPEG", 85))
        return {};
    return jpeg;
}

QByteArray FromFile(const QString &AFileName, QString *AError)
{
    const auto fail = [AError](const QString &AText) {
        if (AError)
            *AError = AText;
        return QByteArray();
    };
    const QFileInfo info(AFileName);
    if (!info.isFile())
        return fail(QStringLiteral("Файл «%1» не найден.").arg(info.fileName()));
    // Judged from the file's size alone, so an oversized file is never decoded.
    if (info.size() > MaxFileSize)
        return fail(
            QStringLiteral("Файл «%1» больше 20 МБ: фото не загружено.").arg(info.fileName()));
    // The content decides, not the name.
    QImageReader reader(AFileName);
    reader.setDecideFormatFromContent(true);
    const QByteArray format = reader.format();
    const QString notPicture
        = QStringLiteral("Файл «%1» не является изображением JPEG или PNG: фото не загружено.")
              .arg(info.fileName());
    // Only these two formats are accepted, whatever the file name's suffix says.
    if (format != "jpeg" && format != "png")
        return fail(notPicture);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    QImage image;
    if (format == "jpeg") {
        // A camera's photo is decoded straight at the stored size (the decoder scales while it
        // reads), so no picture is too large for memory and none takes long.
        if (size.width() > MaxSide || size.height() > MaxSide)
            reader.setScaledSize(size.scaled(MaxSide, MaxSide, Qt::KeepAspectRatio));
        image = reader.read();
    } else {
        // The PNG decoder reads the whole picture before any scaling: the reader's guard against
        // huge allocations is widened for it, up to a limit that a file of a camera's size stays
        // under.
        const qint64 bytes = qint64(size.width()) * size.height() * 8;
        // A 12000×12000 PNG would need 12000 × 12000 × 8 = 1,152,000,000 bytes. That is above 1024
        // MB (1,073,741,824 bytes), so it is refused before decoding. An invalid size skips this
        // check.
        if (size.isValid() && bytes > qint64(MaxDecodeMegabytes) * 1024 * 1024)
            return fail(QStringLiteral("Изображение «%1» слишком велико (%2×%3): фото не "
                                       "загружено.")
                            .arg(info.fileName())
                            .arg(size.width())
                            .arg(size.height()));
        // The allocation limit is shared by every QImageReader, so it is raised only for this read
        // and set back right after. A limit of 0 means no limit and is left as it is.
        const int limit = QImageReader::allocationLimit();
        if (limit > 0)
            QImageReader::setAllocationLimit(qMax(limit, MaxDecodeMegabytes));
        image = reader.read();
        QImageReader::setAllocationLimit(limit);
    }
    if (image.isNull())
        return fail(notPicture);
    const QByteArray jpeg = FromImage(image);
    if (jpeg.isEmpty())
        return fail(QStringLiteral("Не удалось преобразовать изображение в JPEG."));
    return jpeg;
}

QPixmap Silhouette(const QSize &ASize)
{
    QPixmap pixmap(ASize);
    pixmap.fill(QColor(0xe4, 0xe6, 0xea));
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xa9, 0xae, 0xb8));
    const qreal w = ASize.width();
    const qreal h = ASize.height();
    // The head follows the smaller side and the body the full size. For 120×150 the head is 43.2
    // across and starts 24 from the top, and the shoulders rise to about 70.7.
    const qreal head = qMin(w, h) * 0.36;
    painter.drawEllipse(QRectF((w - head) / 2, h * 0.16, head, head));
    QPainterPath shoulders;
    const qreal top = h * 0.16 + head * 1.08;
    shoulders.moveTo(w * 0.12, h);
    // One cubic curve from the lower left to the lower right, pulled up to just below the head,
    // forms the shoulders.
    shoulders.cubicTo(w * 0.12, top, w * 0.88, top, w * 0.88, h);
    shoulders.closeSubpath();
    painter.drawPath(shoulders);
    return pixmap;
}

} // namespace TClientPhoto

TClientPhotoView::TClientPhotoView(QWidget *AParent)
    : QLabel(AParent)
{
    setObjectName(QStringLiteral("labelPhoto"));
    setAlignment(Qt::AlignCenter);
    setFixedSize(120, 150);
    setFrameShape(QFrame::StyledPanel);
    // Starts with the silhouette, so the label never shows empty before a photo is set.
    ShowPhoto({});
}

void TClientPhotoView::ShowPhoto(const QByteArray &AJpeg)
{
    QPixmap photo;
    // Bytes that are empty and bytes that do not load as JPEG both count as no photo.
    FHasPhoto = !AJpeg.isEmpty() && photo.loadFromData(AJpeg, "JPEG");
    // The picture is fitted inside the frame, not over it.
    const QSize room = contentsRect().size();
    if (FHasPhoto)
        setPixmap(photo.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    else
        setPixmap(TClientPhoto::Silhouette(room));
    setToolTip(FHasPhoto ? QString() : QStringLiteral("Нет фото"));
}
