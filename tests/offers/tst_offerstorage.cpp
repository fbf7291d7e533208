/*
 * Tests saving and loading offers with their items and document links. saveOffer writes an Offer's
 * header, items and links and fills in their database IDs, and loadOffer reads them back. The
 * item-list helpers renumber, place, move, sort and lock items in memory. Edits must write only
 * changed rows and keep creator and item IDs. A refused row or an item deleted meanwhile must roll
 * back the whole save, leaving the working copy's IDs and edits as they were.
 */
#include "TestServer.h"
#include "OffersFixture.h"
#include "core/db/BatchWriter.h"
#include "offers/ItemCalculation.h"
#include "offers/ItemList.h"
#include "offers/OfferData.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

using namespace offers;

namespace {

// Builds an ordinary item with 21 % VAT and a purchase price half the selling price. valueChanged
// then recomputes the item's other figures from the price, which roundTripWithAllItemKinds
// compares after loading.
OfferItem ordinary(const QString &popis, double price, double qty = 1)
{
    OfferItem item;
    item.Popis = popis;
    item.ProdCena = price;
    item.SazbaDPH = 21;
    item.PocetMJ = qty;
    item.NakCena = price / 2;
    item.MJ = QStringLiteral("ks");
    valueChanged(item, ItemField::ProdCena);
    return item;
}

// The heading and text flags exclude each other, and neither kind gets a price here.
OfferItem textItem(const QString &popis, bool heading)
{
    OfferItem item;
    item.Popis = popis;
    item.Nadpisova = heading;
    item.Textova = !heading;
    return item;
}

// Four items: a heading carrying numbers the save must drop, Kotel at 45 000,50, the cost item
// Doprava at 350, and a text item. Both links have ID -1 as new rows; the second points into the
// shared folder through the marker.
Offer newOffer()
{
    Offer offer;
    OfferHeader &h = offer.header;
    h.Doklad = QStringLiteral("NB00100");
    h.Popis = QStringLiteral("Kotelna");
    h.ZpPlatby = QStringLiteral("převodem");
    h.DatVystaveni = QDate(2024, 3, 1);
    h.DatPlatnosti = QDate(2024, 3, 31);
    h.DatVyrizeni = QDate(2024, 3, 5);  // not kept in an open state
    h.AdrNazev = QStringLiteral("Žlutý kůň s.r.o.");
    h.TextPred = QStringLiteral("<p>Vážení,</p>");
    h.SazDPHZakl = 21;
    h.SazDPHSniz = 12;
    h.NabZaok = true;
    h.CenHladAdr = false;
    h.CenHladina = QStringLiteral("VO");
    OfferItem heading = textItem(QStringLiteral("Materiál"), true);
    heading.ProdCena = 5;  // a heading keeps no numbers
    heading.MJ = QStringLiteral("ks");
    heading.IgnorHr = true;
    OfferItem cost = ordinary(QStringLiteral("Doprava"), 350);
    cost.Nakladova = cost.IgnorHr = true;
    offer.items = {heading, ordinary(QStringLiteral("Kotel"), 45000.5), cost,
                   textItem(QStringLiteral("Montáž do 14 dní."), false)};
    // Positions 1 to 4 in list order, which the loaded offer must keep.
    renumber(offer.items);
    offer.links = {{-1, QStringLiteral("Výkres"), QStringLiteral("/tmp/vykres.pdf"), false},
                   {-1, QStringLiteral("Fotografie"), kSharedFolderMarker + QStringLiteral("foto.jpg"), false}};
    return offer;
}

QStringList storedPopis(OffersFixture &f, qint64 offerId)
{
    QStringList out;
    for (const OfferItem &item : loadItems(f.session.company, offerId))
        out << item.Popis;
    return out;
}

QStringList popisOf(const QList<OfferItem> &items)
{
    QStringList out;
    for (const OfferItem &item : items)
        out << item.Popis;
    return out;
}

QList<int> positions(const QList<OfferItem> &items)
{
    QList<int> out;
    for (const OfferItem &item : items)
        out << item.Poradi;
    return out;
}

} // namespace

class TestOfferStorage : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void roundTripWithAllItemKinds();
    void editSynchronisesItemsAndLinks();
    void editWritesOnlyChangedItems();
    void largeOfferIsWrittenWhole_data();
    void largeOfferIsWrittenWhole();
    void itemDeletedDuringTheSaveFailsIt_data();
    void itemDeletedDuringTheSaveFailsIt();
    void failedSaveLeavesDatabaseUnchanged_data();
    void failedSaveLeavesDatabaseUnchanged();
    void nullBooleansReadFalse();
    void settlementDateOnlyForClosedStates_data();
    void settlementDateOnlyForClosedStates();
    void sharedFolderReferences();
    void renumberingPlacesTheEditedItem_data();
    void renumberingPlacesTheEditedItem();
    void moveAndSort();

private:
    // Created anew in init for every test function, and tests skip when init finds the fixture
    // unopened.
    std::unique_ptr<OffersFixture> f;
};

void TestOfferStorage::init()
{
    KVINDAL_SKIP_WITHOUT_SERVER();
    f = std::make_unique<OffersFixture>();
    QVERIFY(f->opened);
}

// The beforeLinks hook runs with the new header ID before links are written. The change it makes,
// the first link's file becoming vykres-2, is what gets stored.
void TestOfferStorage::roundTripWithAllItemKinds()
{
    Offer offer = newOffer();
    const int offersBefore = f->count(QStringLiteral("Nabidky"));
    qint64 hookOffer = 0;
    SaveOptions options;
    options.beforeLinks = [&](qint64 id, QList<DocumentLink> &links) {
        hookOffer = id;
        links[0].File = QStringLiteral("/tmp/vykres-2.pdf");
    };
    QVERIFY(saveOffer(f->session, offer, options));
    QVERIFY(f->prompter.messages.isEmpty());
    QCOMPARE(f->count(QStringLiteral("Nabidky")), offersBefore + 1);
    QVERIFY(offer.header.ID > 0);
    QCOMPARE(hookOffer, offer.header.ID);
    for (const OfferItem &item : offer.items)
        QVERIFY(item.LockID > 0);
    for (const DocumentLink &link : offer.links)
        QVERIFY(link.ID > 0);

    const std::optional<Offer> loaded = loadOffer(f->session.company, offer.header.ID);
    QVERIFY(loaded);
    const OfferHeader &h = loaded->header;
    QCOMPARE(h.Doklad, QStringLiteral("NB00100"));
    QCOMPARE(h.AdrNazev, QStringLiteral("Žlutý kůň s.r.o."));
    QCOMPARE(h.DatVystaveni, QDate(2024, 3, 1));
    QCOMPARE(h.DatPlatnosti, QDate(2024, 3, 31));
    QVERIFY(h.DatVyrizeni.isNull());
    QCOMPARE(h.Nadpis, kDefaultHeading);
    QCOMPARE(h.TextPred, QStringLiteral("<p>Vážení,</p>"));
    QVERIFY(h.NabZaok);
    QVERIFY(!h.CenHladAdr);
    QCOMPARE(h.CenHladina, QStringLiteral("VO"));
    // Creator and editor are both the fixture session's user, ID 7, on a new offer.
    QCOMPARE(h.VytvorID, 7);
    QCOMPARE(h.UpravID, 7);
    QCOMPARE(h.Vytvoril, QStringLiteral("Jana Testová"));
    // 45 000,50 + 350 net at 21 %: totals follow the items, rounded to whole crowns.
    QCOMPARE(h.CelkemBDPH, 45351.0);
    QCOMPARE(h.Celkem, 54874.0);  // 54 874,11
    // CelkemNC, the purchase total, is half of 45 350,50 and stays unrounded, unlike the two
    // selling totals.
    QCOMPARE(h.CelkemNC, 22675.25);

    QCOMPARE(loaded->items.size(), 4);
    // The save cleared the heading's price, unit and lock flag.
    const OfferItem &heading = loaded->items[0];
    QVERIFY(heading.Nadpisova && !heading.Textova);
    QCOMPARE(heading.ProdCena, 0.0);
    QVERIFY(heading.MJ.isEmpty());
    QVERIFY(!heading.IgnorHr);
    const OfferItem &kotel = loaded->items[1];
    QVERIFY(kotel.isOrdinary());
    const OfferItem &expected = offer.items[1];
    QCOMPARE(kotel.ProdCena, 45000.5);
    QCOMPARE(kotel.PCSDPHPOL, expected.PCSDPHPOL);
    QCOMPARE(kotel.VyseDPHPol, expected.VyseDPHPol);
    QCOMPARE(kotel.Marze, expected.Marze);
    QCOMPARE(kotel.NakCenaPol, 22500.25);
    QVERIFY(loaded->items[2].Nakladova && loaded->items[2].IgnorHr);
    QVERIFY(loaded->items[3].Textova);
    QCOMPARE(positions(loaded->items), (QList<int>{1, 2, 3, 4}));
    QCOMPARE(loaded->links.size(), 2);
    QCOMPARE(loaded->links[0].Popis, QStringLiteral("Fotografie"));  // by description
    QCOMPARE(loaded->links[1].File, QStringLiteral("/tmp/vykres-2.pdf"));
}

// Edited as another user. Doprava is removed, Kotel's quantity goes to 2, and a new item goes
// after the last one. The first link is removed, and the offer is closed with a settlement date,
// which a closed state keeps.
void TestOfferStorage::editSynchronisesItemsAndLinks()
{
    Offer offer = newOffer();
    QVERIFY(saveOffer(f->session, offer));
    const qint64 id = offer.header.ID;
    const qint64 kotelId = offer.items[1].LockID;

    // Another user edits: the creator stays.
    f->session.user.uzivId = 9;
    f->session.user.jmeno = QStringLiteral("Petr Jiný");
    offer.items.removeAt(2);
    offer.items[1].PocetMJ = 2;
    valueChanged(offer.items[1], ItemField::PocetMJ);
    OfferItem added = ordinary(QStringLiteral("Odvzdušňovací ventil"), 120);
    // newItemPosition proposes a place after the given index, here the last item; putItem with -1
    // inserts the new item there.
    added.Poradi = newItemPosition(offer.items, int(offer.items.size()) - 1);
    putItem(offer.items, added, -1);
    offer.links.removeFirst();
    offer.header.IDStav = StateUzavrena;
    offer.header.DatVyrizeni = QDate(2024, 3, 20);
    QVERIFY(saveOffer(f->session, offer));

    const Offer loaded = *loadOffer(f->session.company, id);
    QCOMPARE(popisOf(loaded.items),
             (QStringList{"Materiál", "Kotel", "Montáž do 14 dní.", "Odvzdušňovací ventil"}));
    // Kotel keeps its row ID, and its net is 2 × 45 000,50 = 90 001.
    QCOMPARE(loaded.items[1].LockID, kotelId);
    QCOMPARE(loaded.items[1].PCBDPHPOL, 90001.0);
    QCOMPARE(f->value("SELECT count(*) FROM NabPolozky WHERE CisloNab = :ID", {{"ID", id}}).toInt(), 4);
    QCOMPARE(loaded.links.size(), 1);
    QCOMPARE(loaded.header.VytvorID, 7);
    QCOMPARE(loaded.header.Vytvoril, QStringLiteral("Jana Testová"));
    QCOMPARE(loaded.header.UpravID, 9);
    QCOMPARE(loaded.header.IDStav, int(StateUzavrena));
    QCOMPARE(loaded.header.DatVyrizeni, QDate(2024, 3, 20));

    // All items removed: all stored items go.
    offer.items.clear();
    QVERIFY(saveOffer(f->session, offer));
    QCOMPARE(f->value("SELECT count(*) FROM NabPolozky WHERE CisloNab = :ID", {{"ID", id}}).toInt(), 0);
    // With no items left, the header total is written as 0.
    QCOMPARE(f->value("SELECT Celkem FROM Nabidky WHERE ID = :ID", {{"ID", id}}).toDouble(), 0.0);
}

// markRows writes Zkratka 'x' straight into the database. An item the save writes whole gets its
// own empty Zkratka back, while an item that only moved keeps the mark though its position
// changes.
void TestOfferStorage::editWritesOnlyChangedItems()
{
    Offer offer = newOffer();
    QVERIFY(saveOffer(f->session, offer));
    const qint64 id = offer.header.ID;
    // A mark put behind the program's back stays in every row the next save does not write whole.
    const auto markRows = [&] {
        QVERIFY(f->session.company.exec(QStringLiteral("UPDATE NabPolozky SET Zkratka = 'x' WHERE CisloNab = :ID"),
                                        {{"ID", id}}));
    };
    const auto stored = [&] {
        QStringList rows;
        for (const OfferItem &item : loadItems(f->session.company, id))
            rows << QStringLiteral("%1 %2 %3 %4").arg(item.Poradi).arg(item.Popis, item.Zkratka).arg(item.Sleva);
        return rows;
    };

    markRows();
    // Changed: a number of the second item; moved: the third and the fourth.
    offer.items[1].Sleva = 10;
    valueChanged(offer.items[1], ItemField::Sleva);
    // Montáž at index 3 moves up past Doprava and its new index, 2, is returned. Montáž and
    // Doprava change only their positions, while Kotel changes its Sleva.
    QCOMPARE(moveItem(offer.items, 3, true), 2);
    QVERIFY(saveOffer(f->session, offer));
    QCOMPARE(stored(), (QStringList{"1 Materiál x 0", "2 Kotel  10", "3 Montáž do 14 dní. x 0", "4 Doprava x 0"}));

    // The saved state is what the next save compares with: a change to another item is written,
    // the item changed before is not written again.
    markRows();
    offer.items[0].Popis = QStringLiteral("Materiál a práce");
    QVERIFY(saveOffer(f->session, offer));
    QCOMPARE(stored(), (QStringList{"1 Materiál a práce  0", "2 Kotel x 10", "3 Montáž do 14 dní. x 0", "4 Doprava x 0"}));

    // A loaded offer compares with what it read.
    Offer loaded = *loadOffer(f->session.company, id);
    loaded.items[3].PocetMJ = 3;
    valueChanged(loaded.items[3], ItemField::PocetMJ);
    QVERIFY(saveOffer(f->session, loaded));
    // Doprava, now fourth, is read back by its row ID to show that quantity 3 reached the
    // database.
    QCOMPARE(f->value("SELECT PocetMJ FROM NabPolozky WHERE ID = :ID", {{"ID", loaded.items[3].LockID}}).toDouble(), 3.0);

    // An item deleted by another station while only its place changed here fails the save.
    QVERIFY(f->session.company.exec(QStringLiteral("DELETE FROM NabPolozky WHERE ID = :ID"), {{"ID", loaded.items[2].LockID}}));
    // Montáž at index 2 moves above Kotel and lands at index 1. Its row is already gone, so the
    // save fails with kRowDeletedText though the item itself was not changed.
    QCOMPARE(moveItem(loaded.items, 2, true), 1);
    QVERIFY(!saveOffer(f->session, loaded));
    QCOMPARE(f->prompter.last(), kRowDeletedText);
}

void TestOfferStorage::largeOfferIsWrittenWhole_data()
{
    // More items than one statement of the server's batches takes, and a rest.
    QTest::addColumn<int>("count");
    QTest::newRow("one short of a chunk") << kBatchRows - 1;
    QTest::newRow("two chunks and a rest") << kBatchRows * 2 + 3;
}

// A tenth of the items are headings, and three links are added. The per-index comparisons check
// that each row's new ID landed on its own item or link, across every batch of kBatchRows.
void TestOfferStorage::largeOfferIsWrittenWhole()
{
    QFETCH(int, count);
    Offer offer = newOffer();
    offer.items.clear();
    for (int i = 0; i < count; ++i)
        offer.items << (i % 10 == 0 ? textItem(QStringLiteral("Oddíl %1").arg(i), true)
                                    : ordinary(QStringLiteral("Položka %1").arg(i), 10 + i));
    renumber(offer.items);
    for (int i = 0; i < 3; ++i)
        offer.links.append({-1, QStringLiteral("Příloha %1").arg(i), QStringLiteral("/tmp/p%1.pdf").arg(i), false});
    QVERIFY(saveOffer(f->session, offer));
    QVERIFY(f->prompter.messages.isEmpty());

    // Every item and link got the ID of its own row.
    Offer loaded = *loadOffer(f->session.company, offer.header.ID);
    QCOMPARE(popisOf(loaded.items), popisOf(offer.items));
    for (qsizetype i = 0; i < offer.items.size(); ++i)
        QCOMPARE(offer.items[i].LockID, loaded.items[i].LockID);
    QCOMPARE(loaded.links.size(), offer.links.size());
    for (const DocumentLink &link : std::as_const(offer.links))
        QCOMPARE(f->value("SELECT Popis FROM DokumentyNab WHERE ID = :ID", {{"ID", link.ID}}).toString(), link.Popis);
    QCOMPARE(loaded.items[1].PCBDPHPOL, offer.items[1].PCBDPHPOL);

    // Edited: items removed from the start and the middle (the rest moves up), every fifth one
    // changed, new ones at the end.
    loaded.items.removeAt(count / 2);
    loaded.items.removeFirst();
    // From index 1, every fifth item gets quantity 3 if ordinary; headings are left as they are.
    for (qsizetype i = 1; i < loaded.items.size(); i += 5) {
        if (loaded.items[i].isOrdinary()) {
            loaded.items[i].PocetMJ = 3;
            valueChanged(loaded.items[i], ItemField::PocetMJ);
        }
    }
    for (int i = 0; i < 4; ++i)
        loaded.items << ordinary(QStringLiteral("Nová %1").arg(i), 7);
    renumber(loaded.items);
    QVERIFY(saveOffer(f->session, loaded));
    QVERIFY(f->prompter.messages.isEmpty());
    const Offer again = *loadOffer(f->session.company, offer.header.ID);
    QCOMPARE(again.items.size(), loaded.items.size());
    for (qsizetype i = 0; i < again.items.size(); ++i) {
        QCOMPARE(again.items[i].LockID, loaded.items[i].LockID);
        QCOMPARE(again.items[i].Popis, loaded.items[i].Popis);
        QCOMPARE(again.items[i].Poradi, int(i + 1));
        QCOMPARE(again.items[i].PocetMJ, loaded.items[i].PocetMJ);
    }
    QCOMPARE(f->value("SELECT count(*) FROM NabPolozky WHERE CisloNab = :ID", {{"ID", offer.header.ID}}).toInt(),
             int(loaded.items.size()));
}

namespace {

// After any row of the offer's items is deleted, the item of the given ID goes too: another
// station deleting it between the save's reading of the stored rows and its writes.
bool deleteAlongWithAnyItem(Database &db, qint64 id)
{
    // The row to delete is written into the trigger's SQL text.
    const QString sql = QStringLiteral("DELETE FROM NabPolozky WHERE ID = %1").arg(id);
    // On a server the trigger calls a plpgsql function returning OLD. In both branches the WHEN
    // clause skips the deletion of that row itself, so the trigger does not fire again for its own
    // delete.
    if (serverOf(db))
        return db.exec(QStringLiteral("CREATE OR REPLACE FUNCTION delete_along() RETURNS trigger LANGUAGE plpgsql AS "
                                      "$$ BEGIN %1; RETURN OLD; END $$").arg(sql), {}, {}, false)
            && db.exec(QStringLiteral("CREATE TRIGGER delete_along AFTER DELETE ON NabPolozky FOR EACH ROW "
                                      "WHEN (OLD.ID <> %1) EXECUTE FUNCTION delete_along()").arg(id), {}, {}, false);
    return db.exec(QStringLiteral("CREATE TRIGGER delete_along AFTER DELETE ON NabPolozky WHEN OLD.ID <> %1 BEGIN %2; END")
                       .arg(id).arg(sql), {}, {}, false);
}

} // namespace

// changed: the last item's description is edited as well as moved; otherwise it only moves up one
// place.
void TestOfferStorage::itemDeletedDuringTheSaveFailsIt_data()
{
    QTest::addColumn<bool>("changed");
    QTest::newRow("a changed item") << true;
    QTest::newRow("an item that only moved") << false;
}

// The save deletes the removed heading, which fires the trigger and deletes the last item, Montáž,
// behind its back. The save must then fail over that item and undo everything, whether Montáž was
// edited or only renumbered.
void TestOfferStorage::itemDeletedDuringTheSaveFailsIt()
{
    QFETCH(bool, changed);
    Offer offer = newOffer();
    QVERIFY(saveOffer(f->session, offer));
    const qint64 id = offer.header.ID;
    Offer loaded = *loadOffer(f->session.company, id);
    // The first item removed here (the save deletes it), the last one gone meanwhile elsewhere.
    const qint64 gone = loaded.items.last().LockID;
    QVERIFY(deleteAlongWithAnyItem(f->session.company, gone));
    loaded.items.removeFirst();
    if (changed) {
        loaded.items.last().Popis = QStringLiteral("Montáž do 10 dní.");
    }
    renumber(loaded.items);
    loaded.header.Popis = QStringLiteral("Změněno");

    QVERIFY(!saveOffer(f->session, loaded));
    QCOMPARE(f->prompter.last(), kRowDeletedText);
    // Nothing of the save stays.
    QCOMPARE(f->value("SELECT Popis FROM Nabidky WHERE ID = :ID", {{"ID", id}}).toString(), QStringLiteral("Kotelna"));
    // Four rows again: the heading's deletion and the trigger's deletion were both undone.
    QCOMPARE(f->value("SELECT count(*) FROM NabPolozky WHERE CisloNab = :ID", {{"ID", id}}).toInt(), 4);
}

void TestOfferStorage::failedSaveLeavesDatabaseUnchanged_data()
{
    QTest::addColumn<bool>("existing");
    QTest::addColumn<QString>("table");
    QTest::newRow("new offer, an item fails") << false << "NabPolozky";
    QTest::newRow("new offer, a link fails") << false << "DokumentyNab";
    QTest::newRow("edited offer, an item fails") << true << "NabPolozky";
    QTest::newRow("edited offer, a link fails") << true << "DokumentyNab";
}

// For an edited offer, an item and a link are deleted before the refused insert, so the rollback
// must restore deletions as well as the header change and new rows.
void TestOfferStorage::failedSaveLeavesDatabaseUnchanged()
{
    QFETCH(bool, existing);
    QFETCH(QString, table);
    Offer offer = newOffer();
    if (existing) {
        QVERIFY(saveOffer(f->session, offer));
        offer.items.removeAt(1);
        offer.links.removeAt(1);
    }
    // A row the database refuses, written after the header and the other rows.
    QVERIFY(refuseChanges(f->session.company, "INSERT", table, "NEW.Popis = 'CHYBA'"));
    if (table == QStringLiteral("NabPolozky"))
        offer.items.append(ordinary(QStringLiteral("CHYBA"), 1));
    else
        offer.links.append({-1, QStringLiteral("CHYBA"), QStringLiteral("/tmp/x"), false});
    offer.header.Popis = QStringLiteral("Změněno");

    // Dumps every row of the three tables in ID order, so any insert, update or delete left behind
    // changes the list.
    const auto snapshot = [this] {
        QStringList rows;
        for (const QString &sql : {QStringLiteral("SELECT ID, Popis, Celkem FROM Nabidky ORDER BY ID"),
                                   QStringLiteral("SELECT ID, CisloNab, Popis, PocetMJ FROM NabPolozky ORDER BY ID"),
                                   QStringLiteral("SELECT ID, CisloNab, Popis FROM DokumentyNab ORDER BY ID")}) {
            QSqlQuery q = f->session.company.query(sql);
            while (q.next()) {
                QStringList values;
                for (int c = 0; c < q.record().count(); ++c)
                    values << q.value(c).toString();
                rows << values.join(QLatin1Char('|'));
            }
        }
        return rows;
    };
    const QStringList before = snapshot();
    // The offer as it was before the save. After the failure its IDs must match this copy, so IDs
    // given to rows inside the undone writes do not stay in the working copy.
    const Offer working = offer;

    QVERIFY(!saveOffer(f->session, offer));
    // The message names the table whose insert was refused.
    QCOMPARE(f->prompter.last(),
             QStringLiteral("Při ukládání záznamu do \"%1\" došlo k chybě: metoda \"Execute\" selhala.").arg(table));
    QCOMPARE(snapshot(), before);
    // The working copy keeps the user's edits as they were.
    QCOMPARE(offer.header.ID, working.header.ID);
    QCOMPARE(offer.header.Popis, QStringLiteral("Změněno"));
    for (int i = 0; i < offer.items.size(); ++i)
        QCOMPARE(offer.items[i].LockID, working.items[i].LockID);
    for (int i = 0; i < offer.links.size(); ++i)
        QCOMPARE(offer.links[i].ID, working.links[i].ID);
}

void TestOfferStorage::nullBooleansReadFalse()
{
    // The demonstration offers store the heading flags only on heading and text items.
    const Offer demo = *loadOffer(f->session.company, 1);
    QCOMPARE(demo.items.first().Popis, QStringLiteral("Zařizovací předměty"));
    QVERIFY(demo.items.first().Nadpisova);
    QVERIFY(!demo.items.first().SDPH);
    QVERIFY(demo.items[1].isOrdinary());

    // An offer and an item inserted with only a few columns leave the flags, dates and quantities
    // NULL. They must read back as false, a null date and 0.
    QVERIFY(f->session.company.exec(QStringLiteral(
        "INSERT INTO Nabidky (Doklad) VALUES ('X1')")));
    const qint64 id = f->session.company.lastInsertId();
    QVERIFY(f->session.company.exec(QStringLiteral("INSERT INTO NabPolozky (CisloNab, Popis) VALUES (:ID, 'Starý')"),
                                    {{"ID", id}}));
    const Offer old = *loadOffer(f->session.company, id);
    QVERIFY(!old.header.Zamek && !old.header.CenHladAdr && !old.header.NabZaok);
    QVERIFY(old.header.DatVystaveni.isNull());
    const OfferItem &item = old.items.first();
    QVERIFY(item.isOrdinary());
    QVERIFY(!item.SDPH && !item.Nakladova && !item.IgnorHr);
    QCOMPARE(item.PocetMJ, 0.0);
}

// kept is true from state 3 up, matching isClosedState; each row is named by the state's own text.
void TestOfferStorage::settlementDateOnlyForClosedStates_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("kept");
    for (int state = 0; state < kStateCount; ++state)
        QTest::newRow(qPrintable(stateText(state))) << state << (state >= 3);
}

void TestOfferStorage::settlementDateOnlyForClosedStates()
{
    QFETCH(int, state);
    QFETCH(bool, kept);
    QCOMPARE(isClosedState(state), kept);
    Offer offer = newOffer();
    offer.header.IDStav = state;
    // newOffer's settlement date 2024-03-05 is stored for closed states only; open ones store
    // NULL.
    QVERIFY(saveOffer(f->session, offer));
    const QVariant stored = f->value("SELECT DatVyrizeni FROM Nabidky WHERE ID = :ID", {{"ID", offer.header.ID}});
    QCOMPARE(stored.isNull(), !kept);
    if (kept)
        QCOMPARE(stored.toString(), QStringLiteral("2024-03-05"));
}

// The marker matches whatever its letter case. A resolved shared reference is the bare file name
// appended to sharedOfferFolder: the data folder, then Dokumenty/DEMO/Nabidky/ and the offer ID. A
// path without the marker is returned as it is.
void TestOfferStorage::sharedFolderReferences()
{
    QVERIFY(isSharedReference(QStringLiteral("%sdilena_slozka%plan.pdf")));
    QVERIFY(!isSharedReference(QStringLiteral("/home/plan.pdf")));
    const QString folder = f->session.dataFolder + QStringLiteral("Dokumenty/DEMO/Nabidky/15/");
    QCOMPARE(sharedOfferFolder(f->session, 15), folder);
    QCOMPARE(resolveDocument(f->session, 15, QStringLiteral("%Sdilena_Slozka%plan.pdf")), folder + "plan.pdf");
    // Only a bare file name follows the marker; anything else names no file.
    QCOMPARE(resolveDocument(f->session, 15, QStringLiteral("%SDILENA_SLOZKA%../../heslo.txt")), QString());
    QCOMPARE(resolveDocument(f->session, 15, QStringLiteral("%SDILENA_SLOZKA%dir\\heslo.txt")), QString());
    QCOMPARE(resolveDocument(f->session, 15, QStringLiteral("%SDILENA_SLOZKA%..")), QString());
    QCOMPARE(resolveDocument(f->session, 15, QStringLiteral("/home/plan.pdf")), QStringLiteral("/home/plan.pdf"));
}

// Traced for the gap row: stored positions 1, 2, 4, 5, 6 and X typed at 3 put X before C, which is
// at 4, and renumbering then gives ABXCDE. A position beyond the end appends. Typing 4 for B moves
// it behind D.
void TestOfferStorage::renumberingPlacesTheEditedItem_data()
{
    QTest::addColumn<QList<int>>("stored");   // positions of A, B, C, D, E (gaps after a deletion)
    QTest::addColumn<int>("index");           // item written, -1 for a new one
    QTest::addColumn<int>("position");        // position typed or proposed
    QTest::addColumn<QString>("expected");
    QTest::newRow("new item after the current one") << QList<int>{1, 2, 3, 4, 5} << -1 << 3 << "ABXCDE";
    QTest::newRow("new item after the current one, with a gap") << QList<int>{1, 2, 4, 5, 6} << -1 << 3 << "ABXCDE";
    QTest::newRow("new item in an empty offer") << QList<int>{} << -1 << 1 << "X";
    QTest::newRow("new item beyond the end") << QList<int>{1, 2} << -1 << 9 << "ABX";
    QTest::newRow("typed position moves an item up") << QList<int>{1, 2, 3, 4, 5} << 4 << 2 << "AEBCD";
    QTest::newRow("typed position moves an item down") << QList<int>{1, 2, 3, 4, 5} << 1 << 4 << "ACDBE";
    QTest::newRow("position unchanged") << QList<int>{1, 2, 3, 4, 5} << 2 << 3 << "ABCDE";
}

void TestOfferStorage::renumberingPlacesTheEditedItem()
{
    QFETCH(QList<int>, stored);
    QFETCH(int, index);
    QFETCH(int, position);
    QFETCH(QString, expected);
    QList<OfferItem> items;
    for (int i = 0; i < stored.size(); ++i) {
        items << textItem(QString(QChar('A' + i)), false);
        items.last().Poradi = stored[i];
    }
    // An existing item is written as a copy carrying the typed position. putItem replaces it,
    // moves it to the place that position names, returns its new index and renumbers every item 1
    // to n.
    OfferItem written = index < 0 ? textItem(QStringLiteral("X"), false) : items[index];
    written.Poradi = position;
    const int at = putItem(items, written, index);
    QCOMPARE(popisOf(items).join(QString()), expected);
    QCOMPARE(items[at].Popis, written.Popis);
    QList<int> oneToN;
    for (int i = 1; i <= items.size(); ++i)
        oneToN << i;
    QCOMPARE(positions(items), oneToN);
}

void TestOfferStorage::moveAndSort()
{
    QList<OfferItem> items;
    for (const char *name : {"Dveře", "čerpadlo", "Cihla", "chladič", "Hadice"})
        items << textItem(QString::fromUtf8(name), false);
    renumber(items);

    // Moving exchanges positions with the neighbour; nothing at either end.
    QCOMPARE(moveItem(items, 0, true), 0);
    QCOMPARE(moveItem(items, 4, false), 4);
    // Moving index 1 up swaps čerpadlo with Dveře and returns its new index, 0.
    QCOMPARE(moveItem(items, 1, true), 0);
    QCOMPARE(popisOf(items).first(), QStringLiteral("čerpadlo"));
    QCOMPARE(positions(items), (QList<int>{1, 2, 3, 4, 5}));

    // Sorting by a column renumbers in the new order (Czech: c, č, d, h, ch) and keeps the current item.
    const int current = sortItems(items, QStringLiteral("Popis"), 4);
    QCOMPARE(popisOf(items), (QStringList{"Cihla", "čerpadlo", "Dveře", "Hadice", "chladič"}));
    QCOMPARE(items[current].Popis, QStringLiteral("Hadice"));
    QCOMPARE(positions(items), (QList<int>{1, 2, 3, 4, 5}));

    // A deletion leaves a gap until the next renumbering.
    items.removeAt(1);
    QCOMPARE(positions(items), (QList<int>{1, 3, 4, 5}));
    renumber(items);
    QCOMPARE(positions(items), (QList<int>{1, 2, 3, 4}));

    // Locks: marked items, or the fallback; heading and text items are never locked.
    items << ordinary(QStringLiteral("Kotel"), 100) << ordinary(QStringLiteral("Čerpadlo"), 50);
    // No item is marked yet, so markedOr falls back to indices 0 and 4: Cihla, a text item, stays
    // unlocked while Kotel is locked. Once Čerpadlo is marked, markedOr returns it and it is
    // locked too.
    setLocked(items, markedOr(items, {0, 4}), true);
    QVERIFY(!items[0].IgnorHr);
    QVERIFY(items[4].IgnorHr);
    items[5].marked = true;
    setLocked(items, markedOr(items, {4}), true);
    QVERIFY(items[5].IgnorHr);
    QCOMPARE(markedCount(items), 1);
}

QTEST_GUILESS_MAIN(TestOfferStorage)
#include "tst_offerstorage.moc"
