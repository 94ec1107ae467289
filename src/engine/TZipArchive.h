#pragma once

#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <stdexcept>

// A ZIP archive could not be written or read; the text is Russian and names the reason.
class TZipError : public std::runtime_error
{
public:
    explicit TZipError(const QString &AMessage)
        : std::runtime_error(AMessage.toStdString())
        , FMessage(AMessage)
    {}
    const QString &Message() const { return FMessage; }

private:
    QString FMessage;
};

// How an archive is written or read.
struct TZipOptions
{
    // Told the bytes done so far and the file's size, from the thread that does the work.
    std::function<void(qint64 ADone, qint64 ATotal)> Progress;
    // Set from another thread to give up; the work then fails and leaves no file.
    const std::atomic<bool> *Cancel = nullptr;
    // May change the bytes of the file as they pass (AOffset: where AData starts in the file).
    std::function<void(char *AData, qint64 AOffset, qint64 ALength)> Filter;
};

// Standard ZIP archives written through libzip.
class TZipArchive
{
public:
    using TOptions = TZipOptions;

    // Writes the new archive AArchivePath holding the file AFilePath under the entry name
    // AEntryName. The archive is readable by its owner only from its creation on, and its entry
    // is stored with that mode too, so that unzip makes a private file. Throws TZipError on
    // failure; a failed write leaves no file at AArchivePath, and an existing file there is never
    // overwritten.
    static void WriteSingleFile(const QString &AArchivePath, const QString &AFilePath,
                                const QString &AEntryName, const TOptions &AOptions = {});

    // Writes the one entry of the archive AArchivePath (the entry AEntryName when there are
    // several) into the new file ATargetPath, readable by its owner only. Throws TZipError;
    // a failed extraction removes what it wrote and never overwrites an existing file.
    static void ExtractSingleFile(const QString &AArchivePath, const QString &AEntryName,
                                  const QString &ATargetPath, const TOptions &AOptions = {});

    // The names of the entries of the archive AArchivePath, in order. Throws TZipError.
    static QStringList EntryNames(const QString &AArchivePath);
};
