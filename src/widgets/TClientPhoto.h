#pragma once

#include <QByteArray>
#include <QLabel>
#include <QString>

class QImage;
class QPixmap;

// What a client's photo is made from and how it is shown: a picture file or a camera frame,
// scaled so that its longer side is at most MaxSide and stored as JPEG.
namespace TClientPhoto {

constexpr int MaxSide = 480;
// A larger file is refused before it is read.
constexpr qint64 MaxFileSize = 20 * 1024 * 1024;
// The most memory a PNG may take while it is decoded whole (8 bytes a pixel at most): enough for
// a picture of about 130 megapixels.
constexpr int MaxDecodeMegabytes = 1024;

// AImage scaled down to MaxSide (never up) as JPEG; empty for a null image.
QByteArray FromImage(const QImage &AImage);
// The JPEG or PNG file AFileName as a stored photo; empty with AError set (the operator's text)
// when the file is too large, unreadable or not such a picture.
QByteArray FromFile(const QString &AFileName, QString *AError);
// A neutral head-and-shoulders outline for a client without a photo.
QPixmap Silhouette(const QSize &ASize);

} // namespace TClientPhoto

// Shows a client's photo scaled into its size, or the silhouette when there is none.
class TClientPhotoView : public QLabel
{
    Q_OBJECT

public:
    explicit TClientPhotoView(QWidget *AParent = nullptr);

    // AJpeg as stored; empty shows the silhouette.
    void ShowPhoto(const QByteArray &AJpeg);
    // Whether a photo (not the silhouette) is shown.
    bool HasPhoto() const { return FHasPhoto; }

private:
    bool FHasPhoto = false;
};
