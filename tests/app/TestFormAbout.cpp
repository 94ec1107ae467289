/*
 * Tests what the About dialog reports. TFormAbout::Collect is compared with the start fixture's
 * paths in three settings: an opened database, a read-only program folder, and no database. The
 * Help menu's item is then checked to show the same facts in the dialog's labels. Both tests place
 * the fixture, prepare and create the data module, and wait for its backup before they collect.
 */
#include "TDModule.h"
#include "TFormAbout.h"
#include "TFormMain.h"
#include "TGuiInput.h"
#include "TProgramPaths.h"
#include "TReadOnlyFolder.h"
#include "TSchemaMigration.h"
#include "TStartFixture.h"
#include "TTestMain.h"

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <memory>
#include <optional>

namespace {

// The labels are read in the same order as FactTexts, so the two lists compare item by item.
QStringList LabelTexts(const TFormAbout &AForm)
{
    QStringList texts;
    for (const char *name : {"labelProgramVersion", "labelSchemaVersion", "labelDatabase",
                             "labelConfig", "labelBackups"})
        texts << AForm.findChild<QLabel *>(QLatin1String(name))->text();
    return texts;
}

QStringList FactTexts(const TAboutFacts &AFacts)
{
    return {AFacts.ProgramVersion, AFacts.SchemaVersion, AFacts.Database, AFacts.Config,
            AFacts.Backups};
}

} // namespace

class TestFormAbout : public QObject
{
    Q_OBJECT

private slots:
    void facts_data();
    void facts();
    void menuItemShowsFacts();
};

void TestFormAbout::facts_data()
{
    QTest::addColumn<QString>("setting");
    QTest::newRow("database opened, program folder writable") << "writable";
    QTest::newRow("database opened, program folder read-only") << "read-only";
    QTest::newRow("no database") << "missing";
}

// The versions and the places of this run, whichever of them the start found.
void TestFormAbout::facts()
{
    QFETCH(QString, setting);
    TStartFixture fixture;
    QString error;
    if (setting != QLatin1String("missing"))
        QVERIFY2(fixture.PlaceDatabase(&error), qPrintable(error));
    // Keeps the program folder read-only while it lives. It is made only in the read-only row.
    std::optional<TReadOnlyFolder> readOnly;
    if (setting == QLatin1String("read-only")) {
        readOnly.emplace(fixture.ProgramFolder());
        // If this user can still write to the folder, the read-only case cannot be set up and the
        // row is skipped.
        if (!readOnly->IsValid())
            QSKIP("the program's folder stays writable for this user");
    }
    // The config location is set globally before the module is created. Collect then reports the
    // program folder's config.xml.
    ConfigData.XMLConfigFilePath = fixture.ProgramFolder() + QLatin1Char('/');
    ConfigData.XMLConfigFileName = QStringLiteral("config.xml");
    TDModule module;
    fixture.Prepare(module);
    module.DataModuleCreate();
    // The start's backup has finished before anything is collected.
    module.WaitForBackup();

    const TAboutFacts facts = TFormAbout::Collect(&module);

    QVERIFY(!facts.ProgramVersion.isEmpty());
    QCOMPARE(facts.ProgramVersion, ProgramVersion());
    QCOMPARE(facts.Database, fixture.DatabasePath());
    QCOMPARE(facts.Config, fixture.ProgramFolder() + QStringLiteral("/config.xml"));
    // Without a database, Collect still gives the program version and the database and config
    // paths. In place of the schema version and the backup folder it gives fixed texts.
    if (setting == QLatin1String("missing")) {
        QCOMPARE(facts.SchemaVersion, QStringLiteral("нет подключения"));
        QCOMPARE(facts.Backups, QStringLiteral("—"));
        return;
    }
    QCOMPARE(facts.SchemaVersion, QString::number(TSchemaMigration::CurrentVersion));
    // With a writable program folder, backups are reported in the fixture's backup folder. With
    // the folder read-only, they are reported under the data folder's backup.
    QCOMPARE(facts.Backups, setting == QLatin1String("writable")
                                ? fixture.BackupFolder()
                                : fixture.DataFolder() + QStringLiteral("backup"));
}

// "Справка" > "О программе" shows the facts of the running program.
void TestFormAbout::menuItemShowsFacts()
{
    TStartFixture fixture;
    QString error;
    QVERIFY2(fixture.PlaceDatabase(&error), qPrintable(error));
    TDModule module;
    fixture.Prepare(module);
    TMessageRecorder messages;
    // The main window is made before DataModuleCreate and is given the module after it.
    auto formMain = std::make_unique<TFormMain>(messages, fixture.ProgramFolder());
    module.DataModuleCreate();
    module.WaitForBackup();
    formMain->SetDModule(&module);
    // The expected facts come from Collect on the same module, so the dialog is checked for
    // showing them. Their values are checked further down.
    const TAboutFacts expected = TFormAbout::Collect(&module);

    QStringList shown;
    QString title;
    // RunModal runs the first callback, which triggers the menu action. It then hands the shown
    // TFormAbout to the second callback, which reads the dialog and closes it with its Close
    // button.
    QVERIFY(TGuiInput::RunModal<TFormAbout>(
        [&] { formMain->findChild<QAction *>(QStringLiteral("ActionHelpAbout"))->trigger(); },
        [&](TFormAbout *AAbout) {
            title = AAbout->windowTitle();
            shown = LabelTexts(*AAbout);
            AAbout->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Close)->click();
        }));

    QCOMPARE(title, QStringLiteral("О программе"));
    QCOMPARE(shown, FactTexts(expected));
    QCOMPARE(expected.Config, fixture.ProgramFolder() + QStringLiteral("/config.xml"));
    QCOMPARE(expected.Database, fixture.DatabasePath());
    // No message was recorded on the way.
    QVERIFY(messages.Messages().isEmpty());
}

TARVELION_TEST_MAIN(TestFormAbout)
#include "TestFormAbout.moc"
