// An offer of many items (2 000 unless given): save as new, load, recompute the totals after a
// change, save as edited.   bench_offers [items]
// Prints the times; the goals are 20 ms for the totals and 300 ms for a load or a save.

#include "TestSupport.h"
#include "core/Session.h"
#include "offers/ItemCalculation.h"
#include "offers/ItemList.h"
#include "offers/OfferTotals.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

using namespace offers;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int count = app.arguments().value(1, QStringLiteral("2000")).toInt();
    TestFolders folders;
    ScriptedPrompter prompter;
    SilentProgress progress;
    Session s(prompter, progress);
    s.dataFolder = folders.dataFolder();
    s.companyName = QStringLiteral("FIRMA");
    if (!s.company.open(folders.installTemplate(QStringLiteral("0001.res"), QStringLiteral("FIRMA.MDB"))))
        return 1;

    Offer offer;
    offer.header.Doklad = QStringLiteral("NB99999");
    offer.header.SazDPHZakl = 21;
    offer.header.SazDPHSniz = 12;
    offer.header.NabZaok = true;
    for (int i = 0; i < count; ++i) {
        OfferItem item;
        item.Poradi = i + 1;
        if (i % 50 == 0) {
            item.Nadpisova = true;
            item.Popis = QStringLiteral("Oddíl %1").arg(i / 50 + 1);
        } else {
            item.Popis = QStringLiteral("Položka %1").arg(i);
            item.Katalog = QStringLiteral("K-%1").arg(i);
            item.MJ = QStringLiteral("ks");
            item.PocetMJ = 1 + i % 7;
            item.NakCena = 10 + (i % 97) * 1.37;
            item.ProdCena = item.NakCena * 1.35;
            item.SDPH = i % 3 == 0;
            item.SazbaDPH = i % 4 == 0 ? 12 : 21;
            item.Sleva = i % 10 == 0 ? 5 : 0;
            item.Zaok = i % 3;
            valueChanged(item, ItemField::ProdCena);
        }
        offer.items << item;
    }

    QElapsedTimer t;
    t.start();
    if (!saveOffer(s, offer))
        return 2;
    const qint64 insert = t.elapsed();

    t.restart();
    Offer loaded = *loadOffer(s.company, offer.header.ID);
    const qint64 load = t.elapsed();

    const int runs = 100;
    t.restart();
    double sink = 0;
    for (int r = 0; r < runs; ++r) {
        OfferItem &item = loaded.items[1 + r % (count - 1)];
        if (!item.isOrdinary())
            continue;
        item.PocetMJ += 1;
        valueChanged(item, ItemField::PocetMJ);
        sink += computeTotals(loaded.items, true, true).documentGross;
    }
    const double totals = t.nsecsElapsed() / 1e6 / runs;

    loaded.items.removeAt(10);
    renumber(loaded.items);
    t.restart();
    if (!saveOffer(s, loaded))
        return 3;
    const qint64 update = t.elapsed();

    std::printf("items %d\nsave new      %lld ms\nload          %lld ms\ntotals pass   %.2f ms (change + totals, mean of %d)\n"
                "save edited   %lld ms\n(%g)\n",
                count, insert, load, totals, runs, update, sink);
    return 0;
}
