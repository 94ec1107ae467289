/*
 * Fills the "О программе" dialog from facts gathered by Collect. Collect is static and works
 * without the dialog, while SetFacts only copies its five strings to the labels. Execute collects,
 * fills and runs the dialog modally.
 */
#include "TFormAbout.h"
#include "ui_TFormAbout.h"

#include "TDModule.h"
#include "TProgramPaths.h"
#include "TRecords.h"

#include <QDialogButtonBox>
#include <QDir>

namespace {

const QString NotConnected = QStringLiteral("нет подключения");
const QString Unknown = QStringLiteral("—");

} // namespace

TFormAbout::TFormAbout(QWidget *AParent)
    : QDialog(AParent)
    , ui(std::make_unique<Ui::TFormAbout>())
{
    ui->setupUi(this);
    // Only the button box's rejected signal closes the dialog.
    connect(ui->buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

TFormAbout::~TFormAbout() = default;

TAboutFacts TFormAbout::Collect(TDModule *ADModule)
{
    TAboutFacts facts;
    facts.ProgramVersion = ProgramVersion();
    facts.Config
        = QDir::toNativeSeparators(ConfigData.XMLConfigFilePath + ConfigData.XMLConfigFileName);
    // These defaults remain for a null module; each is replaced only when the module provides that
    // fact.
    facts.SchemaVersion = NotConnected;
    facts.Database = Unknown;
    facts.Backups = Unknown;
    if (!ADModule)
        return facts;
    // A server database is shown as given, and a local file is shown with the platform's
    // separators.
    if (!ADModule->FullDBFileName().isEmpty())
        facts.Database = ADModule->IsServerDatabase()
                             ? ADModule->FullDBFileName()
                             : QDir::toNativeSeparators(ADModule->FullDBFileName());
    // Read only while connected; otherwise the not-connected text remains.
    if (ADModule->IsConnected())
        facts.SchemaVersion = QString::number(ADModule->GetDBVersion());
    // A server database always gets the fixed server note, even when a backup folder is set.
    if (ADModule->IsServerDatabase())
        facts.Backups = QStringLiteral("на сервере, их создает команда tarvelion-db backup");
    else if (!ADModule->BackupFolder().isEmpty())
        facts.Backups = QDir::toNativeSeparators(ADModule->BackupFolder());
    return facts;
}

void TFormAbout::SetFacts(const TAboutFacts &AFacts)
{
    ui->labelProgramVersion->setText(AFacts.ProgramVersion);
    ui->labelSchemaVersion->setText(AFacts.SchemaVersion);
    ui->labelDatabase->setText(AFacts.Database);
    ui->labelConfig->setText(AFacts.Config);
    ui->labelBackups->setText(AFacts.Backups);
}

void TFormAbout::Execute(TDModule *ADModule)
{
    SetFacts(Collect(ADModule));
    exec();
}
