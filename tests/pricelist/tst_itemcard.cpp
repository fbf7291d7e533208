#include "TestServer.h"
#include "PriceListFixture.h"
#include "pricelist/PriceItem.h"

#include <QFile>
#include <QtTest>

using namespace pricelist;
using pricing::ItemLevel;
using pricing::ItemPricing;

// The item card's prices edited step by step, the stored item, the VAT rates and the picture
// store.
class TestItemCard : public QObject
{
    Q_OBJECT
private slots:
    void init() { KVINDAL_SKIP_WITHOUT_SERVER(); }
    void piecewiseRecalculation_data();
    void piecewiseRecalculation();
    void fixedLevelTypedCompletesItsPair_data();
    void fixedLevelTypedCompletesItsPair();
    void groupChoiceKeepsListedLevelPrices();
    void openingAnItemMarkedChybaRecalculates();
    void saveAndCopy();
    void oddRateIsKept();
    void pictureNames_data();
    void pictureNames();
    void pictureStore();
};

namespace {

// The worked example: NakCena 100, margin 10 %, 21 %, four places, gross primary, automatic.
ItemPricing example()
{
    ItemPricing i;
    i.NakCena = 100;
    i.Marze = 10;
    i.TypHodnoty = pricing::ValueMarze;
    i.SazbaDPH = 21;
    i.Zaok = 0;
    i.SDPH = true;
    i.Prepocitat = true;
    i.PrCenaBDPH = 50;
    i.PrCenaSDPH = 60.5;
    return i;
}

// A computed level 10 % off the basic sale price, four places.
pricing::PriceGroup groupWithDiscountLevel()
{
    pricing::PriceGroup g;
    g.Zkratka = "SKUP";
    g.Vlastni = true;
    pricing::LevelRow row;
    row.Zkratka = "VO";
    row.Hodnota = 10;
    row.TypHodnoty = pricing::LevelSleva;
    row.VychCena = pricing::BaseProdejni;
    row.Zaok = 0;
    row.Prepocitat = true;
    g.rows = {row};
    return g;
}

} // namespace

void TestItemCard::piecewiseRecalculation_data()
{
    QTest::addColumn<QString>("edit");
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("zaok");
    QTest::addColumn<double>("net");
    QTest::addColumn<double>("gross");
    QTest::addColumn<double>("levelGross");
    // A purchase change computes the sale price upwards from net and keeps both (step 3 only):
    // the net price is not derived back down from the gross one.
    QTest::newRow("purchase price: step 3 only") << "purchase" << 200.0 << 0 << 220.0 << 266.2 << 239.58;
    QTest::newRow("margin: step 3 only") << "margin" << 20.0 << 0 << 120.0 << 145.2 << 130.68;
    // A sale price change completes the pair from the primary price (step 4 only): the purchase
    // price and margin do not bring it back.
    QTest::newRow("primary price: step 4 only") << "primary" << 121.0 << 0 << 99.9944 << 121.0 << 108.9;
    // "Znovu přepočítat": step 3 gives 110 / 133.1, step 4 derives the net price from the gross.
    QTest::newRow("Znovu přepočítat: steps 3, 4, 5") << "recalculate" << 0.0 << 0 << 109.9938 << 133.1 << 119.79;
    // Rounding to crowns with the mended rule: 10.38 + 20 % = 12.456 goes down to 12.
    QTest::newRow("crowns, mended rounding") << "purchase10.38" << 20.0 << 1 << 12.0 << 15.0 << 14.0;
}

void TestItemCard::piecewiseRecalculation()
{
    QFETCH(QString, edit);
    QFETCH(double, value);
    QFETCH(int, zaok);
    QFETCH(double, net);
    QFETCH(double, gross);
    QFETCH(double, levelGross);
    ItemPricing item = example();
    item.Zaok = zaok;
    const pricing::PriceGroup group = groupWithDiscountLevel();
    ItemCardPrices card;
    card.open(item, &group);
    QCOMPARE(card.item.PrCenaSDPH, 60.5);  // opening changes nothing

    if (edit == "purchase") {
        card.item.NakCena = value;
        card.purchaseEdited();
    } else if (edit == "purchase10.38") {
        card.item.NakCena = 10.38;
        card.item.Marze = value;
        card.levels[0].Zaok = 1;
        card.purchaseEdited();
    } else if (edit == "margin") {
        card.item.Marze = value;
        card.purchaseEdited();
    } else if (edit == "primary") {
        card.setPrimary(value);
        card.saleEdited();
    } else {
        card.recalculate();
    }
    QCOMPARE(card.item.PrCenaBDPH, net);
    QCOMPARE(card.item.PrCenaSDPH, gross);
    // Every edit ends with the levels (step 5), computed from the primary (gross) price.
    QCOMPARE(card.levels.value(0).PrCenaSDPH, levelGross);
}

void TestItemCard::fixedLevelTypedCompletesItsPair_data()
{
    QTest::addColumn<bool>("levelSdph");
    QTest::addColumn<int>("zaok");
    QTest::addColumn<double>("typed");
    QTest::addColumn<double>("net");
    QTest::addColumn<double>("gross");
    QTest::newRow("net primary, crowns") << false << 1 << 100.4 << 100.4 << 121.0;
    QTest::newRow("gross primary, four places") << true << 0 << 121.0 << 99.9944 << 121.0;
    QTest::newRow("gross primary, crowns") << true << 1 << 121.0 << 100.0 << 121.0;
}

void TestItemCard::fixedLevelTypedCompletesItsPair()
{
    QFETCH(bool, levelSdph);
    QFETCH(int, zaok);
    QFETCH(double, typed);
    QFETCH(double, net);
    QFETCH(double, gross);
    pricing::PriceGroup group = groupWithDiscountLevel();
    pricing::LevelRow fixed;
    fixed.Zkratka = "AKCE";
    fixed.Prepocitat = false;
    fixed.SDPH = levelSdph;
    fixed.Zaok = zaok;
    group.rows.append(fixed);
    ItemCardPrices card;
    card.open(example(), &group);
    QVERIFY(!card.setFixedLevelPrice(0, 5));  // a computed level cannot be typed
    QVERIFY(card.setFixedLevelPrice(1, typed));
    QCOMPARE(card.levels[1].PrCenaBDPH, net);
    QCOMPARE(card.levels[1].PrCenaSDPH, gross);
    // A later sale price edit leaves the typed level as it is.
    card.setPrimary(200);
    card.saleEdited();
    QCOMPARE(card.levels[1].PrCenaSDPH, gross);
    card.storeLevelSlots();
    QCOMPARE(card.item.levelSlots[0].CenHlad, QString("AKCE"));
    QCOMPARE(card.item.levelSlots[0].PrCenaSDPH, gross);
    QVERIFY(card.item.levelSlots[1].CenHlad.isEmpty());
}

void TestItemCard::groupChoiceKeepsListedLevelPrices()
{
    pricing::PriceGroup first = groupWithDiscountLevel();
    pricing::LevelRow fixed;
    fixed.Zkratka = "akce";
    fixed.Prepocitat = false;
    fixed.SDPH = false;
    first.rows.append(fixed);
    ItemCardPrices card;
    card.open(example(), &first);
    QVERIFY(card.setFixedLevelPrice(1, 80));

    // The next group imposes its settings (gross primary, crowns, margin 50 %, automatic) and
    // lists AKCE in other case, ZVL new, VO no more.
    pricing::PriceGroup next;
    next.Zkratka = "DRUHA";
    next.Vlastni = false;
    next.SDPH = false;
    next.Zaok = 1;
    next.Prepocitat = true;
    next.TypHodnoty = pricing::ValueMarze;
    next.Marze = 50;
    pricing::LevelRow akce = fixed;
    akce.Zkratka = "AKCE";
    akce.Zaok = 1;
    pricing::LevelRow zvl = fixed;
    zvl.Zkratka = "ZVL";
    next.rows = {akce, zvl};
    card.applyGroup(next);
    QCOMPARE(card.item.CenSkupina, QString("DRUHA"));
    QCOMPARE(card.item.PrCenaBDPH, 150.0);
    QCOMPARE(card.item.PrCenaSDPH, 182.0);
    QCOMPARE(card.levels.size(), 2);
    QCOMPARE(card.levels[0].Zkratka, QString("AKCE"));
    QCOMPARE(card.levels[0].PrCenaBDPH, 80.0);
    QCOMPARE(card.levels[0].PrCenaSDPH, 97.0);  // recomputed with the row's rounding
    QCOMPARE(card.levels[1].PrCenaBDPH, 0.0);
    card.clearGroup();
    QVERIFY(card.item.CenSkupina.isEmpty());
    QVERIFY(card.levels.isEmpty());
}

void TestItemCard::openingAnItemMarkedChybaRecalculates()
{
    ItemPricing item = example();
    item.Chyba = true;
    item.CenSkupina = "ZRUSENA";
    ItemCardPrices card;
    card.open(item, nullptr);
    QCOMPARE(card.item.PrCenaBDPH, 109.9938);
    QCOMPARE(card.item.PrCenaSDPH, 133.1);
    QVERIFY(card.item.CenSkupina.isEmpty());  // a code naming no group is cleared
}

void TestItemCard::saveAndCopy()
{
    PriceListFixture f;
    QVERIFY(f.opened);
    PriceItem item;
    item.Sklad = 1;
    item.Skupina = 2;
    item.Popis = "Kohout";
    item.Identif = "_A_";
    item.Obrazek = "kohout.jpg";
    item.prices = example();
    item.prices.Chyba = true;
    item.prices.levelSlots[0] = {"AKCE", 80, 96.8, false};
    QVERIFY(savePriceItem(f.session, item));
    QVERIFY(item.ID > 0);
    QCOMPARE(item.RepID.size(), 38);

    std::optional<PriceItem> stored = loadPriceItem(f.session.company, item.ID);
    QVERIFY(stored);
    QCOMPARE(stored->Popis, QString("Kohout"));
    QCOMPARE(stored->Identif, QString("_A_"));
    QCOMPARE(stored->Obrazek, QString("kohout.jpg"));
    QCOMPARE(stored->prices.PrCenaSDPH, 60.5);
    QCOMPARE(stored->prices.levelSlots[0].CenHlad, QString("AKCE"));
    QVERIFY(!stored->prices.Chyba);  // the card writes a consistent item
    QCOMPARE(stored->RepID, item.RepID);
    QCOMPARE(f.value("SELECT CenHlad2 FROM Zasoby").toString(), QString(""));  // empty slot, not NULL

    // A copy is a new row with a RepID of its own in the window's group.
    PriceItem copy = *stored;
    copy.ID = 0;
    copy.RepID.clear();
    copy.Skupina = 7;
    QVERIFY(savePriceItem(f.session, copy));
    QVERIFY(copy.ID != item.ID);
    QVERIFY(copy.RepID != item.RepID);
    QCOMPARE(f.value("SELECT Skupina FROM Zasoby WHERE ID = :ID", {{"ID", copy.ID}}).toInt(), 7);

    // An edit keeps the RepID.
    stored->Popis = "Kohout 2";
    QVERIFY(savePriceItem(f.session, *stored));
    QCOMPARE(f.value("SELECT RepID FROM Zasoby WHERE ID = :ID", {{"ID", item.ID}}).toString(), item.RepID);
    QCOMPARE(f.value("SELECT count(*) FROM Zasoby").toInt(), 2);
}

void TestItemCard::oddRateIsKept()
{
    CompanySettings settings;
    settings.sazbaDph = 21;
    settings.snizenaSazbaDph = 15;
    bool odd = false;
    QCOMPARE(vatRates(settings, 20.0, &odd), (QList<double>{0, 21, 15, 20}));
    QVERIFY(odd);
    QCOMPARE(vatRates(settings, 15.0, &odd), (QList<double>{0, 21, 15}));
    QVERIFY(!odd);
}

void TestItemCard::pictureNames_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("shortened");
    QTest::newRow("fits") << "kohout.jpg" << "";
    QTest::newRow("exactly 30") << QString(26, 'a') + ".jpg" << "";
    QTest::newRow("40 with .jpeg") << QString(35, 'b') + ".jpeg" << QString(25, 'b') + ".jpeg";
}

void TestItemCard::pictureNames()
{
    QFETCH(QString, chosen);
    QFETCH(QString, shortened);
    QCOMPARE(shortenedPictureName(chosen), shortened);
    // A stored name never leads out of the picture folder.
    QCOMPARE(picturePath("/obrazky/", "../../etc/" + chosen), "/obrazky/" + chosen);
    QCOMPARE(picturePath("/obrazky/", ""), QString());
}

void TestItemCard::pictureStore()
{
    PriceListFixture f;
    QTemporaryDir source;
    f.session.settings.ulozisteObrazku = f.folders.dataFolder() + "Dokumenty/FIRMA/OBRAZKY/";
    const QString file = source.filePath(QString(35, 'c') + ".jpeg");
    QFile out(file);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write("obrázek");
    out.close();

    // Copied into the store (created) under the shortened name, with the warning.
    const std::optional<QString> name = storePicture(f.session, file);
    QCOMPARE(name, QString(25, 'c') + ".jpeg");
    QVERIFY(f.prompter.last().startsWith("Maximální délka názvu souboru včetně přípony je 30 znaků."));
    QVERIFY(QFile::exists(f.session.settings.ulozisteObrazku + *name));

    // The same name again: overwriting needs a Yes.
    f.prompter.answers = {false};
    QVERIFY(!storePicture(f.session, file));
    QCOMPARE(f.prompter.last(), "Soubor s názvem " + *name + " již v úložišti obrázků existuje. Opravdu ho chcete přepsat?");
    f.prompter.answers = {true};
    QCOMPARE(storePicture(f.session, file), name);
    // The store's own file is linked without copying.
    QCOMPARE(storePicture(f.session, f.session.settings.ulozisteObrazku + *name), name);
}

QTEST_GUILESS_MAIN(TestItemCard)
#include "tst_itemcard.moc"
