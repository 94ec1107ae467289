#include "TClientPhoto.h"
#include "TDModule.h"
#include "TFormKiosk.h"
#include "TMessageRecorder.h"
#include "TSalesFixture.h"
#include "TTestDatabase.h"
#include "TTestMain.h"

#include <QCloseEvent>
#include <QImage>
#include <QPushButton>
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
    UnknownCard,
    RoomFull,
};

// What is done after the card: nothing, a button pressed, or time let pass.
enum class TAfter { Nothing, ChooseSecond, Cancel, ChoiceTimeout };

} // namespace

Q_DECLARE_METATYPE(TCase)
Q_DECLARE_METATYPE(TAfter)
Q_DECLARE_METATYPE(TFormKiosk::TScreen)

// The kiosk window on a real database: cards come in as the scanner types them, time passes by
// the injected clock, and each case checks what is shown and what was written.
class TestFormKiosk : public QObject
{
    Q_OBJECT

    struct TScene
    {
        TTestDatabase Db;
        TDModule Dm;
        TSalesFixture Fx{Dm};
        TMessageRecorder Messages;
        QDateTime Clock{QDate(2026, 5, 4), QTime(10, 0)};
        std::unique_ptr<TFormKiosk> Kiosk;
        int ClientId = 0;
        int KioskId = 0;
        int RoomId = 0;
        QList<int> Links;

        bool Open()
        {
            if (!Db.Open(Dm))
                return false;
            Dm.SetClock([this] { return Clock; });
            ClientId = Fx.AddClient("Иванов", TMoney(), "Пётр", "Ильич");
            RoomId = Fx.AddRoom("Бассейн");
            KioskId = Dm.Sql().InsertReturningId(
                {"INSERT INTO USERS (LOGIN, PASSWORD, ROLE, ACCESS_RIGHTS, FIRST_NAME,",
                 " IS_ACTIVE, IS_DELETED) VALUES ('kiosk', 'x', :role_, 0, 'Вход', 1, 0)",
                 " RETURNING ID"},
                {{"role_", TRole::Kiosk}});
            Kiosk = std::make_unique<TFormKiosk>(Dm, Messages);
            Kiosk->SetClock([this] { return Clock; });
            Kiosk->resize(1280, 1024);
            return true;
        }
        void ActAsKiosk()
        {
            CurrentUser = TUser();
            CurrentUser.Id = KioskId;
            CurrentUser.Role = TRole::Kiosk;
        }
        // The card's digits and Enter, as the scanner types them.
        void Scan(const QString &ACode)
        {
            QTest::keyClicks(Kiosk.get(), ACode);
            QTest::keyClick(Kiosk.get(), Qt::Key_Return);
        }
        int Rows(const QString &ATable, const QString &ACondition = "1 = 1")
        {
            int n = 0;
            Dm.Sql().Select({"SELECT COUNT(*) AS N FROM " + ATable + " WHERE " + ACondition}, {},
                            [&](const TSqlRow &ARow) { n = ARow.Int("N"); });
            return n;
        }
        int Journal(int AAction)
        {
            return Rows(
                "ACTION_LOG",
                QStringLiteral("ACTION_TYPE = %1 AND ID_USER = %2").arg(AAction).arg(KioskId));
        }
        bool Inside() { return !Dm.GetClientCurrentVisits(ClientId).isEmpty(); }
    };

    static void SetUp(TScene &s, TCase ACase)
    {
        const QDateTime end(QDate(2030, 6, 30), QTime(23, 59));
        const int swim
            = s.Fx.AddService("Плавание", TMoney::FromKopecks(100), 8, true, 0, 0, s.RoomId);
        const int gym = s.Fx.AddService("Тренажёры", TMoney::FromKopecks(100), 0);
        switch (ACase) {
        case TCase::Inside: {
            s.Links << s.Fx.AddEntitlement(s.ClientId, gym, 0, 0);
            TClient client = s.Dm.GetClientById(s.ClientId);
            QVERIFY(s.Dm.StartVisit(&client, s.Dm.GetClientServiceList(s.ClientId, true), {}));
            break;
        }
        case TCase::OneEntitlement:
            s.Links << s.Fx.AddEntitlement(s.ClientId, swim, 8, 3, end);
            break;
        case TCase::SeveralEntitlements:
            s.Links << s.Fx.AddEntitlement(s.ClientId, swim, 8, 3, end)
                    << s.Fx.AddEntitlement(s.ClientId, gym, 0, 0);
            break;
        case TCase::NothingUsable:
            s.Links << s.Fx.AddEntitlement(s.ClientId, swim, 8, 8);
            break;
        case TCase::Frozen:
            s.Links << s.Fx.AddEntitlement(s.ClientId, swim, 8, 3, end);
            QVERIFY(s.Dm.FreezeClient(s.ClientId, s.Clock.date(), s.Clock.date().addDays(6),
                                      QStringLiteral("отпуск"))
                    > 0);
            break;
        case TCase::Inactive:
            s.Links << s.Fx.AddEntitlement(s.ClientId, gym, 0, 0);
            s.Dm.Sql().Exec({"UPDATE CLIENTS SET IS_ACTIVE = 0 WHERE ID = :id_"},
                            {{"id_", s.ClientId}});
            break;
        case TCase::UnknownCard:
            break;
        case TCase::RoomFull: {
            s.Dm.Sql().Exec({"UPDATE ROOMS SET VOLUME = 1 WHERE ID = :id_"}, {{"id_", s.RoomId}});
            const int other = s.Fx.AddClient("Петров");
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

        const QString admin = QStringLiteral("\n\nОбратитесь к администратору");
        QTest::newRow("inside: checked out")
            << TCase::Inside << TAfter::Nothing << TFormKiosk::TScreen::Greeting
            << "До свидания, Пётр Ильич!" << false << 0 << 1 << 1;
        QTest::newRow("one entitlement: checked in")
            << TCase::OneEntitlement << TAfter::Nothing << TFormKiosk::TScreen::Greeting
            << "Добро пожаловать, Пётр Ильич!\n\nПлавание\nосталось посещений: 4, действует до "
               "30.06.2030"
            << true << 1 << 0 << 4;
        QTest::newRow("several: a choice")
            << TCase::SeveralEntitlements << TAfter::Nothing << TFormKiosk::TScreen::Choice
            << "Здравствуйте, Пётр Ильич!\nВыберите, чем воспользуетесь:" << false << 0 << 0 << 3;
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
            << "У клиента Иванов Пётр Ильич нет действующих услуг. Вход не разрешён" + admin
            << false << 0 << 0 << 8;
        QTest::newRow("frozen") << TCase::Frozen << TAfter::Nothing << TFormKiosk::TScreen::Refusal
                                << "Абонементы клиента заморожены до 10.05.2026." + admin << false
                                << 0 << 0 << 3;
        QTest::newRow("inactive client")
            << TCase::Inactive << TAfter::Nothing << TFormKiosk::TScreen::Refusal
            << "Клиент Иванов Пётр Ильич не активен. Вход не разрешён" + admin << false << 0 << 0
            << 0;
        QTest::newRow("unknown card")
            << TCase::UnknownCard << TAfter::Nothing << TFormKiosk::TScreen::Refusal
            << "Пропуск «99999» не найден" + admin << false << 0 << 0 << -1;
        QTest::newRow("room full")
            << TCase::RoomFull << TAfter::Nothing << TFormKiosk::TScreen::Refusal
            << "Зал «Бассейн» заполнен." + admin << false << 0 << 0 << 3;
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
        if (QTest::currentTestFailed())
            return;
        s.ActAsKiosk();
        const int rooms = s.Rows("ROOM_PRESENCE");

        s.Scan(situation == TCase::UnknownCard ? QStringLiteral("99999")
                                               : QString::number(s.ClientId));
        switch (after) {
        case TAfter::Nothing:
            break;
        case TAfter::ChooseSecond:
        case TAfter::Cancel: {
            QCOMPARE(s.Kiosk->Screen(), TFormKiosk::TScreen::Choice);
            QCOMPARE(s.Kiosk->findChildren<QPushButton *>().size(), 3);
            QCOMPARE(s.Kiosk->findChild<QPushButton *>("buttonEntitlement0")->text(),
                     "Плавание\nосталось посещений: 5, действует до 30.06.2030");
            QTest::mouseClick(s.Kiosk->findChild<QPushButton *>(
                                  after == TAfter::Cancel ? "buttonCancel" : "buttonEntitlement1"),
                              Qt::LeftButton);
            break;
        }
        case TAfter::ChoiceTimeout:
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
        if (usedOfFirst >= 0 && !s.Links.isEmpty())
            QCOMPARE(s.Fx.CountUsed(s.Links.first()), usedOfFirst);
        if (situation == TCase::RoomFull)
            QCOMPARE(s.Rows("ROOM_PRESENCE"), rooms);
        QCOMPARE(s.Messages.Texts(), QStringList());

        // A result stays five seconds, then the kiosk waits for the next card.
        if (screen == TFormKiosk::TScreen::Greeting || screen == TFormKiosk::TScreen::Refusal) {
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
        QVERIFY(s.Dm.SetClientPhoto(s.ClientId,
                                    TClientPhoto::FromImage(QImage(60, 80, QImage::Format_RGB32))));
        s.ActAsKiosk();
        s.Scan(QString::number(s.ClientId));
        auto *photo = s.Kiosk->findChild<TClientPhotoView *>();
        QVERIFY(photo && photo->isVisibleTo(s.Kiosk.get()));
        QVERIFY(photo->HasPhoto());
    }

    // Only an administrator's Ctrl+Alt+Q closes the kiosk; Esc, Alt+F4 and a close request do
    // not, and keys other than digits and Enter are not taken.
    void leaving()
    {
        TScene s;
        QVERIFY2(s.Open(), qPrintable(s.Db.Error()));
        s.ActAsKiosk();
        int asked = 0;
        bool allow = false;
        s.Kiosk->SetAdministratorCheck([&] {
            ++asked;
            return allow;
        });
        int left = 0;
        connect(s.Kiosk.get(), &TFormKiosk::Left, this, [&] { ++left; });
        s.Kiosk->show();
        QVERIFY(QTest::qWaitForWindowExposed(s.Kiosk.get()));

        QTest::keyClick(s.Kiosk.get(), Qt::Key_Escape);
        QTest::keyClick(s.Kiosk.get(), Qt::Key_F4, Qt::AltModifier);
        QVERIFY(!s.Kiosk->close());
        QVERIFY(s.Kiosk->isVisible());
        QCOMPARE(asked, 0);

        QTest::keyClick(s.Kiosk.get(), Qt::Key_Q, Qt::ControlModifier | Qt::AltModifier);
        QCOMPARE(asked, 1);
        QVERIFY(s.Kiosk->isVisible());
        allow = true;
        QTest::keyClick(s.Kiosk.get(), Qt::Key_Q, Qt::ControlModifier | Qt::AltModifier);
        QCOMPARE(asked, 2);
        QVERIFY(!s.Kiosk->isVisible());
        QCOMPARE(left, 1);
    }

    // Letters typed at the kiosk are no card.
    void onlyTheScannersDigits()
    {
        TScene s;
        QVERIFY2(s.Open(), qPrintable(s.Db.Error()));
        SetUp(s, TCase::OneEntitlement);
        s.ActAsKiosk();
        s.Scan(QStringLiteral("abc"));
        QCOMPARE(s.Kiosk->Screen(), TFormKiosk::TScreen::Waiting);
        s.Scan(QStringLiteral("x") + QString::number(s.ClientId));
        QCOMPARE(s.Kiosk->Screen(), TFormKiosk::TScreen::Greeting);
    }
};

TARVELION_TEST_MAIN(TestFormKiosk)
#include "TestFormKiosk.moc"
