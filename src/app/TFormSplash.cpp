/*
 * Shows a fixed-size frameless window with a title and one progress line. ShowAttempt sets the
 * line's text and, while the window is hidden, centres it on the primary screen and shows it.
 * Pause waits inside a local event loop, so the window keeps being painted while keys and clicks
 * are held back. FAttempt keeps the last attempt so Pause can show the same text again if the
 * window was hidden.
 */
#include "TFormSplash.h"

#include <QApplication>
#include <QEventLoop>
#include <QLabel>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

TFormSplash::TFormSplash(QWidget *AParent)
    : QWidget(AParent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("TFormSplash"));
    setWindowTitle(QStringLiteral("Tarvelion"));
    // Without this attribute a plain QWidget subclass does not paint the style sheet's background
    // and border.
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("TFormSplash { background: #dde9fb; border: 1px solid #2a5ab8; }"
                                 "QLabel#labelTitle { color: #15428b; font-weight: bold; }"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 18, 24, 18);
    auto *title = new QLabel(QStringLiteral("Управление фитнес-центром"), this);
    title->setObjectName(QStringLiteral("labelTitle"));
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);
    FText = new QLabel(this);
    FText->setObjectName(QStringLiteral("labelProgress"));
    FText->setAlignment(Qt::AlignCenter);
    layout->addWidget(FText);
    setFixedSize(340, 100);
}

void TFormSplash::ShowAttempt(int AAttempt)
{
    FAttempt = AAttempt;
    QString text = QStringLiteral("Подключение к базе данных…");
    // Attempt 0 shows only the first line; attempt 3 adds a second line counting 3 of 5.
    if (AAttempt > 0)
        text += QStringLiteral("\nПопытка %1 из 5").arg(AAttempt);
    FText->setText(text);
    // Only a hidden window is centred, so later attempts change the text without moving it.
    if (!isVisible()) {
        if (const QScreen *screen = QGuiApplication::primaryScreen())
            move(screen->availableGeometry().center() - rect().center());
        show();
        raise();
    }
    // Paints at once, because the caller may block before the event loop runs again.
    repaint();
}

void TFormSplash::Pause(int AMilliseconds)
{
    if (!isVisible())
        ShowAttempt(FAttempt);
    QEventLoop loop;
    QTimer::singleShot(AMilliseconds, &loop, &QEventLoop::quit);
    // Timers and paint events still run here, so the single shot ends the wait; user input waits
    // until the loop ends.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

QString TFormSplash::Text() const
{
    return FText->text();
}
