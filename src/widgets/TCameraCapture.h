#pragma once

#include <QImage>

// One picture from the computer's camera, for a client's photo. Without a camera (or without
// Qt Multimedia in the build) there is nothing to take.
namespace TCameraCapture {

bool HasCamera();
// A frame of the default camera; a null image when none could be taken.
QImage TakePicture();

} // namespace TCameraCapture
