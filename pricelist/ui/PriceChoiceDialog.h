#pragma once
#include <QDialog>

#include <optional>

class QLineEdit;
class QRadioButton;
struct Session;

// What a price column of the price-list print and export shows.
struct PriceChoice
{
    enum Kind { NoPrice, BasicPrice, Level };
    Kind kind = BasicPrice;
    qint64 levelId = 0;
    QString levelCode;
};

// "Výběr ceny": no price, the basic sale price, or a price level chosen from the level list.
class PriceChoiceDialog : public QDialog
{
    Q_OBJECT
public:
    PriceChoiceDialog(Session &s, const QString &caption, const PriceChoice &current, QWidget *parent = nullptr);
    PriceChoice choice() const { return m_choice; }

public slots:
    void accept() override;

private:
    void pickLevel();

    Session &m_s;
    PriceChoice m_choice;
    QRadioButton *m_none;
    QRadioButton *m_basic;
    QRadioButton *m_level;
    QLineEdit *m_code;
};

// The choice made, or nullopt when cancelled. `caption` names the column.
std::optional<PriceChoice> choosePrice(Session &s, const QString &caption, const PriceChoice &current, QWidget *parent);
