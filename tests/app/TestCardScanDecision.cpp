/*
 * Checks DecideCardScan row by row. Each row gives the scanned code, whether the client was found,
 * whether it is active and inside, how many usable services it has, and its middle name. Each row
 * expects an action and a refusal text. The test builds a client with fixed names only when it was
 * found, and a service list of the given length. It then compares the action as an int and the
 * refusal as an exact string.
 */
#include "TCardScanDecision.h"

#include <QTest>

// What a pass card does, decided from the code read and the state of the client it names: one
// row per case, with every text the operator can be shown.
class TestCardScanDecision : public QObject
{
    Q_OBJECT

private slots:
    void decides_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("found");
        QTest::addColumn<bool>("active");
        QTest::addColumn<bool>("inside");
        QTest::addColumn<int>("usable");
        QTest::addColumn<QString>("middleName");
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("refusal");

        // The enum values are held as ints because the action column is declared int.
        const int ignore = TCardScanDecision::Ignore;
        const int refuse = TCardScanDecision::Refuse;
        const int in = TCardScanDecision::CheckIn;
        const int out = TCardScanDecision::CheckOut;
        // A null string. It is the expected refusal whenever the action is not Refuse, and it is
        // the middle name of a client that has none.
        const QString none;
        QTest::newRow("Enter in the empty field")
            << "" << false << false << false << 0 << none << ignore << none;
        // Blanks alone are expected to be ignored even with a found, active client that has a
        // usable service.
        QTest::newRow("blanks only")
            << "   " << true << true << false << 1 << none << ignore << none;
        QTest::newRow("unknown card") << "00043" << false << false << false << 0 << none << refuse
                                      << "Пропуск «00043» не найден";
        // The refusal quotes the code with the blanks around it removed.
        QTest::newRow("unknown card, blanks around") << " 4x2 " << false << false << false << 0
                                                     << none << refuse << "Пропуск «4x2» не найден";
        QTest::newRow("inactive") << "00042" << true << false << false << 1 << none << refuse
                                  << "Клиент Карточкина Ольга не активен. Вход не разрешён";
        // Inactive is refused even for a client inside, where an active client would be checked
        // out.
        QTest::newRow("inactive, inside")
            << "00042" << true << false << true << 1 << "Петровна" << refuse
            << "Клиент Карточкина Ольга Петровна не активен. Вход не разрешён";
        QTest::newRow("outside, nothing usable")
            << "00042" << true << true << false << 0 << none << refuse
            << "У клиента Карточкина Ольга нет действующих услуг. Вход не разрешён";
        // With a middle name, the refusal gives the full three-part name.
        QTest::newRow("outside, nothing usable, middle name")
            << "42" << true << true << false << 0 << "Петровна" << refuse
            << "У клиента Карточкина Ольга Петровна нет действующих услуг. Вход не разрешён";
        QTest::newRow("outside, one usable")
            << "00042" << true << true << false << 1 << none << in << none;
        QTest::newRow("outside, two usable")
            << "42" << true << true << false << 2 << none << in << none;
        // Inside leads to CheckOut whatever the usable count, even 0.
        QTest::newRow("inside, nothing usable")
            << "00042" << true << true << true << 0 << none << out << none;
        QTest::newRow("inside, usable")
            << "00042" << true << true << true << 1 << none << out << none;
    }

    void decides()
    {
        QFETCH(QString, code);
        QFETCH(bool, found);
        QFETCH(bool, active);
        QFETCH(bool, inside);
        QFETCH(int, usable);
        QFETCH(QString, middleName);
        QFETCH(int, action);
        QFETCH(QString, refusal);

        // When the row says the client was not found, the client stays default-constructed. That
        // default client is all DecideCardScan gets.
        TClient client;
        if (found) {
            client.Id = 42;
            client.LastName = QStringLiteral("Карточкина");
            client.FirstName = QStringLiteral("Ольга");
            client.MiddleName = middleName;
            client.IsActive = active;
        }
        TServiceList services;
        // Only the count of services varies. Each one carries just a distinct Id, from 1 up to
        // usable.
        for (int i = 0; i < usable; ++i) {
            TService service;
            service.Id = i + 1;
            services << service;
        }

        const TCardScanDecision decision = DecideCardScan(code, client, inside, services);
        QCOMPARE(int(decision.Action), action);
        QCOMPARE(decision.Refusal, refusal);
    }
};

QTEST_APPLESS_MAIN(TestCardScanDecision)
#include "TestCardScanDecision.moc"
