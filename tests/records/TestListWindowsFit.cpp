/*
 * Opens each of five list windows on a fixture database whose client, payment, purchase, visit and
 * user carry texts longer than the columns' default widths, and checks what the window shows. The
 * data function gives one row per window, and the test function runs the same path for each: set
 * up the fixture, act as administrator, add the rows, build the chosen form, then show it at
 * 1800x600 and require that no message was raised. Next it compares each label that has a buddy
 * with that buddy's accessible name. Last it asks NarrowColumn about the first TGridView found and
 * counts its visible columns.
 */
#include "TColumnChecks.h"
#include "TFormActionLog.h"
#include "TFormOrders.h"
#include "TFormPayments.h"
#include "TFormReportService.h"
#include "TFormUser.h"
#include "TFormUsers.h"
#include "TFrontDeskFixture.h"
#include "TGridView.h"
#include "TTestMain.h"
#include "TUserRows.h"

#include <QHeaderView>
#include <QLabel>

// The users list, the payments list, the sales journal, the service-use report and the journal of
// actions as they open:
// their columns fit what they show, and every input is named by its label.
class TestListWindowsFit : public QObject
{
    Q_OBJECT

    // Texts longer than the columns' own widths, so only fitted columns show them whole.
    static QString LongName() { return QStringLiteral("Константинопольская-Преображенская"); }
    // Thirty copies of one letter, used both as the payment's comment and as the purchase's note.
    static QString LongText() { return QString(30, QChar(u'Ж')); }

    // A failed QVERIFY here returns only from this helper, so the caller has to check
    // QTest::currentTestFailed afterwards.
    static void AddRows(TFrontDeskFixture &AF)
    {
        const int client = AF.Rows->AddClient(LongName(), {}, QStringLiteral("Анастасия"));
        AF.Rows->ChooseClient(client);
        TPayment payment;
        payment.ClientId = client;
        payment.Summa = TMoney::FromKopecks(150000);
        payment.Comments = LongText();
        QVERIFY(AF.Dm.AddPayment(&payment) > 0);
        // The client is read back after the payment is added, and that copy is the one passed to
        // StartVisit.
        TClient current = AF.Dm.GetClientById(client);
        const int serviceId = AF.Rows->AddService(LongName(), TMoney::FromKopecks(50000));
        TService service = AF.Rows->Service(serviceId);
        QVERIFY(AF.Dm.BuyService(&service, AF.Clock, LongText()) > 0);
        QVERIFY(AF.Dm.StartVisit(&current, {service}, {}));
        TUser user;
        user.LastName = LongName();
        user.Login = QStringLiteral("konstantinopolskaya.preobrazhenskaya");
        user.Role = 1;
        user.IsActive = true;
        QVERIFY(TUserRows::Insert(AF.Dm, user) > 0);
    }

private slots:
    // CurrentUser and CurrentClient are not members of this class; clearing them before each row
    // keeps one row's administrator or chosen client from carrying into the next.
    void init()
    {
        CurrentUser = TUser();
        CurrentClient = TClient();
    }

    // The "window" value picks the form; "report" is handled by the final else branch.
    void opensFittedAndNamed_data()
    {
        QTest::addColumn<QString>("window");
        QTest::newRow("users") << "users";
        QTest::newRow("payments") << "payments";
        QTest::newRow("sales journal") << "orders";
        QTest::newRow("service-use report") << "report";
        QTest::newRow("journal of actions") << "actions";
    }
    void opensFittedAndNamed()
    {
        QFETCH(QString, window);
        TFrontDeskFixture f;
        QVERIFY(f.Open());
        TUserRows::ActAsAdministrator(f.Dm);
        AddRows(f);
        // Stops this row when AddRows failed, because its QVERIFY could only return from the
        // helper.
        if (QTest::currentTestFailed())
            return;
        // Built for every row, but only TFormUsers is given it.
        TFormUser editor(f.Dm, f.Messages);
        std::unique_ptr<QWidget> form;
        if (window == "users")
            form = std::make_unique<TFormUsers>(f.Dm, f.Messages, editor);
        else if (window == "payments")
            form = std::make_unique<TFormPayments>(f.Dm, f.Messages);
        else if (window == "orders")
            form = std::make_unique<TFormOrders>(f.Dm, f.Messages);
        else if (window == "actions")
            form = std::make_unique<TFormActionLog>(f.Dm, f.Messages);
        else
            form = std::make_unique<TFormReportService>(f.Dm, f.Messages);
        // The unique_ptr owns the form, so delete-on-close is turned off to keep a close from
        // deleting it a second time.
        form->setAttribute(Qt::WA_DeleteOnClose, false);
        form->resize(1800, 600);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        QVERIFY2(f.Messages.Texts().isEmpty(), qPrintable(f.Messages.Texts().join("; ")));

        // Every labelled input is named by its label.
        int named = 0;
        for (const QLabel *label : form->findChildren<QLabel *>()) {
            if (!label->buddy())
                continue;
            // The '&' that marks a shortcut is removed and the text trimmed; for example "&Name "
            // must match an accessible name of "Name".
            QCOMPARE(label->buddy()->accessibleName(), label->text().remove(QChar('&')).trimmed());
            ++named;
        }
        // The users window must have no labelled input, and every other window at least one.
        QCOMPARE(named > 0, window != "users");

        // Every column shows its caption and its cells whole: the window is wide enough.
        const auto *grid = form->findChild<TGridView *>();
        QVERIFY(grid);
        QVERIFY(grid->model()->rowCount() > 0);
        // NarrowColumn returns an empty text when it finds nothing to report; otherwise its text
        // is printed as the failure message.
        const QString narrow = NarrowColumn(grid);
        QVERIFY2(narrow.isEmpty(), qPrintable(narrow));
        int columns = 0;
        // Only visible columns are counted; more than one is required, so a single stretched
        // column cannot pass.
        for (int column = 0; column < grid->header()->count(); ++column)
            columns += grid->isColumnHidden(column) ? 0 : 1;
        QVERIFY(columns > 1);
    }
};

TARVELION_TEST_MAIN(TestListWindowsFit)
#include "TestListWindowsFit.moc"
