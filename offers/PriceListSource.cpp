/*
 * Reads a price-list row from Zasoby into a PriceListRow together with its level choices, and
 * turns that row into a new offer item priced at a level. readPriceListRow builds the levels list
 * with the basic selling price at index 0. levelIndex, levelsForItem and priceAtLevel all depend
 * on that order. applyLevel copies a level's price, price type and rounding into an item.
 * priceAtLevel then calls valueChanged so the item is recalculated from the new price.
 */
#include "offers/PriceListSource.h"

#include "core/db/Database.h"
#include "offers/ItemCalculation.h"
#include "pricelist/PriceListData.h"

#include <QSqlQuery>

namespace offers {

std::optional<PriceListRow> readPriceListRow(Database &db, qint64 id)
{
    // The order of the selected columns must match the order of the next() calls below, because
    // values are read by position.
    QSqlQuery q = db.query(
        QStringLiteral("SELECT ID, Sklad, Skupina, Popis, Katalog, BarCode, PLU, Zkratka, TextMJ, Poznamka, Identif, "
                       "Obrazek, CenSkupina, NakCena, SazbaDPH, Zaok, Nakladova, Chyba, PrCenaBDPH, PrCenaSDPH, SDPH, "
                       "CenHlad1, PrCenaBDPH1, PrCenaSDPH1, SDPH1, CenHlad2, PrCenaBDPH2, PrCenaSDPH2, SDPH2, "
                       "CenHlad3, PrCenaBDPH3, PrCenaSDPH3, SDPH3 FROM Zasoby WHERE ID = :ID"),
        {{QStringLiteral("ID"), id}});
    // A failed query and a missing row both give nullopt.
    if (!q.isActive() || !q.next())
        return std::nullopt;
    PriceListRow r;
    int c = 0;
    const auto next = [&] { return q.value(c++); };
    r.ID = next().toLongLong();
    r.Sklad = next().toLongLong();
    r.Skupina = next().toLongLong();
    for (QString *s : {&r.Popis, &r.Katalog, &r.BarCode, &r.PLU, &r.Zkratka, &r.TextMJ, &r.Poznamka, &r.Identif,
                       &r.Obrazek, &r.CenSkupina})
        *s = next().toString();
    r.NakCena = next().toDouble();
    r.SazbaDPH = next().toDouble();
    r.Zaok = next().toInt();
    r.Nakladova = next().toInt() != 0;
    r.Chyba = next().toInt() != 0;

    pricing::ItemPricing pricing;
    pricing.NakCena = r.NakCena;
    pricing.SazbaDPH = r.SazbaDPH;
    pricing.Zaok = r.Zaok;
    pricing.CenSkupina = r.CenSkupina;
    pricing.PrCenaBDPH = next().toDouble();
    pricing.PrCenaSDPH = next().toDouble();
    pricing.SDPH = next().toInt() != 0;
    // Each slot takes the next four columns in the order CenHlad, PrCenaBDPH, PrCenaSDPH, SDPH, so
    // the number of slots must match the level column groups of the statement.
    for (pricing::LevelSlot &slot : pricing.levelSlots) {
        slot.CenHlad = next().toString();
        slot.PrCenaBDPH = next().toDouble();
        slot.PrCenaSDPH = next().toDouble();
        slot.SDPH = next().toInt() != 0;
    }

    // The basic row has an empty code, which is how levelIndex finds it for an empty level.
    r.levels.append({QString(), pricing.PrCenaBDPH, pricing.PrCenaSDPH, r.Zaok, pricing.SDPH, true});
    // The price groups are read again on every call. When the row's CenSkupina names no group,
    // only the basic row is present.
    const QList<pricing::PriceGroup> groups = pricelist::loadPricingGroups(db);
    if (const pricing::PriceGroup *group = pricing::findPriceGroup(groups, r.CenSkupina)) {
        for (const pricing::ItemLevel &level : pricing::itemLevels(pricing, *group))
            r.levels.append({level.Zkratka, level.PrCenaBDPH, level.PrCenaSDPH, level.Zaok, level.SDPH, true});
    }
    return r;
}

int levelIndex(const QList<LevelChoice> &levels, const QString &code)
{
    for (int i = 0; i < levels.size(); ++i)
        if (levels[i].code.compare(code, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QList<LevelChoice> levelsForItem(const std::optional<PriceListRow> &row, const OfferItem &item, int &selected)
{
    QList<LevelChoice> levels;
    if (row)
        levels = row->levels;
    else
        levels.append({QString(), item.SDPH ? 0 : item.ProdCena, item.SDPH ? item.ProdCena : 0, item.Zaok, item.SDPH,
                       true});
    selected = levelIndex(levels, item.CenHladina);
    if (selected < 0) {
        // Example: an item priced at level "VO" that no longer exists gets a placeholder with
        // exists false and its own price on both sides, and that placeholder is selected.
        levels.append({item.CenHladina, item.ProdCena, item.ProdCena, item.Zaok, item.SDPH, false});
        selected = int(levels.size()) - 1;
    }
    return levels;
}

OfferItem itemFromPriceList(const PriceListRow &row)
{
    OfferItem item;
    item.Popis = row.Popis;
    item.Katalog = row.Katalog;
    item.BarCode = row.BarCode;
    item.Poznamka = row.Poznamka;
    item.CisloSkladu = row.Sklad;
    item.CisloSkup = row.Skupina;
    item.CisloKarty = row.ID;
    item.NakCena = row.NakCena;
    item.SazbaDPH = row.SazbaDPH;
    item.MJ = row.TextMJ;
    item.Nakladova = row.Nakladova;
    item.PLU = row.PLU;
    item.Zkratka = row.Zkratka;
    item.Identif = row.Identif;
    item.Zaok = row.Zaok;
    item.PocetMJ = 1;
    return item;
}

void applyLevel(OfferItem &item, const LevelChoice &level)
{
    item.ProdCena = level.SDPH ? level.gross : level.net;
    item.SDPH = level.SDPH;
    item.Zaok = level.Zaok;
}

int priceAtLevel(OfferItem &item, const PriceListRow &row, const QString &offerLevel)
{
    int index = levelIndex(row.levels, offerLevel);
    // An empty or unknown level falls back to index 0, which readPriceListRow always fills with
    // the basic row.
    if (index < 0)
        index = 0;
    applyLevel(item, row.levels[index]);
    // The item records the basic price as an empty level, not as the offer's level code.
    item.CenHladina = index == 0 ? QString() : offerLevel;
    valueChanged(item, ItemField::ProdCena);
    return index;
}

} // namespace offers
