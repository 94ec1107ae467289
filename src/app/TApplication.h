#pragma once

#include <QApplication>

class TMessageService;

// The program's application object: an error that escapes an event handler is shown in the
// standard error box and the program goes on.
class TApplication : public QApplication
{
    Q_OBJECT

public:
    TApplication(int &argc, char **argv);

    void SetMessageService(TMessageService *AMessages) { FMessages = AMessages; }
    bool notify(QObject *AReceiver, QEvent *AEvent) override;

private:
    TMessageService *FMessages = nullptr;
};
