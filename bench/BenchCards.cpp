/*
 * Reads the clients with ids 1 to Cards one call at a time, prepares their cards from the loaded
 * template for the module's current date, and writes them as one PDF into a memory buffer. Each of
 * the three phases is timed separately in every run, and the medians are printed as key=value
 * lines. Any failure prints its error and exits with 1.
 */
#include "TBenchSupport.h"
#include "TCardFonts.h"
#include "TCardPages.h"
#include "TClientCard.h"
#include "TDModule.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTextStream>

// Times the pass cards of a batch of clients: reading them, preparing the cards from the
// template, and writing them as PDF, as "tarvelion-db cards" does.
int main(int argc, char *argv[])
{
    PrepareBenchEnvironment();
    QGuiApplication app(argc, argv);
    QTextStream out(stdout);

    TDModule dm;
    if (!OpenBenchDatabase(dm, out))
        return 1;
    QString error;
    // Called once before any run, so its cost stays out of every timing.
    PrepareCardFonts();
    TClientCard card;
    if (!card.LoadTemplate(QStringLiteral(TARVELION_CARD_TEMPLATE), &error)) {
        out << error << Qt::endl;
        return 1;
    }

    const int Cards = BenchScale(200, 20);
    const int Runs = BenchScale(5, 1);
    QList<double> reads, prepares, writes;
    // Only the last run's PDF size is kept and reported.
    qint64 bytes = 0;
    for (int run = 0; run < Runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        TClientList clients;
        for (int id = 1; id <= Cards; ++id)
            clients << dm.GetClientById(id);
        reads << timer.nsecsElapsed() / 1e6;

        timer.restart();
        QList<TPreparedCard> cards;
        if (!card.Prepare(clients, dm.Now().date(), &cards, &error)) {
            out << error << Qt::endl;
            return 1;
        }
        prepares << timer.nsecsElapsed() / 1e6;

        timer.restart();
        // The PDF goes to memory, so no disk write enters the pdf timing.
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        if (!TCardPages(cards).WritePdf(buffer, &error)) {
            out << error << Qt::endl;
            return 1;
        }
        writes << timer.nsecsElapsed() / 1e6;
        bytes = buffer.size();
        out << "run " << run + 1 << ": read " << reads.last() << " ms, prepare " << prepares.last()
            << " ms, pdf " << writes.last() << " ms" << Qt::endl;
    }
    out << "cards_read_ms=" << qRound(MedianMs(reads)) << Qt::endl;
    out << "cards_prepare_ms=" << qRound(MedianMs(prepares)) << Qt::endl;
    out << "cards_pdf_ms=" << qRound(MedianMs(writes)) << Qt::endl;
    // Pages is a rounded-up division: for example, with 8 cards per sheet, 20 cards give (20 + 7)
    // / 8 = 3.
    out << "cards_pdf_kb=" << bytes / 1024 << " cards=" << Cards
        << " pages=" << (Cards + TCardPages::CardsPerSheet - 1) / TCardPages::CardsPerSheet
        << Qt::endl;
    return 0;
}
