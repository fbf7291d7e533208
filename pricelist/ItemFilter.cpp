/*
 * Turns the item filter settings into a parameterised SQL condition on the price-list items.
 * filterProblem is the check to run before applying the settings. filterCondition then adds one
 * bracketed term per ticked row, each with its own named parameter prefixed by F. containsPattern
 * builds the escaped LIKE patterns used by both the text rows and the identifiers.
 */
#include "pricelist/ItemFilter.h"

#include "pricelist/PriceListData.h"

#include <QStringList>

namespace pricelist {

namespace {

// An empty text is bound as an empty text, never as NULL, which would match nothing.
QString bound(const QString &text) { return text.isNull() ? QStringLiteral("") : text; }

} // namespace

QString filterProblem(const ItemFilter &f)
{
    if (!f.active)
        return {};
    // Only a part match with empty text is refused; an exact match on empty text is allowed and
    // finds items whose value is empty text.
    if ((f.byDescription && f.descriptionPart && f.description.isEmpty())
        || (f.byCatalogue && f.cataloguePart && f.catalogue.isEmpty()))
        return QStringLiteral("Pokud je zaškrtnutá volba \"jen část\", filtrovací řetězec nesmí být prázdný.");
    return {};
}

QString containsPattern(const QString &text)
{
    QString escaped;
    // Case folding happens before escaping, so the pattern compares against CZFOLD columns; for
    // example, "5%_A" becomes "%5\%\_a%".
    for (const QChar c : text.toCaseFolded()) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            escaped += QLatin1Char('\\');
        escaped += c;
    }
    return QLatin1Char('%') + escaped + QLatin1Char('%');
}

SqlCondition filterCondition(const ItemFilter &f)
{
    SqlCondition c;
    if (!f.active)
        return c;
    QStringList terms;
    const auto text = [&](bool on, const QString &column, const QString &value, bool part) {
        if (!on)
            return;
        // Parameter names follow the column, giving FPopis and FKatalog, so the two text rows
        // never share a parameter.
        const QString name = QStringLiteral("F") + column;
        if (part) {
            terms << QStringLiteral("CZFOLD(%1) LIKE :%2 ESCAPE '\\'").arg(column, name);
            c.params.insert(name, containsPattern(value));
        } else {
            terms << QStringLiteral("CZFOLD(%1) = :%2").arg(column, name);
            c.params.insert(name, bound(value.toCaseFolded()));
        }
    };
    text(f.byDescription, QStringLiteral("Popis"), f.description, f.descriptionPart);
    text(f.byCatalogue, QStringLiteral("Katalog"), f.catalogue, f.cataloguePart);
    if (f.byPriceGroup) {
        terms << QStringLiteral("CZFOLD(COALESCE(CenSkupina, '')) = :FCenSkupina");
        c.params.insert(QStringLiteral("FCenSkupina"), bound(f.priceGroup.toCaseFolded()));
    }
    if (f.byAvailability) {
        terms << QStringLiteral("UPPER(COALESCE(Dostupnost, '')) = :FDostupnost");
        // An out-of-range index gets a default entry from value(), so its empty code is bound.
        c.params.insert(QStringLiteral("FDostupnost"), bound(availabilities().value(f.availability).code));
    }
    if (f.byIdentifiers) {
        const QStringList codes = splitIdentifiers(f.identifiers);
        if (codes.isEmpty()) {
            // An empty identifier text selects items with no identifiers, NULL included.
            terms << QStringLiteral("COALESCE(Identif, '') = ''");
        } else {
            QStringList any;
            for (int i = 0; i < codes.size(); ++i) {
                const QString name = QStringLiteral("FIdentif%1").arg(i);
                any << QStringLiteral("CZFOLD(Identif) LIKE :%1 ESCAPE '\\'").arg(name);
                // The code is wrapped in underscores before escaping, so "A" matches "_A_B_" but
                // not "_AB_".
                c.params.insert(name, containsPattern(QLatin1Char('_') + codes[i] + QLatin1Char('_')));
            }
            terms << QLatin1Char('(') + any.join(QStringLiteral(" OR ")) + QLatin1Char(')');
        }
    }
    if (!terms.isEmpty())
        c.sql = QLatin1Char('(') + terms.join(QStringLiteral(") AND (")) + QLatin1Char(')');
    return c;
}

} // namespace pricelist
