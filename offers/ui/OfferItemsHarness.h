#pragma once
#include "offers/OfferData.h"

#include <QWidget>

class OfferItemsView;
class OfferTotalsPanel;
class QPushButton;
struct Session;

// A plain window around one offer that hosts the items area, the total panel and the dialog
// "Sazby DPH" as the offer card will, with a button that saves the offer.
class OfferItemsHarness : public QWidget
{
    Q_OBJECT
public:
    // offerId 0: a new offer with the settings' rates.
    OfferItemsHarness(Session &s, qint64 offerId, QWidget *parent = nullptr);

    offers::Offer &offer() { return m_offer; }
    OfferItemsView *items() const { return m_items; }
    OfferTotalsPanel *totals() const { return m_totals; }
    bool isModified() const { return m_modified; }
    bool save();

private:
    void recompute();

    Session &m_s;
    offers::Offer m_offer;
    OfferItemsView *m_items;
    OfferTotalsPanel *m_totals;
    QPushButton *m_discount;
    bool m_modified = false;
};
