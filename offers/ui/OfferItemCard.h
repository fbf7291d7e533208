#pragma once
#include "offers/OfferData.h"
#include "offers/ItemCalculation.h"
#include "offers/PriceListSource.h"

#include <QDialog>

#include <functional>

class NumberEdit;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class TextLimit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QStackedWidget;
class QToolButton;
struct Session;

// "Položka nabídky": the card of an ordinary item, free or from the price list. Every change of
// a value runs the item calculation at once; OK requires a description and hands back the item
// with the chosen VAT rate, price type and price level.
class OfferItemCard : public QDialog
{
    Q_OBJECT
public:
    // header: the offer's VAT rates. focusQuantity: a new price-list item (else the description).
    OfferItemCard(Session &s, const offers::OfferHeader &header, const offers::OfferItem &item,
                  bool focusQuantity = false, QWidget *parent = nullptr);

    offers::OfferItem item() const { return m_item; }

    // The identifier editor of the price list ("..." and F3); disabled while none is set.
    using IdentifierEditor = std::function<bool(QString &identif, QWidget *parent)>;
    void setIdentifierEditor(IdentifierEditor editor);

public slots:
    void accept() override;

private:
    void build();
    void load();
    void refresh(QWidget *except = nullptr);
    void numberEdited(offers::ItemField field, double value, NumberEdit *typedIn = nullptr);
    void levelChosen(int index);
    void calculator(bool purchase);
    void costToggled(bool cost);
    void togglePicture();
    void editIdentifiers();
    void shortcut(const QKeySequence &key, const std::function<void()> &action);

    Session &m_s;
    offers::OfferHeader m_header;
    offers::OfferItem m_item;
    std::optional<offers::PriceListRow> m_row;
    QList<offers::LevelChoice> m_levels;
    IdentifierEditor m_identifierEditor;

    QStackedWidget *m_pages;
    QLineEdit *m_popis, *m_katalog, *m_barCode, *m_plu, *m_zkratka, *m_mj, *m_identif;
    TextLimit *m_popisLimit = nullptr;
    QPlainTextEdit *m_poznamka;
    NumberEdit *m_nakCena, *m_prodCena, *m_marze, *m_rabat, *m_sleva, *m_prodCenaPo, *m_ziskMJ, *m_ziskPol, *m_pocet;
    NumberEdit *m_unitNet, *m_unitGross, *m_itemNet, *m_itemGross;
    QToolButton *m_nakCalc, *m_prodCalc, *m_identifButton;
    QComboBox *m_typCeny, *m_dph, *m_zaok, *m_level;
    QLabel *m_slevaLabel, *m_missing, *m_picture;
    QSpinBox *m_poradi;
    QCheckBox *m_cost, *m_locked;
    QPushButton *m_pictureButton;
};
