/*
 * Defines a fixed column catalogue for each grid and turns per-user saved layouts into column
 * lists. Each catalogue holds a memo key, leading marker columns, and the ordered data columns
 * with field, title, sortability, width, tint and flags. A layout is stored in the user's memo as
 * lines of field;width. parseLayout checks that text, arrangeColumns applies it to the catalogue,
 * and sortColumnIndex finds the remembered sort field in the arranged result. Sort fields live in
 * separate UserSettings members reached through member pointers, and grids without one are
 * skipped.
 */
#include "core/layouts/GridLayouts.h"
#include "core/Session.h"
#include "core/settings/Settings.h"

#include <QRegularExpression>
#include <algorithm>

namespace {

// S and N fill the sortable argument of col, so each catalogue row stays on one line.
constexpr bool S = true;  // sortable
constexpr bool N = false;

// Colours of the tinted columns.
constexpr unsigned kGrossTint = 0xDDECEC;
constexpr unsigned kGrey = 0xD4D4D4;
constexpr unsigned kProfitTint = 0xD0EED1;
constexpr unsigned kPurchaseTint = 0xFFFFA4;
constexpr unsigned kPurchaseTotalTint = 0xFFE9D5;

enum Extra { Plain = 0, Footer = 1, Purchase = 2 };

// extra is a bit set, so Footer | Purchase sets both flags; untinted columns pass a background of
// 0.
GridColumn col(const char *field, const char *title, bool sortable, int width, unsigned background = 0,
               int extra = Plain)
{
    GridColumn c;
    c.field = QString::fromUtf8(field);
    c.title = QString::fromUtf8(title);
    c.sortable = sortable;
    c.width = width;
    c.background = background;
    c.footer = extra & Footer;
    c.purchasePrice = extra & Purchase;
    return c;
}

GridColumn marker(const char *field, const char *title)
{
    // A narrow, unsortable column with a centred one-letter title.
    GridColumn c = col(field, title, N, 16);
    c.centredTitle = true;
    return c;
}

GridCatalogue offerList()
{
    return {MemoKey::NabidkyGrid, {},
            {
                col("Doklad", "Doklad", S, 77),
                col("AdrNazev", "Název firmy", S, 190),
                col("Popis", "Popis", N, 190),
                col("DatVystaveni", "Vystaveno", S, 77),
                col("DatPlatnosti", "Platnost do", S, 77),
                col("CelkemBDPH", "Celkem bez DPH", S, 116),
                col("Celkem", "Celkem s DPH", S, 116, kGrossTint),
                col("Zisk", "Zisk", S, 116, 0, Purchase),
                col("Zamek", "Z", N, 16),
                col("Vytvoril", "Vystavil", N, 150),
            }};
}

GridCatalogue addressBook()
{
    return {MemoKey::AdresarGrid, {},
            {
                col("Nazev", "Název", S, 205),
                col("Ulice", "Ulice", S, 170),
                col("Misto", "Místo", S, 140),
                col("Psc", "PSČ", S, 70),
                col("Stat", "Stát", N, 119),
                col("ICO", "IČ", S, 128),
                col("Telefon", "Telefon", N, 114),
                col("Fax", "Fax", N, 114),
                col("Email", "E-mail", S, 134),
                col("WWW", "Internet", N, 98),
                col("EANKod", "EAN kód", S, 114),
            }};
}

GridCatalogue offerItems()
{
    return {MemoKey::PolozkyGrid,
            {marker("Empty1", "C"), marker("Empty2", "N"), marker("Empty3", "I")},
            {
                col("Popis", "Popis", S, 261),
                col("Katalog", "Katalog", S, 124),
                col("PCBDPHMJ", "Za m.j. bez DPH", N, 112),
                col("PCSDPHMJ", "Za m.j. s DPH", N, 112, kGrey),
                col("PocetMJ", "Počet", N, 80),
                col("MJ", "m.j.", N, 64),
                col("PCBDPHPOL", "Celkem bez DPH", N, 112, 0, Footer),
                col("PCSDPHPOL", "Celkem s DPH", N, 112, kGrossTint, Footer),
                col("SazbaDPH", "DPH %", N, 48),
                col("Sleva", "Sleva %", N, 53),
                col("Marze", "Marže %", N, 64, 0, Purchase),
                col("Rabat", "Rabat %", N, 64, 0, Purchase),
                col("NakCena", "Nák. cena za m.j.", N, 112, kPurchaseTint, Purchase),
                col("NakCenaPol", "Celkem nák. cena", N, 112, kPurchaseTotalTint, Footer | Purchase),
                col("ZiskMJ", "Zisk za m.j.", N, 90, 0, Purchase),
                col("ZiskPol", "Celkem zisk", N, 90, kProfitTint, Footer | Purchase),
                col("CenHladina", "Hladina", N, 90),
                col("Identif", "Identifikátory", N, 124),
                col("Poradi", "# Pořadí", S, 69),
            }};
}

GridCatalogue priceGroups()
{
    return {MemoKey::CenikSkupinyGrid, {},
            {
                col("Nazev", "Název", S, 120),
                col("Kod", "Kód", S, 64),
            }};
}

GridCatalogue priceItems()
{
    return {MemoKey::CenikGrid, {},
            {
                col("Popis", "Popis", S, 301),
                col("Katalog", "Katalog", S, 122),
                col("PrCenaBDPH", "Cena bez DPH", S, 100),
                col("PrCenaSDPH", "Cena s DPH", S, 100, kGrossTint),
                col("Zkratka", "Zkratka", S, 124),
                col("PLU", "PLU", S, 45),
                col("TextMJ", "Měrná jedn.", N, 75),
                col("NakCena", "Nákupní cena", N, 100, kPurchaseTotalTint, Purchase),
                col("SazbaDPH", "% DPH", N, 45),
                col("BarCode", "Čárový kód", S, 122),
                col("Dostupnost", "D", N, 15),
            }};
}

// Where a grid's remembered sort field lives; nullptr for a grid without one.
QString UserSettings::*sortFieldOf(Grid grid)
{
    // Returns a pointer to member so callers can read and write the same field of any
    // UserSettings; OfferItems has no remembered sort and falls through to nullptr.
    switch (grid) {
    case Grid::OfferList: return &UserSettings::nabidkySort;
    case Grid::AddressBook: return &UserSettings::adresarSort;
    case Grid::PriceGroups: return &UserSettings::cenikSortSkupiny;
    case Grid::PriceItems: return &UserSettings::cenikSortPolozky;
    case Grid::OfferItems: break;
    }
    return nullptr;
}

} // namespace

const GridCatalogue &gridCatalogue(Grid grid)
{
    // Built once on first use; indexing by int(grid) needs the Grid enumerators to be 0 to 4 in
    // the order listed here.
    static const GridCatalogue catalogues[] = {offerList(), addressBook(), offerItems(), priceGroups(), priceItems()};
    return catalogues[int(grid)];
}

QString formatLayout(const Layout &layout)
{
    QString text;
    for (const LayoutEntry &e : layout)
        text += e.field + QLatin1Char(';') + QString::number(e.width) + QLatin1Char('\n');
    return text;
}

Layout parseLayout(const QString &text)
{
    // Names allow only letters, digits and underscore; one to five digits keep the width within
    // int.
    static const QRegularExpression line(QStringLiteral("^([A-Za-z0-9_]+);(\\d{1,5})$"));
    Layout layout;
    for (const QString &l : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QRegularExpressionMatch m = line.match(l.trimmed());
        const int width = m.captured(2).toInt();
        // A single bad line, or a width of 0 such as Popis;0, rejects the whole text and gives an
        // empty layout, which arrangeColumns turns into plain catalogue order; empty lines were
        // already skipped by the split.
        if (!m.hasMatch() || width <= 0)
            return {};
        layout.append({m.captured(1), width});
    }
    return layout;
}

QList<GridColumn> arrangeColumns(Grid grid, const Layout &layout)
{
    QList<GridColumn> rest = gridCatalogue(grid).columns;
    QList<GridColumn> out;
    // Layout entries come first in their saved order and with their saved widths; an unknown
    // field, or a second entry for the same field, finds nothing in rest and is dropped. For
    // offerList, Zisk;100 then Doklad;80 gives Zisk, Doklad, then AdrNazev, Popis and the rest at
    // catalogue widths.
    for (const LayoutEntry &e : layout) {
        const auto it = std::find_if(rest.begin(), rest.end(), [&](const GridColumn &c) {
            return c.field.compare(e.field, Qt::CaseInsensitive) == 0;
        });
        if (it == rest.end())
            continue;
        GridColumn c = *it;
        c.width = e.width;
        out.append(c);
        // Erasing keeps each column to one appearance and leaves only the unplaced columns to
        // append at the end.
        rest.erase(it);
    }
    return out + rest;
}

int sortColumnIndex(const QList<GridColumn> &columns, const QString &sortField)
{
    if (sortField.isEmpty())
        return -1;
    // The index refers to the arranged list passed in; a match on an unsortable column gives -1,
    // the same as no match.
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].sortable && columns[i].field.compare(sortField, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

Layout storedLayout(const Session &session, Grid grid)
{
    // A missing memo entry reads as empty text and therefore as an empty layout.
    return parseLayout(session.userSettings.memo.value(gridCatalogue(grid).memoKey));
}

void storeLayout(Session &session, Grid grid, const Layout &layout)
{
    session.userSettings.memo[gridCatalogue(grid).memoKey] = formatLayout(layout);
}

bool remembersSort(Grid grid) { return sortFieldOf(grid) != nullptr; }

QString storedSortField(const Session &session, Grid grid)
{
    const auto field = sortFieldOf(grid);
    return field ? session.userSettings.*field : QString();
}

void storeSortField(Session &session, Grid grid, const QString &field)
{
    // Stored upper-case; sortColumnIndex compares without regard to case, so the stored form still
    // finds its column. Grids without a sort member ignore the call.
    if (const auto stored = sortFieldOf(grid))
        session.userSettings.*stored = field.toUpper();
}
