/*
 * Provides the items area of an offer card: a grid over OfferItemsModel through the layout binder,
 * with frozen marker columns, an empty-state page, a marked-items bar and a type-ahead search box.
 * Commands are QActions kept per Command and handed out by action() so a host can place them.
 * Adding, editing and copying open an OfferItemCard or TextItemDialog, write the result back with
 * putItem, and written() then refreshes the grid and emits changed(). Marking changes items but
 * emits nothing. refresh() reloads the model and restores the current row; updateState() then
 * syncs the page, the enabled commands, the marked label and the footer sums.
 */
#include "offers/ui/OfferItemsView.h"

#include "core/Prompter.h"
#include "core/Session.h"
#include "core/layouts/ui/GridFooter.h"
#include "core/layouts/ui/GridLayoutBinder.h"
#include "core/ui/FrozenColumns.h"
#include "offers/ItemList.h"
#include "offers/OfferTotals.h"
#include "offers/PriceListSource.h"
#include "offers/ui/NumberEdit.h"
#include "offers/ui/OfferItemsModel.h"
#include "offers/ui/TextItemDialog.h"

#include <QAbstractProxyModel>
#include <QAction>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTableView>
#include <QVBoxLayout>

using namespace offers;

namespace {
// Asked before sorting an offer that has headings; answering no cancels the sort.
const QString kSortQuestion = QStringLiteral(
    "Doklad obsahuje tzv. nadpisové položky, novým setříděním sloupce pravděpodobně dojde ke ztátě pozic "
    "pořadí těchto položek. Opravdu chcete položky setřídit podle zvoleného sloupce?");
const QString kEmptyText = QStringLiteral(
    "Doklad zatím neobsahuje žádnou položku - klepněte na tlačítko [Přidat položku], nebo [Přidat položku z "
    "ceníku] na spodní liště.");
} // namespace

OfferItemsView::OfferItemsView(Session &s, Offer &offer, QWidget *parent)
    : QWidget(parent), m_s(s), m_offer(offer), m_model(new OfferItemsModel(offer.items, this))
{
    m_stack = new QStackedWidget(this);
    auto *gridPage = new QWidget(m_stack);
    m_grid = new QTableView(gridPage);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->hide();
    m_grid->verticalHeader()->setDefaultSectionSize(m_grid->fontMetrics().height() + 6);
    m_grid->setWordWrap(false);
    m_grid->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // The binder lays out the columns and the footer and reports sort requests; indexes for m_grid
    // are built from m_binder->model(), not from m_model.
    m_binder = std::make_unique<GridLayoutBinder>(s, m_grid, Grid::OfferItems, m_model);
    // The markers and the description stay when the grid is scrolled to the right (the
    // description only while it stands right after the markers).
    m_frozen = new FrozenColumns(m_grid, [this] {
        // Example: with 3 fixed marker columns, logicalIndex(3) is whatever column now stands
        // fourth; if that is Popis, 4 columns are frozen, otherwise 3.
        const int fixed = int(gridCatalogue(Grid::OfferItems).fixed.size());
        const int next = m_grid->horizontalHeader()->logicalIndex(fixed);
        return fixed + (next >= 0 && m_binder->fieldOf(next) == QLatin1String("Popis") ? 1 : 0);
    });
    auto *gridLayout = new QVBoxLayout(gridPage);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    gridLayout->setSpacing(0);
    gridLayout->addWidget(m_grid);
    gridLayout->addWidget(m_binder->footer());
    m_stack->addWidget(gridPage);
    auto *empty = new QLabel(kEmptyText, m_stack);
    empty->setAlignment(Qt::AlignCenter);
    empty->setWordWrap(true);
    m_stack->addWidget(empty);

    m_sumMarked = new QCheckBox(QStringLiteral("součet ozn."), this);
    m_sumMarked->setToolTip(QStringLiteral("Součtovat označené položky"));
    // The box starts from the user setting, and toggling it writes the setting back.
    m_sumMarked->setChecked(s.userSettings.soucetOznRozpis);
    m_marked = new QLabel(this);
    m_marked->setStyleSheet(QStringLiteral("color: white; background-color: gray;"));
    m_search = new QLineEdit(this);
    m_search->setToolTip(QStringLiteral("vyhledávací políčko zavřete klávesou Tab"));
    m_search->setPlaceholderText(m_search->toolTip());
    m_search->setMaximumWidth(260);
    // Stays hidden until a printable key typed in the grid opens it.
    m_search->hide();
    auto *bar = new QHBoxLayout;
    bar->addWidget(m_sumMarked);
    bar->addWidget(m_marked);
    bar->addStretch();
    bar->addWidget(m_search);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_stack, 1);
    layout->addLayout(bar);

    // Commands. Keys of the items area work anywhere on the card; editing keys only in the grid.
    const auto command = [this](Command c, const QString &text, const QList<QKeySequence> &keys, bool cardWide,
                                const std::function<void()> &run) {
        auto *a = new QAction(text, this);
        a->setShortcuts(keys);
        a->setShortcutContext(cardWide ? Qt::WindowShortcut : Qt::WidgetWithChildrenShortcut);
        a->setShortcutVisibleInContextMenu(false);
        addAction(a);
        connect(a, &QAction::triggered, this, run);
        m_actions[c] = a;
    };
    command(Command::Add, QStringLiteral("Přidat položku"), {Qt::ALT | Qt::Key_P, Qt::Key_F2}, true,
            [this] { addItem(); });
    // This only emits a signal; the host picks the row and then calls addPriceListItem().
    command(Command::AddFromPriceList, QStringLiteral("Přidat položku z ceníku"), {Qt::ALT | Qt::Key_C, Qt::Key_F4},
            true, [this] { emit priceListPickRequested(); });
    command(Command::Edit, QStringLiteral("Opravit položku"), {Qt::ALT | Qt::Key_O}, true, [this] { editItem(); });
    command(Command::Delete, QStringLiteral("Vyjmout položku"), {Qt::ALT | Qt::Key_V, Qt::CTRL | Qt::Key_Delete},
            true, [this] { deleteItem(); });
    command(Command::AddHeading, QStringLiteral("Přidat nadpis"), {Qt::ALT | Qt::Key_N, Qt::Key_F9}, true,
            [this] { addTextItem(true); });
    command(Command::AddText, QStringLiteral("Přidat text"), {Qt::ALT | Qt::Key_T, Qt::Key_F12}, true,
            [this] { addTextItem(false); });
    command(Command::Copy, QStringLiteral("Kopírovat"), {Qt::ALT | Qt::Key_K, Qt::Key_F8}, true,
            [this] { copyItem(); });
    command(Command::MoveUp, QStringLiteral("Změna pořadí - nahoru"), {Qt::CTRL | Qt::Key_Up}, false,
            [this] { moveItem(true); });
    command(Command::MoveDown, QStringLiteral("Změna pořadí - dolů"), {Qt::CTRL | Qt::Key_Down}, false,
            [this] { moveItem(false); });
    command(Command::MarkAll, QStringLiteral("Označit vše (Ctrl+plus)"), {Qt::CTRL | Qt::Key_Plus}, false,
            [this] { setMarks(true); });
    command(Command::UnmarkAll, QStringLiteral("Zrušit označení (Ctrl+mínus)"), {Qt::CTRL | Qt::Key_Minus}, false,
            [this] { setMarks(false); });
    // The lock commands have no keys; Lock and Unlock are reached through the context menu.
    command(Command::Lock, QStringLiteral("Nastavit zámek"), {}, false, [this] { lock(true, false); });
    command(Command::Unlock, QStringLiteral("Zrušit zámek"), {}, false, [this] { lock(false, false); });
    command(Command::LockAll, QStringLiteral("Nastavit zámek na položkách"), {}, false, [this] { lock(true, true); });
    command(Command::UnlockAll, QStringLiteral("Zrušit zámek na položkách"), {}, false,
            [this] { lock(false, true); });

    // The frozen view overlays the left columns, so it needs the same context menu and
    // double-click as the main grid.
    for (QTableView *view : {m_grid, m_frozen->frozenView()}) {
        view->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(view, &QWidget::customContextMenuRequested, this, [this, view](const QPoint &pos) {
            QMenu menu(this);
            menu.addAction(action(Command::MarkAll));
            menu.addAction(action(Command::UnmarkAll));
            menu.addSeparator();
            menu.addAction(action(Command::Lock));
            menu.addAction(action(Command::Unlock));
            menu.exec(view->viewport()->mapToGlobal(pos));
        });
        connect(view, &QAbstractItemView::doubleClicked, this, [this] { editItem(); });
    }
    connect(m_binder.get(), &GridLayoutBinder::sortRequested, this, &OfferItemsView::sortBy);
    connect(m_sumMarked, &QCheckBox::toggled, this, [this](bool on) {
        m_s.userSettings.soucetOznRozpis = on;
        updateState();
    });
    connect(m_search, &QLineEdit::textEdited, this, &OfferItemsView::search);
    // Keys are filtered on the grid, Ctrl+clicks on both viewports, and keys and focus loss on the
    // search box.
    m_grid->installEventFilter(this);
    m_grid->viewport()->installEventFilter(this);
    m_frozen->frozenView()->viewport()->installEventFilter(this);
    m_search->installEventFilter(this);
    // Starts on the first item if there is one and picks the grid or the empty-state page.
    refresh(0);
}

OfferItemsView::~OfferItemsView() = default;

QAction *OfferItemsView::action(Command command) const { return m_actions.at(command); }

GridFooter *OfferItemsView::footer() const { return m_binder->footer(); }

int OfferItemsView::currentIndex() const
{
    const int row = m_grid->currentIndex().row();
    // Gives -1 when the grid has no current row or the row is past the end of the list.
    return row >= 0 && row < m_offer.items.size() ? row : -1;
}

void OfferItemsView::setCurrentIndex(int index)
{
    if (index < 0 || index >= m_offer.items.size())
        return;
    // The current column is kept, or column 0 when there is none.
    const int column = qMax(0, m_grid->currentIndex().column());
    m_grid->setCurrentIndex(m_binder->model()->index(index, column));
}

void OfferItemsView::itemsChanged() { refresh(currentIndex()); }

void OfferItemsView::purchasePricesChanged()
{
    m_binder->purchasePricesChanged();
    updateState();
}

void OfferItemsView::refresh(int current)
{
    // Read before reload(), because the model reset clears the current index.
    const int column = m_grid->currentIndex().column();
    m_model->reload();
    if (!m_offer.items.isEmpty()) {
        // Example: deleting the last of 5 items calls refresh(4); with 4 items left, the row is
        // clamped to 3.
        current = qBound(0, current, int(m_offer.items.size()) - 1);
        const QModelIndex index = m_binder->model()->index(current, column < 0 ? m_model->columnOf("Popis") : column);
        // Only the rows scroll to the current item; the columns stay where the user left them.
        const int left = m_grid->horizontalScrollBar()->value();
        m_grid->setCurrentIndex(index);
        m_grid->scrollTo(index);
        m_grid->horizontalScrollBar()->setValue(left);
    }
    updateState();
}

void OfferItemsView::updateState()
{
    const bool any = !m_offer.items.isEmpty();
    // Page 0 is the grid and page 1 the empty-state label.
    m_stack->setCurrentIndex(any ? 0 : 1);
    // Only commands that need an existing item are disabled; Add, AddFromPriceList and the text
    // commands stay enabled.
    for (Command c : {Command::Edit, Command::Delete, Command::Copy, Command::MoveUp, Command::MoveDown})
        action(c)->setEnabled(any);
    const int marked = markedCount(m_offer.items);
    m_marked->setText(QStringLiteral(" Označeno %1 z %2 ").arg(marked).arg(m_offer.items.size()));
    m_marked->setVisible(marked > 0);
    GridFooter *footer = m_binder->footer();
    // The footer shows only while the sum box is checked, but its sums are filled in either way.
    footer->setVisible(m_sumMarked->isChecked());
    const MarkedSums sums = markedSums(m_offer.items);
    const auto text = [](double v) { return numberText(v, 2, 2) + QLatin1Char(' '); };
    footer->setText(QStringLiteral("NakCenaPol"), text(sums.NakCenaPol));
    footer->setText(QStringLiteral("PCBDPHPOL"), text(sums.PCBDPHPOL));
    footer->setText(QStringLiteral("PCSDPHPOL"), text(sums.PCSDPHPOL));
    footer->setText(QStringLiteral("ZiskPol"), text(sums.ZiskPol));
}

// Returns true only when the dialog is accepted. Ordinary items open the item card and headings or
// text items open the text dialog; index -1 marks a new item for putItem().
bool OfferItemsView::openItem(const OfferItem &item, int index, bool focusQuantity)
{
    QList<OfferItem> &items = m_offer.items;
    if (item.isOrdinary()) {
        OfferItemCard card(m_s, m_offer.header, item, focusQuantity, this);
        card.setIdentifierEditor(m_identifierEditor);
        const bool ok = card.exec() == QDialog::Accepted;
        if (!ok) {
            // The positions are renumbered whenever the card closes.
            renumber(items);
            refresh(currentIndex());
            return false;
        }
        // After an accepted card, the offer's rounding flag is reset from the current settings.
        m_offer.header.NabZaok = m_s.settings.zaokrouhlitCelkem;
        // putItem() returns the row the item ended up at, which becomes the current row.
        written(putItem(items, card.item(), index));
        return true;
    }
    TextItemDialog dialog(m_s.prompter, item, this);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    written(putItem(items, dialog.item(), index));
    return true;
}

void OfferItemsView::written(int index)
{
    refresh(index);
    emit changed();
}

void OfferItemsView::addItem()
{
    OfferItem item;
    // A new item starts with a quantity of 1, the offer's basic VAT rate and a position taken from
    // the current row.
    item.PocetMJ = 1;
    item.SazbaDPH = m_offer.header.SazDPHZakl;
    item.Poradi = newItemPosition(m_offer.items, currentIndex());
    openItem(item, -1);
}

bool OfferItemsView::addPriceListItem(qint64 priceListId, bool showCard)
{
    const std::optional<PriceListRow> row = readPriceListRow(m_s.company, priceListId);
    // An unknown price-list id adds nothing and returns false.
    if (!row)
        return false;
    OfferItem item = itemFromPriceList(*row);
    // The price is taken at the view's current price level, set by the host.
    priceAtLevel(item, *row, m_priceLevel);
    item.Poradi = newItemPosition(m_offer.items, currentIndex());
    // With the card, the focus goes to the quantity; without it, the item is inserted at once.
    if (showCard)
        return openItem(item, -1, true);
    written(putItem(m_offer.items, item, -1));
    return true;
}

void OfferItemsView::editItem()
{
    const int current = currentIndex();
    if (current >= 0)
        openItem(m_offer.items[current], current);
}

void OfferItemsView::copyItem()
{
    const int current = currentIndex();
    // The copy is opened as a new item, so cancelling the card leaves the list unchanged.
    if (current >= 0)
        openItem(copyOf(m_offer.items, current), -1);
}

void OfferItemsView::addTextItem(bool heading)
{
    OfferItem item;
    item.Nadpisova = heading;
    item.Textova = !heading;
    item.Poradi = newItemPosition(m_offer.items, currentIndex());
    openItem(item, -1);
}

void OfferItemsView::deleteItem()
{
    const int current = currentIndex();
    if (current < 0)
        return;
    // No question; the gap in the positions stays until the next renumbering.
    m_offer.items.removeAt(current);
    // refresh() clamps the row, so deleting the last item selects the new last one.
    written(current);
}

void OfferItemsView::moveItem(bool up)
{
    const int current = currentIndex();
    // The returned index equals the current one when nothing moved, for example at either end, and
    // then nothing is emitted.
    const int moved = offers::moveItem(m_offer.items, current, up);
    if (moved != current)
        written(moved);
}

void OfferItemsView::setMarks(bool marked)
{
    // Marks are not offer data for changed(), so only the grid and the bar are refreshed.
    markAll(m_offer.items, marked);
    refresh(currentIndex());
}

void OfferItemsView::toggleMark(int row)
{
    if (row < 0 || row >= m_offer.items.size())
        return;
    m_offer.items[row].marked = !m_offer.items[row].marked;
    // Repaints just this row instead of resetting the whole model.
    m_model->rowsChanged(row, row);
    updateState();
}

void OfferItemsView::lock(bool locked, bool allWhenNoneMarked)
{
    // The fallback is every row for the …All commands, otherwise the current row; markedOr()
    // chooses between it and the marked rows.
    QList<int> fallback;
    if (allWhenNoneMarked) {
        for (int i = 0; i < m_offer.items.size(); ++i)
            fallback << i;
    } else if (currentIndex() >= 0) {
        fallback << currentIndex();
    }
    setLocked(m_offer.items, markedOr(m_offer.items, fallback), locked);
    written(currentIndex());
}

void OfferItemsView::sortBy(const QString &field)
{
    if (m_offer.items.isEmpty())
        return;
    if (hasHeadings(m_offer.items) && !m_s.prompter.question(kSortQuestion))
        return;
    // sortItems() returns the new row of the item that was current, so the selection follows it.
    written(sortItems(m_offer.items, field, currentIndex()));
}

bool OfferItemsView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_grid && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // The keypad modifier is dropped so the keypad Enter counts the same as Return.
        const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && mods == Qt::NoModifier) {
            editItem();
            return true;
        }
        if (key->key() == Qt::Key_Insert && mods == Qt::NoModifier) {
            const int row = currentIndex();
            // Insert marks the row and steps down; on the last row setCurrentIndex() ignores the
            // out-of-range index and the row stays.
            toggleMark(row);
            setCurrentIndex(row + 1);
            return true;
        }
        if (key->key() == Qt::Key_Space && mods == Qt::ControlModifier) {
            toggleMark(currentIndex());
            return true;
        }
        const QString text = key->text();
        // A printable, non-space key without Ctrl or Alt opens the search with that character;
        // Shift is allowed.
        if (!m_offer.items.isEmpty() && !text.isEmpty() && text[0].isPrint() && !text[0].isSpace()
            && !(mods & (Qt::ControlModifier | Qt::AltModifier))) {
            startSearch(text);
            return true;
        }
    } else if ((watched == m_grid->viewport() || watched == m_frozen->frozenView()->viewport())
               && event->type() == QEvent::MouseButtonPress) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->modifiers() & Qt::ControlModifier) {
            // The watched object is a viewport, whose parent is the table view; a click below the
            // rows gives row -1, which toggleMark() ignores.
            const auto *view = static_cast<QTableView *>(static_cast<QWidget *>(watched)->parentWidget());
            toggleMark(view->indexAt(mouse->position().toPoint()).row());
            // Not consumed, so the click still moves the current cell as usual.
            return false;
        }
    } else if (watched == m_search && event->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent *>(event)->key();
        // These keys close the box and return the focus to the grid; consuming them stops Tab from
        // moving the focus on.
        if (k == Qt::Key_Tab || k == Qt::Key_Return || k == Qt::Key_Enter || k == Qt::Key_Escape) {
            endSearch();
            return true;
        }
    } else if (watched == m_search && event->type() == QEvent::FocusOut) {
        // Losing focus only hides the box; the event still goes on.
        m_search->hide();
    }
    return QWidget::eventFilter(watched, event);
}

void OfferItemsView::startSearch(const QString &text)
{
    // The search runs in the current column unless there is none or it is a marker column, in
    // which case Popis is used.
    m_searchColumn = m_grid->currentIndex().column();
    const QString field = m_model->field(m_searchColumn);
    if (m_searchColumn < 0 || field.startsWith(QLatin1String("Empty")))
        m_searchColumn = m_model->columnOf(QStringLiteral("Popis"));
    m_search->setText(text);
    m_search->show();
    m_search->setFocus();
    search(text);
}

void OfferItemsView::search(const QString &text)
{
    for (int row = 0; row < m_offer.items.size(); ++row) {
        // Each keystroke scans from the top and stops at the first row whose cell text starts with
        // the typed text, case-insensitively; with no match the current row stays.
        if (m_model->text(row, m_searchColumn).startsWith(text, Qt::CaseInsensitive)) {
            m_grid->setCurrentIndex(m_binder->model()->index(row, m_searchColumn));
            return;
        }
    }
}

void OfferItemsView::endSearch()
{
    m_search->hide();
    m_grid->setFocus();
}
