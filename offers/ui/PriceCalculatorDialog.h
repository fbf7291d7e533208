#pragma once
#include <QDialog>

#include <optional>

class NumberEdit;
class Prompter;
class QLabel;

// "Úprava ceny": the % calculator beside the purchase and the selling price of the item card.
// It only changes the price by a percentage; it is no discount printed on the offer.
class PriceCalculatorDialog : public QDialog
{
    Q_OBJECT
public:
    PriceCalculatorDialog(bool purchasePrice, double price, QWidget *parent = nullptr);
    double newPrice() const;

private:
    void percentEdited(double percent);
    void newPriceEdited(double price);
    void showPercentKind(double percent);

    double m_old;
    NumberEdit *m_percent;
    NumberEdit *m_new;
    QLabel *m_percentLabel;
};

// The new price, or nullopt when cancelled or refused (a zero price cannot be changed by a
// percentage: the message is shown).
std::optional<double> runPriceCalculator(Prompter &prompter, bool purchasePrice, double price, QWidget *parent);
