/*
 * Builds the administrator prompt: login, password, a hidden refusal line and two buttons. OK only
 * emits Submitted; the caller then reads Login and TakePassword and either closes the dialog or
 * calls ShowRefusal. A scanner owned by the prompt turns a scanned card into a rejection followed
 * by CardScanned. An application-wide event filter stamps every key press aimed at this dialog
 * with the injected clock, and CheckIdle, called from outside, rejects the dialog once IdleSeconds
 * have passed since that stamp. The destructor removes the filter.
 */
#include "TKioskLeavePrompt.h"

#include "TCardScanner.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TKioskLeavePrompt::TKioskLeavePrompt(QWidget *AParent, std::function<QDateTime()> AClock)
    : QDialog(AParent, Qt::Dialog | Qt::WindowStaysOnTopHint)
    , FClock(std::move(AClock))
{
    setObjectName(QStringLiteral("TKioskLeavePrompt"));
    setWindowTitle(QStringLiteral("Выход из киоска"));
    // The kiosk's colours are not the prompt's.
    setPalette(QApplication::palette());
    setAutoFillBackground(true);
    FLogin = new QLineEdit(this);
    FLogin->setObjectName(QStringLiteral("editLogin"));
    FPassword = new QLineEdit(this);
    FPassword->setObjectName(QStringLiteral("editPassword"));
    FPassword->setEchoMode(QLineEdit::Password);
    FRefusal = new QLabel(this);
    FRefusal->setObjectName(QStringLiteral("labelRefusal"));
    FRefusal->setStyleSheet(QStringLiteral("color: #b00020;"));
    FRefusal->hide();
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Выйти"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Отмена"));
    auto *form = new QFormLayout(this);
    form->addRow(QStringLiteral("Логин администратора:"), FLogin);
    form->addRow(QStringLiteral("Пароль:"), FPassword);
    form->addRow(FRefusal);
    form->addRow(buttons);
    // accepted is not tied to accept, so the dialog stays open after OK until the caller decides.
    connect(buttons, &QDialogButtonBox::accepted, this, &TKioskLeavePrompt::Submitted);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    FScanner = new TCardScanner(this, nullptr);
    FScanner->SetEnabled(true);
    connect(FScanner, &TCardScanner::CardScanned, this, [this](const QString &ACode) {
        // Rejects first, so the prompt is already closed when the kiosk handles the card.
        reject();
        emit CardScanned(ACode);
    });
    // The idle time counts from construction until the first key.
    FLastKey = FClock();
    // On the application, the filter sees keys before the line edits handle them.
    qApp->installEventFilter(this);
}

TKioskLeavePrompt::~TKioskLeavePrompt()
{
    qApp->removeEventFilter(this);
}

QString TKioskLeavePrompt::Login() const
{
    return FLogin->text();
}

QString TKioskLeavePrompt::TakePassword()
{
    const QString password = FPassword->text();
    // setText, unlike clear, also empties the undo history that would keep the password.
    FPassword->setText(QString());
    return password;
}

void TKioskLeavePrompt::ShowRefusal(const QString &AText)
{
    FPassword->setText(QString());
    FRefusal->setText(AText);
    FRefusal->show();
    FPassword->setFocus();
}

QString TKioskLeavePrompt::Refusal() const
{
    // Empty until ShowRefusal has shown the line.
    return FRefusal->isVisible() ? FRefusal->text() : QString();
}

void TKioskLeavePrompt::CheckIdle()
{
    // With the last key at 10:00:00, a check at 10:00:29 keeps the prompt and one at 10:00:30
    // rejects it; a hidden prompt is never rejected here.
    if (isVisible() && FClock() >= FLastKey.addSecs(IdleSeconds))
        reject();
}

bool TKioskLeavePrompt::eventFilter(QObject *AWatched, QEvent *AEvent)
{
    // Any key for the prompt, scanned or typed, held back or not, starts the idle time anew.
    if (AEvent->type() == QEvent::KeyPress && AWatched->isWidgetType()
        && static_cast<QWidget *>(AWatched)->window() == this)
        FLastKey = FClock();
    // Returning false lets every key go on to its widget.
    return false;
}
