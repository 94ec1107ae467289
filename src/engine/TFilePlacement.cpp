#include "TFilePlacement.h"

#include "TDatabaseFile.h"
#include "TDatabaseLocation.h"
#include "TFileErrors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

const QByteArray PartSuffix = QByteArrayLiteral(".part");

// The longest name a file may have in AFolder.
qsizetype NameMax(const QByteArray &AFolder)
{
    const long max = pathconf(AFolder.isEmpty() ? "." : AFolder.constData(), _PC_NAME_MAX);
    return max > 0 ? qsizetype(max) : qsizetype(NAME_MAX);
}

// ANAME cut to at most ABytes bytes without splitting a character.
QByteArray CutUtf8(const QByteArray &AName, qsizetype ABytes)
{
    QByteArray cut = AName.left(ABytes);
    while (!cut.isEmpty() && QString::fromUtf8(cut).toUtf8() != cut)
        cut.chop(1);
    return cut;
}

// A writer's error number that says what went wrong; anything else is looked into: a full disk
// and a folder gone are what a writer most often fails on without saying.
int CauseOf(int AErrno, const QString &AFileName)
{
    switch (AErrno) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
    case EIO:
    case EACCES:
    case EPERM:
    case EROFS:
    case ENOENT:
    case ENOTDIR:
    case ENAMETOOLONG:
        return AErrno;
    default:
        break;
    }
    const QByteArray folder = QFile::encodeName(QFileInfo(AFileName).absolutePath());
    struct statvfs space
    {
    };
    if (statvfs(folder.constData(), &space) != 0)
        return errno == ENOENT ? ENOENT : AErrno;
    if (space.f_bavail == 0)
        return ENOSPC;
    return AErrno;
}

std::function<bool()> &PlacementStop()
{
    static std::function<bool()> stop;
    return stop;
}

} // namespace

void SetPlacementStop(std::function<bool()> AStop)
{
    PlacementStop() = std::move(AStop);
}

TFilePlacement::~TFilePlacement()
{
    if (FPending)
        QFile::remove(FTemporary);
}

QString TFilePlacement::OutputFolder(const QString &AFolder, QString *ANote)
{
    const auto note = [ANote](const QString &AText) {
        if (ANote)
            *ANote = AText;
    };
    note({});
    if (!AFolder.isEmpty() && QFileInfo(AFolder).isDir())
        return AFolder;
    int code = ENOENT;
    if (!AFolder.isEmpty()) {
        errno = 0;
        if (QDir().mkpath(AFolder) && QFileInfo(AFolder).isDir()) {
            note(FolderMadeText(AFolder));
            return AFolder;
        }
        code = QFileInfo::exists(AFolder) ? ENOTDIR : (errno != 0 ? errno : EACCES);
    }
    const QString home = QDir::homePath();
    if (QFileInfo(home).isDir() && home != QDir::rootPath()) {
        note(FolderNotMadeText(AFolder, code, home));
        return home;
    }
    note(FolderNotMadeText(AFolder, code, QString()));
    return {};
}

QString TFilePlacement::TemporaryNameFor(const QString &AFileName)
{
    const QFileInfo info(AFileName);
    const QByteArray folder = QFile::encodeName(info.path());
    const QByteArray name = QFile::encodeName(info.fileName());
    const qsizetype room = NameMax(folder) - PartSuffix.size();
    const QByteArray partial = (name.size() > room ? CutUtf8(name, room) : name) + PartSuffix;
    return QDir(info.path()).filePath(QFile::decodeName(partial));
}

QString TFilePlacement::Refusal(const QString &AFileName, const TOptions &AOptions)
{
    const QByteArray path = QFile::encodeName(AFileName);
    struct stat target
    {
    };
    if (stat(path.constData(), &target) != 0)
        return {}; // nothing there yet (or not to be found: the write will tell)
    const TDatabaseLocation database = TDatabaseLocation::Parse(AOptions.Database);
    struct stat read
    {
    };
    if (database.IsValid() && !database.IsServer()
        && stat(QFile::encodeName(database.Path).constData(), &read) == 0
        && read.st_dev == target.st_dev && read.st_ino == target.st_ino)
        return TOutputRefusal::IsDatabaseRead(AFileName);
    if (S_ISDIR(target.st_mode))
        return TOutputRefusal::NotRegular(AFileName, true);
    if (!S_ISREG(target.st_mode))
        return TOutputRefusal::NotRegular(AFileName, false);
    if (TDatabaseFile::HasFirebirdHeader(AFileName))
        return TOutputRefusal::IsDatabase(AFileName);
    if (!AOptions.Replace)
        return TOutputRefusal::Exists(AFileName);
    // The mode counts as well as the right: root may write anything, yet a file made read-only
    // was made so on purpose.
    if ((target.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0
        || access(path.constData(), W_OK) != 0)
        return TOutputRefusal::ReadOnly(AFileName);
    return {};
}

bool TFilePlacement::Failed(const QString &AText)
{
    FError = AText;
    if (FPending) {
        QFile::remove(FTemporary);
        FPending = false;
    }
    return false;
}

bool TFilePlacement::Begin(const QString &AFileName, const TOptions &AOptions)
{
    FFileName = AFileName;
    FOptions = AOptions;
    FError.clear();
    const QString refusal = Refusal(AFileName, AOptions);
    if (!refusal.isEmpty())
        return Failed(refusal);
    const QFileInfo info(AFileName);
    if (QFile::encodeName(info.fileName()).size() > NameMax(QFile::encodeName(info.path())))
        return Failed(FileNotWrittenText(AFileName, ENAMETOOLONG));
    FTemporary = TemporaryNameFor(AFileName);
    const QByteArray partial = QFile::encodeName(FTemporary);
    unlink(partial.constData()); // a leftover of an earlier try
    const int fd = open(partial.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return Failed(FileNotWrittenText(AFileName, errno));
    FPending = true;
    // Whatever the umask: the owner's eyes only.
    fchmod(fd, 0600);
    close(fd);
    return true;
}

bool TFilePlacement::Write(const QByteArray &AData)
{
    const int fd = open(QFile::encodeName(FTemporary).constData(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0)
        return Fail(errno);
    qsizetype done = 0;
    while (done < AData.size()) {
        const ssize_t written = ::write(fd, AData.constData() + done, size_t(AData.size() - done));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            const int code = written < 0 ? errno : ENOSPC;
            close(fd);
            return Fail(code);
        }
        done += written;
    }
    // A full disk may show only when the data leave the cache.
    if (fsync(fd) != 0 && errno != EINVAL) {
        const int code = errno;
        close(fd);
        return Fail(code);
    }
    if (close(fd) != 0)
        return Fail(errno);
    return true;
}

bool TFilePlacement::Fail(int AErrno)
{
    return Failed(FileNotWrittenText(FFileName, CauseOf(AErrno, FFileName)));
}

bool TFilePlacement::Fail(const QString &ACause)
{
    return Failed(FileNotWrittenText(FFileName, ACause));
}

bool TFilePlacement::Commit()
{
    if (!FPending)
        return Failed(FError.isEmpty() ? FileNotWrittenText(FFileName, 0) : FError);
    if (PlacementStop() && PlacementStop()())
        return Failed(FileNotWrittenText(FFileName, EINTR));
    const QByteArray from = QFile::encodeName(FTemporary);
    const QByteArray to = QFile::encodeName(FFileName);
    // Asked again at the last moment: a file may have appeared meanwhile.
    const QString refusal = Refusal(FFileName, FOptions);
    if (!refusal.isEmpty())
        return Failed(refusal);
    int result = 0;
    if (FOptions.Replace) {
        // The rename itself replaces an older file, so either the old file or the new one is
        // there at every moment.
        result = ::rename(from.constData(), to.constData());
    } else {
        // link() never replaces a file that appeared meanwhile.
        result = link(from.constData(), to.constData());
        // A file system without hard links: the check above is the last word.
        if (result != 0 && (errno == EPERM || errno == EOPNOTSUPP) && !QFileInfo::exists(FFileName))
            result = ::rename(from.constData(), to.constData());
        else if (result == 0)
            unlink(from.constData());
    }
    if (result != 0) {
        const int code = errno;
        return Failed(code == EEXIST ? TOutputRefusal::Exists(FFileName)
                                     : FileNotWrittenText(FFileName, code));
    }
    FPending = false;
    return true;
}
