#pragma once

#include <QDateTime>
#include <QDialog>

#include <functional>

class QLabel;
class QLineEdit;
class TCardScanner;

// The kiosk's prompt for an administrator's login and password (Ctrl+Alt+Q). The kiosk stands
// in public, so the prompt never waits long for anyone: it closes once IdleSeconds pass without
// a key, and a pass card scanned meanwhile is no text typed into it but a card for the kiosk.
class TKioskLeavePrompt : public QDialog
{
    Q_OBJECT

public:
    static constexpr int IdleSeconds = 30;

    // AClock is the kiosk's clock, by which the idle time is measured.
    TKioskLeavePrompt(QWidget *AParent, std::function<QDateTime()> AClock);
    ~TKioskLeavePrompt() override;

    QString Login() const;
    // The password typed; the field is emptied, its undo history with it.
    QString TakePassword();
    // Says why the login and password did not let the kiosk close; the password is to be typed
    // again.
    void ShowRefusal(const QString &AText);
    QString Refusal() const;
    // Closes the prompt when IdleSeconds have passed since it opened or since the last key.
    void CheckIdle();
    // The scanner's recogniser, whose clock tests set.
    TCardScanner *Scanner() const { return FScanner; }

signals:
    // "OK" or Enter: the login and password are to be checked.
    void Submitted();
    // A card was scanned while the prompt was open; the prompt has closed.
    void CardScanned(const QString &ACode);

protected:
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;

private:
    std::function<QDateTime()> FClock;
    QDateTime FLastKey;
    QLineEdit *FLogin = nullptr;
    QLineEdit *FPassword = nullptr;
    QLabel *FRefusal = nullptr;
    TCardScanner *FScanner = nullptr;
};
