#pragma once

#include <QWidget>

class QLabel;

// The small window that says what happens while the data module waits for and connects to
// the database, so the operator never looks at nothing during the pauses of the start.
class TFormSplash : public QWidget
{
    Q_OBJECT

public:
    explicit TFormSplash(QWidget *AParent = nullptr);

    // Shows the window, naming the connection attempt (1..5) when one is given.
    void ShowAttempt(int AAttempt);
    // Waits AMilliseconds while the window keeps being painted; input stays blocked.
    void Pause(int AMilliseconds);

    QString Text() const;

private:
    QLabel *FText = nullptr;
    int FAttempt = 0;
};
