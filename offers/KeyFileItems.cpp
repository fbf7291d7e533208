/*
 * Reads and stores the items-file parser's settings in the company user store, and adds the
 * price-list items that parsed records name by key. addItemsByKeys walks the records in order and
 * notes every record it cannot use. For a key that matches exactly one Zasoby row, it builds an
 * item from that price-list row, prices it at the offer level, sets the record's quantity,
 * recalculates it and puts it into the working copy. Each item is placed after the one added
 * before it, so the added items keep the file's order after `current`.
 */
#include "offers/KeyFileItems.h"

#include "core/Progress.h"
#include "core/Session.h"
#include "core/settings/Settings.h"
#include "offers/ItemCalculation.h"
#include "offers/ItemList.h"
#include "offers/PriceListSource.h"

#include <QSqlQuery>
#include <cmath>

namespace offers {

using namespace SettingsValue;

import::ItemsFileSettings loadKeyFileSettings(Session &s)
{
    import::ItemsFileSettings v;
    // Each setting is read under its KeyFileKey number; toInt and toBool fall back to the given
    // default when the stored text gives no value.
    auto value = [&](int key) { return loadUserValue(s, UserStore::Company, key); };
    v.source = toInt(value(KeyFileKey::Source), 0);
    // A stored index outside the known sources falls back to the first one, so later lookups by
    // this index stay in range; keyField below is kept in range the same way.
    if (v.source < 0 || v.source >= import::kItemsSourceCount)
        v.source = 0;
    v.keyField = toInt(value(KeyFileKey::KeyField), 0);
    if (v.keyField < 0 || v.keyField >= import::kKeyFieldCount)
        v.keyField = 0;
    v.fileName = value(KeyFileKey::FileName);
    v.headerRow = toBool(value(KeyFileKey::HeaderRow), true);
    v.keyColumn = value(KeyFileKey::KeyColumn);
    v.quantityColumn = value(KeyFileKey::QuantityColumn);
    v.defaultQuantity = toBool(value(KeyFileKey::DefaultQuantity), true);
    return v;
}

bool saveKeyFileSettings(Session &s, const import::ItemsFileSettings &v)
{
    const QList<QPair<int, QString>> rows = {
        {KeyFileKey::Source, QString::number(v.source)},
        {KeyFileKey::KeyField, QString::number(v.keyField)},
        {KeyFileKey::FileName, v.fileName},
        {KeyFileKey::HeaderRow, fromBool(v.headerRow)},
        {KeyFileKey::KeyColumn, v.keyColumn},
        {KeyFileKey::QuantityColumn, v.quantityColumn},
        {KeyFileKey::DefaultQuantity, fromBool(v.defaultQuantity)},
    };
    // Writing stops at the first failed value, and the values written before it stay written, so a
    // failure can leave new and old settings mixed.
    for (const auto &[key, value] : rows)
        if (!saveUserValue(s, UserStore::Company, key, value))
            return false;
    return true;
}

KeyFileResult addItemsByKeys(Session &s, QList<OfferItem> &items, int current, const QString &offerLevel,
                             const QString &keyColumn, const QList<import::ItemsFileRecord> &records)
{
    KeyFileResult result;
    // The column name goes into the statement text, so it must be one of the fixed key columns.
    bool known = false;
    // When keyColumn matches none of the fixed names, no query runs, and every record that passes
    // the checks below is noted as not found.
    for (int i = 0; i < import::kKeyFieldCount; ++i)
        known = known || import::keyFieldColumn(i) == keyColumn;
    ProgressScope progress(s.progress, QStringLiteral("Přidávám položky z ceníku, prosím čekejte..."));
    int position = current;
    for (int r = 0; r < records.size(); ++r) {
        const import::ItemsFileRecord &record = records[r];
        // Progress is set only for more than 50 records, once every 50: with 200 records it shows
        // 0, 25, 50 and 75 percent. The qint64 keeps r * 100 from overflowing.
        if (records.size() > 50 && r % 50 == 0)
            s.progress.setPercent(int(qint64(r) * 100 / records.size()));
        const QString n = QString::number(record.number);
        bool noted = false;
        // Both checks run before the skip, so a record with an empty key and a zero quantity gets
        // two notes.
        if (record.key.trimmed().isEmpty()) {
            result.notes.append(QStringLiteral("• záznam č. %1 - spojovací klíč je prázdný").arg(n));
            noted = true;
        }
        if (record.quantity <= 0) {
            result.notes.append(QStringLiteral("• záznam č. %1 - počet m.j. je nulový nebo záporný").arg(n));
            noted = true;
        }
        if (noted)
            continue;
        // The key is compared as read, not trimmed; at most two rows tell one from many.
        QList<qint64> ids;
        if (known) {
            QSqlQuery q = s.company.query(QStringLiteral("SELECT ID FROM Zasoby WHERE %1 = :Klic LIMIT 2").arg(keyColumn),
                                          {{QStringLiteral("Klic"), record.key}});
            while (q.isActive() && q.next())
                ids.append(q.value(0).toLongLong());
        }
        if (ids.isEmpty()) {
            result.notes.append(
                QStringLiteral("• záznam č. %1 - podle spojovacího klíče \"%2\" nebyla nalezena žádná položka v ceníku").arg(n, record.key));
            continue;
        }
        if (ids.size() > 1) {
            result.notes.append(
                QStringLiteral("• záznam č. %1 - podle spojovacího klíče \"%2\" bylo v ceníku nalezeno více položek").arg(n, record.key));
            continue;
        }
        // A row that cannot be read by its ID, for example one deleted after the query, gets the
        // same note as a key that matched nothing.
        const std::optional<PriceListRow> row = readPriceListRow(s.company, ids.first());
        if (!row) {
            result.notes.append(
                QStringLiteral("• záznam č. %1 - podle spojovacího klíče \"%2\" nebyla nalezena žádná položka v ceníku").arg(n, record.key));
            continue;
        }
        // An item whose prices are being recalculated is refused, as when it is picked by hand.
        if (row->Chyba) {
            result.notes.append(QStringLiteral("• záznam č. %1 - položku \"%2\" nelze použít - opravte položku otevřením a "
                                               "přeuložením nebo proveďte přepočet cen")
                                    .arg(n, record.key));
            continue;
        }
        OfferItem item = itemFromPriceList(*row);
        priceAtLevel(item, *row, offerLevel);
        // The quantity is rounded to four decimals: 1.234567 * 10000 = 12345.67, which rounds to
        // 12346 and gives 1.2346.
        item.PocetMJ = std::round(record.quantity * 10000.0) / 10000.0;
        recalculateSilently(item, SilentKind::Price);
        // position starts at `current` and then holds the index of the last added item, so the
        // next item's Poradi follows it; putItem renumbers the list and returns where the item
        // ended up.
        item.Poradi = newItemPosition(items, position);
        position = putItem(items, item, -1);
        result.lastIndex = position;
        ++result.added;
    }
    return result;
}

} // namespace offers
