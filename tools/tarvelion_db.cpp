#include "TDatabaseCreator.h"
#include "TDatabaseFile.h"
#include "TDemoGenerator.h"
#include "TEngineEnvironment.h"
#include "TFileErrors.h"
#include "TZipArchive.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTextStream>

#include <cerrno>
#include <unistd.h>

// The database tool: creates a database from the schema script, fills it with sample data and
// restores a database from a daily archive.
namespace {

int Usage(QTextStream &AErr)
{
    AErr << "Использование:\n"
            "  tarvelion-db create PATH              создать базу данных\n"
            "  tarvelion-db demo PATH [--clients N]  заполнить базу примерами\n"
            "  tarvelion-db restore ARCHIVE PATH     восстановить базу из архива ARX_DB_*.ZIP\n";
    return 2;
}

int Create(const QString &APath, QTextStream &AOut, QTextStream &AErr)
{
    QString error;
    const QString script = TDatabaseCreator::LoadSchemaScript(&error);
    if (script.isEmpty()) {
        AErr << "Ошибка: " << error << "\n";
        return 1;
    }
    if (!TDatabaseCreator::CreateDatabase(APath, script, &error)) {
        AErr << "Ошибка: " << error << "\n";
        return 1;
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
    // Progress goes to stderr, so the last line on stdout is the result alone.
    options.Progress = [&AErr, &timer](const QString &AText) {
        AErr << QString::number(timer.elapsed() / 1000.0, 'f', 1) << " с  " << AText << "\n";
        AErr.flush();
    };
    QString error;
    if (!FillDemoDatabase(APath, options, &error)) {
        AErr << "Ошибка: " << error << "\n";
        return 1;
    }
    AOut << "demo_clients=" << options.Clients << " seconds=" << qRound(timer.elapsed() / 1000.0)
         << "\n";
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
    TZipArchive::TOptions options;
    options.Filter = TDatabaseFile::ClearBackupLock;
    try {
        TZipArchive::ExtractSingleFile(AArchive, QStringLiteral("database.fdb"), partial, options);
    } catch (const TZipError &error) {
        return fail(QStringLiteral("архив %1 не распакован: %2").arg(AArchive, error.Message()));
    }
    QString error;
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

} // namespace

int main(int argc, char *argv[])
{
    PrepareEngineEnvironment();
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    const QStringList args = app.arguments().mid(1);
    if (args.size() < 2)
        return Usage(err);
    const QString command = args.at(0);
    const QString path = args.at(1);
    if (command == QLatin1String("create") && args.size() == 2)
        return Create(path, out, err);
    if (command == QLatin1String("demo"))
        return Demo(path, args.mid(2), out, err);
    if (command == QLatin1String("restore") && args.size() == 3)
        return Restore(path, args.at(2), out, err);
    return Usage(err);
}
