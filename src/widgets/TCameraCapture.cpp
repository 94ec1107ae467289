/*
 * Takes one still from the default camera with Qt Multimedia when the build enables it; otherwise
 * it only reports no camera and returns a null image. TakePicture joins a camera and an image
 * capture in one session. It then waits in a local event loop until a picture, an error or a
 * timeout ends the wait.
 */
#include "TCameraCapture.h"

#ifdef TARVELION_WITH_CAMERA
#include <QCamera>
#include <QEventLoop>
#include <QImageCapture>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QTimer>
#endif

namespace TCameraCapture {

#ifdef TARVELION_WITH_CAMERA

bool HasCamera()
{
    return !QMediaDevices::videoInputs().isEmpty();
}

QImage TakePicture()
{
    if (!HasCamera())
        return {};
    QCamera camera(QMediaDevices::defaultVideoInput());
    QImageCapture capture;
    QMediaCaptureSession session;
    session.setCamera(&camera);
    session.setImageCapture(&capture);
    QImage result;
    QEventLoop loop;
    // The loop ends on the first of these: a captured image, a capture or camera error, or the
    // timeout. Only a captured image sets result.
    QObject::connect(&capture, &QImageCapture::imageCaptured, &loop,
                     [&](int, const QImage &AImage) {
                         result = AImage;
                         loop.quit();
                     });
    QObject::connect(&capture, &QImageCapture::errorOccurred, &loop, &QEventLoop::quit);
    QObject::connect(&camera, &QCamera::errorOccurred, &loop, &QEventLoop::quit);
    // The camera may not be ready right after start, so capture begins as soon as it reports
    // readiness. The check after start covers a camera that is ready at once.
    QObject::connect(&capture, &QImageCapture::readyForCaptureChanged, &loop, [&](bool AReady) {
        if (AReady)
            capture.capture();
    });
    // A camera that never answers does not hold the editor forever.
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    camera.start();
    if (capture.isReadyForCapture())
        capture.capture();
    // User input is held back while waiting, so the window cannot be used during the capture.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    camera.stop();
    return result;
}

#else

bool HasCamera()
{
    return false;
}

QImage TakePicture()
{
    return {};
}

#endif

} // namespace TCameraCapture
