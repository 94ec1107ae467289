/*
 * Tests the users list window together with the shared operator editor on a real test database.
 * The fixture seeds an acting administrator, one active role 0 operator and one inactive role 1
 * operator, then builds the editor. The list window is built around that editor only in Show, so
 * Model, Grid and the cell helpers work only after Show. Cells are found in the model by user id
 * and mapped through the grid to the view for real mouse clicks. Cases that open the editor run
 * its modal loop with a trigger and a callback acting on the dialog.
 */
#include "TDModule.h"
#include "TFormUser.h"
#include "TFormUsers.h"
#include "TGridView.h"
#include "TGroupedGrid.h"
#include "TGuiInput.h"
#include "TMessageRecorder.h"
#include "TTestDatabase.h"
#include "TTestMain.h"
#include "TUserRows.h"
#include "TUsersTableModel.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QBrush>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <memory>

// The users list window with its editor on a real database.
class TestFormUsers : public QObject
{
    Q_OBJECT

private:
    // Form is declared after Editor, so it is destroyed first while the editor it was handed still
    // exists.
    struct TFixture
    {
        TTestDatabase Db;
        TDModule Dm;
        TMessageRecorder Messages;
        std::unique_ptr<TFormUser> Editor;
        std::unique_ptr<TFormUsers> Form;
        // Ids of the seeded rows, filled by Open, so tests find rows whatever the sort order.
        int AdminId = 0;
        int VeraId = 0;
        int PetrId = 0;

        bool Open()
        {
            if (!Db.Open(Dm))
                return false;
            AdminId = TUserRows::ActAsAdministrator(Dm);
            VeraId = Add("vera", "Орлова", "Вера", 0, true);
            PetrId = Add("petr", "Петров", "Пётр", 1, false);
            Editor = std::make_unique<TFormUser>(Dm, Messages);
            return true;
        }
        // Every seeded operator gets password p, which later logins rely on.
        int Add(const QString &ALogin, const QString &ALast, const QString &AFirst, int ARole,
                bool AActive)
        {
            TUser user;
            user.Login = ALogin;
            user.Password = QStringLiteral("p");
            user.LastName = ALast;
            user.FirstName = AFirst;
            user.Role = ARole;
            user.IsActive = AActive;
            return TUserRows::Insert(Dm, user);
        }
        // Must follow Open, since the list window is constructed around the editor Open creates.
        void Show()
        {
            Form = std::make_unique<TFormUsers>(Dm, Messages, *Editor);
            Form->show();
        }
        TUsersTableModel *Model() const { return Form->Model(); }
        TGroupedGrid *Grid() const { return Form->findChild<TGroupedGrid *>("gridUsers"); }
        TGridView *View() const { return Grid()->View(); }
        // Reads from the source model by user id, so the answer does not depend on how the grid
        // arranges its rows.
        QVariant Cell(int AUserId, int AColumn, int ARole = Qt::DisplayRole) const
        {
            return Model()->index(Model()->FindRow(AUserId), AColumn).data(ARole);
        }
        // The view shows the grid's model rather than the source model, so the index is mapped
        // with FromSource before its rectangle is taken; the centre is where clicks land.
        QPoint CellCenter(int AUserId, int AColumn) const
        {
            const QModelIndex index
                = Grid()->FromSource(Model()->index(Model()->FindRow(AUserId), AColumn));
            return View()->visualRect(index).center();
        }
        // Logins in the model's row order, used to check sorting and new rows.
        QStringList Logins() const
        {
            QStringList logins;
            for (const TUser &user : Model()->Rows())
                logins << user.Login;
            return logins;
        }
        // Runs ATrigger, which opens the editor modally, with AWhileShown acting on it.
        bool WithEditor(const std::function<void()> &ATrigger,
                        const std::function<void()> &AWhileShown)
        {
            // The trigger gives no result of its own, so the lambda reports true; outcomes are
            // checked through the model and database instead of a result pointer.
            return TGuiInput::RunModal(
                Editor.get(),
                [&] {
                    ATrigger();
                    return true;
                },
                AWhileShown);
        }
        template<class T> T *EditorChild(const char *AName) const
        {
            return Editor->findChild<T *>(QLatin1String(AName));
        }
        void TypeInEditor(const char *AEdit, const QString &AText)
        {
            TGuiInput::Retype(EditorChild<QLineEdit>(AEdit), AText);
        }
    };

private slots:
    // Clears the global acting user before Open sets the administrator.
    void init() { CurrentUser = TUser(); }

    void listsActiveAndInactiveOperators()
    {
        TFixture f;
        QVERIFY2(f.Open(), qPrintable(f.Db.Error()));
        const int longId
            = f.Add("long", "Константинопольский-Преображенский", "Александр", 0, true);
        const QDateTime login(QDate(2026, 4, 2), QTime(9, 15, 30));
        // A fixed clock makes the recorded last-login time, and so its shown text, predictable.
        f.Dm.SetClock([login] { return login; });
        QVERIFY(f.Dm.LoginUser("vera", "p").Id == f.VeraId);
        f.Show();
        // Watches the model for structural inconsistencies for the rest of the test and fails it
        // through QtTest.
        QAbstractItemModelTester tester(f.Model(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);

        QCOMPARE(f.Form->windowTitle(), QStringLiteral("Список пользователей"));
        QCOMPARE(f.Form->findChild<QToolButton *>("buttonUserNew")->toolTip(),
                 QStringLiteral("Новый пользователь"));
        // Sorted by surname, first name and patronymic.
        QCOMPARE(f.Logins(), (QStringList{TUserRows::ActingLogin(), "long", "vera", "petr"}));
        QStringList headers;
        for (int column = 0; column < f.Model()->columnCount(); ++column)
            headers << f.Model()->headerData(column, Qt::Horizontal).toString();
        // Two headers share the role title: ColRole holding the number stays hidden and
        // ColRoleName holding the text is shown.
        QCOMPARE(headers, (QStringList{"ID", "ФИО", "Активен", "Роль", "Логин", "Последний вход",
                                       "Роль", ""}));
        QVERIFY(f.View()->isColumnHidden(TUsersTableModel::ColRole));
        QVERIFY(!f.View()->isColumnHidden(TUsersTableModel::ColLastLogin));

        QCOMPARE(f.Cell(f.VeraId, TUsersTableModel::ColName).toString(),
                 QStringLiteral("Орлова Вера"));
        // The name is cut to 30 characters: a 19-letter first part, a hyphen and 10 letters of the
        // second part fill it, so the first name never appears.
        QCOMPARE(f.Cell(longId, TUsersTableModel::ColName).toString(),
                 QStringLiteral("Константинопольский-Преображен"));
        // Role 0 reads as manager and role 1 as administrator.
        QCOMPARE(f.Cell(f.VeraId, TUsersTableModel::ColRoleName).toString(),
                 QStringLiteral("Менеджер"));
        QCOMPARE(f.Cell(f.PetrId, TUsersTableModel::ColRoleName).toString(),
                 QStringLiteral("Администратор"));
        QCOMPARE(f.Cell(f.VeraId, TUsersTableModel::ColLogin).toString(), QStringLiteral("vera"));
        // Seconds are dropped from the shown time; an operator who never logged in gets empty
        // text.
        QCOMPARE(f.Cell(f.VeraId, TUsersTableModel::ColLastLogin).toString(),
                 QStringLiteral("02.04.2026 09:15"));
        QVERIFY(f.Cell(f.PetrId, TUsersTableModel::ColLastLogin).toString().isEmpty());
        QCOMPARE(f.Cell(f.VeraId, TUsersTableModel::ColIsActive, Qt::CheckStateRole).toInt(),
                 int(Qt::Checked));
        QCOMPARE(f.Cell(f.PetrId, TUsersTableModel::ColIsActive, Qt::CheckStateRole).toInt(),
                 int(Qt::Unchecked));
        // Inactive rows are drawn grey, active ones black.
        QCOMPARE(
            f.Cell(f.PetrId, TUsersTableModel::ColName, Qt::ForegroundRole).value<QBrush>().color(),
            QColor(128, 128, 128));
        QCOMPARE(
            f.Cell(f.VeraId, TUsersTableModel::ColName, Qt::ForegroundRole).value<QBrush>().color(),
            QColor(0, 0, 0));
        // The logged-in operator's own row offers no deletion.
        QCOMPARE(f.Cell(f.AdminId, TUsersTableModel::ColAction).toString(), QString());
        QCOMPARE(f.Cell(f.VeraId, TUsersTableModel::ColAction).toString(),
                 QStringLiteral("Удалить"));
        // The first row is current as soon as the window is shown.
        QCOMPARE(f.View()->currentIndex().row(), 0);
    }

    // A new operator saved from the toolbar button appears in the list at once; with the active
    // box left unticked it is stored as inactive.
    void newOperatorFromTheTopBand()
    {
        TFixture f;
        QVERIFY2(f.Open(), qPrintable(f.Db.Error()));
        f.Show();
        QVERIFY(f.WithEditor(
            [&] {
                QTest::mouseClick(f.Form->findChild<QToolButton *>("buttonUserNew"),
                                  Qt::LeftButton);
            },
            [&] {
                f.TypeInEditor("editLastName", "Новикова");
                f.TypeInEditor("editLogin", "nina");
                f.TypeInEditor("editPassword", "пароль");
                f.TypeInEditor("editPasswordRepeat", "пароль");
                QTest::mouseClick(f.EditorChild<QPushButton>("buttonSave"), Qt::LeftButton);
            }));
        QVERIFY(f.Messages.Messages().isEmpty());
        QVERIFY(f.Logins().contains("nina"));
        const int ninaId = f.Dm.LoginUser("nina", "пароль").Id;
        QCOMPARE(ninaId, 0); // saved unticked: inactive, so no login
        const int row = f.Logins().indexOf("nina");
        QVERIFY(!f.Model()->Rows().at(row).IsActive);
    }

    // asked says whether a confirmation appears, deleted whether both the model row and the
    // database row are gone afterwards.
    void deleteFromTheRow_data()
    {
        QTest::addColumn<QString>("whose");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("deleted");
        QTest::newRow("another operator, Yes") << "vera" << true << true << true;
        QTest::newRow("another operator, No") << "vera" << false << true << false;
        QTest::newRow("own row") << "self" << true << false << false;
    }
    void deleteFromTheRow()
    {
        QFETCH(QString, whose);
        QFETCH(bool, answer);
        QFETCH(bool, asked);
        QFETCH(bool, deleted);
        TFixture f;
        QVERIFY2(f.Open(), qPrintable(f.Db.Error()));
        f.Show();
        // self is the acting administrator, whose action cell is empty.
        const int userId = whose == "self" ? f.AdminId : f.VeraId;
        // The recorder gives this answer to the next question it is asked.
        f.Messages.SetNextAnswer(answer);
        QTest::mouseClick(f.View()->viewport(), Qt::LeftButton, {},
                          f.CellCenter(userId, TUsersTableModel::ColAction));
        const QStringList question{
            QStringLiteral("Вы хотите удалить пользователя \"Орлова Вера\"?")};
        QCOMPARE(f.Messages.Texts(), asked ? question : QStringList());
        // Deletion removes the row from model and database together; GetUserById yields id 0 for a
        // row that is gone.
        QCOMPARE(f.Model()->FindRow(userId) < 0, deleted);
        QCOMPARE(f.Dm.GetUserById(userId).Id == 0, deleted);
        // A click elsewhere in a row asks nothing.
        f.Messages.Clear();
        QTest::mouseClick(f.View()->viewport(), Qt::LeftButton, {},
                          f.CellCenter(f.PetrId, TUsersTableModel::ColName));
        QVERIFY(f.Messages.Messages().isEmpty());
        // The click on the name cell moves the selection to that row.
        QCOMPARE(f.Form->SelectedId(), f.Model()->FindRow(f.PetrId));
    }

    // Editing through a double-click rewrites that row in place, leaves every other row where it
    // was, and keeps the old password when the password boxes stay empty.
    void doubleClickRewritesItsRow()
    {
        TFixture f;
        QVERIFY2(f.Open(), qPrintable(f.Db.Error()));
        f.Show();
        const TUserList before = f.Model()->Rows();
        const int row = f.Model()->FindRow(f.VeraId);
        QVERIFY(f.WithEditor(
            [&] {
                TGuiInput::DoubleClick(f.View()->viewport(),
                                       f.CellCenter(f.VeraId, TUsersTableModel::ColName));
            },
            [&] {
                // "Яковлева" would sort last on a refresh; the row keeps its place.
                f.TypeInEditor("editLastName", "Яковлева");
                f.TypeInEditor("editLogin", "vera.ya");
                f.EditorChild<QComboBox>("comboRole")->setCurrentIndex(1);
                QTest::mouseClick(f.EditorChild<QPushButton>("buttonSave"), Qt::LeftButton);
            }));
        QVERIFY(f.Messages.Messages().isEmpty());
        QCOMPARE(f.Model()->FindRow(f.VeraId), row);
        QCOMPARE(f.Cell(f.VeraId, TUsersTableModel::ColName).toString(),
                 QStringLiteral("Яковлева Вера"));
        QCOMPARE(f.Cell(f.VeraId, TUsersTableModel::ColLogin).toString(),
                 QStringLiteral("vera.ya"));
        QCOMPARE(f.Cell(f.VeraId, TUsersTableModel::ColRoleName).toString(),
                 QStringLiteral("Администратор"));
        for (int i = 0; i < before.size(); ++i) {
            if (i != row)
                QCOMPARE(f.Model()->Rows().at(i).Login, before.at(i).Login);
        }
        // The old password still logs in under the new login.
        QCOMPARE(f.Dm.LoginUser("vera.ya", "p").Id, f.VeraId);

        // Opening "Новый пользователь" now preselects the administrator's role.
        QVERIFY(f.WithEditor(
            [&] {
                QTest::mouseClick(f.Form->findChild<QToolButton *>("buttonUserNew"),
                                  Qt::LeftButton);
            },
            [&] { QCOMPARE(f.EditorChild<QComboBox>("comboRole")->currentIndex(), 1); }));
    }

    // The row is marked deleted straight in SQL, unseen by the window; a double-click then reports
    // the operator as not found, and the stale row stays in the list.
    void doubleClickOnVanishedOperator()
    {
        TFixture f;
        QVERIFY2(f.Open(), qPrintable(f.Db.Error()));
        f.Show();
        f.Dm.Sql().Exec({"UPDATE USERS SET IS_DELETED = 1 WHERE ID = :id_"}, {{"id_", f.VeraId}});
        TGuiInput::DoubleClick(f.View()->viewport(),
                               f.CellCenter(f.VeraId, TUsersTableModel::ColName));
        QCOMPARE(f.Messages.Texts(),
                 QStringList{QStringLiteral("Пользователь не найден!\nПовторите операцию.")});
        QVERIFY(f.Model()->FindRow(f.VeraId) >= 0);
    }
};

TARVELION_TEST_MAIN(TestFormUsers)
#include "TestFormUsers.moc"
