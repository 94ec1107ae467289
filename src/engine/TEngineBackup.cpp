/*
 * Makes and restores the engine's backups through its service manager. A TService attaches to the
 * service manager that holds the database and starts one request built from tagged blocks. It then
 * drains the output until the service stops, stopping early when the cancel flag is set. Backup
 * asks for the backup on the service's standard output and writes each piece to a new private
 * file. Restore feeds a backup file into a new local database through the embedded engine and
 * collects the engine's report lines for the error text.
 */
#include "TEngineBackup.h"

#include "TDatabaseLocation.h"
#include "TEngineStatus.h"
#include "TFileErrors.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <unistd.h>
#include <vector>

#include <ibase.h>

namespace {

QString StatusText(const ISC_STATUS *AStatus)
{
    return EngineStatusText(AStatus, QStringLiteral("\n"));
}

// A string parameter: its tag, a two-byte little-endian length, then the bytes, so 300 bytes give
// 0x2C, 0x01.
void AddString(std::vector<char> &ABlock, char ATag, const QByteArray &AValue)
{
    ABlock.push_back(ATag);
    ABlock.push_back(char(AValue.size() & 0xFF));
    ABlock.push_back(char((AValue.size() >> 8) & 0xFF));
    ABlock.insert(ABlock.end(), AValue.begin(), AValue.end());
}

// A number parameter: its tag, then the value as four little-endian bytes.
void AddNumber(std::vector<char> &ABlock, char ATag, unsigned AValue)
{
    ABlock.push_back(ATag);
    for (int shift = 0; shift < 32; shift += 8)
        ABlock.push_back(char((AValue >> shift) & 0xFF));
}

// An attachment to the service manager of the engine that holds the database.
class TService
{
public:
    TService(const TDatabaseLocation &ALocation, const QString &APassword)
    {
        // A local database uses the embedded engine's service manager. A server's is reached as
        // "host[/port]:service_mgr", built from the location with the path replaced.
        QByteArray name("service_mgr");
        if (ALocation.IsServer()) {
            TDatabaseLocation server = ALocation;
            server.Path = QStringLiteral("service_mgr");
            name = server.ConnectString().toUtf8();
        }
        const QByteArray user("SYSDBA");
        const QByteArray password = APassword.toUtf8();
        std::vector<char> spb{char(isc_spb_version), char(isc_spb_current_version)};
        spb.push_back(char(isc_spb_user_name));
        spb.push_back(char(user.size()));
        spb.insert(spb.end(), user.begin(), user.end());
        // An empty password is left out of the block; its length has to fit in one byte.
        if (!password.isEmpty()) {
            spb.push_back(char(isc_spb_password));
            spb.push_back(char(password.size()));
            spb.insert(spb.end(), password.begin(), password.end());
        }
        // A failed attach leaves FHandle zero and the text in FError, so IsAttached() is false and
        // Start refuses.
        if (isc_service_attach(FStatus, 0, name.constData(), &FHandle, short(spb.size()),
                               spb.data()))
            FError = StatusText(FStatus);
    }
    ~TService()
    {
        if (FHandle) {
            ISC_STATUS_ARRAY ignored{};
            isc_service_detach(ignored, &FHandle);
        }
    }
    TService(const TService &) = delete;
    TService &operator=(const TService &) = delete;

    bool Start(std::vector<char> &ARequest)
    {
        if (!FHandle)
            return false;
        if (isc_service_start(FStatus, &FHandle, nullptr, short(ARequest.size()),
                              ARequest.data())) {
            FError = StatusText(FStatus);
            return false;
        }
        return true;
    }

    // Reads what the running service gives for AItem until it is done; each piece of data goes
    // to AOnData (false from it stops the reading with an error).
    bool Drain(char AItem, const std::function<bool(const char *, int)> &AOnData)
    {
        std::vector<char> buffer(32000);
        char items[] = {AItem};
        // Each query waits up to a second for output, so an idle service is not polled busily.
        char wait[] = {char(isc_info_svc_timeout), 1, 0, 0, 0};
        // Each pass first honours a cancel request. It then queries with a wait block: the timeout
        // item followed by the value 1 as four little-endian bytes.
        for (;;) {
            if (FCancel && FCancel->load()) {
                FError = QStringLiteral("прервано");
                return false;
            }
            if (isc_service_query(FStatus, &FHandle, nullptr, sizeof wait, wait, sizeof items,
                                  items, short(buffer.size()), buffer.data())) {
                FError = StatusText(FStatus);
                return false;
            }
            bool more = false;
            int received = 0;
            const char *p = buffer.data();
            const char *end = p + buffer.size();
            // The reply is a run of clusters up to isc_info_end. Data clusters carry a two-byte
            // length. The truncated, timeout and not-ready tags have no length and mean more
            // output may follow.
            while (p < end && *p != isc_info_end) {
                const char tag = *p++;
                if (tag == AItem) {
                    const int length = isc_vax_integer(p, 2);
                    p += 2;
                    if (length > 0 && !AOnData(p, length))
                        return false;
                    received += length;
                    p += length;
                } else if (tag == isc_info_truncated || tag == isc_info_svc_timeout
                           || tag == isc_info_data_not_ready) {
                    more = true;
                } else {
                    // Any other tag ends the parsing of this reply.
                    break;
                }
            }
            // No output now: done once the service has finished, else wait for more.
            if (received == 0 && !more && !IsRunning())
                return true;
        }
    }

    // Whether the service is still at work; false when it cannot tell.
    bool IsRunning()
    {
        char items[] = {char(isc_info_svc_running)};
        char buffer[16] = {};
        if (isc_service_query(FStatus, &FHandle, nullptr, 0, nullptr, sizeof items, items,
                              sizeof buffer, buffer))
            return false;
        // The running flag is a four-byte value after its tag; a failed query or an unexpected tag
        // counts as not running.
        return buffer[0] == isc_info_svc_running && isc_vax_integer(buffer + 1, 4) != 0;
    }

    QString Error() const { return FError; }
    // Drain gives up (within a second) once ACancel is set.
    void SetCancel(const std::atomic<bool> *ACancel) { FCancel = ACancel; }
    bool IsAttached() const { return FHandle != 0; }

private:
    ISC_STATUS_ARRAY FStatus{};
    isc_svc_handle FHandle = 0;
    QString FError;
    const std::atomic<bool> *FCancel = nullptr;
};

bool Fail(QString *AError, const QString &AText)
{
    if (AError)
        *AError = AText;
    return false;
}

} // namespace

namespace TEngineBackup {

bool Backup(const TDatabaseLocation &ALocation, const QString &APassword, const QString &AFbkPath,
            QString *AError, const std::atomic<bool> *ACancel)
{
    const QByteArray target = QFile::encodeName(AFbkPath);
    // O_EXCL refuses an existing file, so nothing is overwritten, and the file is created readable
    // and writable by its owner only.
    const int out = open(target.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (out < 0)
        return Fail(AError,
                    QStringLiteral("файл %1 не создан: %2").arg(AFbkPath, FileErrorText(errno)));
    QString error;
    {
        TService service(ALocation, APassword);
        service.SetCancel(ACancel);
        std::vector<char> request{char(isc_action_svc_backup)};
        AddString(request, char(isc_spb_dbname), ALocation.Path.toUtf8());
        // "stdout": the backup comes back through the service's output.
        AddString(request, char(isc_spb_bkp_file), QByteArrayLiteral("stdout"));
        AddNumber(request, char(isc_spb_options), 0);
        qint64 written = 0;
        // Each step runs only if the one before it succeeded, and each written piece is counted.
        const bool ok
            = service.IsAttached() && service.Start(request)
              && service.Drain(char(isc_info_svc_to_eof), [&](const char *AData, int ALength) {
                     if (::write(out, AData, size_t(ALength)) != ALength) {
                         error = FileErrorText(errno);
                         return false;
                     }
                     written += ALength;
                     return true;
                 });
        // A write error found in the callback is kept over the service's text.
        if (!ok && error.isEmpty())
            error = service.Error();
        // A run that succeeds but sends no bytes still fails, and the empty file is removed.
        if (ok && written == 0)
            error = QStringLiteral("служба копирования не передала данных");
    }
    if (error.isEmpty() && fsync(out) != 0)
        error = FileErrorText(errno);
    if (close(out) != 0 && error.isEmpty())
        error = FileErrorText(errno);
    if (!error.isEmpty()) {
        // On any failure the partial file is unlinked, including when a sync or close failed.
        unlink(target.constData());
        return Fail(AError, error);
    }
    return true;
}

bool Restore(const QString &AFbkPath, const QString &ATargetPath, QString *AError,
             const std::atomic<bool> *ACancel)
{
    TDatabaseLocation local;
    local.Path = ATargetPath;
    // A location with only a path and an empty password attaches to the embedded engine's service
    // manager, whose output comes as text lines.
    TService service(local, QString());
    service.SetCancel(ACancel);
    std::vector<char> request{char(isc_action_svc_restore)};
    AddString(request, char(isc_spb_bkp_file), QFile::encodeName(AFbkPath));
    AddString(request, char(isc_spb_dbname), QFile::encodeName(ATargetPath));
    AddNumber(request, char(isc_spb_options), isc_spb_res_create);
    QStringList lines;
    const bool ok = service.IsAttached() && service.Start(request)
                    && service.Drain(char(isc_info_svc_line), [&](const char *AData, int ALength) {
                           lines << QString::fromLocal8Bit(AData, ALength);
                           return true;
                       });
    // A cancel request wins over the outcome: the target is removed even if the restore finished.
    if (ACancel && ACancel->load()) {
        QFile::remove(ATargetPath);
        return Fail(AError, QStringLiteral("прервано"));
    }
    // The engine's lines follow the service's error text, one per line.
    if (!ok) {
        QFile::remove(ATargetPath);
        QString error = service.Error();
        if (!lines.isEmpty())
            error += QChar('\n') + lines.join(QChar('\n'));
        return Fail(AError, error);
    }
    // A successful run that left no file fails with the engine's lines, or with a generic message
    // when there were none.
    if (!QFile::exists(ATargetPath))
        return Fail(AError, lines.isEmpty() ? QStringLiteral("база данных не восстановлена")
                                            : lines.join(QChar('\n')));
    // The new database is made readable and writable by its owner only.
    QFile::setPermissions(ATargetPath, QFile::ReadOwner | QFile::WriteOwner);
    return true;
}

} // namespace TEngineBackup
