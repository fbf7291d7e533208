#pragma once
#include "pricelist/PriceArithmetic.h"

#include <QDialog>

class QLineEdit;
class PercentEdit;
struct Session;

// "Cenová hladina" of one level of an open item: the level's settings in words and its two
// prices. Only a fixed level's first (primary) price can be typed; the second follows at once.
class ItemLevelDialog : public QDialog
{
    Q_OBJECT
public:
    ItemLevelDialog(Session &s, const pricing::ItemLevel &level, const pricing::ItemPricing &item, bool readOnly,
                    QWidget *parent = nullptr);
    const pricing::ItemLevel &level() const { return m_level; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void firstEdited();
    void showSecond();

    Session &m_s;
    pricing::ItemLevel m_level;
    pricing::ItemPricing m_item;
    PercentEdit *m_first;
    QLineEdit *m_second;
};

// Opens the dialog for a level row; true when the row took new prices.
bool editItemLevel(Session &s, pricing::ItemLevel &level, const pricing::ItemPricing &item, bool readOnly,
                   QWidget *parent);
