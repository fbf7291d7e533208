/*
 * Shows the offer list as a dialog: a table over OfferListModel whose columns, widths and sort are
 * kept by GridLayoutBinder, a button bar, a colour legend, marks and type-to-search. Every command
 * reloads the model through reload(), which applies the user's visible creators and the filter,
 * drops the filter when the query fails with it, and selects the offer to show again by its ID.
 * Button and menu commands run through runOnce(), so a command started while another runs is
 * ignored. Printing, XML export and statistics come from OfferListHooks and are disabled when
 * their hook is empty. On close the current offer, the grid layout and the window geometry are
 * written to the session.
 */
#include "offers/ui/OfferListWindow.h"

#include "core/ui/GridRows.h"
#include "core/ui/GridSearch.h"
#include "core/Progress.h"
#include "core/Prompter.h"
#include "core/Session.h"
#include "core/history/ui/HistoryViewer.h"
#include "core/DateFormat.h"
#include "core/layouts/ui/GridLayoutBinder.h"
#include "core/settings/ui/WindowGeometry.h"
#include "core/users/Users.h"
#include "offers/OfferTotals.h"
#include "offers/ui/OfferCard.h"
#include "offers/ui/OfferFilterDialog.h"
#include "offers/ui/OfferListModel.h"
#include "offers/ui/OfferSumDialog.h"

#include <QAbstractProxyModel>
#include <QCheckBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QTableView>
#include <QVBoxLayout>

using namespace offers;

OfferListWindow::OfferListWindow(Session &s, const OfferListHooks &hooks, QWidget *parent)
    : QDialog(parent), m_s(s), m_hooks(hooks), m_model(new OfferListModel(s.company, this)), m_view(new QTableView(this))
{
    setWindowTitle(QStringLiteral("Seznam nabídek"));
    // The dialog gets minimise and maximise buttons in addition to its own flags.
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Only one row is selected at a time; marks are kept apart from the selection, in the model.
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setWordWrap(false);
    m_view->setItemDelegate(new OfferRowDelegate(m_view));
    m_view->verticalHeader()->hide();
    // Rows get a fixed height, the font height plus 6 pixels, and are not sized to their content.
    m_view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_view->verticalHeader()->setDefaultSectionSize(m_view->fontMetrics().height() + 6);
    m_binder = std::make_unique<GridLayoutBinder>(s, m_view, Grid::OfferList, m_model);
    // A new sort order reloads the list and selects the same offer again by its ID.
    connect(m_binder.get(), &GridLayoutBinder::sortRequested, this, [this] { reload(currentId()); });
    // Expired offers are shown in bold: their dates must fit whole in bold too.
    QFont bold = m_view->font();
    bold.setBold(true);
    // The width of a sample date in the short date pattern, set in bold, plus 14 pixels, is the
    // least default width of both date columns.
    const int dateWidth = QFontMetrics(bold).horizontalAdvance(QDate(2000, 12, 28).toString(shortDatePattern())) + 14;
    for (const char *field : {"DatVystaveni", "DatPlatnosti"})
        m_binder->setMinimumDefaultWidth(QString::fromLatin1(field), dateWidth);
    // Activating a row opens its offer for editing.
    connect(m_view, &QTableView::activated, this, [this] { openCard(CardMode::Edit); });
    auto *search = new GridSearch(
        m_view,
        [this](const QString &text) {
            const int row = m_model->findPrefix(text);
            // When nothing matches, the selection stays where it is; a match keeps the current
            // column, or column 0 when none is current.
            if (row >= 0)
                m_view->setCurrentIndex(m_view->model()->index(row, qMax(0, m_view->currentIndex().column())));
        },
        QStringLiteral("vyhledávací políčko zavřete klávesou Tab"));
    // As wide as the second column.
    search->box()->setFixedWidth(qMax(120, m_view->columnWidth(m_view->horizontalHeader()->logicalIndex(1))));

    // Marks: Insert marks the current offer and moves on, Ctrl+click one row, Ctrl+plus and
    // Ctrl+minus all or none.
    const auto shortcut = [this](const QKeySequence &key, auto action) {
        // Qt::WidgetShortcut makes the keys act only while the table has focus.
        connect(new QShortcut(key, m_view, nullptr, nullptr, Qt::WidgetShortcut), &QShortcut::activated, this, action);
    };
    shortcut(QKeySequence(Qt::Key_Insert), [this] {
        const int row = m_view->currentIndex().row();
        m_model->toggleMark(row);
        // On the last row the mark is toggled and the selection stays there.
        if (row + 1 < m_model->rowCount())
            m_view->selectRow(row + 1);
    });
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_Plus), [this] { m_model->setAllMarks(true); });
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_Minus), [this] { m_model->setAllMarks(false); });
    connect(m_view, &QTableView::clicked, this, [this](const QModelIndex &index) {
        // Only Ctrl+click toggles a mark; a plain click just selects the row.
        if (QGuiApplication::keyboardModifiers() & Qt::ControlModifier)
            m_model->toggleMark(index.row());
    });

    auto *bar = new QHBoxLayout;
    const auto button = [&](const QString &text, const QString &tip, auto action) {
        auto *b = new QPushButton(text, this);
        b->setToolTip(tip);
        b->setAutoDefault(false);
        // The member function is called through runOnce(), so repeated clicks while it runs do
        // nothing.
        connect(b, &QPushButton::clicked, this, [this, action] { runOnce([this, action] { (this->*action)(); }); });
        bar->addWidget(b);
        return b;
    };
    auto *add = new QPushButton(QStringLiteral("&Přidat"), this);
    add->setToolTip(QStringLiteral("Přidat novou nabídku (Alt+P)"));
    connect(add, &QPushButton::clicked, this, [this] { openCard(CardMode::New); });
    bar->addWidget(add);
    auto *edit = new QPushButton(QStringLiteral("&Opravit"), this);
    edit->setToolTip(QStringLiteral("Opravit nabídku (Alt+O)"));
    connect(edit, &QPushButton::clicked, this, [this] { openCard(CardMode::Edit); });
    bar->addWidget(edit);
    auto *copy = new QPushButton(QStringLiteral("&Kopírovat"), this);
    copy->setToolTip(QStringLiteral("Zkopírovat nabídku (Alt+K)"));
    connect(copy, &QPushButton::clicked, this, [this] { openCard(CardMode::Copy); });
    bar->addWidget(copy);
    // None of these buttons becomes the dialog's default when it has focus.
    for (QPushButton *b : {add, edit, copy})
        b->setAutoDefault(false);
    QPushButton *remove = button(QStringLiteral("Vyjmout"), QStringLiteral("Vyjmout nabídku"), &OfferListWindow::deleteOffers);
    m_filterButton = button(QStringLiteral("Filtr"), QStringLiteral("Filtr seznamu"), &OfferListWindow::editFilter);
    // Obnovit clears the marks and reads the list again from the database.
    button(QStringLiteral("Obnovit"), QStringLiteral("Refresh seznamu z databáze"), &OfferListWindow::refresh);
    m_print = new QPushButton(QStringLiteral("&Tisk"), this);
    m_print->setToolTip(QStringLiteral("Tiskové sestavy (Alt+T)"));
    m_print->setAutoDefault(false);
    connect(m_print, &QPushButton::clicked, this, [this] {
        runOnce([this] {
            const qint64 current = currentId();
            // Printing needs the hook and a current offer; otherwise nothing happens.
            if (!m_hooks.printList || !current)
                return;
            const QList<qint64> marked = m_model->markedIds();
            // The marked offers are printed, or every listed one when none are marked; after a
            // successful print the marks are cleared and the list is read again.
            if (m_hooks.printList(m_s, current, marked.isEmpty() ? m_model->ids() : marked, this)) {
                m_model->setAllMarks(false);
                reload(current);
            }
        });
    });
    bar->addWidget(m_print);
    auto *other = new QPushButton(QStringLiteral("Ostatní"), this);
    other->setAutoDefault(false);
    auto *menu = new QMenu(other);
    menu->addAction(QStringLiteral("Součet"), this, [this] { runOnce([this] { sums(); }); });
    m_export = menu->addAction(QStringLiteral("Export do XML"), this, [this] {
        runOnce([this] {
            if (m_hooks.exportXml && currentId())
                m_hooks.exportXml(m_s, currentId(), m_model->markedIds(), this);
        });
    });
    menu->addAction(QStringLiteral("Historie akcí"), this, [this] { runOnce([this] { history(); }); });
    QAction *statistics = menu->addAction(QStringLiteral("Statistika nabídek"), this, [this] {
        runOnce([this] {
            if (m_hooks.statistics)
                m_hooks.statistics(m_s, this);
        });
    });
    // Without a statistics hook the menu item stays visible but disabled.
    statistics->setEnabled(bool(m_hooks.statistics));
    menu->addSeparator();
    menu->addAction(QStringLiteral("Uzamknout doklad"), this, [this] { runOnce([this] { lockOffers(true); }); });
    menu->addAction(QStringLiteral("Odemknout doklad"), this, [this] { runOnce([this] { lockOffers(false); }); });
    other->setMenu(menu);
    bar->addWidget(other);
    // These need at least one row in the list; updateButtons() enables or disables them after
    // every reload.
    m_needRows << edit << remove << copy << m_print << other;
    bar->addStretch();
    m_legendSwitch = new QCheckBox(QStringLiteral("Legenda"), this);
    // The legend's visibility comes from the user settings and is written back there each time it
    // is toggled.
    m_legendSwitch->setChecked(s.userSettings.nabidkyLegenda);
    bar->addWidget(m_legendSwitch);
    auto *close = new QPushButton(QStringLiteral("Zavřít"), this);
    close->setToolTip(QStringLiteral("Zavřít seznam nabídek (Esc)"));
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    bar->addWidget(close);

    m_legend = buildLegend();
    m_legend->setVisible(m_legendSwitch->isChecked());
    connect(m_legendSwitch, &QCheckBox::toggled, this, [this](bool on) {
        m_s.userSettings.nabidkyLegenda = on;
        m_legend->setVisible(on);
    });
    // Ctrl+Q works anywhere in the window; only when togglePurchasePrices() returns true is the
    // binder told to update the purchase price columns.
    connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q), this), &QShortcut::activated, this, [this] {
        if (togglePurchasePrices(m_s))
            m_binder->purchasePricesChanged();
    });

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(m_view, 1);
    layout->addWidget(m_legend);
    resize(1100, 640);
    // The fixed size is only the default; stored geometry, when there is any, replaces it.
    applyWindowGeometry(this, s.windowGeometry[size_t(AppWindow::OfferList)]);
}

OfferListWindow::~OfferListWindow() = default;

QWidget *OfferListWindow::buildLegend()
{
    auto *legend = new QWidget(this);
    auto *grid = new QGridLayout(legend);
    grid->setContentsMargins(0, 0, 0, 0);
    const auto entry = [&](int row, int column, const QString &colour, const QString &text, const QString &css = {}) {
        // The text is HTML-escaped, while the colour and the CSS are put into the markup as they
        // are.
        auto *l = new QLabel(QStringLiteral("<span style='color:%1;%2'>%3</span>").arg(colour, css, text.toHtmlEscaped()),
                             legend);
        grid->addWidget(l, row, column);
    };
    entry(0, 0, QStringLiteral("#008000"), QStringLiteral("zelená - uzavřená nabídka (odběratel nabídku akceptoval)"));
    entry(1, 0, QStringLiteral("#ff00ff"), QStringLiteral("fialová - korekce (probíhá dodatečná úprava nabídky)"));
    entry(2, 0, QStringLiteral("#000000"),
          QStringLiteral("černá - vytištěná/odeslaná nabídka (čekáme na vyjádření odběratele)"));
    entry(3, 0, QStringLiteral("#ff0000"), QStringLiteral("červená - zamítnutá nabídka nebo nabídka bez reakce"));
    entry(0, 1, QStringLiteral("#0000ff"), QStringLiteral("modrá - rozpracovaná nabídka (zatím neodeslaná)"));
    auto *bold = new QLabel(QStringLiteral("<b>tučné písmo</b> - prošlá (datum platnosti je nižší než dnešní)"), legend);
    grid->addWidget(bold, 1, 1);
    auto *struck = new QLabel(QStringLiteral("<span style='color:#ff0000;text-decoration:line-through'>červená "
                                             "přeškrtnutá</span> - stornovaná nabídka"),
                              legend);
    grid->addWidget(struck, 2, 1);
    entry(3, 1, QStringLiteral("#000000"), QStringLiteral("záznamy se symbolem × ve sloupci [Z] označují zamknuté doklady"));
    return legend;
}

bool OfferListWindow::load()
{
    // The list opens on the offer stored in the user settings; when the load fails, false tells
    // openOfferList() not to show the window.
    if (!reload(m_s.userSettings.nabidkyId))
        return false;
    // Marks are cleared after the first load.
    m_model->setAllMarks(false);
    m_view->setFocus();
    return true;
}

bool OfferListWindow::reload(qint64 id)
{
    // The scope combines the creators whose offers the user may see with the condition built from
    // the filter.
    ListScope scope{visibleCreators(m_s.user), filterCondition(m_filter)};
    bool ok;
    {
        ProgressScope wait(m_s.progress, QStringLiteral("Načítám seznam Nabídek\nprosím čekejte..."));
        ok = m_model->load(scope, m_binder->sortField());
        // A second load is tried only when the filter was part of the scope; m_filter.active is
        // reset, so the Filtr button no longer shows the filter as active.
        if (!ok && !scope.filter.isEmpty()) {
            // The filter could not be applied: the list is shown without it.
            m_filter.active = false;
            scope.filter = {};
            ok = m_model->load(scope, m_binder->sortField());
            m_s.prompter.warning(QStringLiteral("Některá položka filtru je vyplněná chybně, nelze aplikovat filtr."));
        }
    }
    // The offer is found again by its ID, because row numbers change with the new list.
    setCurrentId(id);
    updateButtons();
    return ok;
}

// With no current index the row is -1 and idAt() gives 0.
qint64 OfferListWindow::currentId() const { return m_model->idAt(m_view->currentIndex().row()); }

void OfferListWindow::setCurrentId(qint64 id)
{
    selectRowCentered(m_view, m_model->rowOf(id));
}

void OfferListWindow::updateButtons()
{
    const bool any = m_model->rowCount() > 0;
    for (QPushButton *b : std::as_const(m_needRows))
        b->setEnabled(any);
    // Printing needs both rows and the print hook.
    m_print->setEnabled(any && m_hooks.printList);
    m_export->setEnabled(bool(m_hooks.exportXml));
    // An active filter is shown as "Filtr !" in bold.
    m_filterButton->setText(m_filter.active ? QStringLiteral("Filtr !") : QStringLiteral("Filtr"));
    QFont f = m_filterButton->font();
    f.setBold(m_filter.active);
    m_filterButton->setFont(f);
}

void OfferListWindow::runOnce(const std::function<void()> &command)
{
    // Commands open modal dialogs, so a second click can be delivered while the first command is
    // still running; m_busy makes the second one return at once.
    if (m_busy)
        return;
    m_busy = true;
    command();
    m_busy = false;
}

QList<qint64> OfferListWindow::markedOrCurrent() const
{
    const QList<qint64> marked = m_model->markedIds();
    if (!marked.isEmpty())
        return marked;
    // Without marks and without a current offer, the list is empty.
    return currentId() ? QList<qint64>{currentId()} : QList<qint64>{};
}

void OfferListWindow::openCard(CardMode mode)
{
    runOnce([this, mode] {
        // A new offer starts with ID 0; edit and copy need a current offer.
        const qint64 id = mode == CardMode::New ? 0 : currentId();
        if (mode != CardMode::New && !id)
            return;
        // Marks are cleared before the card opens, whatever it then does.
        m_model->setAllMarks(false);
        OfferCard card(m_s, this);
        if (!card.prepare(mode, id)) {
            // When the card cannot be prepared because the offer was deleted meanwhile, reloading
            // removes it from the list.
            if (id && !offerExists(m_s.company, id))
                reload(id);
            return;
        }
        if (card.exec() != QDialog::Accepted)
            return;
        // The ID the card saved, which for a new offer or a copy is the new record.
        const qint64 saved = card.offer().header.ID;
        reload(saved);
        // Editing ends here; a new offer or a copy also gets the presence check and may be
        // printed.
        if (mode == CardMode::Edit)
            return;
        // A filter may hide the new offer; without one it must be there.
        if (!m_filter.active && m_model->rowOf(saved) < 0)
            m_s.prompter.error(kNewRowMissingText);
        // Printing after creation needs both the hook and the user setting tiskPoVytvoreni; the
        // list is read again only when the hook returns true.
        if (m_hooks.printNewOffer && m_s.userSettings.tiskPoVytvoreni && m_hooks.printNewOffer(m_s, saved, this))
            reload(saved);
    });
}

void OfferListWindow::deleteOffers()
{
    const qint64 current = currentId();
    if (!current)
        return;
    const QList<qint64> marked = m_model->markedIds();
    const bool markedRun = !marked.isEmpty();
    const QList<qint64> ids = markedRun ? marked : QList<qint64>{current};
    // The returned list holds the offers actually deleted, which may be fewer than those asked
    // for.
    const QList<qint64> deleted = offers::deleteOffers(m_s, ids, markedRun);
    // Afterwards the offer that followed the current one, or the one before it at the end.
    qint64 next = current;
    // For list 10, 11, 12, 13 with 11 current and {11, 12} deleted, the forward walk skips 12 and
    // picks 13; with {11, 12, 13} deleted it walks back to 10; with all four deleted next stays 0.
    if (deleted.contains(current)) {
        const int row = m_model->rowOf(current);
        next = 0;
        for (int r = row + 1; r < m_model->rowCount() && !next; ++r)
            if (!deleted.contains(m_model->idAt(r)))
                next = m_model->idAt(r);
        for (int r = row - 1; r >= 0 && !next; --r)
            if (!deleted.contains(m_model->idAt(r)))
                next = m_model->idAt(r);
    }
    // Marks are cleared only after a run over marked offers; a single delete leaves them.
    if (markedRun)
        m_model->setAllMarks(false);
    reload(next);
}

void OfferListWindow::editFilter()
{
    OfferFilterDialog dialog(m_s, m_filter, this);
    // The filter changes only when the dialog is accepted.
    if (dialog.exec() == QDialog::Accepted)
        setFilter(dialog.filter());
}

void OfferListWindow::setFilter(const OfferFilter &filter)
{
    m_filter = filter;
    // Marks are cleared whenever the filter changes, and the list is read again with the current
    // offer kept.
    m_model->setAllMarks(false);
    reload(currentId());
}

void OfferListWindow::refresh()
{
    m_model->setAllMarks(false);
    reload(currentId());
}

void OfferListWindow::sums()
{
    const QList<qint64> marked = m_model->markedIds();
    // Without marks the sums cover the whole scope, that is the filtered list; otherwise they
    // cover only the marked offers.
    const OfferListSums s = marked.isEmpty() ? sumOffers(m_s, m_model->scope()) : sumOffers(m_s, marked);
    OfferSumDialog dialog(s, m_s.settings.symbolMeny, m_s.showPurchasePrices, this);
    dialog.exec();
}

void OfferListWindow::history()
{
    // Nothing opens when no offer is current.
    if (const qint64 id = currentId())
        openHistoryViewer(m_s, int(id), this);
}

void OfferListWindow::lockOffers(bool locked)
{
    const QList<qint64> ids = markedOrCurrent();
    if (ids.isEmpty())
        return;
    // The list is read again so that the Zamek column shows the new locks.
    setOffersLocked(m_s, ids, locked);
    reload(currentId());
}

void OfferListWindow::done(int result)
{
    // The current offer is stored so that load() opens on it next time; with no current offer the
    // stored one stays.
    if (const qint64 id = currentId())
        m_s.userSettings.nabidkyId = int(id);
    // The grid layout and the window geometry are saved on every way of closing, since done()
    // serves both accept and reject.
    m_binder->save();
    m_s.windowGeometry[size_t(AppWindow::OfferList)] = windowGeometryOf(this);
    QDialog::done(result);
}

void openOfferList(Session &s, QWidget *parent, const OfferListHooks &hooks)
{
    // Without the right to open the offers module no window is created.
    if (!checkRight(s, Module::Nabidky, Access::Open))
        return;
    OfferListWindow window(s, hooks, parent);
    // The dialog is shown only when the first load succeeded.
    if (window.load())
        window.exec();
}
