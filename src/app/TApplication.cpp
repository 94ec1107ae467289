#include "TApplication.h"

#include "TDbError.h"
#include "TMessageService.h"

TApplication::TApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{}

bool TApplication::notify(QObject *AReceiver, QEvent *AEvent)
{
    try {
        return QApplication::notify(AReceiver, AEvent);
    } catch (const TConnectionLost &) {
        // Already told when the connection was found gone.
    } catch (const std::exception &e) {
        if (FMessages)
            FMessages->Error(ExceptionText(e));
    }
    return false;
}

void TApplication::RequestQuit(int ASignal)
{
    FQuitSignal = ASignal;
    if (FOnQuit)
        FOnQuit();
    // Every window closes (a modal dialog as if cancelled), then every event loop ends, also
    // the nested ones of dialogs and message boxes; the loops started later end at once.
    closeAllWindows();
    exit(0);
}
