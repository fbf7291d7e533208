/*
 * Serves the offer list to a table view from a list of offer IDs in list order. Row data is read
 * from the database a page of 100 rows at a time, the first time a row of that page is asked for,
 * and cached. load() swaps in the IDs of a new scope and sort field and drops the cache and the
 * last search. data() turns each row's state, validity date and mark into colours and fonts.
 * findPrefix() serves type-to-search. The marks are a set of IDs whose changes are signalled for
 * the colour roles only. OfferRowDelegate reads SelectedTextRole and MarkedRole back when it draws
 * a selected row.
 */
#include "offers/ui/OfferListModel.h"

#include "core/DateFormat.h"
#include "offers/OfferData.h"
#include "offers/ui/NumberEdit.h"

#include <QColor>
#include <QFont>

using namespace offers;

namespace {

// At most 200 pages of 100 rows, that is 20 000 rows, are cached at once.
constexpr int kPageSize = 100;
constexpr int kCachedPages = 200;
const QColor kMarkedBackground(192, 192, 192);

// Each enumerator is the index of its field in fields(), so the two must keep the same order.
enum Column { Doklad, AdrNazev, Popis, DatVystaveni, DatPlatnosti, CelkemBDPH, Celkem, Zisk, Zamek, Vytvoril };

// Amount columns are right aligned and searched by their two-decimal text.
bool isAmount(int column) { return column == CelkemBDPH || column == Celkem || column == Zisk; }

QString dateText(const QDate &d) { return d.isValid() ? d.toString(shortDatePattern()) : QString(); }

// Amounts group their thousands with a no-break space; the user types a plain one.
QString searchable(QString text) { return text.replace(QChar(0xA0), QLatin1Char(' ')).toCaseFolded(); }

} // namespace

OfferListModel::OfferListModel(Database &db, QObject *parent) : QAbstractTableModel(parent), m_db(db) {}

const QStringList &OfferListModel::fields()
{
    static const QStringList f = {
        QStringLiteral("Doklad"),     QStringLiteral("AdrNazev"), QStringLiteral("Popis"),
        QStringLiteral("DatVystaveni"), QStringLiteral("DatPlatnosti"), QStringLiteral("CelkemBDPH"),
        QStringLiteral("Celkem"),     QStringLiteral("Zisk"),     QStringLiteral("Zamek"),
        QStringLiteral("Vytvoril"),
    };
    return f;
}

bool OfferListModel::load(const ListScope &scope, const QString &sortField)
{
    beginResetModel();
    m_scope = scope;
    m_sortField = sortField;
    // The cached pages and the last search belong to the old list and order, so both go before the
    // new IDs are read.
    m_pages.clear();
    m_lastSearch.clear();
    const bool ok = loadOfferIds(m_db, scope, sortField, m_ids);
    // Marks of offers no longer listed go.
    const QSet<qint64> listed(m_ids.begin(), m_ids.end());
    // markedCount() and markedIds() then count only rows that are still shown.
    m_marks.intersect(listed);
    endResetModel();
    return ok;
}

int OfferListModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_ids.size()); }

int OfferListModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(fields().size()); }

const OfferRow *OfferListModel::row(int r) const
{
    // An out-of-range row gives null, and data() answers it with an empty value.
    if (r < 0 || r >= m_ids.size())
        return nullptr;
    // Row 250, for example, lies on page 2 (250 / 100) at position 50 (250 % 100); that page holds
    // the IDs at list positions 200 to 299.
    const int page = r / kPageSize;
    auto it = m_pages.constFind(page);
    if (it == m_pages.cend()) {
        // A full cache is dropped whole, not by age, and any page dropped is read again on demand.
        if (m_pages.size() >= kCachedPages)
            m_pages.clear();
        const qsizetype from = qsizetype(page) * kPageSize;
        // On the last page mid() gives fewer than 100 IDs, which is enough because r never reaches
        // m_ids.size().
        const QList<qint64> ids = m_ids.mid(from, kPageSize);
        const QHash<qint64, OfferRow> read = readOfferRows(m_db, ids);
        QList<OfferRow> rows;
        rows.reserve(ids.size());
        for (qint64 id : ids) {
            // An offer deleted meanwhile shows an empty row.
            OfferRow empty;
            empty.ID = id;
            rows.append(read.value(id, empty));
        }
        // The returned pointer is used at once by its caller: the next row() for an uncached page
        // may clear or grow m_pages.
        it = m_pages.insert(page, rows);
    }
    return &it->at(r % kPageSize);
}

QString OfferListModel::text(const OfferRow &r, int column) const
{
    switch (column) {
    case Doklad: return r.Doklad;
    case AdrNazev: return r.AdrNazev;
    case Popis: return r.Popis;
    case DatVystaveni: return dateText(r.DatVystaveni);
    case DatPlatnosti: return dateText(r.DatPlatnosti);
    case CelkemBDPH: return numberText(r.CelkemBDPH, 2, 2);
    case Celkem: return numberText(r.Celkem, 2, 2);
    case Zisk: return numberText(r.Zisk, 2, 2);
    // A locked offer shows × in the Zamek column and nothing otherwise.
    case Zamek: return r.Zamek ? QStringLiteral("×") : QString();
    case Vytvoril: return r.Vytvoril;
    }
    return {};
}

QVariant OfferListModel::data(const QModelIndex &index, int role) const
{
    const OfferRow *r = index.isValid() ? row(index.row()) : nullptr;
    if (!r)
        return {};
    const bool marked = m_marks.contains(r->ID);
    switch (role) {
    case Qt::DisplayRole:
        return text(*r, index.column());
    case Qt::TextAlignmentRole:
        if (isAmount(index.column()))
            return int(Qt::AlignRight | Qt::AlignVCenter);
        if (index.column() == Zamek)
            return int(Qt::AlignCenter);
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::ForegroundRole:
        // A marked row's text is white on the grey background; otherwise it takes the list colour
        // of its state.
        return marked ? QColor(Qt::white) : QColor(QRgb(stateListColour(r->IDStav)));
    case SelectedTextRole:
        // Only the correction state takes its marker colour when selected; every other state keeps
        // its list colour.
        return QColor(QRgb(r->IDStav == StateKorekce ? stateMarkerColour(r->IDStav) : stateListColour(r->IDStav)));
    case Qt::BackgroundRole:
        return marked ? QVariant(kMarkedBackground) : QVariant();
    case MarkedRole:
        return marked;
    case Qt::FontRole: {
        // An expired offer is bold, and a struck-out state is struck through; both can apply to
        // the same row.
        const bool expired = isExpired(r->IDStav, r->DatPlatnosti, QDate::currentDate());
        if (!expired && !stateStruckOut(r->IDStav))
            return {};
        QFont f;
        f.setBold(expired);
        f.setStrikeOut(stateStruckOut(r->IDStav));
        return f;
    }
    default:
        return {};
    }
}

QVariant OfferListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Header titles are the field names, which the grid layout uses to name the columns.
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return fields().value(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

// 0 stands for no offer, for rows outside the list including -1.
qint64 OfferListModel::idAt(int r) const { return r >= 0 && r < m_ids.size() ? m_ids[r] : 0; }

// Linear search in list order; IDs of 0 or below are never listed, so they give -1 without
// searching.
int OfferListModel::rowOf(qint64 id) const { return id > 0 ? int(m_ids.indexOf(id)) : -1; }

int OfferListModel::findPrefix(const QString &text) const
{
    if (text.isEmpty() || m_ids.isEmpty())
        return -1;
    if (seeksText(m_sortField))
        return rowOf(findTextPrefix(m_db, m_scope, m_sortField, text));

    // Folding the typed text the same way as the shown values makes the comparison ignore case and
    // the no-break space.
    const QString folded = searchable(text);
    // Whatever begins with the longer text begins with the shorter one too: the first match
    // lies at or after the shorter text's.
    int from = 0;
    // Typing "1" and then "12": if "1" was found at row 40, the walk for "12" starts at row 40; if
    // "1" found nothing, "12" cannot match either, and -1 comes back without a query.
    if (!m_lastSearch.isEmpty() && folded.startsWith(m_lastSearch)) {
        if (m_lastFound < 0)
            return -1;
        from = m_lastFound;
    }
    // A sort field whose search field begins with "Dat" is compared as a shown date; any other
    // that reaches here is compared as an amount with two decimals.
    const bool dates = searchField(m_sortField).startsWith(QLatin1String("Dat"));
    // A list holds few distinct dates: each is shown and compared once per search.
    QHash<QString, bool> dateMatches;
    const qint64 id = scanOffers(m_db, m_scope, m_sortField, from, [&](const QVariant &value) {
        if (!dates)
            return searchable(numberText(value.toDouble(), 2, 2)).startsWith(folded);
        const QString stored = value.toString();
        auto known = dateMatches.constFind(stored);
        if (known == dateMatches.cend())
            known = dateMatches.insert(
                stored, searchable(dateText(QDate::fromString(stored.left(10), Qt::ISODate))).startsWith(folded));
        return *known;
    });
    // The found offer lies at or after the start row, so the search starts there; when it is not
    // found there, rowOf() searches the whole list.
    const int row = id ? int(m_ids.indexOf(id, from)) : -1;
    m_lastSearch = folded;
    m_lastFound = row >= 0 ? row : rowOf(id);
    return m_lastFound;
}

void OfferListModel::marksChanged()
{
    // An empty list has no indices to signal.
    if (!m_ids.isEmpty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1),
                         {Qt::BackgroundRole, Qt::ForegroundRole, MarkedRole});
}

void OfferListModel::toggleMark(int r)
{
    const qint64 id = idAt(r);
    if (!id)
        return;
    // remove() is false when the offer was not marked, so it is marked instead; the two lines
    // toggle the mark.
    if (!m_marks.remove(id))
        m_marks.insert(id);
    emit dataChanged(index(r, 0), index(r, columnCount() - 1), {Qt::BackgroundRole, Qt::ForegroundRole, MarkedRole});
}

void OfferListModel::setAllMarks(bool marked)
{
    // Clearing when nothing is marked would repaint for nothing.
    if (!marked && m_marks.isEmpty())
        return;
    m_marks.clear();
    if (marked)
        m_marks = QSet<qint64>(m_ids.begin(), m_ids.end());
    marksChanged();
}

QList<qint64> OfferListModel::markedIds() const
{
    QList<qint64> out;
    if (m_marks.isEmpty())
        return out;
    // Walking m_ids rather than the set gives the marked IDs in list order.
    for (qint64 id : m_ids)
        if (m_marks.contains(id))
            out.append(id);
    return out;
}

void OfferRowDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    // Rows that are not selected keep the default style.
    if (!(option->state & QStyle::State_Selected))
        return;
    if (index.data(OfferListModel::MarkedRole).toBool())
        return;  // a marked row keeps white on the selection
    // A light selection colour keeps the state colour from SelectedTextRole readable as the
    // selected text.
    option->palette.setColor(QPalette::Highlight, QColor(0xC8, 0xDC, 0xF0));
    option->palette.setColor(QPalette::HighlightedText, index.data(OfferListModel::SelectedTextRole).value<QColor>());
}
