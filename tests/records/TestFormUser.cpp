/*
 * Drives the operator editor dialog against a real test database, with a fresh fixture per test so
 * no case sees another's rows. Each case opens the database as an acting administrator and runs
 * Execute for a user id, 0 meaning a new operator. While the dialog is shown, a callback types
 * into it and clicks it by object name. The case then checks the returned flag, the recorded
 * messages and the rows actually stored. The role chosen in one Execute is expected to carry into
 * the next new operator on the same form.
 */
#include "TDModule.h"
#include "TFitChecks.h"
#include "TFormUser.h"
#include "TGuiInput.h"
#include "TMessageRecorder.h"
#include "TTestDatabase.h"
#include "TTestMain.h"
#include "TUserRows.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

// The operator editor on a real database, answered while it is shown modally.
class TestFormUser : public QObject
{
    Q_OBJECT

private:
    // Members are destroyed in reverse order, so Form goes first, before the database module and
    // message recorder it was built from.
    struct TFixture
    {
        TTestDatabase Db;
        TDModule Dm;
        TMessageRecorder Messages;
        std::unique_ptr<TFormUser> Form;

        // Form stays null until this succeeds, so every other helper needs Open first; on failure
        // the caller reports Db.Error().
        bool Open()
        {
            if (!Db.Open(Dm))
                return false;
            // The refusal for a manager in refusedSaveKeepsDialogOpen shows the editor saves only
            // for an administrator, so every case starts as one.
            TUserRows::ActAsAdministrator(Dm);
            Form = std::make_unique<TFormUser>(Dm, Messages);
            return true;
        }
        // Searches all descendants of the form by object name; Qt's findChild returns null when no
        // child of that type has the name.
        template<class T> T *Child(const char *AName) const
        {
            return Form->findChild<T *>(QLatin1String(AName));
        }
        // Runs Execute(AUserId) with AWhileShown acting on the shown dialog; false when the
        // dialog never showed.
        bool Run(int AUserId, const std::function<void()> &AWhileShown, bool *AResult)
        {
            // Execute runs inside the helper so AWhileShown can act during the dialog's modal
            // loop, and AResult receives what Execute returned.
            return TGuiInput::RunModal(
                Form.get(), [&] { return Form->Execute(AUserId); }, AWhileShown, AResult);
        }
        // The box ends up holding exactly AText, as passwordBoxes checks after typing.
        void Type(const char *AEdit, const QString &AText)
        {
            TGuiInput::Retype(Child<QLineEdit>(AEdit), AText);
        }
        void Click(const char *AButton)
        {
            QTest::mouseClick(Child<QPushButton>(AButton), Qt::LeftButton);
        }
        // Inserts a row directly, not through the editor, with the fixed surname, first name,
        // phone and comments that existingOperatorShownAndKept expects the dialog to display;
        // returns the new id.
        int Add(const QString &ALogin, const QString &APassword, int ARole, bool AActive = true)
        {
            TUser user;
            user.Login = ALogin;
            user.Password = APassword;
            user.Role = ARole;
            user.IsActive = AActive;
            user.LastName = QStringLiteral("Орлова");
            user.FirstName = QStringLiteral("Вера");
            user.Phone = QStringLiteral("+7 900 111-22-33");
            user.Comments = QStringLiteral("старший смены");
            return TUserRows::Insert(Dm, user);
        }
    };

private slots:
    // CurrentUser is global and refusedSaveKeepsDialogOpen overwrites it for the manager case, so
    // each test starts from an empty user before Open sets the administrator.
    void init() { CurrentUser = TUser(); }

    // A new operator opens with every box empty, both passwords masked, the active box unticked
    // and role index 0; once saved, the stored row and a login with the typed password must reach
    // the same id.
    void newOperatorAndRoleCarriedOver()
    {
        TFixture f;
        QVERIFY2(f.Open(), qPrintable(f.Db.Error()));
        bool result = false;
        QVERIFY(f.Run(
            0,
            [&] {
                QCOMPARE(f.Form->windowTitle(), QStringLiteral("Пользователь"));
                QCOMPARE(UnfitPart(f.Form.get()), QString());
                for (const char *name :
                     {"editLastName", "editFirstName", "editMiddleName", "editLogin",
                      "editPassword", "editPasswordRepeat", "editPhone", "editEmail"})
                    QVERIFY(f.Child<QLineEdit>(name)->text().isEmpty());
                QCOMPARE(f.Child<QLineEdit>("editPassword")->echoMode(), QLineEdit::Password);
                QCOMPARE(f.Child<QLineEdit>("editPasswordRepeat")->echoMode(), QLineEdit::Password);
                QVERIFY(!f.Child<QCheckBox>("checkActive")->isChecked());
                QCOMPARE(f.Child<QComboBox>("comboRole")->currentIndex(), 0);
                f.Type("editLastName", "Смирнова");
                f.Type("editFirstName", "Ольга");
                f.Type("editLogin", "olga");
                f.Type("editPassword", "Пароль 1");
                f.Type("editPasswordRepeat", "Пароль 1");
                f.Type("editEmail", "olga@example.ru");
                f.Child<QCheckBox>("checkActive")->setChecked(true);
                f.Child<QComboBox>("comboRole")->setCurrentIndex(1);
                f.Click("buttonSave");
            },
            &result));
        // True only because the save succeeded and the dialog closed itself.
        QVERIFY(result);
        QVERIFY(f.Messages.Messages().isEmpty());
        const int id = f.Form->User().Id;
        QVERIFY(id > 0);
        const TUser stored = f.Dm.GetUserById(id);
        QCOMPARE(stored.LastName, QStringLiteral("Смирнова"));
        QCOMPARE(stored.Login, QStringLiteral("olga"));
        QCOMPARE(stored.Email, QStringLiteral("olga@example.ru"));
        QCOMPARE(stored.Role, 1);
        QVERIFY(stored.IsActive);
        // A password with a space and non-Latin letters must log in exactly as typed.
        QCOMPARE(f.Dm.LoginUser("olga", "Пароль 1").Id, id);
        // The plain password is not kept in the form's user after the save.
        QVERIFY(f.Form->User().Password.isEmpty());

        // The next new operator starts as an administrator, with empty boxes otherwise.
        QVERIFY(f.Run(
            0,
            [&] {
                // Index 1 comes from the previous save, not from the default 0 checked above.
                QCOMPARE(f.Child<QComboBox>("comboRole")->currentIndex(), 1);
                QVERIFY(f.Child<QLineEdit>("editLogin")->text().isEmpty());
            },
            &result));
        // Nothing was clicked, so Execute returns false and nothing is written.
        QVERIFY(!result);
    }

    // Each row types both password boxes and gives the one message expected, or none when the save
    // goes through; a non-empty validPassword must log in afterwards. Matching is exact, so one
    // character or letter case is enough to differ.
    void passwordBoxes_data()
    {
        QTest::addColumn<bool>("existing");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("repeat");
        QTest::addColumn<QString>("message");       // empty: saved
        QTest::addColumn<QString>("validPassword"); // after the dialog
        const QString differ = QStringLiteral("Пароли не одинаковые!");
        QTest::newRow("new: both empty") << false << ""
                                         << ""
                                         << "Задайте пароль нового пользователя."
                                         << "";
        QTest::newRow("new: one character differs") << false << "secret1"
                                                    << "secret2" << differ << "";
        QTest::newRow("new: second empty") << false << "secret"
                                           << "" << differ << "";
        QTest::newRow("new: letter case differs") << false << "Secret"
                                                  << "secret" << differ << "";
        // For an existing operator two empty boxes mean no change, so the stored password keeps
        // working.
        QTest::newRow("existing: both empty keep the password") << true << ""
                                                                << ""
                                                                << ""
                                                                << "old";
        QTest::newRow("existing: new password") << true << "новый"
                                                << "новый"
                                                << ""
                                                << "новый";
        // A repeat without a first password still counts as a mismatch, and the old password
        // stays.
        QTest::newRow("existing: first empty") << true << ""
                                               << "x" << differ << "old";
    }
    void passwordBoxes()
    {
        QFETCH(bool, existing);
        QFETCH(QString, password);
        QFETCH(QString, repeat);
        QFETCH(QString, message);
        QFETCH(QString, validPassword);
        TFixture f;
        QVERIFY2(f.Open(), qPrintable(f.Db.Error()));
        // Existing rows get role 0 and password old; id 0 makes Execute open a blank dialog.
        const int id = existing ? f.Add("vera", "old", 0) : 0;
        bool stayedOpen = false;
        bool result = false;
        QVERIFY(f.Run(
            id,
            [&] {
                // A login is typed for new operators so the password check, not the missing-login
                // check, decides the outcome.
                if (!existing)
                    f.Type("editLogin", "vera");
                f.Type("editPassword", password);
                f.Type("editPasswordRepeat", repeat);
                f.Click("buttonSave");
                // Read right after the click: a refused save leaves the dialog open for
                // correction.
                stayedOpen = f.Form->isVisible();
                // Everything typed is still there.
                if (stayedOpen)
                    QCOMPARE(f.Child<QLineEdit>("editPasswordRepeat")->text(), repeat);
            },
            &result));
        // Saved means closed and true; refused means still open and false.
        QCOMPARE(result, message.isEmpty());
        QCOMPARE(stayedOpen, !message.isEmpty());
        QCOMPARE(f.Messages.Texts(), message.isEmpty() ? QStringList() : QStringList{message});
        if (!validPassword.isEmpty())
            QVERIFY(f.Dm.LoginUser("vera", validPassword).Id > 0);
        // Every new-operator row here is refused, so only the acting administrator's row exists.
        if (!existing)
            QCOMPARE(f.Dm.GetUserList(false).size(), 1); // the administrator acting only
        // After a real change the old password must stop working.
        if (existing && validPassword != "old")
            QCOMPARE(f.Dm.LoginUser("vera", "old").Id, 0);
    }

    // An inactive operator with role 1 fills every box except the password, which stays blank;
    // editing and then closing writes nothing.
    void existingOperatorShownAndKept()
    {
        TFixture f;
        QVERIFY2(f.Open(), qPrintable(f.Db.Error()));
        const int id = f.Add("vera", "old", 1, false);
        bool result = true;
        QVERIFY(f.Run(
            id,
            [&] {
                QCOMPARE(f.Child<QLineEdit>("editLastName")->text(), QStringLiteral("Орлова"));
                QCOMPARE(f.Child<QLineEdit>("editFirstName")->text(), QStringLiteral("Вера"));
                QCOMPARE(f.Child<QLineEdit>("editLogin")->text(), QStringLiteral("vera"));
                QCOMPARE(f.Child<QLineEdit>("editPhone")->text(),
                         QStringLiteral("+7 900 111-22-33"));
                QCOMPARE(f.Child<QPlainTextEdit>("memoComments")->toPlainText(),
                         QStringLiteral("старший смены"));
                QVERIFY(f.Child<QLineEdit>("editPassword")->text().isEmpty());
                QVERIFY(!f.Child<QCheckBox>("checkActive")->isChecked());
                QCOMPARE(f.Child<QComboBox>("comboRole")->currentIndex(), 1);
                f.Type("editLastName", "Другая");
                f.Click("buttonClose");
            },
            &result));
        QVERIFY(!result);
        // The surname typed before closing never reached the database.
        QCOMPARE(f.Dm.GetUserById(id).LastName, QStringLiteral("Орлова"));
        // Closing after editing an administrator: a new operator starts as one.
        QVERIFY(f.Run(
            0, [&] { QCOMPARE(f.Child<QComboBox>("comboRole")->currentIndex(), 1); }, &result));
    }

    void refusedSaveKeepsDialogOpen_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<QString>("message");
        QTest::newRow("login of another operator, other case")
            << "duplicate"
            << "Логин \"VERA\" уже есть у другого пользователя.";
        // The acting administrator is the only active one, so moving it to role 0 must be refused.
        QTest::newRow("the last administrator made a manager")
            << "last admin"
            << "Должен остаться хотя бы один активный администратор: последнего "
               "администратора нельзя удалить, отключить или сделать менеджером.";
        QTest::newRow("a manager saves") << "manager"
                                         << "Управлять пользователями может только администратор.";
        QTest::newRow("no login") << "no login"
                                  << "Задайте логин пользователя.";
    }
    void refusedSaveKeepsDialogOpen()
    {
        QFETCH(QString, situation);
        QFETCH(QString, message);
        TFixture f;
        QVERIFY2(f.Open(), qPrintable(f.Db.Error()));
        // A second operator with role 0, used as the duplicate login and, in the manager case, as
        // the acting user.
        f.Add("vera", "v", 0);
        int editedId = 0;
        if (situation == "last admin")
            editedId = CurrentUser.Id;
        // Makes the role 0 row the acting user; the check guards the assumption that it is last in
        // the list.
        if (situation == "manager") {
            CurrentUser = TUser();
            CurrentUser.Id = f.Dm.GetUserList(false).constLast().Id;
            QCOMPARE(f.Dm.GetUserById(CurrentUser.Id).Login, QStringLiteral("vera"));
        }
        bool result = true;
        QVERIFY(f.Run(
            editedId,
            [&] {
                if (situation == "last admin") {
                    f.Child<QComboBox>("comboRole")->setCurrentIndex(0);
                } else {
                    // Two spaces must count as no login; VERA differs from the stored login only
                    // by letter case.
                    f.Type("editLogin", situation == "duplicate"  ? "VERA"
                                        : situation == "no login" ? "  "
                                                                  : "new");
                    f.Type("editPassword", "p");
                    f.Type("editPasswordRepeat", "p");
                }
                f.Click("buttonSave");
                QVERIFY(f.Form->isVisible());
                // An empty login is refused by the editor itself, before any write.
                const bool checkedFirst = situation == "no login";
                // Refusals after the editor's own checks get a not-saved line in front and are
                // logged as errors; the missing login is a bare warning.
                QCOMPARE(f.Messages.Texts(),
                         QStringList{checkedFirst ? message
                                                  : QStringLiteral("Пользователь не сохранён.\n")
                                                        + message});
                QCOMPARE(f.Messages.Count(checkedFirst ? "warning" : "error"), 1);
                if (situation == "duplicate") {
                    // Put right, the same dialog saves.
                    f.Type("editLogin", "vera2");
                    f.Click("buttonSave");
                    QVERIFY(!f.Form->isVisible());
                }
            },
            &result));
        QCOMPARE(result, situation == "duplicate");
        if (situation == "duplicate")
            QCOMPARE(f.Dm.GetUserById(f.Form->User().Id).Login, QStringLiteral("vera2"));
        // The refused role change left the administrator's stored role at 1.
        if (situation == "last admin")
            QCOMPARE(f.Dm.GetUserById(CurrentUser.Id).Role, 1);
    }

    // An id with no row never shows the dialog: Run returns false, the result stays false and
    // exactly one warning is recorded.
    void missingOperatorNotOpened()
    {
        TFixture f;
        QVERIFY2(f.Open(), qPrintable(f.Db.Error()));
        bool result = true;
        QVERIFY(!f.Run(
            999999, [] {}, &result));
        QVERIFY(!result);
        QCOMPARE(f.Messages.Texts(),
                 QStringList{QStringLiteral("Пользователь не найден!\nПовторите операцию.")});
        QCOMPARE(f.Messages.Count("warning"), 1);
    }
};

TARVELION_TEST_MAIN(TestFormUser)
#include "TestFormUser.moc"
