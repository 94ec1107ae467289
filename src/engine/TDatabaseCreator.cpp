/*
 * Creates a new Firebird database from the schema script. LoadSchemaScript finds the script, and
 * SplitScript cuts it into statements while honouring SET TERM. CreateDatabase creates the file,
 * then runs each statement in its own transaction. If any step fails, the new file is removed.
 */
#include "TDatabaseCreator.h"

#include "TEngineStatus.h"
#include "TFirebirdClient.h"
#include "TProgramPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <ibase.h>

namespace {

// The engine's messages are joined with "; " so that they fit on one line.
QString StatusText(const ISC_STATUS *AStatus)
{
    return EngineStatusText(AStatus, QStringLiteral("; "));
}

// Makes an SQL string literal by doubling the quotes, so O'Brien becomes 'O''Brien'.
QString Quoted(const QString &AText)
{
    QString text = AText;
    text.replace(QLatin1String("'"), QLatin1String("''"));
    return QChar('\'') + text + QChar('\'');
}

} // namespace

namespace TDatabaseCreator {

QStringList SplitScript(const QString &AScript)
{
    QStringList statements;
    QString terminator = QStringLiteral(";");
    QString current;
    const QStringList lines = AScript.split(QChar('\n'));
    static const QRegularExpression setTerm(
        QStringLiteral("^\\s*SET\\s+TERM\\s+(\\S+)\\s*(\\S+)\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    // Statements that CreateDatabase covers itself are dropped: the dialect, SET NAMES, CREATE
    // DATABASE and COMMIT, because each statement is committed on its own.
    auto flush = [&](QString text) {
        text = text.trimmed();
        if (text.isEmpty())
            return;
        const QString upper = text.toUpper().simplified();
        if (upper.startsWith(QLatin1String("SET SQL DIALECT")) || upper == QLatin1String("COMMIT")
            || upper.startsWith(QLatin1String("CREATE DATABASE"))
            || upper.startsWith(QLatin1String("SET NAMES")))
            return;
        statements << text;
    };
    for (QString line : lines) {
        line.remove(QChar('\r'));
        const QString trimmed = line.trimmed();
        // A comment line is skipped only between statements. Inside a statement, such as a
        // procedure body, it is kept.
        if (current.trimmed().isEmpty() && trimmed.startsWith(QLatin1String("--")))
            continue;
        const auto match = setTerm.match(trimmed);
        // A SET TERM counts only at the start of a statement. For example, "SET TERM ; ^" restores
        // ";" as the terminator.
        if (match.hasMatch() && current.trimmed().isEmpty()) {
            // "SET TERM ^ ;" ends with the old terminator; the new one is the first word.
            terminator = match.captured(1);
            continue;
        }
        current += line + QChar('\n');
        // The loop cuts every terminator on the line, so "A; B;" flushes A and then B.
        while (true) {
            const qsizetype at = current.indexOf(terminator);
            if (at < 0)
                break;
            flush(current.left(at));
            current = current.mid(at + terminator.size());
        }
    }
    // Trailing text without a terminator still becomes the last statement.
    flush(current);
    return statements;
}

bool CreateDatabase(const QString &APath, const QString &AScript, QString *AError,
                    bool AForcedWrites, const std::function<bool()> &AStopped)
{
    auto fail = [&](const QString &AText) {
        if (AError)
            *AError = AText;
        return false;
    };
    // All the preconditions are checked before any engine call, so a refusal here leaves nothing
    // behind.
    if (APath.isEmpty())
        return fail(QStringLiteral("Не задан путь к файлу базы данных"));
    if (QFileInfo::exists(APath))
        return fail(QStringLiteral("Файл уже существует: %1").arg(APath));
    const QFileInfo info(APath);
    if (!info.absoluteDir().exists())
        return fail(QStringLiteral("Папка не существует: %1").arg(info.absolutePath()));

    const QStringList statements = SplitScript(AScript);
    if (statements.isEmpty())
        return fail(QStringLiteral("Сценарий создания базы данных пуст"));

    ISC_STATUS_ARRAY status{};
    isc_db_handle db = 0;
    isc_tr_handle tr = 0;
    const QByteArray create = (QStringLiteral("CREATE DATABASE ") + Quoted(info.absoluteFilePath())
                               + QStringLiteral(" USER 'SYSDBA' PAGE_SIZE 16384 "
                                                "DEFAULT CHARACTER SET UTF8"))
                                  .toUtf8();
    // With both handles at zero, the call creates the file and attaches to it, and db then holds
    // that attachment.
    if (isc_dsql_execute_immediate(status, &db, &tr, 0, create.constData(), 3, nullptr))
        return fail(StatusText(status));

    QString error;
    // Each statement is committed before the next runs, so later statements see the objects made
    // by earlier ones. The stop request is checked between statements.
    for (const QString &statement : statements) {
        if (AStopped && AStopped()) {
            error = QStringLiteral("Создание базы данных прервано");
            break;
        }
        if (isc_start_transaction(status, &tr, 1, &db, 0, nullptr)) {
            error = StatusText(status);
            break;
        }
        const QByteArray sql = statement.toUtf8();
        if (isc_dsql_execute_immediate(status, &db, &tr, 0, sql.constData(), 3, nullptr)) {
            // The error text ends with the first 200 characters of the statement that failed.
            error = StatusText(status) + QStringLiteral("\n") + statement.left(200);
            ISC_STATUS_ARRAY ignored{};
            isc_rollback_transaction(ignored, &tr);
            break;
        }
        if (isc_commit_transaction(status, &tr)) {
            error = StatusText(status);
            break;
        }
    }
    ISC_STATUS_ARRAY detachStatus{};
    // The database is always detached, even after an error, before the file is changed or removed.
    isc_detach_database(detachStatus, &db);

    // Forced writes are switched off only after every statement succeeded, and a failure here also
    // discards the database.
    if (error.isEmpty() && !AForcedWrites)
        TFirebirdClient::WriteForcedWrites(info.absoluteFilePath(), false, &error);
    if (!error.isEmpty()) {
        // The file is removed so that a retry is not refused by the existence check above.
        QFile::remove(info.absoluteFilePath());
        return fail(error);
    }
    return true;
}

QString LoadSchemaScript(QString *AError)
{
    QStringList candidates;
    // The candidates are tried in order, and the first file that opens wins: the environment
    // variable, the program's folder, the installed data folder, the source path and then the
    // built-in resource.
    const QString fromEnv = qEnvironmentVariable("TARVELION_SCHEMA");
    if (!fromEnv.isEmpty())
        candidates << fromEnv;
    // applicationDirPath needs an application object, so these two candidates are added only when
    // one exists.
    if (QCoreApplication::instance()) {
        candidates << QCoreApplication::applicationDirPath() + QStringLiteral("/schema.sql");
        // An installed program's script.
        candidates << InstalledDataFolder() + QStringLiteral("/schema.sql");
    }
#ifdef TARVELION_SOURCE_SCHEMA
    candidates << QStringLiteral(TARVELION_SOURCE_SCHEMA);
#endif
    // The script the program was built with.
    candidates << QStringLiteral(":/tarvelion/schema.sql");
    for (const QString &candidate : candidates) {
        QFile file(candidate);
        if (file.open(QIODevice::ReadOnly))
            return QString::fromUtf8(file.readAll());
    }
    if (AError)
        *AError = QStringLiteral("Не найден сценарий создания базы данных (schema.sql)");
    // An empty script means failure, with the reason in AError.
    return QString();
}

} // namespace TDatabaseCreator
