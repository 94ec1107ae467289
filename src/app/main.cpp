#include "TApplication.h"
#include "TDModule.h"
#include "TEngineEnvironment.h"
#include "TFormMain.h"
#include "TMessageBoxService.h"
#include "TProgramPaths.h"
#include "TProgramStart.h"
#include "TShutdownSignals.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <cstdio>
#include <cstring>

namespace {

// Answers --version and --help without a display; -1 when neither was asked.
int AnswerCommandLine(int argc, char *argv[])
{
    if (argc != 2)
        return -1;
    if (std::strcmp(argv[1], "--version") == 0) {
        std::printf("tarvelion %s\n", qPrintable(ProgramVersion()));
        return 0;
    }
    if (std::strcmp(argv[1], "--help") == 0) {
        std::printf("%s", "Использование: tarvelion [--version | --help | --kiosk]\n"
                          "Управление фитнес-центром. Подробнее: man tarvelion\n"
                          "--kiosk: сразу вход киоска самостоятельной регистрации\n");
        return 0;
    }
    return -1;
}

} // namespace

int main(int argc, char *argv[])
{
    if (const int code = AnswerCommandLine(argc, argv); code >= 0)
        return code;
    PrepareEngineEnvironment();
    TApplication app(argc, argv);
    TApplication::setApplicationName(QStringLiteral("Tarvelion"));
    // The desktop entry that scripts/run.sh installs, so the desktop shows the program's icon.
    TApplication::setDesktopFileName(QStringLiteral("tarvelion"));

    QTranslator qtTranslator;
    if (qtTranslator.load(QLocale(QLocale::Russian), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        TApplication::installTranslator(&qtTranslator);

    // Before the first connection, so the engine leaves these signals to the program.
    TShutdownSignals shutdownSignals;
    QObject::connect(&shutdownSignals, &TShutdownSignals::Received, &app,
                     &TApplication::RequestQuit);

    // The start-up messages are centred on the screen; later ones on the main window.
    TMessageBoxService messages;
    app.SetMessageService(&messages);

    // The windows are destroyed before the data module, which closes the database last.
    TProgramStart start(TProgramOptions{&messages, QString(), {}});
    app.SetOnQuit([&start] {
        if (start.DModule())
            start.DModule()->RequestStop();
    });
    start.Create();
    if (app.QuitSignal() != 0)
        return 0;
    // A database this program must not work on was refused, with its message.
    if (start.IsRefused())
        return 1;
    messages.SetParent(start.FormMain());
    // The self check-in screen by the entrance starts at its operator's login.
    if (TApplication::arguments().contains(QStringLiteral("--kiosk")))
        start.FormMain()->StartKioskLogin();
    else
        start.Show();
    return app.exec();
}
