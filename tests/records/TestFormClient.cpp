#include "TColumnLengths.h"
#include "TDModule.h"
#include "TFormClient.h"
#include "TGuiInput.h"
#include "TMessageRecorder.h"
#include "TTestDatabase.h"
#include "TTestMain.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

// The client editor on a real database, answered while it is shown modally.
class TestFormClient : public QObject
{
    Q_OBJECT

private:
    struct TFixture
    {
        TTestDatabase Db;
        TDModule Dm;
        TMessageRecorder Messages;
        std::unique_ptr<TFormClient> Form;

        bool Open()
        {
            if (!Db.Open(Dm))
                return false;
            Form = std::make_unique<TFormClient>(Dm, Messages);
            return true;
        }
        template<class T> T *Child(const char *AName) const
        {
            return Form->findChild<T *>(QLatin1String(AName));
        }
        // Runs Execute(AClientId) with AWhileShown acting on the shown dialog; false when the
        // dialog never showed.
        bool Run(int AClientId, const std::function<void()> &AWhileShown, bool *AResult)
        {
            return TGuiInput::RunModal(
                Form.get(), [&] { return Form->Execute(AClientId); }, AWhileShown, AResult);
        }
        void Click(const char *AButton)
        {
            QTest::mouseClick(Child<QPushButton>(AButton), Qt::LeftButton);
        }
    };

    static int Store(TDModule &ADm, const QString &ALastName, int AGender)
    {
        TClient client;
        client.LastName = ALastName;
        client.FirstName = "Ольга";
        client.Phone = "+7 900 000-00-00";
        client.Gender = AGender;
        client.Bithday = QDate(1985, 7, 20);
        client.PassportDate = QDate(2005, 8, 1);
        client.IsActive = true;
        client.Comments = "постоянный";
        return ADm.AddClient(&client);
    }

private slots:
    void newClientDefaultsAndGenderCarriedOver()
    {
        TFixture f;
        QVERIFY2(f.Open(), qPrintable(f.Db.Error()));
        const char *texts[]
            = {"editLastName", "editFirstName", "editMiddleName",     "editPhone",
               "editEmail",    "editAddress",   "editPassportNumber", "editPassportIssue"};
        bool result = true;
        QVERIFY(f.Run(
            0,
            [&] {
                QCOMPARE(f.Form->windowTitle(), QStringLiteral("Клиент"));
                for (const char *name : texts)
                    QVERIFY(f.Child<QLineEdit>(name)->text().isEmpty());
                QVERIFY(f.Child<QPlainTextEdit>("memoComments")->toPlainText().isEmpty());
                QCOMPARE(f.Child<QDateEdit>("dateBirthday")->date(), QDate(1990, 1, 1));
                QCOMPARE(f.Child<QDateEdit>("datePassport")->date(), QDate(2010, 1, 1));
                QVERIFY(!f.Child<QCheckBox>("checkActive")->isChecked());
                QVERIFY(!f.Child<QRadioButton>("radioMale")->isChecked());
                QVERIFY(!f.Child<QRadioButton>("radioFemale")->isChecked());
                TGuiInput::TypeText(f.Child<QLineEdit>("editLastName"), "Первая");
                QTest::mouseClick(f.Child<QRadioButton>("radioFemale"), Qt::LeftButton);
                f.Click("buttonSave");
            },
            &result));
        QVERIFY(result);
        const int first = f.Form->Client().Id;
        QVERIFY(first > 0);
        const TClient stored = f.Dm.GetClientById(first);
        QCOMPARE(stored.LastName, QStringLiteral("Первая"));
        QCOMPARE(stored.Gender, 2);
        QCOMPARE(stored.Bithday, QDate(1990, 1, 1));
        QCOMPARE(stored.PassportDate, QDate(2010, 1, 1));
        QVERIFY(!stored.IsActive);

        // The second new client opens empty but with the gender of the first.
        QVERIFY(f.Run(
            0,
            [&] {
                QVERIFY(f.Child<QLineEdit>("editLastName")->text().isEmpty());
                QVERIFY(f.Child<QRadioButton>("radioFemale")->isChecked());
                QVERIFY(!f.Child<QRadioButton>("radioMale")->isChecked());
                TGuiInput::TypeText(f.Child<QLineEdit>("editLastName"), "Вторая");
                f.Click("buttonSave");
            },
            &result));
        QVERIFY(result);
        QCOMPARE(f.Dm.GetClientById(f.Form->Client().Id).Gender, 2);
        QVERIFY(f.Form->Client().Id != first);
    }

    void saveExistingClient()
    {
        TFixture f;
        QVERIFY(f.Open());
        const int id = Store(f.Dm, "Старая", 0);
        bool result = false;
        QVERIFY(f.Run(
            id,
            [&] {
                QCOMPARE(f.Child<QLineEdit>("editLastName")->text(), QStringLiteral("Старая"));
                QCOMPARE(f.Child<QDateEdit>("dateBirthday")->date(), QDate(1985, 7, 20));
                QVERIFY(f.Child<QCheckBox>("checkActive")->isChecked());
                // Never set: neither button, and saving keeps 0.
                QVERIFY(!f.Child<QRadioButton>("radioMale")->isChecked());
                QVERIFY(!f.Child<QRadioButton>("radioFemale")->isChecked());
                f.Child<QLineEdit>("editLastName")->clear();
                TGuiInput::TypeText(f.Child<QLineEdit>("editLastName"), "Новая");
                f.Child<QPlainTextEdit>("memoComments")->moveCursor(QTextCursor::End);
                TGuiInput::TypeText(f.Child<QPlainTextEdit>("memoComments"), ", пишет отзывы");
                f.Child<QDateEdit>("dateBirthday")->setDate(QDate(1986, 2, 3));
                f.Child<QCheckBox>("checkActive")->setChecked(false);
                f.Click("buttonSave");
            },
            &result));
        QVERIFY(result);
        const TClient stored = f.Dm.GetClientById(id);
        QCOMPARE(stored.LastName, QStringLiteral("Новая"));
        QCOMPARE(stored.FirstName, QStringLiteral("Ольга"));
        QCOMPARE(stored.Comments, QStringLiteral("постоянный, пишет отзывы"));
        QCOMPARE(stored.Bithday, QDate(1986, 2, 3));
        QCOMPARE(stored.Gender, 0);
        QVERIFY(!stored.IsActive);

        // Saving without a change still stores and succeeds.
        QVERIFY(f.Run(
            id, [&] { f.Click("buttonSave"); }, &result));
        QVERIFY(result);
    }

    void cancelChangesNothing()
    {
        TFixture f;
        QVERIFY(f.Open());
        const int id = Store(f.Dm, "Неизменная", 1);
        const TClient before = f.Dm.GetClientById(id);
        bool result = true;
        QVERIFY(f.Run(
            id,
            [&] {
                QVERIFY(f.Child<QRadioButton>("radioMale")->isChecked());
                TGuiInput::TypeText(f.Child<QLineEdit>("editLastName"), "-изменённая");
                QTest::mouseClick(f.Child<QRadioButton>("radioFemale"), Qt::LeftButton);
                f.Child<QCheckBox>("checkActive")->setChecked(false);
                f.Click("buttonClose");
            },
            &result));
        QVERIFY(!result);
        const TClient after = f.Dm.GetClientById(id);
        QCOMPARE(after.LastName, before.LastName);
        QCOMPARE(after.Gender, before.Gender);
        QCOMPARE(after.IsActive, before.IsActive);
    }

    void missingClientIsReported()
    {
        TFixture f;
        QVERIFY(f.Open());
        bool result = true;
        QVERIFY(!f.Run(
            4242, [] {}, &result));
        QVERIFY(!result);
        QCOMPARE(f.Messages.Count("warning"), 1);
        QCOMPARE(f.Messages.Texts().first(),
                 QStringLiteral("Пользователь не найден!\nПовторите операцию."));
    }

    void inputLimits_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("length");
        QTest::newRow("last name") << "editLastName" << TColumnLength::Name;
        QTest::newRow("first name") << "editFirstName" << TColumnLength::Name;
        QTest::newRow("middle name") << "editMiddleName" << TColumnLength::Name;
        QTest::newRow("phone") << "editPhone" << TColumnLength::Contact;
        QTest::newRow("email") << "editEmail" << TColumnLength::Contact;
        QTest::newRow("address") << "editAddress" << TColumnLength::Text;
        QTest::newRow("passport number") << "editPassportNumber" << TColumnLength::Passport;
        QTest::newRow("passport issue") << "editPassportIssue" << TColumnLength::Text;
        QTest::newRow("comments") << "memoComments" << TColumnLength::Text;
    }
    void inputLimits()
    {
        QFETCH(QString, field);
        QFETCH(int, length);

        TFixture f;
        QVERIFY(f.Open());
        bool result = false;
        QVERIFY(f.Run(
            0,
            [&] {
                QWidget *edit = f.Form->findChild<QWidget *>(field);
                QVERIFY(edit);
                // Pasted beyond the column: the field keeps the column's length.
                const QString tooLong = QString(length + 5, QChar(u'ж'));
                if (auto *line = qobject_cast<QLineEdit *>(edit)) {
                    line->setText(tooLong);
                    QCOMPARE(line->text().size(), length);
                } else {
                    auto *memo = qobject_cast<QPlainTextEdit *>(edit);
                    memo->insertPlainText(tooLong);
                    QCOMPARE(memo->toPlainText().size(), length);
                }
                f.Click("buttonSave");
            },
            &result));
        QVERIFY(result);
        const TClient stored = f.Dm.GetClientById(f.Form->Client().Id);
        const QString all = stored.LastName + stored.FirstName + stored.MiddleName + stored.Phone
                            + stored.Email + stored.Address + stored.PassportNumber
                            + stored.PassportIssue + stored.Comments;
        QCOMPARE(all, QString(length, QChar(u'ж')));
    }

    void datesStartIn1900()
    {
        TFixture f;
        QVERIFY(f.Open());
        bool result = true;
        QVERIFY(f.Run(
            0,
            [&] {
                for (const char *name : {"dateBirthday", "datePassport"}) {
                    QDateEdit *edit = f.Child<QDateEdit>(name);
                    QCOMPARE(edit->minimumDate(), QDate(1900, 1, 1));
                    edit->setDate(QDate(1899, 12, 31));
                    QCOMPARE(edit->date(), QDate(1900, 1, 1));
                }
            },
            &result));
        QVERIFY(!result);
    }
};

TARVELION_TEST_MAIN(TestFormClient)
#include "TestFormClient.moc"
