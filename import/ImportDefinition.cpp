/*
 * Turns stored import definitions into their Key=Value settings text and back, checks them before
 * saving, and reads, writes and deletes rows of table Import. SettingsText splits the text into
 * ordered key/value pairs, and its typed readers look keys up by the first case-insensitive match.
 * settingsText writes a price-list or address definition's keys in a fixed order, and
 * applySettings reads them back; other operation kinds keep only their raw text. saveDefinition
 * stores settingsText(d) with RefField as d holds it, so validate, which derives that pair, runs
 * first. The static tables of source kinds, target fields and reference options are built once and
 * indexed by the PriceField and AddressField enum values.
 */
#include "import/ImportDefinition.h"

#include "core/Prompter.h"
#include "core/Session.h"
#include "core/db/Database.h"
#include "core/locks/RecordLock.h"
#include "core/users/Rights.h"

#include <QFileInfo>
#include <QSqlQuery>
#include <QVariant>

namespace import {

// ---------------------------------------------------------------------------------------------
// Settings text

SettingsText SettingsText::parse(const QString &text)
{
    // Each line holding '=' becomes one pair, split at its first '=', so "A=b=c" gives key "A" and
    // value "b=c". Keys and values are not trimmed. Duplicate keys are all kept, but raw() only
    // ever sees the first.
    SettingsText s;
    // CR LF is the stored form; a lone LF or CR (a text edited elsewhere) separates lines too.
    QString normal = text;
    // CR LF is replaced before lone CRs, so it becomes one break and not two. The extra empty line
    // would be dropped anyway, since it has no '='.
    normal.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    normal.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // Empty lines and lines without '=' are skipped. A line starting with '=' gives an empty key.
    for (const QString &line : normal.split(QLatin1Char('\n'))) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        s.m_lines.append({line.left(eq), line.mid(eq + 1)});
    }
    return s;
}

// Pairs are written back in their stored order, joined by CR LF with no trailing break. Values are
// not escaped, which is why validate refuses values holding a line break or NUL.
QString SettingsText::toText() const
{
    QStringList out;
    out.reserve(m_lines.size());
    for (const auto &[key, value] : m_lines)
        out << key + QLatin1Char('=') + value;
    return out.join(QStringLiteral("\r\n"));
}

// Linear search over all lines. The first line whose key matches regardless of case wins, so a
// later duplicate is ignored.
std::optional<QString> SettingsText::raw(const QString &key) const
{
    for (const auto &[name, value] : m_lines)
        if (name.compare(key, Qt::CaseInsensitive) == 0)
            return value;
    return std::nullopt;
}

bool SettingsText::contains(const QString &key) const { return raw(key).has_value(); }

QString SettingsText::text(const QString &key, const QString &fallback) const
{
    const std::optional<QString> v = raw(key);
    return v ? *v : fallback;
}

// The value is trimmed, then read as an integer (non-zero is true), then as "true"/"false" in any
// case. For example " -1 " gives true, "0" false, "TRUE" true, and "yes" the fallback.
bool SettingsText::boolean(const QString &key, bool fallback) const
{
    const std::optional<QString> v = raw(key);
    if (!v)
        return fallback;
    const QString t = v->trimmed();
    bool ok = false;
    const int n = t.toInt(&ok);
    if (ok)
        return n != 0;
    if (t.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(QStringLiteral("false"), Qt::CaseInsensitive) == 0)
        return false;
    return fallback;
}

// Trimmed text that is not a whole number, e.g. "1.5" or "", gives the fallback.
int SettingsText::integer(const QString &key, int fallback) const
{
    const std::optional<QString> v = raw(key);
    if (!v)
        return fallback;
    bool ok = false;
    const int n = v->trimmed().toInt(&ok);
    return ok ? n : fallback;
}

// Only a positive 64-bit number counts as an ID; "-3", "0" and unreadable text all give 0, which
// callers treat as "none chosen".
qint64 SettingsText::id(const QString &key) const
{
    const std::optional<QString> v = raw(key);
    if (!v)
        return 0;
    bool ok = false;
    const qint64 n = v->trimmed().toLongLong(&ok);
    return ok && n > 0 ? n : 0;
}

void SettingsText::append(const QString &key, const QString &value) { m_lines.append({key, value}); }
// True is written as "-1", which boolean() reads back as true because it is non-zero.
void SettingsText::append(const QString &key, bool value)
{
    append(key, value ? QStringLiteral("-1") : QStringLiteral("0"));
}
void SettingsText::append(const QString &key, int value) { append(key, QString::number(value)); }
void SettingsText::append(const QString &key, qint64 value) { append(key, QString::number(value)); }

// A missing or unreadable ImportPC key means prices are imported.
bool moneyImportPrices(const SettingsText &settings) { return settings.boolean(QStringLiteral("ImportPC"), true); }

// ---------------------------------------------------------------------------------------------
// Sources and fields

const QList<SourceKindInfo> &sourceKinds()
{
    // Built once on first use. The order gives the indexes returned by sourceKindIndex, and the
    // first entry (MDB) is the fallback applySettings uses for an empty DBSource. The two trailing
    // flags are hasTables and sheets.
    static const QList<SourceKindInfo> kinds = {
        {QStringLiteral("MDB"), QStringLiteral("Soubor Access (*.mdb)"),
         QStringLiteral("Soubory Access (*.mdb *.accdb *.MDB *.ACCDB);;Všechny soubory (*)"), true, false},
        {QStringLiteral("XLS"), QStringLiteral("Sešit MS Excel (*.xls)"),
         QStringLiteral("Sešity MS Excel (*.xls *.XLS);;Všechny soubory (*)"), true, true},
        {QStringLiteral("DBF"), QStringLiteral("Soubor dBase (*.dbf)"),
         QStringLiteral("Soubory dBase (*.dbf *.DBF);;Všechny soubory (*)"), false, false},
        {QStringLiteral("CSV"), QStringLiteral("Textový soubor (*.csv)"),
         QStringLiteral("Textové soubory (*.csv *.txt *.CSV *.TXT);;Všechny soubory (*)"), false, false},
        {QStringLiteral("XLSX"), QStringLiteral("Sešit Excel (*.xlsx)"),
         QStringLiteral("Sešity Excel (*.xlsx *.XLSX);;Všechny soubory (*)"), true, true},
        {QStringLiteral("ODS"), QStringLiteral("Tabulka OpenDocument (*.ods)"),
         QStringLiteral("Tabulky OpenDocument (*.ods *.ODS);;Všechny soubory (*)"), true, true},
    };
    return kinds;
}

// The code is trimmed and compared without regard to case, so " xlsx " gives 4.
int sourceKindIndex(const QString &code)
{
    const QString c = code.trimmed();
    const QList<SourceKindInfo> &kinds = sourceKinds();
    for (int i = 0; i < kinds.size(); ++i)
        if (kinds[i].code.compare(c, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// For a DBF "data/zbozi.v2.dbf" gives "zbozi.v2" (last extension removed). For a CSV
// "data/zbozi.v2.csv" gives "zbozi#v2#csv". Any other code gives an empty name.
QString implicitTableName(const QString &code, const QString &fileName)
{
    const QFileInfo fi(fileName.trimmed());
    if (code.compare(QStringLiteral("DBF"), Qt::CaseInsensitive) == 0)
        return fi.completeBaseName();
    if (code.compare(QStringLiteral("CSV"), Qt::CaseInsensitive) == 0)
        return fi.fileName().replace(QLatin1Char('.'), QLatin1Char('#'));
    return {};
}

const std::array<TargetField, PriceFieldCount> &priceFields()
{
    // The order must match the PriceField enum, since entries are reached by enum value. The stem
    // builds the settings keys, and the column can differ from it: Hodnota is stored in Marze.
    static const std::array<TargetField, PriceFieldCount> fields = {{
        {QStringLiteral("Popis"), QStringLiteral("Popis položky"), QStringLiteral("Popis"), 50, false},
        {QStringLiteral("Katalog"), QStringLiteral("Katalog"), QStringLiteral("Katalog"), 20, false},
        {QStringLiteral("BarCode"), QStringLiteral("Čárový kód"), QStringLiteral("BarCode"), 20, false},
        {QStringLiteral("PLU"), QStringLiteral("PLU"), QStringLiteral("PLU"), 6, false},
        {QStringLiteral("Poznamka"), QStringLiteral("Poznámka"), QStringLiteral("Poznamka"), 0, false},
        {QStringLiteral("Zkratka"), QStringLiteral("Zkratka"), QStringLiteral("Zkratka"), 20, false},
        {QStringLiteral("TextMJ"), QStringLiteral("Měrná jednotka"), QStringLiteral("TextMJ"), 10, false},
        {QStringLiteral("SazbaDPH"), QStringLiteral("Sazba DPH"), QStringLiteral("SazbaDPH"), 0, true},
        {QStringLiteral("Obrazek"), QStringLiteral("Obrázek (jméno soub.)"), QStringLiteral("Obrazek"), 30, false},
        {QStringLiteral("NakCena"), QStringLiteral("Nák. cena bez DPH"), QStringLiteral("NakCena"), 0, true},
        {QStringLiteral("Hodnota"), QStringLiteral("Marže / rabat"), QStringLiteral("Marze"), 0, true},
        {QStringLiteral("ProdCena"), QStringLiteral("Zákl. prodejní cena *)"), QStringLiteral("ProdCena"), 0, true},
    }};
    return fields;
}

const std::array<TargetField, AddressFieldCount> &addressFields()
{
    // The order must match the AddressField enum. Internet's stem maps to column WWW, and EAN to
    // EANKod.
    static const std::array<TargetField, AddressFieldCount> fields = {{
        {QStringLiteral("Nazev"), QStringLiteral("Název firmy"), QStringLiteral("Nazev"), 50, false},
        {QStringLiteral("Ulice"), QStringLiteral("Ulice"), QStringLiteral("Ulice"), 30, false},
        {QStringLiteral("PSC"), QStringLiteral("PSČ"), QStringLiteral("Psc"), 10, false},
        {QStringLiteral("Misto"), QStringLiteral("Místo"), QStringLiteral("Misto"), 40, false},
        {QStringLiteral("Stat"), QStringLiteral("Stát"), QStringLiteral("Stat"), 20, false},
        {QStringLiteral("ICO"), QStringLiteral("IČ"), QStringLiteral("ICO"), 10, false},
        {QStringLiteral("DIC"), QStringLiteral("DIČ"), QStringLiteral("DIC"), 20, false},
        {QStringLiteral("Zprava"), QStringLiteral("Zpráva"), QStringLiteral("Zprava"), 255, false},
        {QStringLiteral("Telefon"), QStringLiteral("Telefon"), QStringLiteral("Telefon"), 30, false},
        {QStringLiteral("Fax"), QStringLiteral("Fax"), QStringLiteral("Fax"), 30, false},
        {QStringLiteral("Email"), QStringLiteral("E-mail"), QStringLiteral("Email"), 50, false},
        {QStringLiteral("Internet"), QStringLiteral("Internet"), QStringLiteral("WWW"), 50, false},
        {QStringLiteral("EAN"), QStringLiteral("EAN kód"), QStringLiteral("EANKod"), 20, false},
        {QStringLiteral("Poznamka"), QStringLiteral("Poznámka"), QStringLiteral("Poznamka"), 0, false},
    }};
    return fields;
}

const QList<ReferenceOption> &priceReferences()
{
    // Each option points at a PriceField. Its position is the value of
    // PriceListSettings::reference, so entry 0 (Katalogu) is the default.
    static const QList<ReferenceOption> refs = {
        {QStringLiteral("Katalogu"), QStringLiteral("KATALOG"), PfKatalog},
        {QStringLiteral("Čár. kódu"), QStringLiteral("BARCODE"), PfBarCode},
        {QStringLiteral("PLU"), QStringLiteral("PLU"), PfPLU},
        {QStringLiteral("Zkratky"), QStringLiteral("ZKRATKA"), PfZkratka},
        {QStringLiteral("Popisu pol."), QStringLiteral("POPIS"), PfPopis},
    };
    return refs;
}

const QList<ReferenceOption> &addressReferences()
{
    static const QList<ReferenceOption> refs = {
        {QStringLiteral("IČO"), QStringLiteral("ICO"), AfICO},
        {QStringLiteral("EAN kódu"), QStringLiteral("EANKOD"), AfEAN},
        {QStringLiteral("Názvu"), QStringLiteral("NAZEV"), AfNazev},
    };
    return refs;
}

namespace {

// Matches the trimmed, upper-cased RefField code. An unknown or empty code yields 0, the first
// option, rather than an error.
int referenceIndex(const QList<ReferenceOption> &refs, const QString &code)
{
    for (int i = 0; i < refs.size(); ++i)
        if (refs[i].code == code.trimmed().toUpper())
            return i;
    return 0;
}

// Unreadable or out-of-range values fall back to 0. With count 3, a stored 5 or -1 gives 0.
int choice(const SettingsText &t, const QString &key, int count)
{
    const int v = t.integer(key);
    return v >= 0 && v < count ? v : 0;
}

// Keys are prefix + stem + suffix, e.g. "CheckKatalog" or "SourceNazevAdr" for the address suffix.
void writeField(SettingsText &t, const QString &stem, const QString &suffix, const FieldMapping &f)
{
    t.append(QStringLiteral("Check") + stem + suffix, f.check);
    t.append(QStringLiteral("Source") + stem + suffix, f.source);
    t.append(QStringLiteral("Value") + stem + suffix, f.value);
}

// source is limited to 0 (column) or 1 (fixed value). Any other stored number becomes 0.
FieldMapping readField(const SettingsText &t, const QString &stem, const QString &suffix)
{
    FieldMapping f;
    f.check = t.boolean(QStringLiteral("Check") + stem + suffix);
    f.source = choice(t, QStringLiteral("Source") + stem + suffix, 2);
    f.value = t.text(QStringLiteral("Value") + stem + suffix);
    return f;
}

} // namespace

// Only the operation type differs from a default-constructed Definition.
Definition Definition::newPriceList()
{
    Definition d;
    d.typOperace = kPriceListImport;
    return d;
}

Definition Definition::newAddressBook()
{
    Definition d;
    d.typOperace = kAddressImport;
    return d;
}

// An operation with no known text shows its number, e.g. 10 gives "#10".
QString operationText(int typOperace)
{
    if (typOperace == kPriceListImport)
        return QStringLiteral("import ceníku");
    if (typOperace == kAddressImport)
        return QStringLiteral("import adresáře firem");
    return QStringLiteral("#") + QString::number(typOperace);
}

// Kinds other than price list and address return their stored text unchanged. For the two known
// kinds the text is rebuilt from the fields, so keys this code does not write are not kept.
QString settingsText(const Definition &d)
{
    if (d.typOperace != kPriceListImport && d.typOperace != kAddressImport)
        return d.rawSettings;
    SettingsText t;
    t.append(QStringLiteral("DBSource"), d.dbSource.toUpper());
    t.append(QStringLiteral("DBFileName"), d.dbFileName);
    t.append(QStringLiteral("DBTableName"), d.dbTableName);
    if (d.typOperace == kPriceListImport) {
        const PriceListSettings &p = d.price;
        t.append(QStringLiteral("Porovnavat"), p.porovnavat);
        // RefField and RefDBField are written as d currently holds them; validate's
        // deriveReference fills them before a save.
        t.append(QStringLiteral("RefField"), d.refField);
        t.append(QStringLiteral("RefDBField"), d.refDbField);
        t.append(QStringLiteral("CheckNovaPolozka"), p.novaPolozka);
        t.append(QStringLiteral("IDListu"), p.idListu);
        t.append(QStringLiteral("IDSkup"), p.idSkup);
        t.append(QStringLiteral("CheckHledatPouzeV"), p.hledatPouzeV);
        t.append(QStringLiteral("IDListuHLedatV"), p.idListuHledatV);
        t.append(QStringLiteral("CheckHledatVeSkup"), p.hledatVeSkup);
        t.append(QStringLiteral("IDSkupHledatV"), p.idSkupHledatV);
        // Stops before PfHodnota: Hodnota and ProdCena, the last two enum entries, each have an
        // extra key placed between their Check and Source lines, so they are written by hand
        // below.
        for (int i = 0; i < PfHodnota; ++i)
            writeField(t, priceFields()[size_t(i)].stem, {}, p.fields[size_t(i)]);
        const FieldMapping &h = p.fields[PfHodnota];
        t.append(QStringLiteral("CheckHodnota"), h.check);
        t.append(QStringLiteral("TypHodnota"), p.typHodnota);
        t.append(QStringLiteral("SourceHodnota"), h.source);
        t.append(QStringLiteral("ValueHodnota"), h.value);
        const FieldMapping &c = p.fields[PfProdCena];
        t.append(QStringLiteral("CheckProdCena"), c.check);
        t.append(QStringLiteral("ProdCenaTypCeny"), p.prodCenaTypCeny);
        t.append(QStringLiteral("SourceProdCena"), c.source);
        t.append(QStringLiteral("ValueProdCena"), c.value);
        t.append(QStringLiteral("CheckNastavNaNove"), p.nastavNaNove);
        t.append(QStringLiteral("CheckCenSkup"), p.checkCenSkup);
        t.append(QStringLiteral("CenSkupina"), p.cenSkupina);
        t.append(QStringLiteral("CheckIdentif"), p.checkIdentif);
        t.append(QStringLiteral("Identif"), p.identif);
        t.append(QStringLiteral("CheckZaokrouhleni"), p.checkZaokrouhleni);
        t.append(QStringLiteral("ValueZaokrouhleni"), p.zaokrouhleni);
        t.append(QStringLiteral("CheckTypCeny"), p.checkTypCeny);
        t.append(QStringLiteral("ValueTypCeny"), p.typCeny);
        t.append(QStringLiteral("CheckPrepocitat"), p.checkPrepocitat);
        t.append(QStringLiteral("ValuePrepocitat"), p.prepocitat);
        t.append(QStringLiteral("ValuePrepocPodle"), p.prepocPodle);
    } else {
        // Address keys carry the "Adr" suffix, except Porovnavat, RefField, RefDBField and
        // CheckNovaPolozka, which share the price-list names.
        const AddressSettings &a = d.address;
        t.append(QStringLiteral("Porovnavat"), a.porovnavat);
        t.append(QStringLiteral("RefField"), d.refField);
        t.append(QStringLiteral("RefDBField"), d.refDbField);
        t.append(QStringLiteral("CheckNovaPolozka"), a.novaPolozka);
        for (int i = 0; i < AddressFieldCount; ++i)
            writeField(t, addressFields()[size_t(i)].stem, QStringLiteral("Adr"), a.fields[size_t(i)]);
        t.append(QStringLiteral("CheckNastavNaNoveAdr"), a.nastavNaNove);
        t.append(QStringLiteral("CheckCenHladAdr"), a.checkCenHlad);
        t.append(QStringLiteral("CenHladAdr"), a.cenHlad);
    }
    return t.toText();
}

// rawSettings is always kept, so definitions of other kinds keep their text exactly as loaded.
void applySettings(Definition &d, const QString &text)
{
    d.rawSettings = text;
    if (d.typOperace != kPriceListImport && d.typOperace != kAddressImport)
        return;
    const SettingsText t = SettingsText::parse(text);
    d.dbSource = t.text(QStringLiteral("DBSource")).trimmed().toUpper();
    // An empty DBSource means the first source kind. An unknown code is kept as it stands.
    if (d.dbSource.isEmpty())
        d.dbSource = sourceKinds().first().code;
    d.dbFileName = t.text(QStringLiteral("DBFileName"));
    d.dbTableName = t.text(QStringLiteral("DBTableName"));
    d.refField = t.text(QStringLiteral("RefField")).trimmed().toUpper();
    d.refDbField = t.text(QStringLiteral("RefDBField"));
    if (d.typOperace == kPriceListImport) {
        PriceListSettings &p = d.price;
        // Resetting clears values from an earlier load. Keys are then read with false/0/empty
        // fallbacks, so a text without Porovnavat gives false, even though a fresh
        // PriceListSettings starts with true.
        p = PriceListSettings{};
        p.porovnavat = t.boolean(QStringLiteral("Porovnavat"));
        // The reference option is not stored as its own key; it is recovered from the RefField
        // code.
        p.reference = referenceIndex(priceReferences(), d.refField);
        p.novaPolozka = t.boolean(QStringLiteral("CheckNovaPolozka"));
        p.idListu = t.id(QStringLiteral("IDListu"));
        p.idSkup = t.id(QStringLiteral("IDSkup"));
        p.hledatPouzeV = t.boolean(QStringLiteral("CheckHledatPouzeV"));
        p.idListuHledatV = t.id(QStringLiteral("IDListuHLedatV"));
        p.hledatVeSkup = t.boolean(QStringLiteral("CheckHledatVeSkup"));
        p.idSkupHledatV = t.id(QStringLiteral("IDSkupHledatV"));
        // Keys are found by name, so this reads all fields in one loop even though settingsText
        // writes the last two in a different layout.
        for (int i = 0; i < PriceFieldCount; ++i)
            p.fields[size_t(i)] = readField(t, priceFields()[size_t(i)].stem, {});
        p.typHodnota = choice(t, QStringLiteral("TypHodnota"), 2);
        p.prodCenaTypCeny = choice(t, QStringLiteral("ProdCenaTypCeny"), 2);
        p.nastavNaNove = t.boolean(QStringLiteral("CheckNastavNaNove"));
        p.checkCenSkup = t.boolean(QStringLiteral("CheckCenSkup"));
        p.cenSkupina = t.text(QStringLiteral("CenSkupina"));
        p.checkIdentif = t.boolean(QStringLiteral("CheckIdentif"));
        p.identif = t.text(QStringLiteral("Identif"));
        p.checkZaokrouhleni = t.boolean(QStringLiteral("CheckZaokrouhleni"));
        p.zaokrouhleni = choice(t, QStringLiteral("ValueZaokrouhleni"), 3);
        p.checkTypCeny = t.boolean(QStringLiteral("CheckTypCeny"));
        p.typCeny = choice(t, QStringLiteral("ValueTypCeny"), 2);
        p.checkPrepocitat = t.boolean(QStringLiteral("CheckPrepocitat"));
        p.prepocitat = choice(t, QStringLiteral("ValuePrepocitat"), 2);
        p.prepocPodle = choice(t, QStringLiteral("ValuePrepocPodle"), 2);
    } else {
        AddressSettings &a = d.address;
        a = AddressSettings{};
        a.porovnavat = t.boolean(QStringLiteral("Porovnavat"));
        a.reference = referenceIndex(addressReferences(), d.refField);
        a.novaPolozka = t.boolean(QStringLiteral("CheckNovaPolozka"));
        for (int i = 0; i < AddressFieldCount; ++i)
            a.fields[size_t(i)] = readField(t, addressFields()[size_t(i)].stem, QStringLiteral("Adr"));
        a.nastavNaNove = t.boolean(QStringLiteral("CheckNastavNaNoveAdr"));
        a.checkCenHlad = t.boolean(QStringLiteral("CheckCenHladAdr"));
        a.cenHlad = t.text(QStringLiteral("CenHladAdr"));
    }
}

// Both reference values are cleared first, so they stay empty unless the chosen field is checked,
// mapped from a column, and names one. Example: reference 1 (Čár. kódu) with BarCode checked,
// source 0 and value "EAN" gives RefField "BARCODE" and RefDBField "EAN". An out-of-range
// reference index falls back to the first option. Other operation kinds leave f null and both
// values empty.
void deriveReference(Definition &d)
{
    d.refField.clear();
    d.refDbField.clear();
    const FieldMapping *f = nullptr;
    QString code;
    if (d.typOperace == kPriceListImport) {
        const ReferenceOption &r = priceReferences().value(d.price.reference, priceReferences().first());
        f = &d.price.fields[size_t(r.field)];
        code = r.code;
    } else if (d.typOperace == kAddressImport) {
        const ReferenceOption &r = addressReferences().value(d.address.reference, addressReferences().first());
        f = &d.address.fields[size_t(r.field)];
        code = r.code;
    }
    if (f && f->fromColumn() && !f->value.isEmpty()) {
        d.refField = code;
        d.refDbField = f->value;
    }
}

QString lineBreakText(const QString &label)
{
    return QStringLiteral("Údaj \"") + label +
           QStringLiteral("\" nesmí obsahovat konec řádku ani nulový znak - opravte jej prosím.");
}

namespace {

// LF, CR and NUL are each checked separately; any one is enough to refuse the value.
bool breaksLines(const QString &v)
{
    return v.contains(QLatin1Char('\n')) || v.contains(QLatin1Char('\r')) || v.contains(QChar(0));
}

// Every value that goes into the settings text, with the label the card shows for it.
QList<QPair<QString, QString>> storedValues(const Definition &d)
{
    // For kinds other than price list and address, only the file and table names are checked.
    QList<QPair<QString, QString>> v;
    v.append({QStringLiteral("Název zdrojového souboru"), d.dbFileName});
    v.append({QStringLiteral("Název zdrojové tabulky"), d.dbTableName});
    if (d.typOperace == kPriceListImport) {
        for (int i = 0; i < PriceFieldCount; ++i)
            v.append({priceFields()[size_t(i)].label, d.price.fields[size_t(i)].value});
        v.append({QStringLiteral("Cenovou skupinu"), d.price.cenSkupina});
        v.append({QStringLiteral("Identifikátory"), d.price.identif});
    } else if (d.typOperace == kAddressImport) {
        for (int i = 0; i < AddressFieldCount; ++i)
            v.append({addressFields()[size_t(i)].label, d.address.fields[size_t(i)].value});
        v.append({QStringLiteral("Cenovou hladinu"), d.address.cenHlad});
    }
    return v;
}

} // namespace

// Checks run in a fixed order and the first failure's message is returned. The reference pair is
// derived into d even when a later check fails. An empty result means the definition may be saved.
QString validate(Definition &d)
{
    if (d.nazev.trimmed().isEmpty())
        return kNameMissingText;
    if (d.typOperace == kPriceListImport) {
        const PriceListSettings &p = d.price;
        // The reference check below needs the derived pair, so derivation comes first.
        deriveReference(d);
        if (p.porovnavat && (d.refField.isEmpty() || d.refDbField.isEmpty()))
            return kReferenceMissingText;
        // A place is needed unless matching is on and new items are off. For example, porovnavat
        // true with novaPolozka false needs no sheet or group.
        if (p.needsNewItemPlace() && (p.idListu <= 0 || p.idSkup <= 0))
            return kNewItemPlaceText;
        // The group is only required when the sheet filter is on and the group switch is also set.
        if (p.hledatPouzeV) {
            if (p.idListuHledatV <= 0)
                return kFilterSheetText;
            if (p.hledatVeSkup && p.idSkupHledatV <= 0)
                return kFilterGroupText;
        }
    } else if (d.typOperace == kAddressImport) {
        deriveReference(d);
        if (d.address.porovnavat && (d.refField.isEmpty() || d.refDbField.isEmpty()))
            return kReferenceMissingText;
    }
    // A line break or NUL in a value would start another Key=Value line when the text is read
    // back, so such a value could set any other key of the definition.
    for (const auto &[label, value] : storedValues(d))
        if (breaksLines(value))
            return lineBreakText(label);
    return {};
}

// ---------------------------------------------------------------------------------------------
// Table Import

QList<DefinitionRow> listDefinitions(Database &db)
{
    QList<DefinitionRow> rows;
    // Names are sorted with the CZECH collation; ID breaks ties so definitions with equal names
    // keep a stable order.
    QSqlQuery q = db.query(QStringLiteral("SELECT ID, TypOperace, Nazev, Popis FROM Import ORDER BY Nazev COLLATE CZECH, ID"));
    while (q.next())
        rows.append({q.value(0).toLongLong(), q.value(1).toInt(), q.value(2).toString(), q.value(3).toString()});
    return rows;
}

std::optional<Definition> loadDefinition(Database &db, qint64 id)
{
    QSqlQuery q = db.query(QStringLiteral("SELECT ID, TypOperace, Nazev, Popis, Nastaveni FROM Import WHERE ID = :ID"),
                           {{QStringLiteral("ID"), id}});
    // An ID with no row gives nullopt, not an empty definition.
    if (!q.next())
        return std::nullopt;
    Definition d;
    d.id = q.value(0).toLongLong();
    d.typOperace = q.value(1).toInt();
    d.nazev = q.value(2).toString();
    d.popis = q.value(3).toString();
    // typOperace is set before the text is applied, because applySettings decides from it which
    // keys to read.
    applySettings(d, q.value(4).toString());
    return d;
}

// Precedence: a numeric argument matching an ID, then an exact name match, then a trimmed match
// ignoring case. So "12" finds ID 12 even if another definition is named "12". The whole list is
// read on every call.
std::optional<qint64> findDefinition(Database &db, const QString &idOrName)
{
    bool isNumber = false;
    const qint64 id = idOrName.trimmed().toLongLong(&isNumber);
    const QList<DefinitionRow> rows = listDefinitions(db);
    if (isNumber)
        for (const DefinitionRow &r : rows)
            if (r.id == id)
                return r.id;
    for (const DefinitionRow &r : rows)
        if (r.nazev == idOrName)
            return r.id;
    for (const DefinitionRow &r : rows)
        if (r.nazev.compare(idOrName.trimmed(), Qt::CaseInsensitive) == 0)
            return r.id;
    return std::nullopt;
}

namespace {

bool rowExists(Database &db, const QString &table, qint64 id)
{
    // Non-positive IDs mean "none chosen" and are rejected without a query.
    if (id <= 0)
        return false;
    // The table name comes from the two fixed names below only.
    return db.scalar(QStringLiteral("SELECT count(*) FROM ") + table + QStringLiteral(" WHERE ID = :ID"),
                     {{QStringLiteral("ID"), id}})
               .toLongLong() > 0;
}

} // namespace

// Only price lists store sheet and group IDs. Each of the four IDs that is zero or points at a
// missing row becomes 0, so validate or the run reports it as not chosen.
void dropVanishedPlaces(Database &db, Definition &d)
{
    if (d.typOperace != kPriceListImport)
        return;
    PriceListSettings &p = d.price;
    const QString sheets = QStringLiteral("Sklady"), groups = QStringLiteral("Skupiny");
    if (!rowExists(db, sheets, p.idListu))
        p.idListu = 0;
    if (!rowExists(db, groups, p.idSkup))
        p.idSkup = 0;
    if (!rowExists(db, sheets, p.idListuHledatV))
        p.idListuHledatV = 0;
    if (!rowExists(db, groups, p.idSkupHledatV))
        p.idSkupHledatV = 0;
}

// The name is cut to the Import.Nazev width. A positive id updates that row; otherwise a new row
// is inserted.
bool saveDefinition(Session &s, Definition &d)
{
    const QVariantMap params{
        {QStringLiteral("TypOperace"), d.typOperace},
        {QStringLiteral("Nastaveni"), settingsText(d)},
        {QStringLiteral("Nazev"), d.nazev.left(kDefinitionNameWidth)},
        {QStringLiteral("Popis"), d.popis},
    };
    if (d.id > 0) {
        QVariantMap p = params;
        p.insert(QStringLiteral("ID"), d.id);
        return s.company.exec(QStringLiteral("UPDATE Import SET TypOperace = :TypOperace, Nastaveni = :Nastaveni, "
                                             "Nazev = :Nazev, Popis = :Popis WHERE ID = :ID"),
                              p);
    }
    if (!s.company.exec(QStringLiteral("INSERT INTO Import (TypOperace, Nastaveni, Nazev, Popis) VALUES "
                                       "(:TypOperace, :Nastaveni, :Nazev, :Popis)"),
                        params))
        return false;
    const qint64 id = s.company.lastInsertId();
    // The inserted row is reloaded to confirm it exists. On failure the error is shown, d.id stays
    // 0, and a later save would insert again.
    if (id <= 0 || !loadDefinition(s.company, id)) {
        s.prompter.error(QStringLiteral("Chyba: nelze nalézt nově vložený záznam!"));
        return false;
    }
    d.id = id;
    return true;
}

bool mayOpenImport(Session &s) { return checkRight(s, Module::Import, Access::Open); }
bool mayAddDefinition(Session &s) { return checkRight(s, Module::Import, Access::Add); }
bool mayRunImport(Session &s) { return checkRight(s, Module::Import, Access::Edit); }
bool definitionsReadOnly(const Session &s) { return s.user.readOnly(Module::Import); }

// Each step can refuse: missing right, a lock held, or the user answering no. Any refusal returns
// false without deleting.
bool deleteDefinition(Session &s, qint64 id)
{
    if (!checkRight(s, Module::Import, Access::Delete))
        return false;
    if (lockedForDelete(s, kImportTable, id))
        return false;
    if (!s.prompter.question(kDeleteQuestion))
        return false;
    return s.company.exec(QStringLiteral("DELETE FROM Import WHERE ID = :ID"), {{QStringLiteral("ID"), id}}, kImportTable);
}

} // namespace import
