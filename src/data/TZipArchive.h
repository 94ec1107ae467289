#pragma once

#include <QString>

// Standard ZIP archives written through libzip.
class TZipArchive
{
public:
    // Writes the new archive AArchivePath holding the file AFilePath under the entry name
    // AEntryName. Throws std::runtime_error with libzip's reason (UTF-8) on failure; a failed write
    // leaves no file at AArchivePath, and an existing file there is never overwritten.
    static void WriteSingleFile(const QString &AArchivePath, const QString &AFilePath,
                                const QString &AEntryName);
};
