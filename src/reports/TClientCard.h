#pragma once

#include "TCardReport.h"
#include "TRecords.h"

#include <QDate>
#include <QList>
#include <QString>

// Fills the pass card template with one client after another: the full name, the date of
// printing, the barcode content, and the answers to the template's variable requests.
class TClientCard
{
public:
    TClientCard();

    // "client_card.fr3".
    static QString TemplateName();
    // The template in the working folder, else the one beside the program, else the installed
    // one; empty when none of them has it.
    static QString FindTemplate();
    // Finds and loads the template; false with a message naming the file when it is missing
    // or not a template.
    bool LoadTemplate(QString *AError);
    bool LoadTemplate(const QString &AFileName, QString *AError);

    // Prepares the card of AClient printed on ADate; false with a message when it cannot be.
    bool Prepare(const TClient &AClient, const QDate &ADate, TPreparedCard *ACard, QString *AError);
    // The cards of AClients, in their order.
    bool Prepare(const TClientList &AClients, const QDate &ADate, QList<TPreparedCard> *ACards,
                 QString *AError);

    // The values of the card prepared last.
    QString Fio() const { return Ffio; }
    QString Date() const { return Fdate; }
    QString Title() const { return Ftitle; }
    int ClientId() const { return FclientId; }

    TCardReport &Report() { return FReport; }

private:
    QString GetValue(const QString &AName) const;
    void BeforePrint();

    TCardReport FReport;
    // The odd letter case of these four names is kept on purpose for stored data and callers.
    QString Ffio;
    QString Fdate;
    QString Ftitle;
    int FclientId = 0;
};

// The barcode content of a client: "000" followed by the client's number.
QString CardBarcodeText(int AClientId);
// The client's number that a scanned card or a typed code names: "000" followed by the number,
// or the bare number. 0 when ACode is no such code.
int CardClientId(const QString &ACode);
