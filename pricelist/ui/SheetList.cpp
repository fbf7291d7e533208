/*
 * Lists the company's sheets in the order loadSheets returns them, keeping m_ids parallel to the
 * list rows so a row index maps to a sheet ID. Add, edit, delete and move each call into the sheet
 * store. They then call reload with the ID that should stay selected, and set m_changed when the
 * store changed. The mode decides which buttons are visible. New mode opens an empty sheet card
 * once, right after the first show. chooseSheet checks the Open right, runs the dialog and reports
 * both the selected ID and whether anything changed.
 */
#include "pricelist/ui/SheetList.h"

#include "core/Prompter.h"
#include "core/Session.h"
#include "core/users/Rights.h"
#include "pricelist/SheetsAndGroups.h"
#include "pricelist/ui/SheetCard.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

using namespace pricelist;

SheetList::SheetList(Session &s, Mode mode, qint64 current, QWidget *parent) : QDialog(parent), m_s(s), m_mode(mode)
{
    setWindowTitle(QStringLiteral("Seznam listů"));
    m_list = new QListWidget(this);
    // A double-click accepts only when the list holds rows; on an empty list it does nothing.
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this] {
        if (!m_ids.isEmpty()) {
            m_selected = currentId();
            QDialog::accept();
        }
    });

    auto *side = new QVBoxLayout;
    // Side buttons are not auto-default, so Enter always goes to OK, the only default button.
    const auto button = [&](const QString &text, auto slot) {
        auto *b = new QPushButton(text, this);
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, slot);
        side->addWidget(b);
        return b;
    };
    m_ok = button(QStringLiteral("OK"), [this] {
        // OK closes the dialog only when a real row is current, because currentId gives 0
        // otherwise.
        m_selected = currentId();
        if (m_selected)
            QDialog::accept();
    });
    m_ok->setDefault(true);
    button(QStringLiteral("Storno"), [this] { reject(); });
    button(QStringLiteral("&Přidat"), [this] { add(); });
    m_edit = button(QStringLiteral("&Opravit"), [this] { edit(); });
    m_delete = button(QStringLiteral("&Vyjmout"), [this] { remove(); });
    auto *refresh = button(QStringLiteral("O&bnovit"), [this] { reload(currentId()); });
    // The order button has an empty slot; its drop-down menu does the work, with -1 moving the
    // sheet forward and 1 moving it back.
    m_order = button(QStringLiteral("Pořadí"), [] {});
    auto *menu = new QMenu(m_order);
    menu->addAction(QStringLiteral("Posunout list dopredu"), this, [this] { move(-1); });
    menu->addAction(QStringLiteral("Posunout list dozadu"), this, [this] { move(1); });
    m_order->setMenu(menu);
    side->addStretch();

    // Select mode keeps OK, Cancel, Add and Edit but hides deletion, refresh and ordering.
    // Ordering is also hidden for a user who is read-only in the price list.
    const bool plain = mode == Mode::Select;
    m_delete->setVisible(!plain);
    refresh->setVisible(!plain);
    m_order->setVisible(!plain && !s.user.readOnly(Module::Cenik));

    auto *layout = new QHBoxLayout(this);
    layout->addWidget(m_list, 1);
    layout->addLayout(side);
    resize(380, 320);
    reload(current);
}

void SheetList::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // m_started limits the automatic add to the first show. The zero-delay timer lets the list
    // appear before the card opens over it.
    if (m_mode == Mode::New && !m_started) {
        m_started = true;
        QTimer::singleShot(0, this, &SheetList::add);
    }
}

void SheetList::reload(qint64 current)
{
    m_list->clear();
    m_ids.clear();
    for (const Sheet &sheet : loadSheets(m_s.company)) {
        m_ids.append(sheet.ID);
        m_list->addItem(sheet.Nazev);
    }
    // An ID missing from the list gives row -1, which qMax turns into the first row. For example,
    // current 0 with ids [4, 9] selects the sheet 4.
    const qsizetype row = m_ids.indexOf(current);
    if (!m_ids.isEmpty())
        m_list->setCurrentRow(int(qMax<qsizetype>(0, row)));
    // An empty list disables OK, Edit, Delete and Order; Add and Cancel stay usable.
    updateButtons();
}

qint64 SheetList::currentId() const
{
    const int row = m_list->currentRow();
    // Guards both row -1 (no current row) and any row beyond m_ids.
    return row >= 0 && row < m_ids.size() ? m_ids[row] : 0;
}

void SheetList::updateButtons()
{
    const bool any = !m_ids.isEmpty();
    for (QPushButton *b : {m_ok, m_edit, m_delete, m_order})
        b->setEnabled(any);
}

void SheetList::add()
{
    if (const qint64 id = editSheet(m_s, 0, this)) {
        m_changed = true;
        reload(id);
        // After a save, the new sheet must be the selected row of the re-read list; otherwise the
        // user is told that the new row is missing.
        if (m_list->currentRow() < 0 || currentId() != id)
            m_s.prompter.error(kNewRowMissingText);
    }
}

void SheetList::edit()
{
    const qint64 id = currentId();
    if (!id)
        return;
    if (editSheet(m_s, id, this))
        m_changed = true;
    // The list reloads even when the card was cancelled, so it shows changes made meanwhile.
    reload(id);
}

void SheetList::remove()
{
    const int row = m_list->currentRow();
    if (row < 0 || row >= m_ids.size())
        return;
    // The next selection is chosen before deleting: the following row, else the preceding one,
    // else 0. With ids [3, 5, 8], deleting row 2 selects 5; deleting the only row selects nothing.
    const qint64 next = row + 1 < m_ids.size() ? m_ids[row + 1] : (row > 0 ? m_ids[row - 1] : 0);
    const qint64 id = m_ids[row];
    if (deleteSheet(m_s, id)) {
        m_changed = true;
        reload(next);
    } else {
        // A refused or failed delete reloads with the same sheet still selected.
        reload(id);
    }
}

void SheetList::move(int step)
{
    const qint64 id = currentId();
    // The moved sheet is reloaded as current, so repeated moves keep acting on the same sheet.
    if (id && moveSheet(m_s, id, step))
        m_changed = true;
    reload(id);
}

std::optional<qint64> chooseSheet(Session &s, SheetList::Mode mode, qint64 current, QWidget *parent, bool *changed)
{
    if (!checkRight(s, Module::Cenik, Access::Open))
        return std::nullopt;
    SheetList list(s, mode, current, parent);
    const bool chosen = list.exec() == QDialog::Accepted;
    // Changes are reported even when the dialog is cancelled, so the caller can rebuild its tabs
    // after edits made before Cancel.
    if (changed)
        *changed = list.changed();
    if (!chosen)
        return std::nullopt;
    // nullopt covers both a refused Open right and a cancelled dialog; an accepted dialog gives
    // selectedId.
    return list.selectedId();
}
