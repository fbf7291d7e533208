// An offer of many items (500 unless given) from the stored offer to a finished PDF: the data set,
// the two data files and the runner's PDF export.   bench_output [items]
// Prints the times; the goal is 2 s for 500 items.

#include "OutputFixture.h"
#include "offers/ItemCalculation.h"
#include "output/OfferDocument.h"
#include "output/ReportRun.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>

#include <cstdio>

using namespace offers;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Czech, QLocale::CzechRepublic));
    const int count = app.arguments().value(1, QStringLiteral("500")).toInt();
    OutputFixture f;
    if (!f.opened)
        return 1;
    Session &s = f.s();

    // The demonstration offer NB00004 with its items replaced by many.
    std::optional<Offer> offer = loadOffer(s.company, 4);
    offer->items.clear();
    for (int i = 0; i < count; ++i) {
        OfferItem item;
        item.Poradi = i + 1;
        if (i % 40 == 0) {
            item.Nadpisova = true;
            item.Popis = QStringLiteral("Oddíl %1").arg(i / 40 + 1);
        } else {
            item.Popis = QStringLiteral("Položka nabídky číslo %1 s delším popisem").arg(i);
            item.Katalog = QStringLiteral("KAT-%1").arg(i);
            item.MJ = QStringLiteral("ks");
            item.PocetMJ = 1 + i % 7;
            item.ProdCena = 100 + i * 3.7;
            item.NakCena = 60 + i;
            item.SazbaDPH = i % 3 ? 21 : 12;
            item.Sleva = i % 5 ? 0 : 10;
            item.Poznamka = i % 9 ? QString() : QStringLiteral("Poznámka k položce %1").arg(i);
            valueChanged(item, ItemField::ProdCena);
        }
        offer->items.append(item);
    }
    if (!saveOffer(s, *offer))
        return 1;

    QElapsedTimer t;
    t.start();
    const std::optional<output::OfferDocument> d = output::buildOfferDocument(s, offer->header.ID);
    const qint64 dataSet = t.elapsed();
    const QString pdf = f.t.folders.root() + QStringLiteral("/bench.pdf");
    t.restart();
    const bool ok = d && output::exportOfferPdf(s, offer->header.ID, pdf);
    const qint64 total = dataSet + t.elapsed();
    std::printf("%d items: data set %lld ms, saved offer to PDF %lld ms (%lld kB)%s\n", count, dataSet, total,
                QFileInfo(pdf).size() / 1024, ok ? "" : " FAILED");
    return ok ? 0 : 1;
}
