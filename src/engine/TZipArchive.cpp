/*
 * Writes one file into a new ZIP archive and reads such archives back, through libzip, reporting
 * every failure by throwing TZipError with a reason text from Fail. For writing, TFileSource feeds
 * the input file to libzip in chunks, reporting progress, checking the cancel flag and passing
 * each chunk through the filter. TArchiveTarget receives the archive bytes into a file it creates
 * itself. For reading, OpenForReading opens an archive with a consistency check; EntryNames lists
 * it, and ExtractSingleFile copies one entry into a new file with the same options. A file left
 * half-written by a failure is removed before the throw.
 */
#include "TZipArchive.h"

#include "TFileErrors.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

#include <zip.h>

namespace {

// libzip's own texts are English: the reason is told from the system error when there is one.
QString ZipErrorText(const zip_error_t *AError)
{
    // A system error carries an errno, which FileErrorText turns into the reason; only pure libzip
    // errors reach the switch below.
    if (zip_error_system_type(AError) == ZIP_ET_SYS)
        return FileErrorText(zip_error_code_system(AError));
    switch (zip_error_code_zip(AError)) {
    case ZIP_ER_EXISTS:
        return FileErrorText(EEXIST);
    case ZIP_ER_NOZIP:
    case ZIP_ER_INCONS:
        return QStringLiteral("файл не является архивом ZIP или повреждён");
    case ZIP_ER_CRC:
        return QStringLiteral("архив повреждён (не совпадает контрольная сумма)");
    case ZIP_ER_CANCELLED:
        return QStringLiteral("прервано");
    case ZIP_ER_MEMORY:
        return QStringLiteral("не хватает памяти");
    default:
        // Any code without a text of its own is shown by its libzip number.
        return QStringLiteral("ошибка архива (код %1)").arg(zip_error_code_zip(AError));
    }
}

// Being [[noreturn]], it lets each failing branch below end the function without an else.
[[noreturn]] void Fail(const QString &AReason)
{
    throw TZipError(AReason);
}

// Reads the file for libzip, telling the progress, honouring the cancel flag and passing the
// bytes through the filter.
struct TFileSource
{
    QByteArray Path;
    // The caller's options, read during zip_close, so they must outlive the write.
    const TZipArchive::TOptions *Options = nullptr;
    int Descriptor = -1;
    qint64 Size = 0;
    // Bytes handed to libzip so far; it is also the file offset given to the filter.
    qint64 Done = 0;
    time_t ModifiedTime = 0;
    // Kept here so that libzip can fetch it with ZIP_SOURCE_ERROR after a call returns -1.
    zip_error_t Error{};

    // Records the error and returns -1, which libzip takes as failure of the command.
    zip_int64_t Failed(int AZipError, int ASystemError)
    {
        zip_error_set(&Error, AZipError, ASystemError);
        return -1;
    }

    zip_int64_t Run(void *AData, zip_uint64_t ALength, zip_source_cmd_t ACommand)
    {
        switch (ACommand) {
        case ZIP_SOURCE_OPEN: {
            // A descriptor left open by a failure below is closed on ZIP_SOURCE_CLOSE or
            // ZIP_SOURCE_FREE.
            Descriptor = open(Path.constData(), O_RDONLY | O_CLOEXEC);
            if (Descriptor < 0)
                return Failed(ZIP_ER_OPEN, errno);
            struct stat info
            {
            };
            // info is zero-filled, so when fstat itself fails S_ISDIR is false and fstat's errno
            // is reported; a directory is reported as EISDIR.
            if (fstat(Descriptor, &info) != 0 || !S_ISREG(info.st_mode))
                return Failed(ZIP_ER_OPEN, S_ISDIR(info.st_mode) ? EISDIR : errno);
            Size = info.st_size;
            ModifiedTime = info.st_mtime;
            Done = 0;
            return 0;
        }
        case ZIP_SOURCE_READ: {
            // The flag is checked once per chunk, so a cancel takes effect at the next read.
            if (Options->Cancel && Options->Cancel->load())
                return Failed(ZIP_ER_CANCELLED, 0);
            // The size at the start is what is archived, even when the file grows meanwhile.
            const zip_uint64_t left = zip_uint64_t(Size - Done);
            // For example, with Size 10, Done 8 and a 8192-byte request, 2 bytes are read; once
            // Done reaches Size the read returns 0, which ends the data.
            const size_t wanted = size_t(std::min<zip_uint64_t>(ALength, left));
            size_t got = 0;
            while (got < wanted) {
                const ssize_t n = read(Descriptor, static_cast<char *>(AData) + got, wanted - got);
                if (n < 0 && errno == EINTR)
                    continue;
                if (n < 0)
                    return Failed(ZIP_ER_READ, errno);
                // End of file before the expected size means the file shrank; EIO makes the
                // archive fail instead of holding a short entry.
                if (n == 0)
                    return Failed(ZIP_ER_READ, EIO);
                got += size_t(n);
            }
            // The filter changes the bytes in place, with the offset where they start in the file.
            if (Options->Filter && got > 0)
                Options->Filter(static_cast<char *>(AData), Done, qint64(got));
            Done += qint64(got);
            if (Options->Progress)
                Options->Progress(Done, Size);
            return zip_int64_t(got);
        }
        case ZIP_SOURCE_CLOSE:
            if (Descriptor >= 0)
                close(Descriptor);
            Descriptor = -1;
            return 0;
        case ZIP_SOURCE_STAT: {
            auto *stat = static_cast<zip_stat_t *>(AData);
            zip_stat_init(stat);
            struct stat info
            {
            };
            if (::stat(Path.constData(), &info) != 0)
                return Failed(ZIP_ER_READ, errno);
            // While the file is open, the size fixed at open is reported, so the entry's size
            // matches the bytes actually read.
            stat->size = zip_uint64_t(Descriptor >= 0 ? Size : info.st_size);
            stat->mtime = info.st_mtime;
            stat->valid |= ZIP_STAT_SIZE | ZIP_STAT_MTIME;
            return sizeof(zip_stat_t);
        }
        case ZIP_SOURCE_ERROR:
            return zip_error_to_data(&Error, AData, ALength);
        case ZIP_SOURCE_FREE:
            if (Descriptor >= 0)
                close(Descriptor);
            zip_error_fini(&Error);
            // FREE is libzip's last call for the source: the object deletes itself and must not be
            // touched afterwards.
            delete this;
            return 0;
        case ZIP_SOURCE_SUPPORTS:
            // Without SEEK and TELL the file is read once from its start to its end.
            return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ,
                                                  ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                                  ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
        default:
            return Failed(ZIP_ER_OPNOTSUPP, 0);
        }
    }

    static zip_int64_t Callback(void *AState, void *AData, zip_uint64_t ALength,
                                zip_source_cmd_t ACommand)
    {
        return static_cast<TFileSource *>(AState)->Run(AData, ALength, ACommand);
    }
};

// The archive file for libzip: written straight into a new file that is readable by its owner
// only from its creation (libzip's own temporary file would be world-readable while it is
// written) and removed when the write fails.
struct TArchiveTarget
{
    // The archive's path, created by BEGIN_WRITE.
    QByteArray Path;
    // Open only between BEGIN_WRITE and commit or discard; -1 otherwise.
    int Descriptor = -1;
    zip_error_t Error{};

    zip_int64_t Failed(int AZipError, int ASystemError)
    {
        zip_error_set(&Error, AZipError, ASystemError);
        return -1;
    }

    // Acts only while a descriptor is open, so it never removes a file that this object did not
    // create, and it runs at most once per write.
    void Discard()
    {
        if (Descriptor < 0)
            return;
        close(Descriptor);
        Descriptor = -1;
        unlink(Path.constData());
    }

    zip_int64_t Run(void *AData, zip_uint64_t ALength, zip_source_cmd_t ACommand)
    {
        switch (ACommand) {
        // The archive is always a new one: there is nothing to read.
        case ZIP_SOURCE_STAT:
        case ZIP_SOURCE_OPEN:
            // ENOENT lets ZIP_CREATE start from an empty archive.
            return Failed(ZIP_ER_READ, ENOENT);
        case ZIP_SOURCE_READ:
        case ZIP_SOURCE_SEEK:
        case ZIP_SOURCE_TELL:
            return Failed(ZIP_ER_READ, EBADF);
        case ZIP_SOURCE_CLOSE:
            return 0;
        case ZIP_SOURCE_BEGIN_WRITE:
            // O_EXCL also refuses a file that appeared after the check in WriteSingleFile; mode
            // 0600 applies from creation.
            Descriptor = open(Path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            return Descriptor < 0 ? Failed(ZIP_ER_TMPOPEN, errno) : 0;
        case ZIP_SOURCE_WRITE: {
            zip_uint64_t written = 0;
            // Loops over short writes and retries after EINTR until every byte is written.
            while (written < ALength) {
                const ssize_t n = write(Descriptor, static_cast<const char *>(AData) + written,
                                        size_t(ALength - written));
                if (n < 0 && errno == EINTR)
                    continue;
                if (n < 0)
                    return Failed(ZIP_ER_WRITE, errno);
                written += zip_uint64_t(n);
            }
            return zip_int64_t(written);
        }
        case ZIP_SOURCE_SEEK_WRITE: {
            // The macro checks the argument length and sets Error itself, hence the bare -1.
            auto *args = ZIP_SOURCE_GET_ARGS(zip_source_args_seek_t, AData, ALength, &Error);
            if (!args)
                return -1;
            if (lseek(Descriptor, off_t(args->offset), args->whence) < 0)
                return Failed(ZIP_ER_SEEK, errno);
            return 0;
        }
        case ZIP_SOURCE_TELL_WRITE: {
            const off_t offset = lseek(Descriptor, 0, SEEK_CUR);
            return offset < 0 ? Failed(ZIP_ER_TELL, errno) : zip_int64_t(offset);
        }
        case ZIP_SOURCE_COMMIT_WRITE: {
            const int descriptor = Descriptor;
            // Cleared first so that the FREE that follows a successful commit does not close the
            // descriptor again or remove the finished archive.
            Descriptor = -1;
            if (fsync(descriptor) != 0 || close(descriptor) != 0) {
                const int error = errno;
                // A file that failed to reach the disk is removed here, since Discard no longer
                // can.
                unlink(Path.constData());
                return Failed(ZIP_ER_WRITE, error);
            }
            return 0;
        }
        case ZIP_SOURCE_ROLLBACK_WRITE:
            Discard();
            return 0;
        case ZIP_SOURCE_REMOVE:
            Discard();
            return 0;
        case ZIP_SOURCE_ERROR:
            return zip_error_to_data(&Error, AData, ALength);
        case ZIP_SOURCE_FREE:
            // After a failed or unfinished write this removes the partial archive.
            Discard();
            zip_error_fini(&Error);
            delete this;
            return 0;
        case ZIP_SOURCE_SUPPORTS:
            return zip_source_make_command_bitmap(
                ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, ZIP_SOURCE_SEEK, ZIP_SOURCE_TELL,
                ZIP_SOURCE_BEGIN_WRITE, ZIP_SOURCE_WRITE, ZIP_SOURCE_COMMIT_WRITE,
                ZIP_SOURCE_ROLLBACK_WRITE, ZIP_SOURCE_SEEK_WRITE, ZIP_SOURCE_TELL_WRITE,
                ZIP_SOURCE_REMOVE, -1);
        default:
            return Failed(ZIP_ER_OPNOTSUPP, 0);
        }
    }

    static zip_int64_t Callback(void *AState, void *AData, zip_uint64_t ALength,
                                zip_source_cmd_t ACommand)
    {
        return static_cast<TArchiveTarget *>(AState)->Run(AData, ALength, ACommand);
    }
};

struct TArchiveCloser
{
    // zip_discard frees the archive without writing it, so an early throw leaves no archive; the
    // target's FREE removes any partial file.
    void operator()(zip_t *AArchive) const { zip_discard(AArchive); }
};

} // namespace

void TZipArchive::WriteSingleFile(const QString &AArchivePath, const QString &AFilePath,
                                  const QString &AEntryName, const TOptions &AOptions)
{
    // An existing file is never overwritten (the new file is also created exclusively).
    const QByteArray path = QFile::encodeName(AArchivePath);
    struct stat existing
    {
    };
    // lstat does not follow links, so even a dangling symbolic link at the path counts as
    // existing.
    if (lstat(path.constData(), &existing) == 0)
        Fail(FileErrorText(EEXIST));
    auto *target = new TArchiveTarget;
    target->Path = path;
    zip_error_init(&target->Error);
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t *targetSource
        = zip_source_function_create(TArchiveTarget::Callback, target, &error);
    if (!targetSource) {
        // Until the source exists, target is owned here; afterwards it belongs to targetSource.
        delete target;
        const QString reason = ZipErrorText(&error);
        zip_error_fini(&error);
        Fail(reason);
    }
    std::unique_ptr<zip_t, TArchiveCloser> archive(
        zip_open_from_source(targetSource, ZIP_CREATE | ZIP_TRUNCATE, &error));
    if (!archive) {
        // A source that zip_open_from_source refused still belongs to the caller; freeing it
        // deletes target through FREE.
        zip_source_free(targetSource);
        const QString reason = ZipErrorText(&error);
        zip_error_fini(&error);
        Fail(reason);
    }
    zip_error_fini(&error);
    auto *state = new TFileSource;
    state->Path = QFile::encodeName(AFilePath);
    state->Options = &AOptions;
    zip_error_init(&state->Error);
    zip_source_t *source = zip_source_function(archive.get(), TFileSource::Callback, state);
    if (!source) {
        // When no source was made, state is still owned here.
        delete state;
        Fail(ZipErrorText(zip_get_error(archive.get())));
    }
    const zip_int64_t index
        = zip_file_add(archive.get(), AEntryName.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        // A source that zip_file_add did not take must be freed here; that also deletes state.
        zip_source_free(source);
        Fail(ZipErrorText(zip_get_error(archive.get())));
    }
    // Unpacked by unzip and the like, the database is readable by its owner only.
    if (zip_file_set_external_attributes(archive.get(), zip_uint64_t(index), 0, ZIP_OPSYS_UNIX,
                                         zip_uint32_t(S_IFREG | 0600) << 16)
        < 0)
        Fail(ZipErrorText(zip_get_error(archive.get())));
    // The fastest deflate level: a database of 100,000 clients (1.4 GB) is archived in about
    // 15 s instead of 90 s at the default level, for an archive a little larger.
    if (zip_set_file_compression(archive.get(), zip_uint64_t(index), ZIP_CM_DEFLATE, 1) < 0)
        Fail(ZipErrorText(zip_get_error(archive.get())));
    // The input is read, filtered and compressed, and the archive written and committed, only
    // during this call, so progress and cancellation happen here.
    if (zip_close(archive.get()) != 0)
        Fail(ZipErrorText(zip_get_error(archive.get())));
    // zip_close has already freed the archive on success; released so the closer does not discard
    // it again.
    archive.release();
}

namespace {

std::unique_ptr<zip_t, TArchiveCloser> OpenForReading(const QString &AArchivePath)
{
    int errorCode = 0;
    // ZIP_CHECKCONS makes libzip check the archive's structure on open, so a damaged archive fails
    // here rather than while reading.
    std::unique_ptr<zip_t, TArchiveCloser> archive(zip_open(
        QFile::encodeName(AArchivePath).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &errorCode));
    if (!archive) {
        zip_error_t error;
        // zip_open reports only a code, which is wrapped to reach ZipErrorText.
        zip_error_init_with_code(&error, errorCode);
        const QString reason = ZipErrorText(&error);
        zip_error_fini(&error);
        Fail(reason);
    }
    return archive;
}

} // namespace

QStringList TZipArchive::EntryNames(const QString &AArchivePath)
{
    const auto archive = OpenForReading(AArchivePath);
    QStringList names;
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        // Names are converted to UTF-8 from the encoding libzip guesses; a missing name becomes an
        // empty string, keeping one entry per index.
        const char *name = zip_get_name(archive.get(), zip_uint64_t(i), ZIP_FL_ENC_GUESS);
        names << (name ? QString::fromUtf8(name) : QString());
    }
    return names;
}

void TZipArchive::ExtractSingleFile(const QString &AArchivePath, const QString &AEntryName,
                                    const QString &ATargetPath, const TOptions &AOptions)
{
    const auto archive = OpenForReading(AArchivePath);
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    // An archive of one entry is extracted whatever that entry is named; with more entries the
    // name must match. No entries give -1 and the failure below.
    zip_int64_t index = count == 1 ? 0 : -1;
    if (count > 1)
        index = zip_name_locate(archive.get(), AEntryName.toUtf8().constData(), 0);
    if (index < 0)
        Fail(QStringLiteral("в архиве нет файла %1").arg(AEntryName));
    zip_stat_t stat;
    if (zip_stat_index(archive.get(), zip_uint64_t(index), 0, &stat) != 0)
        Fail(ZipErrorText(zip_get_error(archive.get())));
    zip_file_t *entry = zip_fopen_index(archive.get(), zip_uint64_t(index), 0);
    if (!entry)
        Fail(ZipErrorText(zip_get_error(archive.get())));

    const QByteArray target = QFile::encodeName(ATargetPath);
    // Created exclusively and owner-only, like the archive, so an existing file is never
    // overwritten.
    const int out = open(target.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (out < 0) {
        const int error = errno;
        zip_fclose(entry);
        Fail(FileErrorText(error));
    }
    QString reason;
    // Reads 1 MiB at a time, for each of which the cancel flag, filter and progress are applied
    // once.
    QByteArray buffer(1 << 20, '\0');
    qint64 done = 0;
    const qint64 total = qint64(stat.size);
    for (;;) {
        if (AOptions.Cancel && AOptions.Cancel->load()) {
            reason = QStringLiteral("прервано");
            break;
        }
        const zip_int64_t n = zip_fread(entry, buffer.data(), zip_uint64_t(buffer.size()));
        if (n < 0) {
            reason = ZipErrorText(zip_file_get_error(entry));
            break;
        }
        if (n == 0)
            break;
        if (AOptions.Filter)
            AOptions.Filter(buffer.data(), done, n);
        // Retries after EINTR and continues after short writes until the chunk is written or an
        // error is recorded.
        for (zip_int64_t written = 0; written < n && reason.isEmpty();) {
            const ssize_t w = write(out, buffer.constData() + written, size_t(n - written));
            if (w < 0 && errno != EINTR)
                reason = FileErrorText(errno);
            else if (w > 0)
                written += w;
        }
        if (!reason.isEmpty())
            break;
        done += n;
        if (AOptions.Progress)
            AOptions.Progress(done, total);
    }
    zip_fclose(entry);
    // A stream shorter than the size in the directory means a truncated entry: with a total of
    // 1000, reading 800 bytes and then 0 fails here.
    if (reason.isEmpty() && done != total)
        reason = QStringLiteral("архив повреждён (файл неполный)");
    // fsync runs only when everything else succeeded; close always runs, and its error counts only
    // when no earlier one was found.
    if (reason.isEmpty() && fsync(out) != 0)
        reason = FileErrorText(errno);
    if (close(out) != 0 && reason.isEmpty())
        reason = FileErrorText(errno);
    if (!reason.isEmpty()) {
        // A cancelled or failed extraction leaves no partial file behind.
        unlink(target.constData());
        Fail(reason);
    }
}
