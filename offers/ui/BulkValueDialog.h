#pragma once
#include "offers/BulkOperations.h"

#include <QDialog>

class NumberEdit;
class Prompter;
class QRadioButton;

// "Hromadné nastavení slevy / marže / rabatu / % sazby DPH": a value in percent and, except for
// the VAT rate, whether it is set on the items, added to their values or the values cleared.
class BulkValueDialog : public QDialog
{
    Q_OBJECT
public:
    enum class Kind { Sleva, Marze, Rabat, SazbaDPH };
    BulkValueDialog(Prompter &prompter, Kind kind, QWidget *parent = nullptr);

    double value() const;
    offers::BulkMode mode() const;

private:
    NumberEdit *m_value;
    QRadioButton *m_set, *m_add, *m_clear;
};
