#pragma once

#include <QString>

#include <atomic>

struct TDatabaseLocation;

// Backups in the engine's own format (.fbk), made and restored through its backup service.
namespace TEngineBackup {

// Backs up the database ALocation (a local file or a server's database) into the new local file
// AFbkPath, readable by its owner only. A server's backup is streamed back over the connection,
// so the server need not share a folder with this machine. False with AError on failure; the
// file is then removed. Setting ACancel (from a signal handler too) gives the work up.
bool Backup(const TDatabaseLocation &ALocation, const QString &APassword, const QString &AFbkPath,
            QString *AError, const std::atomic<bool> *ACancel = nullptr);

// Restores the backup AFbkPath into the new local database file ATargetPath (through the
// embedded engine). False with AError on failure or when ACancel was set; nothing is then left
// at ATargetPath.
bool Restore(const QString &AFbkPath, const QString &ATargetPath, QString *AError,
             const std::atomic<bool> *ACancel = nullptr);

} // namespace TEngineBackup
