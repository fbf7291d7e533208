/*
 * Fills the shared CodeListDialog with price levels and connects it to the level card and to
 * deletePriceLevel. The overrides supply the rows, the edit of a new or stored level and the
 * delete. The free functions open the list for management, or for picking a level found by its
 * code with the management buttons shown or hidden, and both first check the open right of the
 * price-list module.
 */
#include "pricelist/ui/PriceLevelList.h"

#include "core/Session.h"
#include "core/users/Rights.h"
#include "pricelist/PriceLevels.h"
#include "pricelist/ui/PriceLevelCard.h"

using namespace pricelist;

PriceLevelList::PriceLevelList(Session &s, Mode mode, QWidget *parent)
    : CodeListDialog(s, mode, QStringLiteral("Cenové hladiny"), QStringLiteral("Popis cenové hladiny"),
                     QStringLiteral("Cenová hladina představuje proměnnou jednotku, která může být definována jako "
                                    "sleva, marže nebo rabat z určené výchozí ceny. Zvláštní typ představuje tzv. "
                                    "fixní hladina, kterou lze použít pro individuální ceny v ceníku."),
                     parent)
{
    // The rows are read once the dialog is built, so the list opens already filled.
    reload(0);
}

QList<CodeListDialog::Row> PriceLevelList::readRows()
{
    QList<Row> rows;
    // Each level gives one row made of its id, its code (Zkratka) and its description (Popis).
    for (const PriceLevel &l : loadPriceLevels(m_s.company))
        rows.append({l.ID, l.Zkratka, l.Popis});
    return rows;
}

qint64 PriceLevelList::editRow(qint64 id)
{
    const std::optional<PriceLevel> saved = editPriceLevel(m_s, id, this);
    // 0 tells the list that nothing was saved, because the card was refused or cancelled.
    return saved ? saved->ID : 0;
}

bool PriceLevelList::deleteRow(qint64 id) { return deletePriceLevel(m_s, id); }

void openPriceLevelList(Session &s, QWidget *parent)
{
    // Without the open right of the Cenik module, no list is shown.
    if (!checkRight(s, Module::Cenik, Access::Open))
        return;
    PriceLevelList list(s, CodeListDialog::Mode::Manage, parent);
    list.exec();
}

std::optional<PriceLevel> choosePriceLevel(Session &s, const QString &code, bool managementButtons, QWidget *parent)
{
    if (!checkRight(s, Module::Cenik, Access::Open))
        return std::nullopt;
    PriceLevelList list(s, CodeListDialog::Mode::Select, parent);
    // Callers choose whether the user may also create, edit or delete levels while picking one.
    list.setManagementVisible(managementButtons);
    // The list is positioned by code, unlike the group list, which is positioned by id.
    list.positionOnCode(code);
    if (list.exec() != QDialog::Accepted)
        return std::nullopt;
    // The level is read again by the selected id, so the caller gets the stored record.
    return loadPriceLevel(s.company, list.selectedId());
}
