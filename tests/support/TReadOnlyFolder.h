#pragma once

#include <QDir>
#include <QFile>
#include <QString>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

// Makes an existing folder that this process cannot write into, also when it runs as root,
// which ignores the mode bits: the folder is then made immutable as well. Undone when the
// object goes, so the temporary folders can be removed.
class TReadOnlyFolder
{
public:
    explicit TReadOnlyFolder(const QString &APath)
        : FPath(QFile::encodeName(APath))
    {
        chmod(FPath.constData(), 0555);
        if (geteuid() == 0)
            FImmutable = SetImmutable(true);
        // Whether it holds: a file can no longer be made in it.
        const QByteArray probe = FPath + "/.probe";
        const int fd = open(probe.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        FValid = fd < 0;
        if (fd >= 0) {
            close(fd);
            unlink(probe.constData());
        }
    }
    ~TReadOnlyFolder()
    {
        if (FImmutable)
            SetImmutable(false);
        chmod(FPath.constData(), 0755);
    }
    TReadOnlyFolder(const TReadOnlyFolder &) = delete;
    TReadOnlyFolder &operator=(const TReadOnlyFolder &) = delete;

    // False when the folder could still be written (root without the right to make it
    // immutable): the test cannot run here.
    bool IsValid() const { return FValid; }

private:
    bool SetImmutable(bool AOn)
    {
        const int fd = open(FPath.constData(), O_RDONLY | O_DIRECTORY);
        if (fd < 0)
            return false;
        int flags = 0;
        bool done = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        if (done) {
            flags = AOn ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            done = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        close(fd);
        return done;
    }

    QByteArray FPath;
    bool FImmutable = false;
    bool FValid = false;
};
