/*
 * Reads and writes the program's settings, which are kept as text in key-value tables. The local
 * Rows class loads the first row of each IDHodnoty key from one table, filtered by the user's
 * Konfigurace for the per-user stores, and keeps those rows' IDs and values. Its write() updates
 * the cached row or inserts a new one and keeps the cache in step. Company settings use Nastaveni
 * keys 1 to 19 and ImgData key 1; storeDatabase and storeTable pick the database and table for a
 * user store. Loaders turn text into values with the SettingsValue fallbacks, and the two exit
 * saves do all their writes inside one Transaction that commitOrReport finishes.
 */
#include "core/settings/Settings.h"

#include "core/Prompter.h"
#include "core/Session.h"
#include "core/fs/Paths.h"
#include "core/settings/Commit.h"

#include <QHash>
#include <QLocale>

// ---------------------------------------------------------------------------------------------
// Values

bool SettingsValue::toBool(const QString &text, bool fallback)
{
    // Trimmed first; any integer counts, so fromBool's "-1" and a plain "1" both read true and "0"
    // reads false. Then the words true/false in any case; anything else, including empty text,
    // gives the fallback: " -1 " -> true, "yes" -> fallback.
    const QString t = text.trimmed();
    bool ok = false;
    const int n = t.toInt(&ok);
    if (ok)
        return n != 0;
    if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    return fallback;
}

int SettingsValue::toInt(const QString &text, int fallback)
{
    bool ok = false;
    // Empty text, non-numeric text or a number outside int range gives the fallback, so a missing
    // row (text "") always reads as the default.
    const int n = text.trimmed().toInt(&ok);
    return ok ? n : fallback;
}

double SettingsValue::toDecimal(const QString &text, double fallback)
{
    // Stations with different locales share one database.
    QString t = text.trimmed();
    // The comma becomes a dot and the C locale parses it, so "21,5" and "21.5" both give 21.5.
    // Text with a group separator, such as "1,000.5", becomes "1.000.5", fails, and gives the
    // fallback.
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double d = QLocale::c().toDouble(t, &ok);
    return ok ? d : fallback;
}

// -1 for true; toBool accepts any nonzero integer, so values written elsewhere as 1 still read
// true.
QString SettingsValue::fromBool(bool value) { return value ? QStringLiteral("-1") : QStringLiteral("0"); }

QString SettingsValue::fromDecimal(double value)
{
    // The station's own locale may write "21,5", which toDecimal reads on any station. Group
    // separators are left out because toDecimal would turn them into a second dot and fail; 'g'
    // with 15 significant digits writes 21 as "21".
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(value, 'g', 15);
}

// ---------------------------------------------------------------------------------------------
// Key-value rows

namespace {

// Table names; each is also passed to exec as the table named in the write error text.
const QString kNastaveni = QStringLiteral("Nastaveni");
const QString kImgData = QStringLiteral("ImgData");
const QString kUzivatelske = QStringLiteral("Uzivatelske");
const QString kUzivMemo = QStringLiteral("UzivMemo");

// Popis of Nastaveni keys 1 to 19, indexed by key - 1 in writeCompanySettings; it must keep 19
// entries in key order.
const QStringList kCompanyDescriptions = {
    QStringLiteral("Firma - název"), QStringLiteral("Firma - ulice"), QStringLiteral("Firma - PSČ"),
    QStringLiteral("Firma - místo"), QStringLiteral("Firma - stát"), QStringLiteral("Firma - IČO"),
    QStringLiteral("Firma - DIČ"), QStringLiteral("Firma - telefon"), QStringLiteral("Firma - fax"),
    QStringLiteral("Firma - mobil"), QStringLiteral("Firma - e-mail"), QStringLiteral("Firma - internet"),
    QStringLiteral("Základní sazba DPH"), QStringLiteral("Snížená sazba DPH"),
    QStringLiteral("Nabídky - zaokrouhlit cenu celkem"), QStringLiteral("Úložiště obrázků"),
    QStringLiteral("Načítat obr. i při tisku nabídky"), QStringLiteral("Symbol domácí měny"),
    QStringLiteral("Hisotire akcí - úroveň logování"),
};

// Company user store, keys 1 to 66 (1 and 2 have always been stored without a description).
const QStringList kUserDescriptions = {
    QString(), QString(),
    QStringLiteral("Nabídky - výchozí formulář"),
    QStringLiteral("Nabídky - index výchozí tiskárny"),
    QStringLiteral("Nabídky - zobrazení legendy"),
    QStringLiteral("Ceník - ID aktivního listu"),
    QStringLiteral("Ceník - zobrazené skupiny"),
    QStringLiteral("Adresář - ID záznamu"),
    QStringLiteral("Adresář - SortField"),
    QStringLiteral("Nabídky - ID záznamu"),
    QStringLiteral("Nabídky - SortField"),
    QStringLiteral("Ceník - SortField (skupiny)"),
    QStringLiteral("Ceník - SortField (položky)"),
    QStringLiteral("Ceník - šířka panelu skupiny"),
    QStringLiteral("Import - ID záznamu"),
    QStringLiteral("Ceník se skup. - výchozí formulář"),
    QStringLiteral("Ceník - index výchozí tiskárny"),
    QStringLiteral("Ceník bez skup. - výchozí formulář"),
    QStringLiteral("Adresář - výchozí formulář"),
    QStringLiteral("Adresář - index výchozí tiskárny"),
    QStringLiteral("Uživatelské - dotaz při opuštění"),
    QStringLiteral("Uživatelské - nezobrazovat NC"),
    QStringLiteral("Uživatelská složka pro zálohy"),
    QStringLiteral("Záloha do standardní složky"),
    QStringLiteral("Záloha společných dat"),
    QStringLiteral("Poznámky - výchozí formulář"),
    QStringLiteral("Poznámky - index výchozí tiskárny"),
    QStringLiteral("Poslední otevřený adresář pro DOC"),
    QStringLiteral("Poznámky - ID záznamu"),
    QStringLiteral("Ceník se skup. (Export) - výchozí formulář"),
    QStringLiteral("Ceník se skup. (Export) - název souboru"),
    QStringLiteral("Ceník bez skup. (Export) - výchozí formulář"),
    QStringLiteral("Ceník bez skup. (Export) - název souboru"),
    QStringLiteral("Export nabídky do XML - název souboru"),
    QStringLiteral("Export nabídky do XML - název ext. programu"),
    QStringLiteral("Export nabídky do XML - spustit ext. program"),
    QStringLiteral("Export nabídky do XML - přidat parametr"),
    QStringLiteral("Součet ozn. pol. v nabídce"),
    QStringLiteral("Součet ozn. pol. v rozpisu"),
    QStringLiteral("Export adresy do XML - název souboru"),
    QStringLiteral("Export adresy do XML - název ext. programu"),
    QStringLiteral("Export adresy do XML - spustit ext. program"),
    QStringLiteral("Export adresy do XML - přidat parametr"),
    QStringLiteral("Uživatelské - hromadné vložení položek"),
    QStringLiteral("Import položek - zdroj dat"),
    QStringLiteral("Import položek - spojovací klíč"),
    QStringLiteral("Import položek - jméno souboru"),
    QStringLiteral("Import položek - nadpisy na prvním řádku"),
    QStringLiteral("Import položek - sloupec spojovací klíč"),
    QStringLiteral("Import položek - sloupec počet mj"),
    QStringLiteral("Import položek - defaultní počet mj"),
    QStringLiteral("Dopočet slevy - typ ceny bez PDH"),
    QStringLiteral("Synchronizace - export adresáře firem"),
    QStringLiteral("Synchronizace - exportní soubor"),
    QStringLiteral("Synchronizace - import adresáře firem"),
    QStringLiteral("Synchronizace - plná synchr. adresáře firem"),
    QStringLiteral("Synchronizace - importní soubor"),
    QStringLiteral("Synchronizace - import ceníku"),
    QStringLiteral("Synchronizace - export ceníku"),
    QStringLiteral("Statistika nabídek - filtr"),
    QStringLiteral("E-mail - odesílat přes SMTP"),
    QStringLiteral("E-mail - server SMTP"),
    QStringLiteral("E-mail - port SMTP"),
    QStringLiteral("E-mail - zabezpečení SMTP"),
    QStringLiteral("E-mail - uživatel SMTP"),
    QStringLiteral("E-mail - adresa odesílatele"),
};

// UzivMemo keys 1 to 8 in MemoKey order, looked up through describe.
const QStringList kMemoDescriptions = {
    QStringLiteral("Nabídky - grid"), QStringLiteral("Adresář - grid"), QStringLiteral("Nabídky položky - grid"),
    QStringLiteral("Ceník skupiny - grid"), QStringLiteral("Ceník - grid"), QStringLiteral("Ceník - ID záznamů listů"),
    QStringLiteral("Ceník - ID záznamů skupin"), QStringLiteral("Aktuální tiskový filtr ceníku"),
};

// Names in AppWindow order and properties in key-offset order: key = window * 5 + offset + 1.
const QStringList kWindowNames = {QStringLiteral("Karta nabídky"), QStringLiteral("Seznam nabídek"),
                                  QStringLiteral("Seznam adresáře"), QStringLiteral("Ceník")};
const QStringList kWindowProperties = {QStringLiteral("Left"), QStringLiteral("Top"), QStringLiteral("Height"),
                                       QStringLiteral("Width"), QStringLiteral("Max")};

// Keys are 1-based; key 0 or any key past the list's end (for example 9 for the memo list) gives
// an empty description.
QString describe(const QStringList &list, int key) { return key >= 1 && key <= list.size() ? list[key - 1] : QString(); }

// The rows of one key-value table (of one user for the per-user stores): the first row per key.
class Rows
{
public:
    // konfigurace: nullopt for Nastaveni and ImgData, the user's name for the user stores.
    Rows(Database &db, const QString &table, std::optional<QString> konfigurace = std::nullopt)
        : m_db(db), m_table(table), m_konfigurace(std::move(konfigurace))
    {
        // For the user stores, COALESCE lets rows whose Konfigurace is NULL match the empty name
        // of the all-rights user.
        QVariantMap params;
        QString sql = QStringLiteral("SELECT ID, IDHodnoty, Hodnota FROM ") + table;
        if (m_konfigurace) {
            sql += QStringLiteral(" WHERE COALESCE(Konfigurace, '') = :Konfigurace");
            params.insert(QStringLiteral("Konfigurace"), *m_konfigurace);
        }
        // ORDER BY ID makes the lowest ID the first row of a key: rows ID 5 and ID 9 with key 3
        // read as ID 5's value, and later writes update ID 5.
        QSqlQuery q = db.query(sql + QStringLiteral(" ORDER BY ID"), params);
        // A query that failed leaves Rows empty, so every read falls back to its default.
        while (q.isActive() && q.next()) {
            const int key = q.value(1).toInt();
            if (m_ids.contains(key))
                continue;
            m_ids.insert(key, q.value(0).toLongLong());
            m_values.insert(key, q.value(2));
        }
    }

    bool has(int key) const { return m_ids.contains(key); }
    // A missing key gives an empty string; bytes() gives an empty array.
    QString text(int key) const { return m_values.value(key).toString(); }
    QByteArray bytes(int key) const { return m_values.value(key).toByteArray(); }

    // Updates the key's row or inserts one.
    bool write(int key, const QString &popis, const QVariant &value)
    {
        QVariantMap params{{QStringLiteral("IDHodnoty"), key},
                           {QStringLiteral("Popis"), popis},
                           {QStringLiteral("Hodnota"), value}};
        // Updates in a user store also set Konfigurace to the user's name, so a row matched
        // through a NULL Konfigurace is stored with '' from then on.
        QString konfigurace;
        if (m_konfigurace) {
            params.insert(QStringLiteral("Konfigurace"), *m_konfigurace);
            konfigurace = QStringLiteral(", Konfigurace = :Konfigurace");
        }
        bool ok;
        // A known key is updated through its cached row ID, not by key, so duplicate rows of the
        // key stay as they are.
        if (m_ids.contains(key)) {
            params.insert(QStringLiteral("ID"), m_ids.value(key));
            ok = m_db.exec(QStringLiteral("UPDATE %1 SET IDHodnoty = :IDHodnoty, Popis = :Popis, Hodnota = :Hodnota%2 "
                                          "WHERE ID = :ID")
                               .arg(m_table, konfigurace),
                           params, m_table);
        } else {
            // Konfigurace is inserted only for the user stores; Nastaveni and ImgData have no such
            // column in these statements.
            const QString columns = m_konfigurace ? QStringLiteral(", Konfigurace") : QString();
            const QString values = m_konfigurace ? QStringLiteral(", :Konfigurace") : QString();
            ok = m_db.exec(QStringLiteral("INSERT INTO %1 (IDHodnoty, Popis, Hodnota%2) VALUES (:IDHodnoty, :Popis, "
                                          ":Hodnota%3)")
                               .arg(m_table, columns, values),
                           params, m_table);
            // Recording the new ID makes a second write of the same key through this Rows update
            // that row instead of inserting another.
            if (ok)
                m_ids.insert(key, m_db.lastInsertId());
        }
        // The cache changes only after a successful write, so has() and text() still show the
        // stored state after a failure.
        if (ok)
            m_values.insert(key, value);
        return ok;
    }

private:
    // Held by reference: a Rows must not outlive the Database it reads from.
    Database &m_db;
    QString m_table;
    std::optional<QString> m_konfigurace;
    QHash<int, qint64> m_ids;
    QHash<int, QVariant> m_values;
};

// Only Global reads the global database; Company and Memo both use the company database.
Database &storeDatabase(Session &s, UserStore store) { return store == UserStore::Global ? s.global : s.company; }
QString storeTable(UserStore store) { return store == UserStore::Memo ? kUzivMemo : kUzivatelske; }

// Every call runs a fresh SELECT, so each loadUserValue and saveUserValue sees the table as it is
// now.
Rows userRows(Session &s, UserStore store)
{
    // The all-rights user's name is empty; a null text would bind as NULL and match no row.
    const QString konfigurace = s.user.konfigurace.isNull() ? QStringLiteral("") : s.user.konfigurace;
    return Rows(storeDatabase(s, store), storeTable(store), konfigurace);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Company settings

QString defaultPictureFolder(const Session &s)
{
    // Plain concatenation: data folder "D:/Data/" and company "X" give
    // "D:/Data/Dokumenty/X/OBRAZKY/".
    return s.dataFolder + QStringLiteral("Dokumenty/") + s.companyName + QStringLiteral("/OBRAZKY/");
}

QString pictureFolderToStored(const QString &folder, const QString &dataFolder)
{
    // An empty data folder or a folder outside it is stored unchanged, as an absolute path.
    if (dataFolder.isEmpty() || !folder.startsWith(dataFolder, Qt::CaseInsensitive))
        return folder;
    QString stored = folder;
    // With data folder "C:/Data/", "c:/data/Dokumenty/X/OBRAZKY/" is stored as
    // "%DATAPATH%Dokumenty/X/OBRAZKY/", so the setting still works after the data folder moves.
    return stored.replace(dataFolder, QStringLiteral("%DATAPATH%"), Qt::CaseInsensitive);
}

QString pictureFolderFromStored(const QString &stored, const QString &dataFolder)
{
    QString folder = stored;
    folder.replace(QStringLiteral("%DATAPATH%"), dataFolder, Qt::CaseInsensitive);
    // "%DATAPATH%Dokumenty/X/OBRAZKY" with data folder "E:/D/" gives "E:/D/Dokumenty/X/OBRAZKY/".
    return Paths::withSlash(folder);
}

CompanySettings readCompanySettings(Session &s)
{
    using namespace SettingsValue;
    CompanySettings c;
    // The default folder stays unless key 16 holds non-blank text.
    c.ulozisteObrazku = defaultPictureFolder(s);
    const Rows rows(s.company, kNastaveni);
    // Pointers in key order 1 to 12; only keys that have a row overwrite the field.
    QString *texts[] = {&c.nazev, &c.ulice, &c.psc,     &c.misto, &c.stat,  &c.ico,
                        &c.dic,   &c.telefon, &c.fax,   &c.mobil, &c.email, &c.internet};
    for (int key = 1; key <= 12; ++key)
        if (rows.has(key))
            *texts[key - 1] = rows.text(key);
    // A missing or unreadable rate keeps the struct default (21 or 12).
    c.sazbaDph = toDecimal(rows.text(13), c.sazbaDph);
    c.snizenaSazbaDph = toDecimal(rows.text(14), c.snizenaSazbaDph);
    // A missing row or text that is not an integer counts as 1, so rounding stays on.
    c.zaokrouhlitCelkem = toInt(rows.text(15), 1) != 0;
    // An empty folder would point at the root; it counts as not set.
    if (!rows.text(16).trimmed().isEmpty())
        c.ulozisteObrazku = pictureFolderFromStored(rows.text(16), s.dataFolder);
    // Key 17 is not read; it is always true.
    c.nacitatObrazky = true;
    // An existing but empty row gives an empty currency symbol instead of the default.
    if (rows.has(18))
        c.symbolMeny = rows.text(18);
    // Only 0, 1 or 2 are taken; a stored "5" or "-1" leaves level 2.
    const int level = toInt(rows.text(19), c.urovenHistorie);
    if (level >= 0 && level <= 2)
        c.urovenHistorie = level;

    const Rows images(s.company, kImgData);
    // A NULL or missing logo gives empty bytes.
    c.logo = images.bytes(1);
    return c;
}

bool writeCompanySettings(Session &s, const CompanySettings &c)
{
    using namespace SettingsValue;
    // Indexed by key - 1. Key 15 is written as "1"/"0", not through fromBool, key 16 relative to
    // the data folder, and key 17 always as true.
    const QString values[] = {
        c.nazev, c.ulice, c.psc, c.misto, c.stat, c.ico, c.dic, c.telefon, c.fax, c.mobil, c.email, c.internet,
        fromDecimal(c.sazbaDph), fromDecimal(c.snizenaSazbaDph), QString::number(c.zaokrouhlitCelkem ? 1 : 0),
        pictureFolderToStored(c.ulozisteObrazku, s.dataFolder), fromBool(true), c.symbolMeny,
        QString::number(c.urovenHistorie),
    };
    // Writes go in key order and stop at the first failure; the keys written before it stay
    // changed.
    Rows rows(s.company, kNastaveni);
    for (int key = 1; key <= 19; ++key)
        if (!rows.write(key, kCompanyDescriptions[key - 1], values[key - 1]))
            return false;
    return true;
}

bool writeLogo(Session &s, const QByteArray &logo)
{
    Rows rows(s.company, kImgData);
    // An empty logo is written as a null QByteArray variant, so the column becomes NULL instead of
    // an empty value.
    return rows.write(1, QStringLiteral("Logo firmy"), logo.isEmpty() ? QVariant(QMetaType(QMetaType::QByteArray)) : logo);
}

// ---------------------------------------------------------------------------------------------
// User stores

QString userKeyDescription(UserStore store, int key)
{
    switch (store) {
    case UserStore::Company: return describe(kUserDescriptions, key);
    case UserStore::Memo: return describe(kMemoDescriptions, key);
    case UserStore::Global:
        // Only keys 1 to 20 (four windows times five properties) have a description.
        if (key < 1 || key > kAppWindowCount * 5)
            return {};
        // Key 7: (7 - 1) / 5 = 1 gives "Seznam nabídek" and (7 - 1) % 5 = 1 gives "Top", so
        // "Seznam nabídek - Top".
        return kWindowNames[(key - 1) / 5] + QStringLiteral(" - ") + kWindowProperties[(key - 1) % 5];
    }
    return {};
}

QString loadUserValue(Session &s, UserStore store, int key) { return userRows(s, store).text(key); }

bool saveUserValue(Session &s, UserStore store, int key, const QString &value)
{
    // The fixed description is written again with every save, so a wrong Popis is corrected by the
    // next save of the key.
    Rows rows = userRows(s, store);
    return rows.write(key, userKeyDescription(store, key), value);
}

bool purchasePricesShown(const Session &s, bool hideByDefault)
{
    // Shown only when not hidden by default and the user has the NakupniCeny right.
    return !hideByDefault && s.user.has(Permission::NakupniCeny);
}

void loadUserSettings(Session &s)
{
    using namespace SettingsValue;
    const Rows rows = userRows(s, UserStore::Company);
    const Rows memo = userRows(s, UserStore::Memo);
    UserSettings &u = s.userSettings;
    // Falls back only when the row is missing; an existing empty row yields "" for the sort
    // fields.
    auto text = [&](int key, const QString &fallback) { return rows.has(key) ? rows.text(key) : fallback; };
    // In the order the program has always read them.
    u.cenikList = toInt(rows.text(6), 1);
    u.cenikSkupinyViditelne = toBool(rows.text(7), true);
    u.cenikSirkaSkupin = toInt(rows.text(14), 161);
    // Missing memo rows are stored as "", so u.memo holds every key from 1 to 7 after loading.
    for (int key : {2, 1, 3, 4, 5})
        u.memo[key] = memo.text(key);
    u.adresarSort = text(9, QStringLiteral("NAZEV"));
    u.nabidkySort = text(11, QStringLiteral("DOKLAD"));
    u.cenikSortSkupiny = text(12, QStringLiteral("NAZEV"));
    u.cenikSortPolozky = text(13, QStringLiteral("POPIS"));
    u.adresarId = toInt(rows.text(8), 1);
    u.nabidkyId = toInt(rows.text(10), 1);
    for (int key : {6, 7})
        u.memo[key] = memo.text(key);
    u.importId = toInt(rows.text(15), 1);
    u.nabidkyLegenda = toBool(rows.text(5), true);
    u.soucetOznNabidka = toBool(rows.text(38), false);
    u.soucetOznRozpis = toBool(rows.text(39), false);
    u.zalohySlozka = rows.text(23);
    u.zalohaStandardni = toBool(rows.text(24), true);
    u.zalohaSpolecnych = toBool(rows.text(25), false);
    u.posledniSlozkaDoc = rows.text(28);
    // With no row or no number, poznamkyId is -1001.
    u.poznamkyId = toInt(rows.text(29), -1001);
}

void loadCompanySettings(Session &s)
{
    using namespace SettingsValue;
    // Replaces the session's company settings and title; loadUserSettings must run first, as the
    // header orders.
    s.settings = readCompanySettings(s);
    s.companyTitle = s.settings.nazev;

    const Rows rows = userRows(s, UserStore::Company);
    UserSettings &u = s.userSettings;
    u.tiskPoVytvoreni = toBool(rows.text(1), true);
    u.sablona = rows.text(2);
    u.dotazPriOpusteni = toBool(rows.text(21), true);
    u.hromadneVlozeni = toBool(rows.text(44), false);
    u.nezobrazovatNC = toBool(rows.text(22), false);
    // Must follow the read of key 22, because visibility depends on it.
    s.showPurchasePrices = purchasePricesShown(s, u.nezobrazovatNC);
}

bool saveUserSettings(Session &s)
{
    using namespace SettingsValue;
    const UserSettings &u = s.userSettings;
    // Keys 1, 2, 21, 22 and 44 are not here; the settings dialog writes them.
    const std::pair<int, QString> values[] = {
        {5, fromBool(u.nabidkyLegenda)},        {6, QString::number(u.cenikList)},
        {7, fromBool(u.cenikSkupinyViditelne)}, {8, QString::number(u.adresarId)},
        {9, u.adresarSort},                     {10, QString::number(u.nabidkyId)},
        {11, u.nabidkySort},                    {12, u.cenikSortSkupiny},
        {13, u.cenikSortPolozky},               {14, QString::number(u.cenikSirkaSkupin)},
        {15, QString::number(u.importId)},      {23, u.zalohySlozka},
        {24, fromBool(u.zalohaStandardni)},     {25, fromBool(u.zalohaSpolecnych)},
        {28, u.posledniSlozkaDoc},              {29, QString::number(u.poznamkyId)},
        {38, fromBool(u.soucetOznNabidka)},     {39, fromBool(u.soucetOznRozpis)},
    };
    // Started before the rows are read, so the reads and all writes share one transaction; a
    // failed write returns false without committing.
    Transaction transaction(s.company);
    Rows rows = userRows(s, UserStore::Company);
    for (const auto &[key, value] : values)
        if (!rows.write(key, userKeyDescription(UserStore::Company, key), value))
            return false;
    Rows memo = userRows(s, UserStore::Memo);
    // UzivMemo keys 1 to 7 only; key 8, the print filter, is not written here. A key missing from
    // the map is written as "".
    for (int key = MemoKey::NabidkyGrid; key <= MemoKey::CenikRadkySkupin; ++key)
        if (!memo.write(key, userKeyDescription(UserStore::Memo, key), u.memo.value(key)))
            return false;
    return commitOrReport(s, transaction, kUzivatelske);
}

// ---------------------------------------------------------------------------------------------
// Window positions

void loadWindowGeometries(Session &s)
{
    const Rows rows = userRows(s, UserStore::Global);
    for (int w = 0; w < kAppWindowCount; ++w) {
        // Window 0 uses keys 1 to 5, window 3 keys 16 to 20.
        const int first = w * 5 + 1;
        // Unlike toInt, a missing or non-numeric position gives nullopt instead of a default.
        auto number = [&](int offset) -> std::optional<int> {
            bool ok = false;
            const int n = rows.text(first + offset).trimmed().toInt(&ok);
            return ok ? std::optional<int>(n) : std::nullopt;
        };
        WindowGeometry &g = s.windowGeometry[size_t(w)];
        g.left = number(0);
        g.top = number(1);
        g.height = number(2);
        g.width = number(3);
        // A missing Max row reads as maximised.
        g.maximized = SettingsValue::toBool(rows.text(first + 4), true);
    }
}

bool saveWindowGeometries(Session &s)
{
    // Window positions live in the global database, so this transaction is on s.global.
    Transaction transaction(s.global);
    Rows rows = userRows(s, UserStore::Global);
    for (int w = 0; w < kAppWindowCount; ++w) {
        const WindowGeometry &g = s.windowGeometry[size_t(w)];
        const std::optional<int> values[] = {g.left, g.top, g.height, g.width};
        for (int offset = 0; offset < 5; ++offset) {
            const int key = w * 5 + 1 + offset;
            QString value;
            // Max is always written; the four positions are written only when known.
            if (offset == 4)
                value = SettingsValue::fromBool(g.maximized);
            else if (values[offset])
                value = QString::number(*values[offset]);
            else
                continue;  // never known: the window keeps opening maximised
            if (!rows.write(key, userKeyDescription(UserStore::Global, key), value))
                return false;
        }
    }
    return commitOrReport(s, transaction, kUzivatelske);
}
