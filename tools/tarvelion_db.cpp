#include "TActionLogTableModel.h"
#include "TArchiveRotation.h"
#include "TCardFonts.h"
#include "TCardPages.h"
#include "TClientCard.h"
#include "TClientsTableModel.h"
#include "TDModule.h"
#include "TDatabaseCreator.h"
#include "TDatabaseFile.h"
#include "TDatabaseLocation.h"
#include "TDbError.h"
#include "TDemoGenerator.h"
#include "TEngineBackup.h"
#include "TEngineEnvironment.h"
#include "TFileErrors.h"
#include "TFilePlacement.h"
#include "TGridExport.h"
#include "TKnownOptions.h"
#include "TListFilters.h"
#include "TPaymentsTableModel.h"
#include "TProgramPaths.h"
#include "TSalesTableModel.h"
#include "TServiceUseFilter.h"
#include "TServiceUseWorkbook.h"
#include "TZipArchive.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QSet>
#include <QStringList>
#include <QTextStream>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <exception>
#include <memory>
#include <unistd.h>

// The database tool: creates a database from the schema script, fills it with sample data,
// writes clients' pass cards as PDF and the service-use report as an .xlsx workbook, backs up a
// database (a server's too) in the engine's format, and restores a database from an archive.
namespace {

// TERM, INT and HUP ask the command under way to stop: it rolls its transaction back, removes
// what it had half written and ends with 128 + the signal's number. The flags are lock-free,
// so the handler may set them.
std::atomic<bool> StopRequested{false};
std::atomic<int> StopSignal{0};
static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free);

void OnStopSignal(int ASignal)
{
    StopSignal = ASignal;
    StopRequested = true;
}

// Installed before the engine's first attachment, so the engine leaves these signals to us.
void CatchStopSignals()
{
    struct sigaction action
    {
    };
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGTERM, SIGINT, SIGHUP})
        sigaction(signal, &action, nullptr);
}

// Where a command looks whether it was asked to stop; true when it was. For tests, the variable
// TARVELION_DB_SIGNAL_AT set to "POINT:SIGNAL" or "POINT:SIGNAL:N" makes the tool send itself
// SIGNAL when it comes to POINT (the N-th time, the first by default), so that a test sees a
// signal arrive at a known step of the work without timing it.
bool StopAt(const char *APoint)
{
    static const QList<QByteArray> hook = qgetenv("TARVELION_DB_SIGNAL_AT").split(':');
    static int reached = 0;
    if (hook.size() >= 2 && hook.at(0) == APoint
        && ++reached == (hook.size() > 2 ? hook.at(2).toInt() : 1))
        std::raise(hook.at(1).toInt());
    return StopRequested;
}

// The end of a command given up on a signal.
int Interrupted(QTextStream &AErr)
{
    AErr << "Прервано (сигнал " << StopSignal.load()
         << "): незаконченная работа отменена, частично записанные файлы удалены\n";
    return 128 + StopSignal.load();
}

int Usage(QTextStream &AErr)
{
    AErr << "Использование:\n"
            "  tarvelion-db create PATH              создать базу данных\n"
            "  tarvelion-db demo PATH [--clients N]  заполнить базу примерами\n"
            "  tarvelion-db cards PATH ID... --pdf FILE\n"
            "                                        пропуска клиентов с номерами ID в PDF\n"
            "  tarvelion-db report PATH [--from ГГГГ-ММ-ДД] [--to ГГГГ-ММ-ДД] [--client N]"
            " --xlsx FILE\n"
            "                                        отчет о пользовании услугами в книгу .xlsx\n"
            "  tarvelion-db export clients|payments|sales|journal DATABASE [--from ГГГГ-ММ-ДД]\n"
            "                      [--to ГГГГ-ММ-ДД] --xlsx FILE\n"
            "                                        список в книгу .xlsx с колонками окна\n"
            "                                        (период: для платежей, продаж и журнала)\n"
            "  tarvelion-db backup DATABASE FOLDER   архив базы (файла или базы на сервере)\n"
            "                                        в папку FOLDER: ARX_DB_ГГММДД.ZIP\n"
            "  tarvelion-db restore ARCHIVE PATH     восстановить базу из архива ARX_DB_*.ZIP\n"
            "  tarvelion-db check DATABASE           сверить депозиты клиентов с платежами,\n"
            "                                        покупками и возвратами\n"
            "  tarvelion-db option DATABASE NAME [VALUE]\n"
            "                                        показать или задать параметр базы\n"
            "  tarvelion-db --version                версия программы\n";
    return 2;
}

// The entry of a server's archive: the engine's backup of the database.
const QString ServerBackupEntry = QStringLiteral("database.fbk");

// Tells why the database APath did not open, in the words the program's start would use.
int OpenFailed(const TDModule &AModule, const QString &APath, QTextStream &AErr)
{
    QString details;
    AErr << "Ошибка: " << AModule.OpenFailureText(APath, &details) << "\n";
    if (!details.isEmpty())
        AErr << "Подробности: " << details << "\n";
    return 1;
}

// Whether the open database has a schema version this program may not work on; the message
// E1005 of the program's start is then told.
bool RefusedVersion(TDModule &AModule, QTextStream &AErr)
{
    const QString refusal = AModule.SchemaVersionRefusal();
    if (refusal.isEmpty())
        return false;
    AErr << "Ошибка: " << refusal << "\n";
    return true;
}

// Whether APath names a server's database ("host[/port]:path") or an existing local file.
bool IsServerOrFile(const QString &APath)
{
    const TDatabaseLocation location = TDatabaseLocation::Parse(APath);
    return location.IsServer() || QFileInfo(location.Path).isFile();
}

// Why APath, which names no server's database, does not name a database file to read.
QString NoDatabaseFileText(const QString &APath)
{
    const QString problem = DatabaseFileProblem(APath);
    return problem.isEmpty() ? QStringLiteral("файл базы данных не найден: %1").arg(APath)
                             : problem;
}

// Exit code of an output that may not be written.
constexpr int ExitOutputRefused = 2;

// Whether the output AFileName is refused before any work is done (the reason told): the
// database ADatabase itself however spelled, another database, a folder or a read-only file.
bool OutputRefused(const QString &AFileName, const QString &ADatabase, QTextStream &AErr)
{
    TFilePlacement::TOptions options;
    options.Replace = true;
    options.Database = ADatabase;
    const QString refusal = TFilePlacement::Refusal(AFileName, options);
    if (refusal.isEmpty())
        return false;
    AErr << "Ошибка: " << refusal << "\n";
    return true;
}

int Create(const QString &APath, QTextStream &AOut, QTextStream &AErr)
{
    QString error;
    const QString script = TDatabaseCreator::LoadSchemaScript(&error);
    if (script.isEmpty()) {
        AErr << "Ошибка: " << error << "\n";
        return 1;
    }
    // A new user's data folder does not exist yet.
    const QString folder = QFileInfo(APath).absolutePath();
    if (!QDir().mkpath(folder)) {
        AErr << "Ошибка: не удалось создать папку " << folder << "\n";
        return 1;
    }
    if (StopAt("create"))
        return Interrupted(AErr);
    // A creation given up leaves no file, not even a complete one made meanwhile.
    if (!TDatabaseCreator::CreateDatabase(APath, script, &error, true,
                                          [] { return StopAt("create-statement"); })) {
        if (StopRequested)
            return Interrupted(AErr);
        AErr << "Ошибка: " << error << "\n";
        return 1;
    }
    if (StopAt("create-done")) {
        QFile::remove(APath);
        return Interrupted(AErr);
    }
    AOut << "Создана база данных " << APath << "\n";
    return 0;
}

int Demo(const QString &APath, const QStringList &AOptions, QTextStream &AOut, QTextStream &AErr)
{
    TDemoOptions options;
    for (qsizetype i = 0; i < AOptions.size(); ++i) {
        bool ok = false;
        if (AOptions.at(i) == QLatin1String("--clients") && i + 1 < AOptions.size())
            options.Clients = AOptions.at(++i).toInt(&ok);
        if (!ok || options.Clients < 0) {
            AErr << "Ошибка: ожидается --clients N с целым N не меньше 0\n";
            return Usage(AErr);
        }
    }
    QElapsedTimer timer;
    timer.start();
    const std::clock_t cpuStart = std::clock();
    auto cpuSeconds = [cpuStart] {
        return double(std::clock() - cpuStart) / CLOCKS_PER_SEC;
    };
    // Progress goes to stderr, so the last line on stdout is the result alone. The processor
    // time beside the elapsed time shows how much of it other programs took.
    options.Progress = [&AErr, &timer, &cpuSeconds](const QString &AText) {
        AErr << QString::number(timer.elapsed() / 1000.0, 'f', 1) << " с (процессор "
             << QString::number(cpuSeconds(), 'f', 1) << " с)  " << AText << "\n";
        AErr.flush();
    };
    options.Stopped = [] {
        return StopRequested.load();
    };
    QString error;
    if (!FillDemoDatabase(APath, options, &error)) {
        if (StopRequested)
            return Interrupted(AErr);
        AErr << "Ошибка: " << error << "\n";
        return 1;
    }
    AOut << "demo_clients=" << options.Clients << " seconds=" << qRound(timer.elapsed() / 1000.0)
         << " cpu_seconds=" << qRound(cpuSeconds()) << "\n";
    return 0;
}

int Restore(const QString &AArchive, const QString &APath, QTextStream &AOut, QTextStream &AErr)
{
    auto fail = [&AErr](const QString &AText) {
        AErr << "Ошибка: " << AText << "\n";
        return 1;
    };
    const QFileInfo target(APath);
    if (target.exists() || target.isSymLink())
        return fail(QStringLiteral("файл %1 уже существует; он не перезаписывается, укажите "
                                   "новое имя файла")
                        .arg(APath));
    if (!target.absoluteDir().exists())
        return fail(QStringLiteral("папка не существует: %1").arg(target.absolutePath()));
    if (!QFileInfo(AArchive).isFile())
        return fail(QStringLiteral("архив не найден: %1").arg(AArchive));

    // Unpacked beside the target under a name of its own, and named as asked only when the
    // engine found nothing wrong in it.
    const QString partial = target.absoluteFilePath()
                            + QStringLiteral(".restore-%1").arg(QCoreApplication::applicationPid());
    QFile::remove(partial);
    QString error;
    // A server's archive holds the engine's backup (database.fbk), a daily archive the
    // database file itself.
    try {
        if (TZipArchive::EntryNames(AArchive).contains(ServerBackupEntry)) {
            const QString fbk = partial + QStringLiteral(".fbk");
            QFile::remove(fbk);
            TZipArchive::TOptions options;
            options.Cancel = &StopRequested;
            TZipArchive::ExtractSingleFile(AArchive, ServerBackupEntry, fbk, options);
            const bool restored = TEngineBackup::Restore(fbk, partial, &error, &StopRequested);
            QFile::remove(fbk);
            if (!restored && StopRequested) {
                QFile::remove(partial);
                return Interrupted(AErr);
            }
            if (!restored)
                return fail(
                    QStringLiteral("база данных не восстановлена из %1:\n%2").arg(AArchive, error));
        } else {
            TZipArchive::TOptions options;
            options.Filter = TDatabaseFile::ClearBackupLock;
            options.Cancel = &StopRequested;
            TZipArchive::ExtractSingleFile(AArchive, QStringLiteral("database.fdb"), partial,
                                           options);
        }
    } catch (const TZipError &zipError) {
        QFile::remove(partial);
        QFile::remove(partial + QStringLiteral(".fbk"));
        if (StopRequested)
            return Interrupted(AErr);
        return fail(QStringLiteral("архив %1 не распакован: %2").arg(AArchive, zipError.Message()));
    }
    if (StopRequested) {
        QFile::remove(partial);
        return Interrupted(AErr);
    }
    if (!TDatabaseFile::Validate(partial, &error)) {
        QFile::remove(partial);
        return fail(QStringLiteral("в архиве нет исправной базы данных:\n%1").arg(error));
    }
    // link() never replaces a file that appeared meanwhile.
    const QByteArray from = QFile::encodeName(partial);
    if (link(from.constData(), QFile::encodeName(target.absoluteFilePath()).constData()) != 0) {
        const int code = errno;
        unlink(from.constData());
        return fail(QStringLiteral("файл %1 не создан: %2").arg(APath, FileErrorText(code)));
    }
    unlink(from.constData());
    AOut << "Восстановлена база данных " << APath << " из архива " << AArchive << "\n";
    return 0;
}

// The engine's backup of a database (a server's or a local file) into the rotation of the daily
// archives in AFolder; an archive of the same day made earlier is replaced.
int Backup(const QString &ADatabase, const QString &AFolder, QTextStream &AOut, QTextStream &AErr)
{
    auto fail = [&AErr](const QString &AText) {
        AErr << "Ошибка: " << AText << "\n";
        return 1;
    };
    QString error;
    const TDatabaseLocation location = TDatabaseLocation::Parse(ADatabase, &error);
    if (!location.IsValid())
        return fail(error);
    if (!IsServerOrFile(ADatabase))
        return fail(QStringLiteral("файл базы данных не найден: %1").arg(ADatabase));
    const QString password = DatabasePassword(location, &error);
    if (password.isEmpty())
        return fail(error);
    // The archives hold personal data and password hashes: the owner's eyes only.
    if (!MakePrivateFolder(AFolder, geteuid()))
        return fail(QStringLiteral("папка %1 не создана или принадлежит другому пользователю")
                        .arg(AFolder));
    const TArchiveRotation plan = PlanArchiveRotation(AFolder, QDate::currentDate());
    const QString fbk = plan.Partial + QStringLiteral(".fbk");
    if (!TEngineBackup::Backup(location, password, fbk, &error, &StopRequested)) {
        if (StopRequested)
            return Interrupted(AErr);
        return fail(QStringLiteral("копия базы данных %1 не сделана:\n%2")
                        .arg(location.DisplayName(), error));
    }
    try {
        TZipArchive::TOptions options;
        options.Cancel = &StopRequested;
        TZipArchive::WriteSingleFile(plan.Partial, fbk, ServerBackupEntry, options);
    } catch (const TZipError &zipError) {
        QFile::remove(fbk);
        if (StopRequested)
            return Interrupted(AErr);
        return fail(
            QStringLiteral("архив %1 не записан: %2").arg(plan.Archive, zipError.Message()));
    }
    QFile::remove(fbk);
    if (StopRequested) {
        QFile::remove(plan.Partial);
        return Interrupted(AErr);
    }
    const QByteArray from = QFile::encodeName(plan.Partial);
    if (::rename(from.constData(), QFile::encodeName(plan.Archive).constData()) != 0) {
        const int code = errno;
        unlink(from.constData());
        return fail(
            QStringLiteral("архив %1 не записан: %2").arg(plan.Archive, FileErrorText(code)));
    }
    // Older archives go only once the new one is complete.
    for (const QString &name : plan.Obsolete)
        QFile::remove(name);
    AOut << "Архив базы данных " << location.DisplayName() << " записан: " << plan.Archive << "\n";
    return 0;
}

int Cards(const QString &APath, const QStringList &AOptions, QTextStream &AOut, QTextStream &AErr)
{
    QList<int> ids;
    QString pdf;
    for (qsizetype i = 0; i < AOptions.size(); ++i) {
        if (AOptions.at(i) == QLatin1String("--pdf") && i + 1 < AOptions.size() && pdf.isEmpty()) {
            pdf = AOptions.at(++i);
            continue;
        }
        bool ok = false;
        const int id = AOptions.at(i).toInt(&ok);
        if (!ok || id <= 0) {
            AErr << "Ошибка: номер клиента должен быть целым числом больше 0: " << AOptions.at(i)
                 << "\n";
            return Usage(AErr);
        }
        ids << id;
    }
    if (ids.isEmpty() || pdf.isEmpty()) {
        AErr << "Ошибка: ожидаются номера клиентов и --pdf FILE\n";
        return Usage(AErr);
    }
    if (OutputRefused(pdf, APath, AErr))
        return ExitOutputRefused;
    // The engine would take a missing file for a server's database name.
    if (!IsServerOrFile(APath)) {
        const QString problem = DatabaseFileProblem(APath);
        AErr << "Ошибка: "
             << (problem.isEmpty() ? QStringLiteral("база данных %1 не найдена")
                                         .arg(QDir::toNativeSeparators(APath))
                                   : problem)
             << "\n";
        return 1;
    }
    TDModule module;
    if (!module.OpenDatabase(APath))
        return OpenFailed(module, APath, AErr);
    if (RefusedVersion(module, AErr))
        return 1;
    TClientList clients;
    try {
        for (const int id : ids) {
            const TClient client = module.GetClientById(id);
            if (client.Id <= 0) {
                AErr << "Ошибка: клиент " << id << " не найден\n";
                return 1;
            }
            clients << client;
        }
    } catch (const std::exception &e) {
        AErr << "Ошибка: " << ExceptionText(e) << "\n";
        return 1;
    }

    PrepareCardFonts();
    TClientCard card;
    QList<TPreparedCard> cards;
    QString error;
    if (!card.LoadTemplate(&error) || !card.Prepare(clients, module.Now().date(), &cards, &error)) {
        AErr << "Ошибка: " << error << "\n";
        return 1;
    }
    if (StopRequested)
        return Interrupted(AErr);
    const TCardPages pages(cards);
    if (!pages.SavePdf(pdf, &error, APath)) {
        AErr << "Ошибка: " << error << "\n";
        return 1;
    }
    AOut << "cards=" << cards.size() << " pages=" << pages.PageCount() << "\n";
    return 0;
}

// The "--name value" options of a command into AValues (the last of a repeated one counts); 0
// when each is one of AKnown and has its value, else the exit code, the reason told.
int ReadOptions(const QStringList &AOptions, const QStringList &AKnown,
                QHash<QString, QString> &AValues, QTextStream &AErr)
{
    for (qsizetype i = 0; i < AOptions.size(); ++i) {
        const QString option = AOptions.at(i);
        if (i + 1 >= AOptions.size()) {
            AErr << "Ошибка: нет значения для " << option << "\n";
            return Usage(AErr);
        }
        const QString value = AOptions.at(++i);
        if (!AKnown.contains(option)) {
            AErr << "Ошибка: неизвестный параметр " << option << "\n";
            return Usage(AErr);
        }
        AValues.insert(option, value);
    }
    return 0;
}

// The day given as AOption (ГГГГ-ММ-ДД) into ADay, which stays as it is when the option is absent;
// false, the reason told, when it is not a day.
bool ReadDay(const QHash<QString, QString> &AValues, const QString &AOption, QDate &ADay,
             QTextStream &AErr)
{
    if (!AValues.contains(AOption))
        return true;
    const QString value = AValues.value(AOption);
    ADay = QDate::fromString(value, QStringLiteral("yyyy-MM-dd"));
    if (ADay.isValid())
        return true;
    AErr << "Ошибка: неверная дата " << AOption << " " << value << " (ожидается ГГГГ-ММ-ДД)\n";
    return false;
}

// The service-use report as the report window exports it: the dates are inclusive, an absent one
// leaves that side open.
int Report(const QString &APath, const QStringList &AOptions, QTextStream &AOut, QTextStream &AErr)
{
    QHash<QString, QString> options;
    if (const int refused
        = ReadOptions(AOptions, {"--from", "--to", "--client", "--xlsx"}, options, AErr))
        return refused;
    TServiceUseFilter filter;
    if (!ReadDay(options, "--from", filter.StartDate, AErr)
        || !ReadDay(options, "--to", filter.EndDate, AErr))
        return 2;
    if (options.contains("--client")) {
        bool ok = false;
        filter.ClientId = options.value("--client").toInt(&ok);
        if (!ok || filter.ClientId <= 0) {
            AErr << "Ошибка: ожидается --client N с целым N больше 0\n";
            return 2;
        }
    }
    const QString xlsx = options.value("--xlsx");
    if (xlsx.isEmpty()) {
        AErr << "Ошибка: не задан файл отчета --xlsx FILE\n";
        return Usage(AErr);
    }
    // Reversed dates would give an empty report that looks like a period without visits.
    if (filter.StartDate.isValid() && filter.EndDate.isValid()
        && filter.StartDate > filter.EndDate) {
        AErr << "Ошибка: дата --from позже даты --to: "
             << filter.StartDate.toString(QStringLiteral("yyyy-MM-dd")) << " > "
             << filter.EndDate.toString(QStringLiteral("yyyy-MM-dd")) << "\n";
        return 2;
    }
    if (OutputRefused(xlsx, APath, AErr))
        return ExitOutputRefused;
    if (!IsServerOrFile(APath)) {
        AErr << "Ошибка: " << NoDatabaseFileText(APath) << "\n";
        return 1;
    }
    TDModule dm;
    if (!dm.OpenDatabase(APath))
        return OpenFailed(dm, APath, AErr);
    if (RefusedVersion(dm, AErr))
        return 1;
    TServiceUseReport report;
    report.Today = dm.Now().date();
    report.StartDate = filter.StartDate;
    report.EndDate = filter.EndDate;
    try {
        report.Rows = dm.GetServiceUse(filter);
        if (filter.ClientId != 0) {
            const TClient client = dm.GetClientById(filter.ClientId);
            // An empty report of a client who does not exist would look like one who never came.
            if (client.Id <= 0) {
                AErr << "Ошибка: клиента с номером " << filter.ClientId << " нет в базе данных\n";
                return 2;
            }
            report.ClientText = TServiceUseWorkbook::ClientText(
                filter.ClientId,
                QStringList{client.LastName, client.FirstName, client.MiddleName}
                    .join(QLatin1Char(' '))
                    .simplified(),
                QString());
        }
    } catch (const std::exception &e) {
        AErr << "Ошибка: " << ExceptionText(e) << "\n";
        return 1;
    }
    if (StopAt("report-read"))
        return Interrupted(AErr);
    QString error;
    if (!TServiceUseWorkbook::Write(xlsx, report, &error, true, APath)) {
        if (StopRequested)
            return Interrupted(AErr);
        AErr << "Ошибка: " << error << "\n";
        return 1;
    }
    AOut << "Отчет записан: " << xlsx << " (услуг: " << report.Rows.size() << ")\n";
    return 0;
}

// Exit codes of check and option.
constexpr int ExitDiffers = 1;
constexpr int ExitBadArguments = 2;
constexpr int ExitNotOpened = 3;

// Opens ADatabase for check and option; false (the reason told) when it cannot be opened, or
// its schema version is one this program may not work on (E1005, as the program's start says).
bool OpenForTool(TDModule &AModule, const QString &ADatabase, QTextStream &AErr)
{
    if (!IsServerOrFile(ADatabase)) {
        AErr << "Ошибка: " << NoDatabaseFileText(ADatabase) << "\n";
        return false;
    }
    if (!AModule.OpenDatabase(ADatabase)) {
        OpenFailed(AModule, ADatabase, AErr);
        return false;
    }
    return !RefusedVersion(AModule, AErr);
}

// The rows of clients that do not exist, as check lists them.
QString OrphanRowsText(const TOrphanRows &ARows)
{
    const QString client
        = ARows.ClientId > 0 ? QStringLiteral("клиента %1, которого нет в базе").arg(ARows.ClientId)
                             : QStringLiteral("без номера клиента");
    switch (ARows.Kind) {
    case TOrphanRows::TKind::Payments:
        return QStringLiteral("Платежи %1: %2 на сумму %3")
            .arg(client)
            .arg(ARows.Rows)
            .arg(ARows.Amount.ToDisplayString());
    case TOrphanRows::TKind::Purchases:
        return QStringLiteral("Покупки %1: %2 на сумму %3")
            .arg(client)
            .arg(ARows.Rows)
            .arg(ARows.Amount.ToDisplayString());
    case TOrphanRows::TKind::Returns:
        return QStringLiteral("Возвраты %1: %2 на сумму %3")
            .arg(client)
            .arg(ARows.Rows)
            .arg(ARows.Amount.ToDisplayString());
    case TOrphanRows::TKind::Visits:
        return QStringLiteral("Посещения %1: %2").arg(client).arg(ARows.Rows);
    }
    return QString();
}

// Proves the books: every client's deposit must equal the payments (reversals included) minus
// the purchases plus the returns; no payment, purchase, return or visit may name a client that
// does not exist; and the centre's deposits together must equal all payments minus all
// purchases plus all returns. Lists what it finds; 1 when anything was found.
int Check(const QString &ADatabase, QTextStream &AOut, QTextStream &AErr)
{
    TDModule dm;
    if (!OpenForTool(dm, ADatabase, AErr))
        return ExitNotOpened;
    if (StopAt("check"))
        return Interrupted(AErr);
    TBalanceMismatchList found;
    TOrphanRowsList orphans;
    TCentreTotals totals;
    try {
        found = dm.CheckBalances();
        if (StopAt("check-balances"))
            return Interrupted(AErr);
        orphans = dm.FindOrphanRows();
        if (StopAt("check-orphans"))
            return Interrupted(AErr);
        totals = dm.CentreTotals();
        if (StopAt("check-totals"))
            return Interrupted(AErr);
    } catch (const std::exception &e) {
        if (StopRequested)
            return Interrupted(AErr);
        AErr << "Ошибка: " << ExceptionText(e) << "\n";
        return ExitNotOpened;
    }
    for (const TBalanceMismatch &row : std::as_const(found))
        AOut << "Клиент " << row.ClientId << " " << row.ClientName << ": депозит "
             << row.Deposit.ToDisplayString() << ", по платежам, покупкам и возвратам "
             << row.Computed.ToDisplayString() << "\n";
    QSet<int> missingClients;
    for (const TOrphanRows &rows : std::as_const(orphans)) {
        AOut << OrphanRowsText(rows) << "\n";
        missingClients.insert(rows.ClientId);
    }
    AOut << "Итого по центру: депозиты " << totals.Deposits.ToDisplayString()
         << ", по платежам, покупкам и возвратам " << totals.Computed().ToDisplayString()
         << " (платежи " << totals.Payments.ToDisplayString() << ", покупки "
         << totals.Purchases.ToDisplayString() << ", возвраты " << totals.Returns.ToDisplayString()
         << ")\n";
    if (!found.isEmpty())
        AOut << "Не сходится депозит у клиентов: " << found.size() << "\n";
    if (!missingClients.isEmpty())
        AOut << "Есть записи клиентов, которых нет в базе: " << missingClients.size() << "\n";
    if (!totals.Agree())
        AOut << "Итоги центра не сходятся: разница "
             << (totals.Deposits - totals.Computed()).ToDisplayString() << "\n";
    if (!found.isEmpty() || !missingClients.isEmpty() || !totals.Agree())
        return ExitDiffers;
    AOut << "Депозиты всех клиентов сходятся с платежами, покупками и возвратами\n";
    return 0;
}

// "Известные параметры:" and a line for each option the program reads.
void ListKnownOptions(QTextStream &AErr)
{
    AErr << "Известные параметры:\n";
    for (const TKnownOption &option : KnownOptions())
        AErr << "  " << option.Name << " — " << option.Meaning << "; " << option.RangeText()
             << "\n";
}

// Prints the option ANAME, or sets it to AValue. Only the options the program reads are known
// (KnownOptions), each with its range; the schema version is the program's own.
int Option(const QString &ADatabase, const QStringList &AArguments, QTextStream &AOut,
           QTextStream &AErr)
{
    if (AArguments.isEmpty() || AArguments.size() > 2 || AArguments.at(0).trimmed().isEmpty()) {
        AErr << "Ошибка: ожидается option DATABASE NAME [VALUE]\n";
        Usage(AErr);
        return ExitBadArguments;
    }
    const QString name = AArguments.at(0).trimmed();
    const TKnownOption *option = FindKnownOption(name);
    if (!option) {
        if (name == QLatin1String("DB_VERSION") && AArguments.size() == 2)
            AErr << "Ошибка: версию схемы DB_VERSION меняет только программа\n";
        else
            AErr << "Ошибка: неизвестный параметр «" << name << "»\n";
        ListKnownOptions(AErr);
        return ExitBadArguments;
    }
    QString value;
    if (AArguments.size() == 2) {
        value = AArguments.at(1).trimmed();
        bool ok = false;
        const int number = value.toInt(&ok);
        if (!ok || !option->Allows(number)) {
            AErr << "Ошибка: " << option->Name << " — целое число " << option->RangeText() << "\n";
            return ExitBadArguments;
        }
        value = QString::number(number);
    }
    TDModule dm;
    if (!OpenForTool(dm, ADatabase, AErr))
        return ExitNotOpened;
    if (AArguments.size() == 1) {
        // A value not stored, or one out of the range, is read as the default.
        AOut << option->ValueOf(dm.GetOption(option->Name)) << "\n";
        return 0;
    }
    if (StopAt("option"))
        return Interrupted(AErr);
    if (!dm.SetOption(option->Name, value)) {
        AErr << "Ошибка: параметр " << option->Name << " не записан: " << dm.LastWriteError()
             << "\n";
        return 1;
    }
    AOut << option->Name << "=" << value << "\n";
    return 0;
}

// A list as its window shows it when opened without a filter (the period narrows payments,
// sales and the journal as the window's date boxes do), written as "Экспорт в Excel" writes it.
// The tool reads as the database's owner: the journal needs no administrator logged in.
int Export(const QStringList &AArgs, QTextStream &AOut, QTextStream &AErr)
{
    static const QStringList Lists{QStringLiteral("clients"), QStringLiteral("payments"),
                                   QStringLiteral("sales"), QStringLiteral("journal")};
    if (AArgs.size() < 2 || !Lists.contains(AArgs.at(0))) {
        AErr << "Ошибка: ожидается export clients|payments|sales|journal DATABASE\n";
        return Usage(AErr);
    }
    const QString list = AArgs.at(0);
    const QString path = AArgs.at(1);
    QHash<QString, QString> options;
    if (const int refused = ReadOptions(AArgs.mid(2), {"--from", "--to", "--xlsx"}, options, AErr))
        return refused;
    QDate from, to;
    if (!ReadDay(options, "--from", from, AErr) || !ReadDay(options, "--to", to, AErr))
        return 2;
    const QString xlsx = options.value("--xlsx");
    if (xlsx.isEmpty()) {
        AErr << "Ошибка: не задан файл --xlsx FILE\n";
        return Usage(AErr);
    }
    if (from.isValid() && to.isValid() && from > to) {
        AErr << "Ошибка: дата --from позже даты --to: " << from.toString(Qt::ISODate) << " > "
             << to.toString(Qt::ISODate) << "\n";
        return 2;
    }
    // The clients list has no period to narrow it by.
    if (list == QLatin1String("clients") && (from.isValid() || to.isValid())) {
        AErr << "Ошибка: список клиентов не ограничивается периодом (--from, --to)\n";
        return 2;
    }
    if (OutputRefused(xlsx, path, AErr))
        return ExitOutputRefused;
    if (!IsServerOrFile(path)) {
        AErr << "Ошибка: " << NoDatabaseFileText(path) << "\n";
        return 1;
    }
    TDModule dm;
    if (!dm.OpenDatabase(path))
        return OpenFailed(dm, path, AErr);
    if (RefusedVersion(dm, AErr))
        return 1;

    std::unique_ptr<QAbstractItemModel> model;
    QList<int> columns;
    QString title;
    try {
        if (list == QLatin1String("clients")) {
            auto clients = std::make_unique<TClientsTableModel>();
            clients->SetRows(dm.GetClientListWithVisits(false), dm.Now().date());
            // The window hides the raw moment and the raw state behind their texts.
            for (int c = 0; c < TClientsTableModel::ColumnCount; ++c) {
                if (c != TClientsTableModel::ColLastEntryTime && c != TClientsTableModel::ColStatus)
                    columns << c;
            }
            title = QStringLiteral("Список клиентов");
            model = std::move(clients);
        } else if (list == QLatin1String("payments")) {
            auto payments = std::make_unique<TPaymentsTableModel>();
            TPaymentFilter filter;
            filter.From = from;
            filter.To = to;
            payments->SetRows(dm.GetPaymentList(filter.Sql()));
            title = QStringLiteral("Платежи клиентов");
            model = std::move(payments);
        } else if (list == QLatin1String("sales")) {
            auto sales = std::make_unique<TSalesTableModel>();
            TSaleFilter filter;
            filter.From = from;
            filter.To = to;
            sales->SetRows(dm.GetSaleList(filter.Sql()));
            title = QStringLiteral("Список счетов");
            model = std::move(sales);
        } else {
            auto journal = std::make_unique<TActionLogTableModel>();
            TActionLogFilter filter;
            filter.From = from;
            filter.To = to;
            journal->SetRows(dm.ReadActionLog(filter.Sql()));
            title = QStringLiteral("Журнал действий");
            model = std::move(journal);
        }
    } catch (const std::exception &e) {
        AErr << "Ошибка: " << ExceptionText(e) << "\n";
        return 1;
    }
    if (columns.isEmpty()) {
        // Every column that has a caption, as the windows show them.
        for (int c = 0; c < model->columnCount(); ++c) {
            if (!model->headerData(c, Qt::Horizontal).toString().isEmpty())
                columns << c;
        }
    }
    if (StopAt("export-read"))
        return Interrupted(AErr);
    QString error;
    if (!TGridExport::Write(*model, columns, title, xlsx, &error, true, path)) {
        if (StopRequested)
            return Interrupted(AErr);
        AErr << "Ошибка: " << error << "\n";
        return 1;
    }
    AOut << "Записано: " << xlsx << " (строк: " << model->rowCount() << ")\n";
    return 0;
}

int Run(int argc, char *argv[])
{
    // Cards are drawn, which needs the GUI part of Qt; a console tool never shows a window, so
    // it draws offscreen unless told otherwise.
    // The lists' models ask for fonts, which needs it too.
    const bool drawing
        = argc > 1 && (qstrcmp(argv[1], "cards") == 0 || qstrcmp(argv[1], "export") == 0);
    if (drawing && !qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const std::unique_ptr<QCoreApplication> app
        = drawing ? std::make_unique<QGuiApplication>(argc, argv)
                  : std::make_unique<QCoreApplication>(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    const QStringList args = app->arguments().mid(1);
    if (args == QStringList{QStringLiteral("--version")}) {
        out << "tarvelion-db " << ProgramVersion() << "\n";
        return 0;
    }
    if (args.size() < 2)
        return Usage(err);
    const QString command = args.at(0);
    if (command == QLatin1String("export"))
        return Export(args.mid(1), out, err);
    const QString path = args.at(1);
    if (command == QLatin1String("create") && args.size() == 2)
        return Create(path, out, err);
    if (command == QLatin1String("demo"))
        return Demo(path, args.mid(2), out, err);
    if (command == QLatin1String("cards"))
        return Cards(path, args.mid(2), out, err);
    if (command == QLatin1String("report"))
        return Report(path, args.mid(2), out, err);
    if (command == QLatin1String("backup") && args.size() == 3)
        return Backup(path, args.at(2), out, err);
    if (command == QLatin1String("restore") && args.size() == 3)
        return Restore(path, args.at(2), out, err);
    if (command == QLatin1String("check") && args.size() == 2)
        return Check(path, out, err);
    if (command == QLatin1String("option"))
        return Option(path, args.mid(2), out, err);
    return Usage(err);
}

} // namespace

int main(int argc, char *argv[])
{
    CatchStopSignals();
    // A workbook finished after a stop was asked is not put in place: an older file of the name
    // stays as it was, and the temporary one goes.
    SetPlacementStop([] { return StopAt("place"); });
    PrepareEngineEnvironment();
    EndProcessAfterEngineWork(Run(argc, argv));
}
