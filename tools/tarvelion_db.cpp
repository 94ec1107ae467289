#include "TDatabaseCreator.h"
#include "TEngineEnvironment.h"

#include <QCoreApplication>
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
    if (command == QLatin1String("create"))
        return Create(path, out, err);
    return Usage(err);
}
