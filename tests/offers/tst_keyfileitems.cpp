/*
 * Tests adding price-list items to an offer from records that name them by catalogue number or
 * abbreviation. addItemsByKeys is checked for the items it inserts, their order and quantities,
 * and the numbered notes it returns for records it cannot use; for pricing the same as a silent
 * pick; and for refusing a column outside the key fields. Further tests cover storing and
 * reloading the import settings, the offer card's clipboard path and its rights refusal, and the
 * ItemsFileDialog keeping entries after an error. Each database test builds its own OffersFixture,
 * and init skips them without a server.
 */
#include "OffersFixture.h"
#include "core/users/Rights.h"
#include "import/ui/ItemsFileDialog.h"
#include "offers/ItemCalculation.h"
#include "offers/KeyFileItems.h"
#include "offers/PriceListSource.h"
#include "offers/ui/OfferCard.h"
#include "offers/ui/OfferItemsView.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QTimer>
#include <QtTest>

using namespace offers;
using import::ItemsFileRecord;

namespace {
struct Added
{
    QString katalog;
    double quantity;
};
} // namespace
// Lets a list of records be a test data column.
Q_DECLARE_METATYPE(QList<ItemsFileRecord>)

class TestKeyFileItems : public QObject
{
    Q_OBJECT

private slots:
    void init() { KVINDAL_SKIP_WITHOUT_SERVER(); }
    void addByKeys_data();
    void addByKeys();
    void addedItemIsPricedLikeAPick();
    void fixedKeyColumnsOnly();
    void settingsRoundTrip();
    void cardAddsFromClipboard();
    void cardRefusedWithoutPriceListRight();
    void dialogKeepsEntriesOnError();
};

static QList<ItemsFileRecord> recs(std::initializer_list<std::pair<const char *, double>> list)
{
    QList<ItemsFileRecord> out;
    for (const auto &[key, q] : list)
        out.append({int(out.size()) + 1, QString::fromUtf8(key), q});
    return out;
}

void TestKeyFileItems::addByKeys_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QList<ItemsFileRecord>>("records");
    QTest::addColumn<QStringList>("added");   // Katalog of the items added, in offer order
    QTest::addColumn<QList<double>>("quantities");
    QTest::addColumn<QStringList>("notes");
    QTest::newRow("catalogue numbers") << "Katalog" << recs({{"FOL-45", 2}, {"PYT-10", 1.5}}) << QStringList{"FOL-45", "PYT-10"}
                                       << QList<double>{2, 1.5} << QStringList{};
    QTest::newRow("abbreviation column") << "Zkratka" << recs({{"T25", 3}}) << QStringList{"PPR-T25-PN20"} << QList<double>{3}
                                         << QStringList{};
    // One record can give two notes: spaces only count as an empty key, and a zero quantity is
    // noted as well; nothing of a noted record is added.
    QTest::newRow("empty key and zero quantity, both noted")
        << "Katalog" << recs({{"  ", 0}, {"FOL-45", -1}, {"KOS-3", 1}}) << QStringList{"KOS-3"} << QList<double>{1}
        << QStringList{"• záznam č. 1 - spojovací klíč je prázdný", "• záznam č. 1 - počet m.j. je nulový nebo záporný",
                       "• záznam č. 2 - počet m.j. je nulový nebo záporný"};
    // The trailing space is kept, so "FOL-45 " matches nothing although FOL-45 exists.
    QTest::newRow("not found, key not trimmed")
        << "Katalog" << recs({{"FOL-45 ", 1}, {"NENI", 1}})
        << QStringList{} << QList<double>{}
        << QStringList{"• záznam č. 1 - podle spojovacího klíče \"FOL-45 \" nebyla nalezena žádná položka v ceníku",
                       "• záznam č. 2 - podle spojovacího klíče \"NENI\" nebyla nalezena žádná položka v ceníku"};
    // DVA is given to two price-list rows by the setup below, so the key is ambiguous; KOS-3 is a
    // catalogue number, not an abbreviation.
    QTest::newRow("found more than once") << "Zkratka" << recs({{"DVA", 1}, {"KOS-3", 1}}) << QStringList{} << QList<double>{}
        << QStringList{"• záznam č. 1 - podle spojovacího klíče \"DVA\" bylo v ceníku nalezeno více položek",
                       "• záznam č. 2 - podle spojovacího klíče \"KOS-3\" nebyla nalezena žádná položka v ceníku"};
    // Quantities are rounded to four places: 1.23456 becomes 1.2346.
    QTest::newRow("quantity to four places") << "Katalog" << recs({{"KOS-3", 1.23456}}) << QStringList{"KOS-3"}
                                             << QList<double>{1.2346} << QStringList{};
    // A price-list row flagged with an error is refused with its own note, and later records are
    // still added.
    QTest::newRow("item with invalid prices refused") << "Katalog" << recs({{"CHYBA-1", 1}, {"FOL-45", 1}})
        << QStringList{"FOL-45"} << QList<double>{1}
        << QStringList{"• záznam č. 1 - položku \"CHYBA-1\" nelze použít - opravte položku otevřením a přeuložením nebo proveďte "
                       "přepočet cen"};
    // Quotes and SQL words are treated as plain key text, so both records are reported not found.
    QTest::newRow("a key that looks like SQL finds nothing") << "Katalog" << recs({{"x\" OR 1=1 --", 1}, {"' OR ''='", 1}})
        << QStringList{} << QList<double>{}
        << QStringList{"• záznam č. 1 - podle spojovacího klíče \"x\" OR 1=1 --\" nebyla nalezena žádná položka v ceníku",
                       "• záznam č. 2 - podle spojovacího klíče \"' OR ''='\" nebyla nalezena žádná položka v ceníku"};
}

void TestKeyFileItems::addByKeys()
{
    QFETCH(QString, column);
    QFETCH(QList<ItemsFileRecord>, records);
    QFETCH(QStringList, added);
    QFETCH(QList<double>, quantities);
    QFETCH(QStringList, notes);
    OffersFixture f;
    QVERIFY(f.opened);
    // Two rows share an abbreviation, and row 3 gets the CHYBA-1 catalogue number with its error
    // flag set, for the data rows above.
    QVERIFY(f.session.company.exec(QStringLiteral("UPDATE Zasoby SET Zkratka = 'DVA' WHERE ID IN (1, 2)")));
    QVERIFY(f.session.company.exec(QStringLiteral("UPDATE Zasoby SET Katalog = 'CHYBA-1', Chyba = 1 WHERE ID = 3")));
    // An offer with two items; the new ones go after the current (first) one, in file order.
    QList<OfferItem> items;
    // A first and a last text item, numbered 1 and 2, to show where new items land.
    for (const char *text : {"první", "poslední"}) {
        OfferItem t;
        t.Textova = true;
        t.Popis = QString::fromUtf8(text);
        t.Poradi = items.size() + 1;
        items.append(t);
    }
    // Current index 0 puts new items after the first item, in file order; the empty level leaves
    // the price level unchosen.
    const KeyFileResult result = addItemsByKeys(f.session, items, 0, QString(), column, records);
    QCOMPARE(result.notes, notes);
    QCOMPARE(result.added, added.size());
    QCOMPARE(items.size(), 2 + added.size());
    QCOMPARE(items.first().Popis, QStringLiteral("první"));
    QCOMPARE(items.last().Popis, QStringLiteral("poslední"));
    for (int i = 0; i < added.size(); ++i) {
        const OfferItem &item = items[1 + i];
        QCOMPARE(item.Katalog, added[i]);
        QVERIFY(item.CisloKarty > 0);
        QCOMPARE(item.PocetMJ, quantities[i]);
        // New items take order 2 onward, and the last text item is renumbered after them.
        QCOMPARE(item.Poradi, 2 + i);
    }
    if (!added.isEmpty())
        QCOMPARE(result.lastIndex, added.size());
    // No progress window is left showing after the call.
    QVERIFY(!f.progress.visible);
}

void TestKeyFileItems::addedItemIsPricedLikeAPick()
{
    OffersFixture f;
    QVERIFY(f.opened);
    const QString level = f.value(QStringLiteral("SELECT Kod FROM CenHladiny ORDER BY ID LIMIT 1")).toString();
    QList<OfferItem> items;
    // Index -1 on an empty offer puts the item at index 0.
    const KeyFileResult result = addItemsByKeys(f.session, items, -1, level, QStringLiteral("Katalog"), recs({{"PPR-T20-PN20", 12.5}}));
    QCOMPARE(result.added, 1);
    // The same item picked silently at the same level, then given the quantity and recalculated.
    const std::optional<PriceListRow> row = readPriceListRow(f.session.company, items[0].CisloKarty);
    QVERIFY(row);
    // The expected item is built the way a silent pick is: from the price-list row, then priced at
    // the level.
    OfferItem expected = itemFromPriceList(*row);
    priceAtLevel(expected, *row, level);
    QCOMPARE(items[0].CenHladina, expected.CenHladina);
    QCOMPARE(items[0].ProdCena, expected.ProdCena);
    expected.PocetMJ = 12.5;
    recalculateSilently(expected, SilentKind::Price);
    QCOMPARE(items[0].ProdCenaPo, expected.ProdCenaPo);
    QVERIFY(items[0].ProdCenaPo > 0);
}

void TestKeyFileItems::fixedKeyColumnsOnly()
{
    OffersFixture f;
    QVERIFY(f.opened);
    QList<OfferItem> items;
    // A column that is not one of the key fields never reaches the statement.
    const KeyFileResult result = addItemsByKeys(f.session, items, -1, QString(), QStringLiteral("1=1 OR Katalog"),
                                                recs({{"FOL-45", 1}}));
    QCOMPARE(result.added, 0);
    QCOMPARE(result.notes.size(), 1);
}

void TestKeyFileItems::settingsRoundTrip()
{
    OffersFixture f;
    QVERIFY(f.opened);
    const import::ItemsFileSettings defaults = loadKeyFileSettings(f.session);
    // Nothing stored yet gives the default settings.
    QCOMPARE(defaults, import::ItemsFileSettings{});
    // Unreadable stored values give the defaults.
    QVERIFY(saveUserValue(f.session, UserStore::Company, KeyFileKey::Source, QStringLiteral("abc")));
    QVERIFY(saveUserValue(f.session, UserStore::Company, KeyFileKey::KeyField, QStringLiteral("9")));
    // One unreadable value makes the whole set fall back to defaults, not just that field.
    QCOMPARE(loadKeyFileSettings(f.session), import::ItemsFileSettings{});
    import::ItemsFileSettings s;
    s.source = 1;
    s.keyField = 3;
    s.fileName = QStringLiteral("/tmp/objednávka.dbf");
    s.headerRow = false;
    s.keyColumn = QStringLiteral("KAT");
    s.quantityColumn = QStringLiteral("POCET");
    s.defaultQuantity = false;
    QVERIFY(saveKeyFileSettings(f.session, s));
    QCOMPARE(loadKeyFileSettings(f.session), s);
    QCOMPARE(loadUserValue(f.session, UserStore::Company, 48), QStringLiteral("0"));
    // Saving also writes the descriptive text of entry 51 into Uzivatelske.
    QCOMPARE(f.value(QStringLiteral("SELECT Popis FROM Uzivatelske WHERE IDHodnoty = 51")).toString(),
             QStringLiteral("Import položek - defaultní počet mj"));
}

void TestKeyFileItems::cardAddsFromClipboard()
{
    OffersFixture f;
    QVERIFY(f.opened);
    OfferCard card(f.session);
    QVERIFY(card.prepare(CardMode::New));
    // A header line, then a found key, a missing key, an empty key and a quantity with a decimal
    // comma, 0,5.
    QApplication::clipboard()->setText(QStringLiteral("Katalog\tPočet\nFOL-45\t2\nNENI\t1\n\t3\nCIS-1\t0,5\n"));
    bool shown = false;
    // Queued now, it runs once addItemsFromKeyFile below has opened the dialog modally, and fills
    // in the dialog as a user would.
    QTimer::singleShot(0, [&] {
        auto *d = qobject_cast<ItemsFileDialog *>(QApplication::activeModalWidget());
        QVERIFY(d);
        shown = true;
        QCOMPARE(d->windowTitle(), QStringLiteral("Hromadné přidání položek z ceníku"));
        d->sourceBox()->setCurrentIndex(int(import::ItemsSource::Clipboard));
        QVERIFY(d->fileEdit()->isHidden());
        d->defaultQuantityBox()->setChecked(false);
        // Columns are picked by number: 1 holds the key and 2 the quantity.
        d->keyColumnBox()->setCurrentText(QStringLiteral("1"));
        d->quantityColumnBox()->setCurrentText(QStringLiteral("2"));
        d->accept();
    });
    card.addItemsFromKeyFile();
    QVERIFY(shown);
    QCOMPARE(card.offer().items.size(), 2);
    QCOMPARE(card.offer().items[0].Katalog, QStringLiteral("FOL-45"));
    QCOMPARE(card.offer().items[0].PocetMJ, 2.0);
    QCOMPARE(card.offer().items[1].Katalog, QStringLiteral("CIS-1"));
    QCOMPARE(card.offer().items[1].PocetMJ, 0.5);
    QVERIFY(card.isModified());
    // The card's current item moves to the last one added.
    QCOMPARE(card.items()->currentIndex(), 1);
    // Records are counted from the first data line, so with the header skipped NENI is record 2
    // and the empty key record 3.
    QCOMPARE(f.prompter.last(),
             QStringLiteral("Upozornění - nebylo možné přidat tyto položky:\n"
                            "• záznam č. 2 - podle spojovacího klíče \"NENI\" nebyla nalezena žádná položka v ceníku\n"
                            "• záznam č. 3 - spojovací klíč je prázdný"));
    // The seven settings were stored; the next run opens with them.
    QCOMPARE(loadUserValue(f.session, UserStore::Company, KeyFileKey::Source), QStringLiteral("2"));
    QCOMPARE(loadUserValue(f.session, UserStore::Company, KeyFileKey::DefaultQuantity), QStringLiteral("0"));
    // The second run must open with the stored source, key column and default quantity choice.
    QTimer::singleShot(0, [&] {
        auto *d = qobject_cast<ItemsFileDialog *>(QApplication::activeModalWidget());
        QVERIFY(d);
        QCOMPARE(d->sourceBox()->currentIndex(), int(import::ItemsSource::Clipboard));
        QCOMPARE(d->keyColumnBox()->currentText(), QStringLiteral("1"));
        QVERIFY(!d->defaultQuantityBox()->isChecked());
        d->reject();
    });
    const int messages = f.prompter.messages.size();
    card.addItemsFromKeyFile();
    QCOMPARE(card.offer().items.size(), 2);
    // A cancelled dialog adds no items and shows no message.
    QCOMPARE(f.prompter.messages.size(), messages);
}

void TestKeyFileItems::cardRefusedWithoutPriceListRight()
{
    OffersFixture f;
    QVERIFY(f.opened);
    // With the price-list grade set to 3, the card refuses with kRefusalText and adds nothing.
    f.session.user.graded[size_t(Module::Cenik)] = 3;
    OfferCard card(f.session);
    QVERIFY(card.prepare(CardMode::New));
    card.addItemsFromKeyFile();
    QCOMPARE(f.prompter.last(), kRefusalText);
    QVERIFY(card.offer().items.isEmpty());
}

void TestKeyFileItems::dialogKeepsEntriesOnError()
{
    ScriptedPrompter prompter;
    import::ItemsFileSettings s;
    s.source = int(import::ItemsSource::Clipboard);
    s.keyColumn = QStringLiteral("1");
    s.quantityColumn = QStringLiteral("2");
    s.defaultQuantity = false;
    ItemsFileDialog d(prompter, s);
    // A fixed reader replaces the system clipboard; "dva" is not a number, so accept must fail.
    d.setClipboardReader([] { return QStringLiteral("A1\tdva\n"); });
    d.headerBox()->setChecked(false);
    d.show();
    d.accept();
    QCOMPARE(prompter.last(), QStringLiteral("Chyba ve zdroji na řádku 1: hodnotu \"dva\" nelze konvertovat na počet mj."));
    // A failed accept leaves the dialog open with its column entries as typed.
    QVERIFY(d.isVisible());
    QCOMPARE(d.keyColumnBox()->currentText(), QStringLiteral("1"));
    // dBase offers no column numbers and hides the header choice; the typed field stays.
    d.sourceBox()->setCurrentIndex(int(import::ItemsSource::Dbf));
    // For dBase the column list is emptied, but the typed key field text stays, the header choice
    // is hidden and the file name field appears.
    QCOMPARE(d.keyColumnBox()->count(), 0);
    QCOMPARE(d.keyColumnBox()->currentText(), QStringLiteral("1"));
    QVERIFY(d.headerBox()->isHidden());
    QVERIFY(!d.fileEdit()->isHidden());
    d.accept();
    // Accepting a dBase source without a file name is refused with a message.
    QCOMPARE(prompter.last(), QStringLiteral("Zadejte název zdrojového souboru."));
    d.defaultQuantityBox()->setChecked(true);
    // Using the default quantity hides the quantity column choice.
    QVERIFY(d.quantityColumnBox()->isHidden());
    d.sourceBox()->setCurrentIndex(int(import::ItemsSource::Clipboard));
    // Back on the clipboard, column numbers 1 to 99 are offered again.
    QCOMPARE(d.keyColumnBox()->count(), 99);
    d.accept();
    QVERIFY(!d.isVisible());
    // With the header option off, the single line is a data record, and its key A1 is read.
    QCOMPARE(d.records().size(), 1);
    QCOMPARE(d.records().first().key, QStringLiteral("A1"));
}

QTEST_MAIN(TestKeyFileItems)
#include "tst_keyfileitems.moc"
