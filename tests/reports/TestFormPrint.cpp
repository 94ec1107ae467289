// ctest-label: slow
#include "TCardChecks.h"
#include "TCardReport.h"
#include "TDModule.h"
#include "TDisplayFormat.h"
#include "TFitChecks.h"
#include "TFormPrint.h"
#include "TMessageRecorder.h"
#include "TTestDatabase.h"
#include "TTestMain.h"

#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QLocale>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>

#include <memory>
#include <sys/stat.h>

using namespace TCardChecks;

// The pass card window on a real database: what a scanner and a PDF reader find on the card,
// the template's variables, and a missing or broken template.
class TestFormPrint : public QObject
{
    Q_OBJECT

private:
    // Fixed moment returned by the window's clock once Open installs it, so every card carries the
    // same date and the tests can expect "05.03.2026".
    static QDateTime Now() { return QDateTime(QDate(2026, 3, 5), QTime(9, 30)); }

    // Members are built in declaration order and destroyed in reverse, so Form goes before Dm and
    // Db, and the destructor body restores the old folder before WorkFolder deletes the temporary
    // directory the process is standing in.
    struct TFixture
    {
        TTestDatabase Db;
        TDModule Dm;
        TMessageRecorder Messages;
        QTemporaryDir WorkFolder;
        // Captured when the fixture is built, before Open moves into WorkFolder, so the destructor
        // can return to it.
        QString OldFolder = QDir::currentPath();
        // Created only in Open, after the clock and working folder are set, so the window starts
        // in the same conditions as every test.
        std::unique_ptr<TFormPrint> Form;

        ~TFixture() { QDir::setCurrent(OldFolder); }

        // A database, the shipped template in the working folder, the window.
        bool Open()
        {
            // Any failure here makes Open return false, and every test stops on QVERIFY(f.Open())
            // rather than running without a database or folder.
            if (!Db.Open(Dm) || !WorkFolder.isValid())
                return false;
            // The card date comes from this clock and not from the system time.
            Dm.SetClock([] { return Now(); });
            // The template is looked up in the working folder: templateFaults removes
            // client_card.fr3 here and the next card then fails with a "не найден" warning.
            QDir::setCurrent(WorkFolder.path());
            Form = std::make_unique<TFormPrint>(Dm, Messages);
            // A template that could not be read comes back empty, WriteTemplate refuses empty
            // text, and so a missing source template fails Open instead of leaving the window with
            // no template.
            return WriteTemplate(ShippedTemplate());
        }
        static QByteArray ShippedTemplate()
        {
            // The shipped template is read from the source tree named by TARVELION_SOURCE_DIR; if
            // that variable is unset, the path becomes "/src/reports/client_card.fr3".
            QFile file(qEnvironmentVariable("TARVELION_SOURCE_DIR")
                       + QStringLiteral("/src/reports/client_card.fr3"));
            // An unreadable file gives an empty array, which WriteTemplate then rejects.
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        }
        bool WriteTemplate(const QByteArray &AText) const
        {
            QFile file(WorkFolder.filePath(QStringLiteral("client_card.fr3")));
            // Empty text is refused, and a short write counts as failure; tests call this again
            // after Open to overwrite the shipped template with their own.
            return !AText.isEmpty() && file.open(QIODevice::WriteOnly)
                   && file.write(AText) == AText.size();
        }
        // A client with the given number, stored and read back as the program reads it.
        TClient AddClient(int AId, const QString &ALast, const QString &AFirst,
                          const QString &AMiddle)
        {
            // The row is inserted with an explicit ID, active and not deleted, so a test can
            // choose the number that ends up in the barcode.
            Dm.Sql().Exec(
                {"INSERT INTO CLIENTS (ID, LAST_NAME, FIRST_NAME, MIDDLE_NAME, ",
                 "IS_ACTIVE, IS_DELETED) VALUES (:id_, :last_, :first_, :middle_, 1, 0)"},
                {{"id_", AId}, {"last_", ALast}, {"first_", AFirst}, {"middle_", AMiddle}});
            // Reading the client back through Dm makes the test use the same fields the program
            // would load, not the values passed in.
            return Dm.GetClientById(AId);
        }
        // Saves the shown cards to card.pdf in the work folder and returns its path even when
        // saving failed, so callers check Messages themselves.
        QString SavePdf() const
        {
            const QString fileName = WorkFolder.filePath(QStringLiteral("card.pdf"));
            // The file-name query stands in for the save dialog and always answers with the fixed
            // path, so clicking the button opens no dialog.
            Form->SetFileNameQuery([fileName](QWidget *, const QString &) { return fileName; });
            Form->findChild<QPushButton *>(QStringLiteral("buttonSavePdf"))->click();
            return fileName;
        }
    };

private slots:
    void initTestCase();

    void windowLooks();
    // Each _data slot runs before its test, and QtTest runs the test once per row, fetching the
    // columns with QFETCH.
    void barcodeScans_data();
    void barcodeScans();
    void pdfHoldsNameAndDate_data();
    void pdfHoldsNameAndDate();
    void templateVariables_data();
    void templateVariables();
    void secondCardReplacesFirst();
    void templateFaults_data();
    void templateFaults();
    void batchOfCards();
    void printButton_data();
    void printButton();
    void saveDialogSpeaksRussian();
    void savedPdfIsKeptPrivate_data();
    void savedPdfIsKeptPrivate();
    void longNamesFitTheirBox_data();
    void longNamesFitTheirBox();
};

void TestFormPrint::initTestCase()
{
    QString error;
    // Checked once for the whole run: if no pristine database is available, the error text
    // explains why before any test builds a fixture.
    QVERIFY2(!TTestDatabase::PristinePath(&error).isEmpty(), qPrintable(error));
}

void TestFormPrint::windowLooks()
{
    TFixture f;
    QVERIFY(f.Open());
    QCOMPARE(f.Form->windowTitle(), QStringLiteral("Печать"));
    QVERIFY(f.Form->isWindow());
    QVERIFY(!f.Form->isModal());
    // An empty string from UnfitPart is the passing value.
    QCOMPARE(UnfitPart(f.Form.get()), QString());
    // The window is built hidden and only appears when a card is shown.
    QVERIFY(!f.Form->isVisible());

    f.Form->ShowCard(f.AddClient(42, QStringLiteral("Иванов"), QStringLiteral("Пётр"),
                                 QStringLiteral("Сергеевич")));
    QVERIFY(f.Form->isVisible());
    // The preview shows the card at its real size through a custom 1.0 zoom, not fitted to the
    // widget.
    QCOMPARE(f.Form->Preview()->zoomMode(), QPrintPreviewWidget::CustomZoom);
    QCOMPARE(f.Form->Preview()->zoomFactor(), 1.0);
    QCOMPARE(f.Form->Preview()->pageCount(), 1);
    // Closing only hides it until the next card.
    f.Form->close();
    QVERIFY(!f.Form->isVisible());
    // The second ShowCard reads the client back from the database and must make the window visible
    // again.
    f.Form->ShowCard(f.Dm.GetClientById(42));
    QVERIFY(f.Form->isVisible());
    // Opening, closing and reopening must leave no recorded message of any kind.
    QVERIFY(f.Messages.Messages().isEmpty());
}

void TestFormPrint::barcodeScans_data()
{
    QTest::addColumn<int>("id");
    // Ids of different lengths show that the code is not padded to a fixed width: "000" is
    // prefixed to the number as it is.
    QTest::newRow("7") << 7;
    QTest::newRow("42") << 42;
    QTest::newRow("123456") << 123456;
}

void TestFormPrint::barcodeScans()
{
    QFETCH(int, id);
    TFixture f;
    QVERIFY(f.Open());
    const TClient client
        = f.AddClient(id, QStringLiteral("Кузнецова"), QStringLiteral("Мария"), QString());
    QCOMPARE(client.Id, id);

    f.Form->ShowCard(client);

    QVERIFY(f.Messages.Messages().isEmpty());
    QCOMPARE(f.Form->Pages().PageCount(), 1);
    // Example: id 7 gives "0007", 42 gives "00042" and 123456 gives "000123456".
    const QString code = QStringLiteral("000") + QString::number(id);
    // The first prepared page is rendered to an image and must decode to exactly one barcode
    // carrying that code.
    QCOMPARE(DecodeBarcodes(RenderPage(f.Form->Pages(), 0)), QStringList{code});
    // The PDF's barcode scans the same, and its human-readable line is ours, not "(00)...".
    const QString pdf = f.SavePdf();
    const QList<QImage> pages = PdfPages(pdf);
    QCOMPARE(pages.size(), 1);
    QCOMPARE(DecodeBarcodes(pages.constFirst()), QStringList{code});
    const QString text = PdfText(pdf);
    QVERIFY2(text.contains(code), qPrintable(text));
    // The PDF text must show the code only in the card's own form, without a "(00)" group.
    QVERIFY(!text.contains(QStringLiteral("(00)")));
}

void TestFormPrint::pdfHoldsNameAndDate_data()
{
    QTest::addColumn<QString>("last");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("middle");
    QTest::addColumn<QString>("fio");

    // The expected name joins the non-empty parts with single spaces, so a missing middle name
    // leaves no trailing space.
    QTest::newRow("full name") << "Иванов"
                               << "Пётр"
                               << "Сергеевич"
                               << "Иванов Пётр Сергеевич";
    QTest::newRow("no middle name") << "Иванов"
                                    << "Пётр"
                                    << ""
                                    << "Иванов Пётр";
    // With every part empty, the name is empty too.
    QTest::newRow("no name at all") << ""
                                    << ""
                                    << ""
                                    << "";
    // Markup in a name is kept as literal text, not turned into formatting.
    QTest::newRow("markup is text") << "<b>Ли</b>"
                                    << "Ан"
                                    << ""
                                    << "<b>Ли</b> Ан";
}

void TestFormPrint::pdfHoldsNameAndDate()
{
    QFETCH(QString, last);
    QFETCH(QString, first);
    QFETCH(QString, middle);
    QFETCH(QString, fio);
    TFixture f;
    QVERIFY(f.Open());

    f.Form->ShowCard(f.AddClient(15, last, first, middle));

    QCOMPARE(f.Form->Card().Fio(), fio);
    // The date is taken from the fixed clock and printed as day.month.year.
    QCOMPARE(f.Form->Card().Date(), QStringLiteral("05.03.2026"));
    QCOMPARE(f.Form->Card().Title(), QString());
    QCOMPARE(f.Form->Card().ClientId(), 15);
    const QString pdf = f.SavePdf();
    QVERIFY(f.Messages.Messages().isEmpty());
    const QString text = PdfText(pdf);
    // Example: client 15 must show "00015" ("000" followed by 15) next to the captions and the
    // date.
    for (const QString &expected :
         {QStringLiteral("Карта клиента"), QStringLiteral("ФИО"), QStringLiteral("ID"),
          QStringLiteral("05.03.2026"), QStringLiteral("00015"), fio})
        QVERIFY2(text.contains(expected), qPrintable(expected + QStringLiteral(" in ") + text));
    QCOMPARE(PdfPageCount(pdf), 1);
}

void TestFormPrint::templateVariables_data()
{
    QTest::addColumn<QString>("content");
    QTest::addColumn<QString>("printed");

    // Each row puts one template expression into the Probe text and gives the exact string the
    // prepared object must hold.
    QTest::newRow("CODE") << "[CODE]"
                          << "22222222";
    QTest::newRow("TEXT") << "[TEXT]"
                          << "111111";
    // TITLE is known but empty for this card, so only the angle brackets around it are left.
    QTest::newRow("TITLE") << "<[TITLE]>"
                           << "<>";
    // An unknown variable is replaced by nothing, and the text around it stays.
    QTest::newRow("unknown") << "a[NOSUCH]b"
                             << "ab";
    // Names are matched case-sensitively: "[fio]" is not FIO and prints as empty.
    QTest::newRow("case counts") << "[fio]"
                                 << "";
    QTest::newRow("several") << "[FIO], [DATE]"
                             << "Орлов Ян, 05.03.2026";
    // For client 31 this variable gives "00031", the same "000" prefix the barcode uses.
    QTest::newRow("script variable") << "[bar_code]"
                                     << "00031";
}

void TestFormPrint::templateVariables()
{
    QFETCH(QString, content);
    QFETCH(QString, printed);
    TFixture f;
    QVERIFY(f.Open());
    // No "BarCode1" here: the other objects are still drawn.
    QVERIFY(f.WriteTemplate(
        QStringLiteral("<card-template><page>"
                       "<rectangle name=\"Frame\" left=\"0\" top=\"0\" width=\"99\" height=\"59\"/>"
                       "<text name=\"Probe\" left=\"5\" top=\"5\" width=\"80\" height=\"10\" "
                       "font=\"Arial\" size=\"10\">%1</text></page></card-template>")
            .arg(content.toHtmlEscaped())
            .toUtf8()));

    f.Form->ShowCard(f.AddClient(31, QStringLiteral("Орлов"), QStringLiteral("Ян"), QString()));

    QVERIFY(f.Messages.Messages().isEmpty());
    QCOMPARE(f.Form->Pages().Cards().size(), 1);
    const TPreparedCard &card = f.Form->Pages().Cards().constFirst();
    // The two objects are Frame and Probe in document order, so index 1 is the Probe text.
    QCOMPARE(card.Objects.size(), 2);
    QCOMPARE(card.Objects.at(1).Text, printed);
    // An empty result gives nothing to look for in the PDF, so only non-empty rows are saved and
    // searched.
    if (!printed.isEmpty()) {
        const QString text = PdfText(f.SavePdf());
        QVERIFY2(text.contains(printed), qPrintable(text));
    }
}

void TestFormPrint::secondCardReplacesFirst()
{
    TFixture f;
    QVERIFY(f.Open());
    f.Form->ShowCard(f.AddClient(11, QStringLiteral("Первов"), QStringLiteral("Олег"), QString()));
    f.Form->ShowCard(f.AddClient(12, QStringLiteral("Вторых"), QStringLiteral("Ирина"), QString()));

    // Showing another card replaces the first rather than adding a page, so one card and one
    // preview page remain.
    QCOMPARE(f.Form->Pages().Cards().size(), 1);
    QCOMPARE(f.Form->Preview()->pageCount(), 1);
    // The barcode on the page is the second client's ("000" followed by 12).
    QCOMPARE(DecodeBarcodes(RenderPage(f.Form->Pages(), 0)), QStringList{"00012"});
    const QString text = PdfText(f.SavePdf());
    QVERIFY(text.contains(QStringLiteral("Вторых Ирина")));
    QVERIFY(!text.contains(QStringLiteral("Первов")));
    QVERIFY(f.Messages.Messages().isEmpty());
}

void TestFormPrint::templateFaults_data()
{
    // A null array means no file is written at all, unlike the other rows whose text is written as
    // the template.
    QTest::addColumn<QByteArray>("text"); // null: no template file at all
    QTest::addColumn<QString>("warning");

    QTest::newRow("missing") << QByteArray() << "не найден";
    // Truncated XML must be reported as unreadable, like a wrong root element or an unknown object
    // kind.
    QTest::newRow("malformed") << QByteArray("<card-template><page><text name=\"A\"")
                               << "не прочитан";
    QTest::newRow("not a template") << QByteArray("<report/>") << "не прочитан";
    QTest::newRow("unknown object") << QByteArray("<card-template><page><circle/></page>"
                                                  "</card-template>")
                                    << "не прочитан";
}

void TestFormPrint::templateFaults()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, warning);
    TFixture f;
    QVERIFY(f.Open());
    // A good card first: a failed one must not leave it on show.
    f.Form->ShowCard(f.AddClient(5, QStringLiteral("Смирнов"), QStringLiteral("Иван"), QString()));
    // A good card is shown first so the test can see a failed ShowCard clear it.
    QCOMPARE(f.Form->Pages().Cards().size(), 1);
    // The window is hidden before the fault, so it must stay hidden if the failed ShowCard does
    // not show it again.
    f.Form->close();
    QFile::remove(f.WorkFolder.filePath(QStringLiteral("client_card.fr3")));
    if (!text.isNull())
        QVERIFY(f.WriteTemplate(text));

    f.Form->ShowCard(f.Dm.GetClientById(5));

    // Exactly one warning, and it names the template file and the kind of fault.
    QCOMPARE(f.Messages.Count(QStringLiteral("warning")), 1);
    // Taking the first text assumes the warning is the only recorded message; the previous card
    // added none.
    const QString shown = f.Messages.Texts().constFirst();
    QVERIFY2(shown.contains(QStringLiteral("client_card.fr3")), qPrintable(shown));
    QVERIFY2(shown.contains(warning), qPrintable(shown));
    // After a failed template the earlier cards are gone, the window stays hidden and saving is
    // disabled.
    QVERIFY(f.Form->Pages().IsEmpty());
    QVERIFY(!f.Form->isVisible());
    QVERIFY(!f.Form->findChild<QPushButton *>(QStringLiteral("buttonSavePdf"))->isEnabled());
}

void TestFormPrint::batchOfCards()
{
    TFixture f;
    QVERIFY(f.Open());
    TClientList clients;
    QStringList codes;
    // 25 clients with ids 1 to 25; each code is "000" followed by the id, as the card prints it.
    for (int id = 1; id <= 25; ++id) {
        clients << f.AddClient(id, QStringLiteral("Клиент%1").arg(id), QStringLiteral("Тест"),
                               QString());
        codes << QStringLiteral("000") + QString::number(id);
    }

    f.Form->ShowCards(clients);

    // Eight cards fit on a sheet, so 25 cards take 8 + 8 + 8 + 1 = 4 pages.
    QCOMPARE(f.Form->Pages().PageCount(), 4);
    QCOMPARE(f.Form->Preview()->pageCount(), 4);
    const QString pdf = f.SavePdf();
    QVERIFY(f.Messages.Messages().isEmpty());
    QCOMPARE(PdfPageCount(pdf), 4);
    const QList<QImage> pages = PdfPages(pdf);
    QCOMPARE(pages.size(), 4);
    for (int page = 0; page < 4; ++page) {
        // Example: page 1 holds ids 9 to 16; the expected list is sorted, so the decoded codes
        // must come back in that sorted order.
        QStringList expected = codes.mid(page * 8, 8);
        expected.sort();
        QCOMPARE(DecodeBarcodes(pages.at(page)), expected);
    }
    // The cards lie edge to edge, inside the sheet.
    const QRectF sheet(0, 0, 210, 297);
    // All eight places on a sheet must lie within the sheet.
    for (int card = 0; card < 8; ++card)
        QVERIFY(sheet.contains(f.Form->Pages().CardRect(card)));
    // Card 1 starts where card 0 ends and card 2 starts below card 0, so the cards lie in two
    // columns with no gap.
    QCOMPARE(f.Form->Pages().CardRect(1).left(), f.Form->Pages().CardRect(0).right());
    QCOMPARE(f.Form->Pages().CardRect(2).top(), f.Form->Pages().CardRect(0).bottom());
}

void TestFormPrint::printButton_data()
{
    QTest::addColumn<int>("clients");
    QTest::addColumn<bool>("confirm");
    // A negative count means the dialog was cancelled and no output file may appear.
    QTest::addColumn<int>("pages"); // -1: nothing printed

    QTest::newRow("one card") << 1 << true << 1;
    // Nine cards fill one sheet of eight and put one card on a second page.
    QTest::newRow("a sheet and a bit") << 9 << true << 2;
    QTest::newRow("dialog cancelled") << 1 << false << -1;
}

void TestFormPrint::printButton()
{
    QFETCH(int, clients);
    QFETCH(bool, confirm);
    QFETCH(int, pages);
    TFixture f;
    QVERIFY(f.Open());
    TClientList list;
    QStringList codes;
    for (int id = 1; id <= clients; ++id) {
        list << f.AddClient(id, QStringLiteral("Печатный"), QStringLiteral("Тест"), QString());
        codes << QStringLiteral("000") + QString::number(id);
    }
    f.Form->ShowCards(list);
    // The printer is a PDF file here; the window sets up its page as for any printer.
    const QString output = f.WorkFolder.filePath(QStringLiteral("printed.pdf"));
    int asked = 0;
    // The query replaces the print dialog: it counts the calls, sends the printer to a PDF file
    // and answers with the row's confirm value.
    f.Form->SetPrinterQuery([&](QWidget *, QPrinter &APrinter) {
        ++asked;
        APrinter.setOutputFormat(QPrinter::PdfFormat);
        APrinter.setOutputFileName(output);
        return confirm;
    });

    f.Form->findChild<QPushButton *>(QStringLiteral("buttonPrint"))->click();

    // The printer is asked for exactly once, whether or not the dialog is confirmed.
    QCOMPARE(asked, 1);
    QVERIFY(f.Messages.Messages().isEmpty());
    if (pages < 0) {
        // A cancelled dialog must produce no file at all.
        QVERIFY(!QFile::exists(output));
        return;
    }
    QCOMPARE(PdfPageCount(output), pages);
    QStringList printed;
    // Codes from every page are gathered and both lists sorted, so the check ignores which page
    // and place a card landed on.
    for (const QImage &page : PdfPages(output))
        printed << DecodeBarcodes(page);
    printed.sort();
    codes.sort();
    QCOMPARE(printed, codes);
}

// The "Сохранить в PDF" dialog follows the program's Russian, not the system's language, and
// starts in the documents folder, or in the home folder when there is none.
void TestFormPrint::saveDialogSpeaksRussian()
{
    // The current default locale is kept so it can be restored once the dialog exists.
    const QLocale systemLocale;
    // Starting from the C locale, a Russian dialog can only come from the program's locale and the
    // dialog's own setup.
    QLocale::setDefault(QLocale::c());
    TDisplayFormat::SetProgramLocale();
    QTemporaryDir documents;
    // StartFolder keeps an existing folder and falls back to the home folder for a missing path or
    // an empty one.
    QCOMPARE(TFormPrint::StartFolder(documents.path()), documents.path());
    QCOMPARE(TFormPrint::StartFolder(QDir(documents.path()).filePath("нет такой")),
             QDir::homePath());
    QCOMPARE(TFormPrint::StartFolder(QString()), QDir::homePath());

    const std::unique_ptr<QFileDialog> dialog
        = TFormPrint::MakeSaveDialog(nullptr, QDir(documents.path()).filePath("Пропуск 15.pdf"));
    // The default is restored right after the dialog is made, so the checks below show that the
    // dialog keeps its own Russian locale.
    QLocale::setDefault(systemLocale);
    // The dialog must be Qt's own widget dialog, whose labels are set and read here, not the
    // platform's native one.
    QVERIFY(dialog->testOption(QFileDialog::DontUseNativeDialog));
    QCOMPARE(dialog->locale().language(), QLocale::Russian);
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Сохранить в PDF"));
    QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptSave);
    QCOMPARE(dialog->viewMode(), QFileDialog::List);
    // Both sides are compared as canonical paths, since the temporary folder may be reached
    // through a symbolic link.
    QCOMPARE(QDir(dialog->directory()).canonicalPath(), QDir(documents.path()).canonicalPath());
    QCOMPARE(dialog->labelText(QFileDialog::LookIn), QStringLiteral("Папка:"));
    QCOMPARE(dialog->labelText(QFileDialog::FileName), QStringLiteral("Имя файла:"));
    QCOMPARE(dialog->labelText(QFileDialog::FileType), QStringLiteral("Тип файла:"));
    QCOMPARE(dialog->labelText(QFileDialog::Accept), QStringLiteral("Сохранить"));
    QCOMPARE(dialog->labelText(QFileDialog::Reject), QStringLiteral("Отмена"));
    // Every caption of the dialog shown is Russian (or a sign, or the name of the format).
    dialog->show();
    // Every visible label, with "PDF" removed, must hold no Latin letter.
    for (const QLabel *label : dialog->findChildren<QLabel *>()) {
        if (!label->isVisible())
            continue;
        const QString text = QString(label->text()).remove(QStringLiteral("PDF"));
        QVERIFY2(!text.contains(QRegularExpression(QStringLiteral("[A-Za-z]"))), qPrintable(text));
    }
    dialog->reject();
}

// "Сохранить в PDF" writes the owner's file only, never over the database the program works on
// (whatever name the dialog was given) or another database, and tells a failure with the file
// and its cause.
void TestFormPrint::savedPdfIsKeptPrivate_data()
{
    // Each target chooses a path: a new file, the open database, that database through "/./", a
    // copy of it, or a file in a missing folder.
    QTest::addColumn<QString>("target"); // "new", "database", "dot", "other", "missing"
    QTest::addColumn<QString>("error"); // after "Файл FILE не записан: "; empty: saved
    QTest::newRow("a new file") << "new"
                                << "";
    QTest::newRow("the database") << "database"
                                  << "это та база данных, из которой читаются данные";
    QTest::newRow("the database through ./") << "dot"
                                             << "это та база данных, из которой читаются данные";
    QTest::newRow("another database") << "other"
                                      << "это база данных Firebird, она не перезаписывается";
    // The %1 is replaced by the absolute path of the missing folder when the expected message is
    // built.
    QTest::newRow("a missing folder") << "missing"
                                      << "папка %1 не найдена";
}

void TestFormPrint::savedPdfIsKeptPrivate()
{
    QFETCH(QString, target);
    QFETCH(QString, error);
    TFixture f;
    QVERIFY(f.Open());
    f.Form->ShowCard(f.AddClient(15, QStringLiteral("Петрова"), QStringLiteral("Анна"),
                                 QStringLiteral("Ивановна")));
    const QFileInfo database(f.Db.Path());
    QString fileName = f.WorkFolder.filePath(QStringLiteral("card.pdf"));
    if (target == "database") {
        fileName = f.Db.Path();
    } else if (target == "dot") {
        // This path differs from the database path as text but names the same file, so the check
        // must not depend on how the name is spelled.
        fileName = database.absolutePath() + "/./" + database.fileName();
    } else if (target == "other") {
        fileName = f.WorkFolder.filePath(QStringLiteral("other.fdb"));
        // A copy with the .fdb name is another database the save must refuse to overwrite.
        QVERIFY(QFile::copy(f.Db.Path(), fileName));
    } else if (target == "missing") {
        fileName = f.WorkFolder.filePath(QStringLiteral("нет/card.pdf"));
    }
    // The size before saving is kept to prove afterwards that a refused target was not touched; a
    // missing file gives 0.
    const qint64 size = QFileInfo(fileName).size();
    f.Form->SetFileNameQuery([fileName](QWidget *, const QString &) { return fileName; });
    f.Form->findChild<QPushButton *>(QStringLiteral("buttonSavePdf"))->click();
    if (error.isEmpty()) {
        QCOMPARE(f.Messages.Texts(), QStringList());
        struct stat info
        {
        };
        QCOMPARE(stat(QFile::encodeName(fileName).constData(), &info), 0);
        // Masking with 0777 drops the file-type bits; 0600 means only the owner can read and write
        // the saved PDF.
        QCOMPARE(int(info.st_mode & 0777), 0600);
        return;
    }
    // The whole message is checked: "Файл", the path as given, "не записан:" and the cause.
    QCOMPARE(f.Messages.Texts(),
             QStringList{
                 "Файл " + fileName + " не записан: "
                 + (error.contains("%1") ? error.arg(QFileInfo(fileName).absolutePath()) : error)});
    QCOMPARE(f.Messages.Messages().first().Kind, QStringLiteral("error"));
    // The refused file keeps its old size, so nothing was written over it.
    QCOMPARE(QFileInfo(fileName).size(), size);
    // The database still opens and reads.
    QCOMPARE(f.Dm.GetClientById(15).Id, 15);
}

void TestFormPrint::longNamesFitTheirBox_data()
{
    QTest::addColumn<QString>("fio");
    QTest::addColumn<bool>("shrunk");
    QTest::addColumn<bool>("cut");
    QTest::newRow("short") << "Ли Ан" << false << false;
    // Three long words must get a smaller font but still fit whole.
    QTest::newRow("three long words") << "Александрова Екатерина Владимировна" << true << false;
    // This name does not fit even at the smallest size, so it must be shrunk and cut.
    QTest::newRow("longer than any size")
        << "Александрова-Преображенская-Константинопольская Екатерина-Анастасия-Елизавета "
           "Владимировна-Ярославовна-Станиславовна Белозерская-Голенищева-Кутузова"
        << true << true;
}

// The name on the card fits its box: a smaller font down to 9 pt, then cut with "…"; never a
// line beyond the box nor a word broken.
void TestFormPrint::longNamesFitTheirBox()
{
    QFETCH(QString, fio);
    QFETCH(bool, shrunk);
    QFETCH(bool, cut);
    // The name's box of the shipped card, on a 300 dpi page.
    QImage page(2480, 3508, QImage::Format_RGB32);
    page.setDotsPerMeterX(11811);
    page.setDotsPerMeterY(11811);
    // About 11.81 dots per millimetre, used to turn the box size into page pixels.
    const qreal dots = 300 / 25.4;
    TPreparedObject name;
    name.Kind = TCardObjectKind::FormattedText;
    name.FontFamily = QStringLiteral("Tahoma");
    name.FontSize = 16;
    // The text of a FormattedText object is HTML, so the name is escaped to lay out as plain text.
    name.Text = fio.toHtmlEscaped();
    // Example: (65 − 1.06) × 11.81 ≈ 755 dots wide and (15 − 0.52) × 11.81 ≈ 171 dots high.
    const QSizeF inner((65 - 2 * 0.53) * dots, (15 - 2 * 0.26) * dots);

    // The fitted result gives the chosen point size, whether the text was cut, and the text to
    // draw.
    const TFittedText fitted = FitFormattedText(name, inner, &page);
    // A size below the starting 16 pt counts as shrunk.
    QCOMPARE(fitted.PointSize < 16, shrunk);
    QVERIFY(fitted.PointSize >= 9);
    QCOMPARE(fitted.Cut, cut);
    // The document is laid out again on its own, on the same page with no margin and the box's
    // width, so the test measures the fit independently of FitFormattedText.
    QTextDocument document;
    document.documentLayout()->setPaintDevice(&page);
    document.setDocumentMargin(0);
    QFont font(name.FontFamily);
    font.setPointSizeF(fitted.PointSize);
    document.setDefaultFont(font);
    document.setTextWidth(inner.width());
    if (cut) {
        // Cutting only happens at the 9 pt floor, after no larger size fits.
        QCOMPARE(fitted.PointSize, 9.0);
        QVERIFY(fitted.Text.endsWith(QChar(0x2026)));
        // The cut text is the start of the unescaped name plus the ellipsis, and it must keep more
        // than 20 characters.
        QVERIFY(fio.startsWith(fitted.Text.chopped(1)));
        QVERIFY(fitted.Text.size() > 20);
        // The cut text is no longer escaped, so it is laid out as plain text; uncut text stays
        // HTML.
        document.setPlainText(fitted.Text);
    } else {
        QCOMPARE(fitted.Text, name.Text);
        document.setHtml(fitted.Text);
    }
    // The laid-out height may exceed the box by at most half a dot, so no line falls outside it.
    QVERIFY2(
        document.size().height() <= inner.height() + 0.5,
        qPrintable(QStringLiteral("%1 > %2").arg(document.size().height()).arg(inner.height())));
    // The ideal width within the box width shows that no word was wider than a line, so none had
    // to be broken.
    QVERIFY(document.idealWidth() <= inner.width() + 0.5);
}

TARVELION_TEST_MAIN(TestFormPrint)

#include "TestFormPrint.moc"
