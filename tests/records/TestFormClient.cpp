/*
 * Tests the client editor TFormClient on a real test database, driving the modal dialog while it
 * is shown. TFixture opens the database and builds one editor over the data module and a message
 * recorder. Run calls Execute through TGuiInput::RunModal, runs a callback while the dialog is up
 * and hands back Execute's result. The cases cover new-client defaults, the gender carried over to
 * the next new client, editing and cancelling, an unknown id, field lengths, typed dates and the
 * 1900-01-01 value that stands for no date. Store writes a client with fixed values that the edits
 * are compared against.
 */
#include "TColumnLengths.h"
#include "TDModule.h"
#include "TDateBox.h"
#include "TFormClient.h"
#include "TGuiInput.h"
#include "TMessageRecorder.h"
#include "TTestDatabase.h"
#include "TTestMain.h"

#include <QApplication>
#include <QCheckBox>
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
        // Members are destroyed in reverse order, so Form, declared last, goes before the data
        // module and the recorder it was built with.
        TTestDatabase Db;
        TDModule Dm;
        TMessageRecorder Messages;
        std::unique_ptr<TFormClient> Form;

        bool Open()
        {
            // Db.Open connects Dm to a fresh test database; on failure no form is built and the
            // tests print Db.Error().
            if (!Db.Open(Dm))
                return false;
            // One form serves every Run of a test, so a second Execute works on the same object as
            // the first.
            Form = std::make_unique<TFormClient>(Dm, Messages);
            return true;
        }
        template<class T> T *Child(const char *AName) const
        {
            // Finds a child by object name and type; it gives null when no such child exists, and
            // the tests then fail on that pointer.
            return Form->findChild<T *>(QLatin1String(AName));
        }
        // Runs Execute(AClientId) with AWhileShown acting on the shown dialog; false when the
        // dialog never showed.
        bool Run(int AClientId, const std::function<void()> &AWhileShown, bool *AResult)
        {
            // Execute runs inside RunModal, so the callback can click the dialog's buttons while
            // Execute waits.
            return TGuiInput::RunModal(
                Form.get(), [&] { return Form->Execute(AClientId); }, AWhileShown, AResult);
        }
        void Click(const char *AButton)
        {
            // Pressing a named button is how each callback ends the dialog: "buttonSave" stores,
            // "buttonClose" cancels.
            QTest::mouseClick(Child<QPushButton>(AButton), Qt::LeftButton);
        }
    };

    // Writes a client with fixed values (birthday 1985-07-20, passport date 2005-08-01, active,
    // comment "постоянный") and returns the id AddClient gave. The tests read these values back
    // after editing.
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
        // The line edits that a new client must open empty.
        const char *texts[]
            = {"editLastName", "editFirstName", "editMiddleName",     "editPhone",
               "editEmail",    "editAddress",   "editPassportNumber", "editPassportIssue"};
        // Starts true so that a false result can only come from Execute.
        bool result = true;
        QVERIFY(f.Run(
            0,
            [&] {
                QCOMPARE(f.Form->windowTitle(), QStringLiteral("Клиент"));
                for (const char *name : texts)
                    QVERIFY(f.Child<QLineEdit>(name)->text().isEmpty());
                QVERIFY(f.Child<QPlainTextEdit>("memoComments")->toPlainText().isEmpty());
                // A new client opens with a birthday of 1990-01-01 and a passport date of
                // 2010-01-01, not active and with no gender chosen; these are the values stored
                // when nothing else is entered.
                QCOMPARE(f.Child<TDateBox>("dateBirthday")->Value(), QDate(1990, 1, 1));
                QCOMPARE(f.Child<TDateBox>("datePassport")->Value(), QDate(2010, 1, 1));
                QVERIFY(!f.Child<QCheckBox>("checkActive")->isChecked());
                QVERIFY(!f.Child<QRadioButton>("radioMale")->isChecked());
                QVERIFY(!f.Child<QRadioButton>("radioFemale")->isChecked());
                TGuiInput::TypeText(f.Child<QLineEdit>("editLastName"), "Первая");
                QTest::mouseClick(f.Child<QRadioButton>("radioFemale"), Qt::LeftButton);
                // Only the last name and the female button are set before saving.
                f.Click("buttonSave");
            },
            &result));
        QVERIFY(result);
        // After a save, Client() holds the stored record, including the id the insert gave it.
        const int first = f.Form->Client().Id;
        QVERIFY(first > 0);
        const TClient stored = f.Dm.GetClientById(first);
        QCOMPARE(stored.LastName, QStringLiteral("Первая"));
        // The female button stores gender 2; saveExistingClient shows that gender 0 checks neither
        // button, and cancelChangesNothing shows that gender 1 checks the male button.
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
        // A different id shows that the second save inserted a new client rather than updating the
        // first.
        QVERIFY(f.Form->Client().Id != first);
    }

    void saveExistingClient()
    {
        TFixture f;
        QVERIFY(f.Open());
        // Gender 0: a client whose gender was never set.
        const int id = Store(f.Dm, "Старая", 0);
        bool result = false;
        QVERIFY(f.Run(
            id,
            [&] {
                QCOMPARE(f.Child<QLineEdit>("editLastName")->text(), QStringLiteral("Старая"));
                QCOMPARE(f.Child<TDateBox>("dateBirthday")->Value(), QDate(1985, 7, 20));
                QVERIFY(f.Child<QCheckBox>("checkActive")->isChecked());
                // Never set: neither button, and saving keeps 0.
                QVERIFY(!f.Child<QRadioButton>("radioMale")->isChecked());
                QVERIFY(!f.Child<QRadioButton>("radioFemale")->isChecked());
                // Cleared first, so the typed text replaces the last name instead of being added
                // to it.
                f.Child<QLineEdit>("editLastName")->clear();
                TGuiInput::TypeText(f.Child<QLineEdit>("editLastName"), "Новая");
                // The cursor is moved to the end so the typed text follows the stored comment,
                // giving "постоянный, пишет отзывы".
                f.Child<QPlainTextEdit>("memoComments")->moveCursor(QTextCursor::End);
                TGuiInput::TypeText(f.Child<QPlainTextEdit>("memoComments"), ", пишет отзывы");
                f.Child<TDateBox>("dateBirthday")->SetValue(QDate(1986, 2, 3));
                f.Child<QCheckBox>("checkActive")->setChecked(false);
                f.Click("buttonSave");
            },
            &result));
        QVERIFY(result);
        const TClient stored = f.Dm.GetClientById(id);
        QCOMPARE(stored.LastName, QStringLiteral("Новая"));
        // The first name was not touched, so it must come back exactly as Store wrote it.
        QCOMPARE(stored.FirstName, QStringLiteral("Ольга"));
        QCOMPARE(stored.Comments, QStringLiteral("постоянный, пишет отзывы"));
        QCOMPARE(stored.Bithday, QDate(1986, 2, 3));
        // With neither button checked, saving keeps gender 0.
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
        // Starts true so that only Execute's false return can make the check pass.
        bool result = true;
        QVERIFY(f.Run(
            id,
            [&] {
                QVERIFY(f.Child<QRadioButton>("radioMale")->isChecked());
                TGuiInput::TypeText(f.Child<QLineEdit>("editLastName"), "-изменённая");
                QTest::mouseClick(f.Child<QRadioButton>("radioFemale"), Qt::LeftButton);
                f.Child<QCheckBox>("checkActive")->setChecked(false);
                // Closing discards every change made in the dialog; Execute returns false and the
                // stored row stays as it was read before.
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
        // No client has id 4242, so the dialog never shows: Run returns false, the result is false
        // and one warning is recorded.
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
        // Each field's limit comes from TColumnLength, so the form and these tests use the same
        // column lengths.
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
                // Found by name as a plain QWidget, because the field is either a QLineEdit or a
                // QPlainTextEdit.
                QWidget *edit = f.Form->findChild<QWidget *>(field);
                QVERIFY(edit);
                // Pasted beyond the column: the field keeps the column's length.
                const QString tooLong = QString(length + 5, QChar(u'ж'));
                if (auto *line = qobject_cast<QLineEdit *>(edit)) {
                    line->setText(tooLong);
                    QCOMPARE(line->text().size(), length);
                } else {
                    // Every field here that is not a line edit is the comments memo, a
                    // QPlainTextEdit.
                    auto *memo = qobject_cast<QPlainTextEdit *>(edit);
                    memo->insertPlainText(tooLong);
                    QCOMPARE(memo->toPlainText().size(), length);
                }
                f.Click("buttonSave");
            },
            &result));
        QVERIFY(result);
        const TClient stored = f.Dm.GetClientById(f.Form->Client().Id);
        // A new client has only the tested field filled, so all text fields joined together must
        // equal that field alone. This shows that the surplus went into no other field.
        const QString all = stored.LastName + stored.FirstName + stored.MiddleName + stored.Phone
                            + stored.Email + stored.Address + stored.PassportNumber
                            + stored.PassportIssue + stored.Comments;
        QCOMPARE(all, QString(length, QChar(u'ж')));
    }

    // The dates are typed as the filters' date boxes take them, over what the field held; text
    // that is no date, or a date before 1900, is refused with the filters' message and the
    // editor stays open with it. An emptied field stores no date.
    void typedDates_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QDate>("stored"); // invalid: refused
        // Dotted, eight digits, short dotted and six digits all read as 3 January 2027.
        QTest::newRow("with dots") << "03.01.2027" << QDate(2027, 1, 3);
        QTest::newRow("digits only") << "03012027" << QDate(2027, 1, 3);
        QTest::newRow("short") << "3.1.27" << QDate(2027, 1, 3);
        QTest::newRow("six digits") << "030127" << QDate(2027, 1, 3);
        // Day 32, four digits only and a date before 1900 are all refused.
        QTest::newRow("no such day") << "32.01.2027" << QDate();
        QTest::newRow("unfinished") << "0301" << QDate();
        QTest::newRow("before 1900") << "31.12.1899" << QDate();
        // Emptying the box stores 1900-01-01, the value that dateNeverGivenShowsNone shows to be
        // read back as no date.
        QTest::newRow("emptied") << "" << QDate(1900, 1, 1);
    }
    void typedDates()
    {
        QFETCH(QString, typed);
        QFETCH(QDate, stored);
        TFixture f;
        QVERIFY(f.Open());
        const int id = Store(f.Dm, "Датова", 2);
        // Each date box gets its own Execute on the same client, and each is checked against the
        // field it stores into.
        for (const char *name : {"dateBirthday", "datePassport"}) {
            bool result = false;
            QString kept;
            QVERIFY(f.Run(
                id,
                [&] {
                    auto *box = f.Child<TDateBox>(name);
                    // A click to focus, then Ctrl+A to select the box's text, so the typing
                    // replaces it.
                    QTest::mouseClick(box, Qt::LeftButton);
                    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
                    if (typed.isEmpty())
                        QTest::keyClick(box, Qt::Key_Backspace);
                    else
                        QTest::keyClicks(box, typed);
                    f.Click("buttonSave");
                    // If the dialog is still visible after the save, the save was refused, and the
                    // text left in the box is kept for the check.
                    kept = f.Form->isVisible() ? box->text() : QString();
                },
                &result));
            const TClient client = f.Dm.GetClientById(id);
            const QDate date
                = QByteArray(name) == "dateBirthday" ? client.Bithday : client.PassportDate;
            // Execute succeeds exactly when the typed text gives a valid date.
            QCOMPARE(result, stored.isValid());
            if (stored.isValid()) {
                QCOMPARE(date, stored);
                QVERIFY(f.Messages.Messages().isEmpty());
            } else {
                QCOMPARE(kept, typed);
                // A refusal records one message, the date box's own unreadable-date text.
                QCOMPARE(f.Messages.Texts(), QStringList{TDateBox::UnreadableText()});
                // A refused date leaves the stored date at Store's value.
                QCOMPARE(date, QByteArray(name) == "dateBirthday" ? QDate(1985, 7, 20)
                                                                  : QDate(2005, 8, 1));
                // Cleared so that the second box's check counts only its own message.
                f.Messages.Clear();
            }
        }
    }

    // A date never given shows as none, and stays so when saved.
    void dateNeverGivenShowsNone()
    {
        TFixture f;
        QVERIFY(f.Open());
        const int id = Store(f.Dm, "Бездатова", 2);
        // Written with direct SQL, bypassing AddClient, so the column holds 1900-01-01 without
        // going through the editor.
        f.Dm.Sql().Exec({"UPDATE CLIENTS SET BIRTHDAY = '1900-01-01' WHERE ID = :id_"},
                        {{"id_", id}});
        bool result = false;
        QVERIFY(f.Run(
            id,
            [&] {
                // The stored 1900-01-01 shows as an empty box.
                QVERIFY(f.Child<TDateBox>("dateBirthday")->IsEmpty());
                f.Click("buttonSave");
            },
            &result));
        QVERIFY(result);
        // Saving the empty box writes 1900-01-01 back, unchanged.
        QCOMPARE(f.Dm.GetClientById(id).Bithday, QDate(1900, 1, 1));
    }
};

TARVELION_TEST_MAIN(TestFormClient)
#include "TestFormClient.moc"
