#pragma once

#include <QApplication>

#include <functional>

class TMessageService;

// The program's application object: an error that escapes an event handler is shown in the
// standard error box and the program goes on; a signal to end closes everything in order.
class TApplication : public QApplication
{
    Q_OBJECT

public:
    TApplication(int &argc, char **argv);

    void SetMessageService(TMessageService *AMessages) { FMessages = AMessages; }
    bool notify(QObject *AReceiver, QEvent *AEvent) override;

    // Ends the program in order after the signal ASignal: AOnQuit runs first (it stops the
    // start-up), then the windows close and the event loops end.
    void SetOnQuit(std::function<void()> AOnQuit) { FOnQuit = std::move(AOnQuit); }
    void RequestQuit(int ASignal);
    // The signal that asked the program to end, 0 when none did.
    int QuitSignal() const { return FQuitSignal; }

private:
    TMessageService *FMessages = nullptr;
    std::function<void()> FOnQuit;
    int FQuitSignal = 0;
};
