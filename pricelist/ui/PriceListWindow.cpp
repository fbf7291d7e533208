/*
 * Shows the price list as sheet tabs above an optional group list and the item list of the current
 * sheet or group, and runs the add, edit, copy, delete, move, filter, sort and print commands on
 * them; in Pick mode Enter or a double click hands items back to the caller instead of editing
 * them. The state shared by the methods is the current sheet and group, whether groups are shown,
 * the filter, and a ListPositions record of the last current item per sheet and group. Every
 * reload goes through loadLists() or loadItems(), and each caller runs recordPositions() first so
 * the reloaded list can be placed back on the same item. Long item lists are positioned twice:
 * once at once, and again through m_pendingItem when the model reports its IDs are all loaded.
 * PriceListPicker keeps one Pick-mode window alive between picks, so its sheet, filter, positions
 * and marks carry over from one pick to the next.
 */
#include "pricelist/ui/PriceListWindow.h"
#include "pricelist/ui/PriceListPrintDialog.h"

#include "core/Progress.h"
#include "core/Prompter.h"
#include "core/Session.h"
#include "core/ui/GridSearch.h"
#include "core/db/Database.h"
#include "core/layouts/ui/GridLayoutBinder.h"
#include "core/settings/ui/WindowGeometry.h"
#include "core/users/Rights.h"
#include "core/users/Users.h"
#include "pricelist/PriceItem.h"
#include "pricelist/ui/PriceListBulkCommands.h"
#include "pricelist/PriceListModels.h"
#include "pricelist/ui/GroupCard.h"
#include "pricelist/ui/ItemCard.h"
#include "pricelist/ui/ItemFilterDialog.h"
#include "pricelist/ui/MoveDialog.h"
#include "pricelist/ui/SheetList.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

using namespace pricelist;

namespace {

// Hint passed to the GridSearch of both lists.
const QString kSearchHint = QStringLiteral("vyhledávací políčko zavřete klávesou Tab");
// Style of the title label over the list that has keyboard focus, so the user sees which list the
// commands act on; the other list's title gets kOtherTitle.
const QString kFocusedTitle = QStringLiteral("background-color: #3465a4; color: white; padding: 2px;");
const QString kOtherTitle = QStringLiteral("background-color: palette(mid); padding: 2px;");

// The current row drawn in navy when it is marked.
class MarkedRowDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    // The selected state is dropped only when the row is both marked and the view's current row,
    // so the navy background shows instead of the usual highlight; unmarked current rows keep the
    // normal selection look. The parent is the view because listView() creates the delegate with
    // the view as its parent.
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        const auto *view = qobject_cast<const QAbstractItemView *>(parent());
        if (view && index.data(MarkedRole).toBool() && view->currentIndex().row() == index.row()) {
            option->state &= ~QStyle::State_Selected;
            option->backgroundBrush = QColor(0, 0, 128);
            option->palette.setColor(QPalette::Text, Qt::white);
        }
    }
};

// Where a new item or a copy goes: the shown group, or the sheet's basic group.
ItemPlace placeFor(Database &db, qint64 sheet, qint64 group)
{
    // When groups are hidden m_group is 0 (loadLists() sets it only while groups are shown), so
    // the item goes to the sheet's basic group, created by ensureBasicGroup if needed.
    return {sheet, group ? group : ensureBasicGroup(db, sheet)};
}

// Builds both lists alike: whole single rows, no in-place editing, and Tab leaves the view rather
// than stepping through its cells.
QTableView *listView(QWidget *parent)
{
    auto *v = new QTableView(parent);
    v->setSelectionBehavior(QAbstractItemView::SelectRows);
    v->setSelectionMode(QAbstractItemView::SingleSelection);
    v->setEditTriggers(QAbstractItemView::NoEditTriggers);
    v->setWordWrap(false);
    v->setTabKeyNavigation(false);
    // Rows of one height: the view never measures a million of them.
    v->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Fixed row height: the font height plus 6 pixels.
    v->verticalHeader()->setDefaultSectionSize(v->fontMetrics().height() + 6);
    // The narrow vertical header is the mark column; clicking a section toggles that row's mark.
    v->verticalHeader()->setFixedWidth(14);
    v->setItemDelegate(new MarkedRowDelegate(v));
    return v;
}

// Command buttons never take focus, so a click leaves focus in the list and m_focused (set on
// FocusIn) still names the list the command acts on; without auto-default, Enter in a list reaches
// the event filter instead of pressing a button.
QPushButton *toolButton(const QString &text, const QString &tip, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setToolTip(tip);
    b->setAutoDefault(false);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

} // namespace

// The two stamps are remembered after every full load and checked by stampsChanged() before a card
// opens, so the lists are reread when the item or group data changed meanwhile.
PriceListWindow::PriceListWindow(Session &s, Mode mode, QWidget *parent)
    : QDialog(parent),
      m_s(s),
      m_mode(mode),
      m_itemStamp(s, stamps::kZasoby),
      m_groupStamp(s, stamps::kSkupiny)
{
    setWindowTitle(QStringLiteral("Ceník"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    m_itemModel = new ItemListModel(s.company, this);
    m_groupModel = new GroupListModel(s.company, this);

    // Commands.
    auto *add = new QToolButton(this);
    add->setText(QStringLiteral("Přidat"));
    // The menu opens as soon as the button is pressed; the button itself runs no command.
    add->setPopupMode(QToolButton::InstantPopup);
    add->setFocusPolicy(Qt::NoFocus);
    auto *addMenu = new QMenu(add);
    addMenu->addAction(QStringLiteral("Položku"), this, &PriceListWindow::addItem);
    addMenu->addAction(QStringLiteral("Skupinu"), this, &PriceListWindow::addGroup);
    addMenu->addAction(QStringLiteral("List"), this, &PriceListWindow::addSheet);
    add->setMenu(addMenu);
    m_edit = toolButton(QStringLiteral("Opravit"), QStringLiteral("Opravit položku/skupinu"), this);
    m_copy = toolButton(QStringLiteral("Kopírovat"), QStringLiteral("Kopírovat položku/skupinu"), this);
    m_delete = toolButton(QStringLiteral("Vyjmout"), QStringLiteral("Vyjmout položku/skupinu"), this);
    auto *refreshButton = toolButton(QStringLiteral("Obnovit"), QStringLiteral("Refresh seznamu z databáze"), this);
    m_other = new QToolButton(this);
    m_other->setText(QStringLiteral("Ostatní"));
    m_other->setToolTip(QStringLiteral("Další operace s ceníkem"));
    m_other->setPopupMode(QToolButton::InstantPopup);
    m_other->setFocusPolicy(Qt::NoFocus);
    auto *otherMenu = m_otherMenu = new QMenu(m_other);
    // Kept so updateButtons() can disable it; the lambdas pass moveMarked() whether the target is
    // a sheet and whether to copy instead of move.
    m_moveToGroup = otherMenu->addAction(QStringLiteral("Přesunout do skupiny..."), this, [this] { moveMarked(false, false); });
    otherMenu->addAction(QStringLiteral("Přesunout do listu..."), this, [this] { moveMarked(true, false); });
    otherMenu->addSeparator();
    otherMenu->addAction(QStringLiteral("Kopírovat do skupiny..."), this, [this] { moveMarked(false, true); });
    otherMenu->addAction(QStringLiteral("Kopírovat do listu..."), this, [this] { moveMarked(true, true); });
    m_other->setMenu(otherMenu);
    addBulkCommands(s, this);
    m_filterButton = toolButton(QStringLiteral("Filtr"), QStringLiteral("Filtr položek"), this);
    auto *printButton = toolButton(QStringLiteral("Tisk"), QStringLiteral("Tisk - export ceníku (Alt+T)"), this);
    connect(printButton, &QPushButton::clicked, this, &PriceListWindow::printList);
    m_pickButton = toolButton(QStringLiteral("Přenést položku do nabídky (Enter)"), QString(), this);
    // Only the picker shows the pick button; Manage mode hides it.
    m_pickButton->setVisible(mode == Mode::Pick);
    auto *close = toolButton(QStringLiteral("Zavřít"), QStringLiteral("Zavřít seznam"), this);
    connect(m_edit, &QPushButton::clicked, this, &PriceListWindow::edit);
    connect(m_copy, &QPushButton::clicked, this, &PriceListWindow::copy);
    connect(m_delete, &QPushButton::clicked, this, &PriceListWindow::deleteCurrent);
    connect(refreshButton, &QPushButton::clicked, this, &PriceListWindow::refresh);
    connect(m_filterButton, &QPushButton::clicked, this, &PriceListWindow::editFilter);
    connect(m_pickButton, &QPushButton::clicked, this, &PriceListWindow::pick);
    // Closing rejects the dialog, but done() still runs and stores positions and layout.
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    auto *commands = new QHBoxLayout;
    commands->addWidget(add);
    // The casts give the initializer list a single element type.
    for (QWidget *w : {static_cast<QWidget *>(m_edit), static_cast<QWidget *>(m_copy), static_cast<QWidget *>(m_delete),
                       static_cast<QWidget *>(refreshButton), static_cast<QWidget *>(m_other),
                       static_cast<QWidget *>(m_filterButton), static_cast<QWidget *>(printButton)})
        commands->addWidget(w);
    commands->addStretch();
    commands->addWidget(m_pickButton);
    commands->addWidget(close);

    // Sheets.
    m_groupsButton = toolButton(QStringLiteral("S"), QString(), this);
    m_groupsButton->setFixedWidth(28);
    auto *sheetsButton = toolButton(QStringLiteral("L"), QStringLiteral("Výběr aktivního listu"), this);
    sheetsButton->setFixedWidth(28);
    connect(m_groupsButton, &QPushButton::clicked, this, [this] { showGroups(!m_groupsShown); });
    connect(sheetsButton, &QPushButton::clicked, this, &PriceListWindow::chooseSheet);
    m_tabs = new QTabBar(this);
    m_tabs->setExpanding(false);
    m_tabs->setFocusPolicy(Qt::NoFocus);
    // The index is -1 when the click misses every tab; m_sheets is in tab order because
    // buildTabs() fills both from the same loop.
    connect(m_tabs, &QTabBar::tabBarClicked, this, [this](int index) {
        if (index >= 0 && index < m_sheets.size())
            setSheet(m_sheets[index].ID);
    });
    auto *sheetRow = new QHBoxLayout;
    sheetRow->addWidget(m_groupsButton);
    sheetRow->addWidget(sheetsButton);
    sheetRow->addWidget(m_tabs, 1);

    // The two lists.
    m_groupView = listView(this);
    m_itemView = listView(this);
    // The binders lay out each view's columns and report header sort requests to sortGroups() and
    // sortItems().
    m_groupBinder = std::make_unique<GridLayoutBinder>(s, m_groupView, Grid::PriceGroups, m_groupModel);
    m_itemBinder = std::make_unique<GridLayoutBinder>(s, m_itemView, Grid::PriceItems, m_itemModel);
    connect(m_groupBinder.get(), &GridLayoutBinder::sortRequested, this, &PriceListWindow::sortGroups);
    connect(m_itemBinder.get(), &GridLayoutBinder::sortRequested, this, &PriceListWindow::sortItems);
    // A new current group loads its items via groupChanged(), except while m_loading is set.
    connect(m_groupView->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &PriceListWindow::groupChanged);
    // m_positioning is true only while setCurrentItemRow() moves the row itself; any other row
    // change drops the pending item, so a late loaded() does not pull the user back.
    connect(m_itemView->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
        if (!m_positioning)
            m_pendingItem = 0;  // the user went elsewhere meanwhile
        updateButtons();
    });
    // When a long list's IDs are all in, the item it was meant to show is placed again; exchange
    // clears the pending ID first, and positionItem() sets it anew only if the model is still
    // incomplete.
    connect(m_itemModel, &ItemListModel::loaded, this, [this] {
        if (const qint64 id = std::exchange(m_pendingItem, 0))
            positionItem(id);
    });
    connect(m_groupView, &QTableView::doubleClicked, this, [this] {
        focusList(List::Groups);
        edit();
    });
    connect(m_itemView, &QTableView::doubleClicked, this, [this] {
        focusList(List::Items);
        if (m_mode == Mode::Pick)
            pick();
        else
            edit();
    });
    connect(m_groupView->verticalHeader(), &QHeaderView::sectionClicked, m_groupModel, &GroupListModel::toggleMark);
    connect(m_itemView->verticalHeader(), &QHeaderView::sectionClicked, m_itemModel, &ItemListModel::toggleMark);
    // The filter tracks which list has focus and handles Enter and Insert in both lists.
    for (QTableView *v : {m_groupView, m_itemView})
        v->installEventFilter(this);

    m_groupTitle = new QLabel(QStringLiteral("Skupiny"), this);
    m_itemTitle = new QLabel(QStringLiteral("Položky"), this);
    m_groupPanel = new QWidget(this);
    auto *groupLayout = new QVBoxLayout(m_groupPanel);
    groupLayout->setContentsMargins(0, 0, 0, 0);
    groupLayout->setSpacing(0);
    groupLayout->addWidget(m_groupTitle);
    groupLayout->addWidget(m_groupView);
    auto *itemPanel = new QWidget(this);
    auto *itemLayout = new QVBoxLayout(itemPanel);
    itemLayout->setContentsMargins(0, 0, 0, 0);
    itemLayout->setSpacing(0);
    itemLayout->addWidget(m_itemTitle);
    itemLayout->addWidget(m_itemView);
    m_splitter = new QSplitter(this);
    m_splitter->addWidget(m_groupPanel);
    m_splitter->addWidget(itemPanel);
    m_splitter->setStretchFactor(1, 1);
    // Until the user sets a width of their own, the group list shows both its columns whole.
    int groupWidth = s.userSettings.cenikSirkaSkupin;
    // Only while the stored width equals the default-constructed value is a width computed: the
    // visible column widths plus the vertical header hint, scroll bar, both frames and 2 pixels.
    // For example, columns of 60 and 180, a header hint of 14, a scroll bar of 16 and frames of 1
    // give 60+180+14+16+2+2 = 274; qMax never lets the result fall below the default.
    if (groupWidth == UserSettings{}.cenikSirkaSkupin) {
        const QHeaderView *header = m_groupView->horizontalHeader();
        int columns = 0;
        for (int i = 0; i < header->count(); ++i)
            if (!header->isSectionHidden(i))
                columns += header->sectionSize(i);
        groupWidth = qMax(groupWidth, columns + m_groupView->verticalHeader()->sizeHint().width()
                                          + style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 2 * m_groupView->frameWidth() + 2);
    }
    m_splitter->setSizes({groupWidth, 800});

    // Typing in a list searches it (the search filters run before this window's own filter).
    new GridSearch(m_itemView, [this](const QString &text) { setCurrentItemRow(m_itemModel->findPrefix(text)); }, kSearchHint);
    new GridSearch(m_groupView, [this](const QString &text) { setCurrentGroupRow(m_groupModel->findPrefix(text)); },
                   kSearchHint);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(commands);
    layout->addLayout(sheetRow);
    layout->addWidget(m_splitter, 1);

    // Each shortcut belongs to the whole window and runs either a member function or a lambda.
    const auto key = [this](const QKeySequence &k, auto slot) {
        connect(new QShortcut(k, this), &QShortcut::activated, this, slot);
    };
    key(QKeySequence(Qt::ALT | Qt::Key_P), &PriceListWindow::addItem);
    key(QKeySequence(Qt::ALT | Qt::Key_O), &PriceListWindow::edit);
    key(QKeySequence(Qt::ALT | Qt::Key_K), &PriceListWindow::copy);
    key(QKeySequence(Qt::ALT | Qt::Key_L), &PriceListWindow::chooseSheet);
    key(QKeySequence(Qt::ALT | Qt::Key_S), [this] { showGroups(!m_groupsShown); });
    key(QKeySequence(Qt::ALT | Qt::Key_T), &PriceListWindow::printList);
    key(QKeySequence(Qt::CTRL | Qt::Key_Q), [this] {
        // The binders are told only when the toggle took effect, so their columns follow the new
        // purchase-price setting.
        if (togglePurchasePrices(m_s)) {
            m_itemBinder->purchasePricesChanged();
            m_groupBinder->purchasePricesChanged();
        }
    });
    // toggleMark flips a mark, so the group loop touches only rows that are not yet marked,
    // leaving all of them marked.
    key(QKeySequence(Qt::CTRL | Qt::Key_Plus), [this] {
        if (m_focused == List::Items)
            m_itemModel->markAll();
        else
            for (int r = 0; r < m_groupModel->rowCount(); ++r)
                if (!m_groupModel->marks().contains(m_groupModel->idAt(r)))
                    m_groupModel->toggleMark(r);
    });
    key(QKeySequence(Qt::CTRL | Qt::Key_Minus), [this] {
        if (m_focused == List::Items)
            m_itemModel->clearMarks();
        else
            m_groupModel->clearMarks();
    });
    // Starting size; load() applies the stored geometry over it.
    resize(1000, 640);
}

PriceListWindow::~PriceListWindow() = default;

// Must succeed before exec(); without the open right it returns false and the window is not shown.
// The stored sheet may no longer exist, which buildTabs() corrects before the lists load, and the
// stamps are remembered only after loading so later changes are measured from this state.
bool PriceListWindow::load()
{
    if (!checkRight(m_s, Module::Cenik, Access::Open))
        return false;
    ProgressScope working(m_s.progress, QStringLiteral("Načítám seznam Ceníku\nprosím čekejte..."));
    m_positions = loadListPositions(m_s);
    m_filter = {};
    m_groupsShown = m_s.userSettings.cenikSkupinyViditelne;
    m_sheet = m_s.userSettings.cenikList;
    buildTabs();
    m_groupPanel->setVisible(m_groupsShown);
    loadLists();
    m_itemStamp.remember();
    m_groupStamp.remember();
    m_itemModel->clearMarks();
    m_groupModel->clearMarks();
    focusList(List::Items);
    m_itemView->setFocus();
    applyWindowGeometry(this, m_s.windowGeometry[size_t(AppWindow::PriceList)]);
    return true;
}

// Rereads the sheets and rebuilds the tabs under a signal blocker, so removing and adding tabs
// triggers nothing. The chosen sheet is written back to the user settings even when it was
// corrected; with no sheets at all m_sheet stays as it was and no tab is current.
void PriceListWindow::buildTabs()
{
    m_sheets = loadSheets(m_s.company);
    const QSignalBlocker block(m_tabs);
    while (m_tabs->count())
        m_tabs->removeTab(0);
    int current = -1;
    for (int i = 0; i < m_sheets.size(); ++i) {
        m_tabs->addTab(m_sheets[i].Nazev);
        if (m_sheets[i].ID == m_sheet)
            current = i;
    }
    // A remembered sheet that is gone: the last sheet.
    if (current < 0 && !m_sheets.isEmpty()) {
        current = int(m_sheets.size()) - 1;
        m_sheet = m_sheets[current].ID;
    }
    m_s.userSettings.cenikList = int(m_sheet);
    if (current >= 0)
        m_tabs->setCurrentIndex(current);
}

// m_loading keeps groupChanged() from reloading items while the group model is refilled and its
// current row set. m_group is reset to 0, so with groups hidden the items of the whole sheet load;
// with groups shown the remembered group is chosen, or the first row when it is gone. Item marks
// are cleared because the item list is replaced; group marks are left as they are.
void PriceListWindow::loadLists()
{
    m_loading = true;
    m_itemModel->clearMarks();
    m_group = 0;
    if (m_groupsShown) {
        m_groupModel->load(m_sheet, m_groupBinder->sortField());
        const int row = m_groupModel->rowOf(m_positions.sheets.value(m_sheet).group);
        setCurrentGroupRow(row < 0 ? 0 : row);
        m_group = currentGroupId();
    }
    loadItems();
    m_loading = false;
    updateButtons();
}

// The previous m_loading is restored rather than cleared, so a call from loadLists() keeps it set
// until that method ends. With groups shown the item remembered for the group is sought, otherwise
// the one remembered for the sheet; positionItem() falls back to the first row.
void PriceListWindow::loadItems()
{
    const bool wasLoading = m_loading;
    m_loading = true;
    m_itemModel->load({m_sheet, m_group, filterCondition(m_filter)}, m_itemBinder->sortField());
    positionItem(m_groupsShown ? m_positions.groups.value(m_group) : m_positions.sheets.value(m_sheet).item);
    m_loading = wasLoading;
    updateButtons();
}

void PriceListWindow::recordPositions()
{
    if (!m_sheet)
        return;
    const qint64 item = m_pendingItem ? m_pendingItem : currentItemId();
    ListPositions::SheetPosition &sheet = m_positions.sheets[m_sheet];
    sheet.item = item;
    const QModelIndex current = m_itemView->currentIndex();
    const qint64 group = m_groupsShown ? m_group : (current.isValid() ? current.data(GroupIdRole).toLongLong() : sheet.group);
    sheet.group = group;
    if (group)
        m_positions.groups[group] = item;
}

// 0 means no current row; IDs of 0 stand for "none" throughout the window.
qint64 PriceListWindow::currentItemId() const
{
    const QModelIndex i = m_itemView->currentIndex();
    return i.isValid() ? m_itemModel->idAt(i.row()) : 0;
}

qint64 PriceListWindow::currentGroupId() const
{
    const QModelIndex i = m_groupView->currentIndex();
    return i.isValid() ? m_groupModel->idAt(i.row()) : 0;
}

// Rows outside the list, including -1 from rowOf() or findPrefix(), are ignored. The index uses
// the column shown leftmost, which sortItems() makes the sorted one.
void PriceListWindow::setCurrentItemRow(int row)
{
    if (row < 0 || row >= m_itemModel->rowCount())
        return;
    const QModelIndex index = m_itemView->model()->index(row, m_itemView->horizontalHeader()->logicalIndex(0));
    m_positioning = true;
    m_itemView->setCurrentIndex(index);
    m_itemView->scrollTo(index, QAbstractItemView::PositionAtCenter);
    m_positioning = false;
}

// An item not in the list (rowOf gives -1) puts the cursor on the first row.
void PriceListWindow::positionItem(qint64 id)
{
    // Before a long list's IDs are in, its row is counted along the index; should the list
    // change meanwhile, the row is placed again when they are in.
    const int row = m_itemModel->rowOf(id);
    setCurrentItemRow(row < 0 ? 0 : row);
    if (!m_itemModel->isComplete())
        m_pendingItem = id;
}

// Same as setCurrentItemRow() but without m_positioning, as the group list has no pending
// position.
void PriceListWindow::setCurrentGroupRow(int row)
{
    if (row < 0 || row >= m_groupModel->rowCount())
        return;
    const QModelIndex index = m_groupView->model()->index(row, m_groupView->horizontalHeader()->logicalIndex(0));
    m_groupView->setCurrentIndex(index);
    m_groupView->scrollTo(index);
}

// Selecting the group already shown does nothing; otherwise the positions of the group being left
// are recorded before m_group changes.
void PriceListWindow::groupChanged()
{
    if (m_loading)
        return;
    const qint64 group = currentGroupId();
    if (group == m_group)
        return;
    recordPositions();
    m_group = group;
    loadItems();
}

// Positions of the sheet being left are recorded before the switch; buildTabs() then rereads the
// sheets and selects the new tab.
void PriceListWindow::setSheet(qint64 sheet)
{
    if (sheet == m_sheet)
        return;
    recordPositions();
    m_sheet = sheet;
    buildTabs();
    loadLists();
}

// Recording first means that, when groups are turned on, the group of the current item becomes
// current. Hiding groups moves focus to items, since the hidden list cannot hold it.
void PriceListWindow::showGroups(bool shown)
{
    recordPositions();
    m_groupsShown = shown;
    m_s.userSettings.cenikSkupinyViditelne = shown;
    m_groupPanel->setVisible(shown);
    if (!shown)
        focusList(List::Items);
    loadLists();
}

// A filter counts as active when filterCondition() yields a non-empty condition; the button then
// reads "Filtr !" in bold. Marks are cleared because the filtered list differs, and positions are
// recorded so the current item is kept when it passes the new filter.
void PriceListWindow::setFilter(const ItemFilter &filter)
{
    m_itemModel->clearMarks();
    m_filter = filter;
    const bool active = !filterCondition(filter).isEmpty();
    m_filterButton->setText(active ? QStringLiteral("Filtr !") : QStringLiteral("Filtr"));
    QFont font = m_filterButton->font();
    font.setBold(active);
    m_filterButton->setFont(font);
    recordPositions();
    loadItems();
}

void PriceListWindow::editFilter()
{
    if (const std::optional<ItemFilter> f = editItemFilter(m_s, m_filter, this))
        setFilter(*f);
}

void PriceListWindow::refresh()
{
    m_itemModel->clearMarks();
    m_groupModel->clearMarks();
    recordPositions();
    loadLists();
    m_itemStamp.remember();
    m_groupStamp.remember();
}

// Snapshot of the positions before a bulk run, which endBulkRun() restores.
void PriceListWindow::beginBulkRun()
{
    recordPositions();
    m_positionsBeforeRun = m_positions;
}

// Moving the group row during a run goes through groupChanged(), which records positions and loads
// that group's items; that is why endBulkRun() goes back to the snapshot.
void PriceListWindow::showRunGroup(qint64 group)
{
    if (!m_groupsShown)
        return;
    setCurrentGroupRow(m_groupModel->rowOf(group));
    // Shown at once: the run keeps this thread busy until its next progress report.
    m_groupView->repaint();
    m_itemView->repaint();
}

void PriceListWindow::endBulkRun(bool ran)
{
    std::optional<ListPositions> before;
    // Swapping empties the stored snapshot whatever happens, so a later endBulkRun() without
    // beginBulkRun() falls back to recordPositions().
    before.swap(m_positionsBeforeRun);
    // A run that did nothing leaves the lists untouched.
    if (!ran)
        return;
    // As refresh(), but back at the positions from before the run rather than its last group.
    m_itemModel->clearMarks();
    m_groupModel->clearMarks();
    if (before)
        m_positions = *before;
    else
        recordPositions();
    loadLists();
    m_itemStamp.remember();
    m_groupStamp.remember();
}

// Both stamps are checked; a change in either reloads both lists at the recorded positions and
// returns true. The stamps are not remembered again here.
bool PriceListWindow::stampsChanged()
{
    const bool items = m_itemStamp.changed();
    const bool groups = m_groupStamp.changed();
    if (!items && !groups)
        return false;
    recordPositions();
    loadLists();
    return true;
}

void PriceListWindow::focusList(List list)
{
    m_focused = list;
    m_groupTitle->setStyleSheet(list == List::Groups ? kFocusedTitle : kOtherTitle);
    m_itemTitle->setStyleSheet(list == List::Items ? kFocusedTitle : kOtherTitle);
    updateButtons();
}

// Edit, copy, delete and move to group need rows in the focused list; picking needs focus in the
// item list and at least one item.
void PriceListWindow::updateButtons()
{
    const bool items = m_itemModel->rowCount() > 0;
    const bool any = m_focused == List::Items ? items : m_groupModel->rowCount() > 0;
    for (QPushButton *b : {m_edit, m_copy, m_delete})
        b->setEnabled(any);
    m_moveToGroup->setEnabled(any);
    m_pickButton->setEnabled(m_focused == List::Items && items);
    m_groupsButton->setToolTip(m_groupsShown ? QStringLiteral("Vypne zobrazení skupin")
                                             : QStringLiteral("Zapne zobrazení skupin"));
}

void PriceListWindow::addItem()
{
    // An ID of 0 means the card was cancelled.
    const qint64 id = openItemCard(m_s, ItemCardMode::New, 0, placeFor(m_s.company, m_sheet, m_group), this);
    if (!id)
        return;
    recordPositions();
    loadItems();
    const int row = m_itemModel->rowOf(id);
    // With a filter active the new item may simply be filtered out, so the error is shown only
    // without one; a row of -1 is then ignored by setCurrentItemRow().
    if (row < 0 && filterCondition(m_filter).isEmpty())
        m_s.prompter.error(QStringLiteral("Chyba: nelze nalézt nově vložený záznam v \"Zasoby\"!"));
    setCurrentItemRow(row);
    m_itemView->setFocus();
}

// Groups can only be added while the group list is shown. The new group is stored as the sheet's
// group after recordPositions() and before loadLists(), so it becomes current; if it is not, the
// error is shown.
void PriceListWindow::addGroup()
{
    if (!m_groupsShown) {
        m_s.prompter.information(QStringLiteral("Chcete-li přidat skupinu, zapněte nejprve zobrazení skupin (malé tlačítko "
                                                "\"S\" v levém horním rohu)."));
        return;
    }
    m_groupModel->clearMarks();
    const qint64 id = editGroup(m_s, GroupCardMode::New, 0, m_sheet, this);
    if (!id)
        return;
    recordPositions();
    m_positions.sheets[m_sheet].group = id;
    loadLists();
    if (currentGroupId() != id)
        m_s.prompter.error(kNewRowMissingText);
}

// The sheet dialog can change sheets even when it returns none, so tabs and lists are rebuilt on
// any change before switching to a returned sheet.
void PriceListWindow::addSheet()
{
    bool changed = false;
    const std::optional<qint64> sheet = ::chooseSheet(m_s, SheetList::Mode::New, m_sheet, this, &changed);
    if (changed) {
        recordPositions();
        buildTabs();
        loadLists();
    }
    if (sheet)
        setSheet(*sheet);
}

void PriceListWindow::chooseSheet()
{
    bool changed = false;
    const std::optional<qint64> sheet = ::chooseSheet(m_s, SheetList::Mode::Manage, m_sheet, this, &changed);
    if (changed) {
        recordPositions();
        buildTabs();
        loadLists();
    }
    if (sheet)
        setSheet(*sheet);
}

// Before a card opens, stampsChanged() rereads the lists if the data changed meanwhile; the group
// ID is read again afterwards because a reload can move the current row. The item card opens with
// the filter switched off by withoutFilter().
void PriceListWindow::edit()
{
    if (m_focused == List::Groups) {
        if (!m_groupsShown || !currentGroupId())
            return;
        m_groupModel->clearMarks();
        stampsChanged();
        const qint64 id = currentGroupId();
        if (id && editGroup(m_s, GroupCardMode::Edit, id, m_sheet, this)) {
            m_positions.sheets[m_sheet].group = id;
            recordPositions();
            loadLists();
        }
        return;
    }
    const qint64 id = currentItemId();
    if (!id)
        return;
    stampsChanged();
    const bool filtered = !filterCondition(m_filter).isEmpty();
    const qint64 saved = withoutFilter([&] { return openItemCard(m_s, ItemCardMode::Edit, id, {}, this); });
    // Saved, or gone meanwhile: the list is read anew and placed on the item (or its neighbour);
    // putting the filter back has done that already.
    if (!filtered && (saved || !loadPriceItem(m_s.company, id))) {
        recordPositions();
        loadItems();
    }
    m_itemView->setFocus();
}

// Turns an active filter off for the duration of the card and puts it back afterwards; both
// setFilter() calls reload the items and keep the current item. Without an active filter the card
// just runs.
qint64 PriceListWindow::withoutFilter(const std::function<qint64()> &card)
{
    const ItemFilter kept = m_filter;
    const bool filtered = !filterCondition(kept).isEmpty();
    if (filtered) {
        ItemFilter off = kept;
        off.active = false;
        setFilter(off);  // stays on the current item
    }
    const qint64 result = card();
    if (filtered)
        setFilter(kept);
    return result;
}

// For groups the new group is stored after recordPositions(), so it is not overwritten and becomes
// current after loadLists(). A copied item goes to the shown group or the sheet's basic group, and
// becomes current if the list contains it.
void PriceListWindow::copy()
{
    if (m_focused == List::Groups) {
        const qint64 source = currentGroupId();
        if (!m_groupsShown || !source)
            return;
        m_groupModel->clearMarks();
        stampsChanged();
        if (const qint64 id = editGroup(m_s, GroupCardMode::Copy, source, m_sheet, this)) {
            recordPositions();
            m_positions.sheets[m_sheet].group = id;
            loadLists();
        }
        return;
    }
    const qint64 source = currentItemId();
    if (!source)
        return;
    stampsChanged();
    const qint64 id = withoutFilter(
        [&] { return openItemCard(m_s, ItemCardMode::Copy, source, placeFor(m_s.company, m_sheet, m_group), this); });
    if (id) {
        recordPositions();
        loadItems();
        setCurrentItemRow(m_itemModel->rowOf(id));
    }
}

// The neighbour to land on is taken before deletion: the row below, or, when idAt gives 0 for it,
// the row above. It is stored as the position only when the deletion succeeded; otherwise the
// recorded current item stays.
void PriceListWindow::deleteCurrent()
{
    if (m_focused == List::Groups) {
        const qint64 id = currentGroupId();
        if (!m_groupsShown || !id)
            return;
        const int row = m_groupView->currentIndex().row();
        const qint64 next = m_groupModel->idAt(row + 1) ? m_groupModel->idAt(row + 1) : m_groupModel->idAt(row - 1);
        m_itemModel->clearMarks();
        m_groupModel->clearMarks();
        recordPositions();
        if (deleteGroup(m_s, id))
            m_positions.sheets[m_sheet].group = next;
        loadLists();
        return;
    }
    // Marked items are deleted all together when there are any, otherwise only the current item;
    // the third argument tells deleteItems which case it is.
    const QList<qint64> marked = m_itemModel->markedInListOrder();
    const qint64 id = currentItemId();
    if (marked.isEmpty() && !id)
        return;
    const int row = m_itemView->currentIndex().row();
    const qint64 next = m_itemModel->idAt(row + 1) ? m_itemModel->idAt(row + 1) : m_itemModel->idAt(row - 1);
    const bool deleted = deleteItems(m_s, marked.isEmpty() ? QList<qint64>{id} : marked, !marked.isEmpty());
    if (deleted && !marked.isEmpty())
        m_itemModel->clearMarks();
    recordPositions();
    // After a single deletion the neighbour becomes the remembered item for both sheet and group;
    // after a marked deletion the recorded position is kept.
    if (deleted && marked.isEmpty()) {
        m_positions.sheets[m_sheet].item = next;
        m_positions.groups[m_group] = next;
    }
    loadItems();
}

// Needs the edit right and marks of exactly one kind; group marks count only while groups are
// shown, and groups can only be moved or copied to a sheet. The marked kind and the target pick
// the MoveDialog mode; after a completed move all marks are cleared and both lists reread.
void PriceListWindow::moveMarked(bool toSheet, bool copy)
{
    if (!checkRight(m_s, Module::Cenik, Access::Edit))
        return;
    const QList<qint64> items = m_itemModel->markedInListOrder();
    const QList<qint64> groups = m_groupsShown ? m_groupModel->markedInListOrder() : QList<qint64>{};
    if (items.isEmpty() && groups.isEmpty()) {
        m_s.prompter.information(QStringLiteral("Musíte nejprve označit položky nebo skupiny, se kterými chcete pracovat."));
        return;
    }
    if (!items.isEmpty() && !groups.isEmpty()) {
        m_s.prompter.information(QStringLiteral("Jsou označené položky i skupiny - musíte označit jen položky nebo jen skupiny."));
        return;
    }
    if (!toSheet && !groups.isEmpty()) {
        m_s.prompter.information(QStringLiteral("Tuto operaci nelze provádět se skupinou."));
        return;
    }
    const MoveDialog::Mode mode = !groups.isEmpty() ? MoveDialog::Mode::GroupsToSheet
                                  : toSheet         ? MoveDialog::Mode::ItemsToSheet
                                                    : MoveDialog::Mode::ItemsToGroup;
    if (!runMoveDialog(m_s, mode, copy, m_sheet, groups.isEmpty() ? items : groups, this))
        return;
    m_itemModel->clearMarks();
    m_groupModel->clearMarks();
    recordPositions();
    loadLists();
}

pricelist::PrintContext PriceListWindow::printContext()
{
    pricelist::PrintContext c;
    c.currentSheet = m_sheet;
    c.groupsShown = m_groupsShown;
    c.groupSort = m_groupBinder->sortField();
    c.itemSort = m_itemModel->sortField();
    c.filter = m_filter;
    c.markedItems = m_itemModel->markedInListOrder();
    // Marked items are what the list's commands act on; the dialog offers them ticked.
    c.onlyMarked = !c.markedItems.isEmpty();
    return c;
}

void PriceListWindow::printList()
{
    // Without a current sheet there is nothing to print.
    if (!m_sheet)
        return;
    printPriceList(m_s, printContext(), this);
}

// The item to keep is taken before the resort (the pending one if the list is still loading) and
// sought again afterwards. The sorted column is moved to the left edge; a field that is not a
// column (index -1) moves nothing.
void PriceListWindow::sortItems(const QString &field)
{
    const qint64 id = m_pendingItem ? m_pendingItem : currentItemId();
    m_itemModel->setSortField(field);
    // The sorted column goes first.
    QHeaderView *header = m_itemView->horizontalHeader();
    const int column = int(ItemListModel::fields().indexOf(field));
    if (column >= 0 && header->visualIndex(column) != 0)
        header->moveSection(header->visualIndex(column), 0);
    positionItem(id);
}

// m_loading keeps the reordering from triggering groupChanged() and reloading items. A sort on
// "Kod" puts column 1 first, any other field column 0; the previous group stays current, or the
// first row when it is gone.
void PriceListWindow::sortGroups(const QString &field)
{
    const qint64 id = currentGroupId();
    m_loading = true;
    m_groupModel->setSortField(field);
    QHeaderView *header = m_groupView->horizontalHeader();
    const int column = field.compare(QLatin1String("Kod"), Qt::CaseInsensitive) == 0 ? 1 : 0;
    if (header->visualIndex(column) != 0)
        header->moveSection(header->visualIndex(column), 0);
    setCurrentGroupRow(qMax(0, m_groupModel->rowOf(id)));
    m_loading = false;
}

// Works only in Pick mode with a non-empty list. With marks the last marked item in list order
// becomes current, and all marked items are returned; without marks the current item alone is. An
// item flagged by ChybaRole is refused with a warning and the dialog stays open.
void PriceListWindow::pick()
{
    if (m_mode != Mode::Pick || !m_itemModel->rowCount())
        return;
    const QList<qint64> marked = m_itemModel->markedInListOrder();
    // With marks the last marked item in the list's order becomes current.
    if (!marked.isEmpty())
        setCurrentItemRow(m_itemModel->rowOf(marked.last()));
    const QModelIndex current = m_itemView->currentIndex();
    if (!current.isValid())
        return;
    if (m_itemModel->data(m_itemModel->index(current.row(), 0), ChybaRole).toBool()) {
        m_s.prompter.warning(kItemNeedsRecalculationText);
        return;
    }
    m_picked = marked.isEmpty() ? QList<qint64>{currentItemId()} : marked;
    m_pickedMarked = !marked.isEmpty();
    accept();
}

// Enter picks in the item list in Pick mode and edits in Manage mode; in Pick mode Enter in the
// group list does nothing, yet the key is consumed in every case. Insert toggles the current row's
// mark and moves one row down; on the last row the move is ignored.
bool PriceListWindow::eventFilter(QObject *watched, QEvent *event)
{
    auto *view = qobject_cast<QTableView *>(watched);
    if (view && event->type() == QEvent::FocusIn) {
        focusList(view == m_groupView ? List::Groups : List::Items);
    } else if (view && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (view == m_itemView && m_mode == Mode::Pick)
                pick();
            else if (m_mode == Mode::Manage)
                edit();
            return true;
        }
        if (key->key() == Qt::Key_Insert) {
            const int row = view->currentIndex().row();
            if (view == m_itemView)
                m_itemModel->toggleMark(row);
            else
                m_groupModel->toggleMark(row);
            if (view == m_itemView)
                setCurrentItemRow(row + 1);
            else
                setCurrentGroupRow(row + 1);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Runs however the dialog ends. The group width is stored only while groups are shown and their
// panel has a width above 0, so a collapsed or hidden panel does not overwrite it.
void PriceListWindow::done(int result)
{
    recordPositions();
    storeListPositions(m_s, m_positions);
    m_s.userSettings.cenikSkupinyViditelne = m_groupsShown;
    if (m_groupsShown && m_splitter->sizes().value(0) > 0)
        m_s.userSettings.cenikSirkaSkupin = m_splitter->sizes().value(0);
    m_itemBinder->save();
    m_groupBinder->save();
    m_s.windowGeometry[size_t(AppWindow::PriceList)] = windowGeometryOf(this);
    QDialog::done(result);
}

// Manage mode, modal; a failed load() (no open right) shows nothing.
void openPriceList(Session &s, QWidget *parent)
{
    PriceListWindow window(s, PriceListWindow::Mode::Manage, parent);
    if (window.load())
        window.exec();
}

PriceListPicker::PriceListPicker(Session &s) : m_s(s) {}

PriceListPicker::~PriceListPicker() = default;

// One window serves every pick, so sheet, filter, positions and sort carry over; it is loaded only
// the first time, and a failed load leaves no window, so the next call tries again. After a pick
// the marks are cleared, so they do not carry into the next one.
std::optional<QList<qint64>> PriceListPicker::pick(QWidget *parent)
{
    if (!m_window) {
        auto window = std::make_unique<PriceListWindow>(m_s, PriceListWindow::Mode::Pick, parent);
        if (!window->load())
            return std::nullopt;
        m_window = std::move(window);
    }
    if (m_window->exec() != QDialog::Accepted)
        return std::nullopt;
    m_window->itemModel()->clearMarks();
    return m_window->picked();
}

bool PriceListPicker::lastPickMarked() const { return m_window && m_window->pickedMarked(); }

bool PriceListPicker::hasMarks() const { return m_window && !m_window->itemModel()->marks().isEmpty(); }

// Takes the marked items without showing the window. The result is set to Rejected first, so only
// an accept by this pick() counts and not one left from an earlier exec(); pick() can refuse an
// item needing recalculation, which gives nullopt.
std::optional<QList<qint64>> PriceListPicker::takeMarked()
{
    if (!hasMarks())
        return std::nullopt;
    m_window->setResult(QDialog::Rejected);
    m_window->pick();
    if (m_window->result() != QDialog::Accepted)
        return std::nullopt;
    m_window->itemModel()->clearMarks();
    return m_window->picked();
}

// A one-off picker whose window lives only for this call.
std::optional<QList<qint64>> pickPriceListItems(Session &s, QWidget *parent)
{
    PriceListPicker picker(s);
    return picker.pick(parent);
}
