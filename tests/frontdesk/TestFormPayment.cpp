/*
 * Tests the payment entry window on a real database. Each test makes a client with a starting
 * deposit through the fixture, runs the window modally with Execute(0), and types into its boxes
 * while it is shown. It then checks the deposit, the PAYMENTS rows and the messages. With no
 * current client, Execute(0) opens nothing and says nothing. With a client, Execute(999) reports
 * that the object was not found. One form object is reused across runs in a test to show that it
 * starts empty each time.
 */
#include "TFormPayment.h"
#include "TFrontDeskFixture.h"
#include "TMoneyEdit.h"
#include "TTestMain.h"

#include <QLineEdit>
#include <QPlainTextEdit>

// The payment entry window on a real database.
class TestFormPayment : public QObject
{
    Q_OBJECT

private slots:
    // Each row pairs the typed text with the amount it must store in kopecks: "99,5" gives 9950
    // and "-200,25" gives -20025.
    void savesPaymentAndCreditsDeposit_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<qint64>("amount");
        QTest::newRow("whole") << "1500" << qint64(150000);
        QTest::newRow("comma") << "99,5" << qint64(9950);
        QTest::newRow("zero") << "0" << qint64(0);
        QTest::newRow("negative") << "-200,25" << qint64(-20025);
        // The box refuses the third decimal digit as it is typed, so "10,999" is read as 10,99,
        // which is 1099 kopecks.
        QTest::newRow("third decimal refused") << "10,999" << qint64(1099);
        // The box keeps the 16 whole digits a money column holds, and they are stored exactly.
        QTest::newRow("19 digits typed") << "1234567890123456789" << qint64(123456789012345600);
    }

    void savesPaymentAndCreditsDeposit()
    {
        QFETCH(QString, typed);
        QFETCH(qint64, amount);
        TFrontDeskFixture f;
        QVERIFY2(f.Open(), qPrintable(f.Db.Error()));
        const int client = f.Client("Платящая", TMoney::FromKopecks(20000));
        TFormPayment form(f.Dm, f.Messages);
        bool result = false;
        QVERIFY(TGuiInput::RunModal(
            &form, [&] { return form.Execute(0); },
            [&] {
                QCOMPARE(form.windowTitle(), QStringLiteral("Поступление платежа клиента"));
                QCOMPARE(form.findChild<QLineEdit *>("editClient")->text(),
                         QStringLiteral("Платящая Анна Павловна"));
                auto *summa = form.findChild<TMoneyEdit *>("editSumma");
                QCOMPARE(summa->Value(), TMoney());
                // Clearing first makes the typed text the whole content of the box.
                summa->clear();
                TGuiInput::TypeText(summa, typed);
                TGuiInput::TypeText(form.findChild<QPlainTextEdit *>("memoComment"), "наличные");
                TFrontDeskFixture::Click(&form, "buttonSave");
            },
            &result));
        QVERIFY(result);
        // The deposit changes by the stored amount, so the negative row lowers it: 20000 − 20025 =
        // −25 kopecks.
        QCOMPARE(f.Rows->Deposit(client), TMoney::FromKopecks(20000 + amount));
        const TPayment stored = f.Dm.GetPaymentById(form.Payment().Id);
        QCOMPARE(stored.ClientId, client);
        QCOMPARE(stored.Summa, TMoney::FromKopecks(amount));
        QCOMPARE(stored.Comments, QStringLiteral("наличные"));
        QCOMPARE(stored.ManagerId, CurrentUser.Id);
        // The payment time is the fixture clock at saving, and the manager is the logged-in user.
        QCOMPARE(stored.PayTime, f.Clock);
        QVERIFY(f.Messages.Messages().isEmpty());
    }

    // The first run saves 700,00. The second opens empty, types 300 and closes, so only one
    // payment exists and the deposit is 70000 kopecks.
    void secondOpeningStartsEmptyAndCancelStoresNothing()
    {
        TFrontDeskFixture f;
        QVERIFY(f.Open());
        const int client = f.Client("Передумавшая", TMoney());
        TFormPayment form(f.Dm, f.Messages);
        QVERIFY(TGuiInput::RunModal(
            &form, [&] { return form.Execute(0); },
            [&] {
                form.findChild<TMoneyEdit *>("editSumma")->setText("700");
                TGuiInput::TypeText(form.findChild<QPlainTextEdit *>("memoComment"), "карта");
                TFrontDeskFixture::Click(&form, "buttonSave");
            }));
        bool result = true;
        QVERIFY(TGuiInput::RunModal(
            &form, [&] { return form.Execute(0); },
            [&] {
                QCOMPARE(form.findChild<TMoneyEdit *>("editSumma")->Value(), TMoney());
                QVERIFY(form.findChild<QPlainTextEdit *>("memoComment")->toPlainText().isEmpty());
                form.findChild<TMoneyEdit *>("editSumma")->setText("300");
                TFrontDeskFixture::Click(&form, "buttonClose");
            },
            &result));
        QVERIFY(!result);
        QCOMPARE(f.Rows->Deposit(client), TMoney::FromKopecks(70000));
        QCOMPARE(f.Rows->CountRows("PAYMENTS"), 1);
    }

    // A text the box cannot read was saved as a payment of 0,00 and reported as saved.
    void unreadableAmountIsNotSaved_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("minus") << "-";
        QTest::newRow("comma") << ",";
        QTest::newRow("minus and comma") << "-,";
        QTest::newRow("empty") << "";
    }
    // Each input must bring one warning, keep the window open, and leave the table and the deposit
    // unchanged.
    void unreadableAmountIsNotSaved()
    {
        QFETCH(QString, typed);
        TFrontDeskFixture f;
        QVERIFY(f.Open());
        const int client = f.Client("Торопливая", TMoney::FromKopecks(5000));
        TFormPayment form(f.Dm, f.Messages);
        bool stayedOpen = false;
        bool result = true;
        QVERIFY(TGuiInput::RunModal(
            &form, [&] { return form.Execute(0); },
            [&] {
                auto *summa = form.findChild<TMoneyEdit *>("editSumma");
                summa->clear();
                TGuiInput::TypeText(summa, typed);
                // The box accepts each of these partial inputs as typed, so the refusal comes from
                // saving, not from typing.
                QCOMPARE(summa->text(), typed);
                TFrontDeskFixture::Click(&form, "buttonSave");
                stayedOpen = form.isVisible();
            },
            &result));
        QVERIFY(stayedOpen);
        QVERIFY(!result);
        QCOMPARE(f.Messages.Count("warning"), 1);
        QVERIFY(f.Messages.Texts().constFirst().startsWith(QStringLiteral("Сумма не распознана!")));
        QCOMPARE(f.Rows->CountRows("PAYMENTS"), 0);
        QCOMPARE(f.Rows->Deposit(client), TMoney::FromKopecks(5000));
    }

    void refusesWithoutClientOrPayment()
    {
        TFrontDeskFixture f;
        QVERIFY(f.Open());
        TFormPayment form(f.Dm, f.Messages);
        // With CurrentClient cleared, Execute(0) refuses without a window or a message.
        CurrentClient = TClient();
        bool result = true;
        QVERIFY(!TGuiInput::RunModal(
            &form, [&] { return form.Execute(0); }, [] {}, &result));
        QVERIFY(!result);
        QVERIFY(f.Messages.Messages().isEmpty());

        // Once a client exists, an unknown payment id brings a not-found message and still no
        // window.
        f.Client("Кто-то", TMoney());
        QVERIFY(!TGuiInput::RunModal(
            &form, [&] { return form.Execute(999); }, [] {}, &result));
        QVERIFY(!result);
        QCOMPARE(f.Messages.Texts(),
                 QStringList{QStringLiteral("Объект не найден!\nПовторите операцию.")});
        QCOMPARE(f.Rows->CountRows("PAYMENTS"), 0);
    }
};

// Builds the test program that runs these slots; the moc include serves the QObject declared here.
TARVELION_TEST_MAIN(TestFormPayment)
#include "TestFormPayment.moc"
