/*
 * Reads and sets a database file's forced-writes flag through the engine's C API. Both calls
 * attach as SYSDBA through Attach, which builds the parameter block. Reading asks
 * isc_database_info for that one item. Writing makes no request of its own: the flag travels in
 * the attach parameter block, and the attachment is detached again at once.
 */
#include "TFirebirdClient.h"

#include "TEngineStatus.h"

#include <QByteArray>
#include <QFileInfo>

#include <ibase.h>

#include <vector>

namespace {

QString StatusText(const ISC_STATUS *AStatus)
{
    return EngineStatusText(AStatus, QStringLiteral("; "));
}

// Attaches to APath as SYSDBA; AForcedWrites 0 or 1 also sets the flag, -1 leaves it.
bool Attach(const QString &APath, int AForcedWrites, isc_db_handle *ADb, QString *AError)
{
    // The block starts with its version byte, then holds each item as a tag, a length and the
    // bytes. With forced writes on, for example, it gets the three bytes tag, 1, 1.
    std::vector<char> dpb{isc_dpb_version1};
    if (AForcedWrites >= 0)
        dpb.insert(dpb.end(), {isc_dpb_force_write, 1, char(AForcedWrites)});
    const QByteArray user("SYSDBA");
    dpb.push_back(isc_dpb_user_name);
    dpb.push_back(char(user.size()));
    dpb.insert(dpb.end(), user.begin(), user.end());
    // The path is made absolute against the process's current folder and passed to the engine in
    // UTF-8.
    const QByteArray path = QFileInfo(APath).absoluteFilePath().toUtf8();
    ISC_STATUS_ARRAY status{};
    if (isc_attach_database(status, short(path.size()), path.constData(), ADb, short(dpb.size()),
                            dpb.data())) {
        if (AError)
            *AError = StatusText(status);
        return false;
    }
    return true;
}

} // namespace

namespace TFirebirdClient {

bool ReadForcedWrites(const QString &APath, bool *AOn, QString *AError)
{
    isc_db_handle db = 0;
    if (!Attach(APath, -1, &db, AError))
        return false;
    ISC_STATUS_ARRAY status{};
    const char items[] = {isc_info_forced_writes, isc_info_end};
    char buffer[32]{};
    // The reply is the item tag, a two-byte little-endian length and the value. Detaching comes
    // first, so the attachment is closed whichever way the check goes.
    const bool ok = !isc_database_info(status, &db, sizeof items, items, sizeof buffer, buffer);
    ISC_STATUS_ARRAY ignored{};
    isc_detach_database(ignored, &db);
    if (!ok || buffer[0] != isc_info_forced_writes) {
        if (AError)
            *AError = StatusText(status);
        return false;
    }
    // For example, a reply of the tag, then length bytes 4 and 0, then four value bytes gives a
    // length of 4, and the value is read from byte 3.
    const short length = short(isc_vax_integer(buffer + 1, 2));
    *AOn = isc_vax_integer(buffer + 3, length) != 0;
    return true;
}

bool WriteForcedWrites(const QString &APath, bool AOn, QString *AError)
{
    isc_db_handle db = 0;
    if (!Attach(APath, AOn ? 1 : 0, &db, AError))
        return false;
    // A failed detach is not reported, because the flag was already handed over when attaching.
    ISC_STATUS_ARRAY ignored{};
    isc_detach_database(ignored, &db);
    return true;
}

} // namespace TFirebirdClient
