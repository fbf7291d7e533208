/*
 * Shows the rows that identifierBreakdown builds from the offer items in a read-only table. Rows
 * can be marked with Insert, Ctrl+click or Ctrl+plus/minus, and a one-row footer with the sums of
 * the marked rows is kept aligned under the table's columns. m_marked holds row indices into
 * m_rows, and showMarks repaints the marks and the sums after every change. markInOffer turns the
 * marked rows, or the current one, into identifier codes, marks the matching items in the
 * referenced item list and accepts. That list is held by reference and must outlive the dialog.
 */
#include "offers/ui/IdentifierBreakdownDialog.h"

#include "core/Session.h"
#include "core/users/Users.h"
#include "offers/ui/NumberEdit.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace offers;

namespace {
// The column order is also the index into the sums array in showMarks; ColumnCount, being last,
// gives the column count.
enum Column { Zkratka, Popis, NakCena, ProdBDPH, ProdSDPH, Zisk, ColumnCount };
const QColor kMarked(192, 192, 192);

// Always two decimals, followed by a space as in the header labels.
QString amount(double v) { return numberText(v, 2, 2) + QLatin1Char(' '); }

QTableWidgetItem *cell(const QString &text, bool number)
{
    auto *item = new QTableWidgetItem(text);
    item->setTextAlignment(number ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignLeft | Qt::AlignVCenter);
    return item;
}
} // namespace

IdentifierBreakdownDialog::IdentifierBreakdownDialog(Session &s, QList<OfferItem> &items, QWidget *parent)
    : QDialog(parent), m_s(s), m_items(items)
{
    setWindowTitle(QStringLiteral("Rozpis identifikátorů"));
    // The rows are built only when there are items, otherwise the table stays empty. The user's
    // NakupniCeny permission is passed on to the breakdown.
    if (!items.isEmpty())
        m_rows = identifierBreakdown(items, pricelist::loadIdentifiers(s.company), s.user.has(Permission::NakupniCeny));

    // One table row per breakdown row, with every cell filled below. showMarks relies on item()
    // never being null for these rows.
    m_table = new QTableWidget(int(m_rows.size()), ColumnCount, this);
    m_table->setHorizontalHeaderLabels({QStringLiteral("Zkratka "), QStringLiteral("Popis "), QStringLiteral("Nák. cena "),
                                        QStringLiteral("Bez DPH "), QStringLiteral("S DPH "), QStringLiteral("Zisk ")});
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->verticalHeader()->hide();
    m_table->setColumnWidth(Popis, 220);
    for (int r = 0; r < m_rows.size(); ++r) {
        const BreakdownRow &row = m_rows[r];
        m_table->setItem(r, Zkratka, cell(row.ZkrIdent, false));
        m_table->setItem(r, Popis, cell(row.PopisIdent, false));
        m_table->setItem(r, NakCena, cell(amount(row.NakCena), true));
        m_table->setItem(r, ProdBDPH, cell(amount(row.ProdBDPH), true));
        m_table->setItem(r, ProdSDPH, cell(amount(row.ProdSDPH), true));
        m_table->setItem(r, Zisk, cell(amount(row.Zisk), true));
    }
    if (!m_rows.isEmpty())
        m_table->setCurrentCell(0, 0);

    // The footer: the sums of the marked rows under their columns.
    m_footer = new QTableWidget(1, ColumnCount, this);
    m_footer->horizontalHeader()->hide();
    m_footer->verticalHeader()->hide();
    m_footer->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_footer->setSelectionMode(QAbstractItemView::NoSelection);
    m_footer->setFocusPolicy(Qt::NoFocus);
    m_footer->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_footer->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Exactly one row plus the frame, so the footer takes no extra height.
    m_footer->setFixedHeight(m_footer->rowHeight(0) + 2 * m_footer->frameWidth());
    for (int c = 0; c < ColumnCount; ++c) {
        m_footer->setItem(0, c, cell(QString(), true));
        // The widths are copied once here and then kept in step by sectionResized. Horizontal
        // scrolling is mirrored from the table, which is why the footer's own scroll bars are off.
        m_footer->setColumnWidth(c, m_table->columnWidth(c));
    }
    connect(m_table->horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int column, int, int size) { m_footer->setColumnWidth(column, size); });
    connect(m_table->horizontalScrollBar(), &QScrollBar::valueChanged, m_footer->horizontalScrollBar(),
            &QScrollBar::setValue);

    m_sum = new QCheckBox(QStringLiteral("součet ozn."), this);
    m_sum->setToolTip(QStringLiteral("Součtovat označené položky"));
    // The checkbox starts from the user settings and writes each change back to the session's
    // settings.
    m_sum->setChecked(s.userSettings.soucetOznRozpis);
    connect(m_sum, &QCheckBox::toggled, this, [this](bool on) {
        m_s.userSettings.soucetOznRozpis = on;
        showMarks();
    });

    auto *note = new QLabel(
        QStringLiteral("<span style='color:red'>Součet</span> všech záznamů v tabulce <span style='color:red'>nemusí "
                       "souhlasit s celkovou cenou nabídky</span> v těchto případech:<br>"
                       "- nabídka obsahuje jednu nebo více položek bez identifikátoru<br>"
                       "- nějaký identifikátor (uvedený na položce nabídky) má aktivní přepínač \"nepoužívat v "
                       "rozpisu\"<br>- některá položka v nabídce obsahuje více identifikátorů"),
        this);
    note->setWordWrap(true);

    m_mark = new QPushButton(QStringLiteral("Označit v nabídce"), this);
    m_mark->setToolTip(QStringLiteral("Označit vybrané identifikátory v nabídce"));
    m_mark->setEnabled(!m_rows.isEmpty());
    m_mark->setDefault(true);
    connect(m_mark, &QPushButton::clicked, this, &IdentifierBreakdownDialog::markInOffer);
    auto *close = new QPushButton(QStringLiteral("Zavřít"), this);
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    auto *menu = new QMenu(this);
    menu->addAction(QStringLiteral("Označit vše (Ctrl+plus)"), QKeySequence(Qt::CTRL | Qt::Key_Plus), this,
                    [this] { setAllMarks(true); });
    menu->addAction(QStringLiteral("Zrušit označení (Ctrl+mínus)"), QKeySequence(Qt::CTRL | Qt::Key_Minus), this,
                    [this] { setAllMarks(false); });
    // Adding the menu's actions to the dialog makes Ctrl+plus and Ctrl+minus work without the menu
    // being open.
    addActions(menu->actions());
    m_table->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_table, &QWidget::customContextMenuRequested, this,
            [this, menu](const QPoint &pos) { menu->exec(m_table->viewport()->mapToGlobal(pos)); });
    connect(m_table, &QTableWidget::currentCellChanged, this, &IdentifierBreakdownDialog::showMarks);
    // Ctrl+Q toggles the purchase-price display for the whole session. The columns are re-hidden
    // only when togglePurchasePrices reports a change.
    connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q), this), &QShortcut::activated, this, [this] {
        if (togglePurchasePrices(m_s))
            applyPurchasePrices();
    });
    m_table->installEventFilter(this);
    m_table->viewport()->installEventFilter(this);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_sum);
    buttons->addStretch();
    buttons->addWidget(m_mark);
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_table, 1);
    layout->addWidget(m_footer);
    layout->addWidget(note);
    layout->addLayout(buttons);
    resize(760, 460);
    // The column visibility is set before the first showMarks, so the hidden columns start hidden.
    applyPurchasePrices();
    showMarks();
}

void IdentifierBreakdownDialog::applyPurchasePrices()
{
    for (QTableWidget *t : {m_table, m_footer}) {
        // The same columns are hidden in both tables, which keeps the footer aligned under the
        // table.
        t->setColumnHidden(NakCena, !m_s.showPurchasePrices);
        t->setColumnHidden(Zisk, !m_s.showPurchasePrices);
    }
}

void IdentifierBreakdownDialog::toggleMark(int row)
{
    // Row -1 is ignored: there is no current row, or rowAt was given a click below the last row.
    if (row < 0 || row >= m_rows.size())
        return;
    // remove() returns false when the row was not marked, so this single step toggles the mark.
    if (!m_marked.remove(row))
        m_marked.insert(row);
    showMarks();
}

void IdentifierBreakdownDialog::setAllMarks(bool marked)
{
    m_marked.clear();
    if (marked)
        for (int r = 0; r < m_rows.size(); ++r)
            m_marked.insert(r);
    showMarks();
}

void IdentifierBreakdownDialog::showMarks()
{
    double sums[ColumnCount] = {};
    for (int r = 0; r < m_rows.size(); ++r) {
        const bool marked = m_marked.contains(r);
        for (int c = 0; c < ColumnCount; ++c) {
            // Every cell of every row is repainted on each call, so any change in m_marked is
            // reflected at once.
            m_table->item(r, c)->setBackground(marked ? QBrush(kMarked) : QBrush());
            m_table->item(r, c)->setForeground(marked ? QBrush(Qt::white) : QBrush());
        }
        if (marked) {
            sums[NakCena] += m_rows[r].NakCena;
            sums[ProdBDPH] += m_rows[r].ProdBDPH;
            sums[ProdSDPH] += m_rows[r].ProdSDPH;
            sums[Zisk] += m_rows[r].Zisk;
        }
    }
    // A marked current row in navy.
    m_table->setStyleSheet(m_marked.contains(m_table->currentRow())
                               ? QStringLiteral("QTableWidget { selection-background-color: navy; }")
                               : QString());
    // Only the four amount columns get sums; the code and description cells stay empty.
    for (int c : {NakCena, ProdBDPH, ProdSDPH, Zisk})
        m_footer->item(0, c)->setText(amount(sums[c]));
    // When the checkbox is off the footer is hidden, but the sums are still computed and ready.
    m_footer->setVisible(m_sum->isChecked());
}

void IdentifierBreakdownDialog::markInOffer()
{
    if (m_rows.isEmpty())
        return;
    // With nothing marked the current row is used, with -1 mapped to 0. It is inserted into
    // m_marked, so it stays marked if marking fails later.
    if (m_marked.isEmpty())
        m_marked.insert(qMax(0, m_table->currentRow()));
    QStringList codes;
    // QSet has no defined order, so the codes come in no particular order.
    for (int r : std::as_const(m_marked))
        codes << m_rows[r].ZkrIdent;
    markItemsWithIdentifiers(m_items, codes);
    accept();
}

bool IdentifierBreakdownDialog::eventFilter(QObject *watched, QEvent *event)
{
    // Enter in the table runs markInOffer and is consumed here, so it is not handled again by the
    // dialog's default button.
    if (watched == m_table && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            markInOffer();
            return true;
        }
        if (key->key() == Qt::Key_Insert) {
            const int row = m_table->currentRow();
            toggleMark(row);
            // After toggling, the cursor moves one row down, so holding Insert marks a run of
            // rows.
            if (row + 1 < m_rows.size())
                m_table->setCurrentCell(row + 1, m_table->currentColumn());
            return true;
        }
    } else if (watched == m_table->viewport() && event->type() == QEvent::MouseButtonPress) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // Ctrl+click toggles the mark. The event is still passed on, so the click also moves the
        // current row.
        if (mouse->modifiers() & Qt::ControlModifier)
            toggleMark(m_table->rowAt(mouse->position().toPoint().y()));
    }
    return QDialog::eventFilter(watched, event);
}
