#pragma once

#include <fcntl.h>
#include <unistd.h>

// Keeps what a library prints to the standard error by itself (libxlsxwriter's "[ERROR] ..."
// lines, in English) from reaching the user while it works: the caller tells the reason in its
// own words. The standard error goes to /dev/null while the object lives.
class TQuietStderr
{
public:
    TQuietStderr()
        : FSaved(fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0))
    {
        const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (FSaved >= 0 && null >= 0)
            dup2(null, STDERR_FILENO);
        if (null >= 0)
            close(null);
    }
    ~TQuietStderr()
    {
        if (FSaved >= 0) {
            dup2(FSaved, STDERR_FILENO);
            close(FSaved);
        }
    }
    TQuietStderr(const TQuietStderr &) = delete;
    TQuietStderr &operator=(const TQuietStderr &) = delete;

private:
    int FSaved;
};
