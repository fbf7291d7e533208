#pragma once
#include <QDialog>

class NumberEdit;
class QRadioButton;

// "Výpočet slevy": the wanted offer total and whether it is without or with VAT. The price shown
// stays when the kind is changed.
class WantedTotalDialog : public QDialog
{
    Q_OBJECT
public:
    WantedTotalDialog(double total, bool net, const QString &currency, QWidget *parent = nullptr);
    double total() const;
    bool net() const;

private:
    NumberEdit *m_total;
    QRadioButton *m_net, *m_gross;
};
