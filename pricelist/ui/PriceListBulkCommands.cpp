/*
 * Connects the price-list window's marks to the repricing and bulk-change wizards. markedScope
 * turns the marked items, and the marked groups while groups are shown, into a RunScope.
 * runFromWindow places the wizard between beginBulkRun and endBulkRun and passes a callback that
 * makes each group current during the run. The whole-list entry points build a scope that holds
 * only the WholePriceList kind and pass no window callback.
 */
#include "pricelist/ui/PriceListBulkCommands.h"

#include "core/Session.h"
#include "pricelist/PriceListModels.h"
#include "pricelist/SheetsAndGroups.h"
#include "pricelist/ui/BulkChangeWizard.h"
#include "pricelist/ui/PriceListWindow.h"
#include "pricelist/ui/RepricingWizard.h"

#include <QMenu>

using namespace pricelist;

namespace {

// The scope of the window's marks, or nullopt (message shown).
std::optional<RunScope> markedScope(Session &s, PriceListWindow *window)
{
    const QList<qint64> items = window->itemModel()->markedInListOrder();
    // Group marks count only while the window shows its groups; otherwise they are ignored.
    const QList<qint64> groups = window->groupsShown() ? window->groupModel()->markedInListOrder() : QList<qint64>{};
    const std::optional<BulkScope> kind = scopeFromMarks(s.prompter, items.size(), groups.size());
    if (!kind)
        return std::nullopt;
    RunScope scope;
    scope.kind = *kind;
    scope.items = items;
    // A marked group that no longer loads is left out of scope.groups. The kind has already been
    // chosen from counts that include it.
    for (const qint64 id : groups)
        if (const std::optional<Group> g = loadGroup(s.company, id))
            scope.groups.append({g->ID, g->Nazev});
    return scope;
}

void runFromWindow(Session &s, PriceListWindow *window, bool repricing)
{
    const std::optional<RunScope> scope = markedScope(s, window);
    if (!scope)
        return;
    // Each marked group becomes current while the run works on it; afterwards the marks are
    // cleared, both lists re-read, back at the group and item that were current.
    window->beginBulkRun();
    const auto showGroup = [window](qint64 group) { window->showRunGroup(group); };
    // The callback hands each group the wizard works on to the window, so that group becomes
    // current during the run.
    const bool ran = repricing ? startRepricing(s, *scope, window, showGroup) : startBulkChange(s, *scope, window, showGroup);
    // endBulkRun is called after either outcome and is told whether the wizard ran.
    window->endBulkRun(ran);
}

} // namespace

void addBulkCommands(Session &s, PriceListWindow *window)
{
    QMenu *menu = window->otherMenu();
    menu->addSeparator();
    // The lambdas hold the session by reference. With the window as the context object, the
    // connections are removed when the window is destroyed.
    QObject::connect(menu->addAction(QStringLiteral("Přecenit nákupní a prodejní ceny")), &QAction::triggered, window,
                     [&s, window] { runFromWindow(s, window, true); });
    QObject::connect(menu->addAction(QStringLiteral("Hromadně nastavit údaje na položkách")), &QAction::triggered, window,
                     [&s, window] { runFromWindow(s, window, false); });
}

void startWholeListRepricing(Session &s, QWidget *parent)
{
    RunScope scope;
    // No items or groups are set; the kind alone selects the whole price list.
    scope.kind = BulkScope::WholePriceList;
    startRepricing(s, scope, parent);
}

void startWholeListBulkChange(Session &s, QWidget *parent)
{
    RunScope scope;
    scope.kind = BulkScope::WholePriceList;
    startBulkChange(s, scope, parent);
}
