/*
 * Tests for the payments list and the sales journal, run against a database. Each test builds a
 * TFrontDeskFixture, or a TFrontDeskShell when it needs the main window, and seeds rows. It then
 * shows the window, fills the filter boxes found by object name and clicks the buttons. Finally it
 * compares model columns, the totals label and the collected messages. The static helpers only
 * read widgets and models; they never change them.
 */
#include "TDateBox.h"
#include "TFormMain.h"
#include "TFormOrders.h"
#include "TFormPayment.h"
#include "TFormPayments.h"
#include "TFormServiceSelect.h"
#include "TFrontDeskShell.h"
#include "TGridView.h"
#include "TGroupedGrid.h"
#include "TGuiInput.h"
#include "TJournalWindow.h"
#include "TMoneyEdit.h"
#include "TPaymentsTableModel.h"
#include "TSalesTableModel.h"
#include "TTestMain.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTemporaryDir>

// The payments list and the sales journal on a real database: their filter groups, totals and
// refreshes after a payment or a purchase made through the main window.
class TestFormJournals : public QObject
{
    Q_OBJECT

private:
    // Finds a descendant of type T by object name, searching the whole child tree the way
    // findChild does by default; it returns null when no such child exists.
    template<class T> static T *Child(QWidget *AWindow, const char *AName)
    {
        return AWindow->findChild<T *>(QLatin1String(AName));
    }
    // Collects the display text of one column, top to bottom, over the top-level rows only, since
    // the index has no parent.
    static QStringList Column(const QAbstractItemModel *AModel, int AColumn)
    {
        QStringList texts;
        for (int row = 0; row < AModel->rowCount(); ++row)
            texts << AModel->index(row, AColumn).data().toString();
        return texts;
    }
    // The totals label reads like "Записей: 3   Сумма: 2 250,50", a row count followed by a
    // grouped sum with a comma before the kopecks.
    static QString Totals(QWidget *AWindow)
    {
        return Child<QLabel>(AWindow, "labelTotals")->text();
    }
    // Takes the first TGridView in the window and requires both the shown flag and the placeholder
    // text, so a grid showing some other empty text fails.
    static bool EmptyTextShown(QWidget *AWindow)
    {
        const TGridView *grid = AWindow->findChild<TGridView *>();
        return grid->IsEmptyTextShown()
               && grid->EmptyText() == QStringLiteral("<Данные не найдены>");
    }

    // Payments with the cases of the filters: a name with an apostrophe, one with a percent
    // sign, a payment in the last millisecond of a day.
    static void AddPayments(TFrontDeskFixture &AF, QHash<QString, int> *AClients)
    {
        // Clients are keyed by short tags, so the data rows and paymentFilters can name a client
        // without knowing the id the database assigns.
        AClients->insert("ivanov", AF.Rows->AddClient("Иванов", {}, "Пётр"));
        AClients->insert("obrien", AF.Rows->AddClient("O'Brien", {}, "Анна"));
        AClients->insert("percent", AF.Rows->AddClient("Сто%", {}, "Мария"));
        struct TRow
        {
            const char *Client;
            qint64 Kopecks;
            QDateTime Time;
            const char *Comment;
        };
        // p2 falls in the last millisecond of 31 March and p3 at midnight on 1 April, so a period
        // ending on the 31st must include p2 and leave out p3.
        const TRow rows[] = {
            {"ivanov", 100000, QDateTime(QDate(2026, 3, 1), QTime(0, 0)), "p1"},
            {"obrien", 25050, QDateTime(QDate(2026, 3, 31), QTime(23, 59, 59, 999)), "p2"},
            {"percent", 100000, QDateTime(QDate(2026, 4, 1), QTime(0, 0)), "p3"},
        };
        for (const TRow &row : rows) {
            // The sum goes in through TMoney; for example 25050 kopecks is stored as the money
            // value shown later as "250,50".
            AF.Dm.Sql().Exec({"INSERT INTO PAYMENTS (ID_CLIENT, SUMMA, COMMENTS, CREATED_TIME)",
                              " VALUES (:client_, :summa_, :comment_, :time_)"},
                             {{"client_", AClients->value(row.Client)},
                              {"summa_", TMoney::FromKopecks(row.Kopecks).ToSqlValue()},
                              {"comment_", row.Comment},
                              {"time_", row.Time}});
        }
    }

private slots:
    void init()
    {
        // QtTest runs init before every test function; resetting the global user and client keeps
        // one test's current client from leaking into the next.
        CurrentUser = TUser();
        CurrentClient = TClient();
    }

    void paymentsListWithoutPayments()
    {
        TFrontDeskFixture f;
        QVERIFY(f.Open());
        TFormPayments window(f.Dm, f.Messages);
        window.show();
        // The tester watches the model for the rest of the test and fails it on any inconsistent
        // signal or index.
        QAbstractItemModelTester tester(window.Model(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(window.windowTitle(), QStringLiteral("Платежи клиентов"));
        QCOMPARE(Child<QWidget>(&window, "groupFilter")->property("title").toString(),
                 QStringLiteral(" Фильтрация "));
        QStringList headers;
        for (int column = 0; column < window.Model()->columnCount(); ++column)
            headers << window.Model()->headerData(column, Qt::Horizontal).toString();
        QCOMPARE(headers, (QStringList{"ID платежа", "Время", "ID клиента", "ФИО клиента", "Сумма",
                                       "Примечания"}));
        // With no payments the grid shows the placeholder, the totals are zero and both date boxes
        // start without a value.
        QVERIFY(EmptyTextShown(&window));
        QCOMPARE(Totals(&window), QStringLiteral("Записей: 0   Сумма: 0,00"));
        QVERIFY(Child<TDateBox>(&window, "dateFrom")->IsEmpty());
        QVERIFY(Child<TDateBox>(&window, "dateTo")->IsEmpty());
    }

    // Each row fills the five filter boxes and lists the comments of the payments that should
    // remain, with the totals label they give.
    void paymentFilters_data()
    {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QString>("summa");
        QTest::addColumn<QString>("client"); // a client of the data, or a number
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QString>("totals");
        // A null QDate, used where a row sets no bound on that side of the period.
        const QDate none;
        const QDate mar1(2026, 3, 1), mar31(2026, 3, 31);
        // 1 to 31 March keeps p1 and p2, which is 1 000,00 + 250,50 = 1 250,50; p2 at 23:59:59.999
        // shows the end day counts whole.
        QTest::newRow("period, end day inclusive")
            << mar1 << mar31 << ""
            << ""
            << "" << QStringList{"p1", "p2"} << "Записей: 2   Сумма: 1 250,50";
        // Only a start of 31 March keeps p2 and p3, again 250,50 + 1 000,00.
        QTest::newRow("start only")
            << mar31 << none << ""
            << ""
            << "" << QStringList{"p2", "p3"} << "Записей: 2   Сумма: 1 250,50";
        // "1000,00" equals p1 and p3, each 100000 kopecks, so the sum is 2 000,00.
        QTest::newRow("amount") << none << none << "1000,00"
                                << ""
                                << "" << QStringList{"p1", "p3"} << "Записей: 2   Сумма: 2 000,00";
        // "obrien" is a tag; paymentFilters turns it into that client's id.
        QTest::newRow("client number") << none << none << ""
                                       << "obrien"
                                       << "" << QStringList{"p2"} << "Записей: 1   Сумма: 250,50";
        // Not a tag, so its own number is used, and no client has it.
        QTest::newRow("number of nobody") << none << none << ""
                                          << "987654"
                                          << "" << QStringList{} << "Записей: 0   Сумма: 0,00";
        // Mixed case and an apostrophe still find O'Brien, so the name match ignores case and the
        // quote does not break the query.
        QTest::newRow("name with an apostrophe")
            << none << none << ""
            << ""
            << "o'BRIEN" << QStringList{"p2"} << "Записей: 1   Сумма: 250,50";
        // "%" finds only the surname containing it; read as a wildcard it would keep all three
        // payments.
        QTest::newRow("percent sign") << none << none << ""
                                      << ""
                                      << "%" << QStringList{"p3"} << "Записей: 1   Сумма: 1 000,00";
        // A lower-case first name finds Иванов Пётр, so the name box also matches the first name.
        QTest::newRow("first name")
            << none << none << ""
            << ""
            << "пётр" << QStringList{"p1"} << "Записей: 1   Сумма: 1 000,00";
        // Every box agrees on p1, and the boxes combine with AND.
        QTest::newRow("every box")
            << mar1 << mar31 << "1000"
            << "ivanov"
            << "Иванов" << QStringList{"p1"} << "Записей: 1   Сумма: 1 000,00";
        // O'Brien's only payment is 250,50, so the amount 1000 leaves nothing.
        QTest::newRow("boxes that exclude each other")
            << mar1 << mar31 << "1000"
            << "obrien"
            << "" << QStringList{} << "Записей: 0   Сумма: 0,00";
    }
    void paymentFilters()
    {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QString, summa);
        QFETCH(QString, client);
        QFETCH(QString, name);
        QFETCH(QStringList, expected);
        QFETCH(QString, totals);
        TFrontDeskFixture f;
        QVERIFY(f.Open());
        QHash<QString, int> clients;
        AddPayments(f, &clients);
        TFormPayments window(f.Dm, f.Messages);
        window.show();
        // Before any filter all three payments are listed in the order p1, p2, p3.
        QCOMPARE(Column(window.Model(), TPaymentsTableModel::ColComments),
                 (QStringList{"p1", "p2", "p3"}));
        QCOMPARE(Totals(&window), QStringLiteral("Записей: 3   Сумма: 2 250,50"));

        Child<TDateBox>(&window, "dateFrom")->SetValue(from);
        Child<TDateBox>(&window, "dateTo")->SetValue(to);
        TGuiInput::Retype(Child<QLineEdit>(&window, "editSumma"), summa);
        // A tag becomes the client's id and any other text becomes its number; an empty tag gives
        // 0, the value buttonAll restores.
        Child<QSpinBox>(&window, "spinClientId")->setValue(clients.value(client, client.toInt()));
        TGuiInput::Retype(Child<QLineEdit>(&window, "editClientName"), name);
        QTest::mouseClick(Child<QPushButton>(&window, "buttonFilter"), Qt::LeftButton);
        QCOMPARE(Column(window.Model(), TPaymentsTableModel::ColComments), expected);
        QCOMPARE(Totals(&window), totals);
        QCOMPARE(EmptyTextShown(&window), expected.isEmpty());
        // No filter row may raise a message, including those that find nothing.
        QVERIFY(f.Messages.Messages().isEmpty());

        // "Все" empties every box, zeroes the client number and lists all three payments again.
        QTest::mouseClick(Child<QPushButton>(&window, "buttonAll"), Qt::LeftButton);
        QVERIFY(Child<TDateBox>(&window, "dateFrom")->IsEmpty());
        QVERIFY(Child<TDateBox>(&window, "dateTo")->IsEmpty());
        QVERIFY(Child<QLineEdit>(&window, "editSumma")->text().isEmpty());
        QCOMPARE(Child<QSpinBox>(&window, "spinClientId")->value(), 0);
        QVERIFY(Child<QLineEdit>(&window, "editClientName")->text().isEmpty());
        QCOMPARE(Column(window.Model(), TPaymentsTableModel::ColComments),
                 (QStringList{"p1", "p2", "p3"}));
    }

    // "12,3,4" has two commas and is not an amount; the filter is refused with one message and the
    // three rows stay listed.
    void unreadableAmountKeepsTheList()
    {
        TFrontDeskFixture f;
        QVERIFY(f.Open());
        QHash<QString, int> clients;
        AddPayments(f, &clients);
        TFormPayments window(f.Dm, f.Messages);
        window.show();
        Child<QLineEdit>(&window, "editSumma")->setText("12,3,4");
        QTest::mouseClick(Child<QPushButton>(&window, "buttonFilter"), Qt::LeftButton);
        QCOMPARE(f.Messages.Texts(), QStringList{"Сумма указана неверно."});
        QCOMPARE(window.Model()->rowCount(), 3);
    }

    // Enter in any box of the filter group filters, as "Фильтр" does; a typed date that is no
    // date is refused with a message and the list stays as it was.
    void enterFiltersAndDatesAreTyped_data()
    {
        // "window" picks the form under test; "box" is the object name of the widget that receives
        // Enter.
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("box");
        QTest::newRow("payments, name") << "payments"
                                        << "editClientName";
        QTest::newRow("payments, amount") << "payments"
                                          << "editSumma";
        QTest::newRow("payments, client number") << "payments"
                                                 << "spinClientId";
        QTest::newRow("payments, end date") << "payments"
                                            << "dateTo";
        QTest::newRow("sales journal, item") << "orders"
                                             << "editItemName";
        QTest::newRow("sales journal, start date") << "orders"
                                                   << "dateFrom";
    }
    void enterFiltersAndDatesAreTyped()
    {
        QFETCH(QString, window);
        QFETCH(QString, box);
        TFrontDeskFixture f;
        QVERIFY(f.Open());
        QHash<QString, int> clients;
        AddPayments(f, &clients);
        // Both forms are held through their shared TJournalWindow base, so one body tests either.
        std::unique_ptr<TJournalWindow> form;
        if (window == "payments")
            form = std::make_unique<TFormPayments>(f.Dm, f.Messages);
        else
            form = std::make_unique<TFormOrders>(f.Dm, f.Messages);
        // With delete-on-close off, the unique_ptr stays the form's only owner; if the window
        // could delete itself on close, the pointer would free it a second time.
        form->setAttribute(Qt::WA_DeleteOnClose, false);
        form->show();
        // The count before any filter, for the closing check that filtering never adds rows.
        const int all = form->Grid()->model()->rowCount();

        // Only March, typed as digits; Enter in the box under test.
        QTest::keyClicks(Child<TDateBox>(form.get(), "dateFrom"), "01032026");
        QTest::keyClicks(Child<TDateBox>(form.get(), "dateTo"), "31.3.26");
        QTest::keyClick(Child<QWidget>(form.get(), qPrintable(box)), Qt::Key_Return);
        QVERIFY(f.Messages.Messages().isEmpty());
        QCOMPARE(Child<TDateBox>(form.get(), "dateFrom")->Value(), QDate(2026, 3, 1));
        QCOMPARE(Child<TDateBox>(form.get(), "dateTo")->Value(), QDate(2026, 3, 31));
        // The March filter is saved, so the refused date can later be shown to leave it unchanged.
        QVERIFY(!form->FilterSQL().IsEmpty());
        const TSqlFilter march = form->FilterSQL();
        // Only the payments data has known March rows, p1 and p2; the journal has no sales here,
        // so its count is not checked.
        if (window == "payments")
            QCOMPARE(form->Grid()->model()->rowCount(), 2);

        // A day that does not exist: refused, the filter and the rows stay.
        const int shown = form->Grid()->model()->rowCount();
        // April has 30 days, so 31.04.2026 is not a date.
        Child<TDateBox>(form.get(), "dateTo")->setText("31.04.2026");
        QTest::keyClick(Child<QWidget>(form.get(), qPrintable(box)), Qt::Key_Return);
        QCOMPARE(f.Messages.Texts(), QStringList{"Дата указана неверно."});
        // Both the SQL text and its bound values must match the March filter, so a refused date
        // rebuilds neither.
        QCOMPARE(form->FilterSQL().Sql, march.Sql);
        QCOMPARE(form->FilterSQL().Values, march.Values);
        QCOMPARE(form->Grid()->model()->rowCount(), shown);
        QVERIFY(all >= shown);
    }

    // A 60-letter surname is cut to 50 characters and a 300-character comment to 250. The payment
    // time is shown as day, month, year, hours and minutes, and the fixture clock gives 02.03.2026
    // 10:15.
    void longNamesCut()
    {
        TFrontDeskFixture f;
        QVERIFY(f.Open());
        const QString surname(60, QChar(u'Ж'));
        const int client = f.Rows->AddClient(surname, {}, "Анна");
        f.Dm.Sql().Exec(
            {"INSERT INTO PAYMENTS (ID_CLIENT, SUMMA, COMMENTS, CREATED_TIME)",
             " VALUES (:client_, 10, :comment_, :time_)"},
            {{"client_", client}, {"comment_", QString(300, QChar('c'))}, {"time_", f.Clock}});
        TFormPayments window(f.Dm, f.Messages);
        window.show();
        QCOMPARE(window.Model()->index(0, TPaymentsTableModel::ColName).data().toString(),
                 surname.left(50));
        QCOMPARE(window.Model()->index(0, TPaymentsTableModel::ColComments).data().toString(),
                 QString(250, QChar('c')));
        QCOMPARE(window.Model()->index(0, TPaymentsTableModel::ColPaymentTime).data().toString(),
                 QStringLiteral("02.03.2026 10:15"));
    }

    // The payments list is opened first, and the payment is then saved through the main window's
    // action. The list must gain the row without being reopened: 1500 typed is 150000 kopecks,
    // shown as "1 500,00".
    void paymentSavedWhileTheListIsOpen()
    {
        TFrontDeskShell s;
        QVERIFY(s.Open());
        const int client = s.F.Client("Плательщица", TMoney());
        // Hands the global CurrentClient to the main window, so that the payment dialog opened
        // below works with it.
        s.FormMain->SetNewCurrentClient(CurrentClient);
        auto *payments = s.OpenList<TFormPayments>("ActionPaymentsList");
        QVERIFY(payments);
        QCOMPARE(payments->Model()->rowCount(), 0);

        TFormPayment *dialog = s.FormMain->FormPayment();
        // RunAction triggers the named action and runs the lambda while the payment dialog is
        // open.
        QVERIFY(s.RunAction("ActionPaymentNew", dialog, [&] {
            dialog->findChild<TMoneyEdit *>("editSumma")->setText("1500");
            TFrontDeskFixture::Click(dialog, "buttonSave");
        }));
        QCOMPARE(payments->Model()->rowCount(), 1);
        // The new payment is the last row; it carries the current client's id and the typed
        // amount.
        const TPayment &row = payments->Model()->Rows().constLast();
        QCOMPARE(row.ClientId, client);
        QCOMPARE(row.Summa, TMoney::FromKopecks(150000));
        QCOMPARE(Totals(payments), QStringLiteral("Записей: 1   Сумма: 1 500,00"));
    }

    // The journal is opened empty, then two items are bought through the service dialog. The
    // journal must show both sales after the purchase, and its filter group is checked on them.
    void salesJournalAfterPurchases()
    {
        TFrontDeskShell s;
        QVERIFY(s.Open());
        s.F.Rows->AddService("Бассейн", TMoney::FromKopecks(40000));
        s.F.Rows->AddService("Тренажёры", TMoney::FromKopecks(30000));
        // Without services: see TestSalesLists::salesJournal.
        s.F.Rows->AddPacket("Пакет Всё", TMoney::FromKopecks(50000), {});
        const int client = s.F.Client("Покупатель", TMoney::FromKopecks(200000));
        s.FormMain->SetNewCurrentClient(CurrentClient);
        auto *orders = s.OpenList<TFormOrders>("ActionOrdersList");
        QVERIFY(orders);
        QCOMPARE(orders->windowTitle(), QStringLiteral("Список счетов"));
        QVERIFY(EmptyTextShown(orders));

        TFormServiceSelect *select = s.FormMain->FormServiceSelect();
        QVERIFY(s.RunAction("ActionClientBuyService", select, [&] {
            auto *tree = select->findChild<TCheckTreeList *>("treeServices");
            QCOMPARE(TFrontDeskFixture::Column(tree, 1),
                     (QStringList{"Бассейн", "Тренажёры", "Пакет Всё"}));
            // Rows 0 and 2 are Бассейн and Пакет Всё; Тренажёры is left unticked, so the journal
            // must not list it.
            TFrontDeskFixture::Toggle(tree, tree->topLevelItem(0));
            TFrontDeskFixture::Toggle(tree, tree->topLevelItem(2));
            TFrontDeskFixture::Click(select, "buttonSelect");
        }));
        // The deposit falls by both prices: 2 000,00 − 400,00 − 500,00 = 1 100,00.
        QCOMPARE(s.F.Rows->Deposit(client), TMoney::FromKopecks(200000 - 40000 - 50000));

        // Refreshed after the purchase: the service and the packet.
        TSalesTableModel *model = orders->Model();
        QAbstractItemModelTester tester(model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        // One journal row per bought item, in buying order, each with its kind, price, client
        // number, full client name and the fixture clock's time.
        QCOMPARE(Column(model, TSalesTableModel::ColItemName),
                 (QStringList{"Бассейн", "Пакет Всё"}));
        QCOMPARE(Column(model, TSalesTableModel::ColKind), (QStringList{"Услуга", "Пакет услуг"}));
        QCOMPARE(Column(model, TSalesTableModel::ColPrice), (QStringList{"400,00", "500,00"}));
        QCOMPARE(Column(model, TSalesTableModel::ColClientId),
                 (QStringList{QString::number(client), QString::number(client)}));
        QCOMPARE(Column(model, TSalesTableModel::ColName),
                 (QStringList{"Покупатель Анна Павловна", "Покупатель Анна Павловна"}));
        QCOMPARE(Column(model, TSalesTableModel::ColSaleTime),
                 (QStringList{"02.03.2026 10:15", "02.03.2026 10:15"}));
        // The sum adds the two prices, 400,00 + 500,00 = 900,00.
        QCOMPARE(Totals(orders), QStringLiteral("Записей: 2   Сумма: 900,00"));

        // The filter group: item name, client name, client number, period.
        TGuiInput::Retype(Child<QLineEdit>(orders, "editItemName"), "пакет");
        QTest::mouseClick(Child<QPushButton>(orders, "buttonFilter"), Qt::LeftButton);
        QCOMPARE(Column(model, TSalesTableModel::ColItemName), QStringList{"Пакет Всё"});
        QCOMPARE(Totals(orders), QStringLiteral("Записей: 1   Сумма: 500,00"));
        // Only items that were sold appear, so the unsold Тренажёры gives the empty placeholder.
        TGuiInput::Retype(Child<QLineEdit>(orders, "editItemName"), "тренаж");
        QTest::mouseClick(Child<QPushButton>(orders, "buttonFilter"), Qt::LeftButton);
        QVERIFY(EmptyTextShown(orders));
        QTest::mouseClick(Child<QPushButton>(orders, "buttonAll"), Qt::LeftButton);
        QVERIFY(Child<QLineEdit>(orders, "editItemName")->text().isEmpty());
        // Upper-case name, client number and a one-day period of 2 March all hold for both sales,
        // which were made at 10:15 that day.
        TGuiInput::Retype(Child<QLineEdit>(orders, "editClientName"), "ПОКУПАТЕЛЬ");
        Child<QSpinBox>(orders, "spinClientId")->setValue(client);
        Child<TDateBox>(orders, "dateFrom")->SetValue(QDate(2026, 3, 2));
        Child<TDateBox>(orders, "dateTo")->SetValue(QDate(2026, 3, 2));
        QTest::mouseClick(Child<QPushButton>(orders, "buttonFilter"), Qt::LeftButton);
        QCOMPARE(model->rowCount(), 2);
        // A start of 3 March with no end lies after both sales, so nothing is left and the totals
        // fall to zero.
        Child<TDateBox>(orders, "dateFrom")->SetValue(QDate(2026, 3, 3));
        Child<TDateBox>(orders, "dateTo")->Clear();
        QTest::mouseClick(Child<QPushButton>(orders, "buttonFilter"), Qt::LeftButton);
        QCOMPARE(model->rowCount(), 0);
        QCOMPARE(Totals(orders), QStringLiteral("Записей: 0   Сумма: 0,00"));
        // None of these steps may have raised an error or a warning.
        QCOMPARE(s.F.Messages.Count("error") + s.F.Messages.Count("warning"), 0);
    }
};

TARVELION_TEST_MAIN(TestFormJournals)
#include "TestFormJournals.moc"
