#pragma once
#include "offers/OfferList.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QSet>
#include <QStyledItemDelegate>

class Database;

// The rows of the offer list. The list may hold a hundred thousand offers, so it keeps only
// their IDs in the list's order and reads the rows of the pages the view shows. Columns are
// named by their fields for the grid layout. Rows are drawn in the colour of their state,
// "stornovaná" struck through, expired offers bold, marked rows white on grey.
class OfferListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    // The colour of a selected row's text (fuchsia turns purple when selected).
    static constexpr int SelectedTextRole = Qt::UserRole + 1;
    static constexpr int MarkedRole = Qt::UserRole + 2;

    explicit OfferListModel(Database &db, QObject *parent = nullptr);

    static const QStringList &fields();
    // Reads the IDs of the scope in the order of the sort field; false when the query failed
    // (the list is then empty).
    bool load(const offers::ListScope &scope, const QString &sortField);
    const offers::ListScope &scope() const { return m_scope; }
    const QList<qint64> &ids() const { return m_ids; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    qint64 idAt(int row) const;
    int rowOf(qint64 id) const;  // -1 when the list does not hold it
    // Type-to-search: the first row whose value in the sort column (Doklad without a sort)
    // begins with the text as shown, without regard to case; -1 when none does. Texts are
    // sought through their index; dates and amounts are walked in the list's order, and a
    // text that only grows goes on from the row found for the shorter one.
    int findPrefix(const QString &text) const;

    void toggleMark(int row);
    void setAllMarks(bool marked);
    int markedCount() const { return int(m_marks.size()); }
    QList<qint64> markedIds() const;  // in list order

private:
    const offers::OfferRow *row(int row) const;
    QString text(const offers::OfferRow &r, int column) const;
    void marksChanged();

    Database &m_db;
    offers::ListScope m_scope;
    QString m_sortField;
    QList<qint64> m_ids;
    mutable QHash<int, QList<offers::OfferRow>> m_pages;
    // The last walk of dates or amounts: its folded text and the row it found (-1: none).
    mutable QString m_lastSearch;
    mutable int m_lastFound = -1;
    QSet<qint64> m_marks;
};

// Draws a selected row's text in its state colour on a light selection.
class OfferRowDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;
};
