/*
 * Drives the client services, payments and visits windows against a fixture database and checks
 * what their trees show. Each test seeds rows through the fixture's row helpers and data module.
 * It then runs a form with TGuiInput::RunModal: the first callback calls Execute, the second
 * inspects and clicks the form while it is shown, and the last argument receives Execute's result.
 * The tests rely on f.Client leaving the new client in CurrentClient, which every Execute here
 * reads.
 */
#include "TFormClientPayments.h"
#include "TFormClientServices.h"
#include "TFormClientVisits.h"
#include "TFrontDeskFixture.h"
#include "TTestMain.h"

#include <QCheckBox>
#include <QLineEdit>

// The three read-only account windows on a real database: what a client bought, paid and
// visited.
class TestFormClientAccounts : public QObject
{
    Q_OBJECT

private:
    // Looks the list up by object name, so renaming the widget in a form makes this return null.
    static QTreeWidget *Tree(QDialog *AForm) { return AForm->findChild<QTreeWidget *>("treeList"); }

    // Collects every column's text of one item, hidden columns included, so a comparison covers
    // the whole row in column order.
    static QStringList Row(const QTreeWidgetItem *AItem)
    {
        QStringList cells;
        for (int i = 0; i < AItem->columnCount(); ++i)
            cells << AItem->text(i);
        return cells;
    }

private slots:
    // Checks the default filter of unfinished purchases, the start shown for a purchase, the
    // client's counts under a packet, and that the filter box toggles and is set again on each
    // opening.
    void servicesWindowWithAndWithoutFinished()
    {
        TFrontDeskFixture f;
        QVERIFY2(f.Open(), qPrintable(f.Db.Error()));
        // No periods: the database ends a purchase with a period by itself, by its own clock.
        const int aerobics = f.Rows->AddService("Аэробика", TMoney::FromKopecks(60000), 3);
        const int pool = f.Rows->AddService("Бассейн", TMoney::FromKopecks(40000));
        const int sauna = f.Rows->AddService("Сауна", TMoney::FromKopecks(15000));
        // Gives the pool a catalogue start that differs from its purchase start, so the row check
        // below can tell the two apart.
        f.Dm.Sql().Exec({"UPDATE SERVICES SET START_DATE = '2026-01-10' WHERE ID = :id_"},
                        {{"id_", pool}});
        const int packet
            = f.Rows->AddPacket("Пакет", TMoney::FromKopecks(50000), {aerobics, sauna});
        const int client = f.Client("Клиентка", TMoney::FromKopecks(100000));
        // Three uses bought and three taken: this purchase is finished, so only the unfiltered
        // list shows it.
        const int usedUp = f.Rows->AddEntitlement(client, aerobics, 3, 3);
        // A count of 0 is unlimited, here with seven uses taken; it stays unfinished however many
        // are used.
        const int unlimited = f.Rows->AddEntitlement(client, pool, 0, 7);
        // The pool was bought to start on 15 February; its catalogue start is 10 January.
        f.Dm.Sql().Exec(
            {"UPDATE CLIENT_SERVICE SET START_TIME = '2026-02-15 09:30' WHERE ID = :id_"},
            {{"id_", unlimited}});
        TPacket bought = f.Dm.GetPacketById(packet);
        // Buying the packet gives the client rows for its aerobics and sauna, with link ids of
        // their own that the loop below looks up.
        QCOMPARE(f.Dm.BuyPacket(&bought, f.Clock, QString()), 1);
        // One check-in with the aerobics the packet gave.
        TService packetAerobics;
        // Keeps the last aerobics the list returns; with the flag set, that is expected to be the
        // packet's aerobics, whose link id the packet's child row shows.
        for (const TService &service : f.Dm.GetClientServiceList(client, true))
            if (service.Id == aerobics)
                packetAerobics = service;
        // A zero link id would mean no client row was found for the aerobics.
        QVERIFY(packetAerobics.ClientLinkId > 0);
        // Taking one of its three uses is what makes the packet's child row read 3 and 1.
        QVERIFY(f.Dm.StartVisit(&CurrentClient, {packetAerobics}, {}));

        TFormClientServices form(f.Dm, f.Messages);
        // Starts true so that the check after the run proves Close made Execute return false.
        bool result = true;
        QVERIFY(TGuiInput::RunModal(
            &form, [&] { return form.Execute(&CurrentClient); },
            [&] {
                QCOMPARE(form.windowTitle(), QStringLiteral("Оплаченные услуги"));
                QCOMPARE(form.findChild<QLineEdit *>("editClient")->text(),
                         QStringLiteral("Клиентка Анна Павловна"));
                // The trailing space in the caption is part of the expected text.
                auto *box = form.findChild<QCheckBox *>("checkActiveOnly");
                QCOMPARE(box->text(), QStringLiteral("Показывать только незавершенные "));
                QVERIFY(box->isChecked());
                QTreeWidget *tree = Tree(&form);
                // Columns 8 and 9 hold the link id and the row kind (1 service, 2 packet, 0 under
                // a packet); Row still reads them though they are hidden.
                QVERIFY(tree->isColumnHidden(8));
                QVERIFY(tree->isColumnHidden(9));
                // Only what can still be used: the used-up aerobics is hidden.
                QCOMPARE(TFrontDeskFixture::Column(tree, 1),
                         (QStringList{"Аэробика", "Бассейн", "Сауна", "Пакет"}));
                // "Начало" is the day the purchase started, not the catalogue's date.
                QCOMPARE(Row(tree->topLevelItem(1)),
                         (QStringList{"", "Бассейн", "400,00", "0", "7", "-", "15.02.2026", "",
                                      QString::number(unlimited), "1", ""}));
                // Row 3 is the packet: no counts of its own, kind 2, its 50000 kopecks shown as
                // 500,00, and its start taken from the fixture clock at purchase.
                QCOMPARE(Row(tree->topLevelItem(3)),
                         (QStringList{"", "Пакет", "500,00", "", "", "-", "02.03.2026", "",
                                      QString::number(packet), "2", ""}));
                // One child per service the packet lists.
                QCOMPARE(tree->topLevelItem(3)->childCount(), 2);
                // Under a packet: the client's counts (the catalogue's 3 uses the packet gave,
                // used once), not the catalogue's 3 and 4.
                QCOMPARE(Row(tree->topLevelItem(3)->child(0)),
                         (QStringList{"", "Аэробика", "600,00", "3", "1", "-", "02.03.2026", "",
                                      QString::number(packetAerobics.ClientLinkId), "0", ""}));
                // Row 0 is the aerobics the packet gave, listed on its own as well: three uses,
                // one taken; the sauna at the top level likewise comes only from the packet.
                QCOMPARE(Row(tree->topLevelItem(0)).mid(3, 2), (QStringList{"3", "1"}));
                // The message lists the column widths when some column is too narrow for its text.
                QVERIFY2(TFrontDeskFixture::ColumnsFit(tree),
                         qPrintable(TFrontDeskFixture::ColumnWidths(tree)));

                // Unticked, the box shows everything at once.
                QTest::mouseClick(box, Qt::LeftButton);
                QVERIFY(!box->isChecked());
                QCOMPARE(TFrontDeskFixture::Column(tree, 1),
                         (QStringList{"Аэробика", "Аэробика", "Бассейн", "Сауна", "Пакет"}));
                // The two aerobics rows come in no fixed order, so the used-up one is found by its
                // link id in column 8.
                QStringList usedUpRow;
                for (int i = 0; i < 2; ++i)
                    if (tree->topLevelItem(i)->text(8) == QString::number(usedUp))
                        usedUpRow = Row(tree->topLevelItem(i)).mid(2, 3);
                // 60000 kopecks shown as 600,00, three uses bought, all three taken.
                QCOMPARE(usedUpRow, (QStringList{"600,00", "3", "3"}));

                // Ticking the box again brings back the four-row filtered list.
                QTest::mouseClick(box, Qt::LeftButton);
                QCOMPARE(tree->topLevelItemCount(), 4);
                TFrontDeskFixture::Click(&form, "buttonClose");
            },
            &result));
        // Close ends the dialog with a false result.
        QVERIFY(!result);

        // The next opening ticks the box again.
        QVERIFY(TGuiInput::RunModal(
            &form, [&] { return form.Execute(&CurrentClient); },
            [&] {
                // The same form object is reused, so the tick is restored by Execute, not by
                // construction.
                QVERIFY(form.findChild<QCheckBox *>("checkActiveOnly")->isChecked());
                QCOMPARE(Tree(&form)->topLevelItemCount(), 4);
            },
            &result));
        // None of the windows above may have produced a message.
        QVERIFY(f.Messages.Messages().isEmpty());
    }

    // A payment of another client is stored first and must not appear; the client's two payments,
    // an hour apart, show in the order made, a refund as a negative amount.
    void paymentsWindowListsTheClientsPaymentsOldestFirst()
    {
        TFrontDeskFixture f;
        QVERIFY(f.Open());
        const int other = f.Client("Другой", TMoney());
        TPayment payment;
        payment.ClientId = other;
        payment.Summa = TMoney::FromKopecks(99900);
        // AddPayment returns the new id, positive on success.
        QVERIFY(f.Dm.AddPayment(&payment) > 0);
        const int client = f.Client("Платящая", TMoney());
        QList<int> ids;
        // The payment object is reused; each pass overwrites the client, the sum and the comment.
        for (const auto &[summa, comment] :
             {std::pair{qint64(150000), "наличные"}, std::pair{qint64(-2050), "возврат"}}) {
            // Moving the clock an hour between payments gives them distinct times, which fixes
            // their order.
            f.Clock = f.Clock.addSecs(3600);
            payment.ClientId = client;
            payment.Summa = TMoney::FromKopecks(summa);
            payment.Comments = QString::fromUtf8(comment);
            // The ids are kept to match the first column of each row.
            ids << f.Dm.AddPayment(&payment);
        }

        TFormClientPayments form(f.Dm, f.Messages);
        QVERIFY(TGuiInput::RunModal(
            &form, [&] { return form.Execute(&CurrentClient); },
            [&] {
                QCOMPARE(form.windowTitle(), QStringLiteral("Платежи клиента"));
                QTreeWidget *tree = Tree(&form);
                QCOMPARE(tree->headerItem()->text(1), QStringLiteral("Время"));
                QCOMPARE(tree->topLevelItemCount(), 2);
                // 150000 kopecks prints as 1 500,00 with a space between thousands; the time
                // column here shows the date only.
                QCOMPARE(Row(tree->topLevelItem(0)),
                         (QStringList{QString::number(ids.at(0)), "02.03.2026", "1 500,00",
                                      "наличные"}));
                // -2050 kopecks prints as -20,50.
                QCOMPARE(
                    Row(tree->topLevelItem(1)),
                    (QStringList{QString::number(ids.at(1)), "02.03.2026", "-20,50", "возврат"}));
            }));
    }

    // Two visits: a closed one with two services and a comment, and an open one whose exit cell
    // stays empty.
    void visitsWindowShowsServicesAndOpenExitEmpty()
    {
        TFrontDeskFixture f;
        QVERIFY(f.Open());
        const int gym = f.Rows->AddService("Тренажеры", TMoney::FromKopecks(30000));
        const int pool = f.Rows->AddService("Бассейн", TMoney::FromKopecks(40000));
        f.Client("Посетитель", TMoney());
        const QDateTime firstIn = f.Clock;
        QVERIFY(f.Dm.StartVisit(&CurrentClient, {f.Rows->Service(gym), f.Rows->Service(pool)}, {}));
        // 5400 seconds is an hour and a half, so an entry at 10:15 gives an exit at 11:45.
        const QDateTime firstOut = firstIn.addSecs(5400);
        f.Clock = firstOut;
        QVERIFY(f.Dm.StopVisit(&CurrentClient, QStringLiteral("забыл полотенце"), firstOut));
        // The second visit starts at 18:00:05; the list shows minutes only, so it reads 18:00.
        f.Clock = QDateTime(QDate(2026, 3, 4), QTime(18, 0, 5));
        QVERIFY(f.Dm.StartVisit(&CurrentClient, {f.Rows->Service(pool)}, {}));
        // Taken from the data module so the rows can be matched to ids in the order it returns
        // them, oldest first.
        const TVisitList visits = f.Dm.GetClientVisitList(CurrentClient.Id);
        QCOMPARE(visits.size(), 2);

        TFormClientVisits form(f.Dm, f.Messages);
        bool result = true;
        QVERIFY(TGuiInput::RunModal(
            &form, [&] { return form.Execute(&CurrentClient); },
            [&] {
                QCOMPARE(form.windowTitle(), QStringLiteral("Визиты посетителя"));
                QTreeWidget *tree = Tree(&form);
                QCOMPARE(tree->topLevelItemCount(), 2);
                QCOMPARE(tree->headerItem()->text(4), QStringLiteral("Комментарий"));
                // A visit's services are joined with a comma and a space, in the order they were
                // passed to StartVisit.
                QCOMPARE(
                    Row(tree->topLevelItem(0)),
                    (QStringList{QString::number(visits.at(0).Id), "02.03.2026 10:15",
                                 "02.03.2026 11:45", "Тренажеры, Бассейн", "забыл полотенце"}));
                QCOMPARE(Row(tree->topLevelItem(1)),
                         (QStringList{QString::number(visits.at(1).Id), "04.03.2026 18:00", "",
                                      "Бассейн", ""}));
                // The times are shown whole.
                for (const int column : {1, 2})
                    QVERIFY(tree->columnWidth(column)
                            >= TFrontDeskFixture::ContentWidth(tree, column));
                // "Выбрать" chooses nothing: it closes the window.
                TFrontDeskFixture::Click(&form, "buttonSelect");
                QVERIFY(!form.isVisible());
            },
            &result));
        // Select ends the dialog with a false result, as Close does.
        QVERIFY(!result);
    }

    // A default client or a null pointer makes Execute refuse before any window appears, so
    // RunModal returns false and the callback is empty.
    void noClientOpensNoWindow()
    {
        TFrontDeskFixture f;
        QVERIFY(f.Open());
        // A default-constructed client carries no id of a stored client.
        TClient nobody;
        TFormClientServices services(f.Dm, f.Messages);
        TFormClientPayments payments(f.Dm, f.Messages);
        TFormClientVisits visits(f.Dm, f.Messages);
        QVERIFY(!TGuiInput::RunModal(
            &services, [&] { return services.Execute(&nobody); }, [] {}));
        QVERIFY(!TGuiInput::RunModal(
            &payments, [&] { return payments.Execute(nullptr); }, [] {}));
        QVERIFY(!TGuiInput::RunModal(
            &visits, [&] { return visits.Execute(&nobody); }, [] {}));
    }
};

// Expands to the program's main, which runs this class's test slots.
TARVELION_TEST_MAIN(TestFormClientAccounts)
#include "TestFormClientAccounts.moc"
