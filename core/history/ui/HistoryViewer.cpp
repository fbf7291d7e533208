/*
 * Builds the modal "Historie akcí" dialog for one offer. The constructor loads the offer's entries
 * once, fills the upper list and builds a two-page stack: page 0 says no preview exists and page 1
 * shows the saved offer. Selecting a list row calls showEntry, which reads that entry's copies
 * from the database on every selection. It then either switches to page 0 or fills the header
 * fields, sums and item grid from the copies. The purchase-price rows in the sums follow the
 * session flag, applied at start and again after Ctrl+Q toggles it.
 */
#include "core/history/ui/HistoryViewer.h"

#include "core/Session.h"
#include "core/users/Users.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
// Takes the first ten characters so that both a bare ISO date and one with a time part parse; any
// other text, including an invalid or empty value, gives an empty result.
QString dateText(const QVariant &v)
{
    const QDate d = QDate::fromString(v.toString().left(10), Qt::ISODate);
    return d.isValid() ? d.toString(QStringLiteral("dd.MM.yyyy")) : QString();
}

// Stored with up to four places: shown with what they carry, at least two.
QString numberText(double v)
{
    // Formats with four decimals in the current locale, then drops at most two trailing zeros. So
    // 2.5 gives 2.5000 and then 2.50, while 1.125 gives 1.1250 and then 1.125, always with the
    // locale's decimal sign; the result keeps two to four decimals.
    QString t = QLocale().toString(v, 'f', 4);
    for (int i = 0; i < 2 && t.endsWith(QLatin1Char('0')); ++i)
        t.chop(1);
    return t;
}

QLineEdit *readOnlyField(QWidget *parent)
{
    auto *e = new QLineEdit(parent);
    e->setReadOnly(true);
    return e;
}

QTableWidget *grid(const QStringList &titles, QWidget *parent)
{
    // A read-only table with whole-row single selection, rows slightly taller than the font (its
    // height plus 6 pixels), and the last column taking the spare width unless a caller turns that
    // off, as the item grid does.
    auto *t = new QTableWidget(0, titles.size(), parent);
    t->setHorizontalHeaderLabels(titles);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    t->horizontalHeader()->setStretchLastSection(true);
    t->verticalHeader()->setDefaultSectionSize(t->fontMetrics().height() + 6);
    return t;
}
} // namespace

HistoryViewer::HistoryViewer(Session &s, int offerId, QWidget *parent)
    : QDialog(parent), m_session(s), m_entries(historyEntries(s, offerId)), m_currency(s.settings.symbolMeny)
{
    setWindowTitle(QStringLiteral("Historie akcí"));
    resize(820, 720);

    m_list = grid({QStringLiteral("Datum"), QStringLiteral("Čas"), QStringLiteral("Typ akce"), QStringLiteral("Uživatel"),
                   QStringLiteral("Popis")},
                  this);
    m_list->setObjectName(QStringLiteral("entries"));
    m_list->verticalHeader()->hide();
    // Rows follow m_entries, which historyEntries returns oldest first, so row r is entry r and
    // the last row is the newest.
    m_list->setRowCount(m_entries.size());
    for (int r = 0; r < m_entries.size(); ++r) {
        const HistoryEntry &e = m_entries[r];
        const QStringList cells = {e.actionDate.toString(QStringLiteral("dd.MM.yyyy")), e.actionDate.toString(QStringLiteral("hh:mm")),
                                   e.actionType == ActionType::Added ? QStringLiteral("Přidání") : QStringLiteral("Změna"),
                                   e.userName, e.description};
        for (int c = 0; c < cells.size(); ++c)
            m_list->setItem(r, c, new QTableWidgetItem(cells[c]));
    }
    m_list->resizeColumnsToContents();

    auto *help = new QLabel(QStringLiteral("Pomocí historie akcí (seznam se plní automaticky po každém uložení dokladu) "
                                           "můžete dohledat prováděné změny s konkrétní nabídkou. Úroveň logování se "
                                           "nastavuje v globálním nastavení programu."),
                            this);
    help->setWordWrap(true);

    // The preview: a page for entries without copies and one with the offer.
    m_preview = new QStackedWidget(this);
    auto *none = new QLabel(QStringLiteral("Náhled není k dispozici."), m_preview);
    none->setObjectName(QStringLiteral("noPreview"));
    none->setAlignment(Qt::AlignCenter);
    // Page 0; showEntry switches to it whenever the selected entry has no header copy.
    m_preview->addWidget(none);

    auto *page = new QWidget(m_preview);
    m_title = new QLabel(page);
    m_title->setObjectName(QStringLiteral("title"));
    QFont bold = m_title->font();
    bold.setBold(true);
    m_title->setFont(bold);

    auto *header = new QFormLayout;
    m_popis = readOnlyField(page);
    m_stav = readOnlyField(page);
    m_vystaveno = readOnlyField(page);
    m_platnost = readOnlyField(page);
    m_vyrizeno = readOnlyField(page);
    m_odberatel = new QPlainTextEdit(page);
    m_odberatel->setReadOnly(true);
    // About five text lines high, enough for the up to four address lines showEntry writes.
    m_odberatel->setMaximumHeight(m_odberatel->fontMetrics().height() * 5 + 12);
    header->addRow(QStringLiteral("Interní popis"), m_popis);
    header->addRow(QStringLiteral("Stav nabídky"), m_stav);
    header->addRow(QStringLiteral("Vystaveno"), m_vystaveno);
    header->addRow(QStringLiteral("Platnost do"), m_platnost);
    header->addRow(QStringLiteral("Vyřízeno (zamítnuto)"), m_vyrizeno);
    header->addRow(QStringLiteral("Odběratel"), m_odberatel);

    auto *sums = new QGroupBox(QStringLiteral("Součty"), page);
    auto *sumsForm = new QFormLayout(sums);
    m_celkemNC = readOnlyField(sums);
    m_celkemNC->setObjectName(QStringLiteral("celkemNC"));
    m_zisk = readOnlyField(sums);
    m_zisk->setObjectName(QStringLiteral("zisk"));
    m_celkemBDPH = readOnlyField(sums);
    m_celkem = readOnlyField(sums);
    // These labels are kept as members, unlike the other form rows, because applyPurchasePrices
    // hides them together with their fields.
    m_celkemNCLabel = new QLabel(QStringLiteral("Celkem nákupní cena"), sums);
    m_ziskLabel = new QLabel(QStringLiteral("Celkový zisk"), sums);
    sumsForm->addRow(m_celkemNCLabel, m_celkemNC);
    sumsForm->addRow(m_ziskLabel, m_zisk);
    sumsForm->addRow(QStringLiteral("Celkem bez DPH"), m_celkemBDPH);
    sumsForm->addRow(QStringLiteral("Celkem s DPH"), m_celkem);

    auto *top = new QHBoxLayout;
    top->addLayout(header, 3);
    top->addWidget(sums, 2, Qt::AlignTop);

    m_items = grid({QStringLiteral("Popis položky"), QStringLiteral("Počet"), QStringLiteral("m.j."), QStringLiteral("Za m.j. bez DPH")},
                   page);
    m_items->setObjectName(QStringLiteral("items"));
    // The description takes the spare width; the last column then keeps its own width instead of
    // stretching.
    m_items->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_items->horizontalHeader()->setStretchLastSection(false);

    auto *pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->addWidget(m_title);
    pageLayout->addLayout(top);
    pageLayout->addWidget(m_items, 1);
    m_preview->addWidget(page);

    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("Zavřít"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_list, 1);  // the preview gets the larger share
    layout->addWidget(help);
    layout->addWidget(m_preview, 3);
    layout->addWidget(buttons);

    // currentCellChanged also fires on the selection made at the end of the constructor, so this
    // connection has to exist before it; only the new row argument is used.
    connect(m_list, &QTableWidget::currentCellChanged, this, [this](int row) { showEntry(row); });
    connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q), this), &QShortcut::activated, this,
            &HistoryViewer::togglePurchasePrices);

    // Applies the session's purchase-price flag before any entry is shown.
    applyPurchasePrices();
    // With no entries nothing fires currentCellChanged, so the empty page is chosen directly;
    // otherwise selecting the last row, the newest entry, shows its preview through the signal.
    if (m_entries.isEmpty())
        showEntry(-1);
    else
        m_list->setCurrentCell(int(m_entries.size()) - 1, 0);
}

void HistoryViewer::showEntry(int row)
{
    // An out-of-range row, such as -1 for an empty list, gives an empty copy without a database
    // read. An entry saved without copies also has an empty header, and both cases show page 0.
    const OfferCopy copy = row >= 0 && row < m_entries.size() ? loadCopies(m_session, m_entries[row].id) : OfferCopy{};
    if (copy.header.rows.isEmpty()) {
        m_preview->setCurrentIndex(0);
        return;
    }
    const TableCopy &h = copy.header;
    // Both helpers read row 0, the single offer row. A column missing from the copy gives an
    // invalid value, so an empty text or an amount of 0.
    const auto text = [&h](const char *column) { return h.value(0, QLatin1String(column)).toString(); };
    // Appends a space and the currency symbol taken from the session settings when the dialog was
    // built, so a settings change does not reach an open viewer.
    const auto amount = [&](const char *column) {
        return amountText(h.value(0, QLatin1String(column)).toDouble()) + QLatin1Char(' ') + m_currency;
    };
    // The time comes from the entry rather than the copy, so the title shows when the action was
    // recorded.
    m_title->setText(QStringLiteral("Náhled na nabídku %1 k %2 hod.")
                         .arg(text("Doklad"), m_entries[row].actionDate.toString(QStringLiteral("dd.MM.yyyy hh:mm"))));
    m_popis->setText(text("Popis"));
    m_stav->setText(offerStateText(h.value(0, QStringLiteral("IDStav")).toInt()));
    m_vystaveno->setText(dateText(h.value(0, QStringLiteral("DatVystaveni"))));
    m_platnost->setText(dateText(h.value(0, QStringLiteral("DatPlatnosti"))));
    m_vyrizeno->setText(dateText(h.value(0, QStringLiteral("DatVyrizeni"))));
    QStringList address;
    // Postal code and place share one line, trimmed so that one missing part leaves no stray
    // space; lines that end up empty are skipped.
    for (const QString &line : {text("AdrNazev"), text("AdrKontakt"), text("AdrUlice"),
                                (text("AdrPsc") + QLatin1Char(' ') + text("AdrMisto")).trimmed()})
        if (!line.isEmpty())
            address << line;
    m_odberatel->setPlainText(address.join(QLatin1Char('\n')));
    m_celkemNC->setText(amount("CelkemNC"));
    m_zisk->setText(amount("Zisk"));
    m_celkemBDPH->setText(amount("CelkemBDPH"));
    m_celkem->setText(amount("Celkem"));

    const TableCopy &items = copy.items;
    // Removes the previous entry's items before resizing, so rows kept by setRowCount start blank.
    m_items->clearContents();
    m_items->setRowCount(int(items.rows.size()));
    QStringList order;
    for (int r = 0; r < items.rows.size(); ++r) {
        const auto v = [&](const char *column) { return items.value(r, QLatin1String(column)); };
        // A heading row also counts as plain: both kinds show only the description, and headings
        // are additionally bold.
        const bool heading = v("Nadpisova").toBool();
        const bool plain = heading || v("Textova").toBool();
        // Collected Poradi values become the row labels once the loop ends.
        order << v("Poradi").toString();
        const QStringList cells = {v("Popis").toString(), plain ? QString() : numberText(v("PocetMJ").toDouble()),
                                   plain ? QString() : v("MJ").toString(), plain ? QString() : numberText(v("PCBDPHMJ").toDouble())};
        for (int c = 0; c < cells.size(); ++c) {
            auto *cell = new QTableWidgetItem(cells[c]);
            // Count and unit price are the numeric columns, so they are right-aligned.
            if (c == 1 || c == 3)
                cell->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            if (heading) {
                QFont f = m_items->font();
                f.setBold(true);
                cell->setFont(f);
            }
            m_items->setItem(r, c, cell);
        }
    }
    m_items->setVerticalHeaderLabels(order);  // the order number beside each item
    m_preview->setCurrentIndex(1);
}

void HistoryViewer::applyPurchasePrices()
{
    // Both the label and the field of the purchase total and the profit follow the flag; the
    // totals without and with VAT are not touched here.
    const bool shown = m_session.showPurchasePrices;
    for (QWidget *w : {static_cast<QWidget *>(m_celkemNCLabel), static_cast<QWidget *>(m_celkemNC),
                       static_cast<QWidget *>(m_ziskLabel), static_cast<QWidget *>(m_zisk)})
        w->setVisible(shown);
}

void HistoryViewer::togglePurchasePrices()
{
    // The flag is re-read only when the shared toggle reports true; on false the fields stay as
    // they were.
    if (::togglePurchasePrices(m_session))
        applyPurchasePrices();
}

void openHistoryViewer(Session &s, int offerId, QWidget *parent)
{
    // The dialog lives on the stack and exec blocks until it closes, so the Session it references
    // only has to outlive this call.
    HistoryViewer viewer(s, offerId, parent);
    viewer.exec();
}
