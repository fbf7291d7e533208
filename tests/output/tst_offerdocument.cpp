// The offer document data set of the demonstration offers and the report data file written from
// it: recapitulation, rounding, heading sums, identifiers, discounts, cost items, rights, customer,
// pictures and exact sums.
#include "OutputFixture.h"
#include "efrprint/DataSetReader.h"
#include "output/OfferDocument.h"
#include "output/ReportTables.h"
#include "core/DateFormat.h"
#include "pricelist/PriceArithmetic.h"

#include <QSqlQuery>
#include <QtTest>

using namespace output;

namespace {

// The rows of one table of a written report data file, as the runner reads them.
QList<QHash<QString, QString>> rowsOf(const DotNetDataSet &ds, const QString &table)
{
    // The data set is written out as text and parsed back with the runner's parser, so the tests
    // see what the runner would read.
    QString error;
    const auto read = efrprint::parseDataSet(ds.text().toUtf8(), &error);
    // A parse error or a missing table gives an empty list, which then fails the counts and
    // lookups in the tests.
    if (!read || !read->table(table))
        return {};
    return read->table(table)->rows;
}

// The header table has a single row; value(0) gives an empty hash when it is missing.
QHash<QString, QString> headerOf(const OfferDocument &d) { return rowsOf(offerDataSet(d), QStringLiteral("mtHlavickaNab")).value(0); }

} // namespace

// init() opens the demonstration company afresh, so the UPDATE, INSERT and DELETE statements of
// one test do not reach the others.
class TestOfferDocument : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup() { f.reset(); }

    void recapitulationAndRounding_data();
    void recapitulationAndRounding();
    void itemsHeadingsAndIdentifiers();
    void discountsOnlyWhereGiven();
    void costItemInRecapitulationOnly();
    void oddRateIsNoRounding();
    void purchasePricesNeedTheRight();
    void customerAndIssuer();
    void offerWithoutCustomer();
    void pictureOfPriceListItem();
    void sumsAreExact();
    void offerListAndAddressTables();

private:
    std::optional<OutputFixture> f;
    Session &s() { return f->s(); }
};

void TestOfferDocument::init()
{
    QLocale::setDefault(QLocale(QLocale::Czech, QLocale::CzechRepublic));
    f.emplace();
    QVERIFY(f->opened);
}

void TestOfferDocument::recapitulationAndRounding_data()
{
    QTest::addColumn<qint64>("offer");
    QTest::addColumn<QStringList>("fields");  // name=value as written
    // 127669.6 + 65121.6 = 192791.2 with VAT, written as Celkem 192791, so Zaokrouhleno is -0.2;
    // CelkemBDPH is 105512 + 58144.
    QTest::newRow("NB00001: 21 % and 12 %, rounded down by 0,20")
        << qint64(1)
        << QStringList{"Doklad=NB00001", "Celkem=192791", "CelkemBDPH=163656", "ZaklSazbaDPH=21", "SnizSazbaDPH=12",
                       "ZakladDPHZakl=105512", "DPHZakl=22157.6", "CelkemSDPHZakl=127669.6", "ZakladDPHSniz=58144",
                       "DPHSniz=6977.6", "CelkemSDPHSniz=65121.6", "ZakladDPHNula=0", "Zaokrouhleno=-0.2",
                       "CelkemVyseSlevyBDPH=0", "CelkemVyseSlevySDPH=0", "Mena=Kč",
                       "DodNazev=Vondráček & Liška, instalace s.r.o.", "DodICO=73164821", "DodDIC=CZ73164821",
                       "AdrNazev=Stavby Hrubeš & Kolář s.r.o.", "AdrTelefon=+420 466 301 448", "Uzivatel=Jana Testová"};
    // 3624 + 753 = 4377 exactly, so nothing is rounded; "AdrTelefon=" demands that the field is
    // present and empty.
    QTest::newRow("NB00008: one rate, no customer from the address book")
        << qint64(8) << QStringList{"Doklad=NB00008", "Celkem=4377", "ZakladDPHZakl=3624", "DPHZakl=753",
                                    "CelkemSDPHZakl=4377", "ZakladDPHSniz=0", "Zaokrouhleno=0", "AdrTelefon="};
}

void TestOfferDocument::recapitulationAndRounding()
{
    QFETCH(qint64, offer);
    QFETCH(QStringList, fields);
    const std::optional<OfferDocument> d = buildOfferDocument(s(), offer);
    QVERIFY(d);
    const QHash<QString, QString> h = headerOf(*d);
    // Each field must be present and match the literal text written, so the number format (a dot,
    // no trailing zeros) is checked as well.
    for (const QString &field : fields) {
        const QString name = field.section(QLatin1Char('='), 0, 0);
        QVERIFY2(h.contains(name), qPrintable(name));
        QCOMPARE(h.value(name), field.section(QLatin1Char('='), 1));
    }
}

void TestOfferDocument::itemsHeadingsAndIdentifiers()
{
    const std::optional<OfferDocument> d = buildOfferDocument(s(), 1);
    QVERIFY(d);
    QCOMPARE(d->items.size(), 27);
    QCOMPARE(d->items.first().item.Popis, QStringLiteral("Zařizovací předměty"));
    QVERIFY(d->items.first().item.Nadpisova);
    QVERIFY(d->items.last().item.Textova);
    // The items come in strictly rising Poradi order.
    for (int i = 1; i < d->items.size(); ++i)
        QVERIFY(d->items[i - 1].item.Poradi < d->items[i].item.Poradi);

    QCOMPARE(d->headingSums.size(), 3);
    QCOMPARE(d->headingSums[2].Nadpis, QStringLiteral("Montážní práce"));
    QCOMPARE(d->headingSums[2].PCBDPH, 58144.0);  // every 12 % item is a work item
    // Equals the header's CelkemSDPHSniz, because this section holds all the 12 % items.
    QCOMPARE(d->headingSums[2].PCSDPH, 65121.6);

    // Only the identifier that is used; items without one are in no row.
    QCOMPARE(d->identifiers.size(), 1);
    const offers::BreakdownRow &r = d->identifiers.first();
    QCOMPARE(r.ZkrIdent, QStringLiteral("NOVINKA"));
    QCOMPARE(r.PopisIdent, QStringLiteral("Novinka v sortimentu"));
    QCOMPARE(r.ProdBDPH, 17700.0);
    QCOMPARE(r.ProdSDPH, 21416.0);
    QCOMPARE(r.NakCena, 13800.0);
    // Profit is sales without VAT minus purchase: 17700 − 13800 = 3900.
    QCOMPARE(r.Zisk, 3900.0);

    // The tables in the order the forms expect, and the VAT recapitulation per rate.
    const DotNetDataSet ds = offerDataSet(*d);
    QStringList names;
    for (const DataTable &t : ds.tables())
        names << t.name;
    QCOMPARE(names, (QStringList{"mtHlavickaNab", "mtPolozkyNab", "mtRozpisIdentif", "mtNadpisoveSoucty", "mtRekapDPH"}));
    const auto vat = rowsOf(ds, QStringLiteral("mtRekapDPH"));
    // NB00001 uses two rates: the 12 % row comes first, and the 21 % row's CelkemSDPH equals the
    // header's CelkemSDPHZakl.
    QCOMPARE(vat.size(), 2);
    QCOMPARE(vat[0].value(QStringLiteral("SazbaDPH")), QStringLiteral("12"));
    QCOMPARE(vat[1].value(QStringLiteral("CelkemSDPH")), QStringLiteral("127669.6"));
    const auto items = rowsOf(ds, QStringLiteral("mtPolozkyNab"));
    QCOMPARE(items.size(), 27);
    // Booleans are written as "1".
    QCOMPARE(items[0].value(QStringLiteral("Nadpisova")), QStringLiteral("1"));
    // The second item is price-list card 70, which pictureOfPriceListItem gives a picture below.
    QCOMPARE(items[1].value(QStringLiteral("IDKarty")), QStringLiteral("70"));
    QCOMPARE(items[1].value(QStringLiteral("Mena")), QStringLiteral("Kč"));
}

void TestOfferDocument::discountsOnlyWhereGiven()
{
    const std::optional<OfferDocument> d = buildOfferDocument(s(), 3);
    QVERIFY(d);
    double net = 0, gross = 0;
    int discounted = 0;
    for (const DocumentItem &i : d->items) {
        if (i.item.Sleva == 0) {
            // The unit rounding of an item without a discount is no discount.
            QCOMPARE(i.VyseSlBDPHCelk, 0.0);
            QCOMPARE(i.VyseSlSDPHCelk, 0.0);
            continue;
        }
        ++discounted;
        QVERIFY(i.VyseSlBDPHCelk > 0);
        QVERIFY(i.VyseSlSDPHCelk > i.VyseSlBDPHCelk);
        net += i.VyseSlBDPHCelk;
        gross += i.VyseSlSDPHCelk;
    }
    // NB00003 has exactly four discounted items.
    QCOMPARE(discounted, 4);
    // The header's discount totals are the summed item discounts after Zaokrouhli(4, …), so they
    // can be rebuilt from the items alone.
    QCOMPARE(d->header.CelkemVyseSlevyBDPH, pricing::Zaokrouhli(4, net));
    QCOMPARE(d->header.CelkemVyseSlevySDPH, pricing::Zaokrouhli(4, gross));
    // Termostatická sprchová baterie: 8 × 4 868 with VAT, 5 % off.
    const auto first = std::find_if(d->items.begin(), d->items.end(),
                                    [](const DocumentItem &i) { return i.item.Katalog == QLatin1String("BS-410T"); });
    QVERIFY(first != d->items.end() && first->item.Sleva == 5);
    // The discount with VAT is the full price for the quantity, here 8 × 4868 = 38944, minus the
    // item's discounted price PCSDPHPOL.
    QCOMPARE(first->VyseSlSDPHCelk, pricing::Zaokrouhli(4, 8 * first->item.ProdCena - first->item.PCSDPHPOL));
}

void TestOfferDocument::costItemInRecapitulationOnly()
{
    const std::optional<offers::Offer> offer = offers::loadOffer(s().company, 4);
    QVERIFY(offer);
    const std::optional<OfferDocument> d = buildOfferDocument(s(), 4);
    QVERIFY(d);
    // Exactly one item of offer 4 is a cost item, and it is left out of the printed items.
    QCOMPARE(d->items.size(), offer->items.size() - 1);
    qint64 printed = 0, all = 0;
    for (const DocumentItem &i : d->items) {
        QVERIFY(!i.item.Nakladova);
        // Sums are kept in hundredths as integers via llround, so the comparisons are exact.
        printed += std::llround(i.item.PCSDPHPOL * 100);
    }
    for (const offers::OfferItem &i : offer->items)
        all += std::llround(i.PCSDPHPOL * 100);
    QVERIFY(printed < all);
    // Together, the two VAT lines and the zero-rate base hold every item, the cost item included.
    const qint64 recap = std::llround((d->header.CelkemSDPHZakl + d->header.CelkemSDPHSniz + d->header.ZakladDPHNula) * 100);
    QCOMPARE(recap, all);
    // Celkem minus the rounding gives back the unrounded sum of all items.
    QCOMPARE(std::llround((d->header.offer.Celkem - d->header.Zaokrouhleno) * 100), all);
}

void TestOfferDocument::oddRateIsNoRounding()
{
    // An item at 10 % is in none of the three lines; the rounding stays what the total adds.
    QVERIFY(s().company.exec(QStringLiteral("UPDATE NabPolozky SET SazbaDPH = 10 WHERE CisloNab = 8 AND Poradi = 1")));
    const std::optional<OfferDocument> d = buildOfferDocument(s(), 8);
    QVERIFY(d);
    QCOMPARE(d->header.Zaokrouhleno, 0.0);
    // The 10 % item has left the 21 % line, so that line's sum is below the whole 4377.
    QVERIFY(d->header.CelkemSDPHZakl < 4377);
    QCOMPARE(d->vatRates.size(), 2);
    QCOMPARE(d->vatRates.first().rate, 10.0);
}

void TestOfferDocument::purchasePricesNeedTheRight()
{
    // The right is switched off before the build, so every purchase and profit field comes out
    // zero.
    s().user.yesNo[size_t(Permission::NakupniCeny)] = false;
    const std::optional<OfferDocument> d = buildOfferDocument(s(), 1);
    QVERIFY(d);
    QCOMPARE(d->header.offer.Zisk, 0.0);
    QCOMPARE(d->header.offer.CelkemNC, 0.0);
    for (const DocumentItem &i : d->items)
        QVERIFY(i.item.NakCena == 0 && i.item.ZiskMJ == 0 && i.item.ZiskPol == 0 && i.item.NakCenaPol == 0);
    for (const offers::HeadingSum &h : d->headingSums)
        QVERIFY(h.NCBDPH == 0 && h.Zisk == 0 && h.PCBDPH > 0);
    QCOMPARE(d->identifiers.first().NakCena, 0.0);
    QCOMPARE(d->identifiers.first().Zisk, 0.0);

    // With the right back on, the same offer gives its full purchase totals, so the zeros above
    // come from the right alone.
    s().user.yesNo[size_t(Permission::NakupniCeny)] = true;
    const std::optional<OfferDocument> full = buildOfferDocument(s(), 1);
    QCOMPARE(full->header.offer.CelkemNC, 120551.2);
    QCOMPARE(full->items[1].item.NakCenaPol, 5920.0);
}

void TestOfferDocument::customerAndIssuer()
{
    // Adds user 5 to the global Login table, and the next statement makes that user the creator of
    // offer 1.
    QVERIFY(s().global.exec(QStringLiteral("INSERT INTO Login (UzivID, Jmeno, Telefon, Email) VALUES (5, 'Petr Vondráček', "
                                           "'+420 777 123 456', 'petr@vondracek-liska.example')")));
    QVERIFY(s().company.exec(QStringLiteral("UPDATE Nabidky SET VytvorID = 5 WHERE ID = 1")));
    const std::optional<OfferDocument> d = buildOfferDocument(s(), 1);
    QVERIFY(d);
    // Name, "tel." and the phone, then two spaces and the e-mail.
    QCOMPARE(d->header.KontaktVytvoril, QStringLiteral("Petr Vondráček tel. +420 777 123 456  petr@vondracek-liska.example"));
    QCOMPARE(d->header.AdrEmail, QStringLiteral("info@stavby-hk.example"));
    QCOMPARE(d->header.AdrStat, QStringLiteral("Česká republika"));
    QVERIFY(!d->header.AdrPoznamka.isEmpty());
    QCOMPARE(d->header.DatVystaveni, d->header.offer.DatVystaveni.toString(shortDatePattern()));
    // The completion date is empty exactly when the offer has no valid one.
    QCOMPARE(d->header.DatVyrizeni.isEmpty(), !d->header.offer.DatVyrizeni.isValid());
}

void TestOfferDocument::offerWithoutCustomer()
{
    const std::optional<OfferDocument> d = buildOfferDocument(s(), 8);
    QVERIFY(d);
    const QHash<QString, QString> h = headerOf(*d);
    // Name and street are filled even though the offer has no customer from the address book.
    QCOMPARE(h.value(QStringLiteral("AdrNazev")), QStringLiteral("Jaroslav Klimeš"));
    QCOMPARE(h.value(QStringLiteral("AdrUlice")), QStringLiteral("Pod Lesem 27"));
    // The other customer fields are written, but empty.
    for (const char *field : {"AdrStat", "AdrTelefon", "AdrFax", "AdrEmail", "AdrWWW", "AdrPoznamka", "AdrEANKod", "AdrZprava"})
        QVERIFY2(h.contains(QLatin1String(field)) && h.value(QLatin1String(field)).isEmpty(), field);
    QCOMPARE(h.value(QStringLiteral("DatVyrizeni")), QString());
    // No logo: no element, while every other header column has one.
    QVERIFY(!h.contains(QStringLiteral("Logo")));
    // Every header column except Logo has an element, so the row has one entry fewer than the
    // table has columns.
    QCOMPARE(h.size(), offerDataSet(*d).tables().first().columns.size() - 1);
}

void TestOfferDocument::pictureOfPriceListItem()
{
    // A stored picture name is reduced to its file name inside the picture folder.
    QVERIFY(s().company.exec(QStringLiteral("UPDATE Zasoby SET Obrazek = '../../umyvadlo.png' WHERE ID = 70")));
    const std::optional<OfferDocument> d = buildOfferDocument(s(), 1);
    QVERIFY(d);
    QCOMPARE(d->items[1].Obrazek, s().settings.ulozisteObrazku + QStringLiteral("umyvadlo.png"));
    QCOMPARE(d->items[2].Obrazek, QString());
}

void TestOfferDocument::sumsAreExact()
{
    // Thirty items of 0,10 + 0,02 VAT: sums of doubles would drift, the data set's do not.
    QVERIFY(s().company.exec(QStringLiteral("DELETE FROM NabPolozky WHERE CisloNab = 8")));
    QSqlQuery q = s().company.prepare(QStringLiteral(
        "INSERT INTO NabPolozky (CisloNab, Poradi, Popis, SazbaDPH, PocetMJ, ProdCena, PCBDPHMJ, PCSDPHMJ, PCBDPHPOL, "
        "PCSDPHPOL, VyseDPHPol, Sleva, Nadpisova, Textova, Nakladova, Identif) "
        "VALUES (8, :Poradi, 'Šroub', 21, 1, 0.1, 0.1, 0.12, 0.1, 0.12, 0.02, 0, 0, 0, 0, '_ECO_')"));
    for (int i = 1; i <= 30; ++i) {
        q.bindValue(QStringLiteral(":Poradi"), i);
        QVERIFY(s().company.execPrepared(q));
    }
    QVERIFY(s().company.exec(QStringLiteral("UPDATE Nabidky SET Celkem = 4, CelkemBDPH = 3 WHERE ID = 8")));
    const std::optional<OfferDocument> d = buildOfferDocument(s(), 8);
    QVERIFY(d);
    const DotNetDataSet ds = offerDataSet(*d);
    const QHash<QString, QString> h = rowsOf(ds, QStringLiteral("mtHlavickaNab")).value(0);
    QCOMPARE(h.value(QStringLiteral("ZakladDPHZakl")), QStringLiteral("3"));
    QCOMPARE(h.value(QStringLiteral("DPHZakl")), QStringLiteral("0.6"));
    QCOMPARE(h.value(QStringLiteral("CelkemSDPHZakl")), QStringLiteral("3.6"));
    QCOMPARE(h.value(QStringLiteral("Zaokrouhleno")), QStringLiteral("0.4"));
    QCOMPARE(rowsOf(ds, QStringLiteral("mtRozpisIdentif")).value(0).value(QStringLiteral("ProdSDPH")), QStringLiteral("3.6"));
    QCOMPARE(rowsOf(ds, QStringLiteral("mtRekapDPH")).value(0).value(QStringLiteral("DPH")), QStringLiteral("0.6"));
    // Five or more decimals between tags would mean a double sum that drifted off its exact value.
    static const QRegularExpression longFraction(QStringLiteral(">-?\\d+\\.\\d{5,}<"));
    QVERIFY(!ds.text().contains(longFraction));
}

void TestOfferDocument::offerListAndAddressTables()
{
    // Offer 999 does not exist; the other two keep the order given, 3 before 1.
    const DotNetDataSet list = offerListDataSet(s(), {3, 1, 999});
    const auto rows = rowsOf(list, QStringLiteral("mtSeznamNab"));
    QCOMPARE(rows.size(), 2);  // an offer that has gone is left out
    QCOMPARE(rows[0].value(QStringLiteral("Doklad")), QStringLiteral("NB00003"));
    // A missing completion date is written as 0001-01-01T00:00:00 rather than left empty.
    QCOMPARE(rows[0].value(QStringLiteral("DatVyrizeni")), QStringLiteral("0001-01-01T00:00:00"));
    QVERIFY(QDate::fromString(rows[1].value(QStringLiteral("DatVyst")), Qt::ISODate).isValid());
    QCOMPARE(rows[1].value(QStringLiteral("CelkemSDPH")), QStringLiteral("192791"));
    const auto head = rowsOf(list, QStringLiteral("mtHlavNab")).value(0);
    // The sum of the listed offers: 192791 for NB00001 plus 90012 for NB00003.
    QCOMPARE(head.value(QStringLiteral("CelkemSDPH")), QStringLiteral("282803"));
    QCOMPARE(head.value(QStringLiteral("CelkemBDPH")), QStringLiteral("238814"));
    QCOMPARE(head.value(QStringLiteral("SymbolMeny")), QStringLiteral("Kč"));

    const auto companies = rowsOf(addressListDataSet(s(), {4, 1}), QStringLiteral("mtSeznamAdres"));
    // The companies also keep the order given, 4 before 1.
    QCOMPARE(companies.size(), 2);
    QCOMPARE(companies[0].value(QStringLiteral("ID")), QStringLiteral("4"));
    QCOMPARE(companies[1].value(QStringLiteral("Nazev")), QStringLiteral("Stavby Hrubeš & Kolář s.r.o."));

    const auto note = rowsOf(noteDataSet(QStringLiteral("Porada"), QStringLiteral("<p>text</p>")), QStringLiteral("mtPoznTisk"));
    // The note text passes into the table unchanged, HTML included.
    QCOMPARE(note.value(0).value(QStringLiteral("Detail")), QStringLiteral("<p>text</p>"));
}

QTEST_MAIN(TestOfferDocument)
#include "tst_offerdocument.moc"
