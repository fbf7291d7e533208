/*
 * Builds a standalone window around one offer. It loads the stored offer, or seeds a new header
 * with today's date, the settings' VAT rates and the settings' rounding flag. It then stacks the
 * items view, a bar of the view's commands with discount, VAT and save buttons, and the totals
 * panel. Each change reported by the items view or accepted in the VAT dialog sets the modified
 * flag and recomputes the totals; a successful save clears the flag. The view holds m_offer by
 * reference, so its edits land directly in the offer that save() writes.
 */
#include "offers/ui/OfferItemsHarness.h"

#include "core/Session.h"
#include "offers/OfferTotals.h"
#include "offers/ui/OfferItemsView.h"
#include "offers/ui/OfferTotalsPanel.h"
#include "offers/ui/VatRatesDialog.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace offers;

OfferItemsHarness::OfferItemsHarness(Session &s, qint64 offerId, QWidget *parent) : QWidget(parent), m_s(s)
{
    // An offerId of 0 or below skips loading, and a load that yields nothing also falls through to
    // the new-offer defaults.
    if (const std::optional<Offer> stored = offerId > 0 ? loadOffer(s.company, offerId) : std::nullopt) {
        m_offer = *stored;
    } else {
        m_offer.header.DatVystaveni = QDate::currentDate();
        m_offer.header.SazDPHZakl = s.settings.sazbaDph;
        m_offer.header.SazDPHSniz = s.settings.snizenaSazbaDph;
        m_offer.header.NabZaok = s.settings.zaokrouhlitCelkem;
    }
    setWindowTitle(QStringLiteral("Položky nabídky %1").arg(m_offer.header.Doklad));
    // The view keeps a reference to m_offer, so the offer must be fully loaded or seeded before
    // this line.
    m_items = new OfferItemsView(s, m_offer, this);
    m_items->setPriceLevel(m_offer.header.CenHladina);
    m_totals = new OfferTotalsPanel(this);

    auto *bar = new QHBoxLayout;
    using C = OfferItemsView::Command;
    for (C c : {C::Add, C::AddFromPriceList, C::Edit, C::Delete, C::AddHeading, C::AddText, C::Copy}) {
        auto *b = new QToolButton(this);
        // The buttons take the view's own actions, so their text and enabled state follow the view
        // (Edit, Delete and Copy go disabled when there are no items).
        b->setDefaultAction(m_items->action(c));
        bar->addWidget(b);
    }
    bar->addStretch();
    m_discount = new QPushButton(this);
    m_discount->setEnabled(false);  // the bulk discount comes with the offer card
    auto *rates = new QPushButton(QStringLiteral("DPH"), this);
    auto *save = new QPushButton(QStringLiteral("Uložit"), this);
    for (QPushButton *b : {m_discount, rates, save})
        bar->addWidget(b);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_items, 1);
    layout->addLayout(bar);
    layout->addWidget(m_totals);

    connect(m_items, &OfferItemsView::changed, this, [this] {
        m_modified = true;
        recompute();
    });
    connect(rates, &QPushButton::clicked, this, [this] {
        // Only an accepted dialog marks the offer modified; itemsChanged() redraws the grid while
        // keeping the current row.
        if (editOfferVatRates(m_s, m_offer, this)) {
            m_modified = true;
            m_items->itemsChanged();
            recompute();
        }
    });
    connect(save, &QPushButton::clicked, this, &OfferItemsHarness::save);
    recompute();
    resize(1340, 720);
}

void OfferItemsHarness::recompute()
{
    // Purchase-price totals are computed only when the user holds the purchase-price permission.
    const OfferTotals t = computeTotals(m_offer.items, m_offer.header.NabZaok, m_s.user.has(Permission::NakupniCeny));
    m_totals->setTotals(t, m_s.settings.symbolMeny, m_s.showPurchasePrices);
    // The discount button is styled from whether any item carries a discount, even though it stays
    // disabled.
    styleDiscountButton(m_discount, t.anyDiscount);
}

bool OfferItemsHarness::save()
{
    // On failure the modified flag stays set and the view is left as it was.
    if (!saveOffer(m_s, m_offer))
        return false;
    m_modified = false;
    m_items->itemsChanged();
    return true;
}
