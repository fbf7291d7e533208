/*
 * Converts the price-list print dialog's settings to and from a name=value text, builds ORDER BY
 * clauses from fixed column lists, picks a dealer column's price, and reads and writes the named
 * print settings rows in Filtry. PrintSettings::toText writes every value under a fixed name, and
 * fromText reads them back by name, so a missing or unreadable value keeps the value from
 * standard(). The user's last settings travel through the user memo store in the same text form.
 * Named settings go through the Filtry functions: listing, loading, inserting and updating all use
 * IDModulu kPrintFilterModule, while renaming and deleting go by ID alone.
 */
#include "pricelist/PriceListPrint.h"

#include "core/Prompter.h"
#include "core/Session.h"
#include "core/db/Database.h"
#include "core/settings/Settings.h"
#include "pricelist/PriceListData.h"

#include <QHash>
#include <QSqlQuery>

namespace pricelist {

namespace {

// Booleans are written in SettingsValue's form, so fromText can read them back through
// SettingsValue::toBool.
QString boolText(bool b) { return SettingsValue::fromBool(b); }

// Sortable item columns; text columns compare in Czech order.
struct SortColumn
{
    // Column name as written into the ORDER BY, matched case-insensitively against the window's
    // sort field.
    const char *name;
    // True for text columns, which get COLLATE CZECH; the two price columns sort as plain numbers.
    bool text;
};
// The only item columns printItemOrder accepts, so the ORDER BY text comes from this list and
// never from the stored sort field.
constexpr SortColumn kItemSortColumns[] = {
    {"Popis", true}, {"Katalog", true}, {"PrCenaBDPH", false}, {"PrCenaSDPH", false},
    {"Zkratka", true}, {"PLU", true}, {"BarCode", true},
};

} // namespace

// Value-initialised, so every default comes from the member initialisers of PrintSettings and
// PrintColumn.
PrintSettings PrintSettings::standard() { return PrintSettings{}; }

QString PrintSettings::toText() const
{
    QStringList lines;
    const auto line = [&](const QString &name, const QString &value) { lines << name + QLatin1Char('=') + value; };
    // Enums are written as their integers (1..3 for sheets, 1..2 for groups), which fromText
    // range-checks on reading.
    line(QStringLiteral("VyberListu"), QString::number(int(sheetChoice)));
    // IDs are numbered from 1 and followed by their count. For example, sheets {7, 12} give
    // List1=7, List2=12, OznacListu=2, and fromText reads as many ListN as the count says.
    for (int i = 0; i < sheets.size(); ++i)
        line(QStringLiteral("List%1").arg(i + 1), QString::number(sheets[i]));
    line(QStringLiteral("OznacListu"), QString::number(sheets.size()));
    line(QStringLiteral("VyberSkupin"), QString::number(int(groupChoice)));
    for (int i = 0; i < groups.size(); ++i)
        line(QStringLiteral("Skupina%1").arg(i + 1), QString::number(groups[i]));
    line(QStringLiteral("OznacSkupin"), QString::number(groups.size()));
    line(QStringLiteral("Dealersky"), boolText(dealer));
    line(QStringLiteral("TisknoutZPC"), boolText(basicWhenNoLevel));
    line(QStringLiteral("VlastniNadpis"), boolText(ownTitle));
    // One line per value: a line break typed into the title would end it early.
    line(QStringLiteral("VlastniNadpisText"), QString(ownTitleText).replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' ')));
    // All kPrintColumns columns are written, including unused ones, as Cena1..CenaN, CenaSDPH1..N
    // and Nadpis1..N.
    for (int n = 0; n < kPrintColumns; ++n) {
        const PrintColumn &c = columns[size_t(n)];
        line(QStringLiteral("Cena%1").arg(n + 1), c.source);
        line(QStringLiteral("CenaSDPH%1").arg(n + 1), boolText(c.sdph));
        line(QStringLiteral("Nadpis%1").arg(n + 1), QString(c.heading).replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' ')));
    }
    line(QStringLiteral("NetisknoutNazev"), boolText(noSheetName));
    // Lines are joined with CR LF, and the text also ends with CR LF.
    return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

PrintSettings PrintSettings::fromText(const QString &text)
{
    // name=value; the first line of a name counts, names compare without regard to case.
    QHash<QString, QString> values;
    // Split on LF only; a CR left over from CR LF is chopped per line, so both line ends read
    // alike.
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (QString l : lines) {
        if (l.endsWith(QLatin1Char('\r')))
            l.chop(1);
        const qsizetype eq = l.indexOf(QLatin1Char('='));
        // Lines without '=' and lines with an empty name (eq == 0) are skipped.
        if (eq <= 0)
            continue;
        // Only the name is trimmed and upper-cased; the value is kept as is, so leading spaces of
        // a title or heading survive.
        const QString name = l.left(eq).trimmed().toUpper();
        if (!values.contains(name))
            values.insert(name, l.mid(eq + 1));
    }
    // Both lookups upper-case the name, so the mixed-case names used below match the keys stored
    // above.
    const auto has = [&](const QString &name) { return values.contains(name.toUpper()); };
    const auto value = [&](const QString &name) { return values.value(name.toUpper()); };
    const auto boolean = [&](const QString &name, bool fallback) {
        return has(name) ? SettingsValue::toBool(value(name).trimmed(), fallback) : fallback;
    };
    const auto ids = [&](const QString &prefix, const QString &countName) {
        QList<qint64> out;
        bool ok = false;
        // A count larger than the text could hold is bounded by the lines present.
        const qint64 count = std::min<qint64>(value(countName).trimmed().toLongLong(&ok), lines.size());
        // An unreadable count leaves ok false and gives an empty list, and a count of 0 or less
        // reads nothing. For example, count 3 with List1=5, List2=x, List3=5 gives {5}, because
        // non-numbers, IDs of 0 or less, and repeats are dropped.
        for (qint64 i = 1; ok && i <= count; ++i) {
            bool idOk = false;
            const qint64 id = value(prefix + QString::number(i)).trimmed().toLongLong(&idOk);
            if (idOk && id > 0 && !out.contains(id))
                out << id;
        }
        return out;
    };

    PrintSettings p = standard();
    // A missing or non-numeric value gives 0, which is outside 1..3, so the standard Current
    // stays.
    const int sheet = value(QStringLiteral("VyberListu")).trimmed().toInt();
    if (sheet >= 1 && sheet <= 3)
        p.sheetChoice = SheetChoice(sheet);
    p.sheets = ids(QStringLiteral("List"), QStringLiteral("OznacListu"));
    const int group = value(QStringLiteral("VyberSkupin")).trimmed().toInt();
    if (group >= 1 && group <= 2)
        p.groupChoice = GroupChoice(group);
    p.groups = ids(QStringLiteral("Skupina"), QStringLiteral("OznacSkupin"));
    p.dealer = boolean(QStringLiteral("Dealersky"), false);
    p.basicWhenNoLevel = boolean(QStringLiteral("TisknoutZPC"), false);
    p.ownTitle = boolean(QStringLiteral("VlastniNadpis"), false);
    // Cut to kPrintTitleWidth but not trimmed; a missing name gives an empty title.
    p.ownTitleText = value(QStringLiteral("VlastniNadpisText")).left(kPrintTitleWidth);
    for (int n = 0; n < kPrintColumns; ++n) {
        PrintColumn &c = p.columns[size_t(n)];
        const QString source = value(QStringLiteral("Cena%1").arg(n + 1)).trimmed();
        // The two fixed sources are kept whole. Any other non-empty text is taken as a level code
        // and cut to kCodeWidth. An empty value leaves the standard kNoPrice.
        if (source == kNoPrice || source == kBasicPrice)
            c.source = source;
        else if (!source.isEmpty())
            c.source = source.left(kCodeWidth);
        c.sdph = boolean(QStringLiteral("CenaSDPH%1").arg(n + 1), false);
        c.heading = value(QStringLiteral("Nadpis%1").arg(n + 1)).left(kPrintHeadingWidth);
    }
    p.noSheetName = boolean(QStringLiteral("NetisknoutNazev"), false);
    return p;
}

PrintContext PrintContext::remembered(const Session &s)
{
    // Only the four remembered values are copied; the filter, onlyMarked and markedItems keep
    // their defaults.
    PrintContext c;
    c.currentSheet = s.userSettings.cenikList;
    c.groupsShown = s.userSettings.cenikSkupinyViditelne;
    c.groupSort = s.userSettings.cenikSortSkupiny;
    c.itemSort = s.userSettings.cenikSortPolozky;
    return c;
}

int printModule(const PrintContext &context, bool exportMode)
{
    // For example, groups shown in an export give 2 + 100 = 102, and groups hidden in a print give
    // 3.
    return (context.groupsShown ? 2 : 3) + (exportMode ? 100 : 0);
}

QString printItemOrder(const QString &sortField)
{
    // The returned name is the list's own spelling, not the input. For example, " popis " gives
    // "Popis COLLATE CZECH, ID", "PrCenaBDPH" gives "PrCenaBDPH, ID", and an unknown field gives
    // "ID".
    for (const SortColumn &c : kItemSortColumns) {
        const QString name = QLatin1String(c.name);
        if (name.compare(sortField.trimmed(), Qt::CaseInsensitive) == 0)
            return name + (c.text ? QStringLiteral(" COLLATE CZECH, ID") : QStringLiteral(", ID"));
    }
    return QStringLiteral("ID");
}

QString printGroupOrder(const QString &sortField)
{
    // Only KOD and NAZEV (any case, trimmed) sort by a text column; anything else, including
    // empty, sorts by ID.
    const QString f = sortField.trimmed();
    if (f.compare(QLatin1String("KOD"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Kod COLLATE CZECH, ID");
    if (f.compare(QLatin1String("NAZEV"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Nazev COLLATE CZECH, ID");
    return QStringLiteral("ID");
}

double dealerPrice(const PrintColumn &column, bool basicWhenNoLevel, const DealerItem &item,
                   const QList<pricing::LevelRow> *groupRows)
{
    // The fallback price follows the column's own tax choice, not the item's SDPH.
    const double basic = column.sdph ? item.PrCenaSDPH : item.PrCenaBDPH;
    // An empty source or "< neurčeno >" prints 0, whatever basicWhenNoLevel says.
    if (column.source.isEmpty() || column.source == kNoPrice)
        return 0;
    if (column.source == kBasicPrice)
        return basic;
    std::optional<pricing::PricePair> price;
    // A level price is looked up only when the item's price group exists. The base handed over is
    // the price the item keeps: gross when SDPH, otherwise net.
    if (groupRows)
        price = pricing::CenaHladiny(*groupRows, column.source, item.SDPH, item.levelSlots, item.SazbaDPH,
                                     item.SDPH ? item.PrCenaSDPH : item.PrCenaBDPH, item.NakCena);
    if (price)
        return column.sdph ? price->gross : price->net;
    // Reached when there is no group or the group has no such level: the column's basic price if
    // basicWhenNoLevel is set, else 0.
    return basicWhenNoLevel ? basic : 0;
}

QList<PrintChoice> printSheetChoices(Database &db)
{
    QList<PrintChoice> out;
    // Ordered by Poradi and then by ID, the order the sheet list shows.
    QSqlQuery q = db.query(QStringLiteral("SELECT ID, Nazev FROM Sklady ORDER BY Poradi, ID"));
    while (q.next())
        out.append({q.value(0).toLongLong(), q.value(1).toString()});
    return out;
}

QList<PrintChoice> printGroupChoices(Database &db)
{
    // Sheet names keyed by ID. A group whose sheet is missing gets an empty name, "() • " + group
    // name.
    QHash<qint64, QString> sheetNames;
    for (const PrintChoice &c : printSheetChoices(db))
        sheetNames.insert(c.id, c.text);
    QList<PrintChoice> out;
    // Grouped by sheet ID rather than by sheet order, then by group ID.
    QSqlQuery q = db.query(QStringLiteral("SELECT ID, Sklad, Nazev FROM Skupiny ORDER BY Sklad, ID"));
    while (q.next())
        out.append({q.value(0).toLongLong(), QStringLiteral("(") + sheetNames.value(q.value(1).toLongLong())
                                                 + QStringLiteral(") • ") + q.value(2).toString()});
    return out;
}

QList<SavedPrintSettings> loadSavedPrintSettings(Database &db)
{
    QList<SavedPrintSettings> out;
    // Rows are filtered by module only; Konfigurace is read but not used as a filter.
    QSqlQuery q = db.query(QStringLiteral("SELECT ID, Nazev, Konfigurace, Hodnota FROM Filtry WHERE IDModulu = :IDModulu ORDER BY ID"),
                           {{QStringLiteral("IDModulu"), kPrintFilterModule}});
    while (q.next())
        out.append({q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString()});
    return out;
}

std::optional<SavedPrintSettings> loadSavedPrintSetting(Database &db, qint64 id)
{
    QSqlQuery q = db.query(QStringLiteral("SELECT ID, Nazev, Konfigurace, Hodnota FROM Filtry WHERE ID = :ID AND IDModulu = :IDModulu"),
                           {{QStringLiteral("ID"), id}, {QStringLiteral("IDModulu"), kPrintFilterModule}});
    // No row with that ID in the print module gives nullopt.
    if (!q.next())
        return std::nullopt;
    return SavedPrintSettings{q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString()};
}

qint64 insertPrintSettings(Session &s, const QString &name, const QString &text)
{
    // The name is cut to kFilterNameWidth and Konfigurace takes the current user's value; a failed
    // insert returns 0 instead of an ID.
    if (!s.company.exec(QStringLiteral("INSERT INTO Filtry (IDModulu, Nazev, Konfigurace, Hodnota) "
                                       "VALUES (:IDModulu, :Nazev, :Konfigurace, :Hodnota)"),
                        {{QStringLiteral("IDModulu"), kPrintFilterModule},
                         {QStringLiteral("Nazev"), name.left(kFilterNameWidth)},
                         {QStringLiteral("Konfigurace"), s.user.konfigurace},
                         {QStringLiteral("Hodnota"), text}},
                        QStringLiteral("Filtry")))
        return 0;
    return s.company.lastInsertId();
}

bool updatePrintSettings(Session &s, qint64 id, const QString &name, const QString &text)
{
    // Every column is rewritten, so the row takes the saving user's Konfigurace and is moved back
    // to the print module.
    return s.company.exec(QStringLiteral("UPDATE Filtry SET IDModulu = :IDModulu, Nazev = :Nazev, Konfigurace = :Konfigurace, "
                                         "Hodnota = :Hodnota WHERE ID = :ID"),
                          {{QStringLiteral("IDModulu"), kPrintFilterModule},
                           {QStringLiteral("Nazev"), name.left(kFilterNameWidth)},
                           {QStringLiteral("Konfigurace"), s.user.konfigurace},
                           {QStringLiteral("Hodnota"), text},
                           {QStringLiteral("ID"), id}},
                          QStringLiteral("Filtry"));
}

bool renamePrintSettings(Session &s, qint64 id, const QString &name)
{
    // The chooser's failure text names no table.
    return s.company.exec(QStringLiteral("UPDATE Filtry SET Nazev = :Nazev WHERE ID = :ID"),
                          {{QStringLiteral("Nazev"), name.left(kFilterNameWidth)}, {QStringLiteral("ID"), id}});
}

bool deletePrintSettings(Session &s, qint64 id)
{
    // Re-read first, so that a row deleted meanwhile, or one outside the print module, gives a
    // warning instead of a delete that affects nothing.
    if (!loadSavedPrintSetting(s.company, id)) {
        s.prompter.warning(kVanishedText);
        return false;
    }
    return s.company.exec(QStringLiteral("DELETE FROM Filtry WHERE ID = :ID"), {{QStringLiteral("ID"), id}},
                          QStringLiteral("Filtry"));
}

PrintSettings loadLastPrintSettings(Session &s)
{
    // A missing or blank memo gives the standard settings instead of parsing an empty text.
    const QString text = loadUserValue(s, UserStore::Memo, MemoKey::TiskovyFiltr);
    return text.trimmed().isEmpty() ? PrintSettings::standard() : PrintSettings::fromText(text);
}

bool saveLastPrintSettings(Session &s, const PrintSettings &settings)
{
    // Stored in the same text form that loadLastPrintSettings parses.
    return saveUserValue(s, UserStore::Memo, MemoKey::TiskovyFiltr, settings.toText());
}

} // namespace pricelist
