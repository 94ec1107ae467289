/*
 * Drives the kiosk window against a real test database. TScene opens the database and adds a
 * client, a room and a kiosk user. It makes the kiosk with injected wall and key clocks, so every
 * timeout is stepped by hand through CheckTimeout. SetUp gives the client the entitlements of each
 * case. card scans a code and then chooses, cancels or waits, and checks the screen, its text,
 * presence, journal rows and used visits. The other tests cover the photo, the exit keys and the
 * exit prompt, covering the screen, and letters that are no card. Each test opens a scene and acts
 * as the kiosk user before any key reaches the kiosk.
 */
#include "TClientPhoto.h"
#include "TDModule.h"
#include "TFormKiosk.h"
#include "TKioskLeavePrompt.h"
#include "TMessageRecorder.h"
#include "TSalesFixture.h"
#include "TTestDatabase.h"
#include "TTestMain.h"
#include "TUserRows.h"

#include <QCloseEvent>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <memory>

namespace {

// The client at the kiosk, as each case sets it up.
enum class TCase {
    Inside,
    OneEntitlement,
    SeveralEntitlements,
    NothingUsable,
    Frozen,
    Inactive,
    // No client data is used: the card scanned is 99999 instead of the client's Id.
    UnknownCard,
    RoomFull,
};

// What is done after the card: nothing, a button pressed, or time let pass.
enum class TAfter { Nothing, ChooseSecond, Cancel, ChoiceTimeout };

// What is done at the exit prompt.
enum class TLeave { WrongPassword, ManagersPassword, AdministratorsPassword, LeftAlone, Card };

} // namespace

// These metatypes let QTest::addColumn and QFETCH carry the enums and the kiosk's screen type.
Q_DECLARE_METATYPE(TCase)
Q_DECLARE_METATYPE(TAfter)
Q_DECLARE_METATYPE(TLeave)
Q_DECLARE_METATYPE(TFormKiosk::TScreen)

// The kiosk window on a real database: cards come in as the scanner types them, time passes by
// the injected clock, and each case checks what is shown and what was written.
class TestFormKiosk : public QObject
{
    Q_OBJECT

    struct TScene
    {
        // Members are constructed in declaration order. Fx takes Dm, so Dm has to stay above it.
        TTestDatabase Db;
        TDModule Dm;
        TSalesFixture Fx{Dm};
        TMessageRecorder Messages;
        // The wall clock read by both the data module and the kiosk. Tests move it with addSecs
        // and then call CheckTimeout.
        QDateTime Clock{QDate(2026, 5, 4), QTime(10, 0)};
        // The steady clock of the keys, in ms.
        qint64 KeyTime = 0;
        // Made in Open, once the clock and the data are in place.
        std::unique_ptr<TFormKiosk> Kiosk;
        int ClientId = 0;
        int KioskId = 0;
        int RoomId = 0;
        // The entitlement links SetUp adds for this client. Only the first one has its used visits
        // checked.
        QList<int> Links;

        bool Open()
        {
            if (!Db.Open(Dm))
                return false;
            // The lambdas capture this, so an opened scene must stay where it is.
            Dm.SetClock([this] { return Clock; });
            ClientId = Fx.AddClient("Иванов", TMoney(), "Пётр", "Ильич");
            RoomId = Fx.AddRoom("Бассейн");
            // The kiosk user is inserted straight into USERS with the Kiosk role. Its Id becomes
            // the current user in ActAsKiosk and the default operator that Journal counts.
            KioskId = Dm.Sql().InsertReturningId(
                {"INSERT INTO USERS (LOGIN, PASSWORD, ROLE, ACCESS_RIGHTS, FIRST_NAME,",
                 " IS_ACTIVE, IS_DELETED) VALUES ('kiosk', 'x', :role_, 0, 'Вход', 1, 0)",
                 " RETURNING ID"},
                {{"role_", TRole::Kiosk}});
            Kiosk = std::make_unique<TFormKiosk>(Dm, Messages);
            Kiosk->SetClock([this] { return Clock; });
            Kiosk->SetKeyClock([this] { return KeyTime; });
            // The kiosk covers a fixed 1280×1024 rectangle rather than a real screen.
            Kiosk->CoverScreen(QRect(0, 0, 1280, 1024));
            return true;
        }
        int AddOperator(const QString &ALogin, int ARole)
        {
            return TUserRows::AddOperator(Dm, ALogin, ARole);
        }
        // Typed by a person: each key well after the one before.
        void Type(QWidget *AWidget, const QString &AText)
        {
            // Each character first moves the key clock 200 ms on, so the kiosk sees a person's
            // pace. Scan leaves the key clock still.
            for (const QChar c : AText) {
                KeyTime += 200;
                QTest::keyClicks(AWidget, QString(c));
            }
        }
        void PressEnter(QWidget *AWidget)
        {
            KeyTime += 200;
            QTest::keyClick(AWidget, Qt::Key_Return);
        }
        void ActAsKiosk()
        {
            // The global current user is reset first, so only the kiosk's Id and Role are set.
            CurrentUser = TUser();
            CurrentUser.Id = KioskId;
            CurrentUser.Role = TRole::Kiosk;
        }
        // The card's digits and Enter, as the scanner types them.
        void Scan(const QString &ACode)
        {
            // Every digit and the Enter arrive with KeyTime unchanged. To the kiosk, that is a
            // scanner's burst.
            QTest::keyClicks(Kiosk.get(), ACode);
            QTest::keyClick(Kiosk.get(), Qt::Key_Return);
        }
        int Rows(const QString &ATable, const QString &ACondition = "1 = 1")
        {
            int n = 0;
            // The table and the condition are pasted into the SQL text. Callers pass only fixed
            // strings.
            Dm.Sql().Select({"SELECT COUNT(*) AS N FROM " + ATable + " WHERE " + ACondition}, {},
                            [&](const TSqlRow &ARow) { n = ARow.Int("N"); });
            return n;
        }
        int Journal(int AAction, int AUserId = -1)
        {
            // An AUserId of -1 stands for the kiosk user. For example,
            // Journal(TActionLog::CheckIn) counts the check-ins written in the kiosk's name.
            return Rows("ACTION_LOG", QStringLiteral("ACTION_TYPE = %1 AND ID_USER = %2")
                                          .arg(AAction)
                                          .arg(AUserId < 0 ? KioskId : AUserId));
        }
        // The client counts as inside while the data module lists any current visit for it.
        bool Inside() { return !Dm.GetClientCurrentVisits(ClientId).isEmpty(); }
    };

    static void SetUp(TScene &s, TCase ACase)
    {
        // The end date of the limited entitlements, which the expected texts show as 30.06.2030.
        const QDateTime end(QDate(2030, 6, 30), QTime(23, 59));
        // Both services are made in every case. Only swimming is given the scene's room, which
        // RoomFull fills.
        const int swim
            = s.Fx.AddService("Плавание", TMoney::FromKopecks(100), 8, true, 0, 0, s.RoomId);
        const int gym = s.Fx.AddService("Тренажёры", TMoney::FromKopecks(100), 0);
        switch (ACase) {
        case TCase::Inside: {
            // The visit is started through the data module, so the client is already inside when
            // the card comes. Checking out then leaves 1 visit used on this unlimited gym link.
            s.Links << s.Fx.AddEntitlement(s.ClientId, gym, 0, 0);
            TClient client = s.Dm.GetClientById(s.ClientId);
            QVERIFY(s.Dm.StartVisit(&client, s.Dm.GetClientServiceList(s.ClientId, true), {}));
            break;
        }
        case TCase::OneEntitlement:
            // 8 visits with 3 used: the choice button shows 5 left. After check-in, 4 are left and
            // CountUsed gives 4.
            s.Links << s.Fx.AddEntitlement(s.ClientId, swim, 8, 3, end);
            break;
        case TCase::SeveralEntitlements:
            s.Links << s.Fx.AddEntitlement(s.ClientId, swim, 8, 3, end)
                    << s.Fx.AddEntitlement(s.ClientId, gym, 0, 0);
            break;
        case TCase::NothingUsable:
            // All 8 of 8 visits are used, so nothing is usable and the used count stays 8.
            s.Links << s.Fx.AddEntitlement(s.ClientId, swim, 8, 8);
            break;
        case TCase::Frozen:
            s.Links << s.Fx.AddEntitlement(s.ClientId, swim, 8, 3, end);
            // Frozen from today for six days: 04.05.2026 plus 6 is 10.05.2026, the date the
            // refusal names.
            QVERIFY(s.Dm.FreezeClient(s.ClientId, s.Clock.date(), s.Clock.date().addDays(6),
                                      QStringLiteral("отпуск"))
                    > 0);
            break;
        case TCase::Inactive:
            s.Links << s.Fx.AddEntitlement(s.ClientId, gym, 0, 0);
            // The client is made inactive directly in the table, after its entitlement is added.
            s.Dm.Sql().Exec({"UPDATE CLIENTS SET IS_ACTIVE = 0 WHERE ID = :id_"},
                            {{"id_", s.ClientId}});
            break;
        case TCase::UnknownCard:
            break;
        case TCase::RoomFull: {
            // The room holds one person, and another client's visit takes that place before this
            // client scans.
            s.Dm.Sql().Exec({"UPDATE ROOMS SET VOLUME = 1 WHERE ID = :id_"}, {{"id_", s.RoomId}});
            const int other = s.Fx.AddClient("Петров");
            // This link is not added to Links, so usedOfFirst still refers to this client's
            // swimming entitlement.
            s.Fx.AddEntitlement(other, swim, 0, 0);
            TClient client = s.Dm.GetClientById(other);
            QVERIFY(s.Dm.StartVisit(&client, s.Dm.GetClientServiceList(other, true), {}));
            s.Links << s.Fx.AddEntitlement(s.ClientId, swim, 8, 3, end);
            break;
        }
        }
    }

private slots:
    void card_data()
    {
        QTest::addColumn<TCase>("situation");
        QTest::addColumn<TAfter>("after");
        QTest::addColumn<TFormKiosk::TScreen>("screen");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("inside");
        QTest::addColumn<int>("checkIns");
        QTest::addColumn<int>("checkOuts");
        QTest::addColumn<int>("usedOfFirst");

        // A refusal speaks to the member by first name: the screen is public.
        const QString admin = QStringLiteral("\n\nОбратитесь к администратору");
        // Checking out writes one CheckOut row and no CheckIn.
        QTest::newRow("inside: checked out")
            << TCase::Inside << TAfter::Nothing << TFormKiosk::TScreen::Greeting
            << "До свидания, Пётр Ильич!" << false << 0 << 1 << 1;
        QTest::newRow("one entitlement: checked in")
            << TCase::OneEntitlement << TAfter::Nothing << TFormKiosk::TScreen::Greeting
            << "Добро пожаловать, Пётр Ильич!\n\nПлавание\nосталось посещений: 4, действует до "
               "30.06.2030"
            << true << 1 << 0 << 4;
        // The choice screen writes nothing yet: no presence, no journal row, and still 3 used
        // visits.
        QTest::newRow("several: a choice")
            << TCase::SeveralEntitlements << TAfter::Nothing << TFormKiosk::TScreen::Choice
            << "Здравствуйте, Пётр Ильич!\nВыберите, чем воспользуетесь:" << false << 0 << 0 << 3;
        // Choosing the unlimited gym leaves the swimming link at 3 used visits.
        QTest::newRow("several: the second chosen")
            << TCase::SeveralEntitlements << TAfter::ChooseSecond << TFormKiosk::TScreen::Greeting
            << "Добро пожаловать, Пётр Ильич!\n\nТренажёры\nбез ограничения посещений" << true << 1
            << 0 << 3;
        QTest::newRow("several: cancelled")
            << TCase::SeveralEntitlements << TAfter::Cancel << TFormKiosk::TScreen::Waiting
            << "Поднесите пропуск к сканеру" << false << 0 << 0 << 3;
        QTest::newRow("several: no choice in 20 s")
            << TCase::SeveralEntitlements << TAfter::ChoiceTimeout << TFormKiosk::TScreen::Waiting
            << "Поднесите пропуск к сканеру" << false << 0 << 0 << 3;
        QTest::newRow("nothing usable")
            << TCase::NothingUsable << TAfter::Nothing << TFormKiosk::TScreen::Refusal
            << "Пётр, у вас нет действующих услуг. Вход не разрешён" + admin << false << 0 << 0
            << 8;
        QTest::newRow("frozen") << TCase::Frozen << TAfter::Nothing << TFormKiosk::TScreen::Refusal
                                << "Пётр, ваши абонементы заморожены до 10.05.2026." + admin
                                << false << 0 << 0 << 3;
        QTest::newRow("inactive client")
            << TCase::Inactive << TAfter::Nothing << TFormKiosk::TScreen::Refusal
            << "Пётр, ваше членство в клубе не активно. Вход не разрешён" + admin << false << 0 << 0
            << 0;
        // -1 skips the used-visits check. Links is empty in this case anyway.
        QTest::newRow("unknown card")
            << TCase::UnknownCard << TAfter::Nothing << TFormKiosk::TScreen::Refusal
            << "Пропуск «99999» не найден" + admin << false << 0 << 0 << -1;
        // Refused for the full room: no check-in, and the ROOM_PRESENCE count is compared with the
        // one taken before the card.
        QTest::newRow("room full")
            << TCase::RoomFull << TAfter::Nothing << TFormKiosk::TScreen::Refusal
            << "Пётр, зал «Бассейн» заполнен." + admin << false << 0 << 0 << 3;
    }
    void card()
    {
        QFETCH(TCase, situation);
        QFETCH(TAfter, after);
        QFETCH(TFormKiosk::TScreen, screen);
        QFETCH(QString, text);
        QFETCH(bool, inside);
        QFETCH(int, checkIns);
        QFETCH(int, checkOuts);
        QFETCH(int, usedOfFirst);
        TScene s;
        QVERIFY2(s.Open(), qPrintable(s.Db.Error()));
        SetUp(s, situation);
        // A QVERIFY that fails inside SetUp only returns from SetUp, so the test has to stop here
        // itself.
        if (QTest::currentTestFailed())
            return;
        s.ActAsKiosk();
        // Presence rows are counted before the card, for the RoomFull check that none was added.
        const int rooms = s.Rows("ROOM_PRESENCE");

        // The card code is the client's Id written in decimal.
        s.Scan(situation == TCase::UnknownCard ? QStringLiteral("99999")
                                               : QString::number(s.ClientId));
        switch (after) {
        case TAfter::Nothing:
            break;
        case TAfter::ChooseSecond:
        case TAfter::Cancel: {
            QCOMPARE(s.Kiosk->Screen(), TFormKiosk::TScreen::Choice);
            // Two entitlement buttons and Cancel. The first is swimming, with 5 visits left.
            QCOMPARE(s.Kiosk->findChildren<QPushButton *>().size(), 3);
            QCOMPARE(s.Kiosk->findChild<QPushButton *>("buttonEntitlement0")->text(),
                     "Плавание\nосталось посещений: 5, действует до 30.06.2030");
            QTest::mouseClick(s.Kiosk->findChild<QPushButton *>(
                                  after == TAfter::Cancel ? "buttonCancel" : "buttonEntitlement1"),
                              Qt::LeftButton);
            break;
        }
        case TAfter::ChoiceTimeout:
            // At 19 s the choice is still open, and a card scanned now must not change it. One
            // more second ends the choice.
            s.Clock = s.Clock.addSecs(19);
            s.Kiosk->CheckTimeout();
            QCOMPARE(s.Kiosk->Screen(), TFormKiosk::TScreen::Choice);
            // A card meanwhile is not this client's choice.
            s.Scan(QString::number(s.ClientId));
            QCOMPARE(s.Kiosk->Screen(), TFormKiosk::TScreen::Choice);
            s.Clock = s.Clock.addSecs(1);
            s.Kiosk->CheckTimeout();
            break;
        }

        QCOMPARE(s.Kiosk->Screen(), screen);
        QCOMPARE(s.Kiosk->Text(), text);
        QCOMPARE(s.Inside(), inside);
        QCOMPARE(s.Journal(TActionLog::CheckIn), checkIns);
        QCOMPARE(s.Journal(TActionLog::CheckOut), checkOuts);
        // Skipped for -1, and when SetUp added no link.
        if (usedOfFirst >= 0 && !s.Links.isEmpty())
            QCOMPARE(s.Fx.CountUsed(s.Links.first()), usedOfFirst);
        if (situation == TCase::RoomFull)
            QCOMPARE(s.Rows("ROOM_PRESENCE"), rooms);
        QCOMPARE(s.Messages.Texts(), QStringList());

        // A result stays five seconds, then the kiosk waits for the next card.
        if (screen == TFormKiosk::TScreen::Greeting || screen == TFormKiosk::TScreen::Refusal) {
            // Stepping to one second short of ResultSeconds and then one second more checks both
            // sides of the limit.
            s.Clock = s.Clock.addSecs(TFormKiosk::ResultSeconds - 1);
            s.Kiosk->CheckTimeout();
            QCOMPARE(s.Kiosk->Screen(), screen);
            s.Clock = s.Clock.addSecs(1);
            s.Kiosk->CheckTimeout();
            QCOMPARE(s.Kiosk->Screen(), TFormKiosk::TScreen::Waiting);
            QCOMPARE(s.Kiosk->Text(), "Поднесите пропуск к сканеру");
        }
    }

    // The greeting shows the client's photo, or the silhouette without one.
    void greetingShowsThePhoto()
    {
        TScene s;
        QVERIFY2(s.Open(), qPrintable(s.Db.Error()));
        SetUp(s, TCase::OneEntitlement);
        // A blank 60×80 image is stored as the client's photo before the card.
        QVERIFY(s.Dm.SetClientPhoto(s.ClientId,
                                    TClientPhoto::FromImage(QImage(60, 80, QImage::Format_RGB32))));
        s.ActAsKiosk();
        s.Scan(QString::number(s.ClientId));
        auto *photo = s.Kiosk->findChild<TClientPhotoView *>();
        // isVisibleTo judges visibility relative to the kiosk, which this test never shows.
        QVERIFY(photo && photo->isVisibleTo(s.Kiosk.get()));
        QVERIFY(photo->HasPhoto());
    }

    // Esc, Alt+F4 and a close request do not close the kiosk; Ctrl+Alt+Q opens the exit
    // prompt, and cancelling that leaves the kiosk as it was.
    void leaving()
    {
        TScene s;
        QVERIFY2(s.Open(), qPrintable(s.Db.Error()));
        s.ActAsKiosk();
        int left = 0;
        // Counts the Left signals. Leaving must never be signalled here.
        connect(s.Kiosk.get(), &TFormKiosk::Left, this, [&] { ++left; });
        s.Kiosk->show();
        QVERIFY(QTest::qWaitForWindowExposed(s.Kiosk.get()));

        // Escape and Alt+F4 go straight to the kiosk. close() returning false means the close
        // request was refused.
        QTest::keyClick(s.Kiosk.get(), Qt::Key_Escape);
        QTest::keyClick(s.Kiosk.get(), Qt::Key_F4, Qt::AltModifier);
        QVERIFY(!s.Kiosk->close());
        QVERIFY(s.Kiosk->isVisible());
        QVERIFY(!s.Kiosk->LeavePrompt());

        // Ctrl+Alt+Q opens the exit prompt, which the kiosk exposes through LeavePrompt.
        QTest::keyClick(s.Kiosk.get(), Qt::Key_Q, Qt::ControlModifier | Qt::AltModifier);
        // A QPointer, because the prompt may be deleted once it closes.
        QPointer<TKioskLeavePrompt> prompt = s.Kiosk->LeavePrompt();
        QVERIFY(prompt && prompt->isVisible());
        QTest::keyClick(prompt->findChild<QLineEdit *>("editLogin"), Qt::Key_Escape);
        // A prompt that is either gone or hidden counts as closed.
        QVERIFY(!prompt || !prompt->isVisible());
        QVERIFY(s.Kiosk->isVisible());
        QCOMPARE(left, 0);
        // Cancelling the prompt writes no journal row at all.
        QCOMPARE(s.Rows("ACTION_LOG"), 0);
    }

    // The exit prompt: only an administrator's login and password close the kiosk; anything
    // else says that the login or password is wrong, and is journaled as refused without
    // counting against the administrators' logins. Left alone, it closes after 30 s; a card
    // scanned while it is open is the member's card, not text for its fields.
    void leavePrompt_data()
    {
        QTest::addColumn<TLeave>("what");
        QTest::addColumn<bool>("promptOpen");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<bool>("left");
        QTest::addColumn<QString>("journal"); // "" none, else the login of the row's operator
        QTest::addColumn<TFormKiosk::TScreen>("screen");
        const QString wrong = QStringLiteral("Пользователь не найден");
        QTest::newRow("wrong password") << TLeave::WrongPassword << true << wrong << false
                                        << "admin" << TFormKiosk::TScreen::Waiting;
        QTest::newRow("a manager's right password")
            << TLeave::ManagersPassword << true << wrong << false << "vera"
            << TFormKiosk::TScreen::Waiting;
        QTest::newRow("administrator") << TLeave::AdministratorsPassword << false << QString()
                                       << true << "admin" << TFormKiosk::TScreen::Waiting;
        QTest::newRow("left alone for 30 s") << TLeave::LeftAlone << false << QString() << false
                                             << QString() << TFormKiosk::TScreen::Waiting;
        QTest::newRow("a card scanned into it") << TLeave::Card << false << QString() << false
                                                << QString() << TFormKiosk::TScreen::Greeting;
    }
    void leavePrompt()
    {
        QFETCH(TLeave, what);
        QFETCH(bool, promptOpen);
        QFETCH(QString, refusal);
        QFETCH(bool, left);
        QFETCH(QString, journal);
        QFETCH(TFormKiosk::TScreen, screen);
        TScene s;
        QVERIFY2(s.Open(), qPrintable(s.Db.Error()));
        SetUp(s, TCase::OneEntitlement);
        // The login delay is replaced with a call that does nothing, so failed attempts do not
        // wait.
        s.Dm.SetLoginDelay([](int) {});
        // Operator Ids by login, so the login named in the journal column can be turned into an
        // Id.
        const QHash<QString, int> operators{{"admin", s.AddOperator("admin", TRole::Administrator)},
                                            {"vera", s.AddOperator("vera", TRole::Manager)}};
        s.ActAsKiosk();
        int leftSignals = 0;
        connect(s.Kiosk.get(), &TFormKiosk::Left, this, [&] { ++leftSignals; });
        s.Kiosk->show();
        QVERIFY(QTest::qWaitForWindowExposed(s.Kiosk.get()));

        QTest::keyClick(s.Kiosk.get(), Qt::Key_Q, Qt::ControlModifier | Qt::AltModifier);
        QPointer<TKioskLeavePrompt> prompt = s.Kiosk->LeavePrompt();
        QVERIFY(prompt && prompt->isVisible());
        auto *login = prompt->findChild<QLineEdit *>("editLogin");
        auto *password = prompt->findChild<QLineEdit *>("editPassword");
        switch (what) {
        case TLeave::WrongPassword:
            // Typed at 200 ms per key, so the prompt takes this as a person's input rather than a
            // scan.
            s.Type(login, "admin");
            s.Type(password, "12345");
            s.PressEnter(password);
            break;
        case TLeave::ManagersPassword:
        case TLeave::AdministratorsPassword:
            s.Type(login, what == TLeave::ManagersPassword ? "vera" : "admin");
            // Its last digit comes just before Enter, as a person types it.
            s.Type(password, "Secret 1");
            s.PressEnter(password);
            break;
        case TLeave::LeftAlone:
            s.Clock = s.Clock.addSecs(20);
            s.Kiosk->CheckTimeout();
            s.Type(login, "ad"); // a key starts the 30 s anew
            // The key typed just before restarted the idle time. One second short of IdleSeconds
            // the prompt stays; one more second closes it.
            s.Clock = s.Clock.addSecs(TKioskLeavePrompt::IdleSeconds - 1);
            s.Kiosk->CheckTimeout();
            QVERIFY(prompt && prompt->isVisible());
            s.Clock = s.Clock.addSecs(1);
            s.Kiosk->CheckTimeout();
            break;
        case TLeave::Card:
            s.Type(login, "ad");
            // The scanner: digits and Enter all at once.
            QTest::keyClicks(login, QStringLiteral("%1").arg(s.ClientId, 8, 10, QChar('0')));
            QTest::keyClick(login, Qt::Key_Return);
            break;
        }

        // A false promptOpen is met both by a deleted prompt and by a hidden one.
        QCOMPARE(prompt && prompt->isVisible(), promptOpen);
        if (promptOpen) {
            // A refused attempt keeps the login and clears the password.
            QCOMPARE(prompt->Refusal(), refusal);
            QCOMPARE(login->text(), what == TLeave::ManagersPassword ? "vera" : "admin");
            QCOMPARE(password->text(), QString());
        }
        QCOMPARE(leftSignals, left ? 1 : 0);
        // The kiosk hides only when it has left.
        QCOMPARE(s.Kiosk->isVisible(), !left);
        QCOMPARE(s.Kiosk->Screen(), screen);
        QCOMPARE(s.Inside(), what == TLeave::Card);
        // QHash::value gives 0 for the empty login, which is used only when journal is empty. For
        // "vera", it gives her Id, expected with KioskLeaveRefused.
        const int journaled = operators.value(journal);
        // One leave-related row when the case names an operator, none otherwise. The next check
        // pins its type, its operator and the kiosk's Id in PARAM1.
        QCOMPARE(s.Rows("ACTION_LOG", "ACTION_TYPE IN (25, 26)"), journal.isEmpty() ? 0 : 1);
        if (!journal.isEmpty())
            QCOMPARE(s.Rows("ACTION_LOG",
                            QStringLiteral("ACTION_TYPE = %1 AND ID_USER = %2 AND PARAM1 = %3")
                                .arg(left ? TActionLog::KioskLeft : TActionLog::KioskLeaveRefused)
                                .arg(journaled)
                                .arg(s.KioskId)),
                     1);
        // No login of anybody, and nothing counted against one.
        QCOMPARE(s.Rows("ACTION_LOG", "ACTION_TYPE IN (10, 11)"), 0);
        // There are no failure rows, no last-login stamp, and the current user is still the kiosk.
        QCOMPARE(s.Rows("LOGIN_FAILURES"), 0);
        QCOMPARE(s.Rows("USERS", "LAST_LOGIN IS NOT NULL"), 0);
        QCOMPARE(CurrentUser.Id, s.KioskId);
        QCOMPARE(s.Messages.Texts(), QStringList());
    }

    // The kiosk covers its screen by itself (a window manager's full screen may not be there),
    // stays above other windows, and follows a change of resolution; a long text does not make
    // it grow, and the welcome's last line is not cut.
    void coversTheScreen()
    {
        TScene s;
        QVERIFY2(s.Open(), qPrintable(s.Db.Error()));
        SetUp(s, TCase::OneEntitlement);
        s.ActAsKiosk();
        QWidget main;
        // ShowInstead makes and shows the kiosk in place of the main window. Its clock is set
        // afterwards.
        const std::unique_ptr<TFormKiosk> kiosk = TFormKiosk::ShowInstead(s.Dm, s.Messages, &main);
        kiosk->SetClock([&s] { return s.Clock; });
        QVERIFY(QTest::qWaitForWindowExposed(kiosk.get()));
        QScreen *screen = main.screen();
        // The kiosk sizes itself to the screen without a window manager's full screen.
        QCOMPARE(kiosk->geometry(), screen->geometry());
        QVERIFY(kiosk->windowFlags().testFlag(Qt::FramelessWindowHint));
        QVERIFY(kiosk->windowFlags().testFlag(Qt::WindowStaysOnTopHint));

        const QRect resized(0, 0, 1600, 1000);
        // Emitting geometryChanged by hand is how the resolution change is made here. The kiosk
        // must take the new rectangle.
        emit screen->geometryChanged(resized);
        QCOMPARE(kiosk->geometry(), resized);

        QTest::keyClicks(kiosk.get(), QString::number(s.ClientId));
        QTest::keyClick(kiosk.get(), Qt::Key_Return);
        QCOMPARE(kiosk->Screen(), TFormKiosk::TScreen::Greeting);
        // Lets the layout run, so any growth caused by the long greeting would show in the
        // geometry.
        QCoreApplication::processEvents();
        QCOMPARE(kiosk->geometry(), resized);
        auto *label = kiosk->findChild<QLabel *>("labelResult");
        QVERIFY(label->text().endsWith("действует до 30.06.2030"));
        // The label's height for its width must fit within its actual height; otherwise its last
        // line would be cut.
        QVERIFY2(label->heightForWidth(label->width()) <= label->height(),
                 qPrintable(QStringLiteral("%1 > %2")
                                .arg(label->heightForWidth(label->width()))
                                .arg(label->height())));
        // Sends the screen's own geometry back, so the kiosk ends on the real screen.
        emit screen->geometryChanged(screen->geometry());
    }

    // Letters typed at the kiosk are no card.
    void onlyTheScannersDigits()
    {
        TScene s;
        QVERIFY2(s.Open(), qPrintable(s.Db.Error()));
        SetUp(s, TCase::OneEntitlement);
        s.ActAsKiosk();
        // Letters alone leave the kiosk waiting.
        s.Scan(QStringLiteral("abc"));
        QCOMPARE(s.Kiosk->Screen(), TFormKiosk::TScreen::Waiting);
        // A letter before the digits does not stop them: the client is still greeted.
        s.Scan(QStringLiteral("x") + QString::number(s.ClientId));
        QCOMPARE(s.Kiosk->Screen(), TFormKiosk::TScreen::Greeting);
    }
};

TARVELION_TEST_MAIN(TestFormKiosk)
#include "TestFormKiosk.moc"
