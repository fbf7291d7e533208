/*
 * Builds the data set a price-list report reads. It consists of a one-row header table, the chosen
 * sheets, optionally their groups, and the items under them, joined by relations on the ID
 * columns. priceListDataSet first selects the sheets and counts their items for the progress bar.
 * It then has ItemReader read items sheet by sheet, or group by group when groups are shown.
 * ItemReader prepares the filter, marked set, sort order and dealer pricing groups once and
 * appends one row per item in itemTable's column order. A cancel returns a data set with no
 * tables.
 */
#include "output/PriceListTables.h"

#include "core/Progress.h"
#include "core/Session.h"
#include "core/db/RowReader.h"
#include "core/fs/Paths.h"
#include "pricelist/PriceListData.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>

namespace output {

namespace {

using namespace pricelist;

// Short constructors for the column kinds; only str takes a width, and the others pass 0.
Column str(const QString &name, int width, const QString &caption = {}) { return {name, ColumnType::String, width, caption}; }
Column memo(const QString &name, const QString &caption = {}) { return {name, ColumnType::Memo, 0, caption}; }
Column flt(const QString &name, const QString &caption = {}) { return {name, ColumnType::Float, 0, caption}; }
Column int32(const QString &name, const QString &caption = {}) { return {name, ColumnType::Int, 0, caption}; }

// The single row must follow the column order: headings from the print columns first, then the
// supplier fields, the logo and the title.
DataTable headerTable(const Session &s, const PrintSettings &p)
{
    DataTable t;
    t.name = QStringLiteral("mtTiskHlavicka");
    for (int n = 1; n <= kPrintColumns; ++n)
        t.columns << str(QStringLiteral("Nadpis%1").arg(n), kPrintHeadingWidth, QStringLiteral("Nadpis sl. %1").arg(n));
    t.columns << str(QStringLiteral("DodNazev"), 50, QStringLiteral("Firma - název"))
              << str(QStringLiteral("DodUlice"), 30, QStringLiteral("Firma - ulice"))
              << str(QStringLiteral("DodPSC"), 10, QStringLiteral("Firma - PSČ"))
              << str(QStringLiteral("DodMisto"), 40, QStringLiteral("Firma - místo"))
              << str(QStringLiteral("DodICO"), 10, QStringLiteral("Firma - IČO"))
              << str(QStringLiteral("DodDIC"), 20, QStringLiteral("Firma - DIČ"))
              << str(QStringLiteral("DodTel"), 30, QStringLiteral("Firma - telefon"))
              << str(QStringLiteral("DodFax"), 30, QStringLiteral("Firma - fax"))
              << str(QStringLiteral("DodMobil"), 30, QStringLiteral("Firma - mobil"))
              << str(QStringLiteral("DodEmail"), 50, QStringLiteral("Firma - e-mail"))
              << str(QStringLiteral("DodWWW"), 50, QStringLiteral("Firma - www"))
              << str(QStringLiteral("DodStat"), 20, QStringLiteral("Firma - stát"))
              << Column{QStringLiteral("Logo"), ColumnType::Picture, 0, QStringLiteral("Firma - logo")}
              << str(QStringLiteral("NadpisCen"), kPrintTitleWidth, QStringLiteral("Nadpis ceníku"));
    QVariantList row;
    for (const PrintColumn &c : p.columns)
        row << c.heading;
    const CompanySettings &f = s.settings;
    row << f.nazev << f.ulice << f.psc << f.misto << f.ico << f.dic << f.telefon << f.fax << f.mobil << f.email
        << f.internet << f.stat << f.logo << (p.ownTitle ? p.ownTitleText : QStringLiteral("Ceník"));
    t.rows << row;
    return t;
}

// Columns only; priceListDataSet adds one row of ID and name per chosen sheet.
DataTable sheetTable()
{
    DataTable t;
    t.name = QStringLiteral("mtTiskSklady");
    t.columns = {int32(QStringLiteral("ID"), QStringLiteral("ID listu")),
                 str(QStringLiteral("Nazev"), kSheetNameWidth, QStringLiteral("Název listu"))};
    return t;
}

// Sklad ties a group to its sheet and ID ties items to the group through the relations built at
// the end.
DataTable groupTable()
{
    DataTable t;
    t.name = QStringLiteral("mtTiskSkupiny");
    t.columns = {int32(QStringLiteral("Sklad"), QStringLiteral("ID listu")),
                 str(QStringLiteral("Nazev"), kGroupNameWidth, QStringLiteral("Název skupiny")),
                 str(QStringLiteral("Kod"), kCodeWidth, QStringLiteral("Kód skupiny")),
                 int32(QStringLiteral("ID"))};
    return t;
}

// The column order must match the row built in ItemReader::append. The kPrintColumns price columns
// Cena1, Cena2, ... follow Zkratka, and the picture path comes last.
DataTable itemTable()
{
    DataTable t;
    t.name = QStringLiteral("mtTiskZasoby");
    t.columns = {
        int32(QStringLiteral("Sklad"), QStringLiteral("ID listu")),
        int32(QStringLiteral("Skupina"), QStringLiteral("ID skupiny")),
        str(QStringLiteral("Popis"), 50, QStringLiteral("Popis položky")),
        int32(QStringLiteral("ID")),
        str(QStringLiteral("Katalog"), 20),
        str(QStringLiteral("BarCode"), 20, QStringLiteral("Čárový kód")),
        memo(QStringLiteral("Poznamka"), QStringLiteral("Poznámka")),
        flt(QStringLiteral("NakCena"), QStringLiteral("Nák. cena bez DPH")),
        flt(QStringLiteral("PrCenaSDPH"), QStringLiteral("Zákl. prod. s DPH")),
        flt(QStringLiteral("PrCenaBDPH"), QStringLiteral("Zákl. prod. bez DPH")),
        flt(QStringLiteral("SazbaDPH"), QStringLiteral("Sazba DPH")),
        str(QStringLiteral("TextMJ"), 10, QStringLiteral("Měrná jednotka")),
        str(QStringLiteral("PLU"), 6),
        str(QStringLiteral("Zkratka"), 20),
    };
    for (int n = 1; n <= kPrintColumns; ++n)
        t.columns << flt(QStringLiteral("Cena%1").arg(n), QStringLiteral("Cena %1").arg(n));
    t.columns << str(QStringLiteral("Obrazek"), 255);
    return t;
}

// Columns read for an item, by position.
enum ItemColumn {
    // Positions in kItemColumns. cSlots is where the three level slots begin, four columns each;
    // for example, slot 2's PrCenaBDPH is at cSlots + 4 + 2.
    cID, cSklad, cSkupina, cPopis, cKatalog, cBarCode, cPoznamka, cNakCena, cPrCenaSDPH, cPrCenaBDPH, cSazbaDPH,
    cTextMJ, cPLU, cZkratka, cObrazek, cSDPH, cCenSkupina, cSlots,  // then CenHladN, PrCenaSDPHN, PrCenaBDPHN, SDPHN
};
const QString kItemColumns = QStringLiteral(
    "ID, Sklad, Skupina, Popis, Katalog, BarCode, Poznamka, NakCena, PrCenaSDPH, PrCenaBDPH, SazbaDPH, TextMJ, PLU, "
    "Zkratka, Obrazek, SDPH, CenSkupina, CenHlad1, PrCenaSDPH1, PrCenaBDPH1, SDPH1, CenHlad2, PrCenaSDPH2, PrCenaBDPH2, "
    "SDPH2, CenHlad3, PrCenaSDPH3, PrCenaBDPH3, SDPH3");

// Reads Zasoby rows into the items table. The running row count m_done is kept across read()
// calls, so progress covers all sheets and groups together.
class ItemReader
{
public:
    ItemReader(Session &s, const PrintRequest &r, Progress &progress, DataTable &items)
        : m_s(s), m_r(r), m_progress(progress), m_items(items),
          m_purchase(s.user.has(Permission::NakupniCeny)),
          m_dealer(r.settings.dealer)
    {
        // The marked IDs go into a set, so each row is tested with one lookup.
        if (r.context.onlyMarked)
            m_marked = QSet<qint64>(r.context.markedItems.cbegin(), r.context.markedItems.cend());
        if (r.context.filter.active)
            m_filter = filterCondition(r.context.filter);
        m_order = printItemOrder(r.context.itemSort);
        // Pricing groups are loaded only for dealer prices. The hash maps upper-cased codes to
        // pointers into m_groups, so m_groups must stay unchanged after this.
        if (m_dealer) {
            m_groups = loadPricingGroups(s.company);
            for (const pricing::PriceGroup &g : std::as_const(m_groups))
                m_groupByCode.insert(g.Zkratka.toUpper(), &g);
        }
    }

    // Must be set before reading; with 0 no percentage is shown, but cancel is still checked.
    void setTotal(qint64 total) { m_total = total; }

    // The items of one group (byGroup) or one sheet; false when cancelled.
    bool read(bool byGroup, qint64 id)
    {
        // The owner ID is bound as a parameter. Cost items are excluded, and a null Nakladova
        // counts as 0.
        QString sql = QStringLiteral("SELECT ") + kItemColumns + QStringLiteral(" FROM Zasoby WHERE ")
                      + (byGroup ? QStringLiteral("Skupina = :PrintOwner") : QStringLiteral("Sklad = :PrintOwner"))
                      + QStringLiteral(" AND COALESCE(Nakladova, 0) = 0");
        QVariantMap params;
        if (!m_filter.isEmpty()) {
            // The filter's SQL is wrapped in parentheses so its OR terms cannot break out of the
            // AND chain; its parameters come first and PrintOwner is added to them.
            sql += QStringLiteral(" AND (") + m_filter.sql + QLatin1Char(')');
            params = m_filter.params;
        }
        params.insert(QStringLiteral("PrintOwner"), id);
        sql += QStringLiteral(" ORDER BY ") + m_order;
        RowReader q(m_s.company, sql, params);
        while (q.next()) {
            // Progress and cancel are checked every 256 rows read, marked or not. Example: 512
            // rows done of 2048 gives 25%, capped at 100.
            if (++m_done % 256 == 0) {
                if (m_total > 0)
                    m_progress.setPercent(int(std::min<qint64>(100, m_done * 100 / m_total)));
                if (m_progress.cancelRequested())
                    return false;
            }
            const qint64 itemId = q.integer(cID);
            // Unmarked items are skipped here, after being counted, rather than in the SQL.
            if (m_r.context.onlyMarked && !m_marked.contains(itemId))
                continue;
            append(q, itemId);
        }
        // A cancel requested after the last check still ends the whole build.
        return !m_progress.cancelRequested();
    }

private:
    void append(const RowReader &q, qint64 itemId)
    {
        QVariantList row;
        row.reserve(m_items.columns.size());
        // Read once and used both for the row and for the dealer price input.
        const double sdph = q.real(cPrCenaSDPH), bdph = q.real(cPrCenaBDPH), nak = q.real(cNakCena), rate = q.real(cSazbaDPH);
        // The purchase price is written as 0 without the permission. The values follow itemTable's
        // order from Sklad to Zkratka.
        row << q.integer(cSklad) << q.integer(cSkupina) << q.text(cPopis) << itemId << q.text(cKatalog) << q.text(cBarCode)
            << q.text(cPoznamka) << (m_purchase ? nak : 0.0) << sdph << bdph << rate << q.text(cTextMJ) << q.text(cPLU)
            << q.text(cZkratka);
        if (m_dealer) {
            DealerItem item;
            item.PrCenaSDPH = sdph;
            item.PrCenaBDPH = bdph;
            item.NakCena = nak;
            item.SazbaDPH = rate;
            item.SDPH = q.integer(cSDPH) != 0;
            // Copies the three level slots, CenHlad1 to 3, into the dealer input.
            for (int i = 0; i < 3; ++i) {
                pricing::LevelSlot &slot = item.levelSlots[size_t(i)];
                slot.CenHlad = q.text(cSlots + 4 * i);
                slot.PrCenaSDPH = q.real(cSlots + 4 * i + 1);
                slot.PrCenaBDPH = q.real(cSlots + 4 * i + 2);
                slot.SDPH = q.integer(cSlots + 4 * i + 3) != 0;
            }
            // The item's group is found by its trimmed, upper-cased CenSkupina. An unknown code
            // passes null rows to dealerPrice.
            const pricing::PriceGroup *group = m_groupByCode.value(q.text(cCenSkupina).trimmed().toUpper());
            // One price is appended per PrintColumn of the settings.
            for (const PrintColumn &c : m_r.settings.columns)
                row << dealerPrice(c, m_r.settings.basicWhenNoLevel, item, group ? &group->rows : nullptr);
        } else {
            // Without dealer prices every Cena column is 0.
            for (int n = 0; n < kPrintColumns; ++n)
                row << 0.0;
        }
        // Only the file name of the stored picture is kept and placed under the picture folder; an
        // empty name gives an empty path.
        const QString picture = Paths::fileNamePart(q.text(cObrazek).trimmed());
        row << (picture.isEmpty() ? QString() : m_s.settings.ulozisteObrazku + picture);
        m_items.rows.append(std::move(row));
    }

    Session &m_s;
    const PrintRequest &m_r;
    Progress &m_progress;
    DataTable &m_items;
    const bool m_purchase;
    const bool m_dealer;
    QSet<qint64> m_marked;
    SqlCondition m_filter;
    QString m_order;
    QList<pricing::PriceGroup> m_groups;
    QHash<QString, const pricing::PriceGroup *> m_groupByCode;
    qint64 m_done = 0;
    qint64 m_total = 0;
};

} // namespace

// Sheets are chosen first, then groups and items are read in sheet order. The tables and relations
// are added only when nothing was cancelled.
DotNetDataSet priceListDataSet(Session &s, const PrintRequest &request, Progress &progress)
{
    const PrintSettings &p = request.settings;
    const PrintContext &c = request.context;
    const bool withGroups = c.groupsShown;

    // Sheets in their order; the chosen ones are compared as numbers, never pasted.
    DataTable sheets = sheetTable();
    {
        const QSet<qint64> chosen(p.sheets.cbegin(), p.sheets.cend());
        QSqlQuery q = s.company.query(QStringLiteral("SELECT ID, Nazev FROM Sklady ORDER BY Poradi, ID"));
        while (q.next()) {
            const qint64 id = q.value(0).toLongLong();
            // SheetChoice picks every sheet, only c.currentSheet, or those listed in p.sheets.
            const bool take = p.sheetChoice == SheetChoice::All
                              || (p.sheetChoice == SheetChoice::Current && id == c.currentSheet)
                              || (p.sheetChoice == SheetChoice::Chosen && chosen.contains(id));
            if (take)
                sheets.rows << QVariantList{id, p.noSheetName ? QString() : q.value(1).toString()};
        }
    }

    DataTable groups = groupTable();
    DataTable items = itemTable();
    ItemReader reader(s, request, progress, items);
    {
        // The share done is counted against the items of the chosen sheets.
        qint64 total = 0;
        // The count takes all items of the sheet, without the filter, the marks or the cost-item
        // test that read() applies.
        QSqlQuery count = s.company.prepare(QStringLiteral("SELECT COUNT(*) FROM Zasoby WHERE Sklad = :Sklad"));
        for (const QVariantList &sheet : std::as_const(sheets.rows)) {
            count.bindValue(QStringLiteral(":Sklad"), sheet[0]);
            // A failed count adds nothing to the total.
            if (count.exec() && count.next())
                total += count.value(0).toLongLong();
        }
        reader.setTotal(total);
    }

    // On cancel, a data set with the same name and no tables is returned.
    const auto cancelled = [&] { return DotNetDataSet(QStringLiteral("ReportDataset")); };
    if (withGroups) {
        const QSet<qint64> chosen(p.groups.cbegin(), p.groups.cend());
        // The group order is pasted from printGroupOrder. Group IDs are gathered first and read
        // only after this query is done, while the reader runs its own queries.
        QSqlQuery q = s.company.prepare(QStringLiteral("SELECT ID, Nazev, Kod FROM Skupiny WHERE Sklad = :Sklad ORDER BY ")
                                        + printGroupOrder(c.groupSort));
        for (const QVariantList &sheet : std::as_const(sheets.rows)) {
            q.bindValue(QStringLiteral(":Sklad"), sheet[0]);
            // A failed group query skips that sheet's groups and items.
            if (!q.exec())
                continue;
            QList<qint64> ids;
            while (q.next()) {
                const qint64 id = q.value(0).toLongLong();
                // With GroupChoice::Chosen only groups in p.groups are kept; otherwise every group
                // of the sheet is kept.
                if (p.groupChoice == GroupChoice::Chosen && !chosen.contains(id))
                    continue;
                groups.rows << QVariantList{sheet[0], q.value(1).toString(), q.value(2).toString(), id};
                ids << id;
            }
            for (qint64 id : std::as_const(ids))
                if (!reader.read(true, id))
                    return cancelled();
        }
    } else {
        for (const QVariantList &sheet : std::as_const(sheets.rows))
            if (!reader.read(false, sheet[0].toLongLong()))
                return cancelled();
    }

    DotNetDataSet ds(QStringLiteral("ReportDataset"));
    ds.addTable(headerTable(s, p));
    ds.addTable(sheets);
    if (withGroups) {
        // With groups, the chain runs sheets → groups → items, joined on Sklad and then Skupina.
        ds.addTable(groups);
        ds.addTable(items);
        ds.addRelation(QStringLiteral("Sklady_Skupiny"), QStringLiteral("mtTiskSklady"), QStringLiteral("ID"),
                       QStringLiteral("mtTiskSkupiny"), QStringLiteral("Sklad"));
        ds.addRelation(QStringLiteral("Skupiny_Zasoby"), QStringLiteral("mtTiskSkupiny"), QStringLiteral("ID"),
                       QStringLiteral("mtTiskZasoby"), QStringLiteral("Skupina"));
    } else {
        ds.addTable(items);
        // Without groups, items hang directly on their sheet by Sklad.
        ds.addRelation(QStringLiteral("Sklady_Zasoby"), QStringLiteral("mtTiskSklady"), QStringLiteral("ID"),
                       QStringLiteral("mtTiskZasoby"), QStringLiteral("Sklad"));
    }
    return ds;
}

} // namespace output
