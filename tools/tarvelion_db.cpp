#include "TDatabaseCreator.h"
#include "TDemoGenerator.h"
#include "TEngineEnvironment.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>
#include <QTextStream>

// The database tool: creates a database from the schema script and fills it with sample data.
namespace {

int Usage(QTextStream &AErr)
{
    AErr << "Использование:\n"
            "  tarvelion-db create PATH              создать базу данных\n"
            "  tarvelion-db demo PATH [--clients N]  заполнить базу примерами\n";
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
    return Usage(err);
}
