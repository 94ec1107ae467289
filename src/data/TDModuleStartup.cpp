#include "TDModule.h"

#include "TColumnLengths.h"
#include "TDailyBackup.h"
#include "TDatabaseFile.h"
#include "TDatabaseLocation.h"
#include "TDbError.h"
#include "TMessageService.h"
#include "TSchemaMigration.h"
#include "TSqlRunner.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <stdexcept>

// Start-up, options, schema version, backup and action log.

namespace {

constexpr int ConnectAttempts = 5;
constexpr int ConnectPauseMs = 5000;

// The message of a database that cannot be opened, as the start-up shows it (the engine's own
// text goes into the details); the database tool prints the same.
QString OpenFailureMessage(const TDatabaseLocation &ALocation,
                           const TDatabaseFile::TDiagnosis &ADiagnosis)
{
    const QString advice = QStringLiteral("Обратитесь к системному администратору.");
    QString head;
    QString reason;
    QString tail = advice;
    bool namesFile = true;
    switch (ADiagnosis.Failure) {
    case TDatabaseFile::TOpenFailure::NotDatabase:
        head = QStringLiteral("E1002: Файл не является базой данных!");
        break;
    case TDatabaseFile::TOpenFailure::Damaged:
        head = QStringLiteral("E1003: Файл БД повреждён!");
        tail = QStringLiteral("Восстановите базу данных из архива. ") + advice;
        break;
    case TDatabaseFile::TOpenFailure::ReadOnly:
        head = QStringLiteral("E1004: Файл БД доступен только для чтения!");
        break;
    case TDatabaseFile::TOpenFailure::Unreadable:
        head = QStringLiteral("E1001: Не возможно подключиться к файлу БД!");
        reason = QStringLiteral("Нет прав на чтение файла БД.");
        break;
    case TDatabaseFile::TOpenFailure::Busy:
        head = QStringLiteral("E1001: Не возможно подключиться к файлу БД!\n"
                              "База данных уже открыта другой копией программы");
        namesFile = false;
        break;
    case TDatabaseFile::TOpenFailure::Refused:
        head = QStringLiteral("E1001: Не возможно подключиться к файлу БД!");
        reason = QStringLiteral("Сервер не принял пароль подключения к базе данных "
                                "(TARVELION_DB_PASSWORD или файл пароля).");
        break;
    default:
        head = QStringLiteral("E1001: Не возможно подключиться к файлу БД!");
        namesFile = ALocation.IsServer();
        break;
    }
    QStringList lines{head, QStringLiteral("Работа не возможна!")};
    if (namesFile)
        lines << ALocation.DisplayName();
    if (!reason.isEmpty())
        lines << reason;
    lines << tail;
    return lines.join(QChar('\n'));
}

// The message of a database whose place or password is not known, so that no attempt is made.
QString UnusableSettingsMessage(const QString &AName, const QString &AReason)
{
    QStringList lines{QStringLiteral("E1001: Не возможно подключиться к файлу БД!"),
                      QStringLiteral("Работа не возможна!")};
    if (!AName.isEmpty())
        lines << AName;
    lines << AReason << QStringLiteral("Обратитесь к системному администратору.");
    return lines.join(QChar('\n'));
}

// The message of a database whose schema version this program cannot work with.
QString UnknownVersionMessage(const QString &AName, const QString &AReason)
{
    return QStringList{QStringLiteral("E1005: Неизвестная версия БД!"),
                       QStringLiteral("Работа не возможна!"), AName, AReason,
                       QStringLiteral("Обратитесь к системному администратору.")}
        .join(QChar('\n'));
}

} // namespace

void TDModule::DataModuleCreate()
{
    DataFolder = UserDataFolder();
    CurrentUser = TUser();
    CurrentClient = TClient();
    // The database is a local file unless config.xml or TARVELION_DATABASE names another
    // place, a server's database among them.
    QString locationError;
    const TDatabaseLocation location = TDatabaseLocation::Parse(
        ChooseDatabaseLocation(ConfigData.DataFilePath,
                               DataFolder + QStringLiteral("database.fdb")),
        &locationError);
    if (!location.IsValid()) {
        ShowError(UnusableSettingsMessage(QString(), locationError));
        return;
    }
    FFullDBFileName = location.ConnectString();

    if (!location.IsServer() && !QFileInfo(FFullDBFileName).isFile()) {
        ShowError(QStringLiteral("E1000: Не найден файл БД!\nРабота не возможна!\n%1\n"
                                 "Обратитесь к системному администратору.")
                      .arg(QDir::toNativeSeparators(FFullDBFileName)));
        return;
    }
    if (!ConnectWithRetries(location))
        return;

    // A version this program does not know is no database it may change or work on: the start
    // ends here, before any migration and before the login.
    const QString refusal = SchemaVersionRefusal();
    if (!refusal.isEmpty()) {
        FStartRefused = true;
        CloseDatabase();
        ShowError(refusal);
        return;
    }

    bool checked = true;
    try {
        const int version = GetDBVersion();
        if (version < TSchemaMigration::CurrentVersion)
            UpdateDBStructure(version);
        CheckUserTable();
    } catch (const std::exception &error) {
        ShowError(ExceptionText(error));
        checked = false;
    }
    // Merges the rows that the day's check-ins added to the service-use and hourly counts; the
    // figures stay right without it, so a failure is not shown.
    try {
        CompactServiceUseCounts();
        CompactOverviewCounts();
    } catch (const std::exception &) {
    }
    if (!checked)
        return;
    // The archive is made only of a database that opens, after the connection (so a failed
    // start never rotates good archives away), and in the background. The file of a server's
    // database lies on the server: its archives are made there, with the database tool.
    if (location.IsServer()) {
        if (FMessages)
            FMessages->Warning(
                QStringLiteral("База данных находится на сервере %1.\n"
                               "Архив при запуске программы не создается: архивы базы данных "
                               "на сервере создает команда tarvelion-db backup.")
                    .arg(location.DisplayName()));
        return;
    }
    ArxivData();
}

void TDModule::RequestStop()
{
    FStopRequested = true;
    FBackup->RequestStop();
}

bool TDModule::ConnectWithRetries(const TDatabaseLocation &ALocation)
{
    // Another program may still hold the file: wait before every attempt, the first one too.
    // Waiting cannot mend a file that is no database, is damaged or may not be written, nor a
    // password that the server refuses: that is said at once.
    // Without a password no attempt can succeed; waiting would not bring one.
    QString passwordError;
    const QString password = DatabasePassword(ALocation, &passwordError);
    if (password.isEmpty()) {
        ShowError(UnusableSettingsMessage(ALocation.DisplayName(), passwordError));
        return false;
    }
    TDatabaseFile::TDiagnosis diagnosis;
    for (int attempt = 1; attempt <= ConnectAttempts && !FStopRequested; ++attempt) {
        if (FConnectProgress)
            FConnectProgress(attempt);
        if (FPause)
            FPause(ConnectPauseMs);
        if (FStopRequested)
            break;
        if (OpenDatabase(FFullDBFileName))
            return true;
        // A server's file cannot be looked at from here: the server's answer is the reason.
        diagnosis
            = TDatabaseFile::Diagnose(FFullDBFileName, ALocation.IsServer() ? password : QString());
        if (diagnosis.Failure == TDatabaseFile::TOpenFailure::None) {
            diagnosis.Failure = TDatabaseFile::TOpenFailure::Other;
            diagnosis.EngineText = FLastOpenError;
        }
        const auto failure = diagnosis.Failure;
        if (failure == TDatabaseFile::TOpenFailure::NotDatabase
            || failure == TDatabaseFile::TOpenFailure::Damaged
            || failure == TDatabaseFile::TOpenFailure::ReadOnly
            || failure == TDatabaseFile::TOpenFailure::Refused)
            break;
    }
    CloseDatabase();
    if (FStopRequested)
        return false;
    ShowError(OpenFailureMessage(ALocation, diagnosis), diagnosis.EngineText);
    return false;
}

QString TDModule::OpenFailureText(const QString &AFileName, QString *ADetails) const
{
    QString error;
    const TDatabaseLocation location = TDatabaseLocation::Parse(AFileName, &error);
    if (!location.IsValid())
        return UnusableSettingsMessage(QString(), error);
    const QString password = DatabasePassword(location, &error);
    if (password.isEmpty())
        return UnusableSettingsMessage(location.DisplayName(), error);
    if (!location.IsServer() && !QFileInfo(location.ConnectString()).isFile())
        return QStringLiteral("E1000: Не найден файл БД!\nРабота не возможна!\n%1\n"
                              "Обратитесь к системному администратору.")
            .arg(QDir::toNativeSeparators(location.ConnectString()));
    TDatabaseFile::TDiagnosis diagnosis = TDatabaseFile::Diagnose(
        location.ConnectString(), location.IsServer() ? password : QString());
    if (diagnosis.Failure == TDatabaseFile::TOpenFailure::None) {
        diagnosis.Failure = TDatabaseFile::TOpenFailure::Other;
        diagnosis.EngineText = FLastOpenError;
    }
    if (ADetails)
        *ADetails = diagnosis.EngineText;
    return OpenFailureMessage(location, diagnosis);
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
    return RunWrite([&] {
        // Said in the columns' own terms, before the engine refuses them as an overflow.
        if (AName.size() > TColumnLength::OptionName)
            throw TWriteRefused(TWriteRefused::TKind::Constraint,
                                QStringLiteral("Название параметра длиннее %1 символов.")
                                    .arg(TColumnLength::OptionName));
        if (AValue.size() > TColumnLength::OptionValue)
            throw TWriteRefused(TWriteRefused::TKind::Constraint,
                                QStringLiteral("Значение параметра длиннее %1 символов.")
                                    .arg(TColumnLength::OptionValue));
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

QString TDModule::SchemaVersionRefusal()
{
    const QString value = GetOption(QStringLiteral("DB_VERSION"));
    if (value.isEmpty())
        return {};
    bool ok = false;
    const int version = value.toInt(&ok, 10);
    QString reason;
    if (!ok || version < 0)
        reason = QStringLiteral("Версия схемы базы данных (DB_VERSION) «%1» не является номером "
                                "версии.")
                     .arg(value);
    else if (version > TSchemaMigration::CurrentVersion)
        reason = QStringLiteral("Версия схемы базы данных (DB_VERSION) %1 новее версии %2, с "
                                "которой работает эта программа: нужна более новая программа.")
                     .arg(version)
                     .arg(TSchemaMigration::CurrentVersion);
    else
        return {};
    return UnknownVersionMessage(TDatabaseLocation::Parse(FFullDBFileName).DisplayName(), reason);
}

int TDModule::UpdateDBStructure(int ADBVer)
{
    // A database without a version is not one this program made: it is left as it is.
    if (ADBVer == 0)
        return 1;
    if (ADBVer < 0 || ADBVer >= TSchemaMigration::CurrentVersion)
        return 0;
    return TSchemaMigration::Migrate(FSql, ADBVer);
}

void TDModule::SetUpBackup()
{
    // Taking and lifting the lock are statements of this module's connection, so they run on
    // its thread; the archive's thread only copies the file.
    const auto reason = [](const std::function<void()> &AStep) {
        try {
            AStep();
        } catch (const std::exception &error) {
            return ExceptionText(error);
        }
        return QString();
    };
    FBackup->SetLock([this, reason] { return reason([this] { BeginBackupLock(); }); },
                     [this, reason] { return reason([this] { EndBackupLock(); }); });
    FBackup->SetWarning([this](const QString &AText) {
        if (FMessages)
            FMessages->Warning(AText);
    });
    connect(FBackup, &TDailyBackup::Progress, this, &TDModule::BackupProgress);
    connect(FBackup, &TDailyBackup::Finished, this, &TDModule::BackupFinished);
}

void TDModule::SetBeforeArchiveCopy(std::function<void()> AHook)
{
    FBackup->SetBeforeCopy(std::move(AHook));
}

void TDModule::ArxivData()
{
    FBackup->Start(FFullDBFileName, ConfigData.ProgramPath, Now().date());
}

bool TDModule::IsBackupRunning() const
{
    return FBackup->IsRunning();
}

QString TDModule::BackupFolder() const
{
    return FBackup->Folder();
}

void TDModule::BeginBackupLock()
{
    FSql.Exec({QStringLiteral("ALTER DATABASE BEGIN BACKUP")}, {});
}

void TDModule::EndBackupLock()
{
    // A lock left by a start that ended abruptly is lifted first; the engine then merges what
    // was written meanwhile.
    int state = 0;
    FSql.Select({QStringLiteral("SELECT MON$BACKUP_STATE FROM MON$DATABASE")}, {},
                [&](const TSqlRow &ARow) { state = ARow.Int("MON$BACKUP_STATE"); });
    if (state != 0)
        FSql.Exec({QStringLiteral("ALTER DATABASE END BACKUP")}, {});
}

void TDModule::WaitForBackup()
{
    FBackup->Wait();
}
