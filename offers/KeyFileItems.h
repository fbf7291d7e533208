#pragma once

// Adding the price-list items that an items file names by a key ("Přidat položky z ceníku podle
// klíčů v souboru"): each record's key is looked up in one column of Zasoby and an item found once
// goes into the offer's working copy with the record's quantity. Records that cannot be added are
// noted, never stop the run.

#include "import/ItemsFileParser.h"
#include "offers/OfferData.h"

struct Session;

namespace offers {

// Company user store keys of the parser's last settings.
namespace KeyFileKey {
enum : int { Source = 45, KeyField = 46, FileName = 47, HeaderRow = 48, KeyColumn = 49, QuantityColumn = 50, DefaultQuantity = 51 };
}

// The last settings of the current user, with the defaults for values that cannot be read.
import::ItemsFileSettings loadKeyFileSettings(Session &s);
// Stores the seven settings back; false when a write failed (already reported).
bool saveKeyFileSettings(Session &s, const import::ItemsFileSettings &settings);

inline const QString kKeyFileNotesHeader = QStringLiteral("Upozornění - nebylo možné přidat tyto položky:");

struct KeyFileResult
{
    int added = 0;
    int lastIndex = -1;  // index of the last item added
    QStringList notes;   // "• záznam č. ..." lines
};

// Looks each record up in `keyColumn` (one of keyFieldColumn()'s names; anything else finds
// nothing) and adds the items found exactly once after the item at `current`, priced at the offer
// price level, with the record's quantity and the silent recalculation of the price.
KeyFileResult addItemsByKeys(Session &s, QList<OfferItem> &items, int current, const QString &offerLevel,
                             const QString &keyColumn, const QList<import::ItemsFileRecord> &records);

} // namespace offers
