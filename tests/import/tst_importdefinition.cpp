/*
 * Tests import definitions against their stored settings text: fully filled price-list and
 * address-book definitions are written out and read back, the key order and the CR LF and -1/0
 * encoding are pinned, and single keys are read through SettingsText. Further tests cover
 * new-definition defaults, implicit table names, the validation messages, and saving, listing,
 * loading, finding and deleting rows with rights and record locks. compareDefinitions and keysOf
 * are shared by several tests. init skips every test when no server is available.
 */
#include "TestServer.h"
// Import definitions: the settings text, defaults, validation and the table Import.
#include "PriceListFixture.h"
#include "core/locks/RecordLock.h"
#include "core/users/Rights.h"
#include "import/ImportDefinition.h"

#include <QtTest>

using namespace import;

// Needed so Definition can be a QTest data column and travel through QFETCH.
Q_DECLARE_METATYPE(import::Definition)

namespace {

// Every key gets a value other than its default, so a key lost in a round trip shows up as a
// difference. The file and table names contain '=' and '#' so that values holding them are read
// back whole.
Definition fullPriceList()
{
    Definition d = Definition::newPriceList();
    d.nazev = QStringLiteral("Ceník dodavatele");
    d.popis = QStringLiteral("každý týden\nřádek dva");
    d.dbSource = QStringLiteral("CSV");
    d.dbFileName = QStringLiteral("/home/prodejna/cenik=2025.csv");
    d.dbTableName = QStringLiteral("cenik=2025#csv");
    PriceListSettings &p = d.price;
    p.porovnavat = true;
    p.reference = 1;  // Čár. kódu
    p.novaPolozka = false;
    p.idListu = 3;
    p.idSkup = 7;
    p.hledatPouzeV = true;
    p.idListuHledatV = 4;
    p.hledatVeSkup = true;
    p.idSkupHledatV = 9;
    // Field i is ticked when i is even and fixed when i is divisible by 3; for example field 3 is
    // unticked and fixed, and field 4 is ticked and read from a column.
    for (int i = 0; i < PriceFieldCount; ++i)
        p.fields[size_t(i)] = {i % 2 == 0, i % 3 == 0 ? kFixedValue : kFromColumn, QStringLiteral("Sloupec %1").arg(i)};
    // Reference 1 is the bar code, so that field is mapped from the column EAN. deriveReference
    // then turns it into RefField=BARCODE and RefDBField=EAN, as keyOrder expects.
    p.fields[PfBarCode] = {true, kFromColumn, QStringLiteral("EAN")};
    p.typHodnota = 1;
    p.prodCenaTypCeny = 1;
    p.nastavNaNove = true;
    p.checkCenSkup = true;
    p.cenSkupina = QStringLiteral("MAT");
    p.checkIdentif = true;
    p.identif = QStringLiteral("_A_B_");
    p.checkZaokrouhleni = true;
    p.zaokrouhleni = 2;
    p.checkTypCeny = true;
    p.typCeny = 1;
    p.checkPrepocitat = true;
    p.prepocitat = 1;
    p.prepocPodle = 1;
    deriveReference(d);
    return d;
}

// Odd fields are ticked and every fourth field is fixed. The name field, used as the reference, is
// then overridden to read from a column.
Definition fullAddressBook()
{
    Definition d = Definition::newAddressBook();
    d.nazev = QStringLiteral("Odběratelé");
    d.dbSource = QStringLiteral("XLSX");
    d.dbFileName = QStringLiteral("/data/firmy.xlsx");
    d.dbTableName = QStringLiteral("List1");
    d.address.porovnavat = true;
    d.address.reference = 2;  // Názvu
    d.address.novaPolozka = true;
    for (int i = 0; i < AddressFieldCount; ++i)
        d.address.fields[size_t(i)] = {i % 2 == 1, i % 4 == 0 ? kFixedValue : kFromColumn, QStringLiteral("Pole %1").arg(i)};
    d.address.fields[AfNazev] = {true, kFromColumn, QStringLiteral("Firma")};
    d.address.nastavNaNove = true;
    d.address.checkCenHlad = true;
    d.address.cenHlad = QStringLiteral("VO");
    deriveReference(d);
    return d;
}

// Compares only the settings part selected by typOperace, since the other part is not written to
// the text. Each field failure names the field's stem.
void compareDefinitions(const Definition &a, const Definition &b)
{
    QCOMPARE(a.typOperace, b.typOperace);
    QCOMPARE(a.dbSource, b.dbSource);
    QCOMPARE(a.dbFileName, b.dbFileName);
    QCOMPARE(a.dbTableName, b.dbTableName);
    QCOMPARE(a.refField, b.refField);
    QCOMPARE(a.refDbField, b.refDbField);
    const PriceListSettings &p = a.price, &q = b.price;
    if (a.typOperace == kPriceListImport) {
        QCOMPARE(p.porovnavat, q.porovnavat);
        QCOMPARE(p.reference, q.reference);
        QCOMPARE(p.novaPolozka, q.novaPolozka);
        QCOMPARE(p.idListu, q.idListu);
        QCOMPARE(p.idSkup, q.idSkup);
        QCOMPARE(p.hledatPouzeV, q.hledatPouzeV);
        QCOMPARE(p.idListuHledatV, q.idListuHledatV);
        QCOMPARE(p.hledatVeSkup, q.hledatVeSkup);
        QCOMPARE(p.idSkupHledatV, q.idSkupHledatV);
        for (int i = 0; i < PriceFieldCount; ++i)
            QVERIFY2(p.fields[size_t(i)] == q.fields[size_t(i)], qPrintable(priceFields()[size_t(i)].stem));
        QCOMPARE(p.typHodnota, q.typHodnota);
        QCOMPARE(p.prodCenaTypCeny, q.prodCenaTypCeny);
        QCOMPARE(p.nastavNaNove, q.nastavNaNove);
        QCOMPARE(p.checkCenSkup, q.checkCenSkup);
        QCOMPARE(p.cenSkupina, q.cenSkupina);
        QCOMPARE(p.checkIdentif, q.checkIdentif);
        QCOMPARE(p.identif, q.identif);
        QCOMPARE(p.checkZaokrouhleni, q.checkZaokrouhleni);
        QCOMPARE(p.zaokrouhleni, q.zaokrouhleni);
        QCOMPARE(p.checkTypCeny, q.checkTypCeny);
        QCOMPARE(p.typCeny, q.typCeny);
        QCOMPARE(p.checkPrepocitat, q.checkPrepocitat);
        QCOMPARE(p.prepocitat, q.prepocitat);
        QCOMPARE(p.prepocPodle, q.prepocPodle);
    } else {
        QCOMPARE(a.address.porovnavat, b.address.porovnavat);
        QCOMPARE(a.address.reference, b.address.reference);
        QCOMPARE(a.address.novaPolozka, b.address.novaPolozka);
        for (int i = 0; i < AddressFieldCount; ++i)
            QVERIFY2(a.address.fields[size_t(i)] == b.address.fields[size_t(i)], qPrintable(addressFields()[size_t(i)].stem));
        QCOMPARE(a.address.nastavNaNove, b.address.nastavNaNove);
        QCOMPARE(a.address.checkCenHlad, b.address.checkCenHlad);
        QCOMPARE(a.address.cenHlad, b.address.cenHlad);
    }
}

// Returns the keys in the order their lines appear in the text.
QStringList keysOf(const QString &text)
{
    QStringList keys;
    const SettingsText parsed = SettingsText::parse(text);
    for (const auto &line : parsed.lines())
        keys << line.first;
    return keys;
}

} // namespace

class TestImportDefinition : public QObject
{
    Q_OBJECT
private slots:
    void init() { KVINDAL_SKIP_WITHOUT_SERVER(); }
    void roundTrip_data()
    {
        QTest::addColumn<Definition>("definition");
        QTest::newRow("price list, every key set") << fullPriceList();
        QTest::newRow("price list, new") << Definition::newPriceList();
        QTest::newRow("address book, every key set") << fullAddressBook();
        QTest::newRow("address book, new") << Definition::newAddressBook();
    }
    void roundTrip()
    {
        QFETCH(Definition, definition);
        const QString text = settingsText(definition);
        // Lines must be separated by CR LF, so any text with a line feed must also contain CR LF.
        QVERIFY(!text.contains(QLatin1Char('\n')) || text.contains(QStringLiteral("\r\n")));
        Definition back;
        // The operation type is not among the keys, so it is copied before the text is applied.
        back.typOperace = definition.typOperace;
        applySettings(back, text);
        compareDefinitions(back, definition);
        // Writing the read-back definition must reproduce the text exactly, so reading and writing
        // are inverse in both directions.
        QCOMPARE(settingsText(back), text);
    }

    void keyOrder()
    {
        const QStringList price = keysOf(settingsText(fullPriceList()));
        QCOMPARE(price.mid(0, 13),
                 (QStringList{"DBSource", "DBFileName", "DBTableName", "Porovnavat", "RefField", "RefDBField",
                              "CheckNovaPolozka", "IDListu", "IDSkup", "CheckHledatPouzeV", "IDListuHLedatV",
                              "CheckHledatVeSkup", "IDSkupHledatV"}));
        QCOMPARE(price.mid(13, 3), (QStringList{"CheckPopis", "SourcePopis", "ValuePopis"}));
        QCOMPARE(price.mid(price.indexOf("CheckHodnota"), 8),
                 (QStringList{"CheckHodnota", "TypHodnota", "SourceHodnota", "ValueHodnota", "CheckProdCena",
                              "ProdCenaTypCeny", "SourceProdCena", "ValueProdCena"}));
        QCOMPARE(price.mid(price.size() - 12),
                 (QStringList{"CheckNastavNaNove", "CheckCenSkup", "CenSkupina", "CheckIdentif", "Identif",
                              "CheckZaokrouhleni", "ValueZaokrouhleni", "CheckTypCeny", "ValueTypCeny",
                              "CheckPrepocitat", "ValuePrepocitat", "ValuePrepocPodle"}));
        // 13 header keys, 10 fields with a Check/Source/Value triple, 8 keys for the two price
        // fields that carry an extra type key, and 12 closing keys, 63 in all.
        QCOMPARE(price.size(), 13 + 10 * 3 + 8 + 12);

        const QStringList address = keysOf(settingsText(fullAddressBook()));
        QCOMPARE(address.mid(7, 3), (QStringList{"CheckNazevAdr", "SourceNazevAdr", "ValueNazevAdr"}));
        QCOMPARE(address.mid(address.size() - 6, 3), (QStringList{"CheckPoznamkaAdr", "SourcePoznamkaAdr", "ValuePoznamkaAdr"}));
        QCOMPARE(address.mid(address.size() - 3), (QStringList{"CheckNastavNaNoveAdr", "CheckCenHladAdr", "CenHladAdr"}));
        // 7 header keys, 14 field triples and 3 closing keys, 52 in all.
        QCOMPARE(address.size(), 7 + 14 * 3 + 3);

        // Booleans as -1 / 0, lines separated by CR LF.
        const QString text = settingsText(fullPriceList());
        QVERIFY(text.startsWith(QStringLiteral("DBSource=CSV\r\nDBFileName=/home/prodejna/cenik=2025.csv\r\n")));
        QVERIFY(text.contains(QStringLiteral("\r\nPorovnavat=-1\r\nRefField=BARCODE\r\nRefDBField=EAN\r\nCheckNovaPolozka=0\r\n")));
    }

    void reading_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("expected");
        QTest::newRow("true") << "CheckPopis=-1" << "CheckPopis" << "bool" << "1";
        QTest::newRow("false") << "CheckPopis=0" << "CheckPopis" << "bool" << "0";
        QTest::newRow("unparsable boolean is false") << "CheckPopis=ano" << "CheckPopis" << "bool" << "0";
        QTest::newRow("missing boolean is false") << "Jiny=-1" << "CheckPopis" << "bool" << "0";
        QTest::newRow("key without regard to case") << "checkpopis=-1" << "CheckPopis" << "bool" << "1";
        // Keys are matched without regard to case, and the first matching line is taken.
        QTest::newRow("first match wins") << "RefField=PLU\r\nREFFIELD=KATALOG" << "RefField" << "text" << "PLU";
        QTest::newRow("value after the first =") << "ValuePopis=a=b" << "ValuePopis" << "text" << "a=b";
        QTest::newRow("missing text is empty") << "X=1" << "ValuePopis" << "text" << "";
        QTest::newRow("integer") << "IDListu=12" << "IDListu" << "int" << "12";
        QTest::newRow("unparsable integer is 0") << "IDListu=dvanáct" << "IDListu" << "int" << "0";
        QTest::newRow("LF lines read too") << "A=1\nIDListu=5" << "IDListu" << "int" << "5";
        // ImportPC is read as true unless it is readably false, which is the reverse of an
        // ordinary boolean key.
        QTest::newRow("ImportPC missing is true") << "X=0" << "ImportPC" << "money" << "1";
        QTest::newRow("ImportPC unreadable is true") << "ImportPC=snad" << "ImportPC" << "money" << "1";
        QTest::newRow("ImportPC false") << "ImportPC=0" << "ImportPC" << "money" << "0";
    }
    void reading()
    {
        QFETCH(QString, text);
        QFETCH(QString, key);
        QFETCH(QString, kind);
        QFETCH(QString, expected);
        const SettingsText t = SettingsText::parse(text);
        QString got;
        // Booleans are printed through QString::number, so true compares as "1".
        if (kind == "bool")
            got = QString::number(t.boolean(key));
        else if (kind == "int")
            got = QString::number(t.integer(key));
        else if (kind == "money")
            got = QString::number(moneyImportPrices(t));
        else
            got = t.text(key);
        QCOMPARE(got, expected);
    }

    void defaults()
    {
        // A new price-list definition: matching by catalogue, new items created, nothing imported.
        Definition d = Definition::newPriceList();
        QVERIFY(d.price.porovnavat);
        QCOMPARE(priceReferences()[d.price.reference].code, QStringLiteral("KATALOG"));
        QVERIFY(d.price.novaPolozka);
        QCOMPARE(d.price.idListu, 0);
        QVERIFY(!d.price.hledatPouzeV);
        for (const FieldMapping &f : d.price.fields) {
            QVERIFY(!f.check);
            QCOMPARE(f.source, kFromColumn);
        }
        QCOMPARE(d.price.typHodnota, 0);
        QCOMPARE(d.price.zaokrouhleni, 0);
        QCOMPARE(d.price.prepocitat, 0);
        QVERIFY(!d.price.checkCenSkup && !d.price.checkIdentif && !d.price.checkZaokrouhleni && !d.price.checkTypCeny
                && !d.price.checkPrepocitat && !d.price.nastavNaNove);

        // An empty settings text reads every key as false, 0 or empty.
        Definition empty;
        // Even with no DBSource key, the source still reads as MDB.
        applySettings(empty, QString());
        QVERIFY(!empty.price.porovnavat);
        QVERIFY(!empty.price.novaPolozka);
        QCOMPARE(empty.dbSource, QStringLiteral("MDB"));
        // DBSource and RefField are read without regard to case.
        Definition lower;
        // The codes are stored in upper case, and RefField also selects the matching price
        // reference.
        applySettings(lower, QStringLiteral("DBSource=csv\r\nRefField=plu"));
        QCOMPARE(lower.dbSource, QStringLiteral("CSV"));
        QCOMPARE(lower.refField, QStringLiteral("PLU"));
        QCOMPARE(priceReferences()[lower.price.reference].code, QStringLiteral("PLU"));
        // Choices out of range fall back to the first option.
        Definition odd;
        // 7 is outside the rounding choices and 5 outside the field sources, so both become 0.
        applySettings(odd, QStringLiteral("ValueZaokrouhleni=7\r\nSourcePopis=5"));
        QCOMPARE(odd.price.zaokrouhleni, 0);
        QCOMPARE(odd.price.fields[PfPopis].source, 0);
    }

    void implicitTables_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("table");
        // dBase takes the base name of the file; a text file keeps its whole name with dots turned
        // into '#'; Excel gives none, because a sheet is chosen instead.
        QTest::newRow("dbase") << "DBF" << "/data/cenik.dbf" << "cenik";
        QTest::newRow("text") << "CSV" << "/data/cenik.2025.csv" << "cenik#2025#csv";
        QTest::newRow("excel has sheets") << "XLS" << "/data/cenik.xls" << "";
    }
    void implicitTables()
    {
        QFETCH(QString, code);
        QFETCH(QString, file);
        QFETCH(QString, table);
        QCOMPARE(implicitTableName(code, file), table);
    }

    void validation_data()
    {
        QTest::addColumn<Definition>("definition");
        QTest::addColumn<QString>("message");
        // Each row below copies a valid definition and breaks one thing; an empty message means
        // the definition is valid. New items are switched on here because fullPriceList turns them
        // off.
        Definition ok = fullPriceList();
        ok.price.novaPolozka = true;
        QTest::newRow("valid price list") << ok << QString();

        Definition noName = ok;
        noName.nazev = QStringLiteral("   ");
        QTest::newRow("no name") << noName << kNameMissingText;

        Definition fixedReference = ok;
        fixedReference.price.fields[PfBarCode].source = kFixedValue;
        QTest::newRow("reference mapped to a fixed value") << fixedReference << kReferenceMissingText;

        Definition unticked = ok;
        unticked.price.fields[PfBarCode].check = false;
        QTest::newRow("reference not imported") << unticked << kReferenceMissingText;

        Definition noColumn = ok;
        noColumn.price.fields[PfBarCode].value.clear();
        QTest::newRow("reference without a column") << noColumn << kReferenceMissingText;

        // Built from the unticked reference, yet the message is about the place for new items,
        // because without matching the reference is not checked.
        Definition noMatching = unticked;
        noMatching.price.porovnavat = false;
        noMatching.price.idListu = 0;
        QTest::newRow("neporovnávat needs sheet and group") << noMatching << kNewItemPlaceText;

        Definition noGroup = ok;
        noGroup.price.idSkup = 0;
        QTest::newRow("new items without a group") << noGroup << kNewItemPlaceText;

        // Matching without creating new items needs neither a sheet nor a group, even when both
        // are 0.
        Definition onlyUpdate = noGroup;
        onlyUpdate.price.novaPolozka = false;
        onlyUpdate.price.idListu = 0;
        QTest::newRow("matching without new items needs no place") << onlyUpdate << QString();

        Definition filterSheet = ok;
        filterSheet.price.idListuHledatV = 0;
        QTest::newRow("filter without a sheet") << filterSheet << kFilterSheetText;

        Definition filterGroup = ok;
        filterGroup.price.idSkupHledatV = 0;
        QTest::newRow("filter in a group without one") << filterGroup << kFilterGroupText;

        Definition filterNoGroup = filterGroup;
        filterNoGroup.price.hledatVeSkup = false;
        QTest::newRow("filter by sheet only") << filterNoGroup << QString();

        Definition lineBreak = ok;
        // A CR LF here would start a new key line in the settings text, so validation rejects it
        // and names the field.
        lineBreak.dbFileName = QStringLiteral("/data/a.csv\r\nPorovnavat=0");
        QTest::newRow("line break in the file name") << lineBreak << lineBreakText(QStringLiteral("Název zdrojového souboru"));

        Definition nul = ok;
        nul.price.fields[PfPopis].value = QStringLiteral("Popis") + QChar(0) + QStringLiteral("x");
        QTest::newRow("NUL in a column name") << nul << lineBreakText(QStringLiteral("Popis položky"));

        Definition lf = ok;
        lf.price.identif = QStringLiteral("_A_\nIDListu=1");
        QTest::newRow("line feed in the identifiers") << lf << lineBreakText(QStringLiteral("Identifikátory"));

        Definition addr = fullAddressBook();
        QTest::newRow("valid address book") << addr << QString();

        Definition addrRef = addr;
        // Reference 0 is IČO; making that field fixed leaves matching without a column.
        addrRef.address.reference = 0;  // IČO, mapped to a column only in odd rows
        addrRef.address.fields[AfICO] = {true, kFixedValue, QStringLiteral("123")};
        QTest::newRow("address reference fixed") << addrRef << kReferenceMissingText;

        Definition addrNoMatch = addrRef;
        // Without matching, the fixed reference is accepted.
        addrNoMatch.address.porovnavat = false;
        QTest::newRow("address without matching") << addrNoMatch << QString();

        Definition addrBreak = addr;
        addrBreak.address.cenHlad = QStringLiteral("VO\rX");
        QTest::newRow("address level with CR") << addrBreak << lineBreakText(QStringLiteral("Cenovou hladinu"));
    }
    void validation()
    {
        QFETCH(Definition, definition);
        QFETCH(QString, message);
        QCOMPARE(validate(definition), message);
    }

    void referencePairFollowsTheChosenField()
    {
        // Besides returning a message, validate re-derives refField and refDbField from the chosen
        // reference field. Once matching is off and the field is unticked, it clears both.
        Definition d = fullPriceList();
        d.price.reference = 0;  // Katalogu
        d.price.fields[PfKatalog] = {true, kFromColumn, QStringLiteral("Kat. číslo")};
        QCOMPARE(validate(d), QString());
        QCOMPARE(d.refField, QStringLiteral("KATALOG"));
        QCOMPARE(d.refDbField, QStringLiteral("Kat. číslo"));
        d.price.porovnavat = false;
        d.price.fields[PfKatalog].check = false;
        QCOMPARE(validate(d), QString());
        QCOMPARE(d.refField, QString());
        QCOMPARE(d.refDbField, QString());
    }

    void storeAndList()
    {
        PriceListFixture f;
        QVERIFY(f.opened);
        // Real sheet and group rows are needed, so that their IDs survive the check for vanished
        // places.
        const qint64 sheet = f.add("Sklady", {{"Nazev", "Materiál"}, {"Poradi", 1}});
        const qint64 group = f.add("Skupiny", {{"Sklad", sheet}, {"Nazev", "Kabely"}});
        Definition d = fullPriceList();
        d.price.idListu = sheet;
        d.price.idSkup = group;
        d.price.idListuHledatV = sheet;
        d.price.idSkupHledatV = group;
        QCOMPARE(validate(d), QString());
        QVERIFY(saveDefinition(f.session, d));
        // Saving assigns the row ID to the definition in place.
        QVERIFY(d.id > 0);

        Definition address = fullAddressBook();
        QVERIFY(saveDefinition(f.session, address));
        QCOMPARE(listDefinitions(f.session.company).size(), 2);
        QCOMPARE(listDefinitions(f.session.company).first().nazev, QStringLiteral("Ceník dodavatele"));

        std::optional<Definition> back = loadDefinition(f.session.company, d.id);
        QVERIFY(back);
        QCOMPARE(back->nazev, d.nazev);
        QCOMPARE(back->popis, d.popis);
        compareDefinitions(*back, d);
        // findDefinition accepts the ID as text or a name matched without regard to case, and
        // returns nothing when neither matches.
        QCOMPARE(findDefinition(f.session.company, QString::number(d.id)), std::optional<qint64>(d.id));
        QCOMPARE(findDefinition(f.session.company, QStringLiteral("odběratelé")), std::optional<qint64>(address.id));
        QVERIFY(!findDefinition(f.session.company, QStringLiteral("nic takového")));

        // Update keeps the ID.
        back->nazev = QStringLiteral("Jiný název");
        QVERIFY(saveDefinition(f.session, *back));
        QCOMPARE(back->id, d.id);
        QCOMPARE(f.value("SELECT Nazev FROM Import WHERE ID = :ID", {{"ID", d.id}}).toString(), QStringLiteral("Jiný název"));

        // A deleted group (and a deleted sheet) are read as none, so the run reports them.
        QVERIFY(f.session.company.exec("DELETE FROM Skupiny WHERE ID = :ID", {{"ID", group}}));
        Definition loaded = *loadDefinition(f.session.company, d.id);
        dropVanishedPlaces(f.session.company, loaded);
        QCOMPARE(loaded.price.idListu, sheet);
        QCOMPARE(loaded.price.idSkup, 0);
        QCOMPARE(loaded.price.idSkupHledatV, 0);
    }

    void deleting_data()
    {
        QTest::addColumn<int>("right");
        QTest::addColumn<bool>("held");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<bool>("deleted");
        QTest::addColumn<QString>("message");
        // Right grades follow rights: 0 full access, 1 without the right to delete, 2 read only.
        // message is the last text shown by the prompter.
        QTest::newRow("full right, confirmed") << 0 << false << true << true << kDeleteQuestion;
        QTest::newRow("full right, not confirmed") << 0 << false << false << false << kDeleteQuestion;
        QTest::newRow("without the right to delete") << 1 << false << true << false << kRefusalText;
        QTest::newRow("read only") << 2 << false << true << false << kRefusalText;
        QTest::newRow("held by another station") << 0 << true << true << false << kRecordInUseDeleteText;
    }
    void deleting()
    {
        QFETCH(int, right);
        QFETCH(bool, held);
        QFETCH(bool, answer);
        QFETCH(bool, deleted);
        QFETCH(QString, message);
        PriceListFixture f;
        QVERIFY(f.opened);
        Definition d = Definition::newAddressBook();
        d.nazev = QStringLiteral("Firmy");
        QVERIFY(saveDefinition(f.session, d));
        // The right is lowered only after the save, so the setup itself is not refused.
        f.session.user.graded[size_t(Module::Import)] = right;
        // The lock of a definition is named globally, whatever company holds it.
        QCOMPARE(QFileInfo(lockPath(f.session, kImportTable, d.id)).fileName(),
                 QStringLiteral("~Global~Import~%1.lck").arg(d.id));
        std::unique_ptr<LockHeldElsewhere> other;
        if (held) {
            // Holds the definition's lock file as another station would. The deletion must then be
            // refused even though the answer is yes.
            other = std::make_unique<LockHeldElsewhere>(lockPath(f.session, kImportTable, d.id));
            QVERIFY(other->ready());
        }
        // The scripted answer is given to the deletion question.
        f.prompter.answers = {answer};
        QCOMPARE(deleteDefinition(f.session, d.id), deleted);
        QCOMPARE(f.prompter.last(), message);
        // The list size shows whether the row was actually removed.
        QCOMPARE(listDefinitions(f.session.company).size(), deleted ? 0 : 1);
    }

    void rights_data()
    {
        QTest::addColumn<int>("right");
        QTest::addColumn<bool>("open");
        QTest::addColumn<bool>("add");
        QTest::addColumn<bool>("run");
        QTest::addColumn<bool>("readOnly");
        QTest::newRow("0 plný přístup") << 0 << true << true << true << false;
        QTest::newRow("1 bez práva smazat") << 1 << true << true << true << false;
        QTest::newRow("2 pouze pro čtení") << 2 << true << false << false << true;
        QTest::newRow("3 nepřístupno") << 3 << false << false << false << false;
    }
    void rights()
    {
        QFETCH(int, right);
        QFETCH(bool, open);
        QFETCH(bool, add);
        QFETCH(bool, run);
        QFETCH(bool, readOnly);
        PriceListFixture f;
        f.session.user.graded[size_t(Module::Import)] = right;
        // Grade 2 still opens the import read-only but may neither add nor run; grade 3 allows
        // nothing.
        QCOMPARE(mayOpenImport(f.session), open);
        QCOMPARE(mayAddDefinition(f.session), add);
        QCOMPARE(mayRunImport(f.session), run);
        QCOMPARE(definitionsReadOnly(f.session), readOnly);
    }
};

// The tests need no GUI, so they run without a display.
QTEST_GUILESS_MAIN(TestImportDefinition)
#include "tst_importdefinition.moc"
