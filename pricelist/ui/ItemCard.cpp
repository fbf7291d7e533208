/*
 * Implements the price item card and openItemCard. build makes the header fields and a stacked
 * widget with the prices page (0) and the picture page (1). load fills them from m_item and opens
 * m_prices with the item's prices and its price group. Price edits write into m_prices.item, let
 * m_prices recalculate through purchaseEdited or saleEdited, and redraw with showPrices, which
 * leaves alone the field being typed in. accept validates, copies the fields into a copy of
 * m_item, saves, and only then adopts the copy. openItemCard checks rights, locks and loads the
 * item, and resets identity for New and Copy.
 */
#include "pricelist/ui/ItemCard.h"

#include "core/Progress.h"
#include "core/Prompter.h"
#include "core/Session.h"
#include "core/locks/RecordLock.h"
#include "core/users/Rights.h"
#include "core/users/Users.h"
#include "core/ui/EditWatch.h"
#include "pricelist/SheetsAndGroups.h"
#include "pricelist/ui/FormHelpers.h"
#include "pricelist/ui/IdentifierEditor.h"
#include "pricelist/ui/ItemLevelDialog.h"
#include "pricelist/ui/PercentEdit.h"
#include "pricelist/ui/PriceGroupList.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QStackedWidget>
#include <QTableWidget>
#include <QUrl>
#include <QVBoxLayout>

using namespace pricelist;

namespace {

// Up to 15 significant digits, using the current locale's decimal separator.
QString number(double v) { return QLocale().toString(v, 'g', 15); }

// NoFocus keeps these result fields out of the Tab order.
QLineEdit *readOnlyField(QWidget *parent)
{
    auto *e = new QLineEdit(parent);
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    e->setAlignment(Qt::AlignRight);
    e->setMaximumWidth(110);
    return e;
}

QPushButton *smallButton(const QString &text, const QString &tip, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setToolTip(tip);
    b->setAutoDefault(false);
    b->setFixedWidth(28);
    return b;
}

// Zero neutral, a profit green and a loss maroon, both with white text.
void colourAmount(QLineEdit *e, double v)
{
    e->setText(number(v));
    // Any positive amount is green and any negative one maroon; exactly 0 clears the style.
    e->setStyleSheet(v > 0   ? QStringLiteral("background-color: green; color: white;")
                     : v < 0 ? QStringLiteral("background-color: maroon; color: white;")
                             : QString());
}

// A stored code without a word shows no entry and keeps its value until another is picked.
void showCode(QComboBox *c, int code) { c->setCurrentIndex(code >= 0 && code < c->count() ? code : -1); }

} // namespace

ItemCard::ItemCard(Session &s, const PriceItem &item, bool readOnly, QWidget *parent)
    : QDialog(parent), m_s(s), m_item(item), m_readOnly(readOnly)
{
    setObjectName(QStringLiteral("TfrmKartaZasoby"));
    setWindowTitle(QStringLiteral("Položka ceníku"));
    build();
    load();
    // Only an editable card gets a watch. reject checks m_watch for null, so a read-only card
    // always closes without asking.
    if (!m_readOnly) {
        m_watch = new EditWatch(this);
        // The profit calculator is no part of the item.
        m_watch->ignore({m_count, m_profit, m_levelProfit});
    }
}

void ItemCard::reject()
{
    // The question is asked only when a watch exists, something was edited and the user's
    // dotazPriOpusteni setting is on. Answering no keeps the card open.
    if (m_watch && m_watch->edited() && m_s.userSettings.dotazPriOpusteni
        && !m_s.prompter.question(kLeaveUnsavedText))
        return;
    QDialog::reject();
}

void ItemCard::build()
{
    const auto field = [this](int width) { return ui::lineEdit(width, this); };
    m_popis = field(ItemWidth::Popis);
    m_rate = new QComboBox(this);
    m_nakCena = new PercentEdit(this);
    m_katalog = field(ItemWidth::Katalog);
    m_barCode = field(ItemWidth::BarCode);
    m_plu = field(ItemWidth::PLU);
    m_zkratka = field(ItemWidth::Zkratka);
    m_textMJ = field(ItemWidth::TextMJ);
    m_identif = new QLineEdit(this);
    m_identif->setReadOnly(true);
    m_dostupnost = new QComboBox(this);
    // The combo index equals the position in availabilities(); accept maps back by that same
    // index.
    for (const Availability &a : availabilities())
        m_dostupnost->addItem(a.text);
    m_poznamka = new QPlainTextEdit(this);
    // Tab leaves the note instead of inserting a tab character.
    m_poznamka->setTabChangesFocus(true);
    m_poznamka->setMaximumHeight(56);
    auto *identifButton = smallButton(QStringLiteral("..."), QStringLiteral("Úprava identifikátorů (F3)"), this);
    connect(identifButton, &QPushButton::clicked, this, &ItemCard::editIdentifiers);

    const QString currency = m_s.settings.symbolMeny;
    auto *top = new QGridLayout;
    int r = 0;
    top->addWidget(new QLabel(QStringLiteral("Popis položky"), this), r, 0);
    top->addWidget(m_popis, r++, 1, 1, 4);
    top->addWidget(new QLabel(QStringLiteral("DPH pro prodej"), this), r, 0);
    top->addWidget(m_rate, r, 1);
    auto *purchaseLabel = new QLabel(QStringLiteral("Nákupní cena bez DPH"), this);
    auto *purchaseCurrency = new QLabel(currency, this);
    top->addWidget(purchaseLabel, r, 2);
    top->addWidget(m_nakCena, r, 3);
    top->addWidget(purchaseCurrency, r++, 4);
    // All purchase-side widgets are collected so applyPurchaseVisibility shows or hides them
    // together; buildPricesPage adds more to the list.
    m_purchaseWidgets << purchaseLabel << m_nakCena << purchaseCurrency;
    top->addWidget(new QLabel(QStringLiteral("Katalog"), this), r, 0);
    top->addWidget(m_katalog, r, 1);
    top->addWidget(new QLabel(QStringLiteral("Čárový kód"), this), r, 2);
    top->addWidget(m_barCode, r++, 3, 1, 2);
    top->addWidget(new QLabel(QStringLiteral("PLU"), this), r, 0);
    top->addWidget(m_plu, r, 1);
    top->addWidget(new QLabel(QStringLiteral("Zkratka (alternativní Katalog)"), this), r, 2);
    top->addWidget(m_zkratka, r++, 3, 1, 2);
    top->addWidget(new QLabel(QStringLiteral("Měrná jednotka"), this), r, 0);
    top->addWidget(m_textMJ, r, 1);
    top->addWidget(new QLabel(QStringLiteral("Dostupnost"), this), r, 2);
    top->addWidget(m_dostupnost, r++, 3, 1, 2);
    auto *identifRow = new QHBoxLayout;
    identifRow->addWidget(m_identif, 1);
    identifRow->addWidget(identifButton);
    top->addWidget(new QLabel(QStringLiteral("Identifikátory"), this), r, 0);
    top->addLayout(identifRow, r++, 1, 1, 4);
    top->addWidget(new QLabel(QStringLiteral("Poznámka"), this), r, 0, Qt::AlignTop);
    top->addWidget(m_poznamka, r++, 1, 1, 4);

    // The pages must be built before the signal connections at the end of build, which use the
    // widgets that buildPricesPage creates.
    m_pages = new QStackedWidget(this);
    // Page 0 is prices and page 1 is the picture; togglePicturePage relies on these indexes.
    m_pages->addWidget(buildPricesPage());
    m_pages->addWidget(buildPicturePage());

    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setDefault(true);
    // accept also returns early for a read-only card.
    m_ok->setEnabled(!m_readOnly);
    auto *close = new QPushButton(QStringLiteral("Zavřít"), this);
    auto *recalc = new QPushButton(QStringLiteral("Znovu přepočítat"), this);
    m_pictureButton = new QPushButton(QStringLiteral("Obrázek (F2)"), this);
    auto *identifiers = new QPushButton(QStringLiteral("Úprava identifikátorů (F3)"), this);
    for (QPushButton *b : {close, recalc, m_pictureButton, identifiers})
        b->setAutoDefault(false);
    connect(m_ok, &QPushButton::clicked, this, &ItemCard::accept);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(recalc, &QPushButton::clicked, this, [this] {
        // Recalculates every price from the current settings, then redraws everything, including
        // the field that has focus.
        m_prices.recalculate();
        showPrices();
    });
    connect(m_pictureButton, &QPushButton::clicked, this, &ItemCard::togglePicturePage);
    connect(identifiers, &QPushButton::clicked, this, &ItemCard::editIdentifiers);
    connect(new QShortcut(QKeySequence(Qt::Key_F2), this), &QShortcut::activated, this, &ItemCard::togglePicturePage);
    connect(new QShortcut(QKeySequence(Qt::Key_F3), this), &QShortcut::activated, this, &ItemCard::editIdentifiers);
    connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q), this), &QShortcut::activated, this, [this] {
        // Visibility is reapplied from m_s.showPurchasePrices only when togglePurchasePrices
        // returns true.
        if (togglePurchasePrices(m_s))
            applyPurchaseVisibility();
    });
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(recalc);
    buttons->addWidget(m_pictureButton);
    buttons->addWidget(identifiers);
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(close);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_pages, 1);
    layout->addLayout(buttons);

    // Reactions to what the user types or picks; values set by the card itself do not react.
    connect(m_nakCena, &QLineEdit::textEdited, this, [this] {
        // The edited field is passed on as `editing`, so showPrices does not rewrite its text and
        // the cursor and partly typed number stay.
        m_prices.item.NakCena = m_nakCena->value();
        purchaseEdited(m_nakCena);
    });
    connect(m_margin, &QLineEdit::textEdited, this, [this] {
        m_prices.item.Marze = m_margin->value();
        purchaseEdited(m_margin);
    });
    connect(m_discount, &QLineEdit::textEdited, this, [this] {
        m_prices.item.Rabat = m_discount->value();
        purchaseEdited(m_discount);
    });
    // activated fires only on a user's choice, so setCurrentIndex in showPrices does not call
    // these handlers again.
    connect(m_valueType, &QComboBox::activated, this, [this](int index) {
        m_prices.item.TypHodnoty = index;
        purchaseEdited(nullptr);
    });
    connect(m_recalculate, &QCheckBox::clicked, this, [this](bool on) {
        m_prices.item.Prepocitat = on;
        purchaseEdited(nullptr);
    });
    connect(m_primary, &QLineEdit::textEdited, this, [this] {
        m_prices.setPrimary(m_primary->value());
        saleEdited(m_primary);
    });
    connect(m_priceType, &QComboBox::activated, this, [this](int index) {
        // Index 1 is the entry showPrices selects when SDPH is set.
        m_prices.setPriceType(index == 1);
        saleEdited(nullptr);
    });
    connect(m_rounding, &QComboBox::activated, this, [this](int index) {
        m_prices.item.Zaok = index;
        saleEdited(nullptr);
    });
    connect(m_rate, &QComboBox::activated, this, [this](int index) {
        // The combo was filled from m_rates in load, so index i is m_rates[i]; value gives 0.0 for
        // an index out of range.
        m_prices.item.SazbaDPH = m_rates.value(index);
        saleEdited(nullptr);
    });
    // Changing the count only redraws the calculator; the watch ignores this field.
    connect(m_count, &QLineEdit::textEdited, this, &ItemCard::showProfit);
}

QWidget *ItemCard::buildPricesPage()
{
    auto *page = new QWidget(this);
    const QString currency = m_s.settings.symbolMeny;
    m_primary = new PercentEdit(page);
    m_priceType = ui::combo(kPriceTypeTexts, page);
    // m_secondary shows the other price type, computed by m_prices, and cannot be typed into.
    m_secondary = readOnlyField(page);
    m_secondaryType = new QLabel(page);
    m_rounding = ui::combo(kRoundingTexts, page);
    m_recalculate = new QCheckBox(QStringLiteral("cenu automaticky přepočítat podle"), page);
    m_valueType = ui::combo(kValueTypeTexts, page);
    m_margin = new PercentEdit(page);
    m_discount = new PercentEdit(page);
    m_actualMargin = readOnlyField(page);
    m_actualDiscount = readOnlyField(page);
    m_priceGroup = new QLineEdit(page);
    m_priceGroup->setReadOnly(true);
    m_priceGroup->setMaximumWidth(110);
    auto *chooseGroupButton = smallButton(QStringLiteral("..."), QStringLiteral("Výběr cenové skupiny"), page);
    auto *clearGroupButton = smallButton(QStringLiteral("x"), QStringLiteral("Zrušení cenové skupiny"), page);
    connect(chooseGroupButton, &QPushButton::clicked, this, &ItemCard::chooseGroup);
    connect(clearGroupButton, &QPushButton::clicked, this, &ItemCard::clearGroup);
    // A read-only card can see the price group but not change or clear it.
    chooseGroupButton->setEnabled(!m_readOnly);
    clearGroupButton->setEnabled(!m_readOnly);

    auto *grid = new QGridLayout;
    int r = 0;
    grid->addWidget(new QLabel(QStringLiteral("Základní prodejní cena"), page), r, 0);
    grid->addWidget(m_primary, r, 1);
    grid->addWidget(new QLabel(currency, page), r, 2);
    grid->addWidget(new QLabel(QStringLiteral("Typ ceny"), page), r, 3);
    grid->addWidget(m_priceType, r++, 4);
    grid->addWidget(new QLabel(QStringLiteral("Prodejní cena"), page), r, 0);
    grid->addWidget(m_secondary, r, 1);
    grid->addWidget(new QLabel(currency, page), r, 2);
    grid->addWidget(m_secondaryType, r++, 3);
    grid->addWidget(new QLabel(QStringLiteral("Zaokrouhlení při výpočtu"), page), r, 0);
    grid->addWidget(m_rounding, r++, 1, 1, 2);
    grid->addWidget(m_recalculate, r, 0);
    grid->addWidget(m_valueType, r++, 1, 1, 2);
    auto *marginLabel = new QLabel(QStringLiteral("Pevná marže %"), page);
    auto *marginActual = new QLabel(QStringLiteral("Skutečnost"), page);
    grid->addWidget(marginLabel, r, 0);
    grid->addWidget(m_margin, r, 1);
    grid->addWidget(marginActual, r, 3);
    grid->addWidget(m_actualMargin, r++, 4);
    auto *discountLabel = new QLabel(QStringLiteral("Pevný rabat %"), page);
    auto *discountActual = new QLabel(QStringLiteral("Skutečnost"), page);
    grid->addWidget(discountLabel, r, 0);
    grid->addWidget(m_discount, r, 1);
    grid->addWidget(discountActual, r, 3);
    grid->addWidget(m_actualDiscount, r++, 4);
    auto *groupRow = new QHBoxLayout;
    groupRow->addWidget(m_priceGroup);
    groupRow->addWidget(chooseGroupButton);
    groupRow->addWidget(clearGroupButton);
    groupRow->addStretch();
    grid->addWidget(new QLabel(QStringLiteral("Cenová skupina"), page), r, 0);
    grid->addLayout(groupRow, r++, 1, 1, 4);
    grid->setColumnStretch(5, 1);
    m_purchaseWidgets << m_recalculate << m_valueType << marginLabel << m_margin << marginActual << m_actualMargin
                      << discountLabel << m_discount << discountActual << m_actualDiscount;

    m_levelsFrame = new QGroupBox(QStringLiteral("Cenové hladiny"), page);
    m_levels = new QTableWidget(0, 3, m_levelsFrame);
    m_levels->setHorizontalHeaderLabels({QStringLiteral("Hladina *"), QStringLiteral("Cena bez DPH"), QStringLiteral("Cena s DPH")});
    m_levels->verticalHeader()->hide();
    m_levels->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_levels->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_levels->setSelectionMode(QAbstractItemView::SingleSelection);
    m_levels->horizontalHeader()->setStretchLastSection(true);
    m_levels->setMinimumHeight(110);
    // Double-click hands the row to editLevel; moving the current row only redraws the calculator
    // for that level.
    connect(m_levels, &QTableWidget::cellDoubleClicked, this, [this](int row) { editLevel(row); });
    connect(m_levels, &QTableWidget::currentCellChanged, this, &ItemCard::showProfit);
    auto *levelsLayout = new QVBoxLayout(m_levelsFrame);
    levelsLayout->addWidget(m_levels);
    levelsLayout->addWidget(new QLabel(QStringLiteral("(* dvojklikem lze u fixních hladin upravit cenu)"), m_levelsFrame));

    m_profitFrame = new QGroupBox(QStringLiteral("Zisková kalkulačka"), page);
    m_count = new PercentEdit(m_profitFrame);
    m_count->setMaximumWidth(70);
    m_profit = readOnlyField(m_profitFrame);
    m_levelProfit = readOnlyField(m_profitFrame);
    m_levelProfitLabel = new QLabel(QStringLiteral("z prod. ceny, resp."), m_profitFrame);
    m_levelCode = new QLabel(m_profitFrame);
    auto *profit = new QHBoxLayout(m_profitFrame);
    profit->addWidget(new QLabel(QStringLiteral("Při počtu"), m_profitFrame));
    profit->addWidget(m_count);
    profit->addWidget(new QLabel(QStringLiteral("bude zisk činit"), m_profitFrame));
    profit->addWidget(m_profit);
    profit->addWidget(new QLabel(currency, m_profitFrame));
    profit->addWidget(m_levelProfitLabel);
    profit->addWidget(m_levelProfit);
    profit->addWidget(m_levelCode);
    profit->addStretch();
    // The whole calculator is a purchase widget, so it is hidden with the purchase prices.
    m_purchaseWidgets << m_profitFrame;

    auto *layout = new QVBoxLayout(page);
    layout->addLayout(grid);
    layout->addWidget(m_levelsFrame, 1);
    layout->addWidget(m_profitFrame);
    return page;
}

QWidget *ItemCard::buildPicturePage()
{
    auto *page = new QWidget(this);
    m_obrazek = new QLineEdit(page);
    m_obrazek->setReadOnly(true);
    m_picture = new QLabel(page);
    m_picture->setAlignment(Qt::AlignCenter);
    m_picture->setMinimumSize(320, 240);
    auto *choose = smallButton(QStringLiteral("..."), QStringLiteral("Výběr souboru s obrázkem"), page);
    auto *open = smallButton(QStringLiteral("#"), QStringLiteral("Zobrazení obrázku v externím programu"), page);
    auto *clear = smallButton(QStringLiteral("x"), QStringLiteral("Zrušení odkazu na obrázek"), page);
    auto *store = new QPushButton(QStringLiteral("Úložiště obrázků..."), page);
    store->setAutoDefault(false);
    // In a read-only card the picture can still be opened and the storage folder shown.
    choose->setEnabled(!m_readOnly);
    clear->setEnabled(!m_readOnly);
    connect(choose, &QPushButton::clicked, this, &ItemCard::choosePicture);
    connect(clear, &QPushButton::clicked, this, &ItemCard::clearPicture);
    connect(open, &QPushButton::clicked, this, [this] {
        // The stored name is resolved against the storage folder, and the file is opened in the
        // system's default program only if it exists.
        const QString path = picturePath(m_s.settings.ulozisteObrazku, m_item.Obrazek);
        if (!path.isEmpty() && QFileInfo::exists(path))
            QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    });
    connect(store, &QPushButton::clicked, this, [this] {
        m_s.prompter.information(QStringLiteral("Program používá společné úložiště, do kterého kopíruje všechny nově "
                                                "přidané obrázky. Složka s úložištěm obrázků:\n\n")
                                 + m_s.settings.ulozisteObrazku);
    });
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Název"), page));
    row->addWidget(m_obrazek, 1);
    row->addWidget(choose);
    row->addWidget(open);
    row->addWidget(clear);
    row->addWidget(store);
    auto *layout = new QVBoxLayout(page);
    layout->addLayout(row);
    layout->addWidget(m_picture, 1);
    return page;
}

void ItemCard::load()
{
    m_popis->setText(m_item.Popis);
    m_katalog->setText(m_item.Katalog);
    m_barCode->setText(m_item.BarCode);
    m_plu->setText(m_item.PLU);
    m_zkratka->setText(m_item.Zkratka);
    m_textMJ->setText(m_item.TextMJ);
    m_identif->setText(m_item.Identif);
    m_poznamka->setPlainText(m_item.Poznamka);
    m_dostupnost->setCurrentIndex(availabilityIndex(m_item.Dostupnost));
    m_obrazek->setText(m_item.Obrazek);
    // The calculator starts at a count of 1.
    m_count->setValue(1);

    // A stored rate that the settings no longer offer is kept and offered as well.
    bool odd = false;
    m_rates = vatRates(m_s.settings, m_item.prices.SazbaDPH, &odd);
    // The warning is shown once, when the card opens.
    if (odd)
        m_s.prompter.warning(kOddRateText);
    for (double rate : std::as_const(m_rates))
        m_rate->addItem(number(rate));

    const QList<pricing::PriceGroup> groups = loadPricingGroups(m_s.company);
    // The item's price group is looked up by its code in CenSkupina.
    m_prices.open(m_item.prices, pricing::findPriceGroup(groups, m_item.prices.CenSkupina));
    showPrices();
    showPicture();
    // Visibility is applied last, after every widget it touches has been filled.
    applyPurchaseVisibility();
}

void ItemCard::showPrices(QWidget *editing)
{
    const pricing::ItemPricing &p = m_prices.item;
    // set skips only the field being edited; calls without an argument redraw every field.
    const auto set = [editing](PercentEdit *e, double v) {
        if (e != editing)
            e->setValue(v);
    };
    set(m_nakCena, p.NakCena);
    set(m_primary, m_prices.primary());
    set(m_margin, p.Marze);
    set(m_discount, p.Rabat);
    m_secondary->setText(number(m_prices.secondary()));
    m_priceType->setCurrentIndex(p.SDPH ? 1 : 0);
    // The label names the opposite of the primary type. With SDPH set, the combo shows entry 1 and
    // the label shows entry 0.
    m_secondaryType->setText(kPriceTypeTexts[p.SDPH ? 0 : 1]);
    showCode(m_rounding, p.Zaok);
    showCode(m_valueType, p.TypHodnoty);
    m_recalculate->setChecked(p.Prepocitat);
    // A rate not found in m_rates (indexOf gives -1) shows the first rate.
    m_rate->setCurrentIndex(std::max(0, int(m_rates.indexOf(p.SazbaDPH))));
    m_actualMargin->setText(QLocale().toString(m_prices.actualMargin(), 'f', 2));
    m_actualDiscount->setText(QLocale().toString(m_prices.actualDiscount(), 'f', 2));
    m_priceGroup->setText(p.CenSkupina);

    // The current row is kept across the rebuild and clamped below; a row of -1 becomes 0.
    const int current = m_levels->currentRow();
    m_levels->setRowCount(int(m_prices.levels.size()));
    for (int i = 0; i < m_prices.levels.size(); ++i) {
        const pricing::ItemLevel &l = m_prices.levels[i];
        const QStringList texts = {l.Zkratka, number(l.PrCenaBDPH), number(l.PrCenaSDPH)};
        for (int c = 0; c < 3; ++c) {
            auto *cell = new QTableWidgetItem(texts[c]);
            if (c > 0)
                cell->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // Levels that are not recalculated are shown in blue.
            if (!l.Prepocitat)
                cell->setForeground(Qt::blue);
            m_levels->setItem(i, c, cell);
        }
    }
    if (!m_prices.levels.isEmpty())
        m_levels->setCurrentCell(qBound(0, current, int(m_prices.levels.size()) - 1), 0);
    // Without levels the whole frame is hidden.
    m_levelsFrame->setVisible(!m_prices.levels.isEmpty());
    showProfit();
}

void ItemCard::showProfit()
{
    const double count = m_count->value();
    // Profit at the item's price for the given count, coloured by sign.
    colourAmount(m_profit, m_prices.profit(count));
    const int row = m_levels->currentRow();
    // The level part is shown only when a level row is current; its label reads the currency
    // symbol, " z " and the level code.
    const bool levels = !m_prices.levels.isEmpty() && row >= 0;
    for (QWidget *w : {static_cast<QWidget *>(m_levelProfitLabel), static_cast<QWidget *>(m_levelProfit),
                       static_cast<QWidget *>(m_levelCode)})
        w->setVisible(levels);
    if (levels) {
        colourAmount(m_levelProfit, m_prices.levelProfit(count, row));
        m_levelCode->setText(m_s.settings.symbolMeny + QStringLiteral(" z ") + m_prices.levels[row].Zkratka);
    }
}

void ItemCard::applyPurchaseVisibility()
{
    // m_s.showPurchasePrices belongs to the session, so every open card follows the same setting
    // after a toggle.
    for (QWidget *w : std::as_const(m_purchaseWidgets))
        w->setVisible(m_s.showPurchasePrices);
}

void ItemCard::purchaseEdited(QWidget *editing)
{
    // The model recalculates first, then the widgets are redrawn from it.
    m_prices.purchaseEdited();
    showPrices(editing);
}

void ItemCard::saleEdited(QWidget *editing)
{
    // Sale-side counterpart of purchaseEdited, with the same order.
    m_prices.saleEdited();
    showPrices(editing);
}

void ItemCard::chooseGroup()
{
    qint64 current = 0;
    // The first group whose code matches CenSkupina, ignoring case, becomes the current row; with
    // no match, 0 is passed.
    for (const PriceGroupRecord &g : loadPriceGroups(m_s.company, false))
        if (!current && g.Zkratka.compare(m_prices.item.CenSkupina, Qt::CaseInsensitive) == 0)
            current = g.ID;
    const std::optional<PriceGroupRecord> group = choosePriceGroup(m_s, current, this);
    // A cancel leaves the prices unchanged.
    if (!group)
        return;
    m_prices.applyGroup(group->toPricing());
    showPrices();
}

void ItemCard::clearGroup()
{
    m_prices.clearGroup();
    showPrices();
}

void ItemCard::editLevel(int row)
{
    if (row < 0 || row >= m_prices.levels.size())
        return;
    // The card is redrawn only when editItemLevel returns true.
    if (editItemLevel(m_s, m_prices.levels[row], m_prices.item, m_readOnly, this))
        showPrices();
}

void ItemCard::editIdentifiers()
{
    // In a read-only card both the button and F3 do nothing.
    if (m_readOnly)
        return;
    // The :: prefix calls the free editIdentifiers function, not this member of the same name.
    if (const std::optional<QString> text = ::editIdentifiers(m_s, m_identif->text(), this))
        m_identif->setText(*text);
}

void ItemCard::togglePicturePage()
{
    // Switches between the two pages and renames the button to match.
    const bool toPicture = m_pages->currentIndex() == 0;
    m_pages->setCurrentIndex(toPicture ? 1 : 0);
    m_pictureButton->setText(toPicture ? QStringLiteral("Zpět (F2)") : QStringLiteral("Obrázek (F2)"));
}

void ItemCard::showPicture()
{
    m_obrazek->setText(m_item.Obrazek);
    const QString path = picturePath(m_s.settings.ulozisteObrazku, m_item.Obrazek);
    // An empty path, or a file that is missing or cannot be read, gives a null pixmap. The
    // not-found text then appears only when a name is stored.
    const QPixmap pixmap = path.isEmpty() ? QPixmap() : QPixmap(path);
    if (pixmap.isNull()) {
        m_picture->setPixmap({});
        m_picture->setText(m_item.Obrazek.isEmpty() ? QString()
                                                    : QStringLiteral("Soubor s obrázkem nebyl na disku nalezen!"));
        return;
    }
    // The image is scaled to the label's size, at least 320×240, keeping its aspect ratio.
    m_picture->setPixmap(pixmap.scaled(m_picture->size().expandedTo({320, 240}), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void ItemCard::choosePicture()
{
    const QString file = QFileDialog::getOpenFileName(this, QStringLiteral("Výběr souboru s obrázkem"),
                                                      m_s.settings.ulozisteObrazku,
                                                      QStringLiteral("Soubory JPG (*.jpg *.jpeg);;Všechny soubory (*)"));
    if (file.isEmpty())
        return;
    // The name returned by storePicture is stored, not the path chosen. nullopt leaves the picture
    // as it was.
    if (const std::optional<QString> name = storePicture(m_s, file)) {
        m_item.Obrazek = *name;
        showPicture();
    }
}

void ItemCard::clearPicture()
{
    // With no picture there is nothing to clear and no question is asked.
    if (m_item.Obrazek.isEmpty() || !m_s.prompter.question(QStringLiteral("Opravdu chcete zrušit odkaz na obrázek?")))
        return;
    m_item.Obrazek.clear();
    showPicture();
}

void ItemCard::accept()
{
    if (m_readOnly)
        return;
    // A description of only spaces counts as empty.
    if (m_popis->text().trimmed().isEmpty()) {
        m_s.prompter.warning(QStringLiteral("Musíte vyplnit popis položky."));
        m_popis->setFocus();
        return;
    }
    PriceItem edited = m_item;
    edited.Popis = m_popis->text();
    edited.Katalog = m_katalog->text();
    edited.BarCode = m_barCode->text();
    edited.PLU = m_plu->text();
    edited.Zkratka = m_zkratka->text();
    edited.TextMJ = m_textMJ->text();
    edited.Identif = m_identif->text();
    edited.Poznamka = m_poznamka->toPlainText();
    // An index out of range, such as -1, gives a default-constructed Availability and so its
    // default code.
    edited.Dostupnost = availabilities().value(m_dostupnost->currentIndex()).code;
    // This runs before m_prices.item is copied into the item being saved.
    m_prices.storeLevelSlots();
    edited.prices = m_prices.item;
    {
        // The inner block ends the progress display before the card closes or returns.
        ProgressScope working(m_s.progress, QStringLiteral("Ukládání položky\nprosím čekejte..."));
        if (!savePriceItem(m_s, edited))
            return;  // the message is shown; the edits stay on the card
    }
    m_item = edited;
    QDialog::accept();
}

qint64 openItemCard(Session &s, ItemCardMode mode, qint64 id, const ItemPlace &place, QWidget *parent)
{
    bool readOnly = false;
    // The lock is held until openItemCard returns, which covers the card's whole exec.
    RecordLock lock;
    PriceItem item;
    // New and Copy need the Add right; Edit relies on prepareRecordCard.
    if (mode != ItemCardMode::Edit && !checkRight(s, Module::Cenik, Access::Add))
        return 0;
    if (mode == ItemCardMode::Edit) {
        // For Edit the lock is taken before the item is loaded, so the card shows the record as it
        // stood once locked.
        if (!prepareRecordCard(s, kItemTable, id, readOnly, lock))
            return 0;
    }
    if (mode != ItemCardMode::New) {
        ProgressScope working(s.progress, QStringLiteral("Načítám položku\nprosím čekejte..."));
        const std::optional<PriceItem> stored = loadPriceItem(s.company, id);
        if (!stored) {
            s.prompter.warning(kVanishedText);
            return 0;
        }
        item = *stored;
    }
    if (mode != ItemCardMode::Edit) {
        // A new item and a copy go to the window's sheet and group with a RepID of their own.
        item.ID = 0;
        item.RepID.clear();
        item.Sklad = place.sheet;
        item.Skupina = place.group;
        // Only a new item takes the default VAT rate from the settings; a copy keeps the rate it
        // was copied with.
        if (mode == ItemCardMode::New)
            item.prices.SazbaDPH = s.settings.sazbaDph;
    }
    ItemCard card(s, item, readOnly, parent);
    if (card.exec() != QDialog::Accepted)
        return 0;
    // A cancel gives 0; otherwise the ID of the item the card saved.
    return card.item().ID;
}
