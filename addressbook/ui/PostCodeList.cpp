/*
 * Lists all post codes in a two-column table, read again from the database on every change with
 * the current sort field. Each reload rebuilds the table and makes a given id current, so add,
 * edit, remove and refresh all end with a reload to the entry that should show. Each command first
 * checks the user's right. Edit and remove reload before acting, to confirm the entry still
 * exists, and then take a lock. On closing, the position and sort field go into a static that the
 * next load starts from.
 */
#include "addressbook/ui/PostCodeList.h"

#include "addressbook/AddressBook.h"
#include "core/ui/GridSearch.h"
#include "addressbook/ui/PostCodeDialog.h"
#include "core/Progress.h"
#include "core/Prompter.h"
#include "core/Session.h"
#include "core/locks/RecordLock.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QShortcut>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Remembered while the program runs; a new run starts on the first entry, sorted by post code.
struct Remembered {
    // When no entry has this id, reload falls back to the first row.
    qint64 id = 1;
    QString sortField = QStringLiteral("PSC");
};
Remembered &remembered()
{
    static Remembered r;
    return r;
}

// Field names in column order; the sort field maps to a column through fieldColumn, and a clicked
// column maps back to a field.
const QStringList kFields = {QStringLiteral("PSC"), QStringLiteral("Misto")};

// Column of a remembered sort field (any case), -1 none.
int fieldColumn(const QString &field)
{
    for (int i = 0; i < kFields.size(); ++i)
        if (kFields[i].compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

} // namespace

PostCodeList::PostCodeList(Session &s, bool choosing, QWidget *parent)
    : QDialog(parent), m_s(s), m_choosing(choosing), m_sortField(remembered().sortField)
{
    setWindowTitle(QStringLiteral("Seznam PSČ"));
    m_table = new QTableWidget(0, 2, this);
    m_table->setHorizontalHeaderLabels({QStringLiteral("PSČ"), QStringLiteral("Místo")});
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->verticalHeader()->hide();
    m_table->verticalHeader()->setDefaultSectionSize(m_table->fontMetrics().height() + 6);
    m_table->setWordWrap(false);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->horizontalHeader()->setSortIndicatorShown(true);
    m_table->setColumnWidth(0, 90);
    connect(m_table->horizontalHeader(), &QHeaderView::sectionClicked, this, &PostCodeList::sortBy);
    connect(m_table, &QTableWidget::activated, this, &PostCodeList::activate);
    new GridSearch(
        m_table,
        [this](const QString &text) {
            // A sort field not in kFields searches the post-code column.
            const int column = qMax(0, fieldColumn(m_sortField));
            // Case-folding both sides makes the prefix match ignore case, so "pr" finds "Praha".
            const QString wanted = text.toCaseFolded();
            for (int i = 0; i < m_entries.size(); ++i) {
                const QString &value = column == 0 ? m_entries[i].psc : m_entries[i].misto;
                if (value.toCaseFolded().startsWith(wanted)) {
                    m_table->setCurrentCell(i, column);
                    return;
                }
            }
        },
        QStringLiteral("vyhledávací políčko zavřete klávesou Tab"));

    auto *side = new QVBoxLayout;
    const auto button = [&](const QString &text, auto action) {
        auto *b = new QPushButton(text, this);
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, action);
        side->addWidget(b);
        return b;
    };
    QPushButton *ok = button(QStringLiteral("OK"), &PostCodeList::activate);
    ok->setVisible(choosing);
    button(QStringLiteral("&Přidat"), &PostCodeList::add);
    // These three need a current row, and updateButtons disables them when the list is empty.
    m_needRows << ok << button(QStringLiteral("&Opravit"), &PostCodeList::edit)
               << button(QStringLiteral("&Vyjmout"), &PostCodeList::remove);
    button(QStringLiteral("Obnovit"), &PostCodeList::refresh);
    side->addStretch();
    button(choosing ? QStringLiteral("Storno") : QStringLiteral("Zavřít"), &QDialog::reject);

    auto *layout = new QHBoxLayout(this);
    layout->addWidget(m_table, 1);
    layout->addLayout(side);
    resize(460, 420);
}

bool PostCodeList::load()
{
    const bool ok = reload(remembered().id);
    m_table->setFocus();
    return ok;
}

bool PostCodeList::reload(qint64 id)
{
    {
        // The progress scope ends at the brace, so the wait message closes before the table is
        // filled; on failure the table is left as it was.
        ProgressScope wait(m_s.progress, QStringLiteral("Načítám seznam PSČ\nprosím čekejte..."));
        if (!postcodes::load(m_s, m_sortField, m_entries))
            return false;
    }
    m_table->setRowCount(int(m_entries.size()));
    // The first row is current unless the id is found; -1 only for an empty list.
    int current = m_entries.isEmpty() ? -1 : 0;
    for (int i = 0; i < m_entries.size(); ++i) {
        m_table->setItem(i, 0, new QTableWidgetItem(m_entries[i].psc));
        m_table->setItem(i, 1, new QTableWidgetItem(m_entries[i].misto));
        if (m_entries[i].id == id)
            current = i;
    }
    const int sorted = fieldColumn(m_sortField);
    // fieldColumn gives -1 for an unknown field, and a section of -1 shows no sort indicator.
    m_table->horizontalHeader()->setSortIndicator(sorted, Qt::AscendingOrder);
    if (current >= 0)
        m_table->setCurrentCell(current, qMax(0, m_table->currentColumn()));
    updateButtons();
    return true;
}

qint64 PostCodeList::currentId() const
{
    const int r = m_table->currentRow();
    return r >= 0 && r < m_entries.size() ? m_entries[r].id : 0;
}

std::optional<postcodes::Entry> PostCodeList::current() const
{
    const int r = m_table->currentRow();
    if (r < 0 || r >= m_entries.size())
        return std::nullopt;
    return m_entries[r];
}

void PostCodeList::sortBy(int column)
{
    // value returns an empty string for a column outside kFields, and reload then shows no sort
    // indicator.
    m_sortField = kFields.value(column);
    reload(currentId());
}

void PostCodeList::updateButtons()
{
    for (QPushButton *b : std::as_const(m_needRows))
        b->setEnabled(!m_entries.isEmpty());
}

void PostCodeList::activate()
{
    // Activating an empty list does nothing.
    if (m_entries.isEmpty())
        return;
    if (m_choosing)
        accept();
    else
        edit();
}

void PostCodeList::refresh() { reload(currentId()); }

void PostCodeList::add()
{
    if (!checkRight(m_s, Module::Adresar, Access::Add))
        return;
    PostCodeDialog dialog(m_s, {}, {}, false, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const qint64 id = postcodes::add(m_s, dialog.psc(), dialog.misto());
    if (!id)
        return;
    reload(id);
    // The new entry was not current after the reload, and the user is told.
    if (currentId() != id)
        m_s.prompter.error(addressbook::kNewRowMissingText);
}

void PostCodeList::edit()
{
    if (!checkRight(m_s, Module::Adresar, Access::Edit))
        return;
    const qint64 id = currentId();
    if (!id)
        return;
    // Reloading first lets the dialog show the stored values and detects an entry deleted
    // meanwhile.
    reload(id);
    const std::optional<postcodes::Entry> entry = current();
    if (!entry || entry->id != id) {
        m_s.prompter.warning(addressbook::kReloadFailedText);
        return;
    }
    bool readOnly = false;
    // forCard may set readOnly, in which case the dialog opens with OK disabled. An empty lock
    // ends the edit.
    RecordLock lock = RecordLock::forCard(m_s, postcodes::kTable, id, readOnly);
    if (!lock)
        return;
    PostCodeDialog dialog(m_s, entry->psc, entry->misto, readOnly, this);
    // The list is reloaded only when the update succeeded.
    if (dialog.exec() == QDialog::Accepted && postcodes::update(m_s, id, dialog.psc(), dialog.misto()))
        reload(id);
}

void PostCodeList::remove()
{
    if (!checkRight(m_s, Module::Adresar, Access::Delete))
        return;
    const qint64 id = currentId();
    if (!id)
        return;
    reload(id);
    // The row is taken after the reload, since the reload may have moved the entry.
    const int row = m_table->currentRow();
    if (currentId() != id) {
        m_s.prompter.warning(addressbook::kReloadFailedText);
        return;
    }
    if (lockedForDelete(m_s, postcodes::kTable, id))
        return;
    // The entry that followed becomes current, the preceding one at the end.
    const qint64 next = row + 1 < m_entries.size() ? m_entries[row + 1].id : (row > 0 ? m_entries[row - 1].id : 0);
    if (postcodes::remove(m_s, id))
        reload(next);
}

void PostCodeList::done(int result)
{
    // The sort field is stored upper-cased; fieldColumn ignores case, so it still maps to its
    // column.
    remembered() = {currentId(), m_sortField.toUpper()};
    QDialog::done(result);
}
