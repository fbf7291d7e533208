/*
 * Shows the offer's reduced and base VAT rates next to the current rates from the settings, in a
 * grid of read-only number fields. A warning appears only when ratesDiffer reports a difference.
 * The dialog holds a reference to the offer, so setCurrent changes the caller's offer directly
 * through setCurrentRates before closing with Accepted. Storno leaves the offer as it was, and
 * editOfferVatRates returns which of the two happened.
 */
#include "offers/ui/VatRatesDialog.h"

#include "core/Session.h"
#include "offers/OfferTotals.h"
#include "offers/ui/NumberEdit.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace offers;

VatRatesDialog::VatRatesDialog(Session &s, Offer &offer, QWidget *parent) : QDialog(parent), m_s(s), m_offer(offer)
{
    setWindowTitle(QStringLiteral("Sazby DPH"));
    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("v nabídce"), this), 0, 1, Qt::AlignCenter);
    grid->addWidget(new QLabel(QStringLiteral("aktuální"), this), 0, 2, Qt::AlignCenter);
    // Each row pairs a caption with the offer's rate and the settings' rate, the reduced rate
    // first. Row r goes to grid row r + 1 because row 0 holds the column headings.
    const struct {
        const char *caption;
        double offered, current;
    } rows[] = {{"Snížená sazba DPH", offer.header.SazDPHSniz, s.settings.snizenaSazbaDph},
                {"Základní sazba DPH", offer.header.SazDPHZakl, s.settings.sazbaDph}};
    for (int r = 0; r < 2; ++r) {
        grid->addWidget(new QLabel(QString::fromUtf8(rows[r].caption), this), r + 1, 0);
        int c = 1;
        // c counts from 1, so the offer's rate lands under "v nabídce" in column 1 and the current
        // rate under "aktuální" in column 2. Both are shown with 2 decimals.
        for (double rate : {rows[r].offered, rows[r].current}) {
            auto *value = new NumberEdit(2, this);
            value->setValue(rate);
            value->setReadOnly(true);
            value->setFocusPolicy(Qt::NoFocus);
            grid->addWidget(value, r + 1, c++);
        }
    }

    auto *note = new QLabel(QStringLiteral(
        "Upozornění: některá sazba DPH v této nabídce se liší od aktuální hodnoty v nastavení programu. "
        "Chcete-li přepočítat nabídku podle aktuálních hodnot, klepněte na [Nastavit aktuální]."), this);
    note->setWordWrap(true);
    // The note is hidden when the rates match, but "Nastavit aktuální" stays usable even then.
    note->setVisible(ratesDiffer(offer.header, s.settings.sazbaDph, s.settings.snizenaSazbaDph));

    auto *setCurrent = new QPushButton(QStringLiteral("Nastavit aktuální"), this);
    // As the default button, "Nastavit aktuální" is what Enter triggers.
    setCurrent->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("Storno"), this);
    connect(setCurrent, &QPushButton::clicked, this, &VatRatesDialog::setCurrent);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(setCurrent);
    buttons->addWidget(cancel);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(note);
    layout->addLayout(buttons);
    setMinimumWidth(400);
}

void VatRatesDialog::setCurrent()
{
    setCurrentRates(m_offer, m_s.settings.sazbaDph, m_s.settings.snizenaSazbaDph);
    accept();
}

bool editOfferVatRates(Session &s, Offer &offer, QWidget *parent)
{
    VatRatesDialog dialog(s, offer, parent);
    return dialog.exec() == QDialog::Accepted;
}
