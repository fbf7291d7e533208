#pragma once
#include "addressbook/AddressBook.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QSet>

struct Session;

// The address-book grid's rows. The list keeps only the companies' order and the texts
// type-to-search looks at (addressbook::ListOrder); the shown columns are read page by page as
// the view needs them. Columns are named by their field names for the grid's layout. Marked
// rows are drawn white on grey.
class AddressListModel : public QAbstractTableModel
{
public:
    explicit AddressListModel(Session &s, QObject *parent = nullptr);

    void setOrder(addressbook::ListOrder order);
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    qint64 idAt(int row) const;
    int rowOf(qint64 id) const;  // -1 when the company is not in the list
    // Type-to-search in the sort column (the name in the natural order): the first row whose
    // value begins with the text (any case); -1 none.
    int find(const QString &text) const;

    void toggleMark(int row);
    void markAll(bool marked);
    QList<qint64> markedIds() const;  // in list order
    int markedCount() const { return int(m_marks.size()); }

private:
    const addressbook::ListRow *row(int row) const;

    Session &m_s;
    addressbook::ListOrder m_order;
    mutable QHash<int, QList<addressbook::ListRow>> m_pages;
    QSet<qint64> m_marks;
};
