#pragma once
#include "addressbook/TableStamps.h"
#include "pricelist/ItemFilter.h"
#include "pricelist/PriceListPrint.h"
#include "pricelist/SheetsAndGroups.h"

#include <QDialog>

#include <functional>

#include <memory>
#include <optional>

class GridLayoutBinder;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QSplitter;
class QTabBar;
class QTableView;
class QToolButton;
namespace pricelist {
class GroupListModel;
class ItemListModel;
}

// "Ceník": the price list one sheet at a time, with the sheet's groups (optional) and the items
// of the current group or of the whole sheet. In pick mode OK hands the current or the marked
// items to the offer card.
class PriceListWindow : public QDialog
{
    Q_OBJECT
public:
    enum class Mode { Manage, Pick };
    PriceListWindow(Session &s, Mode mode, QWidget *parent = nullptr);
    ~PriceListWindow() override;

    // Reads the sheets and loads the lists of the remembered sheet. False (message shown) without
    // the right to open the price list.
    bool load();
    // Pick mode, after OK: the marked items in the list's order, or the current item.
    QList<qint64> picked() const { return m_picked; }
    // Whether the last pick took the marked items (even a single one) rather than the current item.
    bool pickedMarked() const { return m_pickedMarked; }

    pricelist::ItemListModel *itemModel() const { return m_itemModel; }
    pricelist::GroupListModel *groupModel() const { return m_groupModel; }
    QTableView *itemView() const { return m_itemView; }
    QTableView *groupView() const { return m_groupView; }
    qint64 currentSheet() const { return m_sheet; }
    bool groupsShown() const { return m_groupsShown; }
    const pricelist::ItemFilter &filter() const { return m_filter; }
    // The "Ostatní" menu, where the repricing and the bulk change add their commands.
    QMenu *otherMenu() const { return m_otherMenu; }

    // Commands, as the buttons and keys run them.
    void setSheet(qint64 sheet);
    void showGroups(bool shown);
    void setFilter(const pricelist::ItemFilter &filter);
    void refresh();
    void pick();
    void deleteCurrent();
    void moveMarked(bool toSheet, bool copy);
    // A bulk run over the marked groups makes each group current in turn, with its items, while
    // it works on it; when it ends the window is back at the group and item current before it,
    // and with ran both lists are re-read without marks (refresh()).
    void beginBulkRun();
    void showRunGroup(qint64 group);
    void endBulkRun(bool ran);
    // "Tisk" (Alt+T): "Tisk - export ceníku" for what the window shows.
    void printList();
    pricelist::PrintContext printContext();

public slots:
    void done(int result) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class List { Groups, Items };

    void buildTabs();
    void loadLists();
    void loadItems();
    void recordPositions();
    qint64 currentItemId() const;
    qint64 currentGroupId() const;
    void setCurrentItemRow(int row);
    // Makes the item current, or the first row when the list lacks it; a long list still being
    // read does so when its IDs are in.
    void positionItem(qint64 id);
    void setCurrentGroupRow(int row);
    void groupChanged();
    void focusList(List list);
    void updateButtons();
    bool stampsChanged();

    void addItem();
    void addGroup();
    void addSheet();
    void chooseSheet();
    void edit();
    void copy();
    void editFilter();
    // Runs an item card with the list's filter off (the list stays on the current item) and puts
    // the filter back when the card closes.
    qint64 withoutFilter(const std::function<qint64()> &card);
    void sortItems(const QString &field);
    void sortGroups(const QString &field);

    Session &m_s;
    Mode m_mode;
    qint64 m_sheet = 0;
    qint64 m_group = 0;  // the group whose items are shown; 0 with groups hidden
    bool m_groupsShown = true;
    bool m_loading = false;
    bool m_positioning = false;
    qint64 m_pendingItem = 0;  // to be made current once the list's IDs are read
    List m_focused = List::Items;
    pricelist::ListPositions m_positions;
    std::optional<pricelist::ListPositions> m_positionsBeforeRun;
    pricelist::ItemFilter m_filter;
    QList<pricelist::Sheet> m_sheets;
    QList<qint64> m_picked;
    bool m_pickedMarked = false;
    stamps::StampWatch m_itemStamp;
    stamps::StampWatch m_groupStamp;

    pricelist::ItemListModel *m_itemModel;
    pricelist::GroupListModel *m_groupModel;
    QTableView *m_itemView;
    QTableView *m_groupView;
    std::unique_ptr<GridLayoutBinder> m_itemBinder;
    std::unique_ptr<GridLayoutBinder> m_groupBinder;
    QTabBar *m_tabs;
    QSplitter *m_splitter;
    QWidget *m_groupPanel;
    QLabel *m_groupTitle;
    QLabel *m_itemTitle;
    QPushButton *m_groupsButton;
    QPushButton *m_edit, *m_copy, *m_delete, *m_filterButton, *m_pickButton;
    QToolButton *m_other;
    QMenu *m_otherMenu;
    QAction *m_moveToGroup;
};

// The main window's "Ceník".
void openPriceList(Session &s, QWidget *parent);

// The offer card's picker: the window in pick mode, kept with its lists, marks and filter from
// one pick to the next until the picker is destroyed (when the offer card closes).
class PriceListPicker
{
public:
    explicit PriceListPicker(Session &s);
    ~PriceListPicker();
    // Shows the window; after OK the marked items in the list's order (their marks are then
    // cleared), or the current item alone; nullopt when closed otherwise or refused.
    std::optional<QList<qint64>> pick(QWidget *parent);
    // Whether the window holds marked items (the offer card then takes them without showing it).
    bool hasMarks() const;
    // OK without showing the window: the marked items, after the same check as OK.
    std::optional<QList<qint64>> takeMarked();
    // Whether the last pick or take gave marked items (even a single one).
    bool lastPickMarked() const;

private:
    Session &m_s;
    std::unique_ptr<PriceListWindow> m_window;
};

// One pick with a window of its own.
std::optional<QList<qint64>> pickPriceListItems(Session &s, QWidget *parent);
