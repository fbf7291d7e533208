/*
 * Main-window board with command buttons above a splitter: note titles on the left, the selected
 * note's text on the right. Every change goes through reload, which rebuilds m_board from
 * loadBoard and rebuilds the list; each item stores its index into m_board, and current() maps the
 * selection back through it. The commands leave rights, locks, confirmations and writes to the
 * notes functions, then reload with the id that should stay selected. Printing goes through the
 * optional hook given to the constructor.
 */
#include "core/notes/ui/NotesBoard.h"

#include "core/Session.h"
#include "core/locks/RecordLock.h"
#include "core/notes/ui/NoteCard.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTextBrowser>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

const QColor kResolved(0, 128, 0);
constexpr int kResolvedRole = Qt::UserRole + 1;

// Resolved notes in dark green, and white on dark green while selected.
class NoteDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Both columns of a resolved note carry kResolvedRole (set in reload), so the icon cell and
    // the title cell are coloured the same way.
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        if (!index.data(kResolvedRole).toBool())
            return;
        option->palette.setColor(QPalette::Text, kResolved);
        option->palette.setColor(QPalette::Highlight, kResolved);
        option->palette.setColor(QPalette::HighlightedText, Qt::white);
    }
};

} // namespace

NotesBoard::NotesBoard(Session &session, PrintHook print, QWidget *parent)
    : QWidget(parent), m_s(session), m_print(std::move(print))
{
    setObjectName(QStringLiteral("NotesBoard"));
    auto button = [this](const QString &text, const QString &tip) {
        auto *b = new QPushButton(text, this);
        b->setToolTip(tip);
        // With auto-default off, Enter in the list does not press a button and instead reaches
        // itemActivated, which opens the card.
        b->setAutoDefault(false);
        return b;
    };
    m_add = button(QStringLiteral("Při&dat poznámku"), QStringLiteral("Nová poznámka (Insert)"));
    m_edit = button(QStringLiteral("O&pravit poznámku"), QStringLiteral("Otevřít kartu vybrané poznámky (Enter)"));
    m_remove = button(QStringLiteral("&Vyjmout poznámku"), QStringLiteral("Smazat vybranou poznámku (Delete)"));
    m_refresh = button(QStringLiteral("Obnov&it"), QStringLiteral("Refresh poznámek z databáze (F5)"));
    m_filter = button(QString(), QStringLiteral("Filtr: zobrazit nebo skrýt vyřízené poznámky"));
    m_printButton = button(QStringLiteral("Vy&tisknout poznámku"), QStringLiteral("Vytisknout vybranou poznámku"));
    connect(m_add, &QPushButton::clicked, this, &NotesBoard::addNote);
    connect(m_edit, &QPushButton::clicked, this, &NotesBoard::editNote);
    connect(m_remove, &QPushButton::clicked, this, &NotesBoard::removeNote);
    connect(m_refresh, &QPushButton::clicked, this, &NotesBoard::refresh);
    connect(m_filter, &QPushButton::clicked, this, &NotesBoard::toggleFilter);
    connect(m_printButton, &QPushButton::clicked, this, &NotesBoard::printNote);

    m_list = new QTreeWidget(this);
    m_list->setColumnCount(2);
    m_list->setHeaderLabels({QString(), QStringLiteral("Seznam poznámek")});
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setItemDelegate(new NoteDelegate(m_list));
    m_list->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    m_list->header()->setStretchLastSection(true);
    m_list->header()->setSectionsMovable(false);
    connect(m_list, &QTreeWidget::currentItemChanged, this, &NotesBoard::showCurrent);
    connect(m_list, &QTreeWidget::itemActivated, this, &NotesBoard::editNote);

    m_text = new QTextBrowser(this);
    m_text->setOpenExternalLinks(true);

    // Insert and Delete are bound to the list only, so they do not fire while the text pane has
    // focus. F5 works anywhere inside the board.
    auto shortcut = [this](const QKeySequence &key, void (NotesBoard::*slot)()) {
        auto *sc = new QShortcut(key, m_list, nullptr, nullptr, Qt::WidgetShortcut);
        connect(sc, &QShortcut::activated, this, slot);
    };
    shortcut(Qt::Key_Insert, &NotesBoard::addNote);
    shortcut(Qt::Key_Delete, &NotesBoard::removeNote);
    auto *f5 = new QShortcut(Qt::Key_F5, this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    connect(f5, &QShortcut::activated, this, &NotesBoard::refresh);

    auto *commands = new QHBoxLayout;
    for (QPushButton *b : {m_add, m_edit, m_remove, m_refresh, m_filter, m_printButton})
        commands->addWidget(b);
    commands->addStretch();
    auto *split = new QSplitter(Qt::Horizontal, this);
    split->addWidget(m_list);
    split->addWidget(m_text);
    split->setStretchFactor(0, 2);
    split->setStretchFactor(1, 3);
    split->setChildrenCollapsible(false);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(commands);
    layout->addWidget(split, 1);
    // The board starts empty with edit, remove and print disabled, and stays so until reload runs,
    // for example through refresh.
    updateCommands();
}

void NotesBoard::reload(qint64 selectId)
{
    m_board = notes::loadBoard(m_s, m_showResolved);
    // Blocking the list's signals keeps showCurrent from running mid-rebuild against items whose
    // indices no longer match; it is called once at the end instead.
    const QSignalBlocker block(m_list);
    m_list->clear();
    QTreeWidgetItem *select = nullptr;
    const QIcon open = style()->standardIcon(QStyle::SP_FileIcon);
    const QIcon resolved = style()->standardIcon(QStyle::SP_DialogApplyButton);
    for (int i = 0; i < m_board.size(); ++i) {
        const notes::Note &n = m_board[i];
        auto *item = new QTreeWidgetItem(m_list);
        item->setIcon(0, n.vyrizeno ? resolved : open);
        item->setText(1, n.nazev);
        // The stored index stays valid until the next reload, because m_board and the items are
        // rebuilt together.
        item->setData(0, Qt::UserRole, i);
        for (int c = 0; c < 2; ++c)
            item->setData(c, kResolvedRole, n.vyrizeno);
        if (n.vyrizeno)
            item->setToolTip(1, QStringLiteral("Vyřízená poznámka"));
        if (n.id == selectId)
            select = item;
    }
    // When selectId is no longer on the board, for example a note hidden by the filter, the first
    // item is selected.
    if (!select && m_list->topLevelItemCount() > 0)
        select = m_list->topLevelItem(0);
    m_list->setCurrentItem(select);
    showCurrent();
    updateCommands();
}

const notes::Note *NotesBoard::current() const
{
    const QTreeWidgetItem *item = m_list->currentItem();
    if (!item)
        return nullptr;
    const int i = item->data(0, Qt::UserRole).toInt();
    return i >= 0 && i < m_board.size() ? &m_board[i] : nullptr;
}

qint64 NotesBoard::currentId() const
{
    const notes::Note *n = current();
    return n ? n->id : 0;
}

void NotesBoard::showCurrent()
{
    const notes::Note *n = current();
    if (!n) {
        m_text->clear();
        return;
    }
    if (Qt::mightBeRichText(n->detail))
        m_text->setHtml(n->detail);
    else
        m_text->setPlainText(n->detail);
    // Remembers the selected note in the user settings; program-supplied notes store their
    // negative id.
    m_s.userSettings.poznamkyId = int(n->id);
}

void NotesBoard::updateCommands()
{
    const bool any = !m_board.isEmpty();
    m_edit->setEnabled(any);
    m_remove->setEnabled(any);
    m_printButton->setEnabled(any && bool(m_print));
    m_filter->setText(m_showResolved ? QStringLiteral("&Skrýt vyřízené") : QStringLiteral("&Zobrazit i vyřízené"));
}

void NotesBoard::addNote()
{
    if (!notes::mayAdd(m_s))
        return;
    // A new note always opens editable; saveNote gives n its new ID, so reload selects it.
    NoteCard card(notes::newNote(), false, window());
    if (card.exec() != QDialog::Accepted)
        return;
    notes::Note n = card.note();
    if (notes::saveNote(m_s, n))
        reload(n.id);
}

void NotesBoard::editNote()
{
    const notes::Note *n = current();
    if (!n)
        return;
    // readOnly can come from mayEdit (the user's level) or from forCard (record open elsewhere).
    // In either case the card opens read-only and nothing is saved.
    bool readOnly = false;
    if (!notes::mayEdit(m_s, *n, readOnly))
        return;
    RecordLock lock = RecordLock::forCard(m_s, QStringLiteral("Poznamky"), n->id, readOnly);
    // A failed lock has already shown its error; the card is not opened.
    if (!lock)
        return;
    NoteCard card(*n, readOnly, window());
    if (card.exec() != QDialog::Accepted || readOnly)
        return;
    notes::Note edited = card.note();
    if (notes::saveNote(m_s, edited)) {
        // The lock is released before reload; on a failed save it is still held until the function
        // returns and the destructor releases it.
        lock.release();
        reload(edited.id);
    }
}

void NotesBoard::removeNote()
{
    const notes::Note *n = current();
    if (!n)
        return;
    // The row is taken before deletion, while m_board still holds the old list, so the neighbour
    // is looked up in it.
    const int row = m_list->indexOfTopLevelItem(m_list->currentItem());
    if (!notes::removeNote(m_s, *n))
        return;
    // The neighbour takes the selection.
    const int next = row + 1 < m_board.size() ? row + 1 : row - 1;
    // Example with five notes: removing row 2 selects the id of old row 3, and removing row 4
    // selects old row 3. With a single note, next is -1, the id becomes 0 and reload falls back to
    // the first item, if any.
    reload(next >= 0 && next < m_board.size() ? m_board[next].id : 0);
}

void NotesBoard::refresh() { reload(currentId()); }

void NotesBoard::toggleFilter()
{
    m_showResolved = !m_showResolved;
    // The selection is kept when the note is still visible after the filter changes; otherwise
    // reload picks the first item.
    reload(currentId());
}

void NotesBoard::printNote()
{
    const notes::Note *n = current();
    // Does nothing without a hook; the print button is then disabled as well.
    if (n && m_print)
        m_print(n->nazev, n->detail, window());
}
