/*
 * Implements the coded-row list that subclasses fill through readRows, editRow and deleteRow.
 * reload rebuilds m_rows and the table together, so table row i always stands for m_rows[i], and
 * every action turns the current row into an ID through m_rows. Activation opens the card in
 * Manage mode, or stores the current ID and accepts in Select mode. add, edit and remove each end
 * in reload, so the table shows the rows as read back after the change. updateButtons reaches into
 * m_management by position, so that list's order matters.
 */
#include "pricelist/ui/CodeListDialog.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

CodeListDialog::CodeListDialog(Session &s, Mode mode, const QString &title, const QString &nameHeader,
                               const QString &explanation, QWidget *parent)
    : QDialog(parent), m_s(s), m_mode(mode)
{
    setWindowTitle(title);
    m_table = new QTableWidget(0, 2, this);
    m_table->setHorizontalHeaderLabels({QStringLiteral("Zkratka"), nameHeader});
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->setColumnWidth(0, 110);
    // Double-click and Enter.
    connect(m_table, &QTableWidget::activated, this, &CodeListDialog::activate);

    m_explanation = new QLabel(explanation, this);
    m_explanation->setWordWrap(true);

    auto *side = new QVBoxLayout;
    // Side buttons are not auto-default, so Enter is not taken by whichever button last had focus
    // and can reach the table's activation instead.
    const auto button = [&](const QString &text, auto slot) {
        auto *b = new QPushButton(text, this);
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, slot);
        side->addWidget(b);
        return b;
    };
    m_ok = button(QStringLiteral("OK"), &CodeListDialog::activate);
    m_ok->setVisible(mode == Mode::Select);
    // The order Přidat, Opravit, Vyjmout, Obnovit is relied on: updateButtons switches indexes 1
    // and 2 by position. Obnovit re-reads the rows and stays on the current row's ID.
    m_management << button(QStringLiteral("&Přidat"), &CodeListDialog::add)
                 << button(QStringLiteral("&Opravit"), &CodeListDialog::edit)
                 << button(QStringLiteral("&Vyjmout"), &CodeListDialog::remove)
                 << button(QStringLiteral("O&bnovit"), [this] { reload(currentId()); });
    side->addStretch();
    auto *close = new QPushButton(mode == Mode::Select ? QStringLiteral("Storno") : QStringLiteral("Zavřít"), this);
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    side->addWidget(close);

    auto *body = new QHBoxLayout;
    body->addWidget(m_table, 1);
    body->addLayout(side);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(body, 1);
    layout->addWidget(m_explanation);
    resize(520, 380);
}

void CodeListDialog::setManagementVisible(bool visible)
{
    for (QPushButton *b : std::as_const(m_management))
        b->setVisible(visible);
    m_explanation->setVisible(visible);
}

void CodeListDialog::positionOnId(qint64 id)
{
    // There is no early exit, so if an ID were listed twice the last such row would win. When
    // nothing matches, the current cell stays where it was; reload has already put it on the first
    // row.
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].id == id)
            m_table->setCurrentCell(i, 0);
}

void CodeListDialog::positionOnCode(const QString &code)
{
    for (int i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i].code.compare(code, Qt::CaseInsensitive) == 0) {
            m_table->setCurrentCell(i, 0);
            return;
        }
    }
}

void CodeListDialog::reload(qint64 id)
{
    m_rows = readRows();
    // Rows are rebuilt from scratch, so table row i matches m_rows[i]; currentId depends on that
    // pairing.
    m_table->setRowCount(int(m_rows.size()));
    for (int i = 0; i < m_rows.size(); ++i) {
        m_table->setItem(i, 0, new QTableWidgetItem(m_rows[i].code));
        m_table->setItem(i, 1, new QTableWidgetItem(m_rows[i].name));
    }
    // The first row is made current as a fallback, so an ID that is gone, or 0, still leaves a row
    // selected when there is one.
    if (!m_rows.isEmpty())
        m_table->setCurrentCell(0, 0);
    positionOnId(id);
    updateButtons();
}

qint64 CodeListDialog::currentId() const
{
    const int r = m_table->currentRow();
    // 0 when no row is current. Callers treat 0 as nothing chosen: edit returns, and editRow(0)
    // means a new row.
    return r >= 0 && r < m_rows.size() ? m_rows[r].id : 0;
}

void CodeListDialog::updateButtons()
{
    const bool any = !m_rows.isEmpty();
    m_ok->setEnabled(any);
    // Only Opravit and Vyjmout depend on rows; Přidat and Obnovit stay enabled on an empty list.
    m_management[1]->setEnabled(any);
    m_management[2]->setEnabled(any);
}

void CodeListDialog::activate()
{
    // On an empty list Enter and double-click do nothing, and in Select mode m_selected stays 0.
    if (m_rows.isEmpty())
        return;
    if (m_mode == Mode::Manage) {
        edit();
        return;
    }
    m_selected = currentId();
    accept();
}

void CodeListDialog::add()
{
    // A result of 0 means nothing was saved, so the list is not re-read.
    if (const qint64 id = editRow(0))
        reload(id);
}

void CodeListDialog::edit()
{
    const qint64 id = currentId();
    if (!id)
        return;
    // reload runs even when the card was cancelled, so the list picks up what was stored meanwhile
    // and stays on the same row.
    editRow(id);
    reload(id);
}

void CodeListDialog::remove()
{
    const int r = m_table->currentRow();
    if (r < 0 || r >= m_rows.size())
        return;
    // Afterwards the row that followed becomes current, the preceding one at the end.
    const qint64 next = r + 1 < m_rows.size() ? m_rows[r + 1].id : (r > 0 ? m_rows[r - 1].id : 0);
    const qint64 id = m_rows[r].id;
    // If the delete fails, the same row stays current.
    reload(deleteRow(id) ? next : id);
}
