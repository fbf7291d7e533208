#pragma once
#include "offers/OfferData.h"
#include "offers/ui/OfferItemCard.h"

#include <QWidget>

#include <map>
#include <memory>

class FrozenColumns;
class GridFooter;
class GridLayoutBinder;
class OfferItemsModel;
class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QStackedWidget;
class QTableView;
struct Session;

// The items area of the offer card: the items grid with its marker columns, colours, footer of
// marked sums, search and sort, and the item commands (add, add heading or text, edit, copy,
// delete, move, marks, locks). It edits the items of the offer it is given; after every change
// of the items it emits changed(), on which the card sets its modified flag and recomputes the
// totals. Insert (then the next row) or Ctrl+Space marks the current item, Ctrl+click a row;
// typing a character opens the search field of the current column.
class OfferItemsView : public QWidget
{
    Q_OBJECT
public:
    OfferItemsView(Session &s, offers::Offer &offer, QWidget *parent = nullptr);
    ~OfferItemsView() override;

    enum class Command {
        Add, AddFromPriceList, Edit, Delete, AddHeading, AddText, Copy, MoveUp, MoveDown, MarkAll, UnmarkAll,
        Lock, Unlock, LockAll, UnlockAll,
    };
    // The command's action, for the card's buttons and menus ("Hromadné operace": LockAll,
    // UnlockAll). AddFromPriceList only emits priceListPickRequested().
    QAction *action(Command command) const;

    // The offer price level shown on the card: new price-list items are priced at it.
    void setPriceLevel(const QString &level) { m_priceLevel = level; }
    void setIdentifierEditor(OfferItemCard::IdentifierEditor editor) { m_identifierEditor = std::move(editor); }

    // Adds a price-list item priced at the offer price level, after the current item: with its
    // item card, or silently with quantity 1. False when the price-list row cannot be read or the
    // card was cancelled.
    bool addPriceListItem(qint64 priceListId, bool showCard);

    int currentIndex() const;
    void setCurrentIndex(int index);
    // After the items were changed from outside (bulk operations): shows them again, keeping the
    // current item.
    void itemsChanged();
    // After Ctrl+Q.
    void purchasePricesChanged();

    QTableView *grid() const { return m_grid; }
    // The markers and the description, kept in place over the grid's left edge.
    FrozenColumns *frozenColumns() const { return m_frozen; }
    GridFooter *footer() const;

signals:
    void changed();
    void priceListPickRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void addItem();
    void editItem();
    void deleteItem();
    void addTextItem(bool heading);
    void copyItem();
    void moveItem(bool up);
    void setMarks(bool marked);
    void toggleMark(int row);
    void lock(bool locked, bool allWhenNoneMarked);
    void sortBy(const QString &field);
    // Shows the item card or the heading/text dialog for the item; writes it on OK. index: the
    // item edited, -1 for a new one.
    bool openItem(const offers::OfferItem &item, int index, bool focusQuantity = false);
    void written(int index);
    void refresh(int current);
    void updateState();
    void startSearch(const QString &text);
    void search(const QString &text);
    void endSearch();

    Session &m_s;
    offers::Offer &m_offer;
    QString m_priceLevel;
    OfferItemCard::IdentifierEditor m_identifierEditor;
    OfferItemsModel *m_model;
    QTableView *m_grid;
    FrozenColumns *m_frozen;
    std::unique_ptr<GridLayoutBinder> m_binder;
    QStackedWidget *m_stack;
    QLabel *m_marked;
    QCheckBox *m_sumMarked;
    QLineEdit *m_search;
    int m_searchColumn = -1;
    std::map<Command, QAction *> m_actions;
};
