#pragma once
#include "offers/OfferTotals.h"

#include <QWidget>

class QAbstractButton;
class QLabel;
class QTableWidget;

// The total panel of the offer card: net total, purchase total and profit (only while purchase
// prices are shown; the profit grey at 0, green above, dark red below), the document gross after
// the total rounding, the discount panel (only when an item has a discount) and the heading sums
// (only when the offer has a heading item).
class OfferTotalsPanel : public QWidget
{
    Q_OBJECT
public:
    explicit OfferTotalsPanel(QWidget *parent = nullptr);
    void setTotals(const offers::OfferTotals &totals, const QString &currency, bool showPurchasePrices);

    QString valueText(const QString &caption) const;  // the shown amount beside a caption

    // As tall as the totals: the heading sums beside them grow only when the card gives room.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    QLabel *addRow(const QString &caption, int row);

    QHash<QString, QLabel *> m_values;
    QHash<QString, QLabel *> m_captions;
    QWidget *m_totals;
    QWidget *m_discount;
    QTableWidget *m_headings;
};

// The card's "Sleva" button: " !" appended in bold blue while any item has a discount.
void styleDiscountButton(QAbstractButton *button, bool anyDiscount);
