/*
 * Presents a borrowed list of offer items as a flat table whose columns are the fields of the
 * OfferItems grid catalogue, the fixed columns first. text() formats each cell and serves both
 * display and the search; data() adds the marker icons, bold headings, red cost items and gray
 * marked rows on top of it. The list is owned elsewhere and held by reference, so its owner must
 * call reload() after adding, removing or reordering items and rowsChanged() after editing rows in
 * place.
 */
#include "offers/ui/OfferItemsModel.h"

#include "core/layouts/GridLayouts.h"
#include "offers/ItemCalculation.h"
#include "offers/ui/NumberEdit.h"

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QPixmap>

using namespace offers;

namespace {

enum class Shape { Sheet, Coin, Padlock };

// Small markers drawn here rather than shipped as files.
QIcon marker(Shape shape)
{
    QPixmap pm(12, 12);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    switch (shape) {
    case Shape::Sheet:  // a price-list sheet
        p.setPen(QColor(0, 0, 128));
        p.setBrush(QColor(200, 220, 255));
        p.drawRect(1, 0, 9, 11);
        p.drawLine(3, 3, 8, 3);
        p.drawLine(3, 6, 8, 6);
        p.drawLine(3, 9, 8, 9);
        break;
    case Shape::Coin:  // a cost
        p.setPen(QColor(128, 0, 0));
        p.setBrush(QColor(230, 60, 60));
        p.drawEllipse(1, 1, 10, 10);
        break;
    case Shape::Padlock:
        p.setPen(QPen(QColor(90, 90, 90), 1.5));
        p.setBrush(Qt::NoBrush);
        // Arc angles are in sixteenths of a degree, so 180 * 16 draws the upper half of the 6×8
        // ellipse as the shackle above the body.
        p.drawArc(3, 0, 6, 8, 0, 180 * 16);
        p.setBrush(QColor(200, 160, 0));
        p.setPen(QColor(120, 90, 0));
        p.drawRect(1, 5, 10, 6);
        break;
    }
    return QIcon(pm);
}

} // namespace

OfferItemsModel::OfferItemsModel(QList<OfferItem> &items, QObject *parent)
    : QAbstractTableModel(parent), m_items(items), m_priceList(marker(Shape::Sheet)), m_cost(marker(Shape::Coin)),
      m_locked(marker(Shape::Padlock))
{
    // The column order is fixed for the model's lifetime: catalogue.fixed first, then
    // catalogue.columns; the three icons are painted once here.
    const GridCatalogue &catalogue = gridCatalogue(Grid::OfferItems);
    for (const QList<GridColumn> *list : {&catalogue.fixed, &catalogue.columns})
        for (const GridColumn &c : *list)
            m_fields << c.field;
}

int OfferItemsModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_items.size()); }

int OfferItemsModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_fields.size()); }

// A case-insensitive linear scan; the first match wins and -1 means the field is not a column.
int OfferItemsModel::columnOf(const QString &field) const
{
    for (int c = 0; c < m_fields.size(); ++c)
        if (m_fields[c].compare(field, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

QString OfferItemsModel::text(int row, int column) const
{
    // A row outside the list gives an empty string.
    if (row < 0 || row >= m_items.size())
        return {};
    const OfferItem &i = m_items[row];
    // An unknown column gives an empty field name, which matches no branch and ends in an empty
    // string.
    const QString f = field(column);
    if (f == QLatin1String("Popis"))
        return i.Popis;
    if (f == QLatin1String("Poradi"))
        return QString::number(i.Poradi);
    // Heading and text items show only their text and position.
    if (!i.isOrdinary())
        return {};
    const auto money = [](double v) { return numberText(v, 2, 2); };
    // Per-unit values use the same formatter as item totals but with an upper bound of 4 instead
    // of 2.
    const auto unit = [](double v) { return numberText(v, 2, 4); };
    if (f == QLatin1String("Katalog")) return i.Katalog;
    if (f == QLatin1String("MJ")) return i.MJ;
    if (f == QLatin1String("Identif")) return i.Identif;
    // An item with no price level shows the placeholder for the basic selling price.
    if (f == QLatin1String("CenHladina")) return i.CenHladina.isEmpty() ? QStringLiteral("<zákl. prodejní>") : i.CenHladina;
    if (f == QLatin1String("PCBDPHMJ")) return unit(i.PCBDPHMJ);
    if (f == QLatin1String("PCSDPHMJ")) return unit(i.PCSDPHMJ);
    if (f == QLatin1String("NakCena")) return unit(i.NakCena);
    if (f == QLatin1String("PocetMJ")) return numberText(i.PocetMJ, 0, 4);
    if (f == QLatin1String("PCBDPHPOL")) return money(i.PCBDPHPOL);
    if (f == QLatin1String("PCSDPHPOL")) return money(i.PCSDPHPOL);
    if (f == QLatin1String("NakCenaPol")) return money(i.NakCenaPol);
    if (f == QLatin1String("ZiskMJ")) return money(i.ZiskMJ);
    if (f == QLatin1String("ZiskPol")) return money(i.ZiskPol);
    if (f == QLatin1String("Sleva")) return money(i.Sleva);
    if (f == QLatin1String("Marze")) return money(i.Marze);
    if (f == QLatin1String("Rabat")) return money(i.Rabat);
    if (f == QLatin1String("SazbaDPH")) return rateText(i.SazbaDPH);
    return {};
}

QVariant OfferItemsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_items.size())
        return {};
    const OfferItem &i = m_items[index.row()];
    const QString f = field(index.column());
    switch (role) {
    case Qt::DisplayRole:
        return text(index.row(), index.column());
    // Marker icons appear only on ordinary items; the marker columns have no text, because text()
    // returns empty for them.
    case Qt::DecorationRole:
        if (f == QLatin1String("Empty1") && i.isOrdinary() && i.isPriceListItem())
            return m_priceList;
        if (f == QLatin1String("Empty2") && i.isOrdinary() && i.Nakladova)
            return m_cost;
        if (f == QLatin1String("Empty3") && i.isOrdinary() && i.IgnorHr)
            return m_locked;
        return {};
    case Qt::FontRole:
        if (i.Nadpisova) {
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        return {};
    case Qt::ForegroundRole:
        // A marked row's white-on-gray takes precedence over the red of a cost item.
        if (i.marked)
            return QColor(Qt::white);
        if (i.isOrdinary() && i.Nakladova)
            return QColor(Qt::red);
        return {};
    case Qt::BackgroundRole:
        return i.marked ? QVariant(QColor(Qt::gray)) : QVariant();
    case Qt::TextAlignmentRole: {
        static const QStringList left = {"Popis", "Katalog", "MJ", "CenHladina", "Identif"};
        // Marker columns are centred, the listed text fields left-aligned and every other column,
        // numeric, right-aligned.
        if (f.startsWith(QLatin1String("Empty")))
            return int(Qt::AlignCenter);
        return int(left.contains(f) ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignRight | Qt::AlignVCenter);
    }
    }
    return {};
}

QVariant OfferItemsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return field(section);
    // Vertical headers and other roles fall back to the base class.
    return QAbstractTableModel::headerData(section, orientation, role);
}

void OfferItemsModel::reload()
{
    // The data already live in the referenced list, so the empty reset only makes attached views
    // re-read everything; current index and selection are lost, which is why callers restore them
    // afterwards.
    beginResetModel();
    endResetModel();
}

void OfferItemsModel::rowsChanged(int first, int last)
{
    // An invalid or out-of-range span is ignored silently; a valid one repaints every column of
    // those rows.
    if (first <= last && first >= 0 && last < m_items.size())
        emit dataChanged(index(first, 0), index(last, columnCount() - 1));
}
