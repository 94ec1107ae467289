#include "TDModule.h"

#include "TDbError.h"
#include "TZipArchive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <stdexcept>

// Start-up, options, schema version, backup and action log.

namespace {

constexpr int ConnectAttempts = 5;
constexpr int ConnectPauseMs = 5000;
// Names shorter than an archive name ("ARX_DB_yymmdd.ZIP") are removed from the backup folder.
constexpr int ArchiveNameLength = 17;

QString ExceptionText(const std::exception &AError)
{
    if (const auto *dbError = dynamic_cast<const TDbError *>(&AError))
        return dbError->Message();
    return QString::fromUtf8(AError.what());
}

QString ProfileFolder()
{
    const QString profile = qEnvironmentVariable("USERPROFILE");
    return profile.isEmpty() ? qEnvironmentVariable("HOME") : profile;
}

} // namespace

void TDModule::DataModuleCreate(QObject *Sender)
{
    Q_UNUSED(Sender);
    DataFolder = QDir::cleanPath(ProfileFolder()) + QStringLiteral("/AppData/Roaming/Tarvelio/");
    CurrentUser = TUser();
    CurrentClient = TClient();
    FFullDBFileName = DataFolder + QStringLiteral("database.fdb");

    if (!QFileInfo(FFullDBFileName).isFile()) {
        ShowError(QStringLiteral("E1000: Не найден файл БД!\nРабота не возможна!\n%1\n"
                                 "Обратитесь к системному администратору.")
                      .arg(QDir::toNativeSeparators(FFullDBFileName)));
        return;
    }

    // A failed backup ends the start-up before the connection, with its own text.
    try {
        ArxivData();
    } catch (const std::exception &error) {
        ShowError(ExceptionText(error));
        return;
    }

    // Another program may still hold the file: wait before every attempt, the first one too.
    bool connected = false;
    for (int attempt = 1; attempt <= ConnectAttempts && !connected; ++attempt) {
        if (FConnectProgress)
            FConnectProgress(attempt);
        if (FPause)
            FPause(ConnectPauseMs);
        connected = OpenDatabase(FFullDBFileName);
    }
    if (!connected) {
        CloseDatabase();
        ShowError(
            QStringLiteral("E1001: Не возможно подключиться к файлу БД!\nРабота не возможна!\n"
                           "Обратитесь к системному администратору."));
        return;
    }

    try {
        const int version = GetDBVersion();
        if (version < 1)
            UpdateDBStructure(version);
        CheckUserTable();
    } catch (const std::exception &error) {
        ShowError(ExceptionText(error));
    }
    // Merges the rows that the day's check-ins added to the service-use counts; the figures stay
    // right without it, so a failure is not shown.
    try {
        CompactServiceUseCounts();
    } catch (const std::exception &) {
    }
}

QString TDModule::GetOption(const QString &AName)
{
    QString value;
    try {
        FSql.Select({QStringLiteral("SELECT * FROM OPTIONS WHERE \"NAME\" = :name_")},
                    {{QStringLiteral("name_"), AName}},
                    [&](const TSqlRow &ARow) { value = ARow.Str("VAL"); });
    } catch (const std::exception &) {
        return {};
    }
    return value;
}

bool TDModule::SetOption(const QString &AName, const QString &AValue)
{
    const TSqlParams params{{QStringLiteral("name_"), AName}, {QStringLiteral("val_"), AValue}};
    // Whether the row exists decides between update and insert: an option stored with an
    // empty value must still be updatable.
    return FSql.Transaction([&] {
        const int updated = FSql.Exec(
            {QStringLiteral("UPDATE OPTIONS  SET \"VAL\" = :val_ WHERE \"NAME\" = :name_")},
            params);
        if (updated == 0)
            FSql.Exec({QStringLiteral(
                          "INSERT INTO OPTIONS  (\"NAME\", \"VAL\")  VALUES (:name_, :val_)")},
                      params);
    });
}

int TDModule::GetDBVersion()
{
    const QString value = GetOption(QStringLiteral("DB_VERSION"));
    if (value.isEmpty())
        return 0;
    bool ok = false;
    const int version = value.toInt(&ok, 10);
    if (!ok)
        throw TDbError(QStringLiteral("'%1' не является допустимым целым числом").arg(value));
    return version;
}

int TDModule::UpdateDBStructure(int ADBVer)
{
    return ADBVer == 0 ? 1 : 0;
}

void TDModule::ArxivData()
{
    // Without a known program folder there is no place for backups.
    if (ConfigData.ProgramPath.isEmpty())
        return;
    const QString folder = QDir::cleanPath(ConfigData.ProgramPath) + QStringLiteral("/backup");
    if (!QDir().mkpath(folder))
        return;
    const QDir dir(folder);

    QStringList names;
    const QFileInfoList entries
        = dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        // QFile::remove does not remove folders: they stay, as a failed deletion does.
        if (entry.fileName().size() < ArchiveNameLength)
            QFile::remove(entry.filePath());
        else
            names << entry.fileName();
    }
    std::sort(names.begin(), names.end(), [](const QString &ALeft, const QString &ARight) {
        const int order = ALeft.compare(ARight, Qt::CaseInsensitive);
        return order != 0 ? order < 0 : ALeft < ARight;
    });
    while (names.size() > 2)
        QFile::remove(dir.filePath(names.takeFirst()));

    const QString day = Now().date().toString(QStringLiteral("yyMMdd"));
    const QString archive = dir.filePath(QStringLiteral("ARX_DB_%1.ZIP").arg(day));
    if (QFileInfo::exists(archive))
        return;
    // Written under a short name first: a leftover of an interrupted start is removed by the
    // next one, and the archive name appears only for a complete archive.
    const QString partial = dir.filePath(QStringLiteral("ARX_%1.tmp").arg(day));
    QFile::remove(partial);
    QString reason;
    try {
        TZipArchive::WriteSingleFile(partial, FFullDBFileName,
                                     QFileInfo(FFullDBFileName).fileName());
        if (!QFile::rename(partial, archive))
            reason = QStringLiteral("файл архива не переименован");
    } catch (const std::exception &error) {
        reason = QString::fromUtf8(error.what());
    }
    if (!reason.isEmpty()) {
        QFile::remove(partial);
        throw std::runtime_error(QStringLiteral("Не удалось создать архив БД %1:\n%2")
                                     .arg(QDir::toNativeSeparators(archive), reason)
                                     .toStdString());
    }
}

void TDModule::AddToDBLog(PClient, int, int, int, TMoney) {}
