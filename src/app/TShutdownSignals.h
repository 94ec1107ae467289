#pragma once

#include <QObject>

class QSocketNotifier;

// Turns TERM, INT and HUP into a Qt signal on the user-interface thread, so the program can
// close its windows and its database in order instead of dying, or of running on with the
// engine shut down. Create one, after the application object and before the first connection.
class TShutdownSignals : public QObject
{
    Q_OBJECT

public:
    explicit TShutdownSignals(QObject *AParent = nullptr);
    ~TShutdownSignals() override;

signals:
    void Received(int ASignal);

private:
    void ReadSignal();

    QSocketNotifier *FNotifier = nullptr;
};
