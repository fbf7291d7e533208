// The Money document run: files checked and opened, indexes set, then every document of the
// chosen kind that is not settled becomes an offer, unless its number is already taken.
#include "import/MoneyImport.h"
#include "import/ImportRunSupport.h"
#include "import/MoneyTables.h"

#include "core/Progress.h"
#include "core/Session.h"
#include "core/db/Database.h"
#include "core/db/RowReader.h"
#include "core/fs/Paths.h"
#include "core/history/History.h"
#include "offers/ItemCalculation.h"
#include "offers/OfferData.h"

#include <QDir>
#include <QRegularExpression>
#include <QSet>

#include <vector>

namespace import {

// Folders are trimmed and given a trailing slash when set, so table names can be appended
// directly; an empty folder stays empty.
MoneySettings MoneySettings::parse(const QString &nastaveni)
{
    const SettingsText t = SettingsText::parse(nastaveni);
    const auto folder = [&t](const QString &key) {
        const QString v = t.text(key).trimmed();
        return v.isEmpty() ? v : Paths::withSlash(v);
    };
    MoneySettings m;
    m.dataPath = folder(QStringLiteral("DataPath"));
    m.agendaPath = folder(QStringLiteral("AgendaPath"));
    m.yearPath = folder(QStringLiteral("YearPath"));
    m.importPC = moneyImportPrices(t);
    const QString kind = t.text(QStringLiteral("DruhDokl")).trimmed().toUpper();
    // The kind is compared upper-case and a blank kind means "N", e.g. " n " gives "N".
    m.druhDokl = kind.isEmpty() ? QStringLiteral("N") : kind;
    return m;
}

// Writes the same keys MoneySettings::parse() reads, with empty folders, ImportPC on and kind N.
QString newMoneySettingsText()
{
    SettingsText t;
    t.append(QStringLiteral("DataPath"), QString());
    t.append(QStringLiteral("AgendaPath"), QString());
    t.append(QStringLiteral("YearPath"), QString());
    t.append(QStringLiteral("ImportPC"), true);
    t.append(QStringLiteral("DruhDokl"), QStringLiteral("N"));
    return t.toText();
}

Definition newMoneyDefinition()
{
    Definition d;
    d.typOperace = kMoneyImport;
    // dbSource is cleared; the run finds its tables through the folders in the settings.
    d.dbSource.clear();
    d.rawSettings = newMoneySettingsText();
    return d;
}

namespace detail {

namespace {

using Style = Protocol::Style;
using money::MoneyTable;

const QString kDocuments = QStringLiteral("ObSezObj");
const QString kItems = QStringLiteral("ObPolObj");
const QString kStock = QStringLiteral("SkSezZas");
// Items are found with find({cislo}) and walked while Cislo stays the same, so this index must be
// led by Cislo.
const QString kItemsIndex = QStringLiteral("Cislo+MasterCisl+Poradi");
// Matches the two-part lookup find({Sklad, card}) used for purchase prices.
const QString kStockIndex = QStringLiteral("Sklad+Cislo");

// The fields each table must have.
const QStringList kDocumentFields = {
    QStringLiteral("Druh dokl."), QStringLiteral("Vyrizeno"),   QStringLiteral("Doklad"),     QStringLiteral("Cislo"),
    QStringLiteral("Popis"),      QStringLiteral("PlatPodm"),   QStringLiteral("Doprava"),    QStringLiteral("Vystaveno"),
    QStringLiteral("Vyridit do"), QStringLiteral("O_NazevOb"),  QStringLiteral("O_UliceOb"),  QStringLiteral("O_PscOb"),
    QStringLiteral("O_MestoOb"),  QStringLiteral("A_ICO"),      QStringLiteral("A_DIC"),      QStringLiteral("TextPredPo"),
    QStringLiteral("TextZaPol"),  QStringLiteral("Poznamka"),   QStringLiteral("A_Jmeno"),    QStringLiteral("SazbaDPH2"),
    QStringLiteral("SazbaDPH1"),  QStringLiteral("Celkem"),     QStringLiteral("Zaklad0"),    QStringLiteral("Zaklad5"),
    QStringLiteral("Zaklad22"),
};
// Step 2 checks these fields; a table lacking any of them fails the run before a record is read.
const QStringList kItemFields = {
    QStringLiteral("Cislo"),     QStringLiteral("MasterCisl"), QStringLiteral("TypPolozky"), QStringLiteral("Cislo Zas."),
    QStringLiteral("Sklad"),     QStringLiteral("Popis"),      QStringLiteral("Katalog"),    QStringLiteral("BarCode"),
    QStringLiteral("Poznamka"),  QStringLiteral("PLU"),        QStringLiteral("Zkratka"),    QStringLiteral("Sazba DPH"),
    QStringLiteral("Cena s DPH"), QStringLiteral("Poradi"),    QStringLiteral("SlevaZakl"),  QStringLiteral("Sleva"),
    QStringLiteral("PocetMJ"),   QStringLiteral("MJ"),
};
// Only the last purchase price is read from stock, plus the two key fields.
const QStringList kStockFields = {QStringLiteral("Sklad"), QStringLiteral("Cislo"), QStringLiteral("Posl.N.Cen")};

// Column widths of the offer header and items.
constexpr int kUliceWidth = 30, kPscWidth = 10, kMistoWidth = 40, kIcoWidth = 10, kDicWidth = 20, kKontaktWidth = 85;

QString native(const QString &path) { return QDir::toNativeSeparators(path); }
// Truncates to the column width; shorter text is kept whole.
QString cut(const QString &s, int width) { return s.left(width); }

// The offer texts are rich text: a plain text becomes one paragraph per line in Arial 9.
QString richText(const QString &plain)
{
    // Blank text gives an empty string rather than an empty document.
    if (plain.trimmed().isEmpty())
        return {};
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    QString html = QStringLiteral("<html><head><meta name=\"qrichtext\" content=\"1\" /></head>"
                                  "<body style=\"font-family:'Arial'; font-size:9pt; font-weight:400; "
                                  "font-style:normal; white-space:pre-wrap;\">");
    // Each line becomes a zero-margin paragraph, empty lines get a <br /> so they keep their
    // height, and text is escaped, e.g. "a<b" becomes "a&lt;b".
    for (const QString &line : plain.split(lineBreak))
        html += QStringLiteral("<p style=\"margin-top:0px; margin-bottom:0px;\">") +
                (line.isEmpty() ? QStringLiteral("<br />") : line.toHtmlEscaped()) + QStringLiteral("</p>");
    return html + QStringLiteral("</body></html>");
}

struct Table
{
    QString name;
    QString folder;
    // Points at one of the constant field lists above.
    const QStringList *fields;
    money::TableFile file;
    std::unique_ptr<MoneyTable> table;
};

// Reads the values of one record and remembers the first value that could not be read.
class Reader
{
public:
    // Holds a reference, so its reads follow the table's current record; a new Reader is made per
    // record so its error names that record.
    explicit Reader(const MoneyTable &t, const QString &fileName) : m_t(t), m_file(fileName) {}
    // Text reads cannot fail, and they are trimmed.
    QString text(const QString &field) const { return m_t.text(field).trimmed(); }
    double number(const QString &field)
    {
        bool ok = true;
        const double v = m_t.number(field, &ok);
        if (!ok)
            fail(field);
        return v;
    }
    QDate date(const QString &field)
    {
        bool ok = true;
        const QDate v = m_t.date(field, &ok);
        if (!ok)
            fail(field);
        return v;
    }
    bool flag(const QString &field)
    {
        bool ok = true;
        const bool v = m_t.flag(field, &ok);
        if (!ok)
            fail(field);
        return v;
    }
    // The first failed conversion's message; later failures do not overwrite it, so the protocol
    // names the first bad field.
    QString error;

private:
    void fail(const QString &field)
    {
        if (error.isEmpty())
            error = m_file + QStringLiteral(", pole \"") + field + QStringLiteral("\": hodnotu \"") + m_t.text(field).trimmed() +
                    QStringLiteral("\" nelze převést");
    }
    const MoneyTable &m_t;
    QString m_file;
};

} // namespace

RunResult runMoney(Session &s, const Definition &d, Protocol &p, const RunOptions &o)
{
    RunResult r;
    // The start time is shown in the protocol and kept in the result.
    r.mark = QDateTime::currentDateTime();
    const MoneySettings m = MoneySettings::parse(d.rawSettings);
    p.add(QStringLiteral("Import dat z Money - Start ") + protocolTime(r.mark) + QStringLiteral(" hod"), Style::Bold);
    p.add(QString());
    p.add(QStringLiteral("Objednávky/nabídky"), Style::Bold);

    // Positions matter: 0 documents, 1 items, 2 stock (only with ImportPC); later code reaches the
    // tables by these indexes.
    std::vector<Table> tables;
    tables.push_back({kDocuments, m.yearPath, &kDocumentFields, {}, {}});
    tables.push_back({kItems, m.yearPath, &kItemFields, {}, {}});
    if (m.importPC)
        tables.push_back({kStock, m.agendaPath, &kStockFields, {}, {}});

    // Every exit goes through here: all opened tables are closed, the outcome is set and the
    // closing protocol lines are written.
    const auto finish = [&](RunOutcome outcome) {
        for (Table &t : tables)
            if (t.table)
                t.table->close();
        r.outcome = outcome;
        p.add(QString());
        p.add(QStringLiteral("Import dat z Money - Dokončeno ") + protocolTime(QDateTime::currentDateTime()) +
                  QStringLiteral(" hod"),
              Style::Bold);
        p.add(QString());
        p.add(QString());
        return r;
    };

    // 1. The files.
    p.add(QStringLiteral("• kontrola souborů na disku..."));
    for (Table &t : tables) {
        // Format None means neither the .dat file nor the .csv exchange file was found, as the
        // message says.
        t.file = money::locateTable(t.folder, t.name);
        if (t.file.format == money::TableFormat::None) {
            const QString expected = t.folder + t.name + QStringLiteral(".dat");
            p.add(native(expected));
            p.add(QStringLiteral("!CHYBA - soubor ") + native(expected) + QStringLiteral(" neexistuje (ani výměnný soubor ") +
                      t.name + QStringLiteral(".csv)"),
                  Style::Red);
            // An empty folder is named as the cause. The stock table's folder is AgendaPath and
            // the others' is YearPath.
            if (t.folder.isEmpty())
                p.add(QStringLiteral("  v nastavení definice není vyplněna složka ") +
                          (t.name == kStock ? QStringLiteral("AgendaPath") : QStringLiteral("YearPath")),
                      Style::Red);
            return finish(RunOutcome::Failed);
        }
        p.add(native(t.file.path));
    }
    p.add(QStringLiteral("...kontrola OK"));

    // 2. Opened; every field the run reads must be there.
    p.add(QStringLiteral("• otevření databází..."));
    for (Table &t : tables) {
        p.add(native(t.file.basePath));
        t.table = money::makeTable(t.file.format);
        QString error;
        // A null table from makeTable() is reported like a failed open.
        if (!t.table || !t.table->open(t.file.basePath, &error)) {
            p.add(QStringLiteral("!CHYBA - nelze otevřít databázi ") + native(t.file.path), Style::Red);
            if (!error.isEmpty())
                p.add(QStringLiteral("  ") + error, Style::Red);
            return finish(RunOutcome::Failed);
        }
        QStringList missing;
        for (const QString &f : *t.fields)
            if (!t.table->hasField(f))
                missing << QLatin1Char('"') + f + QLatin1Char('"');
        if (!missing.isEmpty()) {
            p.add(QStringLiteral("!CHYBA - nelze otevřít databázi ") + native(t.file.path), Style::Red);
            p.add(QStringLiteral("  chybí pole ") + missing.join(QStringLiteral(", ")), Style::Red);
            return finish(RunOutcome::Failed);
        }
        // Unreadable memo fields only warn, and only needed fields are listed (compared without
        // case); their values stay empty in the offers.
        QStringList unreadable;
        for (const QString &f : t.table->unreadableFields())
            for (const QString &needed : *t.fields)
                if (f.compare(needed, Qt::CaseInsensitive) == 0)
                    unreadable << QLatin1Char('"') + needed + QLatin1Char('"');
        if (!unreadable.isEmpty())
            p.add(QStringLiteral("• varování - poznámková pole (memo) ") + unreadable.join(QStringLiteral(", ")) +
                      QStringLiteral(" souboru ") + QFileInfo(t.file.path).fileName() +
                      QStringLiteral(" nelze přečíst, v nabídkách zůstanou prázdná"),
                  Style::Red);
    }
    p.add(QStringLiteral("...otevření OK"));

    // 3. Indexes.
    p.add(QStringLiteral("• nastavení indexu..."));
    const auto setIndex = [&](Table &t, const QString &index) {
        p.add(t.name + QStringLiteral(": ") + index);
        if (t.table->setIndex(index))
            return true;
        p.add(QStringLiteral("!CHYBA - nelze nastavit index v ") + native(t.file.path), Style::Red);
        return false;
    };
    // The stock index is set only when purchase prices are imported. Documents get no index and
    // are walked in the table's own order.
    if (m.importPC && !setIndex(tables[2], kStockIndex))
        return finish(RunOutcome::Failed);
    if (!setIndex(tables[1], kItemsIndex))
        return finish(RunOutcome::Failed);
    p.add(QStringLiteral("...index OK"));

    // 4. The offers: numbers taken so far, compared without regard to letter case.
    p.add(QStringLiteral("• otevření interních databází..."));
    p.add(QStringLiteral("Nabidky"));
    p.add(QStringLiteral("NabPolozky"));
    QSet<QString> taken;
    {
        // Every existing offer number is trimmed and case-folded, so "N001" and "n001 " count as
        // the same number.
        RowReader numbers(s.company, QStringLiteral("SELECT Doklad FROM Nabidky"));
        while (numbers.next())
            taken.insert(numbers.text(0).trimmed().toCaseFolded());
        if (!numbers.ok()) {
            p.add(QStringLiteral("!CHYBA při čtení nabídek: ") + s.company.lastError(), Style::Red);
            return finish(RunOutcome::Failed);
        }
    }
    p.add(QStringLiteral(".. interní databáze OK"));
    p.add(QStringLiteral("• import nových dokladů... prosím čekejte..."));

    MoneyTable &documents = *tables[0].table;
    MoneyTable &items = *tables[1].table;
    MoneyTable *stock = m.importPC ? tables[2].table.get() : nullptr;
    const QString documentsFile = QFileInfo(tables[0].file.path).fileName();
    const QString itemsFile = QFileInfo(tables[1].file.path).fileName();
    const QString stockFile = stock ? QFileInfo(tables[2].file.path).fileName() : QString();
    // The record count drives progress; progress and cancel are checked every fifth record.
    r.sourceRows = documents.recordCount();
    const int checkEvery = 5;
    // A cancel left from an earlier run must not stop this one.
    s.progress.clearCancel();
    if (o.progress)
        o.progress(0, r.sourceRows);

    bool interrupted = false;
    qint64 done = 0;
    for (bool more = documents.first(); more; more = documents.next()) {
        ++done;
        Reader doc(documents, documentsFile);
        // Wanted means the kind equals the settings' kind and the document is not settled. An
        // unreadable Vyrizeno sets doc.error and fails the run below, even for unwanted documents.
        const bool wanted = doc.text(QStringLiteral("Druh dokl.")) == m.druhDokl && !doc.flag(QStringLiteral("Vyrizeno"));
        const QString doklad = doc.text(QStringLiteral("Doklad"));
        // A header read error stops the whole run; offers saved before it remain.
        if (!doc.error.isEmpty()) {
            p.add(readErrorLine({}, doc.error), Style::Red);
            return finish(RunOutcome::Failed);
        }
        // A document with an empty number is passed over without a protocol line and is not
        // counted as skipped.
        if (wanted && !doklad.isEmpty()) {
            const QString folded = doklad.toCaseFolded();
            // Numbers longer than the column are skipped with a warning, never cut.
            if (doklad.size() > offers::kDokladWidth) {
                // Cut to the number's width it could clash with another document's number.
                p.add(QStringLiteral("• varování - doklad č. ") + doklad + QStringLiteral(" má číslo delší než ") +
                          QString::number(offers::kDokladWidth) + QStringLiteral(" znaků, nebyl naimportován"),
                      Style::Red);
                ++r.skipped;
            } else if (taken.contains(folded)) {
                p.add(QStringLiteral("• doklad č. ") + doklad +
                      QStringLiteral(" již v nabídkách existuje (stejné číslo dokladu) - nebyl znovu naimportován"));
                ++r.skipped;
            } else {
                offers::Offer offer;
                offers::OfferHeader &h = offer.header;
                h.Doklad = doklad;
                h.Popis = cut(doc.text(QStringLiteral("Popis")), offers::kPopisWidth);
                h.ZpPlatby = cut(doc.text(QStringLiteral("PlatPodm")), offers::kMethodWidth);
                h.Doprava = cut(doc.text(QStringLiteral("Doprava")), offers::kMethodWidth);
                h.DatVystaveni = doc.date(QStringLiteral("Vystaveno"));
                h.DatPlatnosti = doc.date(QStringLiteral("Vyridit do"));
                // With AdrCislo 0, the address is kept only as the text copied below.
                h.AdrCislo = 0;
                h.AdrNazev = cut(doc.text(QStringLiteral("O_NazevOb")), offers::kPopisWidth);
                h.AdrUlice = cut(doc.text(QStringLiteral("O_UliceOb")), kUliceWidth);
                h.AdrPsc = cut(doc.text(QStringLiteral("O_PscOb")), kPscWidth);
                h.AdrMisto = cut(doc.text(QStringLiteral("O_MestoOb")), kMistoWidth);
                h.AdrICO = cut(doc.text(QStringLiteral("A_ICO")), kIcoWidth);
                h.AdrDIC = cut(doc.text(QStringLiteral("A_DIC")), kDicWidth);
                h.AdrKontakt = cut(doc.text(QStringLiteral("A_Jmeno")), kKontaktWidth);
                h.Nadpis = offers::kDefaultHeading;
                // The memo texts are read untrimmed from the table. TextPred and TextZa become
                // rich text, while Poznamka stays plain.
                h.TextPred = richText(documents.text(QStringLiteral("TextPredPo")));
                h.TextZa = richText(documents.text(QStringLiteral("TextZaPol")));
                h.Poznamka = documents.text(QStringLiteral("Poznamka"));
                h.IDStav = offers::StateRozpracovana;
                h.SazDPHZakl = doc.number(QStringLiteral("SazbaDPH2"));
                h.SazDPHSniz = doc.number(QStringLiteral("SazbaDPH1"));
                // Rounding of the total follows the session's setting, not the document.
                h.NabZaok = s.settings.zaokrouhlitCelkem;
                h.CenHladAdr = false;
                h.Zamek = false;

                const QString cislo = documents.text(QStringLiteral("Cislo"));
                QString itemError;
                // find() places the table on the first item with this number; the loop moves on
                // until Cislo differs or the table ends.
                if (items.find({cislo})) {
                    for (; !items.eof() && money::sameKeyValue(items.text(QStringLiteral("Cislo")), cislo); items.next()) {
                        // The components of a set are not imported, only the set's own row.
                        if (!money::sameKeyValue(items.text(QStringLiteral("MasterCisl")), QStringLiteral("0")))
                            continue;
                        // A fresh Reader per item row, so its error names only this row.
                        Reader row(items, itemsFile);
                        // Items of type S only draw a warning; they are still imported.
                        if (row.text(QStringLiteral("TypPolozky")).compare(QStringLiteral("S"), Qt::CaseInsensitive) == 0)
                            p.add(QStringLiteral("• VAROVÁNÍ - importovaný doklad č. ") + doklad +
                                      QStringLiteral(" obsahuje položku typu SADA, - záznam bude naimportován s nulovou "
                                                     "sazbou DPH. Otevřete naimportovaný doklad a sazbu DPH doplňte ručně!"),
                                  Style::Red);
                        offers::OfferItem item;
                        item.Popis = cut(row.text(QStringLiteral("Popis")), offers::kPopisWidth);
                        item.Katalog = cut(row.text(QStringLiteral("Katalog")), offers::kKatalogWidth);
                        item.BarCode = cut(row.text(QStringLiteral("BarCode")), offers::kKatalogWidth);
                        item.Poznamka = items.text(QStringLiteral("Poznamka"));
                        item.PLU = cut(row.text(QStringLiteral("PLU")), offers::kPluWidth);
                        item.Zkratka = cut(row.text(QStringLiteral("Zkratka")), offers::kKatalogWidth);
                        item.MJ = cut(row.text(QStringLiteral("MJ")), offers::kMjWidth);
                        item.Poradi = int(row.number(QStringLiteral("Poradi")));
                        item.Zaok = 1;
                        const double rate = row.number(QStringLiteral("Sazba DPH"));
                        const double price = row.number(QStringLiteral("SlevaZakl"));
                        const double quantity = row.number(QStringLiteral("PocetMJ"));
                        // With ImportPC, SlevaZakl is the sale price and the purchase price comes
                        // from stock. Without it, SlevaZakl is stored as the purchase price and no
                        // recalculation runs.
                        if (m.importPC) {
                            double purchase = 0;
                            const QString card = row.text(QStringLiteral("Cislo Zas."));
                            // A card number of 0, or a card not found in stock, leaves the
                            // purchase price at 0.
                            if (!money::sameKeyValue(card, QStringLiteral("0"))
                                && stock->find({row.text(QStringLiteral("Sklad")), card})) {
                                Reader stockRow(*stock, stockFile);
                                purchase = stockRow.number(QStringLiteral("Posl.N.Cen"));
                                // A stock read error is charged to the item row unless the row
                                // already has one, so it ends the document like any item error.
                                if (!stockRow.error.isEmpty() && row.error.isEmpty())
                                    row.error = stockRow.error;
                            }
                            const double kind = row.number(QStringLiteral("Cena s DPH"));
                            // SDPH is set only for the values 1 and 4; any other value, e.g. 0 or
                            // 2, leaves it off.
                            item.SDPH = kind == 1 || kind == 4;
                            item.SazbaDPH = rate;
                            item.NakCena = purchase;
                            item.ProdCena = price;
                            item.Sleva = row.number(QStringLiteral("Sleva"));
                            item.PocetMJ = quantity;
                            item.Marze = item.Rabat = 0;
                            // Margin and rabat follow the price, then the item's prices.
                            offers::recalculateSilently(item, offers::SilentKind::Price);
                        } else {
                            item.SazbaDPH = rate;
                            item.NakCena = price;
                            item.PocetMJ = quantity;
                        }
                        // The first bad row ends the item loop, and the whole offer is dropped
                        // with it.
                        if (!row.error.isEmpty()) {
                            itemError = row.error;
                            break;
                        }
                        offer.items.append(item);
                    }
                }
                // Item errors come first; otherwise a bad header date or VAT rate read earlier is
                // reported now.
                if (itemError.isEmpty())
                    itemError = doc.error;
                // One unreadable document fails the run, and the protocol shows how many were
                // added before it.
                if (!itemError.isEmpty()) {
                    p.add(QStringLiteral("!CHYBA při čtení dokladu č. ") + doklad + QStringLiteral(": ") + itemError,
                          Style::Red);
                    p.add(QStringLiteral("• celkem naimportovaných dokladů: ") + QString::number(r.added));
                    return finish(RunOutcome::Failed);
                }
                // The header and items in one transaction; the totals follow the items.
                if (!offers::saveOffer(s, offer)) {
                    p.add(QStringLiteral("!CHYBA při ukládání do databáze: doklad č. ") + doklad +
                              (s.company.lastError().isEmpty() ? QString() : QStringLiteral(" - ") + s.company.lastError()),
                          Style::Red);
                    p.add(QStringLiteral("• celkem naimportovaných dokladů: ") + QString::number(r.added));
                    return finish(RunOutcome::Failed);
                }
                // History is written only after the save has succeeded.
                writeOfferHistory(s, int(offer.header.ID), true);
                // Adding the new number means a later document in the same source with the same
                // number is skipped.
                taken.insert(folded);
                ++r.added;
            }
        }
        // With 12 records, progress is reported after records 5 and 10, and a cancel is noticed
        // only at those points.
        if (done % checkEvery == 0) {
            if (o.progress)
                o.progress(done, r.sourceRows);
            if (s.progress.cancelRequested()) {
                interrupted = true;
                break;
            }
        }
    }
    // Progress is shown as full even after a cancel.
    if (o.progress)
        o.progress(r.sourceRows, r.sourceRows);
    s.progress.clearCancel();
    if (interrupted)
        p.add(kInterruptedLine, Style::Bold);
    p.add(QStringLiteral("• celkem naimportovaných dokladů: ") + QString::number(r.added));
    // A cancel ends as Interrupted; offers saved before it are kept.
    return finish(interrupted ? RunOutcome::Interrupted : RunOutcome::Finished);
}

} // namespace detail

} // namespace import
