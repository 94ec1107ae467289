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
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

// Client photos: what the editor stores from a file, what it refuses, and where a photo is shown.
class TestClientPhotos : public QObject
{
    Q_OBJECT

private:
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
            const QString path = Files.filePath(AName);
            QFile file(path);
            if (file.open(QIODevice::WriteOnly))
                file.write(AContent);
            return path;
        }
        int PhotoRows() const
        {
            int n = 0;
            Dm.Sql().Select({"SELECT COUNT(*) AS N FROM CLIENT_PHOTOS"}, {},
                            [&](const TSqlRow &ARow) { n = ARow.Int("N"); });
            return n;
        }
    };

    static QByteArray Picture(int AWidth, int AHeight, const char *AFormat)
    {
        QImage image(AWidth, AHeight, QImage::Format_ARGB32);
        image.fill(QColor(200, 40, 40, 255));
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, AFormat);
        return bytes;
    }

    // Opens AForm modally through AExecute and runs AWhileShown on it; false when it never showed.
    static bool WhileShown(QDialog *AForm, const std::function<void()> &AExecute,
                           const std::function<void()> &AWhileShown)
    {
        bool shown = false;
        QTimer::singleShot(0, AForm, [&] {
            if (QApplication::activeModalWidget() != AForm)
                return;
            shown = true;
            AWhileShown();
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
        QTest::newRow("large JPEG, landscape")
            << "a.jpg" << Picture(1600, 1200, "JPEG") << QSize(480, 360);
        QTest::newRow("large PNG, portrait")
            << "b.png" << Picture(600, 1000, "PNG") << QSize(288, 480);
        QTest::newRow("small PNG stays its size")
            << "c.png" << Picture(200, 100, "PNG") << QSize(200, 100);
        // The content decides, not the name.
        QTest::newRow("PNG named .jpg") << "d.jpg" << Picture(960, 480, "PNG") << QSize(480, 240);
    }
    void loadedFromFile()
    {
        QFETCH(QString, fileName);
        QFETCH(QByteArray, content);
        QFETCH(QSize, stored);
        TFixture fx;
        QVERIFY2(fx.Open(), qPrintable(fx.Db.Error()));
        const QString path = fx.File(fileName, content);
        TFormClient form(fx.Dm, fx.Messages);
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
        const QByteArray photo = fx.Dm.GetClientPhoto(fx.ClientId);
        QImage image;
        QVERIFY(image.loadFromData(photo, "JPEG"));
        QVERIFY(photo.startsWith("\xFF\xD8"));
        QCOMPARE(image.size(), stored);
        int createdBy = 0;
        fx.Dm.Sql().Select({"SELECT CREATED_BY FROM CLIENT_PHOTOS WHERE ID_CLIENT = :c_"},
                           {{"c_", fx.ClientId}},
                           [&](const TSqlRow &ARow) { createdBy = ARow.Int("CREATED_BY"); });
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
        QTest::newRow("larger than 20 MB")
            << "huge.jpg" << Picture(100, 100, "JPEG") << qint64(20 * 1024 * 1024 + 1)
            << "Файл «huge.jpg» больше 20 МБ: фото не загружено.";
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
        if (size > 0)
            QVERIFY(QFile::resize(path, size));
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
        QVERIFY(accepted);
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
                auto *remove = form.findChild<QPushButton *>("buttonPhotoDelete");
                QVERIFY(remove->isEnabled());
                QTest::mouseClick(remove, Qt::LeftButton);
                QVERIFY(!remove->isEnabled());
                QVERIFY(!form.findChild<TClientPhotoView *>("viewPhoto")->HasPhoto());
                QTest::mouseClick(form.findChild<QPushButton *>("buttonSave"), Qt::LeftButton);
            }));
        QVERIFY(accepted);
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
        bool accepted = true;
        QVERIFY(WhileShown(
            &form, [&] { accepted = form.Execute(fx.ClientId); },
            [&] {
                QTest::mouseClick(form.findChild<QPushButton *>("buttonPhotoLoad"), Qt::LeftButton);
            }));
        QVERIFY(!accepted);
        QCOMPARE(fx.PhotoRows(), 0);
    }

    // No camera on the machine: the camera's button is not offered.
    void cameraButtonHiddenWithoutCamera()
    {
        TFixture fx;
        QVERIFY2(fx.Open(), qPrintable(fx.Db.Error()));
        TFormClient form(fx.Dm, fx.Messages);
        QVERIFY(!form.findChild<QPushButton *>("buttonPhotoCamera")->isVisibleTo(&form));
    }

    void photoStoreRefusals()
    {
        TFixture fx;
        QVERIFY2(fx.Open(), qPrintable(fx.Db.Error()));
        const QByteArray jpeg = TClientPhoto::FromImage(QImage(10, 10, QImage::Format_RGB32));
        QVERIFY(!fx.Dm.SetClientPhoto(fx.ClientId + 100, jpeg));
        QVERIFY(!fx.Dm.SetClientPhoto(fx.ClientId, QByteArray()));
        CurrentUser.Role = TRole::Kiosk;
        QVERIFY(!fx.Dm.SetClientPhoto(fx.ClientId, jpeg));
        QCOMPARE(fx.PhotoRows(), 0);
        // The kiosk still sees the photo of the client at its screen.
        CurrentUser.Role = TRole::Manager;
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
        TFormClientIn form(fx.Dm, fx.Messages);
        QVERIFY(WhileShown(
            &form, [&] { form.Execute(&client); },
            [&] {
                auto *view = form.findChild<TClientPhotoView *>("viewPhoto");
                QVERIFY(view && view->isVisible());
                QCOMPARE(view->HasPhoto(), withPhoto);
                QVERIFY(!view->pixmap().isNull());
            }));
    }
};

TARVELION_TEST_MAIN(TestClientPhotos)
#include "TestClientPhotos.moc"
