/*
 * Implements the group chooser for one sheet. reload fills the table and m_ids in parallel from
 * loadGroups, so the current row maps to an ID through m_ids. Přidat and Opravit open the group
 * card through editGroup and then reload. OK and double-click store the current ID and accept only
 * when it is nonzero. chooseGroup checks the Open right and gives nullopt for a refusal or a
 * cancel.
 */
#include "pricelist/ui/GroupSelectList.h"

#include "core/Session.h"
#include "core/users/Rights.h"
#include "pricelist/SheetsAndGroups.h"
#include "pricelist/ui/GroupCard.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace pricelist;

GroupSelectList::GroupSelectList(Session &s, qint64 sheet, qint64 current, QWidget *parent)
    : QDialog(parent), m_s(s), m_sheet(sheet)
{
    setWindowTitle(QStringLiteral("Výběr skladové skupiny"));
    m_table = new QTableWidget(0, 2, this);
    m_table->setHorizontalHeaderLabels({QStringLiteral("Název"), QStringLiteral("Kód")});
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->verticalHeader()->hide();
    m_table->setColumnWidth(0, 220);
    m_table->horizontalHeader()->setStretchLastSection(true);
    // The clicked cell is current by the time the double-click arrives, so choose reads it through
    // currentId.
    connect(m_table, &QTableWidget::cellDoubleClicked, this, &GroupSelectList::choose);

    auto *side = new QVBoxLayout;
    const auto button = [&](const QString &text, auto slot) {
        auto *b = new QPushButton(text, this);
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, slot);
        side->addWidget(b);
        return b;
    };
    m_ok = button(QStringLiteral("OK"), [this] { choose(); });
    // OK is the default button, so Enter chooses; the other buttons are not auto-default and never
    // take Enter.
    m_ok->setDefault(true);
    button(QStringLiteral("Storno"), [this] { reject(); });
    button(QStringLiteral("&Přidat"), [this] {
        // The list is reloaded only when a new group was saved, and it is positioned on that
        // group.
        if (const qint64 id = editGroup(m_s, GroupCardMode::New, 0, m_sheet, this))
            reload(id);
    });
    m_edit = button(QStringLiteral("&Opravit"), [this] {
        const qint64 id = currentId();
        if (id)
            editGroup(m_s, GroupCardMode::Edit, id, m_sheet, this);
        // The list is reloaded even after a cancel, or with no row (id 0); a missing ID then lands
        // on the first row.
        reload(id);
    });
    side->addStretch();
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(m_table, 1);
    layout->addLayout(side);
    resize(440, 320);
    reload(current);
}

void GroupSelectList::reload(qint64 current)
{
    const QList<Group> groups = loadGroups(m_s.company, m_sheet);
    m_ids.clear();
    m_table->setRowCount(int(groups.size()));
    for (int i = 0; i < groups.size(); ++i) {
        m_ids.append(groups[i].ID);
        m_table->setItem(i, 0, new QTableWidgetItem(groups[i].Nazev));
        m_table->setItem(i, 1, new QTableWidgetItem(groups[i].Kod));
    }
    if (!m_ids.isEmpty())
        m_table->setCurrentCell(int(qMax<qsizetype>(0, m_ids.indexOf(current))), 0);
    // With no groups only Přidat and Storno can be used.
    m_ok->setEnabled(!m_ids.isEmpty());
    m_edit->setEnabled(!m_ids.isEmpty());
}

qint64 GroupSelectList::currentId() const
{
    const int row = m_table->currentRow();
    return row >= 0 && row < m_ids.size() ? m_ids[row] : 0;
}

void GroupSelectList::choose()
{
    m_selected = currentId();
    // With no current row m_selected is 0 and the dialog stays open.
    if (m_selected)
        accept();
}

std::optional<qint64> chooseGroup(Session &s, qint64 sheet, qint64 current, QWidget *parent)
{
    if (!checkRight(s, Module::Cenik, Access::Open))
        return std::nullopt;
    GroupSelectList list(s, sheet, current, parent);
    if (list.exec() != QDialog::Accepted)
        return std::nullopt;
    // An accepted list always carries a nonzero ID, because choose accepts only then.
    return list.selectedId();
}
