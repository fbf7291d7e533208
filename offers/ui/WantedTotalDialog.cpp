/*
 * Asks for the wanted offer total and whether it is meant with or without VAT. The dialog only
 * collects the two values, which the caller reads through total() and net() after exec; it
 * computes no discount itself. The two radio buttons share a parent, so Qt keeps them mutually
 * exclusive, and net() returning false means "s daní".
 */
#include "offers/ui/WantedTotalDialog.h"

#include "offers/ui/NumberEdit.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

WantedTotalDialog::WantedTotalDialog(double total, bool net, const QString &currency, QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Výpočet slevy"));
    // The total is entered with 4 decimals and starts at the total passed in.
    m_total = new NumberEdit(4, this);
    m_total->setValue(total);
    m_net = new QRadioButton(QStringLiteral("bez daně"), this);
    m_gross = new QRadioButton(QStringLiteral("s daní"), this);
    (net ? m_net : m_gross)->setChecked(true);

    auto *totalRow = new QHBoxLayout;
    totalRow->addWidget(new QLabel(QStringLiteral("Požadovaná cena nabídky celkem"), this));
    totalRow->addWidget(m_total);
    totalRow->addWidget(new QLabel(currency, this));
    totalRow->addWidget(m_net);
    totalRow->addWidget(m_gross);
    auto *note = new QLabel(
        QStringLiteral("Sleva se dopočítá pouze na označených položkách (není-li označena žádná položka, pak na všech "
                       "položkách), uzamčené položky zůstanou beze změny.\n\nPozn.: v některých případech není možné "
                       "požadovanou cenu dopočítat pomocí slev matematicky zcela přesně, výsledná cena se tedy může "
                       "drobně lišit."),
        this);
    note->setWordWrap(true);
    auto *buttons = new QDialogButtonBox(this);
    // OK is the default button, so Enter accepts the entered total.
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(QStringLiteral("Storno"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(totalRow);
    layout->addWidget(note);
    layout->addWidget(buttons);
    // Focus and select-all mean that typing replaces the proposed total at once.
    m_total->setFocus();
    m_total->selectAll();
}

double WantedTotalDialog::total() const { return m_total->value(); }

bool WantedTotalDialog::net() const { return m_net->isChecked(); }
