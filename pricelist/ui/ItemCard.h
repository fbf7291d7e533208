#pragma once
#include "pricelist/PriceItem.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class EditWatch;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QTableWidget;
class PercentEdit;

enum class ItemCardMode { New, Edit, Copy };

// "Položka ceníku" (object name TfrmKartaZasoby): one price-list item with its descriptive data, its prices
// and levels, the profit calculator and the picture. Edits of prices recalculate at once, step by
// step (see ItemCardPrices); the item is written only on OK. Stored items are recalculated in
// bulk by ItemRecalculator, which runs the same steps without this window.
class ItemCard : public QDialog
{
    Q_OBJECT
public:
    static inline const QString kLeaveUnsavedText = QStringLiteral("Opustit položku ceníku bez uložení ?");

    ItemCard(Session &s, const pricelist::PriceItem &item, bool readOnly, QWidget *parent = nullptr);
    const pricelist::PriceItem &item() const { return m_item; }
    const pricelist::ItemCardPrices &prices() const { return m_prices; }

public slots:
    void accept() override;
    // Asks before edits are thrown away (Zavřít, Esc, closing the window).
    void reject() override;

private:
    void build();
    QWidget *buildPricesPage();
    QWidget *buildPicturePage();
    void load();
    // Shows the prices, levels and derived figures; `editing` keeps the text the user is typing.
    void showPrices(QWidget *editing = nullptr);
    void showProfit();
    void showPicture();
    void applyPurchaseVisibility();
    void purchaseEdited(QWidget *editing);
    void saleEdited(QWidget *editing);
    void chooseGroup();
    void clearGroup();
    void editLevel(int row);
    void editIdentifiers();
    void togglePicturePage();
    void choosePicture();
    void clearPicture();

    Session &m_s;
    pricelist::PriceItem m_item;
    pricelist::ItemCardPrices m_prices;
    QList<double> m_rates;
    bool m_readOnly;
    EditWatch *m_watch = nullptr;  // from the moment the card is shown filled

    QLineEdit *m_popis;
    QComboBox *m_rate;
    PercentEdit *m_nakCena;
    QLineEdit *m_katalog, *m_barCode, *m_plu, *m_zkratka, *m_textMJ, *m_identif;
    QComboBox *m_dostupnost;
    QPlainTextEdit *m_poznamka;

    QStackedWidget *m_pages;
    PercentEdit *m_primary;
    QComboBox *m_priceType;
    QLineEdit *m_secondary;
    QLabel *m_secondaryType;
    QComboBox *m_rounding;
    QCheckBox *m_recalculate;
    QComboBox *m_valueType;
    PercentEdit *m_margin, *m_discount;
    QLineEdit *m_actualMargin, *m_actualDiscount;
    QLineEdit *m_priceGroup;
    QGroupBox *m_levelsFrame;
    QTableWidget *m_levels;
    QGroupBox *m_profitFrame;
    PercentEdit *m_count;
    QLineEdit *m_profit, *m_levelProfit;
    QLabel *m_levelProfitLabel, *m_levelCode;
    QList<QWidget *> m_purchaseWidgets;  // hidden while purchase prices are hidden

    QLineEdit *m_obrazek;
    QLabel *m_picture;
    QPushButton *m_ok;
    QPushButton *m_pictureButton;
};

// Where a new item or a copy is filed: the sheet and the group selected in the window (the
// sheet's basic group when groups are hidden).
struct ItemPlace
{
    qint64 sheet = 0;
    qint64 group = 0;
};

// Opens the card: a new item, a stored item (`id`) or a copy of it, with the rights, re-read and
// record lock checks. The ID of the item saved, or 0 when nothing was saved.
qint64 openItemCard(Session &s, ItemCardMode mode, qint64 id, const ItemPlace &place, QWidget *parent);
