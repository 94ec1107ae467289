#pragma once

#include <QString>

#include <functional>

// A finished file (a workbook, a PDF) is written under a temporary name beside its place and put
// there in one step when complete, so a failed write leaves no half-written file under the real
// name. The temporary file is made readable by its owner only, and the file placed keeps that:
// what the program exports holds personal data, as its archives do. An output is never written
// over the database being read (however its name is spelled), any other Firebird database, a
// folder or other non-regular file, or a file that may not be written.
class TFilePlacement
{
public:
    struct TOptions
    {
        // An existing file of the name is replaced (once the new one is complete); otherwise
        // it is refused.
        bool Replace = false;
        // The database being read (a local file or a server's "host[/port]:path"), never to
        // be written over; empty when none.
        QString Database;
    };

    TFilePlacement() = default;
    ~TFilePlacement();
    TFilePlacement(const TFilePlacement &) = delete;
    TFilePlacement &operator=(const TFilePlacement &) = delete;

    // Why AFileName may not be written as an output while ADatabase is read, naming the file;
    // empty when it may. Compares the device and inode with the database's, so another spelling
    // of its name or a hard link to it is refused too.
    static QString Refusal(const QString &AFileName, const TOptions &AOptions);

    // Checks AFileName (Refusal) and makes its temporary file; false with Error() set.
    bool Begin(const QString &AFileName, const TOptions &AOptions);
    // The temporary file, for a writer that opens the file by its name.
    const QString &TemporaryName() const { return FTemporary; }
    // Writes AData into the temporary file; false with Error() set.
    bool Write(const QByteArray &AData);
    // The writer of the temporary file failed with the system's error AErrno (0 when it did
    // not say): Error() tells why (a full disk is found out when the writer did not say), the
    // temporary file is removed. Returns false.
    bool Fail(int AErrno);
    // The writer failed for a reason of its own, ACause (Russian).
    bool Fail(const QString &ACause);
    // Puts the complete temporary file in place; false with Error() set.
    bool Commit();
    // Why the file was not written, naming it; empty while nothing failed.
    const QString &Error() const { return FError; }

    // The folder a window writes its exports into: AFolder, made when it is missing, or the
    // home folder when it cannot be made. ANote tells the operator what was done (empty when
    // AFolder was there). Empty when no folder can be used; ANote then says why.
    static QString OutputFolder(const QString &AFolder, QString *ANote);

    // The temporary name of AFileName: AFileName with ".part" added, shortened so that a name
    // that fits the file system still does with it.
    static QString TemporaryNameFor(const QString &AFileName);

private:
    bool Failed(const QString &AText);

    QString FFileName;
    QString FTemporary;
    QString FError;
    TOptions FOptions;
    bool FPending = false; // a temporary file exists that is not in place yet
};

// Asked by TFilePlacement::Commit just before it places a file: when it answers true (a command
// of the database tool stopped by a signal), the temporary file is removed and nothing is placed.
void SetPlacementStop(std::function<bool()> AStop);
