#pragma once

#include "TRecords.h"

#include <QDateTime>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QScreen;
class QStackedWidget;
class QVBoxLayout;
class QTimer;
class TClientPhotoView;
class TDModule;
class TKioskLeavePrompt;
class TMessageService;

// The self check-in screen by the entrance: one frameless window over the whole screen that waits
// for a pass card and checks its client in or out, run by the kiosk operator. It covers its
// screen by itself, with or without a window manager, and follows a change of the screen's
// resolution. It takes no keyboard input but the scanner's (digits and Enter), asks with large
// buttons only when the client has several entitlements to choose from, and returns to waiting
// by itself. Only Ctrl+Alt+Q with an administrator's login and password leaves it.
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
    // A kiosk shown over the whole screen of AMain, which is hidden; leaving the kiosk closes
    // AMain and ends the program.
    static std::unique_ptr<TFormKiosk> ShowInstead(TDModule &ADModule, TMessageService &AMessages,
                                                   QWidget *AMain);

    // The clock that the timeouts are measured by (tests move their own).
    void SetClock(std::function<QDateTime()> AClock) { FClock = std::move(AClock); }
    // The steady clock in ms by which the exit prompt tells the scanner from a person (tests
    // pass their own, as their key clicks all come at once).
    void SetKeyClock(std::function<qint64()> AClock) { FKeyClock = std::move(AClock); }

    // Covers AScreen's geometry now and whenever it changes.
    void FollowScreen(QScreen *AScreen);
    // Takes exactly AGeometry, whatever the texts shown need.
    void CoverScreen(const QRect &AGeometry);

    // A card read by the scanner (its digits).
    void ScanCard(const QString &ACode);
    // Returns to waiting when the shown screen's time is up by the clock, and closes an exit
    // prompt left alone; called every second.
    void CheckTimeout();

    TScreen Screen() const { return FScreen; }
    // The large text shown now.
    QString Text() const;
    // The exit prompt while it is open; nullptr otherwise.
    TKioskLeavePrompt *LeavePrompt() const;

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
    void CheckLeave();
    QDateTime Now() const { return FClock ? FClock() : QDateTime::currentDateTime(); }

    TDModule &FDModule;
    TMessageService &FMessages;
    std::function<QDateTime()> FClock;
    std::function<qint64()> FKeyClock;
    QPointer<TKioskLeavePrompt> FPrompt;
    QMetaObject::Connection FScreenConnection;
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
