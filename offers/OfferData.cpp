/*
 * Gives the texts, colours and pick lists of offer states, puts items into their stored form,
 * resolves document links in the shared offer folder, and loads and saves an offer with its items
 * and links. saveOffer works on a copy of the offer. It normalises the items and recomputes the
 * header totals, then writes the header, the items and the links through RowWriter inside one
 * transaction. Only after the commit does it copy the result back into the caller's offer, with
 * storedItems set to the saved items. An item equal to its stored copy gets no write, and one that
 * differs only in Poradi gets only an order update. New rows get their IDs from the writers after
 * flush.
 */
#include "offers/OfferData.h"

#include "core/Prompter.h"
#include "core/Session.h"
#include "core/db/BatchWriter.h"
#include "core/db/Database.h"
#include "core/db/Statement.h"
#include "core/fs/Paths.h"
#include "offers/OfferTotals.h"
#include "pricelist/PriceArithmetic.h"

#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>

using pricing::Zaokrouhli;

namespace offers {

// ---------------------------------------------------------------------------------------------
// States and pick lists

const QStringList &stateTexts()
{
    // stateText indexes this list by state number, so the order of the texts must follow the order
    // of the state constants.
    static const QStringList texts = {
        QStringLiteral("rozpracovaná (zatím neodeslaná)"),
        QStringLiteral("odeslaná (čekáme na vyjádření odběratele)"),
        QStringLiteral("korekce (dodatečná úprava)"),
        QStringLiteral("uzavřená (odběratel nabídku akceptoval)"),
        QStringLiteral("bez reakce (vyhrála konkurence ?)"),
        QStringLiteral("zamítnutá (nechceme pokračovat, jiný důvod)"),
        QStringLiteral("stornovaná"),
    };
    return texts;
}

// A number outside 0..kStateCount-1 gives an empty text rather than an out-of-range index.
QString stateText(int state) { return state >= 0 && state < kStateCount ? stateTexts()[state] : QString(); }

// A range check: the closed states are the ones numbered from StateUzavrena to StateStornovana, so
// reordering the state constants changes which states count as closed.
bool isClosedState(int state) { return state >= StateUzavrena && state <= StateStornovana; }

namespace {
// Colours are 0xRRGGBB values.
constexpr unsigned kBlue = 0x0000FF;
constexpr unsigned kBlack = 0x000000;
constexpr unsigned kPurple = 0x800080;
constexpr unsigned kFuchsia = 0xFF00FF;
constexpr unsigned kGreen = 0x008000;
constexpr unsigned kRed = 0xFF0000;
constexpr unsigned kDarkRed = 0x800000;
} // namespace

// Any state not listed here, including a number out of range, is shown in black.
unsigned stateListColour(int state)
{
    switch (state) {
    case StateRozpracovana: return kBlue;
    case StateKorekce: return kFuchsia;
    case StateUzavrena: return kGreen;
    case StateBezReakce:
    case StateZamitnuta:
    case StateStornovana: return kRed;
    }
    return kBlack;
}

bool stateStruckOut(int state) { return state == StateStornovana; }

// Same grouping as stateListColour, but with darker shades for the correction and refused states.
unsigned stateMarkerColour(int state)
{
    switch (state) {
    case StateRozpracovana: return kBlue;
    case StateKorekce: return kPurple;
    case StateUzavrena: return kGreen;
    case StateBezReakce:
    case StateZamitnuta:
    case StateStornovana: return kDarkRed;
    }
    return kBlack;
}

// Only the open states from StateRozpracovana to StateKorekce can expire, and only with a valid
// date strictly before today, so an offer valid until today has not yet expired.
bool isExpired(int state, const QDate &validUntil, const QDate &today)
{
    return state >= StateRozpracovana && state <= StateKorekce && validUntil.isValid() && validUntil < today;
}

const QStringList &paymentMethods()
{
    static const QStringList list = {QStringLiteral("hotově"),   QStringLiteral("převodem"),
                                     QStringLiteral("složenkou"), QStringLiteral("dobírkou"),
                                     QStringLiteral("platební kartou"), QStringLiteral("šekem")};
    return list;
}

const QStringList &deliveryMethods()
{
    static const QStringList list = {QStringLiteral("poštou"), QStringLiteral("vlastní"),
                                     QStringLiteral("odběr u dodavatele"), QStringLiteral("přepravní službou"),
                                     QStringLiteral("spěšninou"), QStringLiteral("dodavatelem")};
    return list;
}

// ---------------------------------------------------------------------------------------------
// Invariants

void clearPrices(OfferItem &item)
{
    // The item is rebuilt from a default one, keeping only its ID, position, texts, kind and mark,
    // so every price, quantity and catalogue field returns to its default.
    OfferItem cleared;
    cleared.LockID = item.LockID;
    cleared.Poradi = item.Poradi;
    cleared.Popis = item.Popis;
    cleared.Poznamka = item.Poznamka;
    cleared.Nadpisova = item.Nadpisova;
    // A heading is never also a text item.
    cleared.Textova = item.Textova && !item.Nadpisova;
    cleared.marked = item.marked;
    item = cleared;
}

void applyPrecision(OfferItem &item)
{
    // The first group of fields is rounded to four decimals and the second to two; later derived
    // values use these rounded amounts.
    for (double *v : {&item.NakCena, &item.ProdCena, &item.ProdCenaPo, &item.PocetMJ, &item.PCBDPHMJ,
                      &item.PCSDPHMJ, &item.VyseDPHMJ})
        *v = Zaokrouhli(4, *v);
    for (double *v : {&item.Sleva, &item.Marze, &item.Rabat, &item.ZiskMJ, &item.ZiskPol, &item.PCBDPHPOL,
                      &item.PCSDPHPOL})
        *v = Zaokrouhli(2, *v);
    // Exact to the cent: both operands are whole hundredths.
    item.VyseDPHPol = Zaokrouhli(2, static_cast<long double>(item.PCSDPHPOL) - item.PCBDPHPOL);
    item.NakCenaPol = static_cast<double>(static_cast<long double>(item.PocetMJ) * item.NakCena);
}

void normalize(OfferItem &item)
{
    // Only ordinary items keep prices; every other item has them cleared.
    if (item.isOrdinary())
        applyPrecision(item);
    else
        clearPrices(item);
}

// ---------------------------------------------------------------------------------------------
// Document links

bool isSharedReference(const QString &soubor)
{
    // The marker is matched at the start only and without regard to case.
    return soubor.startsWith(kSharedFolderMarker, Qt::CaseInsensitive);
}

QString sharedOfferFolder(const Session &s, qint64 offerId)
{
    // For offer 12 this is dataFolder + "Dokumenty/<companyName>/Nabidky/12/"; dataFolder is used
    // as given, with no separator added.
    return s.dataFolder + QStringLiteral("Dokumenty/") + s.companyName + QStringLiteral("/Nabidky/")
           + QString::number(offerId) + QLatin1Char('/');
}

QString resolveDocument(const Session &s, qint64 offerId, const QString &soubor)
{
    // A link without the marker is returned unchanged.
    if (!isSharedReference(soubor))
        return soubor;
    // Only a bare file name may follow the marker; anything else names no file.
    const QString name = soubor.mid(kSharedFolderMarker.size());
    // The marker followed by "a.pdf" gives the offer folder plus "a.pdf". The marker alone, or a
    // name that fileNamePart would shorten (such as one containing a folder part), gives an empty
    // path.
    return name.isEmpty() || Paths::fileNamePart(name) != name ? QString() : sharedOfferFolder(s, offerId) + name;
}

// ---------------------------------------------------------------------------------------------
// Storage

namespace {

// Header columns in the order of the insert; the update leaves out VytvorID and Vytvoril.
const QStringList kHeaderColumns = {
    QStringLiteral("Doklad"),     QStringLiteral("Popis"),      QStringLiteral("ZpPlatby"),
    QStringLiteral("Doprava"),    QStringLiteral("DatVystaveni"), QStringLiteral("DatVyrizeni"),
    QStringLiteral("DatPlatnosti"), QStringLiteral("AdrCislo"), QStringLiteral("AdrNazev"),
    QStringLiteral("AdrUlice"),   QStringLiteral("AdrPsc"),     QStringLiteral("AdrMisto"),
    QStringLiteral("AdrICO"),     QStringLiteral("AdrDIC"),     QStringLiteral("Nadpis"),
    QStringLiteral("TextPred"),   QStringLiteral("TextZa"),     QStringLiteral("Poznamka"),
    QStringLiteral("AdrKontakt"), QStringLiteral("IDStav"),     QStringLiteral("SazDPHZakl"),
    QStringLiteral("SazDPHSniz"), QStringLiteral("NabZaok"),    QStringLiteral("Celkem"),
    QStringLiteral("CelkemBDPH"), QStringLiteral("Zisk"),       QStringLiteral("CelkemNC"),
    QStringLiteral("CenHladAdr"), QStringLiteral("CenHladina"), QStringLiteral("VytvorID"),
    QStringLiteral("UpravID"),    QStringLiteral("Vytvoril"),   QStringLiteral("Zamek"),
};

// Item columns as stored, without ID and CisloNab.
const QStringList kItemColumns = {
    QStringLiteral("Poradi"),     QStringLiteral("Popis"),      QStringLiteral("Katalog"),
    QStringLiteral("BarCode"),    QStringLiteral("PLU"),        QStringLiteral("Zkratka"),
    QStringLiteral("Poznamka"),   QStringLiteral("MJ"),         QStringLiteral("PocetMJ"),
    QStringLiteral("NakCena"),    QStringLiteral("ProdCena"),   QStringLiteral("SDPH"),
    QStringLiteral("SazbaDPH"),   QStringLiteral("Sleva"),      QStringLiteral("ProdCenaPo"),
    QStringLiteral("PCBDPHMJ"),   QStringLiteral("PCSDPHMJ"),   QStringLiteral("VyseDPHMJ"),
    QStringLiteral("PCBDPHPOL"),  QStringLiteral("PCSDPHPOL"),  QStringLiteral("VyseDPHPol"),
    QStringLiteral("ZiskMJ"),     QStringLiteral("ZiskPol"),    QStringLiteral("Marze"),
    QStringLiteral("Rabat"),      QStringLiteral("Zaok"),       QStringLiteral("CenHladina"),
    QStringLiteral("CisloKarty"), QStringLiteral("CisloSkladu"), QStringLiteral("CisloSkup"),
    QStringLiteral("Nakladova"),  QStringLiteral("IgnorHr"),    QStringLiteral("Identif"),
    QStringLiteral("Nadpisova"),  QStringLiteral("Textova"),
};

// Dates are stored as ISO text and an invalid date as NULL. readDate takes the first ten
// characters, so a stored text with a time after the date still reads, and NULL reads as an
// invalid date.
QVariant dateValue(const QDate &d) { return d.isValid() ? QVariant(d.toString(Qt::ISODate)) : QVariant(); }
QDate readDate(const QVariant &v) { return QDate::fromString(v.toString().left(10), Qt::ISODate); }
// An empty text is stored as "", not as NULL.
QVariant text(const QString &s) { return s.isNull() ? QStringLiteral("") : s; }
// Flags are stored as 0 and 1, and read back as any non-zero value.
int flag(bool b) { return b ? 1 : 0; }

// The values must follow kHeaderColumns one for one, because saveOffer pairs them by index; adding
// a column means changing both lists and readHeader.
QVariantList headerValues(const OfferHeader &h)
{
    return {text(h.Doklad),     text(h.Popis),      text(h.ZpPlatby),   text(h.Doprava),
            dateValue(h.DatVystaveni), dateValue(h.DatVyrizeni), dateValue(h.DatPlatnosti), h.AdrCislo,
            text(h.AdrNazev),   text(h.AdrUlice),   text(h.AdrPsc),     text(h.AdrMisto),
            text(h.AdrICO),     text(h.AdrDIC),     text(h.Nadpis),     text(h.TextPred),
            text(h.TextZa),     text(h.Poznamka),   text(h.AdrKontakt), h.IDStav,
            h.SazDPHZakl,       h.SazDPHSniz,       flag(h.NabZaok),    h.Celkem,
            h.CelkemBDPH,       h.Zisk,             h.CelkemNC,         flag(h.CenHladAdr),
            text(h.CenHladina), h.VytvorID,         h.UpravID,          text(h.Vytvoril),
            flag(h.Zamek)};
}

// The values must follow kItemColumns one for one; on insert, RowWriter puts CisloNab before them.
QVariantList itemValues(const OfferItem &i)
{
    return {i.Poradi,      text(i.Popis), text(i.Katalog), text(i.BarCode), text(i.PLU), text(i.Zkratka),
            text(i.Poznamka), text(i.MJ), i.PocetMJ,      i.NakCena,       i.ProdCena,  flag(i.SDPH),
            i.SazbaDPH,    i.Sleva,       i.ProdCenaPo,   i.PCBDPHMJ,      i.PCSDPHMJ,  i.VyseDPHMJ,
            i.PCBDPHPOL,   i.PCSDPHPOL,   i.VyseDPHPol,   i.ZiskMJ,        i.ZiskPol,   i.Marze,
            i.Rabat,       i.Zaok,        text(i.CenHladina), i.CisloKarty, i.CisloSkladu, i.CisloSkup,
            flag(i.Nakladova), flag(i.IgnorHr), text(i.Identif), flag(i.Nadpisova), flag(i.Textova)};
}

// Columns are read by position, so the reads must keep the order of the SELECT in loadItems. The
// row's ID becomes LockID.
OfferItem readItem(const QSqlQuery &q)
{
    // Columns: ID, then kItemColumns in order.
    OfferItem i;
    int c = 0;
    const auto next = [&] { return q.value(c++); };
    i.LockID = next().toLongLong();
    i.Poradi = next().toInt();
    i.Popis = next().toString();
    i.Katalog = next().toString();
    i.BarCode = next().toString();
    i.PLU = next().toString();
    i.Zkratka = next().toString();
    i.Poznamka = next().toString();
    i.MJ = next().toString();
    i.PocetMJ = next().toDouble();
    i.NakCena = next().toDouble();
    i.ProdCena = next().toDouble();
    i.SDPH = next().toInt() != 0;
    i.SazbaDPH = next().toDouble();
    i.Sleva = next().toDouble();
    i.ProdCenaPo = next().toDouble();
    i.PCBDPHMJ = next().toDouble();
    i.PCSDPHMJ = next().toDouble();
    i.VyseDPHMJ = next().toDouble();
    i.PCBDPHPOL = next().toDouble();
    i.PCSDPHPOL = next().toDouble();
    i.VyseDPHPol = next().toDouble();
    i.ZiskMJ = next().toDouble();
    i.ZiskPol = next().toDouble();
    i.Marze = next().toDouble();
    i.Rabat = next().toDouble();
    i.Zaok = next().toInt();
    i.CenHladina = next().toString();
    i.CisloKarty = next().toLongLong();
    i.CisloSkladu = next().toLongLong();
    i.CisloSkup = next().toLongLong();
    i.Nakladova = next().toInt() != 0;
    i.IgnorHr = next().toInt() != 0;
    i.Identif = next().toString();
    i.Nadpisova = next().toInt() != 0;
    i.Textova = next().toInt() != 0;
    // NakCenaPol has no column and is derived here as in applyPrecision, so a loaded item compares
    // equal to the same item after normalisation.
    i.NakCenaPol = static_cast<double>(static_cast<long double>(i.PocetMJ) * i.NakCena);
    return i;
}

std::optional<OfferHeader> readHeader(Database &db, qint64 id)
{
    QSqlQuery q = db.query(QStringLiteral("SELECT ID, %1 FROM Nabidky WHERE ID = :ID")
                               .arg(kHeaderColumns.join(QStringLiteral(", "))),
                           {{QStringLiteral("ID"), id}});
    // A missing offer and a failed query both give no header.
    if (!q.isActive() || !q.next())
        return std::nullopt;
    OfferHeader h;
    int c = 0;
    const auto next = [&] { return q.value(c++); };
    h.ID = next().toLongLong();
    h.Doklad = next().toString();
    h.Popis = next().toString();
    h.ZpPlatby = next().toString();
    h.Doprava = next().toString();
    h.DatVystaveni = readDate(next());
    h.DatVyrizeni = readDate(next());
    h.DatPlatnosti = readDate(next());
    h.AdrCislo = next().toLongLong();
    h.AdrNazev = next().toString();
    h.AdrUlice = next().toString();
    h.AdrPsc = next().toString();
    h.AdrMisto = next().toString();
    h.AdrICO = next().toString();
    h.AdrDIC = next().toString();
    h.Nadpis = next().toString();
    h.TextPred = next().toString();
    h.TextZa = next().toString();
    h.Poznamka = next().toString();
    h.AdrKontakt = next().toString();
    h.IDStav = next().toInt();
    h.SazDPHZakl = next().toDouble();
    h.SazDPHSniz = next().toDouble();
    h.NabZaok = next().toInt() != 0;
    h.Celkem = next().toDouble();
    h.CelkemBDPH = next().toDouble();
    h.Zisk = next().toDouble();
    h.CelkemNC = next().toDouble();
    h.CenHladAdr = next().toInt() != 0;
    h.CenHladina = next().toString();
    h.VytvorID = next().toInt();
    h.UpravID = next().toInt();
    h.Vytvoril = next().toString();
    h.Zamek = next().toInt() != 0;
    return h;
}

QList<DocumentLink> readLinks(Database &db, qint64 offerId)
{
    QList<DocumentLink> links;
    // Links are sorted by Popis in Czech collation, with ID breaking ties so the order stays the
    // same between loads.
    QSqlQuery q = db.query(QStringLiteral("SELECT ID, Popis, Soubor FROM DokumentyNab WHERE CisloNab = :CisloNab "
                                          "ORDER BY Popis %1, ID")
                               .arg(QLatin1String(kCzechCollate)),
                           {{QStringLiteral("CisloNab"), offerId}});
    while (q.next())
        links.append({q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString(), false});
    return links;
}

QString placeholders(const QStringList &columns)
{
    // {"A", "B"} gives ":A, :B", the named parameters that match the column list.
    return QLatin1Char(':') + columns.join(QStringLiteral(", :"));
}

QString assignments(const QStringList &columns)
{
    // {"A", "B"} gives "A = :A, B = :B".
    QStringList parts;
    for (const QString &c : columns)
        parts << c + QStringLiteral(" = :") + c;
    return parts.join(QStringLiteral(", "));
}

// Writes the rows of one table inside the save's transaction: the stored rows of the offer that
// the working copy no longer has are deleted, the others inserted or updated. An offer of many
// thousand items is written through the database layer's batch writers: row by row on the engine's
// statements with SQLite, a statement per few hundred rows on a server.
class RowWriter
{
public:
    RowWriter(Session &s, const QString &table, const QStringList &columns)
        : m_s(s), m_table(table), m_columns(columns)
    {
    }

    // Reads the offer's stored rows and deletes those missing from kept (a set: an offer of many
    // thousand items would otherwise cost a search per stored row).
    bool removeMissing(qint64 offerId, const QSet<qint64> &kept)
    {
        // Every stored ID is kept in m_stored, because write and writeOrder accept a positive ID
        // only when it is in that set.
        Statement stored(m_s.company, QStringLiteral("SELECT ID FROM %1 WHERE CisloNab = :CisloNab").arg(m_table));
        stored.bindInteger(1, offerId);
        QList<qint64> missing;
        while (stored.next()) {
            const qint64 id = stored.integer(0);
            m_stored.insert(id);
            if (!kept.contains(id))
                missing << id;
        }
        // A failed read is reported as a write error on the table and fails the save.
        if (!stored.ok())
            return failed();
        if (missing.isEmpty())
            return true;
        BatchDelete remove(m_s.company, m_table);
        for (qint64 id : std::as_const(missing)) {
            if (!remove.add(id))
                return failed();
            // A deleted ID leaves m_stored, so any later write to it is refused.
            m_stored.remove(id);
        }
        // A row another station deleted meanwhile is gone as asked.
        return remove.flush() || failed();
    }

    // A new row (id < 1) or a stored one (it must be among those removeMissing read). A new row's
    // ID comes with flush(), in newIds() by the order of the writes.
    bool write(qint64 offerId, qint64 id, const QVariantList &values)
    {
        // The insert writer is created at the first new row, so newIds stays empty when nothing
        // was inserted.
        if (id < 1) {
            if (!m_insert)
                m_insert.emplace(m_s.company, m_table, QStringList{QStringLiteral("CisloNab")} + m_columns);
            QVariantList row;
            row.reserve(values.size() + 1);
            row << offerId;
            row += values;
            return m_insert->add(row) || failed();
        }
        // For a new offer removeMissing is never called, so m_stored is empty and any positive ID
        // is refused with the deleted-row warning.
        if (!storedHere(id))
            return false;
        // The full update writes every column, while the order writer below binds only Poradi; the
        // two are kept apart so that a change of position alone writes one column.
        if (!m_update)
            m_update.emplace(m_s.company, m_table, m_columns);
        return m_update->add(id, values) || failed();
    }

    // A stored row whose only change is its place in the offer.
    bool writeOrder(qint64 id, int order)
    {
        if (!storedHere(id))
            return false;
        if (!m_order)
            m_order.emplace(m_s.company, m_table, QStringList{QStringLiteral("Poradi")});
        return m_order->add(id, {order}) || failed();
    }

    // Writes what the writers still hold. A stored row that another station deleted after it was
    // read fails the save as at its first write.
    bool flush()
    {
        // The writers are flushed in the order inserts, updates, order changes, and the first
        // failure is reported as a write error.
        if ((m_insert && !m_insert->flush()) || (m_update && !m_update->flush()) || (m_order && !m_order->flush()))
            return failed();
        // This is the deleted-row case the comment above describes: an update or order change that
        // found no stored row fails the save with the same warning storedHere gives.
        if ((m_update && m_update->missing() > 0) || (m_order && m_order->missing() > 0)) {
            m_s.prompter.warning(kRowDeletedText);
            return false;
        }
        return true;
    }

    // IDs come in the order of the write calls for new rows, which saveOffer relies on to assign
    // them back.
    QList<qint64> newIds() const { return m_insert ? m_insert->ids() : QList<qint64>(); }

private:
    // The row was stored when the save read the offer's rows.
    bool storedHere(qint64 id)
    {
        if (m_stored.contains(id))
            return true;
        m_s.prompter.warning(kRowDeletedText);  // deleted by another station meanwhile
        return false;
    }

    // Always false, so callers can write `return step() || failed();`.
    bool failed()
    {
        m_s.prompter.error(Database::writeErrorText(m_table));
        return false;
    }

    // The session is held by reference and must outlive the writer.
    Session &m_s;
    QString m_table;
    QStringList m_columns;
    std::optional<BatchInsert> m_insert;
    std::optional<BatchUpdate> m_update, m_order;
    // IDs read by removeMissing, minus those it deleted.
    QSet<qint64> m_stored;
};

// Equal in every stored column but Poradi.
bool sameValuesApartFromOrder(OfferItem item, const OfferItem &stored)
{
    // The item is taken by value and given the stored Poradi, NakCenaPol and mark, so == compares
    // only the stored columns that can change.
    item.Poradi = stored.Poradi;
    item.NakCenaPol = stored.NakCenaPol;
    item.marked = stored.marked;
    return item == stored;
}

const QStringList kLinkColumns = {QStringLiteral("Popis"), QStringLiteral("Soubor")};

} // namespace

QList<OfferItem> loadItems(Database &db, qint64 offerId)
{
    QList<OfferItem> items;
    // Ordered by Poradi and then ID, so items with equal or gapped positions still load in a fixed
    // order.
    QSqlQuery q = db.query(QStringLiteral("SELECT ID, %1 FROM NabPolozky WHERE CisloNab = :CisloNab ORDER BY Poradi, ID")
                               .arg(kItemColumns.join(QStringLiteral(", "))),
                           {{QStringLiteral("CisloNab"), offerId}});
    while (q.next())
        items.append(readItem(q));
    return items;
}

std::optional<Offer> loadOffer(Database &db, qint64 id)
{
    std::optional<OfferHeader> header = readHeader(db, id);
    if (!header)
        return std::nullopt;
    QList<OfferItem> items = loadItems(db, id);
    // The items are passed twice: as the working copy and as the stored copy that saveOffer later
    // compares with.
    return Offer{*header, items, readLinks(db, id), items};
}

bool saveOffer(Session &s, Offer &offer, const SaveOptions &options)
{
    // Everything works on a copy, so a failed save leaves the caller's offer as it was, including
    // new rows still without IDs.
    Offer out = offer;
    OfferHeader &h = out.header;
    for (OfferItem &item : out.items)
        normalize(item);
    // Totals are computed from the normalised items, so the header matches what is written.
    storeTotals(h, computeTotals(out.items, h.NabZaok, true));
    if (h.Nadpis.isEmpty())
        h.Nadpis = kDefaultHeading;
    // The completion date is kept only in closed states.
    if (!isClosedState(h.IDStav))
        h.DatVyrizeni = QDate();
    const bool isNew = h.ID < 1;
    h.UpravID = s.user.uzivId;
    if (isNew) {
        h.VytvorID = s.user.uzivId;
        h.Vytvoril = s.user.jmeno;
    }

    // All the writes below run inside this transaction, and each failure returns before the
    // commit.
    Transaction transaction(s.company);
    if (!transaction.ok()) {
        s.prompter.error(Database::writeErrorText(QStringLiteral("Nabidky")));
        return false;
    }
    const QString nabidky = QStringLiteral("Nabidky");
    QVariantMap p;
    const QVariantList values = headerValues(h);
    // Columns and values are paired by index; see headerValues.
    for (int i = 0; i < kHeaderColumns.size(); ++i)
        p.insert(kHeaderColumns[i], values[i]);
    if (isNew) {
        if (!s.company.exec(QStringLiteral("INSERT INTO Nabidky (%1) VALUES (%2)")
                                .arg(kHeaderColumns.join(QStringLiteral(", ")), placeholders(kHeaderColumns)),
                            p, nabidky))
            return false;
        // The new header's ID is needed before any item or link can be written with CisloNab.
        h.ID = s.company.lastInsertId();
    } else {
        // The creator stays.
        QStringList columns = kHeaderColumns;
        // The creator columns are dropped from both the statement and the parameters, so an update
        // never changes who created the offer.
        for (const QString &kept : {QStringLiteral("VytvorID"), QStringLiteral("Vytvoril")}) {
            columns.removeAll(kept);
            p.remove(kept);
        }
        p.insert(QStringLiteral("ID"), h.ID);
        // An offer deleted by another station meanwhile fails here, before any item is written.
        if (!s.company.updateRow(QStringLiteral("UPDATE Nabidky SET %1 WHERE ID = :ID").arg(assignments(columns)), p, nabidky))
            return false;
    }

    RowWriter items(s, QStringLiteral("NabPolozky"), kItemColumns);
    // kept holds the stored IDs still in the working copy; items with LockID < 1 are new and are
    // not in it.
    QSet<qint64> kept;
    kept.reserve(out.items.size());
    for (const OfferItem &item : std::as_const(out.items))
        if (item.LockID > 0)
            kept.insert(item.LockID);
    // A new offer has no stored rows, so nothing is read or deleted.
    if (!isNew && !items.removeMissing(h.ID, kept))
        return false;
    // storedAt maps each stored item's ID to its index, so every item finds its stored copy in one
    // lookup.
    QHash<qint64, qsizetype> storedAt;
    storedAt.reserve(out.storedItems.size());
    for (qsizetype i = 0; i < out.storedItems.size(); ++i)
        storedAt.insert(out.storedItems[i].LockID, i);
    QList<OfferItem *> added;
    for (OfferItem &item : out.items) {
        // An item equal to its stored copy gets no write, one that differs only in Poradi gets an
        // order update, and any other item (new or changed) is written in full.
        if (const auto at = storedAt.constFind(item.LockID); at != storedAt.cend()) {
            const OfferItem &stored = out.storedItems[*at];
            if (sameValuesApartFromOrder(item, stored)) {
                if (item.Poradi != stored.Poradi && !items.writeOrder(item.LockID, item.Poradi))
                    return false;
                continue;
            }
        }
        if (!items.write(h.ID, item.LockID, itemValues(item)))
            return false;
        // Pointers to the new items in write order match newIds() one for one. They stay valid
        // because out.items is not resized after this point.
        if (item.LockID < 1)
            added << &item;
    }
    if (!items.flush())
        return false;
    const QList<qint64> itemIds = items.newIds();
    // value(i) gives 0 if the writer returned fewer IDs than rows were added.
    for (qsizetype i = 0; i < added.size(); ++i)
        added[i]->LockID = itemIds.value(i);

    // The hook gets the offer's ID (new offers included) and its links before they are written.
    if (options.beforeLinks)
        options.beforeLinks(h.ID, out.links);
    RowWriter links(s, QStringLiteral("DokumentyNab"), kLinkColumns);
    kept.clear();
    for (const DocumentLink &link : std::as_const(out.links))
        if (link.ID > 0)
            kept.insert(link.ID);
    if (!isNew && !links.removeMissing(h.ID, kept))
        return false;
    QList<DocumentLink *> addedLinks;
    // Links are not compared with stored ones; every stored link is updated and every new one
    // inserted.
    for (DocumentLink &link : out.links) {
        if (!links.write(h.ID, link.ID, {text(link.Popis), text(link.File)}))
            return false;
        if (link.ID < 1)
            addedLinks << &link;
    }
    if (!links.flush())
        return false;
    const QList<qint64> linkIds = links.newIds();
    for (qsizetype i = 0; i < addedLinks.size(); ++i)
        addedLinks[i]->ID = linkIds.value(i);

    if (!transaction.commit()) {
        s.prompter.error(Database::writeErrorText(nabidky));
        return false;
    }
    // Only after the commit do the saved items become the stored copy; the caller's offer then
    // receives the new IDs, totals and header fields.
    out.storedItems = out.items;
    offer = out;
    return true;
}

} // namespace offers
