#pragma once
#include "core/locks/RecordLock.h"
#include "offers/OfferEditing.h"
#include "offers/Templates.h"
#include "offers/ui/BulkValueDialog.h"

#include <QDialog>

#include <memory>

class DateField;
class OfferItemsView;
class OfferTotalsPanel;
class PriceListPicker;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSplitter;
class QTabWidget;
class QTableWidget;
class QToolButton;
class RichTextEdit;
struct Session;

// "Karta nabídky": one offer created, copied or changed on a working copy; nothing reaches the
// database before OK. An edited offer holds its record lock while the card is open. The card is
// read-only (OK disabled) by right 2 of Nabidky_AR, by a record lock held elsewhere or by the
// offer lock (Zamek).
class OfferCard : public QDialog
{
    Q_OBJECT
public:
    explicit OfferCard(Session &s, QWidget *parent = nullptr);
    ~OfferCard() override;

    // The opening steps for the mode (id: the offer edited or copied). False when the card must
    // not open; the messages have been shown.
    bool prepare(offers::CardMode mode, qint64 id = 0);

    const offers::Offer &offer() const { return m_offer; }
    offers::NumberState numberState() const { return m_number; }
    bool isReadOnly() const { return m_readOnly; }
    bool isModified() const { return m_modified; }
    QString shownLevel() const;
    OfferItemsView *items() const { return m_items; }

    // Commands, as the buttons and keys run them.
    void clearNumber();
    void chooseCustomer();
    void setCustomer(qint64 companyId);  // the customer chosen, as after "..."
    void chooseLevel();
    void clearLevel();
    void setFromAddress(bool on);
    void chooseTemplate();
    void applyTemplate(const offers::OfferTemplate &t);
    void bulk(BulkValueDialog::Kind kind);
    void discountForTotal();
    void refreshAtOfferLevel();
    void refreshAllPrices();
    void pickFromPriceList();
    void addItemsFromKeyFile();
    // Adds the picked price-list items, the last one first: with the item card, or silently
    // with quantity 1 when the bulk setting is on and several were picked.
    void addPicked(const QList<qint64> &ids, bool marked);
    void showBreakdown();
    void editVatRates();
    void showHistory();
    void addLink();
    void editLink();
    void removeLink();
    void openLink();

public slots:
    void accept() override;
    void reject() override;
    void done(int result) override;

private:
    void build();
    QWidget *buildHeaderPage();
    QWidget *buildLinksPage();
    QWidget *buildLevelStrip();
    void loadFields();
    void collectFields();
    void showNumber();
    void showState();
    void showCustomer();
    void showLevel();
    void showLinks(int current = 0);
    void recompute();
    void itemsChanged();
    void modified();
    void refreshPrices(bool ownLevels, bool allItems);
    void applyPurchasePrices();

    Session &m_s;
    offers::CardMode m_mode = offers::CardMode::New;
    offers::Offer m_offer;
    offers::NumberState m_number = offers::NumberState::Automatic;
    QString m_customerLevel;
    bool m_readOnly = false;
    bool m_modified = false;
    bool m_loading = false;
    bool m_templateAsked = false;
    RecordLock m_lock;
    std::unique_ptr<PriceListPicker> m_picker;

    QTabWidget *m_tabs;
    QSplitter *m_splitter;
    QLineEdit *m_doklad, *m_popis, *m_nadpis;
    QToolButton *m_clearNumber;
    QComboBox *m_platba, *m_doprava, *m_stav;
    QLabel *m_stavMarker;
    DateField *m_vystaveni, *m_platnost, *m_vyrizeni;
    QLineEdit *m_adrNazev, *m_adrUlice, *m_adrPsc, *m_adrMisto, *m_adrKontakt, *m_adrICO, *m_adrDIC;
    QToolButton *m_customerButton, *m_customerShow;
    RichTextEdit *m_textPred, *m_textZa;
    QPlainTextEdit *m_poznamka;
    QTableWidget *m_links;
    QList<QPushButton *> m_linkNeedsRows;
    QLineEdit *m_level;
    QCheckBox *m_fromAddress;
    QToolButton *m_levelChoose, *m_levelClear;
    QPushButton *m_discount;
    QPushButton *m_ok;
    OfferItemsView *m_items;
    OfferTotalsPanel *m_totals;
};
