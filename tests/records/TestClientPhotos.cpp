/*
 * Tests how the client editor loads, refuses, deletes and stores a client photo, and where a photo
 * is shown. TFixture opens a test database, adds one client, sets the current user's id to 3 and
 * writes sample files into a temporary directory. WhileShown opens a form modally, runs the test's
 * steps inside its event loop, and rejects the form if it is still open. Picture produces real
 * JPEG, PNG or BMP bytes, while PngChunk and PngHeader build a PNG that declares a size but
 * carries no pixels. The slots then compare what the database holds with what the form showed and
 * which messages it recorded.
 */
#include "TClientPhoto.h"
#include "TDModule.h"
#include "TFormClient.h"
#include "TFormClientIn.h"
#include "TMessageRecorder.h"
#include "TTestDatabase.h"
#include "TTestMain.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QGroupBox>
#include <QImage>
#include <QImageReader>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QtEndian>

#include <functional>
#include <memory>

// Client photos: what the editor stores from a file, what it refuses, and where a photo is shown.
class TestClientPhotos : public QObject
{
    Q_OBJECT

private:
    // Each test builds its own fixture, so the database, the temporary directory and the client
    // are fresh every time.
    struct TFixture
    {
        TTestDatabase Db;
        TDModule Dm;
        TMessageRecorder Messages;
        QTemporaryDir Files;
        int ClientId = 0;

        bool Open()
        {
            if (!Db.Open(Dm) || !Files.isValid())
                return false;
            // Resetting CurrentUser here also undoes any role a previous test left set, such as
            // the kiosk role that photoStoreRefusals ends with. The id 3 is what the stored
            // photo's CREATED_BY is later compared against.
            CurrentUser = TUser();
            CurrentUser.Id = 3;
            TClient client;
            client.LastName = QStringLiteral("Смирнова");
            client.FirstName = QStringLiteral("Ольга");
            client.IsActive = true;
            ClientId = Dm.AddClient(&client);
            return ClientId > 0;
        }
        QString File(const QString &AName, const QByteArray &AContent) const
        {
            // Files live in the temporary directory, which is removed together with the fixture.
            const QString path = Files.filePath(AName);
            QFile file(path);
            if (file.open(QIODevice::WriteOnly))
                file.write(AContent);
            return path;
        }
        int PhotoRows() const
        {
            int n = 0;
            // This counts photo rows for every client. The fixture holds a single client, so the
            // result is 0 or 1.
            Dm.Sql().Select({"SELECT COUNT(*) AS N FROM CLIENT_PHOTOS"}, {},
                            [&](const TSqlRow &ARow) { n = ARow.Int("N"); });
            return n;
        }
    };

    static QByteArray Picture(int AWidth, int AHeight, const char *AFormat)
    {
        // The image is one opaque colour, so only its size and format vary between rows.
        QImage image(AWidth, AHeight, QImage::Format_ARGB32);
        image.fill(QColor(200, 40, 40, 255));
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        // The format string picks the encoder, so the bytes form a real file of that kind whatever
        // name they are later saved under.
        image.save(&buffer, AFormat);
        return bytes;
    }

    // One chunk of a PNG file: length, type, data and CRC-32.
    static QByteArray PngChunk(const QByteArray &AType, const QByteArray &AData)
    {
        // The checksum covers the chunk type and its data but not the length field, following
        // PNG's chunk layout.
        const QByteArray body = AType + AData;
        // This is bitwise CRC-32. The register starts at all ones. For each byte, eight shifts are
        // made, and the reversed polynomial is XORed in whenever the low bit was set; 0u - (crc &
        // 1u) turns that bit into an all-ones or all-zero mask. The result is inverted at the end.
        quint32 crc = 0xFFFFFFFFu;
        for (const char c : body) {
            crc ^= quint8(c);
            for (int bit = 0; bit < 8; ++bit)
                crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
        char length[4];
        char check[4];
        qToBigEndian(quint32(AData.size()), length);
        qToBigEndian(crc ^ 0xFFFFFFFFu, check);
        return QByteArray(length, 4) + body + QByteArray(check, 4);
    }
    // A PNG file that says it holds an AWidth × AHeight picture, and holds no pixels.
    static QByteArray PngHeader(quint32 AWidth, quint32 AHeight)
    {
        QByteArray header;
        // The IHDR data opens with the width and then the height, each as four big-endian bytes.
        for (const quint32 side : {AWidth, AHeight}) {
            char bytes[4];
            qToBigEndian(side, bytes);
            header.append(bytes, 4);
        }
        header.append("\x08\x06\x00\x00\x00", 5); // 8 bits, RGBA
        // The eight-byte signature comes first. IDAT is empty, so a reader can learn the declared
        // size from the header with no pixel data to decode.
        return QByteArray("\x89PNG\r\n\x1a\n", 8) + PngChunk("IHDR", header)
               + PngChunk("IDAT", QByteArray()) + PngChunk("IEND", QByteArray());
    }

    // Opens AForm modally through AExecute and runs AWhileShown on it; false when it never showed.
    static bool WhileShown(QDialog *AForm, const std::function<void()> &AExecute,
                           const std::function<void()> &AWhileShown)
    {
        bool shown = false;
        // The zero-delay timer is queued before AExecute starts the modal loop, so it fires inside
        // that loop. With AForm as its context, the timer is dropped if the form is destroyed
        // first.
        QTimer::singleShot(0, AForm, [&] {
            // The steps run only when this form is the active modal widget, so a form that never
            // opened leaves shown false.
            if (QApplication::activeModalWidget() != AForm)
                return;
            shown = true;
            // A failing QVERIFY inside AWhileShown only leaves that lambda. QtTest still records
            // the failure, and the form is rejected below.
            AWhileShown();
            // A save click may already have closed the form. Otherwise reject ends the modal loop
            // so that AExecute returns.
            if (AForm->isVisible())
                AForm->reject();
        });
        AExecute();
        return shown;
    }

private slots:
    void loadedFromFile_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QSize>("stored");
        // The image reader's allocation limit in MB for the row; 0 leaves Qt's own.
        QTest::addColumn<int>("readerLimit");
        // The stored sizes show the photo scaled so its longer side is 480 and never enlarged. For
        // example, 1600×1200 becomes 480×360, 600×1000 becomes 288×480, and 200×100 stays as it
        // is.
        QTest::newRow("large JPEG, landscape")
            << "a.jpg" << Picture(1600, 1200, "JPEG") << QSize(480, 360) << 0;
        QTest::newRow("large PNG, portrait")
            << "b.png" << Picture(600, 1000, "PNG") << QSize(288, 480) << 0;
        QTest::newRow("small PNG stays its size")
            << "c.png" << Picture(200, 100, "PNG") << QSize(200, 100) << 0;
        // The content decides, not the name.
        QTest::newRow("PNG named .jpg")
            << "d.jpg" << Picture(960, 480, "PNG") << QSize(480, 240) << 0;
        // Pictures that take more memory decoded whole than the image reader allows.
        QTest::newRow("50-megapixel phone photo")
            << "phone.jpg" << Picture(8160, 6120, "JPEG") << QSize(480, 360) << 0;
        // Decoded at 4 bytes a pixel, 3000×2000 needs 24 000 000 bytes and 2400×1800 needs 17 280
        // 000. Both exceed a 16 MB limit of 16 777 216 bytes, so a whole decode at full size would
        // be refused.
        QTest::newRow("JPEG past the reader's limit")
            << "e.jpg" << Picture(3000, 2000, "JPEG") << QSize(480, 320) << 16;
        QTest::newRow("PNG past the reader's limit")
            << "f.png" << Picture(2400, 1800, "PNG") << QSize(480, 360) << 16;
    }
    void loadedFromFile()
    {
        QFETCH(QString, fileName);
        QFETCH(QByteArray, content);
        QFETCH(QSize, stored);
        QFETCH(int, readerLimit);
        // The reader's limit is global to the process. The scope guard puts back the value read
        // here however the test exits, so a 16 MB row does not shrink the limit for later rows.
        const int limit = QImageReader::allocationLimit();
        const auto restore = qScopeGuard([limit] { QImageReader::setAllocationLimit(limit); });
        if (readerLimit > 0)
            QImageReader::setAllocationLimit(readerLimit);
        TFixture fx;
        QVERIFY2(fx.Open(), qPrintable(fx.Db.Error()));
        const QString path = fx.File(fileName, content);
        TFormClient form(fx.Dm, fx.Messages);
        // The chooser is replaced by a lambda that returns the prepared path, so the load button
        // reads the file without a file dialog.
        form.SetPhotoFileChooser([&] { return path; });
        bool accepted = false;
        QVERIFY(WhileShown(
            &form, [&] { accepted = form.Execute(fx.ClientId); },
            [&] {
                auto *view = form.findChild<TClientPhotoView *>("viewPhoto");
                QVERIFY(!view->HasPhoto());
                QTest::mouseClick(form.findChild<QPushButton *>("buttonPhotoLoad"), Qt::LeftButton);
                QVERIFY(view->HasPhoto());
                // Nothing is stored before the client is saved.
                QCOMPARE(fx.PhotoRows(), 0);
                QTest::mouseClick(form.findChild<QPushButton *>("buttonSave"), Qt::LeftButton);
            }));
        QVERIFY(accepted);
        QCOMPARE(fx.Messages.Texts(), QStringList());
        // In every row the stored bytes decode as JPEG and begin with the JPEG start-of-image
        // marker, even when the file was PNG.
        const QByteArray photo = fx.Dm.GetClientPhoto(fx.ClientId);
        QImage image;
        QVERIFY(image.loadFromData(photo, "JPEG"));
        QVERIFY(photo.startsWith("\xFF\xD8"));
        QCOMPARE(image.size(), stored);
        int createdBy = 0;
        fx.Dm.Sql().Select({"SELECT CREATED_BY FROM CLIENT_PHOTOS WHERE ID_CLIENT = :c_"},
                           {{"c_", fx.ClientId}},
                           [&](const TSqlRow &ARow) { createdBy = ARow.Int("CREATED_BY"); });
        // 3 is the user id set in TFixture::Open.
        QCOMPARE(createdBy, 3);
    }

    void refusedFiles_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<QString>("message");
        QTest::newRow("text named .jpg")
            << "note.jpg" << QByteArray("не картинка") << qint64(0)
            << "Файл «note.jpg» не является изображением JPEG или PNG: фото не загружено.";
        QTest::newRow("BMP") << "scan.png" << Picture(50, 50, "BMP") << qint64(0)
                             << "Файл «scan.png» не является изображением JPEG или PNG: фото не "
                                "загружено.";
        // This row's JPEG is small; refusedFiles pads the file on disk to the size given. The last
        // row's header declares 20000×20000, which is 400 million pixels, and its message quotes
        // those numbers.
        QTest::newRow("larger than 20 MB")
            << "huge.jpg" << Picture(100, 100, "JPEG") << qint64(20 * 1024 * 1024 + 1)
            << "Файл «huge.jpg» больше 20 МБ: фото не загружено.";
        // Its header alone tells that no memory would hold the picture decoded.
        QTest::newRow("PNG too large to decode")
            << "poster.png" << PngHeader(20000, 20000) << qint64(0)
            << "Изображение «poster.png» слишком велико (20000×20000): фото не загружено.";
    }
    void refusedFiles()
    {
        QFETCH(QString, fileName);
        QFETCH(QByteArray, content);
        QFETCH(qint64, size);
        QFETCH(QString, message);
        TFixture fx;
        QVERIFY2(fx.Open(), qPrintable(fx.Db.Error()));
        const QString path = fx.File(fileName, content);
        // Only the 20 MB row has a non-zero size. Its file is padded to 20 971 521 bytes, one byte
        // past 20 × 1024 × 1024.
        if (size > 0)
            QVERIFY(QFile::resize(path, size));
        // A photo is stored first, so the test can show that a refused file leaves it both stored
        // and shown.
        QVERIFY(fx.Dm.SetClientPhoto(
            fx.ClientId, TClientPhoto::FromImage(QImage(10, 10, QImage::Format_RGB32))));
        const QByteArray before = fx.Dm.GetClientPhoto(fx.ClientId);
        TFormClient form(fx.Dm, fx.Messages);
        form.SetPhotoFileChooser([&] { return path; });
        bool accepted = false;
        QVERIFY(WhileShown(
            &form, [&] { accepted = form.Execute(fx.ClientId); },
            [&] {
                QTest::mouseClick(form.findChild<QPushButton *>("buttonPhotoLoad"), Qt::LeftButton);
                // The photo shown is still the one stored.
                QVERIFY(form.findChild<TClientPhotoView *>("viewPhoto")->HasPhoto());
                QTest::mouseClick(form.findChild<QPushButton *>("buttonSave"), Qt::LeftButton);
            }));
        // The client is still saved: a refused file costs only the new photo, not the editor's
        // other work.
        QVERIFY(accepted);
        // Exactly the one refusal message is recorded, with the file's name inside it.
        QCOMPARE(fx.Messages.Texts(), QStringList{message});
        QCOMPARE(fx.Dm.GetClientPhoto(fx.ClientId), before);
    }

    void deleted()
    {
        TFixture fx;
        QVERIFY2(fx.Open(), qPrintable(fx.Db.Error()));
        QVERIFY(fx.Dm.SetClientPhoto(
            fx.ClientId, TClientPhoto::FromImage(QImage(10, 10, QImage::Format_RGB32))));
        TFormClient form(fx.Dm, fx.Messages);
        bool accepted = false;
        QVERIFY(WhileShown(
            &form, [&] { accepted = form.Execute(fx.ClientId); },
            [&] {
                // The delete button is enabled only while a photo is shown. After the click it is
                // disabled and the view is empty.
                auto *remove = form.findChild<QPushButton *>("buttonPhotoDelete");
                QVERIFY(remove->isEnabled());
                QTest::mouseClick(remove, Qt::LeftButton);
                QVERIFY(!remove->isEnabled());
                QVERIFY(!form.findChild<TClientPhotoView *>("viewPhoto")->HasPhoto());
                QTest::mouseClick(form.findChild<QPushButton *>("buttonSave"), Qt::LeftButton);
            }));
        QVERIFY(accepted);
        // Saving after a delete removes the row itself, not only its bytes.
        QVERIFY(fx.Dm.GetClientPhoto(fx.ClientId).isEmpty());
        QCOMPARE(fx.PhotoRows(), 0);
    }

    // Closing the editor without saving stores nothing of the photo either.
    void closedWithoutSaving()
    {
        TFixture fx;
        QVERIFY2(fx.Open(), qPrintable(fx.Db.Error()));
        const QString path = fx.File("a.png", Picture(100, 100, "PNG"));
        TFormClient form(fx.Dm, fx.Messages);
        form.SetPhotoFileChooser([&] { return path; });
        // accepted starts true, so a false afterwards can only come from Execute. No save is
        // clicked, so WhileShown rejects the still-open form.
        bool accepted = true;
        QVERIFY(WhileShown(
            &form, [&] { accepted = form.Execute(fx.ClientId); },
            [&] {
                QTest::mouseClick(form.findChild<QPushButton *>("buttonPhotoLoad"), Qt::LeftButton);
            }));
        QVERIFY(!accepted);
        QCOMPARE(fx.PhotoRows(), 0);
    }

    // Without a camera the camera's button stays in its place, unavailable, and says why.
    void cameraButton_data()
    {
        QTest::addColumn<bool>("camera");
        QTest::addColumn<QString>("toolTip");
        QTest::newRow("camera") << true << QString();
        QTest::newRow("no camera") << false << "Камера не найдена";
    }
    void cameraButton()
    {
        QFETCH(bool, camera);
        QFETCH(QString, toolTip);
        TFixture fx;
        QVERIFY2(fx.Open(), qPrintable(fx.Db.Error()));
        TFormClient form(fx.Dm, fx.Messages);
        // SetCameraCheck replaces the camera probe, so both rows behave the same whether or not a
        // real camera is present.
        form.SetCameraCheck([&] { return camera; });
        QVERIFY(WhileShown(
            &form, [&] { form.Execute(fx.ClientId); },
            [&] {
                auto *button = form.findChild<QPushButton *>("buttonPhotoCamera");
                QVERIFY(button->isVisible());
                QCOMPARE(button->isEnabled(), camera);
                QCOMPARE(button->toolTip(), toolTip);
            }));
    }

    // The editor is as large as its fields and the photo need: nothing is cut.
    void photoFitsTheEditor()
    {
        TFixture fx;
        QVERIFY2(fx.Open(), qPrintable(fx.Db.Error()));
        QVERIFY(fx.Dm.SetClientPhoto(
            fx.ClientId, TClientPhoto::FromImage(QImage(300, 400, QImage::Format_RGB32))));
        TFormClient form(fx.Dm, fx.Messages);
        QVERIFY(WhileShown(
            &form, [&] { form.Execute(fx.ClientId); },
            [&] {
                // Maps a widget's top-left corner into form coordinates and keeps the widget's
                // size, so rectangles of nested widgets can be compared.
                const auto inForm = [&form](const QWidget *AWidget) {
                    return QRect(AWidget->mapTo(&form, QPoint(0, 0)), AWidget->size());
                };
                auto *group = form.findChild<QGroupBox *>("groupPhoto");
                auto *view = form.findChild<TClientPhotoView *>("viewPhoto");
                QVERIFY(view->HasPhoto());
                // The failure text gives how many pixels the view runs past the group's bottom
                // edge.
                QVERIFY2(inForm(group).contains(inForm(view)),
                         qPrintable(QStringLiteral("%1 px of the photo cut")
                                        .arg(inForm(view).bottom() - inForm(group).bottom())));
                QVERIFY(form.rect().contains(inForm(group)));
                QVERIFY(form.rect().contains(inForm(form.findChild<QPushButton *>("buttonSave"))));
                // The form must be at least as tall as its layout asks for.
                QVERIFY(form.height() >= form.minimumSizeHint().height());
            }));
    }

    void photoStoreRefusals()
    {
        TFixture fx;
        QVERIFY2(fx.Open(), qPrintable(fx.Db.Error()));
        const QByteArray jpeg = TClientPhoto::FromImage(QImage(10, 10, QImage::Format_RGB32));
        // Three stores are refused: a client id with no record, empty bytes, and below, any store
        // made under the kiosk role. No row is written by any of them.
        QVERIFY(!fx.Dm.SetClientPhoto(fx.ClientId + 100, jpeg));
        QVERIFY(!fx.Dm.SetClientPhoto(fx.ClientId, QByteArray()));
        CurrentUser.Role = TRole::Kiosk;
        QVERIFY(!fx.Dm.SetClientPhoto(fx.ClientId, jpeg));
        QCOMPARE(fx.PhotoRows(), 0);
        // The kiosk still sees the photo of the client at its screen.
        CurrentUser.Role = TRole::Manager;
        // A manager may store the photo. The kiosk may then read it back but not delete it, so one
        // row remains.
        QVERIFY(fx.Dm.SetClientPhoto(fx.ClientId, jpeg));
        CurrentUser.Role = TRole::Kiosk;
        QCOMPARE(fx.Dm.GetClientPhoto(fx.ClientId), jpeg);
        QVERIFY(!fx.Dm.DeleteClientPhoto(fx.ClientId));
        QCOMPARE(fx.PhotoRows(), 1);
    }

    void shownAtCheckIn_data()
    {
        QTest::addColumn<bool>("withPhoto");
        QTest::newRow("photo") << true;
        QTest::newRow("silhouette") << false;
    }
    void shownAtCheckIn()
    {
        QFETCH(bool, withPhoto);
        TFixture fx;
        QVERIFY2(fx.Open(), qPrintable(fx.Db.Error()));
        if (withPhoto)
            QVERIFY(fx.Dm.SetClientPhoto(
                fx.ClientId, TClientPhoto::FromImage(QImage(40, 50, QImage::Format_RGB32))));
        TClient client = fx.Dm.GetClientById(fx.ClientId);
        // This editor's Execute takes a client record rather than an id.
        TFormClientIn form(fx.Dm, fx.Messages);
        QVERIFY(WhileShown(
            &form, [&] { form.Execute(&client); },
            [&] {
                auto *view = form.findChild<TClientPhotoView *>("viewPhoto");
                QVERIFY(view && view->isVisible());
                QCOMPARE(view->HasPhoto(), withPhoto);
                // The pixmap is non-null in both rows, so even the row without a photo draws
                // something in its place.
                QVERIFY(!view->pixmap().isNull());
            }));
    }
};

TARVELION_TEST_MAIN(TestClientPhotos)
#include "TestClientPhotos.moc"
