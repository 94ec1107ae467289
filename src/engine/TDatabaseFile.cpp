/*
 * Inspects database files for the engine in four ways. It reads the header page directly to tell a
 * database from other files, and attaches once to classify why opening fails. It runs the service
 * manager's full validation, and it strips the backup-lock bits from a header held in memory.
 * Diagnose combines the engine's status codes with the header check and the file's access rights,
 * in a fixed order of precedence. Diagnose and Validate both name the user SYSDBA through the
 * block that UserParameters builds.
 */
#include "TDatabaseFile.h"

#include "TEngineStatus.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cerrno>
#include <unistd.h>
#include <vector>

#include <ibase.h>

namespace {

QString StatusText(const ISC_STATUS *AStatus)
{
    return EngineStatusText(AStatus, QStringLiteral("\n"));
}

// The error codes of a status vector, in order.
std::vector<ISC_STATUS> Codes(const ISC_STATUS *AStatus)
{
    std::vector<ISC_STATUS> codes;
    // Walks the clusters of the vector, each starting with its kind: a counted string
    // (isc_arg_cstring) takes three slots (kind, length, pointer), every other kind two. Only
    // isc_arg_gds clusters yield codes, so {gds, A, string, S, gds, B, end} gives {A, B}; the
    // bound keeps the walk inside the array.
    for (int i = 0; i < ISC_STATUS_LENGTH - 1 && AStatus[i] != isc_arg_end;) {
        const ISC_STATUS kind = AStatus[i];
        if (kind == isc_arg_gds)
            codes.push_back(AStatus[i + 1]);
        i += kind == isc_arg_cstring ? 3 : 2;
    }
    return codes;
}

bool Has(const std::vector<ISC_STATUS> &ACodes, ISC_STATUS ACode)
{
    return std::find(ACodes.begin(), ACodes.end(), ACode) != ACodes.end();
}

// A block naming the user SYSDBA: the version byte, AUserTag, a one-byte length and the name's
// bytes. Validate later inserts the service version after the first byte.
std::vector<char> UserParameters(char AVersion, char AUserTag)
{
    const QByteArray user("SYSDBA");
    std::vector<char> block{AVersion};
    block.push_back(AUserTag);
    block.push_back(char(user.size()));
    block.insert(block.end(), user.begin(), user.end());
    return block;
}

// Header page: its type in the first byte, its flags at this offset; the backup state bits.
constexpr qint64 HeaderFlagsOffset = 42;
constexpr unsigned char HeaderPageType = 1;
constexpr unsigned BackupStateMask = 0xC00;

// Whether the file starts with what a database's header page starts with: its page type and
// a page size the engine knows. A damaged database usually still has it; other files do not.
bool HasDatabaseHeader(const QString &APath)
{
    QFile file(APath);
    if (!file.open(QIODevice::ReadOnly))
        return true; // cannot tell: the engine's word stands
    // Only the first 18 bytes are needed here; a shorter file is not a database.
    const QByteArray head = file.read(HeaderFlagsOffset);
    if (head.size() < 18 || static_cast<unsigned char>(head[0]) != HeaderPageType)
        return false;
    // The page size is a little-endian 16-bit value at bytes 16 and 17: bytes 0x00, 0x40 give
    // 16384.
    const int pageSize
        = static_cast<unsigned char>(head[16]) | (static_cast<unsigned char>(head[17]) << 8);
    // Powers of two from 1024 to 65536 pass: 16384 does, while 3000 fails because 3000 & 2999 is
    // not zero.
    return pageSize >= 1024 && pageSize <= 65536 && (pageSize & (pageSize - 1)) == 0;
}

// The version of the on-disk structure follows the page size; Firebird sets its top bit.
constexpr qint64 HeaderOdsOffset = 18;
constexpr unsigned FirebirdOdsFlag = 0x8000;

} // namespace

namespace TDatabaseFile {

bool HasFirebirdHeader(const QString &APath)
{
    QFile file(APath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = file.read(HeaderOdsOffset + 2);
    // The first 20 bytes hold the version word; the general header check reopens the file on its
    // own.
    if (head.size() < HeaderOdsOffset + 2 || !HasDatabaseHeader(APath))
        return false;
    // Little-endian as well: bytes 0x0C, 0x80 give 0x800C, whose top bit marks Firebird.
    const unsigned ods = static_cast<unsigned char>(head[HeaderOdsOffset])
                         | (static_cast<unsigned char>(head[HeaderOdsOffset + 1]) << 8);
    return (ods & FirebirdOdsFlag) != 0;
}

TDiagnosis Diagnose(const QString &APath, const QString &APassword)
{
    TDiagnosis result;
    const QFileInfo info(APath);
    // An empty file is reported without asking the engine at all.
    if (info.isFile() && info.size() == 0) {
        result.Failure = TOpenFailure::NotDatabase;
        result.EngineText = QStringLiteral("Файл пуст");
        return result;
    }
    // A server's database is no file here: only the engine's answer tells.
    const bool local = info.exists();
    // A location that is not a local file is taken to be a database, so NotDatabase then rests on
    // the engine's code alone.
    const bool looksLikeDatabase = !local || HasDatabaseHeader(APath);
    ISC_STATUS_ARRAY status{};
    isc_db_handle db = 0;
    std::vector<char> dpb = UserParameters(isc_dpb_version1, isc_dpb_user_name);
    const QByteArray password = APassword.toUtf8();
    // The length goes in one byte, so a password of 256 bytes or more is left out and the attach
    // is made without one.
    if (!password.isEmpty() && password.size() < 256) {
        dpb.push_back(char(isc_dpb_password));
        dpb.push_back(char(password.size()));
        dpb.insert(dpb.end(), password.begin(), password.end());
    }
    const QByteArray path = QFile::encodeName(APath);
    // A zero return means the attach worked: it is detached at once and the result stays None with
    // no text.
    if (!isc_attach_database(status, 0, path.constData(), &db, short(dpb.size()), dpb.data())) {
        isc_detach_database(status, &db);
        return result;
    }
    result.EngineText = StatusText(status);
    const std::vector<ISC_STATUS> codes = Codes(status);
    // The order decides when codes overlap: a refused login, then a local file this process cannot
    // read, then a lock held elsewhere, then a bad format or a missing header, then missing rights
    // or a write-protected file, then damage. Damage codes for a server's database become Other.
    if (Has(codes, isc_login))
        result.Failure = TOpenFailure::Refused;
    else if (local && access(path.constData(), R_OK) != 0)
        result.Failure = TOpenFailure::Unreadable;
    else if (Has(codes, isc_already_opened) || Has(codes, isc_lock_timeout))
        result.Failure = TOpenFailure::Busy;
    else if (Has(codes, isc_bad_db_format) || !looksLikeDatabase)
        result.Failure = TOpenFailure::NotDatabase;
    else if (Has(codes, isc_no_priv) || Has(codes, isc_read_only_database)
             || (local && access(path.constData(), W_OK) != 0))
        result.Failure = TOpenFailure::ReadOnly;
    else if (Has(codes, isc_db_corrupt) || Has(codes, isc_io_error) || Has(codes, isc_bug_check))
        result.Failure = local ? TOpenFailure::Damaged : TOpenFailure::Other;
    else
        result.Failure = TOpenFailure::Other;
    return result;
}

bool Validate(const QString &APath, QString *AError)
{
    auto fail = [&](const QString &AText) {
        if (AError)
            *AError = AText;
        return false;
    };
    ISC_STATUS_ARRAY status{};
    isc_svc_handle service = 0;
    std::vector<char> spb = UserParameters(isc_spb_version, isc_spb_user_name);
    // Turns {version, user tag, ...} into {isc_spb_version, isc_spb_current_version, user tag,
    // ...}, the layout the service manager expects.
    spb.insert(spb.begin() + 1, isc_spb_current_version);
    char serviceName[] = "service_mgr";
    if (isc_service_attach(status, 0, serviceName, &service, short(spb.size()), spb.data()))
        return fail(StatusText(status));

    const QByteArray path = QFile::encodeName(APath);
    // The name's length is two little-endian bytes: a 300-byte path gives 0x2C, 0x01.
    std::vector<char> request{char(isc_action_svc_repair), char(isc_spb_dbname),
                              char(path.size() & 0xFF), char((path.size() >> 8) & 0xFF)};
    request.insert(request.end(), path.begin(), path.end());
    const unsigned options = isc_spb_rpr_validate_db | isc_spb_rpr_full;
    request.push_back(char(isc_spb_options));
    // The options word follows as four little-endian bytes.
    for (int shift = 0; shift < 32; shift += 8)
        request.push_back(char((options >> shift) & 0xFF));
    QString error;
    if (isc_service_start(status, &service, nullptr, short(request.size()), request.data())) {
        error = StatusText(status);
    } else {
        // The validation reports its findings as an error of the service's output.
        QStringList lines;
        char items[] = {isc_info_svc_line};
        std::vector<char> buffer(16384);
        // Each query returns one output line: its tag, a two-byte length, then the text. A
        // different first tag or a zero length ends the output.
        for (;;) {
            if (isc_service_query(status, &service, nullptr, 0, nullptr, sizeof items, items,
                                  short(buffer.size()), buffer.data())) {
                error = StatusText(status);
                break;
            }
            if (buffer[0] != isc_info_svc_line)
                break;
            const int length = isc_vax_integer(buffer.data() + 1, 2);
            if (length <= 0)
                break;
            lines << QString::fromLocal8Bit(buffer.data() + 3, length);
        }
        // A failed query wins; otherwise any line of output counts as a finding and becomes the
        // error text.
        if (error.isEmpty() && !lines.isEmpty())
            error = lines.join(QChar('\n'));
    }
    // A separate status vector keeps a detach failure from changing the result.
    ISC_STATUS_ARRAY ignored{};
    isc_service_detach(ignored, &service);
    if (!error.isEmpty())
        return fail(error);
    return true;
}

void ClearBackupLock(char *AData, qint64 AOffset, qint64 ALength)
{
    // Acts only on a block that begins the file, covers both flag bytes and starts with the header
    // page type; any other block is left untouched.
    if (AOffset != 0 || ALength < HeaderFlagsOffset + 2
        || static_cast<unsigned char>(AData[0]) != HeaderPageType)
        return;
    auto *flags = reinterpret_cast<unsigned char *>(AData + HeaderFlagsOffset);
    const unsigned value = unsigned(flags[0]) | (unsigned(flags[1]) << 8);
    // Only the two backup-state bits go: flags 0x0C10 become 0x0010, and the other bits stay as
    // they were.
    const unsigned cleared = value & ~BackupStateMask;
    flags[0] = static_cast<unsigned char>(cleared & 0xFF);
    flags[1] = static_cast<unsigned char>((cleared >> 8) & 0xFF);
}

} // namespace TDatabaseFile
