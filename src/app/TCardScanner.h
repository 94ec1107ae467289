#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <utility>

#include <functional>

class QKeyEvent;
class QWidget;

// Tells a pass-card scanner from a person at the keyboard by speed. A scanner acts as a keyboard
// and types the card's digits faster than anyone, then Enter. Digits typed into any widget of the
// watched window other than the card field are held back for a moment: when at least MinLength
// of them came each within Interval ms of the one before and Enter follows as quickly, they are
// a card and go to CardScanned instead of the widget; otherwise they reach the widget as typed.
// Nothing is held back while a modal dialog other than the watched window is open, nor while
// switched off (the default).
class TCardScanner : public QObject
{
    Q_OBJECT

public:
    TCardScanner(QWidget *AWindow, QWidget *AField);
    ~TCardScanner() override;

    void SetEnabled(bool AEnabled);
    bool IsEnabled() const { return FEnabled; }
    // The longest pause between two keys of a card, in ms (50 by default).
    void SetInterval(int AMilliseconds);
    int Interval() const { return FInterval; }
    // The fewest digits a card has (4 by default).
    void SetMinLength(int ALength) { FMinLength = ALength; }
    // A steady clock in ms; tests pass their own, as key clicks of a test all come at once.
    void SetClock(std::function<qint64()> AClock) { FClock = std::move(AClock); }
    // Hands the digits held back to their widget now.
    void Flush();
    bool HasHeldKeys() const { return !FHeld.isEmpty(); }

signals:
    // A card was scanned while another widget had the focus; ACode holds its digits.
    void CardScanned(const QString &ACode);

protected:
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;

private:
    struct THeldKey
    {
        int Key = 0;
        Qt::KeyboardModifiers Modifiers;
        QString Text;
    };

    bool Watches(QWidget *ATarget) const;
    bool OnKeyPress(QWidget *ATarget, QKeyEvent *AEvent);
    qint64 Now() const;

    QPointer<QWidget> FWindow;
    QPointer<QWidget> FField;
    QPointer<QWidget> FTarget;
    QList<THeldKey> FHeld;
    QTimer FFlushTimer;
    std::function<qint64()> FClock;
    qint64 FLastKey = 0;
    int FInterval = 50;
    int FMinLength = 4;
    bool FEnabled = false;
    bool FReplaying = false;
};
