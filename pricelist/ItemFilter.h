#pragma once

// The item filter of the price-list window ("Filtr"). Typed texts never become SQL: every value
// is a bound parameter, LIKE patterns escape their wildcards so "*", "%" and "_" match
// themselves, and text is compared case-folded (CZFOLD), as Czech text is everywhere else.

#include <QString>
#include <QVariantMap>

namespace pricelist {

// A condition on Zasoby with its bound parameters; empty sql: no condition.
struct SqlCondition
{
    QString sql;
    QVariantMap params;
    bool isEmpty() const { return sql.isEmpty(); }
};

struct ItemFilter
{
    bool active = false;  // "filtr aktivní"
    bool byDescription = false;
    QString description;  // at most 50
    bool descriptionPart = false;  // "jen část": contained anywhere
    bool byCatalogue = false;
    QString catalogue;  // at most 20
    bool cataloguePart = false;
    bool byPriceGroup = false;
    QString priceGroup;  // a CenSkup code; empty: items without a price group
    bool byAvailability = false;
    int availability = 0;  // index into availabilities(); 0 "<neuvedeno>"
    bool byIdentifiers = false;
    QString identifiers;  // identifier text "_A_B_"; empty: items without identifiers
};

inline constexpr int kFilterDescriptionWidth = 50;
inline constexpr int kFilterCatalogueWidth = 20;

// The warning that refuses OK, or empty when the settings can be applied.
QString filterProblem(const ItemFilter &filter);
// The condition of an active filter: the ticked rows joined with AND; with identifiers, the
// item must carry at least one of them. Empty when inactive or nothing is ticked.
SqlCondition filterCondition(const ItemFilter &filter);

// A LIKE pattern (ESCAPE '\') that finds `text` literally anywhere in a case-folded column.
QString containsPattern(const QString &text);

} // namespace pricelist
