/*
 * Checks how the program shows dates, date-times and money, and that its calendar and Qt file
 * dialog come out in Russian, after the default locale is first forced to C and then replaced by
 * TDisplayFormat::SetProgramLocale. The rows of datesAndMoney_data are formatted when the data
 * function runs, which is after initTestCase, so each of them sees the program's locale. The last
 * pair of tests builds each data-entry window on a fresh TDModule and a TMessageRecorder. It
 * compares the accessible names of chosen inputs with their labels, then checks that no line edit,
 * plain text edit, spin box or combo box of the window has an empty accessible name.
 */
#include "TClientsTableModel.h"
#include "TDModule.h"
#include "TDisplayFormat.h"
#include "TFileDialogs.h"
#include "TFormClient.h"
#include "TFormClientOut.h"
#include "TFormClientServices.h"
#include "TFormPayment.h"
#include "TFormServiceSelect.h"
#include "TFormServices.h"
#include "TMessageRecorder.h"
#include "TMoneyEdit.h"
#include "TPaymentsTableModel.h"
#include "TTestMain.h"

#include <QAbstractItemModel>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableView>
#include <QToolButton>

#include <memory>

// The formats the operator reads, on a system whose own locale is C (the test runs with
// LC_ALL=C): the program sets Russian at its start, so dates, money and the calendar are the
// same everywhere. And every input of the windows is named by its label.
class TestDisplayFormat : public QObject
{
    Q_OBJECT

private slots:
    // Order matters: the C default is set and checked first, so every later row proves that
    // SetProgramLocale replaced it rather than finding Russian already in place.
    void initTestCase()
    {
        QLocale::setDefault(QLocale::c());
        // In the C locale a number has no group separator and a dot as its decimal sign, so 1000.5
        // comes out as written.
        QCOMPARE(QLocale().toString(1000.5), QStringLiteral("1000.5"));
        TDisplayFormat::SetProgramLocale();
    }

    // Amounts are built from kopecks: 249950 kopecks are 2499.50 and must read "2 499,50", with a
    // blank between the thousands and a comma before the kopecks.
    void datesAndMoney_data()
    {
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("expected");
        // One moment, 10 December 2026 at 18:42:05, feeds every date row; of them only the clients
        // list's last-visit text keeps the seconds.
        const QDateTime evening(QDate(2026, 12, 10), QTime(18, 42, 5));
        QTest::newRow("date") << TDisplayFormat::Date(evening.date()) << "10.12.2026";
        QTest::newRow("date and time") << TDisplayFormat::DateTime(evening) << "10.12.2026 18:42";
        QTest::newRow("no date") << TDisplayFormat::Date(QDate()) << "";
        QTest::newRow("clients list, last visit")
            << TClientsTableModel::LastEntryText(evening) << "10.12.2026 18:42:05";
        // The rows formatted through QLocale() itself check that SetProgramLocale changed the
        // default locale, not only the program's own formatting helpers.
        QTest::newRow("system short date")
            << QLocale().toString(evening.date(), QLocale::ShortFormat) << "10.12.2026";
        QTest::newRow("money") << TDisplayFormat::Money(TMoney::FromKopecks(249950)) << "2 499,50";
        TPayment payment;
        payment.Summa = TMoney::FromKopecks(249950);
        // A one-row payments model: the Summa cell's display text must follow the same money
        // format, so a grid cannot show amounts in another way.
        TPaymentsTableModel payments;
        payments.SetRows({payment});
        QTest::newRow("money in a grid cell")
            << payments.index(0, TPaymentsTableModel::ColSumma).data().toString() << "2 499,50";
        QTest::newRow("services list, price")
            << TFormServices::PriceText(TMoney::FromKopecks(249950)) << "2 499,50";
        // -123456700 kopecks are -1234567.00: the minus stays in front and both thousands groups
        // get a separator.
        QTest::newRow("negative money")
            << TDisplayFormat::Money(TMoney::FromKopecks(-123456700)) << "-1 234 567,00";
        QTest::newRow("clients list, balance")
            << TClientsTableModel::SummaText(TMoney::FromKopecks(100050)) << "1 000,50";
        QTest::newRow("system number") << QLocale().toString(1000.5, 'f', 2) << "1 000,50";
    }

    // Each data row is one formatted text and its expected spelling.
    void datesAndMoney()
    {
        QFETCH(QString, shown);
        QFETCH(QString, expected);
        // The locale's group separator is a no-break space; shown as a blank here.
        QCOMPARE(shown.replace(QChar(0x00A0), QChar(' ')), expected);
    }

    void moneyFieldShowsTheMoneyFormat()
    {
        // SetValue and Value must round-trip exactly: 249950 kopecks go in, the formatted text is
        // shown and the same 249950 kopecks are read back.
        TMoneyEdit edit;
        edit.SetValue(TMoney::FromKopecks(249950));
        QCOMPARE(edit.text(), QStringLiteral("2 499,50"));
        QCOMPARE(edit.Value(), TMoney::FromKopecks(249950));
    }

    void calendarIsRussian()
    {
        // A QDateEdit with a popup owns a QCalendarWidget, which is checked without being shown.
        QDateEdit edit;
        edit.setCalendarPopup(true);
        edit.setDate(QDate(2026, 12, 10));
        QCalendarWidget *calendar = edit.calendarWidget();
        QCOMPARE(calendar->locale().language(), QLocale::Russian);
        QCOMPARE(calendar->firstDayOfWeek(), Qt::Monday);
        // Both child names looked up here are Qt's own names for the calendar's day grid and its
        // month button.
        auto *view = calendar->findChild<QTableView *>(QStringLiteral("qt_calendar_calendarview"));
        QVERIFY(view);
        // The header row of the days; the week-number column, when shown, has no text there.
        QStringList days;
        for (int column = 0; column < view->model()->columnCount(); ++column) {
            // Lower-cased, so the check does not rest on how the locale capitalises the short day
            // names.
            const QString day = view->model()->index(0, column).data().toString().toLower();
            if (!day.isEmpty())
                days << day;
        }
        // With Monday first, the seven short names run from Monday to Sunday.
        QCOMPARE(days, (QStringList{"пн", "вт", "ср", "чт", "пт", "сб", "вс"}));
        auto *month = calendar->findChild<QToolButton *>(QStringLiteral("qt_calendar_monthbutton"));
        QVERIFY(month);
        QCOMPARE(month->text().toLower(), QStringLiteral("декабрь"));
    }

    // In a hint that wraps, an amount is held together by non-breaking spaces.
    void moneyInRunningTextKeepsTogether()
    {
        // 180000 kopecks are 1800.00; unlike the rows above, the no-break space is compared as it
        // is, with no replacement.
        QCOMPARE(TDisplayFormat::MoneyInText(TMoney::FromKopecks(180000)),
                 QStringLiteral("1\u00A0800,00"));
        QCOMPARE(TDisplayFormat::MoneyInText(TMoney::FromKopecks(-123456700)),
                 QStringLiteral("-1\u00A0234\u00A0567,00"));
    }

    // The photo's file dialog speaks Russian as the PDF dialog does: Qt's own dialog in the
    // program's language, in the list view only (the detail view's dates follow the system).
    void fileDialogsSpeakRussian()
    {
        // The dialog comes back as a std::unique_ptr, so the test owns and deletes it; it is never
        // shown.
        const std::unique_ptr<QFileDialog> dialog = TFileDialogs::MakeOpenDialog(
            nullptr, QStringLiteral("Фото клиента"), QStringLiteral("Изображения (*.jpg *.png)"));
        QVERIFY(dialog->testOption(QFileDialog::DontUseNativeDialog));
        QCOMPARE(dialog->locale().language(), QLocale::Russian);
        QCOMPARE(dialog->viewMode(), QFileDialog::List);
        // detailModeButton is the Qt dialog's own switch to the detail view; while it is hidden
        // the operator cannot leave the list view.
        auto *detail = dialog->findChild<QToolButton *>(QStringLiteral("detailModeButton"));
        QVERIFY(detail);
        QVERIFY(detail->isHidden());
        QCOMPARE(dialog->labelText(QFileDialog::Accept), QStringLiteral("Открыть"));
        QCOMPARE(dialog->labelText(QFileDialog::Reject), QStringLiteral("Отмена"));
        QCOMPARE(dialog->labelText(QFileDialog::LookIn), QStringLiteral("Папка:"));
        // ExistingFile: a single file that already exists is all that can be chosen.
        QCOMPARE(dialog->fileMode(), QFileDialog::ExistingFile);
    }

    void inputsAreNamedByTheirLabels_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QStringList>("names"); // "objectName=accessible name"
        // Each row names its window class as text; the test function maps that text to a
        // constructor.
        QTest::newRow("payment") << "TFormPayment"
                                 << QStringList{"editClient=Клиент:", "editSumma=Сумма:",
                                                "memoComment=Комментарий:"};
        QTest::newRow("purchase") << "TFormServiceSelect"
                                  << QStringList{"editClient=Клиент:",
                                                 "editSumma=Сумма:",
                                                 "editTotal=Выбрано услуг на сумму:",
                                                 "dateStart=Дата начала:",
                                                 "timeStart=Время начала:",
                                                 "memoComment=Комментарий:"};
        QTest::newRow("check-out")
            << "TFormClientOut"
            << QStringList{"editClient=Клиент:", "timeExit=Время выхода:", "dateExit=Дата выхода:",
                           "memoComment=Комментарий:"};
        QTest::newRow("paid services")
            << "TFormClientServices" << QStringList{"editClient=Клиент:"};
        QTest::newRow("client editor")
            << "TFormClient"
            << QStringList{
                   "editLastName=Фамилия:", "editPhone=Телефон:", "memoComments=Комментарий:"};
    }

    void inputsAreNamedByTheirLabels()
    {
        QFETCH(QString, window);
        QFETCH(QStringList, names);
        TDModule dm;
        TMessageRecorder messages;
        std::unique_ptr<QWidget> form;
        // Any text not matched falls through to TFormClient, the client editor.
        if (window == "TFormPayment")
            form = std::make_unique<TFormPayment>(dm, messages);
        else if (window == "TFormServiceSelect")
            form = std::make_unique<TFormServiceSelect>(dm, messages);
        else if (window == "TFormClientOut")
            form = std::make_unique<TFormClientOut>(dm, messages);
        else if (window == "TFormClientServices")
            form = std::make_unique<TFormClientServices>(dm, messages);
        else
            form = std::make_unique<TFormClient>(dm, messages);
        for (const QString &pair : names) {
            // section splits at the first '=' only: the object name before it, the whole rest as
            // the expected accessible name.
            const QString object = pair.section('=', 0, 0);
            auto *field = form->findChild<QWidget *>(object);
            // The object name is the failure message, so a missing or renamed input is named in
            // the report.
            QVERIFY2(field, qPrintable(object));
            QCOMPARE(field->accessibleName(), pair.section('=', 1));
        }
        // No input of the window is left without a name.
        for (QWidget *field : form->findChildren<QWidget *>()) {
            // Children named qt_... are Qt's inner widgets, such as the line edit inside a spin
            // box or date edit, which carry no label of their own.
            if (field->objectName().startsWith(QStringLiteral("qt_")))
                continue;
            // QAbstractSpinBox covers QDateEdit and QTimeEdit as well; buttons, labels and other
            // widgets are not checked.
            if (qobject_cast<QLineEdit *>(field) || qobject_cast<QPlainTextEdit *>(field)
                || qobject_cast<QAbstractSpinBox *>(field) || qobject_cast<QComboBox *>(field))
                QVERIFY2(!field->accessibleName().isEmpty(), qPrintable(field->objectName()));
        }
    }
};

TARVELION_TEST_MAIN(TestDisplayFormat)
#include "TestDisplayFormat.moc"
