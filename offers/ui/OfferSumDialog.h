#pragma once
#include "offers/OfferTotals.h"

#include <QDialog>

class QComboBox;
class QLabel;

// "Součet cen": the count and sums of the summed offers, for all of them or one state.
class OfferSumDialog : public QDialog
{
    Q_OBJECT
public:
    OfferSumDialog(const offers::OfferListSums &sums, const QString &currency, bool showProfit,
                   QWidget *parent = nullptr);
    QString valueText(const QString &caption) const;  // the shown value beside a caption
    void showLine(int line);                          // 0 all offers, 1..7 a state

private:
    offers::OfferListSums m_sums;
    QString m_currency;
    QComboBox *m_line;
    QHash<QString, QLabel *> m_values;
};
