#pragma once

#include <QString>

// The reason of a failed file operation in Russian, from the system's error number.
QString FileErrorText(int AErrno);
