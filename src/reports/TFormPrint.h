#pragma once

#include "TCardPages.h"
#include "TClientCard.h"
#include "TRecords.h"

#include <QPrinter>
#include <QWidget>

#include <functional>
#include <memory>

namespace Ui {
class TFormPrint;
}
class QFileDialog;
class QPrintPreviewWidget;
class TDModule;
class TMessageService;

// The pass card window: the card in a print preview at 100 %, with buttons to print it or save
// it as PDF. It is created once and reused; each ShowCard replaces the card shown, and closing
// the window only hides it.
class TFormPrint : public QWidget
{
    Q_OBJECT

public:
    // Asked for the PDF's file name, with a suggested one; empty to cancel.
    using TFileNameQuery = std::function<QString(QWidget *AParent, const QString &ASuggested)>;
    // Asked to choose and set up the printer (the system print dialog); false to cancel.
    using TPrinterQuery = std::function<bool(QWidget *AParent, QPrinter &APrinter)>;

    TFormPrint(TDModule &ADModule, TMessageService &AMessages, QWidget *AParent = nullptr);
    ~TFormPrint() override;

    // Prepares AClient's card from the template and shows it. A missing or unreadable
    // template is reported and shows nothing.
    void ShowCard(const TClient &AClient);
    // Several clients' cards at once, eight to a sheet.
    void ShowCards(const TClientList &AClients);

    // Saves the cards shown as PDF; false, after an error message, when it could not.
    bool SavePdf(const QString &AFileName);
    void SetFileNameQuery(TFileNameQuery AQuery) { FFileNameQuery = std::move(AQuery); }
    void SetPrinterQuery(TPrinterQuery AQuery) { FPrinterQuery = std::move(AQuery); }

    // The folder the save dialog starts in: ADocuments (the user's documents folder) when it
    // exists, else the home folder.
    static QString StartFolder(const QString &ADocuments);
    // The "Сохранить в PDF" dialog: Qt's own, so it speaks the program's Russian whatever the
    // system's language, in list view, showing ASuggested's folder with its name filled in.
    static std::unique_ptr<QFileDialog> MakeSaveDialog(QWidget *AParent, const QString &ASuggested);

    const TClientCard &Card() const { return FCard; }
    const TCardPages &Pages() const { return FPages; }
    QPrintPreviewWidget *Preview() const;

private:
    void PrintCards();
    void SaveCards();

    std::unique_ptr<Ui::TFormPrint> ui;
    TDModule &FDModule;
    TMessageService &FMessages;
    TClientCard FCard;
    TCardPages FPages;
    // Printing at the printer's own resolution keeps text metrics exact on paper.
    QPrinter FPrinter{QPrinter::HighResolution};
    TFileNameQuery FFileNameQuery;
    TPrinterQuery FPrinterQuery;
};
