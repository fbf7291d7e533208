/*
 * Loads and saves items of the Zasoby table and keeps the editable price state of an item card.
 * loadPriceItem reads the columns by position in the order of kColumns; savePriceItem inserts when
 * the ID is not positive and otherwise updates by ID. ItemCardPrices holds a copy of the item's
 * pricing plus its level list, and each edit handler repeats the matching steps of
 * PrepocetPolozky. Level edits reach the item's slots only through storeLevelSlots, and the slots
 * are what savePriceItem writes. vatRates offers the VAT rates for choice, and storePicture copies
 * a picture file into the configured picture storage.
 */
#include "pricelist/PriceItem.h"

#include "core/Prompter.h"
#include "core/Session.h"
#include "core/db/Database.h"
#include "core/fs/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>

namespace pricelist {

namespace {

// loadPriceItem reads these columns by position, so their order here must match the order of its
// next() calls.
const QString kColumns = QStringLiteral(
    "ID, Sklad, Skupina, Popis, Katalog, BarCode, PLU, Zkratka, TextMJ, Poznamka, Identif, Dostupnost, Obrazek, "
    "RepID, NakCena, PrCenaBDPH, PrCenaSDPH, SDPH, SazbaDPH, Zaok, Prepocitat, TypHodnoty, Marze, Rabat, CenSkupina, "
    "Chyba, CenHlad1, PrCenaBDPH1, PrCenaSDPH1, SDPH1, CenHlad2, PrCenaBDPH2, PrCenaSDPH2, SDPH2, "
    "CenHlad3, PrCenaBDPH3, PrCenaSDPH3, SDPH3");

const QString kInsert = QStringLiteral(
    "INSERT INTO Zasoby (Sklad, Skupina, Popis, Katalog, BarCode, Poznamka, NakCena, PrCenaSDPH, PrCenaBDPH, SDPH, "
    "SazbaDPH, TextMJ, Nakladova, PLU, Zkratka, Zaok, Marze, Rabat, CenSkupina, Prepocitat, Chyba, Identif, "
    "PrCenaSDPH1, PrCenaBDPH1, SDPH1, CenHlad1, PrCenaSDPH2, PrCenaBDPH2, SDPH2, CenHlad2, PrCenaSDPH3, PrCenaBDPH3, "
    "SDPH3, CenHlad3, TypHodnoty, Dostupnost, Obrazek, RepID) VALUES (:Sklad, :Skupina, :Popis, :Katalog, :BarCode, "
    ":Poznamka, :NakCena, :PrCenaSDPH, :PrCenaBDPH, :SDPH, :SazbaDPH, :TextMJ, :Nakladova, :PLU, :Zkratka, :Zaok, "
    ":Marze, :Rabat, :CenSkupina, :Prepocitat, :Chyba, :Identif, :PrCenaSDPH1, :PrCenaBDPH1, :SDPH1, :CenHlad1, "
    ":PrCenaSDPH2, :PrCenaBDPH2, :SDPH2, :CenHlad2, :PrCenaSDPH3, :PrCenaBDPH3, :SDPH3, :CenHlad3, :TypHodnoty, "
    ":Dostupnost, :Obrazek, :RepID)");

const QString kUpdate = QStringLiteral(
    "UPDATE Zasoby SET Popis = :Popis, Katalog = :Katalog, BarCode = :BarCode, Poznamka = :Poznamka, NakCena = :NakCena, "
    "PrCenaSDPH = :PrCenaSDPH, PrCenaBDPH = :PrCenaBDPH, SDPH = :SDPH, SazbaDPH = :SazbaDPH, TextMJ = :TextMJ, "
    "Nakladova = :Nakladova, PLU = :PLU, Zkratka = :Zkratka, Zaok = :Zaok, Marze = :Marze, Rabat = :Rabat, "
    "CenSkupina = :CenSkupina, Prepocitat = :Prepocitat, Chyba = :Chyba, Identif = :Identif, "
    "PrCenaSDPH1 = :PrCenaSDPH1, PrCenaBDPH1 = :PrCenaBDPH1, SDPH1 = :SDPH1, CenHlad1 = :CenHlad1, "
    "PrCenaSDPH2 = :PrCenaSDPH2, PrCenaBDPH2 = :PrCenaBDPH2, SDPH2 = :SDPH2, CenHlad2 = :CenHlad2, "
    "PrCenaSDPH3 = :PrCenaSDPH3, PrCenaBDPH3 = :PrCenaBDPH3, SDPH3 = :SDPH3, CenHlad3 = :CenHlad3, "
    "TypHodnoty = :TypHodnoty, Dostupnost = :Dostupnost, Obrazek = :Obrazek, RepID = :RepID WHERE ID = :ID");

// Emptied texts are stored as empty texts, not as NULL.
QString text(const QString &s) { return s.isNull() ? QStringLiteral("") : s; }

} // namespace

std::optional<PriceItem> loadPriceItem(Database &db, qint64 id)
{
    QSqlQuery q = db.query(QStringLiteral("SELECT %1 FROM Zasoby WHERE ID = :ID").arg(kColumns), {{QStringLiteral("ID"), id}});
    if (!q.next())
        return std::nullopt;
    PriceItem i;
    int c = 0;
    // Each call returns the next column and advances c.
    const auto next = [&] { return q.value(c++); };
    i.ID = next().toLongLong();
    i.Sklad = next().toLongLong();
    i.Skupina = next().toLongLong();
    // These eleven texts follow kColumns from Popis to RepID.
    for (QString *t : {&i.Popis, &i.Katalog, &i.BarCode, &i.PLU, &i.Zkratka, &i.TextMJ, &i.Poznamka, &i.Identif,
                       &i.Dostupnost, &i.Obrazek, &i.RepID})
        *t = next().toString();
    pricing::ItemPricing &p = i.prices;
    p.NakCena = next().toDouble();
    p.PrCenaBDPH = next().toDouble();
    p.PrCenaSDPH = next().toDouble();
    p.SDPH = next().toBool();
    p.SazbaDPH = next().toDouble();
    p.Zaok = next().toInt();
    p.Prepocitat = next().toBool();
    p.TypHodnoty = next().toInt();
    p.Marze = next().toDouble();
    p.Rabat = next().toDouble();
    p.CenSkupina = next().toString();
    p.Chyba = next().toBool();
    // Each of the three slots takes four consecutive columns: CenHlad, PrCenaBDPH, PrCenaSDPH and
    // SDPH.
    for (pricing::LevelSlot &slot : p.levelSlots) {
        slot.CenHlad = next().toString();
        slot.PrCenaBDPH = next().toDouble();
        slot.PrCenaSDPH = next().toDouble();
        slot.SDPH = next().toBool();
    }
    return i;
}

bool savePriceItem(Session &s, PriceItem &item)
{
    const pricing::ItemPricing &p = item.prices;
    // Flags are bound as 0/1 integers. Chyba is always written as 0 and Nakladova always as 0. An
    // empty RepID gets a new GUID.
    QVariantMap v{
        {QStringLiteral("Popis"), text(item.Popis)},
        {QStringLiteral("Katalog"), text(item.Katalog)},
        {QStringLiteral("BarCode"), text(item.BarCode)},
        {QStringLiteral("Poznamka"), text(item.Poznamka)},
        {QStringLiteral("NakCena"), p.NakCena},
        {QStringLiteral("PrCenaSDPH"), p.PrCenaSDPH},
        {QStringLiteral("PrCenaBDPH"), p.PrCenaBDPH},
        {QStringLiteral("SDPH"), int(p.SDPH)},
        {QStringLiteral("SazbaDPH"), p.SazbaDPH},
        {QStringLiteral("TextMJ"), text(item.TextMJ)},
        {QStringLiteral("Nakladova"), 0},
        {QStringLiteral("PLU"), text(item.PLU)},
        {QStringLiteral("Zkratka"), text(item.Zkratka)},
        {QStringLiteral("Zaok"), p.Zaok},
        {QStringLiteral("Marze"), p.Marze},
        {QStringLiteral("Rabat"), p.Rabat},
        {QStringLiteral("CenSkupina"), text(p.CenSkupina)},
        {QStringLiteral("Prepocitat"), int(p.Prepocitat)},
        {QStringLiteral("Chyba"), 0},
        {QStringLiteral("Identif"), text(item.Identif)},
        {QStringLiteral("TypHodnoty"), p.TypHodnoty},
        {QStringLiteral("Dostupnost"), text(item.Dostupnost)},
        {QStringLiteral("Obrazek"), text(item.Obrazek)},
        {QStringLiteral("RepID"), item.RepID.isEmpty() ? Database::newGuid() : item.RepID},
    };
    for (int n = 0; n < 3; ++n) {
        const pricing::LevelSlot &slot = p.levelSlots[n];
        const QString k = QString::number(n + 1);
        v.insert(QStringLiteral("PrCenaSDPH") + k, slot.PrCenaSDPH);
        v.insert(QStringLiteral("PrCenaBDPH") + k, slot.PrCenaBDPH);
        v.insert(QStringLiteral("SDPH") + k, int(slot.SDPH));
        v.insert(QStringLiteral("CenHlad") + k, text(slot.CenHlad));
    }
    // Sklad and Skupina are bound only on insert; kUpdate does not set them, so an update never
    // moves an item.
    const bool isNew = item.ID <= 0;
    if (isNew) {
        v.insert(QStringLiteral("Sklad"), item.Sklad);
        v.insert(QStringLiteral("Skupina"), item.Skupina);
    } else {
        v.insert(QStringLiteral("ID"), item.ID);
    }
    // An item deleted by another station meanwhile is not saved (nor silently re-created).
    if (!(isNew ? s.company.exec(kInsert, v, kItemTable) : s.company.updateRow(kUpdate, v, kItemTable)))
        return false;
    // A new item takes the ID the database assigned, so a later save updates it instead of
    // inserting it again.
    if (isNew)
        item.ID = s.company.lastInsertId();
    // The RepID, possibly newly generated, is kept so the next save writes the same one.
    item.RepID = v.value(QStringLiteral("RepID")).toString();
    item.prices.Chyba = false;
    return true;
}

QList<double> vatRates(const CompanySettings &settings, std::optional<double> stored, bool *odd)
{
    // The list always holds 0, the standard rate and the reduced rate. With rates 21 and 12 and a
    // stored 15, the result is {0, 21, 12, 15} and *odd is true. The comparison is exact on
    // doubles.
    QList<double> rates{0, settings.sazbaDph, settings.snizenaSazbaDph};
    const bool other = stored && !rates.contains(*stored);
    if (other)
        rates.append(*stored);
    if (odd)
        *odd = other;
    return rates;
}

void ItemCardPrices::open(const pricing::ItemPricing &stored, const pricing::PriceGroup *group)
{
    item = stored;
    levels.clear();
    // As in PrepocetPolozky, an item whose group is not given loses its CenSkupina.
    if (group)
        levels = pricing::itemLevels(item, *group);
    else
        item.CenSkupina.clear();
    // An item marked by a bulk run is recalculated as soon as the card opens.
    if (item.Chyba)
        recalculate();
}

void ItemCardPrices::setPrimary(double value)
{
    (item.SDPH ? item.PrCenaSDPH : item.PrCenaBDPH) = value;
}

void ItemCardPrices::setPriceType(bool sdph)
{
    // The value stays the same while it changes sides. A net primary price of 100 becomes a gross
    // primary price of 100, and the other price stays stale until completePair.
    const double value = primary();
    item.SDPH = sdph;
    setPrimary(value);
}

void ItemCardPrices::salePriceFromPurchase()
{
    // An item without Prepocitat keeps its sale prices as typed.
    if (!item.Prepocitat)
        return;
    const pricing::PricePair sale = pricing::salePriceFromPurchase(item.NakCena, item.TypHodnoty, item.Marze,
                                                                   item.Rabat, item.SazbaDPH, item.Zaok);
    item.PrCenaBDPH = sale.net;
    item.PrCenaSDPH = sale.gross;
}

void ItemCardPrices::completePair()
{
    const pricing::PricePair pair = pricing::completePricePair(primary(), item.SDPH, item.SazbaDPH, item.Zaok);
    item.PrCenaBDPH = pair.net;
    item.PrCenaSDPH = pair.gross;
}

void ItemCardPrices::purchaseEdited()
{
    // No pair completion follows because salePriceFromPurchase sets both prices.
    salePriceFromPurchase();
    recomputeLevels();
}

void ItemCardPrices::saleEdited()
{
    completePair();
    recomputeLevels();
}

void ItemCardPrices::recalculate()
{
    // Same order as steps 3 to 5 of PrepocetPolozky.
    salePriceFromPurchase();
    completePair();
    recomputeLevels();
}

void ItemCardPrices::applyGroup(const pricing::PriceGroup &group)
{
    item.CenSkupina = group.Zkratka;
    if (!group.Vlastni) {
        // The primary value is carried across the SDPH change, and the pair is completed from it.
        // When the group sets Prepocitat, the price computed from the purchase price then replaces
        // both prices.
        const double value = primary();
        item.Zaok = group.Zaok;
        item.SDPH = group.SDPH;
        item.Prepocitat = group.Prepocitat;
        item.TypHodnoty = group.TypHodnoty;
        item.Marze = group.Marze;
        item.Rabat = group.Rabat;
        setPrimary(value);
        completePair();
        salePriceFromPurchase();
    }
    QList<pricing::ItemLevel> rebuilt;
    for (const pricing::LevelRow &row : group.rows) {
        pricing::ItemLevel level{row};
        // A level whose code was already in the old list keeps its prices, so fixed levels keep
        // what was typed. Levels new to the item start at 0/0, and computed levels are recomputed
        // below anyway.
        for (const pricing::ItemLevel &old : std::as_const(levels)) {
            if (old.Zkratka.compare(row.Zkratka, Qt::CaseInsensitive) == 0) {
                level.PrCenaBDPH = old.PrCenaBDPH;
                level.PrCenaSDPH = old.PrCenaSDPH;
                break;
            }
        }
        rebuilt.append(level);
    }
    levels = rebuilt;
    recomputeLevels();
}

void ItemCardPrices::clearGroup()
{
    // The slots are left as they were until storeLevelSlots rewrites them.
    item.CenSkupina.clear();
    levels.clear();
}

bool ItemCardPrices::setFixedLevelPrice(int row, double value)
{
    // Out-of-range rows and computed levels are refused with false and nothing changes.
    if (row < 0 || row >= levels.size() || levels[row].Prepocitat)
        return false;
    pricing::ItemLevel &level = levels[row];
    (level.SDPH ? level.PrCenaSDPH : level.PrCenaBDPH) = value;
    // The other price of the level is derived from the value just set, with the level's own
    // rounding.
    pricing::recomputeLevel(level, item);
    return true;
}

void ItemCardPrices::storeLevelSlots()
{
    // Mirrors step 6 of PrepocetPolozky: fixed levels in list order, at most three, and the
    // remaining slots left empty.
    item.levelSlots = {};
    auto slot = item.levelSlots.begin();
    for (const pricing::ItemLevel &level : std::as_const(levels)) {
        if (level.Prepocitat)
            continue;
        if (slot == item.levelSlots.end())
            break;
        *slot++ = {level.Zkratka, level.PrCenaBDPH, level.PrCenaSDPH, level.SDPH};
    }
}

double ItemCardPrices::levelProfit(double count, int row) const
{
    if (row < 0 || row >= levels.size())
        return 0;
    // The profit is on the net price. Count 3, a net level price of 100 and a purchase price of 80
    // give 60; a row out of range gives 0.
    return count * (levels[row].PrCenaBDPH - item.NakCena);
}

QString shortenedPictureName(const QString &fileName)
{
    // An empty result means the name already fits and needs no shortening.
    if (fileName.size() <= kPictureNameLength)
        return {};
    const QString suffix = QFileInfo(fileName).suffix();
    const QString extension = suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix;
    // The extension is kept whole and the stem is cut. With a limit of 12, "longpicturename.jpeg"
    // becomes "longpic.jpeg".
    return fileName.left(kPictureNameLength - extension.size()) + extension;
}

QString picturePath(const QString &folder, const QString &stored)
{
    const QString name = Paths::fileNamePart(stored);
    // Only the file name of the stored value is used, joined to the storage folder; an empty name
    // gives an empty path.
    return name.isEmpty() ? QString() : Paths::withSlash(folder) + name;
}

std::optional<QString> storePicture(Session &s, const QString &source)
{
    const QString folder = Paths::withSlash(s.settings.ulozisteObrazku);
    if (!QDir().mkpath(folder)) {
        s.prompter.warning(QStringLiteral("Nelze vytvořit adresář pro úložiště obrázků ") + folder);
        return std::nullopt;
    }
    QString name = QFileInfo(source).fileName();
    const QString shortened = shortenedPictureName(name);
    if (!shortened.isEmpty()) {
        name = shortened;
        s.prompter.warning(QStringLiteral("Maximální délka názvu souboru včetně přípony je %1 znaků. Do interního "
                                          "úložiště obrázků bude soubor zkopírován s oříznutým názvem \"%2\".")
                               .arg(kPictureNameLength)
                               .arg(name));
    }
    const QString target = folder + name;
    // A source that already is the target, compared without regard to case, is not copied; its
    // name is returned as it stands.
    if (QFileInfo(source).absoluteFilePath().compare(QFileInfo(target).absoluteFilePath(), Qt::CaseInsensitive) == 0)
        return name;
    // An existing file of that name is overwritten only after the user confirms; a refusal returns
    // nullopt.
    if (QFileInfo::exists(target)
        && !s.prompter.question(
            QStringLiteral("Soubor s názvem %1 již v úložišti obrázků existuje. Opravdu ho chcete přepsat?").arg(name)))
        return std::nullopt;
    if (!Paths::copyFile(source, target)) {
        s.prompter.error(QStringLiteral("Při kopírování souboru %1 na %2 došlo k chybě.").arg(source, target));
        return std::nullopt;
    }
    return name;
}

} // namespace pricelist
