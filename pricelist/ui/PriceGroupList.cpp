/*
 * Fills the shared CodeListDialog with price groups and connects it to the group card and to
 * deletePriceGroup. The three overrides supply the rows, the edit of a new or stored entry and the
 * delete. The two free functions open the list to manage groups or to pick one, and both first
 * check the open right of the price-list module.
 */
#include "pricelist/ui/PriceGroupList.h"

#include "core/Session.h"
#include "core/users/Rights.h"
#include "pricelist/PriceLevels.h"
#include "pricelist/ui/PriceGroupCard.h"

using namespace pricelist;

PriceGroupList::PriceGroupList(Session &s, Mode mode, QWidget *parent)
    : CodeListDialog(s, mode, QStringLiteral("Cenové skupiny"), QStringLiteral("Popis cenové skupiny"),
                     QStringLiteral("Cenová skupina může sdružovat tzv. cenové hladiny, pomocí kterých lze nadefinovat "
                                    "další ceny na položce v ceníku."),
                     parent)
{
    // The rows are read once the dialog is built, so the list opens already filled.
    reload(0);
}

QList<CodeListDialog::Row> PriceGroupList::readRows()
{
    QList<Row> rows;
    // Each group gives one row made of its id, its code (Zkratka) and its description (Popis).
    for (const PriceGroupRecord &g : loadPriceGroups(m_s.company, false))
        rows.append({g.ID, g.Zkratka, g.Popis});
    return rows;
}

qint64 PriceGroupList::editRow(qint64 id)
{
    const std::optional<PriceGroupRecord> saved = editPriceGroup(m_s, id, this);
    // 0 tells the list that nothing was saved. editPriceGroup returns nullopt when the card is
    // refused or cancelled.
    return saved ? saved->ID : 0;
}

bool PriceGroupList::deleteRow(qint64 id) { return deletePriceGroup(m_s, id); }

void openPriceGroupList(Session &s, QWidget *parent)
{
    // Without the open right of the Cenik module, no list is shown and nothing happens.
    if (!checkRight(s, Module::Cenik, Access::Open))
        return;
    PriceGroupList list(s, CodeListDialog::Mode::Manage, parent);
    list.exec();
}

std::optional<PriceGroupRecord> choosePriceGroup(Session &s, qint64 id, QWidget *parent)
{
    if (!checkRight(s, Module::Cenik, Access::Open))
        return std::nullopt;
    PriceGroupList list(s, CodeListDialog::Mode::Select, parent);
    list.positionOnId(id);
    if (list.exec() != QDialog::Accepted)
        return std::nullopt;
    // The group is read again by the selected id, so the caller gets the record as stored rather
    // than the list's display row.
    return loadPriceGroup(s.company, list.selectedId());
}
