#include "TDatabaseCreator.h"
#include "TDemoGenerator.h"
#include "TEngineEnvironment.h"
#include "TDModule.h"
#include "TServiceUseFilter.h"
#include "TServiceUseWorkbook.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QStringList>
#include <QTextStream>

// The database tool: creates a database from the schema script, fills it with sample data and
// writes the service-use report.
namespace {

int Usage(QTextStream &AErr)
{
    AErr << "Использование:\n"
            "  tarvelion-db create PATH              создать базу данных\n"
            "  tarvelion-db demo PATH [--clients N]  заполнить базу примерами\n"
            "  tarvelion-db report PATH [--from ГГГГ-ММ-ДД] [--to ГГГГ-ММ-ДД] [--client N]"
            " --xlsx FILE\n"
            "                                        отчет о пользовании услугами в книгу .xlsx\n";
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

// The service-use report as the report window exports it: the dates are inclusive, an absent one
// leaves that side open.
int Report(const QString &APath, const QStringList &AOptions, QTextStream &AOut, QTextStream &AErr)
{
    TServiceUseFilter filter;
    QString xlsx;
    for (qsizetype i = 0; i < AOptions.size(); ++i) {
        const QString option = AOptions.at(i);
        if (i + 1 >= AOptions.size()) {
            AErr << "Ошибка: нет значения для " << option << "\n";
            return Usage(AErr);
        }
        const QString value = AOptions.at(++i);
        if (option == QLatin1String("--from") || option == QLatin1String("--to")) {
            const QDate date = QDate::fromString(value, QStringLiteral("yyyy-MM-dd"));
            if (!date.isValid()) {
                AErr << "Ошибка: неверная дата " << option << " " << value
                     << " (ожидается ГГГГ-ММ-ДД)\n";
                return 2;
            }
            (option == QLatin1String("--from") ? filter.StartDate : filter.EndDate) = date;
        } else if (option == QLatin1String("--client")) {
            bool ok = false;
            filter.ClientId = value.toInt(&ok);
            if (!ok || filter.ClientId <= 0) {
                AErr << "Ошибка: ожидается --client N с целым N больше 0\n";
                return 2;
            }
        } else if (option == QLatin1String("--xlsx")) {
            xlsx = value;
        } else {
            AErr << "Ошибка: неизвестный параметр " << option << "\n";
            return Usage(AErr);
        }
    }
    if (xlsx.isEmpty()) {
        AErr << "Ошибка: не задан файл отчета --xlsx FILE\n";
        return Usage(AErr);
    }
    if (!QFileInfo(APath).isFile()) {
        AErr << "Ошибка: файл базы данных не найден: " << APath << "\n";
        return 1;
    }
    TDModule dm;
    if (!dm.OpenDatabase(APath)) {
        AErr << "Ошибка: не удалось открыть базу данных: " << APath << "\n";
        return 1;
    }
    TServiceUseReport report;
    report.Today = dm.Now().date();
    report.StartDate = filter.StartDate;
    report.EndDate = filter.EndDate;
    try {
        report.Rows = dm.GetServiceUse(filter);
    } catch (const std::exception &e) {
        AErr << "Ошибка: " << QString::fromUtf8(e.what()) << "\n";
        return 1;
    }
    QString error;
    if (!TServiceUseWorkbook::Write(xlsx, report, &error, true)) {
        AErr << "Ошибка: отчет не записан: " << error << "\n";
        return 1;
    }
    AOut << "Отчет записан: " << xlsx << " (услуг: " << report.Rows.size() << ")\n";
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
    if (command == QLatin1String("report"))
        return Report(path, args.mid(2), out, err);
    return Usage(err);
}
