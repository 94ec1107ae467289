/*
 * Runs a full-screen self check-in kiosk built on one stacked widget with three pages: index 0 is
 * the waiting label, 1 is the photo with the result text, 2 is the entitlement choice. The
 * scanner's digits build up in keyPressEvent, and Enter hands them to ScanCard. ScanCard asks
 * ReadCardScan for a decision and goes on to a refusal, CheckOut, CheckIn or ShowChoice. Every
 * screen other than waiting sets FDeadline, and the one-second ticker's CheckTimeout goes back to
 * waiting once the clock passes it. Leaving takes Ctrl+Alt+Q, the leave prompt and a successful
 * CheckKioskLeave; only then does FLeaving let closeEvent accept the close before Left is emitted.
 */
#include "TFormKiosk.h"

#include "TCardScanDecision.h"
#include "TCardScanner.h"
#include "TClientPhoto.h"
#include "TCorrections.h"
#include "TDModule.h"
#include "TDisplayFormat.h"
#include "TKioskLeavePrompt.h"
#include "TMessageService.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <exception>

namespace {

// WaitingText is shown on page 0; ShowRefusal puts AskAdministratorText on its own paragraph below
// every refusal.
const char *const WaitingText = "Поднесите пропуск к сканеру";
const char *const AskAdministratorText = "Обратитесь к администратору";

// Builds a centred, word-wrapped label owned by AParent with its font at APointSize points; the
// object name lets the label be found by name.
QLabel *LargeLabel(QWidget *AParent, int APointSize, const char *AName)
{
    auto *label = new QLabel(AParent);
    label->setObjectName(QLatin1String(AName));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    QFont font = label->font();
    font.setPointSize(APointSize);
    label->setFont(font);
    return label;
}

// The first and middle names are joined by a space and trimmed. With first name "Анна" and no
// middle name this gives "Анна". With neither name the result is empty, so the PersonName of all
// three parts is used instead.
QString CallName(const TClient &AClient)
{
    const QString name
        = QStringList{AClient.FirstName, AClient.MiddleName}.join(QChar(' ')).trimmed();
    return name.isEmpty() ? PersonName(AClient.LastName, AClient.FirstName, AClient.MiddleName)
                          : name;
}

// "осталось 4 посещения", "без ограничений", and the end, for a greeting or a choice button.
QString EntitlementTerms(const TService &AEntitlement, int AUsesTaken)
{
    // Remaining visits are CountInit - CountUsed - AUsesTaken, never below 0. For example, 10 - 5
    // - 1 gives 4. A CountInit of 0 or less counts as unlimited. CheckIn passes 1 so the greeting
    // counts the visit just made; the choice buttons pass 0.
    QStringList terms;
    if (AEntitlement.CountInit > 0)
        terms << QStringLiteral("осталось посещений: %1")
                     .arg(qMax(0, AEntitlement.CountInit - AEntitlement.CountUsed - AUsesTaken));
    else
        terms << QStringLiteral("без ограничения посещений");
    // The end date is added only when ClientStopTime is valid, and only its date part is shown.
    if (AEntitlement.ClientStopTime.isValid())
        terms << QStringLiteral("действует до %1")
                     .arg(TDisplayFormat::Date(AEntitlement.ClientStopTime.date()));
    return terms.join(QStringLiteral(", "));
}

// AText said to the member by first name ("Анна, у вас ..."): the kiosk stands in public, so
// it names nobody in full. Without a first name the text stands alone.
QString ToMember(const TClient &AClient, const QString &AText)
{
    const QString name = AClient.FirstName.trimmed();
    // Without a first name, the first letter of AText is upper-cased. With one, it is lower-cased
    // after the name and a comma, so "Ваши ..." for Анна becomes "Анна, ваши ...".
    if (name.isEmpty())
        return AText.left(1).toUpper() + AText.mid(1);
    return name + QStringLiteral(", ") + AText.left(1).toLower() + AText.mid(1);
}

// The refusal of a card, said to the member.
QString MemberRefusal(const TCardScanDecision &ADecision, const TClient &AClient)
{
    // Only the two reasons about the member's own standing are addressed to the member by name;
    // every other reason shows the decision's Refusal text as it is.
    switch (ADecision.Reason) {
    case TCardScanDecision::InactiveClient:
        return ToMember(AClient,
                        QStringLiteral("ваше членство в клубе не активно. Вход не разрешён"));
    case TCardScanDecision::NothingUsable:
        return ToMember(AClient, QStringLiteral("у вас нет действующих услуг. Вход не разрешён"));
    default:
        // An unknown card names nobody.
        return ADecision.Refusal;
    }
}

// The login window's own words for a login and password that let nobody in.
const char *const NotFoundText = "Пользователь не найден";

} // namespace

// The window is frameless and stays on top. The pages are added in the order whose indices the
// Show methods switch to.
TFormKiosk::TFormKiosk(TDModule &ADModule, TMessageService &AMessages, QWidget *AParent)
    : QWidget(AParent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , FDModule(ADModule)
    , FMessages(AMessages)
{
    setObjectName(QStringLiteral("TFormKiosk"));
    setWindowTitle(QStringLiteral("Киоск"));
    // StrongFocus lets the window itself receive the scanner's key presses in keyPressEvent.
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, QColor(0x1f, 0x2a, 0x38));
    colours.setColor(QPalette::WindowText, Qt::white);
    setPalette(colours);

    FPages = new QStackedWidget(this);
    FPages->setObjectName(QStringLiteral("stackScreens"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(48, 48, 48, 48);
    // The window's size is the screen's, never what a long text would like.
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    layout->addWidget(FPages);

    FWaitLabel = LargeLabel(FPages, 40, "labelWaiting");
    FWaitLabel->setText(QString::fromUtf8(WaitingText));
    FPages->addWidget(FWaitLabel);

    auto *result = new QWidget(FPages);
    auto *resultLayout = new QHBoxLayout(result);
    // The photo keeps a fixed 300 x 375 size; ShowGreeting and ShowRefusal hide it when there is
    // no photo to show.
    FPhoto = new TClientPhotoView(result);
    FPhoto->setFixedSize(300, 375);
    resultLayout->addWidget(FPhoto);
    FResultLabel = LargeLabel(result, 30, "labelResult");
    resultLayout->addWidget(FResultLabel, 1);
    FPages->addWidget(result);

    auto *choice = new QWidget(FPages);
    auto *choiceLayout = new QVBoxLayout(choice);
    FChoiceLabel = LargeLabel(choice, 30, "labelChoice");
    choiceLayout->addWidget(FChoiceLabel);
    // FChoiceButtons holds the buttons that each ShowChoice rebuilds; stretch factor 1 gives them
    // the spare height under the label.
    FChoiceButtons = new QWidget(choice);
    FChoiceLayout = new QVBoxLayout(FChoiceButtons);
    choiceLayout->addWidget(FChoiceButtons, 1);
    FPages->addWidget(choice);

    // The timeouts are measured by the clock; the ticker only looks at it.
    FTicker = new QTimer(this);
    // Because the deadline is only checked once a second, a result shown at time t with
    // ResultSeconds 5 goes back to waiting at the first tick at or after t + 5 s, up to a second
    // late.
    FTicker->setInterval(1000);
    connect(FTicker, &QTimer::timeout, this, &TFormKiosk::CheckTimeout);
    FTicker->start();
    // The kiosk starts on the waiting page with no deadline.
    ShowWaiting();
}

TFormKiosk::~TFormKiosk() = default;

// The returned unique_ptr owns the kiosk, which has no Qt parent. Left is connected to closing
// AMain and quitting the application.
std::unique_ptr<TFormKiosk> TFormKiosk::ShowInstead(TDModule &ADModule, TMessageService &AMessages,
                                                    QWidget *AMain)
{
    auto kiosk = std::make_unique<TFormKiosk>(ADModule, AMessages);
    kiosk->setWindowIcon(AMain->windowIcon());
    connect(kiosk.get(), &TFormKiosk::Left, AMain, [AMain] {
        AMain->close();
        QCoreApplication::quit();
    });
    AMain->hide();
    // Without a window manager (the kiosk's own session has none) nobody else makes the window
    // full screen: it takes the screen's geometry itself, and a window manager keeps it there.
    kiosk->FollowScreen(AMain->screen());
    kiosk->showFullScreen();
    kiosk->activateWindow();
    kiosk->setFocus();
    return kiosk;
}

// The previous screen's connection is dropped first, so only one screen's geometryChanged drives
// CoverScreen. A null screen leaves the geometry as it is and follows nothing.
void TFormKiosk::FollowScreen(QScreen *AScreen)
{
    disconnect(FScreenConnection);
    if (!AScreen)
        return;
    FScreenConnection = connect(AScreen, &QScreen::geometryChanged, this, &TFormKiosk::CoverScreen);
    CoverScreen(AScreen->geometry());
}

// Setting the minimum and maximum size to the same value pins the window, so the layout can
// neither grow nor shrink it past the screen.
void TFormKiosk::CoverScreen(const QRect &AGeometry)
{
    setMinimumSize(AGeometry.size());
    setMaximumSize(AGeometry.size());
    setGeometry(AGeometry);
}

// Greeting and Refusal share the result label, so the default branch covers both.
QString TFormKiosk::Text() const
{
    switch (FScreen) {
    case TScreen::Waiting:
        return FWaitLabel->text();
    case TScreen::Choice:
        return FChoiceLabel->text();
    default:
        return FResultLabel->text();
    }
}

void TFormKiosk::ShowWaiting()
{
    // An invalid deadline leaves CheckTimeout nothing to do while waiting.
    FScreen = TScreen::Waiting;
    FDeadline = QDateTime();
    FPages->setCurrentIndex(0);
}

void TFormKiosk::ShowGreeting(const TClient &AClient, const QString &AText, bool AWithPhoto)
{
    FScreen = TScreen::Greeting;
    FPhoto->setVisible(AWithPhoto);
    if (AWithPhoto)
        FPhoto->ShowPhoto(FDModule.GetClientPhoto(AClient.Id));
    FResultLabel->setText(AText);
    FPages->setCurrentIndex(1);
    // The deadline comes from Now(), so a clock set with SetClock decides when the result
    // disappears.
    FDeadline = Now().addSecs(ResultSeconds);
}

void TFormKiosk::ShowRefusal(const QString &AReason, const TClient &AClient)
{
    FScreen = TScreen::Refusal;
    // The photo is shown only for a client with Id above 0; the catch in ScanCard passes a default
    // client and so gets no photo.
    FPhoto->setVisible(AClient.Id > 0);
    if (AClient.Id > 0)
        FPhoto->ShowPhoto(FDModule.GetClientPhoto(AClient.Id));
    FResultLabel->setText(AReason + QStringLiteral("\n\n")
                          + QString::fromUtf8(AskAdministratorText));
    FPages->setCurrentIndex(1);
    FDeadline = Now().addSecs(ResultSeconds);
}

void TFormKiosk::ShowChoice(const TClient &AClient, const TServiceList &AUsable)
{
    FScreen = TScreen::Choice;
    // takeAt(0) is repeated until the layout is empty, and each button and its layout item are
    // deleted. The previous stretch item has no widget, so deleting its widget pointer deletes
    // nothing.
    while (QLayoutItem *item = FChoiceLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    FChoiceLabel->setText(
        QStringLiteral("Здравствуйте, %1!\nВыберите, чем воспользуетесь:").arg(CallName(AClient)));
    // The button font starts from the label's font and is set to 22 points.
    QFont font = FChoiceLabel->font();
    font.setPointSize(22);
    int row = 0;
    for (const TService &entitlement : AUsable) {
        auto *button = new QPushButton(entitlement.Name + QStringLiteral("\n")
                                           + EntitlementTerms(entitlement, 0),
                                       FChoiceButtons);
        button->setObjectName(QStringLiteral("buttonEntitlement%1").arg(row++));
        button->setFont(font);
        button->setMinimumHeight(110);
        button->setFocusPolicy(Qt::NoFocus);
        // The lambda captures the client and the entitlement by value, so each button keeps its
        // own copies after ShowChoice returns.
        connect(button, &QPushButton::clicked, this,
                [this, AClient, entitlement] { CheckIn(AClient, entitlement); });
        FChoiceLayout->addWidget(button);
    }
    auto *cancel = new QPushButton(QStringLiteral("Отмена"), FChoiceButtons);
    cancel->setObjectName(QStringLiteral("buttonCancel"));
    cancel->setFont(font);
    cancel->setMinimumHeight(90);
    cancel->setFocusPolicy(Qt::NoFocus);
    // Cancel goes back to waiting without any check-in.
    connect(cancel, &QPushButton::clicked, this, &TFormKiosk::ShowWaiting);
    FChoiceLayout->addWidget(cancel);
    // The trailing stretch keeps the buttons packed at the top.
    FChoiceLayout->addStretch(1);
    FPages->setCurrentIndex(2);
    FDeadline = Now().addSecs(ChoiceSeconds);
}

// The leave prompt gets its idle check on every tick, whatever screen is shown.
void TFormKiosk::CheckTimeout()
{
    if (FPrompt)
        FPrompt->CheckIdle();
    // The waiting screen never times out, and it needs a valid deadline that the clock has
    // reached.
    if (FScreen != TScreen::Waiting && FDeadline.isValid() && Now() >= FDeadline)
        ShowWaiting();
}

// Returns an empty string when no freeze covers today's date by the kiosk clock; a freeze with Id
// above 0 gives the member's text with its last day. The data module call may throw.
QString TFormKiosk::FrozenReason(const TClient &AClient)
{
    // A freeze that covers today: the member asks at the desk, where it can be ended.
    const TFreeze freeze = FDModule.GetClientFreeze(AClient.Id, Now().date());
    return freeze.Id > 0 ? ToMember(AClient, QStringLiteral("ваши абонементы заморожены до %1.")
                                                 .arg(TDisplayFormat::Date(freeze.LastDay)))
                         : QString();
}

void TFormKiosk::ScanCard(const QString &ACode)
{
    // A card read while a client chooses is not theirs to decide.
    if (FScreen == TScreen::Choice)
        return;
    try {
        // An exception from reading the scan or from the freeze lookup ends in the generic refusal
        // in the catch below.
        const TCardScan scan = ReadCardScan(FDModule, ACode);
        const TClient &client = scan.Client;
        const TServiceList &usable = scan.Usable;
        const TCardScanDecision &decision = scan.Decision;
        switch (decision.Action) {
        case TCardScanDecision::Ignore:
            return;
        case TCardScanDecision::Refuse:
            ShowRefusal(MemberRefusal(decision, client), client);
            return;
        case TCardScanDecision::CheckOut:
            CheckOut(client);
            return;
        case TCardScanDecision::CheckIn:
            break;
        }
        // The freeze is checked before anything else. Exactly one usable entitlement checks in at
        // once; any other count goes to the choice page.
        const QString frozen = FrozenReason(client);
        if (!frozen.isEmpty())
            ShowRefusal(frozen, client);
        else if (usable.size() == 1)
            CheckIn(client, usable.first());
        else
            ShowChoice(client, usable);
    } catch (const std::exception &) {
        // Nobody at the kiosk can act on the database's own words.
        ShowRefusal(QStringLiteral("Не удалось прочитать данные пропуска."));
    }
}

void TFormKiosk::CheckIn(const TClient &AClient, const TService &AEntitlement)
{
    // StartVisit takes a non-const pointer, so it gets a copy and AClient stays unchanged.
    TClient client = AClient;
    if (!FDModule.StartVisit(&client, {AEntitlement}, {})) {
        // A freeze made at a desk meanwhile is told as the kiosk tells it.
        QString frozen;
        // A failing freeze lookup is swallowed, leaving frozen empty so that the data module's
        // write error is shown instead.
        try {
            frozen = FrozenReason(AClient);
        } catch (const std::exception &) {
        }
        ShowRefusal(frozen.isEmpty() ? ToMember(AClient, FDModule.LastWriteError()) : frozen,
                    AClient);
        return;
    }
    // AUsesTaken 1 makes the remaining-visits count include this visit.
    ShowGreeting(AClient,
                 QStringLiteral("Добро пожаловать, %1!\n\n%2\n%3")
                     .arg(CallName(AClient), AEntitlement.Name, EntitlementTerms(AEntitlement, 1)),
                 true);
}

void TFormKiosk::CheckOut(const TClient &AClient)
{
    TClient client = AClient;
    // Like CheckIn, StopVisit works on a copy of the client.
    if (!FDModule.StopVisit(&client, QString())) {
        // The one rule a check-out can break: the visit was closed at a desk meanwhile.
        const bool closed
            = FDModule.LastWriteFailure().Reason == TWriteFailure::TReason::Constraint;
        ShowRefusal(ToMember(AClient, closed ? QStringLiteral("вы не отмечены в клубе.")
                                             : FDModule.LastWriteError()),
                    AClient);
        return;
    }
    ShowGreeting(AClient, QStringLiteral("До свидания, %1!").arg(CallName(AClient)), true);
}

void TFormKiosk::keyPressEvent(QKeyEvent *AEvent)
{
    // Both Ctrl and Alt must be held with Q; only those two bits are compared, so other modifiers
    // held at the same time do not matter.
    const bool quit = AEvent->key() == Qt::Key_Q
                      && (AEvent->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
                             == (Qt::ControlModifier | Qt::AltModifier);
    if (quit) {
        TryLeave();
        return;
    }
    // The scanner types the card's digits and Enter; any other key does nothing.
    if (AEvent->key() == Qt::Key_Return || AEvent->key() == Qt::Key_Enter) {
        // The buffer is copied and cleared before ScanCard, so the next card starts empty whatever
        // the scan shows. Enter with no digits still passes an empty code.
        const QString code = FTyped;
        FTyped.clear();
        ScanCard(code);
        return;
    }
    const QString text = AEvent->text();
    // Only single digit characters are kept, up to 20; further digits are dropped until Enter.
    if (text.size() == 1 && text.at(0).isDigit() && FTyped.size() < 20)
        FTyped += text;
}

TKioskLeavePrompt *TFormKiosk::LeavePrompt() const
{
    // The QPointer becomes null once the prompt, which deletes itself on close, is gone; a hidden
    // prompt not yet deleted also counts as no prompt.
    return FPrompt && FPrompt->isVisible() ? FPrompt.data() : nullptr;
}

void TFormKiosk::TryLeave()
{
    // At most one prompt is open at a time.
    if (LeavePrompt())
        return;
    // Digits typed before the prompt opens are dropped so that they cannot join a later card.
    FTyped.clear();
    // The prompt measures idleness by the kiosk's clock, so SetClock moves its timeout too.
    FPrompt = new TKioskLeavePrompt(this, [this] { return Now(); });
    FPrompt->setAttribute(Qt::WA_DeleteOnClose);
    if (FKeyClock)
        FPrompt->Scanner()->SetClock(FKeyClock);
    connect(FPrompt, &TKioskLeavePrompt::Submitted, this, &TFormKiosk::CheckLeave);
    // A member's card is a card, not a guess at a password.
    connect(FPrompt, &TKioskLeavePrompt::CardScanned, this, &TFormKiosk::ScanCard);
    FPrompt->open();
}

void TFormKiosk::CheckLeave()
{
    // The prompt may have closed since Submitted was emitted.
    if (!LeavePrompt())
        return;
    const QString login = FPrompt->Login();
    QString password = FPrompt->TakePassword();
    TUser administrator;
    try {
        administrator = FDModule.CheckKioskLeave(login, password);
    } catch (const std::exception &) {
        // The password copy is overwritten with spaces on both paths, the failing check and the
        // completed one.
        password.fill(QChar(' '));
        if (LeavePrompt())
            FPrompt->ShowRefusal(QStringLiteral("Не удалось проверить логин и пароль."));
        return;
    }
    password.fill(QChar(' '));
    // The check may have waited long enough for the prompt to close meanwhile.
    if (administrator.Id <= 0) {
        if (LeavePrompt())
            FPrompt->ShowRefusal(QString::fromUtf8(NotFoundText));
        return;
    }
    if (LeavePrompt())
        FPrompt->accept();
    // FLeaving must be set before close(), because closeEvent ignores every close without it; Left
    // follows the close.
    FLeaving = true;
    close();
    emit Left();
}

void TFormKiosk::closeEvent(QCloseEvent *AEvent)
{
    // Alt+F4 and the window manager's close request do not end the kiosk.
    if (FLeaving)
        AEvent->accept();
    else
        AEvent->ignore();
}
