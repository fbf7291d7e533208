#pragma once
#include <QDialog>

struct Session;
namespace offers {
struct Offer;
}

// "Sazby DPH": the offer's reduced and base rate beside the current ones of the settings.
// "Nastavit aktuální" gives the offer the current rates and recalculates its ordinary items.
class VatRatesDialog : public QDialog
{
    Q_OBJECT
public:
    VatRatesDialog(Session &s, offers::Offer &offer, QWidget *parent = nullptr);

private:
    void setCurrent();

    Session &m_s;
    offers::Offer &m_offer;
};

// Shows the dialog; true when the rates were set (the card sets its modified flag and recomputes
// the totals).
bool editOfferVatRates(Session &s, offers::Offer &offer, QWidget *parent);
