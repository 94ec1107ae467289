#include "TApplication.h"
#include "TEngineEnvironment.h"
#include "TFormMain.h"
#include "TMessageBoxService.h"
#include "TProgramStart.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

int main(int argc, char *argv[])
{
    PrepareEngineEnvironment();
    TApplication app(argc, argv);
    TApplication::setApplicationName(QStringLiteral("Tarvelion"));
    // The desktop entry that scripts/run.sh installs, so the desktop shows the program's icon.
    TApplication::setDesktopFileName(QStringLiteral("tarvelion"));

    QTranslator qtTranslator;
    if (qtTranslator.load(QLocale(QLocale::Russian), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        TApplication::installTranslator(&qtTranslator);

    // The start-up messages are centred on the screen; later ones on the main window.
    TMessageBoxService messages;
    app.SetMessageService(&messages);

    TProgramStart start(TProgramOptions{&messages, QString(), {}});
    start.Create();
    messages.SetParent(start.FormMain());
    start.Show();
    return app.exec();
}
