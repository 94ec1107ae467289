#include "TCardScanDecision.h"
#include "TCardScanner.h"
#include "TClientsTableModel.h"
#include "TFormClientIn.h"
#include "TFormClientOut.h"
#include "TFormClients.h"
#include "TFormMain.h"
#include "TFrontDeskShell.h"
#include "TGridView.h"
#include "TTestMain.h"

#include <QLabel>
#include <QLineEdit>

// Check-in and check-out by pass card: the code typed or scanned into "Пропуск:", and a
// scanner's burst of keys while another widget of the main window has the focus.
class TestCardScan : public QObject
{
    Q_OBJECT

private:
    static constexpr int CardClientId = 42;

    struct TShell : TFrontDeskShell
    {
        int Service = 0;
        qint64 Clock = 0;
        int Step = 10; // ms between two keys, as the scanner's clock sees them

        bool Open()
        {
            if (!TFrontDeskShell::Open())
                return false;
            const int room = F.Rows->AddRoom(QStringLiteral("Зал 1"));
            Service = F.Rows->AddService(QStringLiteral("Тренажёры"), TMoney::FromKopecks(50000), 0,
                                         true, 0, 0, room);
            FormMain->CardScanner()->SetClock([this] { return Clock += Step; });
            return true;
        }
        // A client with the card's number, with an entitlement of AUses (0: none at all).
        void AddCardClient(bool AActive, int AUses)
        {
            F.Dm.Sql().Exec({"INSERT INTO CLIENTS (ID, LAST_NAME, FIRST_NAME, IS_ACTIVE, SUMMA)",
                             " VALUES (:id_, 'Карточкина', 'Ольга', :active_, 0)"},
                            {{"id_", CardClientId}, {"active_", AActive ? 1 : 0}});
            if (AUses > 0)
                F.Rows->AddEntitlement(CardClientId, Service, AUses, 0);
        }
        QLineEdit *CardField() const { return FormMain->findChild<QLineEdit *>("editCard"); }
        // Types ACode and Enter into AWidget (the card field when null), with ADialog expected to
        // open; AWhileShown acts on it. False when it did not open.
        bool Scan(const QString &ACode, QDialog *ADialog, const std::function<void()> &AWhileShown,
                  QWidget *AWidget = nullptr)
        {
            QWidget *target = AWidget ? AWidget : CardField();
            return TGuiInput::RunModal(
                ADialog,
                [&] {
                    QTest::keyClicks(target, ACode);
                    QTest::keyClick(target, Qt::Key_Return);
                    return true;
                },
                AWhileShown);
        }
        int OpenVisits() const
        {
            int n = -1;
            F.Dm.Sql().Select({"SELECT COUNT(*) AS N FROM CLIENT_ACTION",
                               " WHERE ID_CLIENT = :c_ AND OUT_TIME IS NULL"},
                              {{"c_", CardClientId}},
                              [&](const TSqlRow &ARow) { n = ARow.Int("N"); });
            return n;
        }
    };

private slots:
    void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }

    void checksInThenOut_data()
    {
        QTest::addColumn<QString>("code");
        QTest::newRow("card") << "00042";
        QTest::newRow("bare number") << "42";
    }

    void checksInThenOut()
    {
        QFETCH(QString, code);
        TShell s;
        QVERIFY2(s.Open(), qPrintable(s.F.Db.Error()));
        s.AddCardClient(true, 10);
        s.Action("ActionClientsList")->trigger();
        auto *clients
            = qobject_cast<TFormClients *>(s.FormMain->ListWindow(s.Action("ActionClientsList")));
        QVERIFY(clients);

        QVERIFY(s.Scan(code, s.FormMain->FormClientIn(),
                       [&] { TFrontDeskFixture::TickFirstAndSave(s.FormMain->FormClientIn()); }));
        QCOMPARE(s.OpenVisits(), 1);
        QCOMPARE(CurrentClient.Id, CardClientId);
        QCOMPARE(s.FormMain->findChild<QLabel *>("LabelClientSelected")->text(),
                 QStringLiteral("Карточкина Ольга"));
        QVERIFY(s.CardField()->text().isEmpty());
        // The list follows: the client's row is the chosen one and shows the visit.
        const QModelIndex current = clients->findChild<TGridView *>()->currentIndex();
        QCOMPARE(current.siblingAtColumn(TClientsTableModel::ColId).data().toInt(), CardClientId);
        QCOMPARE(current.siblingAtColumn(TClientsTableModel::ColStatusStr).data().toString(),
                 QStringLiteral("сейчас"));

        // The same card again lets the client out.
        QVERIFY(s.Scan(code, s.FormMain->FormClientOut(),
                       [&] { TFrontDeskFixture::TickFirstAndSave(s.FormMain->FormClientOut()); }));
        QCOMPARE(s.OpenVisits(), 0);
        QCOMPARE(s.F.Messages.Texts(),
                 (QStringList{"Вход клиента зарегистрирован", "Выход клиента зарегистрирован"}));
    }

    // A card's client number is a parameter of the statements a scan reads with, never a part
    // of their text: a thousand different cards prepare nothing beyond what the first one did.
    void cardsShareTheirStatements()
    {
        TShell s;
        QVERIFY2(s.Open(), qPrintable(s.F.Db.Error()));
        QList<int> clients;
        for (int i = 0; i < 1000; ++i)
            clients << s.F.Dm.Sql().InsertReturningId(
                {"INSERT INTO CLIENTS (LAST_NAME, FIRST_NAME, IS_ACTIVE, IS_DELETED, SUMMA)",
                 " VALUES ('Карточкина', 'Ольга', 1, 0, 0)", " RETURNING ID"},
                {});
        for (int i = 0; i < clients.size(); i += 2)
            s.F.Rows->AddEntitlement(clients.at(i), s.Service, 5, 0);
        QCOMPARE(ReadCardScan(s.F.Dm, QString::number(clients.first())).Decision.Action,
                 TCardScanDecision::CheckIn);
        QCOMPARE(ReadCardScan(s.F.Dm, QString::number(clients.at(1))).Decision.Action,
                 TCardScanDecision::Refuse);
        const int kept = s.F.Dm.Sql().KeptStatements();
        int checkIns = 0;
        for (const int client : std::as_const(clients)) {
            const TCardScan scan
                = ReadCardScan(s.F.Dm, QStringLiteral("000") + QString::number(client));
            QCOMPARE(scan.Client.Id, client);
            checkIns += scan.Decision.Action == TCardScanDecision::CheckIn ? 1 : 0;
        }
        QCOMPARE(checkIns, 500);
        QCOMPARE(s.F.Dm.Sql().KeptStatements(), kept);
    }

    void clientInsideWithNothingLeftIsLetOut()
    {
        TShell s;
        QVERIFY2(s.Open(), qPrintable(s.F.Db.Error()));
        s.AddCardClient(true, 1);
        QVERIFY(s.Scan("00042", s.FormMain->FormClientIn(),
                       [&] { TFrontDeskFixture::TickFirstAndSave(s.FormMain->FormClientIn()); }));
        QVERIFY(s.F.Dm.GetClientServiceList(CardClientId, true).isEmpty());
        QVERIFY(s.Scan("00042", s.FormMain->FormClientOut(),
                       [&] { TFrontDeskFixture::TickFirstAndSave(s.FormMain->FormClientOut()); }));
        QCOMPARE(s.OpenVisits(), 0);
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("active");
        QTest::addColumn<int>("uses");
        QTest::addColumn<QString>("message");
        QTest::newRow("unknown") << "00043" << true << 10 << "Пропуск «00043» не найден";
        QTest::newRow("not a card") << "4x2" << true << 10 << "Пропуск «4x2» не найден";
        QTest::newRow("inactive") << "00042" << false << 10
                                  << "Клиент Карточкина Ольга не активен. Вход не разрешён";
        QTest::newRow("nothing usable")
            << "00042" << true << 0
            << "У клиента Карточкина Ольга нет действующих услуг. Вход не разрешён";
    }

    void refusals()
    {
        QFETCH(QString, code);
        QFETCH(bool, active);
        QFETCH(int, uses);
        QFETCH(QString, message);
        TShell s;
        QVERIFY2(s.Open(), qPrintable(s.F.Db.Error()));
        s.AddCardClient(active, uses);
        QVERIFY(!s.Scan(code, s.FormMain->FormClientIn(), [] {}));
        QVERIFY(!s.FormMain->FormClientOut()->isVisible());
        QCOMPARE(s.F.Messages.Texts(), QStringList{message});
        QCOMPARE(CurrentClient.Id, 0);
        QCOMPARE(s.FormMain->findChild<QLabel *>("LabelClientSelected")->text(),
                 QStringLiteral("Клиент не выбран"));
        QVERIFY(s.CardField()->text().isEmpty());
        QCOMPARE(s.OpenVisits(), 0);
    }

    void shortcutFocusesTheField()
    {
        TShell s;
        QVERIFY2(s.Open(), qPrintable(s.F.Db.Error()));
        s.Action("ActionClientsList")->trigger();
        auto *search = s.FormMain->findChild<QLineEdit *>("editText");
        search->setFocus();
        QTRY_VERIFY(search->hasFocus());
        QTest::keyClick(search, Qt::Key_F2);
        QTRY_VERIFY(s.CardField()->hasFocus());
        // Enter in the empty field is no card.
        QTest::keyClick(s.CardField(), Qt::Key_Return);
        QVERIFY(s.F.Messages.Texts().isEmpty());
    }

    // A burst reaches the card field from the clients list; keys typed at a person's pace stay
    // where they were typed; nothing is taken while a modal dialog is open.
    void scannerBurstRouting()
    {
        TShell s;
        QVERIFY2(s.Open(), qPrintable(s.F.Db.Error()));
        s.AddCardClient(true, 10);
        s.Action("ActionClientsList")->trigger();
        auto *search = s.FormMain->findChild<QLineEdit *>("editText");
        auto *grid = s.FormMain->findChild<TGridView *>();
        QVERIFY(search && grid);
        TCardScanner *scanner = s.FormMain->CardScanner();
        scanner->SetEnabled(true);

        // From the grid and from the list's search field.
        for (QWidget *focus : {static_cast<QWidget *>(grid), static_cast<QWidget *>(search)}) {
            const QModelIndex before = grid->currentIndex();
            QVERIFY(s.Scan(
                "00042", s.FormMain->FormClientIn(), [] {}, focus));
            QVERIFY(search->text().isEmpty());
            QVERIFY(!scanner->HasHeldKeys());
            QCOMPARE(CurrentClient.Id, CardClientId);
            QVERIFY(s.CardField()->text().isEmpty());
            Q_UNUSED(before);
        }

        // A person typing: every key reaches the field where it was typed.
        s.Step = 200;
        QTest::keyClicks(search, QStringLiteral("0004"));
        scanner->Flush();
        QCOMPARE(search->text(), QStringLiteral("0004"));
        search->clear();

        // Too few keys for a card: typed as they were, Enter included.
        s.Step = 10;
        QTest::keyClicks(search, QStringLiteral("042"));
        QTest::keyClick(search, Qt::Key_Return);
        QCOMPARE(search->text(), QStringLiteral("042"));
        search->clear();

        // While a modal dialog is open, a burst at the main window is left alone.
        CurrentClient = s.F.Dm.GetClientById(CardClientId);
        QVERIFY(TGuiInput::RunModal(
            s.FormMain->FormClientIn(),
            [&] { return s.FormMain->FormClientIn()->Execute(&CurrentClient); },
            [&] {
                QTest::keyClicks(search, QStringLiteral("00042"));
                QTest::keyClick(search, Qt::Key_Return);
                QVERIFY(!scanner->HasHeldKeys());
                QCOMPARE(search->text(), QStringLiteral("00042"));
                QVERIFY(!s.FormMain->FormClientOut()->isVisible());
            }));
        QVERIFY(s.F.Messages.Texts().isEmpty());
        QCOMPARE(s.OpenVisits(), 0);
    }
};

TARVELION_TEST_MAIN(TestCardScan)
#include "TestCardScan.moc"
