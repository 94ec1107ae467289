#pragma once

#include "TRecords.h"

#include <QDateTime>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QStackedWidget;
class QVBoxLayout;
class QTimer;
class TClientPhotoView;
class TDModule;
class TMessageService;

// The self check-in screen by the entrance: one frameless full-screen window that waits for a
// pass card and checks its client in or out, run by the kiosk operator. It takes no keyboard
// input but the scanner's (digits and Enter), asks with large buttons only when the client has
// several entitlements to choose from, and returns to waiting by itself. Only Ctrl+Alt+Q with an
// administrator's login and password leaves it.
class TFormKiosk : public QWidget
{
    Q_OBJECT

public:
    // What the screen shows.
    enum class TScreen { Waiting, Greeting, Choice, Refusal };

    // How long a result stays and how long a choice waits, in seconds.
    static constexpr int ResultSeconds = 5;
    static constexpr int ChoiceSeconds = 20;

    TFormKiosk(TDModule &ADModule, TMessageService &AMessages, QWidget *AParent = nullptr);
    ~TFormKiosk() override;
    // A kiosk shown full screen in place of AMain, which is hidden; leaving the kiosk closes
    // AMain and ends the program.
    static std::unique_ptr<TFormKiosk> ShowInstead(TDModule &ADModule, TMessageService &AMessages,
                                                   QWidget *AMain);

    // The clock that the timeouts are measured by (tests move their own).
    void SetClock(std::function<QDateTime()> AClock) { FClock = std::move(AClock); }
    // Asks for an administrator's login and password when Ctrl+Alt+Q is pressed; true lets the
    // kiosk close. Tests answer without a dialog.
    void SetAdministratorCheck(std::function<bool()> ACheck)
    {
        FAdministratorCheck = std::move(ACheck);
    }

    // A card read by the scanner (its digits).
    void ScanCard(const QString &ACode);
    // Returns to waiting when the shown screen's time is up by the clock; called every second.
    void CheckTimeout();

    TScreen Screen() const { return FScreen; }
    // The large text shown now.
    QString Text() const;

signals:
    // An administrator let the kiosk close.
    void Left();

protected:
    void keyPressEvent(QKeyEvent *AEvent) override;
    void closeEvent(QCloseEvent *AEvent) override;

private:
    void ShowWaiting();
    void ShowGreeting(const TClient &AClient, const QString &AText, bool AWithPhoto);
    void ShowRefusal(const QString &AReason, const TClient &AClient = TClient());
    void ShowChoice(const TClient &AClient, const TServiceList &AUsable);
    void CheckIn(const TClient &AClient, const TService &AEntitlement);
    void CheckOut(const TClient &AClient);
    // Whether the client's memberships are frozen now; the kiosk then refuses the check-in.
    QString FrozenReason(const TClient &AClient);
    void TryLeave();
    QDateTime Now() const { return FClock ? FClock() : QDateTime::currentDateTime(); }

    TDModule &FDModule;
    TMessageService &FMessages;
    std::function<QDateTime()> FClock;
    std::function<bool()> FAdministratorCheck;
    QStackedWidget *FPages = nullptr;
    QLabel *FWaitLabel = nullptr;
    TClientPhotoView *FPhoto = nullptr;
    QLabel *FResultLabel = nullptr;
    QLabel *FChoiceLabel = nullptr;
    QWidget *FChoiceButtons = nullptr;
    QVBoxLayout *FChoiceLayout = nullptr;
    QTimer *FTicker = nullptr;
    TScreen FScreen = TScreen::Waiting;
    QDateTime FDeadline;
    QString FTyped;
    bool FLeaving = false;
};
