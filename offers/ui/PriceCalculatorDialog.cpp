/*
 * Changes one price by a percentage. The dialog shows the original price read-only, a percent
 * field and a new-price field. Editing either field recomputes the other from the fixed original
 * through offers::priceAfterPercent or offers::percentBetween, and a label before the percent
 * field switches between discount and surcharge by the sign. runPriceCalculator refuses a zero
 * price with a warning before building the dialog, and returns the new price only when the dialog
 * is accepted.
 */
#include "offers/ui/PriceCalculatorDialog.h"

#include "core/Prompter.h"
#include "offers/ItemCalculation.h"
#include "offers/ui/NumberEdit.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

PriceCalculatorDialog::PriceCalculatorDialog(bool purchasePrice, double price, QWidget *parent)
    : QDialog(parent), m_old(price)
{
    setWindowTitle(QStringLiteral("Úprava ceny"));
    auto *old = new NumberEdit(2, this);
    old->setValue(price);
    old->setReadOnly(true);
    // The original price cannot take focus, so Tab moves only between the percent and the
    // new-price fields.
    old->setFocusPolicy(Qt::NoFocus);
    m_percent = new NumberEdit(2, this);
    m_new = new NumberEdit(2, this);
    m_new->setValue(price);
    m_percentLabel = new QLabel(this);

    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Původní ") + (purchasePrice ? QStringLiteral("nákupní cena")
                                                                           : QStringLiteral("prodejní cena")),
                               this),
                    0, 0);
    grid->addWidget(old, 0, 1);
    grid->addWidget(m_percentLabel, 1, 0);
    grid->addWidget(m_percent, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("%"), this), 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Nová cena"), this), 2, 0);
    grid->addWidget(m_new, 2, 1);

    auto *note = new QLabel(QStringLiteral("Kladné procento cenu sníží (sleva), záporné ji zvýší (přirážka). "
                                           "Kalkulačka pouze upraví cenu v kartě položky, nejde o slevu, "
                                           "která se tiskne na dokladu."),
                            this);
    note->setWordWrap(true);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Storno"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(note);
    layout->addWidget(buttons);
    setMinimumWidth(360);

    // The percent field drives the new price, and the new-price field drives the percent.
    connect(m_percent, &NumberEdit::valueEdited, this, &PriceCalculatorDialog::percentEdited);
    connect(m_new, &NumberEdit::valueEdited, this, &PriceCalculatorDialog::newPriceEdited);
    // The new price starts equal to the old one, so the label starts as a plain "Sleva".
    showPercentKind(0);
    m_percent->setFocus();
    // The text is selected so that typing replaces it.
    m_percent->selectAll();
}

double PriceCalculatorDialog::newPrice() const { return m_new->value(); }

void PriceCalculatorDialog::percentEdited(double percent)
{
    m_new->setValue(offers::priceAfterPercent(m_old, percent));
    showPercentKind(percent);
}

void PriceCalculatorDialog::newPriceEdited(double price)
{
    const double percent = offers::percentBetween(m_old, price);
    m_percent->setValue(percent);
    showPercentKind(percent);
}

void PriceCalculatorDialog::showPercentKind(double percent)
{
    // Only a negative percent reads "Přirážka"; zero and positive read "Sleva". The label is bold
    // for any non-zero value: -10 gives bold "Přirážka", and 0 gives plain "Sleva".
    m_percentLabel->setText(percent < 0 ? QStringLiteral("Přirážka") : QStringLiteral("Sleva"));
    QFont f = m_percentLabel->font();
    f.setBold(percent != 0);
    m_percentLabel->setFont(f);
}

std::optional<double> runPriceCalculator(Prompter &prompter, bool purchasePrice, double price, QWidget *parent)
{
    // Only an exact zero is refused. Any other price, negative included, opens the dialog.
    if (price == 0) {
        prompter.warning(QStringLiteral("Chcete-li upravit cenu pomocí % kalkulačky, cena nesmí být nulová."));
        return std::nullopt;
    }
    PriceCalculatorDialog dialog(purchasePrice, price, parent);
    // Storno or closing the window gives nullopt. OK returns the new field even when it was left
    // unchanged.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.newPrice();
}
