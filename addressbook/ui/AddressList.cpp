/*
 * Shows the company address book as a sortable grid and is the entry point for adding, editing,
 * copying, deleting, printing and exporting companies. In choose mode it also returns the picked
 * company to its caller. The model holds the list in the order the layout binder asks for, and
 * each read refreshes a stamp so that later edits can notice changes made elsewhere. Every change
 * goes through an AddressCard or the delete functions, followed by a reload that puts the
 * selection back on a company by its ID. When the dialog closes, it stores the current company,
 * the grid layout and the window geometry.
 */
#include "addressbook/ui/AddressList.h"

#include "addressbook/ui/AddressCard.h"
#include "addressbook/ui/AddressListModel.h"
#include "core/ui/GridRows.h"
#include "core/ui/GridSearch.h"
#include "core/Progress.h"
#include "core/Prompter.h"
#include "core/Session.h"
#include "core/layouts/ui/GridLayoutBinder.h"
#include "core/locks/RecordLock.h"
#include "core/settings/ui/WindowGeometry.h"

#include <QAbstractProxyModel>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QSet>
#include <QShortcut>
#include <QTableView>
#include <QVBoxLayout>

using namespace addressbook;

// The grid is read-only with one selected row at a time. When the binder's sort field changes, the
// list is read again and stays on the same company.
AddressList::AddressList(Session &s, Mode mode, QWidget *parent)
    : QDialog(parent), m_s(s), m_mode(mode), m_model(new AddressListModel(s, this)), m_view(new QTableView(this)),
      m_stamp(s, stamps::kAdresar)
{
    setWindowTitle(QStringLiteral("Adresář firem"));
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setWordWrap(false);
    m_view->verticalHeader()->hide();
    m_view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Rows have a fixed height of the font height plus 6 pixels, so they don't resize to their
    // contents.
    m_view->verticalHeader()->setDefaultSectionSize(m_view->fontMetrics().height() + 6);
    m_binder = std::make_unique<GridLayoutBinder>(s, m_view, Grid::AddressBook, m_model);
    connect(m_binder.get(), &GridLayoutBinder::sortRequested, this, [this] { reload(currentId()); });
    connect(m_view, &QTableView::activated, this, &AddressList::activate);
    // Typed text jumps to the row the model finds and keeps the current column. With no current
    // index the column is -1, so qMax falls back to column 0.
    new GridSearch(m_view, [this](const QString &text) {
        const int row = m_model->find(text);
        if (row >= 0)
            m_view->setCurrentIndex(m_view->model()->index(row, qMax(0, m_view->currentIndex().column())));
    });

    // Marks: Insert marks the current company and moves on; Ctrl+plus and Ctrl+minus all or none.
    const auto shortcut = [this](const QKeySequence &key, auto action) {
        // WidgetShortcut makes these keys work only while the grid itself has focus.
        connect(new QShortcut(key, m_view, nullptr, nullptr, Qt::WidgetShortcut), &QShortcut::activated, this, action);
    };
    // On the last row, Insert toggles the mark but the selection stays where it is.
    shortcut(QKeySequence(Qt::Key_Insert), [this] {
        const int row = m_view->currentIndex().row();
        m_model->toggleMark(row);
        if (row + 1 < m_model->rowCount())
            m_view->selectRow(row + 1);
    });
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_Plus), [this] { m_model->markAll(true); });
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_Minus), [this] { m_model->markAll(false); });
    // A Ctrl+click toggles the clicked row's mark in addition to the normal selection.
    connect(m_view, &QTableView::clicked, this, [this](const QModelIndex &index) {
        if (QGuiApplication::keyboardModifiers() & Qt::ControlModifier)
            m_model->toggleMark(index.row());
    });

    auto *bar = new QHBoxLayout;
    const auto button = [&](const QString &text, auto action) {
        auto *b = new QPushButton(text, this);
        // With auto-default off, a focused button doesn't become the default, so Enter reaches the
        // grid's activation.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, action);
        bar->addWidget(b);
        return b;
    };
    button(QStringLiteral("&Přidat"), [this] { addCompany(); });
    // Every button in m_needRows is disabled while the list is empty.
    m_needRows << button(QStringLiteral("&Opravit"), &AddressList::editCompany)
               << button(QStringLiteral("&Kopírovat"), &AddressList::copyCompany)
               << button(QStringLiteral("&Vyjmout"), &AddressList::deleteCompanies)
               << button(QStringLiteral("Obnovit"), &AddressList::refresh);
    m_print = button(QStringLiteral("&Tisk"), &AddressList::print);
    m_print->setEnabled(false);  // until the program gives the print form
    // This button has no action of its own; it only opens its menu.
    QPushButton *other = button(QStringLiteral("Ostatní"), [] {});
    auto *menu = new QMenu(other);
    m_exportXml = menu->addAction(QStringLiteral("Export do XML"), this, &AddressList::exportXml);
    m_exportXml->setEnabled(false);  // until the program gives the export
    menu->addAction(QStringLiteral("Přidat adresu z internetového registru ARES"), this, &AddressList::addFromRegister);
    other->setMenu(menu);
    m_needRows << other;
    bar->addStretch();
    if (mode == Mode::Choose) {
        m_ok = button(QStringLiteral("OK"), &AddressList::choose);
        m_ok->setToolTip(QStringLiteral("Přenést adresu do nabídky (Enter)"));
        m_needRows << m_ok;
    }
    button(QStringLiteral("Zavřít"), &QDialog::reject);
    connect(new QShortcut(QKeySequence(Qt::Key_F5), this), &QShortcut::activated, this, &AddressList::refresh);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(m_view, 1);
    resize(1000, 600);
    // The fixed size applies only until the saved geometry for this window overrides it.
    applyWindowGeometry(this, s.windowGeometry[size_t(AppWindow::AddressBook)]);
}

AddressList::~AddressList() = default;

bool AddressList::load()
{
    // Starts on the company remembered in the user's settings.
    if (!reload(m_s.userSettings.adresarId))
        return false;
    m_view->setFocus();
    return true;
}

// The stamp is taken before the order is read. The progress scope ends before the model is
// refilled. If reading fails, the model keeps its old order and false is returned.
bool AddressList::reload(qint64 id)
{
    ListOrder order;
    {
        ProgressScope wait(m_s.progress, QStringLiteral("Načítám seznam Adresáře\nprosím čekejte..."));
        m_stamp.remember();
        if (!loadListOrder(m_s, m_binder->sortField(), order))
            return false;
    }
    m_model->setOrder(std::move(order));
    // Selection is restored by ID, so the company stays selected even if its row number has
    // changed.
    setCurrentId(id);
    updateButtons();
    return true;
}

qint64 AddressList::currentId() const { return m_model->idAt(m_view->currentIndex().row()); }

void AddressList::setCurrentId(qint64 id)
{
    selectRowCentered(m_view, m_model->rowOf(id));
}

void AddressList::updateButtons()
{
    const bool any = m_model->rowCount() > 0;
    for (QPushButton *b : std::as_const(m_needRows))
        b->setEnabled(any);
    // Print and XML export also need the program to have supplied their hooks.
    m_print->setEnabled(any && m_printHook);
    m_exportXml->setEnabled(any && m_xmlHook);
}

// Triggered by Enter or a double click. It picks the company in choose mode and opens it for
// editing otherwise.
void AddressList::activate()
{
    if (m_model->rowCount() == 0)
        return;
    if (m_mode == Mode::Choose)
        choose();
    else
        editCompany();
}

void AddressList::choose()
{
    if (currentId())
        accept();
}

void AddressList::addCompany(const QString &ico) { openCard(CardMode::New, ico); }
void AddressList::editCompany() { openCard(CardMode::Edit); }
void AddressList::copyCompany() { openCard(CardMode::Copy); }
void AddressList::refresh() { reload(currentId()); }

void AddressList::addFromRegister()
{
    if (!checkRight(m_s, Module::Adresar, Access::Add))
        return;
    QString ico;
    // Blank input is ignored; the IČ is passed on untrimmed, and the card fills itself from the
    // register.
    if (m_s.prompter.input(QStringLiteral("Přidat adresu z registru ARES"), QStringLiteral("Zadejte IČ, které chcete vyhledat"), ico)
        && !ico.trimmed().isEmpty())
        addCompany(ico);
}

void AddressList::openCard(CardMode mode, const QString &ico)
{
    qint64 id = 0;
    // New and copied cards need the Add right. A read-only user asking to edit gets a notice and a
    // view-only card instead.
    if (mode == CardMode::New || mode == CardMode::Copy) {
        if (!checkRight(m_s, Module::Adresar, Access::Add))
            return;
    } else if (m_s.user.readOnly(Module::Adresar)) {
        m_s.prompter.information(kReadOnlyText);
        mode = CardMode::View;
    }
    if (mode != CardMode::New) {
        id = currentId();
        if (!id)
            return;
        // Another station may have changed the address book since the list was read.
        if (mode != CardMode::View && m_stamp.changed()) {
            // Before an edit or copy, a changed address book is read again. If the company is no
            // longer in the list, the card is not opened.
            if (!reload(id) || m_model->rowOf(id) < 0) {
                m_s.prompter.warning(kReloadFailedText);
                return;
            }
        }
    }
    AddressCard card(m_s, mode, id, this);
    // A false result from prepare means the card must not be shown, for example when the lock or
    // the register lookup fails.
    if (!card.prepare(ico))
        return;
    if (card.exec() != QDialog::Accepted) {
        updateButtons();
        return;
    }
    const qint64 saved = card.savedId();
    // After a save the list is read again on the saved company. A new or copied company that
    // doesn't appear in the list is reported as an error.
    reload(saved);
    if (mode != CardMode::Edit && m_model->rowOf(saved) < 0)
        m_s.prompter.error(kNewRowMissingText);
}

void AddressList::deleteCompanies()
{
    if (!checkRight(m_s, Module::Adresar, Access::Delete))
        return;
    // Marked companies take precedence over the current one, but a current row is still required
    // to go further.
    const QList<qint64> marked = m_model->markedIds();
    const qint64 current = currentId();
    if (!current)
        return;
    // Afterwards the company that followed the current one, or the preceding one at the end.
    const auto neighbour = [this](qint64 id, const QSet<qint64> &gone) {
        const int row = m_model->rowOf(id);
        for (int r = row + 1; r < m_model->rowCount(); ++r)
            if (!gone.contains(m_model->idAt(r)))
                return m_model->idAt(r);
        for (int r = row - 1; r >= 0; --r)
            if (!gone.contains(m_model->idAt(r)))
                return m_model->idAt(r);
        return qint64(0);
    };

    if (marked.isEmpty()) {
        if (!m_s.prompter.question(QStringLiteral("Opravdu chcete vyjmout adresu?")))
            return;
        // The single delete rereads the list to confirm the company still exists and checks its
        // lock first. On success the selection moves to the neighbour, otherwise it stays.
        if (!reload(current) || m_model->rowOf(current) < 0) {
            m_s.prompter.warning(kReloadFailedText);
            return;
        }
        if (lockedForDelete(m_s, kTable, current))
            return;
        const qint64 next = neighbour(current, {current});
        // The neighbour is found from the list as it was before deletion, because reload would
        // remove the deleted row.
        reload(addressbook::deleteCompany(m_s, current) ? next : current);
        return;
    }
    if (!m_s.prompter.question(QStringLiteral("Varování: chystáte se smazat několik záznamů najednou!\n\nVyjmutí adresy je "
                                              "nevratná operace - opravdu chcete pokračovat a nenávratně smazat označené "
                                              "adresy?")))
        return;
    // Only the companies actually deleted are treated as gone. The marks are cleared in every
    // case, and the selection leaves the current company only if it was deleted.
    const QList<qint64> deleted = addressbook::deleteCompanies(m_s, marked);
    m_model->markAll(false);
    const QSet<qint64> gone(deleted.begin(), deleted.end());
    reload(gone.contains(current) ? neighbour(current, gone) : current);
}

void AddressList::setPrintHook(const AddressPrintHook &hook)
{
    m_printHook = hook;
    updateButtons();
}

QList<qint64> AddressList::markedOrAll() const
{
    // Returns the marked companies, or every listed company in display order when none is marked.
    QList<qint64> ids = m_model->markedIds();
    if (ids.isEmpty())
        for (int row = 0; row < m_model->rowCount(); ++row)
            ids << m_model->idAt(row);
    return ids;
}

void AddressList::print()
{
    if (!m_printHook || m_model->rowCount() == 0)
        return;
    m_printHook(m_s, markedOrAll(), this);
}

void AddressList::setXmlHook(const AddressXmlHook &hook)
{
    m_xmlHook = hook;
    updateButtons();
}

void AddressList::exportXml()
{
    if (!m_xmlHook || m_model->rowCount() == 0)
        return;
    m_xmlHook(m_s, markedOrAll(), this);
}

void AddressList::done(int result)
{
    // The current company is stored narrowed to int. With no current company, the previous setting
    // is kept.
    if (const qint64 id = currentId())
        m_s.userSettings.adresarId = int(id);
    m_binder->save();
    m_s.windowGeometry[size_t(AppWindow::AddressBook)] = windowGeometryOf(this);
    QDialog::done(result);
}
