/*
 * Fills the pass card report with one client at a time. The constructor points the report's value
 * and before-print callbacks at this object. LoadTemplate finds and reads the template. Prepare
 * stores the client's name, number and date in fields that those callbacks read while the report
 * is being prepared. CardBarcodeText writes a client's number as barcode text, and CardClientId
 * reads it back.
 */
#include "TClientCard.h"

#include "TProgramPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

TClientCard::TClientCard()
{
    FReport.OnGetValue = [this](const QString &AName) {
        return GetValue(AName);
    };
    FReport.OnBeforePrint = [this](TCardObject &) {
        BeforePrint();
    };
}

QString TClientCard::TemplateName()
{
    return QStringLiteral("client_card.fr3");
}

QString TClientCard::FindTemplate()
{
    // The working folder depends on how the program was started; the build puts the
    // template beside the program, a package into the installed data folder.
    for (const QString &folder :
         {QDir::currentPath(), QCoreApplication::applicationDirPath(), InstalledDataFolder()}) {
        // An empty folder path, for example a missing data folder, only fails the exists check
        // here.
        const QFileInfo file(QDir(folder), TemplateName());
        if (file.exists())
            return file.absoluteFilePath();
    }
    return QString();
}

bool TClientCard::LoadTemplate(QString *AError)
{
    const QString fileName = FindTemplate();
    if (fileName.isEmpty()) {
        // Empties the report, so a template loaded before is not kept after the failure.
        FReport.Clear();
        if (AError)
            *AError = QStringLiteral("Шаблон пропуска %1 не найден ни в рабочей папке, "
                                     "ни в папке программы, ни в папке %2.")
                          .arg(TemplateName(), QDir::toNativeSeparators(InstalledDataFolder()));
        return false;
    }
    return LoadTemplate(fileName, AError);
}

bool TClientCard::LoadTemplate(const QString &AFileName, QString *AError)
{
    QString error;
    if (FReport.LoadFromFile(AFileName, &error))
        return true;
    if (AError)
        *AError = QStringLiteral("Шаблон пропуска %1 не прочитан: %2")
                      .arg(QDir::toNativeSeparators(AFileName), error);
    return false;
}

QString TClientCard::GetValue(const QString &AName) const
{
    if (AName == QLatin1String("FIO"))
        return Ffio;
    if (AName == QLatin1String("DATE"))
        return Fdate;
    if (AName == QLatin1String("TITLE"))
        return Ftitle;
    if (AName == QLatin1String("CODE"))
        return QStringLiteral("22222222");
    if (AName == QLatin1String("TEXT"))
        return QStringLiteral("111111");
    // Unknown variable names come out as empty text.
    return QString();
}

void TClientCard::BeforePrint()
{
    // Whatever the template's design says, the barcode carries the client's number.
    if (TCardObject *barcode = FReport.FindObject(QStringLiteral("BarCode1"))) {
        barcode->Expression = CardBarcodeText(FclientId);
        barcode->Text = CardBarcodeText(FclientId);
    }
}

bool TClientCard::Prepare(const TClient &AClient, const QDate &ADate, TPreparedCard *ACard,
                          QString *AError)
{
    // These fields must be set before PrepareReport, because GetValue and BeforePrint read them
    // while it runs.
    Ftitle.clear();
    Ffio = PersonName(AClient.LastName, AClient.FirstName, AClient.MiddleName);
    FclientId = AClient.Id;
    Fdate = ADate.toString(QStringLiteral("dd.MM.yyyy"));
    // The template's script sees the same text that BeforePrint puts into BarCode1.
    FReport.SetScriptVariable(QStringLiteral("bar_code"), CardBarcodeText(AClient.Id));
    QString error;
    if (FReport.PrepareReport(ACard, &error))
        return true;
    if (AError)
        *AError
            = QStringLiteral("Пропуск клиента %1 не подготовлен: %2").arg(AClient.Id).arg(error);
    return false;
}

bool TClientCard::Prepare(const TClientList &AClients, const QDate &ADate,
                          QList<TPreparedCard> *ACards, QString *AError)
{
    // The cards are collected apart, so ACards keeps its old content when any client fails. The
    // first failure stops the loop and leaves its message in AError.
    QList<TPreparedCard> cards;
    for (const TClient &client : AClients) {
        TPreparedCard card;
        if (!Prepare(client, ADate, &card, AError))
            return false;
        cards << card;
    }
    *ACards = cards;
    return true;
}

QString CardBarcodeText(int AClientId)
{
    return QStringLiteral("000") + QString::number(AClientId);
}

int CardClientId(const QString &ACode)
{
    QString digits = ACode.trimmed();
    if (digits.isEmpty())
        return 0;
    for (const QChar c : std::as_const(digits))
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return 0;
    // CardBarcodeText(0) is "0000", so the prefix is "000". "000123" loses it and gives 123. "000"
    // keeps it and reads as 0, which returns 0.
    const QString prefix = CardBarcodeText(0).chopped(1);
    if (digits.size() > prefix.size() && digits.startsWith(prefix))
        digits.remove(0, prefix.size());
    bool ok = false;
    const int id = digits.toInt(&ok);
    // An overflowing number fails toInt and gives 0, as do zero and the empty rest.
    return ok && id > 0 ? id : 0;
}
