/*
 * Shows pass cards for printing or saving as PDF. ShowCards loads the card template and prepares
 * one card per client for the current date. It then hands the cards to a TCardPages, which the
 * preview repaints on each paintRequested and which PrintCards and SaveCards render or save. The
 * file name and the printer are asked for through two replaceable queries; by default these are a
 * Qt save dialog and the system print dialog. The print and save buttons are enabled only while
 * FPages holds cards, and both slots check this again before acting.
 */
#include "TFormPrint.h"

#include "ui_TFormPrint.h"

#include "TCardFonts.h"
#include "TDModule.h"
#include "TFileDialogs.h"
#include "TMessageService.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLocale>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QStandardPaths>

namespace {

QString AskFileName(QWidget *AParent, const QString &ASuggested)
{
    const std::unique_ptr<QFileDialog> dialog = TFormPrint::MakeSaveDialog(AParent, ASuggested);
    // A cancelled dialog, or one accepted with no file chosen, gives the empty name that SaveCards
    // treats as a cancel.
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return {};
    return dialog->selectedFiles().constFirst();
}

bool AskPrinter(QWidget *AParent, QPrinter &APrinter)
{
    QPrintDialog dialog(&APrinter, AParent);
    return dialog.exec() == QDialog::Accepted;
}

} // namespace

TFormPrint::TFormPrint(TDModule &ADModule, TMessageService &AMessages, QWidget *AParent)
    : QWidget(AParent, Qt::Window)
    , ui(std::make_unique<Ui::TFormPrint>())
    , FDModule(ADModule)
    , FMessages(AMessages)
    , FFileNameQuery(AskFileName)
    , FPrinterQuery(AskPrinter)
{
    ui->setupUi(this);
    PrepareCardFonts();
    // The card at its real size, one page under another.
    ui->previewCard->setViewMode(QPrintPreviewWidget::SinglePageView);
    ui->previewCard->setZoomMode(QPrintPreviewWidget::CustomZoom);
    ui->previewCard->setZoomFactor(1.0);
    // The preview draws nothing itself: each updatePreview repaints through FPages.Render, so
    // replacing FPages and calling updatePreview is how new cards appear.
    connect(ui->previewCard, &QPrintPreviewWidget::paintRequested, this,
            [this](QPrinter *APrinter) { FPages.Render(*APrinter); });
    connect(ui->buttonPrint, &QPushButton::clicked, this, &TFormPrint::PrintCards);
    connect(ui->buttonSavePdf, &QPushButton::clicked, this, &TFormPrint::SaveCards);
    // No cards exist until ShowCards fills FPages.
    ui->buttonPrint->setEnabled(false);
    ui->buttonSavePdf->setEnabled(false);
}

TFormPrint::~TFormPrint() = default;

QPrintPreviewWidget *TFormPrint::Preview() const
{
    return ui->previewCard;
}

void TFormPrint::ShowCard(const TClient &AClient)
{
    ShowCards({AClient});
}

void TFormPrint::ShowCards(const TClientList &AClients)
{
    QList<TPreparedCard> cards;
    QString error;
    const bool prepared = FCard.LoadTemplate(&error)
                          && FCard.Prepare(AClients, FDModule.Now().date(), &cards, &error);
    // The previous card never stays on show as if it were the new one.
    FPages = TCardPages(prepared ? cards : QList<TPreparedCard>());
    // The buttons follow FPages, so a failed preparation disables them, and the cleared preview is
    // drawn before the warning.
    ui->buttonPrint->setEnabled(!FPages.IsEmpty());
    ui->buttonSavePdf->setEnabled(!FPages.IsEmpty());
    ui->previewCard->updatePreview();
    // On failure the window is neither shown nor raised.
    if (!prepared) {
        FMessages.Warning(error);
        return;
    }
    // Each new card comes back to real size, whatever zoom was chosen before.
    ui->previewCard->setZoomFactor(1.0);
    show();
    raise();
    activateWindow();
}

QString TFormPrint::StartFolder(const QString &ADocuments)
{
    // An empty ADocuments, or a path that is not a folder, gives the home folder.
    return !ADocuments.isEmpty() && QFileInfo(ADocuments).isDir() ? ADocuments : QDir::homePath();
}

std::unique_ptr<QFileDialog> TFormPrint::MakeSaveDialog(QWidget *AParent, const QString &ASuggested)
{
    auto dialog = std::make_unique<QFileDialog>(AParent, QStringLiteral("Сохранить в PDF"));
    // Qt's own dialog from the start: the system's would speak the system's language.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setNameFilter(QStringLiteral("PDF (*.pdf)"));
    dialog->setDefaultSuffix(QStringLiteral("pdf"));
    TFileDialogs::SpeakRussian(dialog.get());
    dialog->setLabelText(QFileDialog::Accept, QStringLiteral("Сохранить"));
    const QFileInfo suggested(ASuggested);
    // The suggested path is split: its folder opens and its name is filled in.
    dialog->setDirectory(suggested.absolutePath());
    dialog->selectFile(suggested.fileName());
    return dialog;
}

bool TFormPrint::SavePdf(const QString &AFileName)
{
    QString error;
    // Never over the database the program works on, whatever name the dialog was given.
    if (FPages.SavePdf(AFileName, &error, FDModule.FullDBFileName()))
        return true;
    FMessages.Error(error);
    return false;
}

void TFormPrint::SaveCards()
{
    if (FPages.IsEmpty())
        return;
    // One card gives "Пропуск 42.pdf" when FCard.ClientId() is 42; several cards give
    // "Пропуска.pdf".
    const QString name = FPages.Cards().size() > 1
                             ? QStringLiteral("Пропуска.pdf")
                             : QStringLiteral("Пропуск %1.pdf").arg(FCard.ClientId());
    const QString folder
        = StartFolder(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    const QString fileName = FFileNameQuery(this, QDir(folder).filePath(name));
    if (!fileName.isEmpty())
        SavePdf(fileName);
}

void TFormPrint::PrintCards()
{
    if (FPages.IsEmpty())
        return;
    // The pages' layout is set before the dialog, so it opens with the card's paper; FPrinter is a
    // member, so choices made in the dialog carry over to the next print.
    FPrinter.setFullPage(true);
    FPrinter.setPageLayout(FPages.PageLayout());
    if (!FPrinterQuery(this, FPrinter))
        return;
    // A false Render means the printer refused the job, which is reported.
    if (!FPages.Render(FPrinter))
        FMessages.Error(QStringLiteral("Пропуск не напечатан: принтер не принял задание."));
}
