#include "TDModule.h"
#include "TEngineEnvironment.h"
#include "TFormMain.h"
#include "TMessageBoxService.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QThread>
#include <QTranslator>

int main(int argc, char *argv[])
{
    PrepareEngineEnvironment();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tarvelion"));

    QTranslator qtTranslator;
    if (qtTranslator.load(QLocale(QLocale::Russian), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTranslator);

    TFormMain formMain;
    TMessageBoxService messages;
    TDModule dmodule;
    dmodule.SetMessageService(&messages);
    dmodule.SetPause([](int AMilliseconds) { QThread::msleep(AMilliseconds); });
    dmodule.DataModuleCreate(&app);
    formMain.show();
    return app.exec();
}
