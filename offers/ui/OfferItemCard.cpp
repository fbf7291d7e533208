/*
 * Edits one offer item on a copy, m_item, in a dialog with two pages: the form and a picture of
 * the price-list item. The constructor reads the item's price-list row when there is one, builds
 * the widgets, loads them from m_item and puts focus on the quantity or the description. Every
 * numeric edit, combo choice or level choice writes into m_item and calls valueChanged to
 * recompute the dependent fields. refresh then copies the results back into the widgets. Text
 * fields are copied into m_item only by accept, after the description checks and before precision
 * is applied.
 */
#include "offers/ui/OfferItemCard.h"
#include "offers/ui/TextLimit.h"

#include "core/Prompter.h"
#include "core/Session.h"
#include "core/fs/Paths.h"
#include "offers/ItemCalculation.h"
#include "offers/OfferTotals.h"
#include "offers/ui/NumberEdit.h"
#include "offers/ui/PriceCalculatorDialog.h"
#include "pricelist/PriceListData.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSpinBox>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace offers;

namespace {

// The maximum length caps input at the given column width; nothing else is checked here.
QLineEdit *textEdit(int width, QWidget *parent)
{
    auto *e = new QLineEdit(parent);
    e->setMaxLength(width);
    return e;
}

// Output-only number for computed prices and profits: it is read-only and skipped by Tab.
NumberEdit *readOnlyNumber(int decimals, QWidget *parent)
{
    auto *e = new NumberEdit(decimals, parent);
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    return e;
}

// The "%" button takes no focus, so clicking it does not pull focus out of the edit being worked
// on.
QToolButton *calculatorButton(const QString &tip, QWidget *parent)
{
    auto *b = new QToolButton(parent);
    b->setText(QStringLiteral("%"));
    b->setToolTip(tip);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

// Packs widgets side by side in a margin-less container so that they fit into one form row.
QWidget *row(QWidget *parent, std::initializer_list<QWidget *> widgets)
{
    auto *w = new QWidget(parent);
    auto *l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    for (QWidget *x : widgets)
        l->addWidget(x);
    return w;
}

} // namespace

OfferItemCard::OfferItemCard(Session &s, const OfferHeader &header, const OfferItem &item, bool focusQuantity,
                             QWidget *parent)
    : QDialog(parent), m_s(s), m_header(header), m_item(item)
{
    // m_row is filled only for price-list items; levelsForItem and togglePicture read it, and for
    // free items it stays empty.
    if (m_item.isPriceListItem())
        m_row = readPriceListRow(s.company, m_item.CisloKarty);
    build();
    load();
    if (focusQuantity)
        m_pocet->setFocus();
    else
        m_popis->setFocus();
}

void OfferItemCard::build()
{
    setWindowTitle(m_item.isPriceListItem() ? QStringLiteral("Položka nabídky z ceníku")
                                            : QStringLiteral("Položka nabídky"));
    // Page 0 is the form and page 1 the picture; togglePicture, the F2 shortcut and accept switch
    // between them by these indices.
    m_pages = new QStackedWidget(this);
    auto *form = new QWidget(m_pages);

    // Description of the item.
    m_popis = textEdit(kPopisWidth, form);
    m_popis->setObjectName(QStringLiteral("Popis"));
    auto *popisCounter = new QLabel(form);
    popisCounter->setObjectName(QStringLiteral("PopisCounter"));
    // TextLimit ties the description edit to its counter label; accept asks it whether the text
    // fits kPopisWidth.
    m_popisLimit = new TextLimit(m_popis, kPopisWidth, popisCounter);
    m_katalog = textEdit(kKatalogWidth, form);
    m_barCode = textEdit(kKatalogWidth, form);
    m_plu = textEdit(kPluWidth, form);
    m_zkratka = textEdit(kKatalogWidth, form);
    m_poznamka = new QPlainTextEdit(form);
    m_poznamka->setTabChangesFocus(true);
    m_identif = new QLineEdit(form);
    m_identif->setReadOnly(true);
    m_identifButton = new QToolButton(form);
    m_identifButton->setText(QStringLiteral("..."));
    // Stays disabled until setIdentifierEditor supplies an editor.
    m_identifButton->setEnabled(false);
    auto *texts = new QGroupBox(form);
    auto *textForm = new QFormLayout(texts);
    textForm->addRow(QStringLiteral("Popis položky"), m_popis);
    textForm->addRow(QString(), popisCounter);
    textForm->addRow(QStringLiteral("Katalog"), m_katalog);
    textForm->addRow(QStringLiteral("Čárový kód"), m_barCode);
    textForm->addRow(QStringLiteral("PLU"), m_plu);
    textForm->addRow(QStringLiteral("Zkratka (alternativní Katalog)"), m_zkratka);
    textForm->addRow(QStringLiteral("Poznámka"), m_poznamka);
    textForm->addRow(QStringLiteral("Identifikátory"), row(form, {m_identif, m_identifButton}));

    // Prices.
    m_nakCena = new NumberEdit(4, form);
    m_nakCalc = calculatorButton(QStringLiteral("Úprava nákupní ceny pomocí % kalkulačky"), form);
    m_prodCena = new NumberEdit(4, form);
    m_prodCalc = calculatorButton(QStringLiteral("Úprava prodejní ceny pomocí % kalkulačky"), form);
    m_typCeny = new QComboBox(form);
    m_typCeny->addItems(pricelist::kPriceTypeTexts);
    m_dph = new QComboBox(form);
    m_marze = new NumberEdit(2, form);
    m_rabat = new NumberEdit(2, form);
    m_sleva = new NumberEdit(2, form);
    m_slevaLabel = new QLabel(QStringLiteral("Sleva v %"), form);
    m_slevaLabel->setBuddy(m_sleva);
    m_prodCenaPo = readOnlyNumber(4, form);
    m_ziskMJ = readOnlyNumber(2, form);
    m_ziskPol = readOnlyNumber(2, form);
    m_zaok = new QComboBox(form);
    m_zaok->addItems(pricelist::kRoundingTexts);
    m_level = new QComboBox(form);
    m_level->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_missing = new QLabel(kMissingLevelText, form);
    m_missing->setStyleSheet(QStringLiteral("color: red;"));
    auto *prices = new QGroupBox(form);
    auto *priceForm = new QFormLayout(prices);
    QWidget *purchase = row(form, {m_nakCena, m_nakCalc});
    priceForm->addRow(QStringLiteral("Nákupní cena bez DPH"), purchase);
    priceForm->addRow(QStringLiteral("Prodejní cena"), row(form, {m_prodCena, m_prodCalc}));
    priceForm->addRow(QStringLiteral("Typ ceny"), m_typCeny);
    priceForm->addRow(QStringLiteral("DPH %"), m_dph);
    priceForm->addRow(QStringLiteral("Marže %"), m_marze);
    priceForm->addRow(QStringLiteral("Rabat %"), m_rabat);
    priceForm->addRow(m_slevaLabel, m_sleva);
    priceForm->addRow(QStringLiteral("Výsledná prod. cena"), m_prodCenaPo);
    priceForm->addRow(QStringLiteral("Zisk za m.j."), m_ziskMJ);
    priceForm->addRow(QStringLiteral("Zisk za položku"), m_ziskPol);
    priceForm->addRow(QStringLiteral("Zaokrouhlení při výpočtu"), m_zaok);
    priceForm->addRow(QStringLiteral("Cenová hladina"), row(form, {m_level, m_missing}));
    // Purchase prices and what follows from them only while they are shown.
    for (QWidget *w : {purchase, static_cast<QWidget *>(m_marze), static_cast<QWidget *>(m_rabat),
                       static_cast<QWidget *>(m_ziskMJ), static_cast<QWidget *>(m_ziskPol)})
        priceForm->setRowVisible(w, m_s.showPurchasePrices);

    // Quantity, position and flags.
    m_pocet = new NumberEdit(4, form);
    m_mj = textEdit(kMjWidth, form);
    m_poradi = new QSpinBox(form);
    // Print order starts at 1; load raises stored values below 1 to 1 to stay inside this range.
    m_poradi->setRange(1, 999999999);
    m_cost = new QCheckBox(QStringLiteral("položka ovlivňuje cenu dokladu, ale netiskne se"), form);
    m_locked = new QCheckBox(QStringLiteral("ignorovat (zamknout)"), form);
    auto *quantity = new QGroupBox(form);
    auto *quantityForm = new QFormLayout(quantity);
    quantityForm->addRow(QStringLiteral("Počet m.j. *"), m_pocet);
    quantityForm->addRow(QStringLiteral("Text m.j."), m_mj);
    auto *note = new QLabel(QStringLiteral("* zadejte počet m.j., který chcete vložit do nabídky"), form);
    note->setWordWrap(true);
    quantityForm->addRow(note);
    quantityForm->addRow(QStringLiteral("Pořadí při tisku"), m_poradi);
    quantityForm->addRow(m_cost);
    auto *bulk = new QGroupBox(QStringLiteral("Hromadné cenové operace"), form);
    (new QVBoxLayout(bulk))->addWidget(m_locked);
    quantityForm->addRow(bulk);

    m_unitNet = readOnlyNumber(4, form);
    m_unitGross = readOnlyNumber(4, form);
    m_itemNet = readOnlyNumber(2, form);
    m_itemGross = readOnlyNumber(2, form);
    auto *summary = new QGroupBox(QStringLiteral("Ceny - souhrn"), form);
    auto *summaryGrid = new QGridLayout(summary);
    summaryGrid->addWidget(new QLabel(QStringLiteral("bez DPH"), summary), 0, 1, Qt::AlignCenter);
    summaryGrid->addWidget(new QLabel(QStringLiteral("s DPH"), summary), 0, 2, Qt::AlignCenter);
    summaryGrid->addWidget(new QLabel(QStringLiteral("za m.j."), summary), 1, 0);
    summaryGrid->addWidget(m_unitNet, 1, 1);
    summaryGrid->addWidget(m_unitGross, 1, 2);
    summaryGrid->addWidget(new QLabel(QStringLiteral("za položku"), summary), 2, 0);
    summaryGrid->addWidget(m_itemNet, 2, 1);
    summaryGrid->addWidget(m_itemGross, 2, 2);

    auto *grid = new QGridLayout(form);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(texts, 0, 0);
    // The price group spans two grid rows beside the texts and the quantity, and the summary spans
    // both columns below them.
    grid->addWidget(prices, 0, 1, 2, 1);
    grid->addWidget(quantity, 1, 0);
    grid->addWidget(summary, 2, 0, 1, 2);
    m_pages->addWidget(form);

    // The picture of a price-list item.
    auto *picturePage = new QWidget(m_pages);
    m_picture = new QLabel(picturePage);
    m_picture->setAlignment(Qt::AlignCenter);
    m_picture->setMinimumSize(400, 300);
    auto *back = new QPushButton(QStringLiteral("Zpět (F2)"), picturePage);
    connect(back, &QPushButton::clicked, this, &OfferItemCard::togglePicture);
    auto *pictureLayout = new QVBoxLayout(picturePage);
    pictureLayout->addWidget(m_picture, 1);
    pictureLayout->addWidget(back, 0, Qt::AlignLeft);
    m_pages->addWidget(picturePage);

    m_pictureButton = new QPushButton(QStringLiteral("Obrázek (F2)"), this);
    // Visible only for price-list items, and the F2 shortcut checks this visibility before
    // toggling.
    m_pictureButton->setVisible(m_item.isPriceListItem());
    // Not auto-default, so Enter in a field still triggers OK rather than the picture.
    m_pictureButton->setAutoDefault(false);
    connect(m_pictureButton, &QPushButton::clicked, this, &OfferItemCard::togglePicture);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Storno"));
    buttons->addButton(m_pictureButton, QDialogButtonBox::ActionRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &OfferItemCard::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_pages);
    layout->addWidget(buttons);
    setMinimumWidth(820);

    // Every change recalculates at once.
    const auto number = [this](NumberEdit *edit, ItemField field) {
        // Each edit and its field are captured, so the single handler numberEdited serves all six
        // editable numbers.
        connect(edit, &NumberEdit::valueEdited, this, [this, edit, field](double v) { numberEdited(field, v, edit); });
    };
    number(m_nakCena, ItemField::NakCena);
    number(m_prodCena, ItemField::ProdCena);
    number(m_pocet, ItemField::PocetMJ);
    number(m_sleva, ItemField::Sleva);
    number(m_marze, ItemField::Marze);
    number(m_rabat, ItemField::Rabat);
    // A quantity below 0.0001, including zero or a negative value, is raised to 0.0001 when
    // editing ends, so the item never keeps a zero quantity.
    connect(m_pocet, &QLineEdit::editingFinished, this, [this] {
        if (m_item.PocetMJ < 0.0001)
            numberEdited(ItemField::PocetMJ, 0.0001);
    });
    // Index 1 of the price type means a price including VAT; any other index means a price without
    // VAT.
    connect(m_typCeny, &QComboBox::activated, this, [this](int index) {
        m_item.SDPH = index == 1;
        valueChanged(m_item, ItemField::SDPH);
        refresh();
    });
    connect(m_dph, &QComboBox::activated, this, [this](int index) {
        // The rate comes from the item data stored by load, not from the text shown.
        m_item.SazbaDPH = m_dph->itemData(index).toDouble();
        valueChanged(m_item, ItemField::SazbaDPH);
        refresh();
    });
    connect(m_zaok, &QComboBox::activated, this, [this](int index) {
        m_item.Zaok = index;
        valueChanged(m_item, ItemField::Zaok);
        refresh();
    });
    connect(m_level, &QComboBox::activated, this, &OfferItemCard::levelChosen);
    connect(m_nakCalc, &QToolButton::clicked, this, [this] { calculator(true); });
    connect(m_prodCalc, &QToolButton::clicked, this, [this] { calculator(false); });
    connect(m_cost, &QCheckBox::clicked, this, &OfferItemCard::costToggled);
    connect(m_identifButton, &QToolButton::clicked, this, &OfferItemCard::editIdentifiers);

    shortcut(Qt::Key_F9, [this] { m_nakCena->setFocus(); });
    shortcut(Qt::Key_F11, [this] { m_prodCena->setFocus(); });
    shortcut(Qt::Key_F5, [this] { m_marze->setFocus(); });
    shortcut(Qt::Key_F6, [this] { m_rabat->setFocus(); });
    shortcut(Qt::Key_F7, [this] { m_sleva->setFocus(); });
    shortcut(Qt::Key_F12, [this] { m_pocet->setFocus(); });
    shortcut(Qt::Key_F3, [this] { editIdentifiers(); });
    // F2 toggles only when the picture button is visible (a price-list item) or the picture page
    // is already open, so a free item never reaches the picture page.
    shortcut(Qt::Key_F2, [this] {
        if (m_pictureButton->isVisible() || m_pages->currentIndex() == 1)
            togglePicture();
    });
}

void OfferItemCard::shortcut(const QKeySequence &key, const std::function<void()> &action)
{
    // The shortcut is parented to the dialog, so it is deleted together with the dialog.
    connect(new QShortcut(key, this), &QShortcut::activated, this, action);
}

void OfferItemCard::load()
{
    m_popis->setText(m_item.Popis);
    m_katalog->setText(m_item.Katalog);
    m_barCode->setText(m_item.BarCode);
    m_plu->setText(m_item.PLU);
    m_zkratka->setText(m_item.Zkratka);
    m_poznamka->setPlainText(m_item.Poznamka);
    m_identif->setText(m_item.Identif);
    m_mj->setText(m_item.MJ);
    // A stored order below 1, such as 0, shows as 1 to match the spin box range.
    m_poradi->setValue(qMax(1, m_item.Poradi));
    m_cost->setChecked(m_item.Nakladova);
    m_locked->setChecked(m_item.IgnorHr);
    // Cost items are not printed, so their print order is disabled; costToggled keeps this in step
    // afterwards.
    m_poradi->setEnabled(!m_item.Nakladova);

    // The item's own rate joins the list when it is none of the offer's or the settings' rates (a
    // new free item has the offer's base rate).
    for (double rate : vatRateChoices(m_header.SazDPHZakl, m_header.SazDPHSniz, m_s.settings.sazbaDph,
                                      m_s.settings.snizenaSazbaDph, m_item.SazbaDPH))
        m_dph->addItem(rateText(rate), rate);

    // levelsForItem sets selected to the index of the item's current level. A free item gets a
    // single empty choice, shown as the basic level, at index 0.
    int selected = 0;
    if (m_item.isPriceListItem())
        m_levels = levelsForItem(m_row, m_item, selected);
    else
        m_levels = {LevelChoice{}};
    for (const LevelChoice &level : std::as_const(m_levels))
        m_level->addItem(level.code.isEmpty() ? kBasicLevelText : level.code);
    m_level->setCurrentIndex(selected);
    m_level->setEnabled(m_item.isPriceListItem());
    // The red missing-level note appears when the chosen level does not exist for the price-list
    // row.
    m_missing->setVisible(!m_levels[selected].exists);
    refresh();
}

void OfferItemCard::refresh(QWidget *except)
{
    // Pairs every numeric widget with the item value it shows, so one loop updates them all after
    // a recalculation.
    const std::pair<NumberEdit *, double> numbers[] = {
        {m_nakCena, m_item.NakCena},     {m_prodCena, m_item.ProdCena},   {m_marze, m_item.Marze},
        {m_rabat, m_item.Rabat},         {m_sleva, m_item.Sleva},         {m_prodCenaPo, m_item.ProdCenaPo},
        {m_ziskMJ, m_item.ZiskMJ},       {m_ziskPol, m_item.ZiskPol},     {m_pocet, m_item.PocetMJ},
        {m_unitNet, m_item.PCBDPHMJ},    {m_unitGross, m_item.PCSDPHMJ},  {m_itemNet, m_item.PCBDPHPOL},
        {m_itemGross, m_item.PCSDPHPOL},
    };
    // The widget passed as except is skipped; with the default nullptr every widget is rewritten.
    for (const auto &[edit, value] : numbers)
        if (edit != except)
            edit->setValue(value);
    m_typCeny->setCurrentIndex(m_item.SDPH ? 1 : 0);
    // A stored code without a word shows none.
    m_zaok->setCurrentIndex(m_item.Zaok >= 0 && m_item.Zaok < m_zaok->count() ? m_item.Zaok : -1);
    // Matched through sameRate rather than ==. If no entry matches, the current entry is left as
    // it was.
    for (int i = 0; i < m_dph->count(); ++i)
        if (sameRate(m_dph->itemData(i).toDouble(), m_item.SazbaDPH))
            m_dph->setCurrentIndex(i);

    // A non-zero discount highlights its label, so it is noticed even when the field is out of
    // view.
    m_slevaLabel->setStyleSheet(m_item.Sleva != 0 ? QStringLiteral("color: white; background-color: blue;")
                                                  : QString());
    // Grey for zero profit, green for positive, dark red for negative. For example, ZiskPol -12.5
    // paints both profit fields dark red.
    const QString profit = m_item.ZiskPol == 0 ? QStringLiteral("color: grey;")
                           : m_item.ZiskPol > 0 ? QStringLiteral("color: white; background-color: green;")
                                                : QStringLiteral("color: white; background-color: #800000;");
    m_ziskMJ->setStyleSheet(profit);
    m_ziskPol->setStyleSheet(profit);
}

// Stores the value in the one matching item field, lets valueChanged recompute the prices and
// profits that depend on it, then refreshes the widgets. Any field other than these six is ignored
// without a recalculation.
void OfferItemCard::numberEdited(ItemField field, double value, NumberEdit *typedIn)
{
    switch (field) {
    case ItemField::NakCena: m_item.NakCena = value; break;
    case ItemField::ProdCena: m_item.ProdCena = value; break;
    case ItemField::PocetMJ: m_item.PocetMJ = value; break;
    case ItemField::Sleva: m_item.Sleva = value; break;
    case ItemField::Marze: m_item.Marze = value; break;
    case ItemField::Rabat: m_item.Rabat = value; break;
    default: return;
    }
    valueChanged(m_item, field);
    // The field being typed in keeps the text as typed.
    refresh(typedIn);
}

void OfferItemCard::levelChosen(int index)
{
    // Guards against -1 (no selection) and against indices past the choices.
    if (index < 0 || index >= m_levels.size())
        return;
    // Applying a level changes the selling price, so valueChanged is told that ProdCena changed in
    // order to recompute what follows from it.
    applyLevel(m_item, m_levels[index]);
    valueChanged(m_item, ItemField::ProdCena);
    m_missing->setVisible(!m_levels[index].exists);
    refresh();
}

void OfferItemCard::calculator(bool purchase)
{
    // The calculator starts from the current purchase or selling price; when it returns no value,
    // the item is left unchanged.
    const std::optional<double> price =
        runPriceCalculator(m_s.prompter, purchase, purchase ? m_item.NakCena : m_item.ProdCena, this);
    if (price)
        numberEdited(purchase ? ItemField::NakCena : ItemField::ProdCena, *price);
}

void OfferItemCard::costToggled(bool cost)
{
    // Marking an item as a cost item also ticks the lock against bulk price operations; unmarking
    // it leaves that box as it is.
    if (cost)
        m_locked->setChecked(true);
    m_poradi->setEnabled(!cost);
}

void OfferItemCard::togglePicture()
{
    // Page 1 is the picture, so a toggle from there goes back to the form.
    if (m_pages->currentIndex() == 1) {
        m_pages->setCurrentIndex(0);
        return;
    }
    // Only the file-name part of the stored path is used, appended to the picture storage folder
    // from settings.
    const QString name = m_row ? Paths::fileNamePart(m_row->Obrazek) : QString();
    const QPixmap picture = name.isEmpty() ? QPixmap() : QPixmap(m_s.settings.ulozisteObrazku + name);
    // No file name, or a file that cannot be loaded, shows a text note instead of a picture.
    if (picture.isNull()) {
        m_picture->setPixmap({});
        m_picture->setText(QStringLiteral("Soubor s obrázkem nebyl na disku nalezen!"));
    } else {
        // Scaled to the label's current size, but never below 400×300, keeping the aspect ratio.
        m_picture->setPixmap(picture.scaled(m_picture->size().expandedTo({400, 300}), Qt::KeepAspectRatio,
                                            Qt::SmoothTransformation));
    }
    m_pages->setCurrentIndex(1);
}

void OfferItemCard::setIdentifierEditor(IdentifierEditor editor)
{
    m_identifierEditor = std::move(editor);
    // An empty editor disables the button and makes F3 do nothing.
    m_identifButton->setEnabled(bool(m_identifierEditor));
}

void OfferItemCard::editIdentifiers()
{
    if (!m_identifierEditor)
        return;
    QString identif = m_item.Identif;
    // The editor works on a copy; the item changes only when it returns true, and the result is
    // cut to kIdentifWidth characters.
    if (m_identifierEditor(identif, this)) {
        m_item.Identif = identif.left(kIdentifWidth);
        m_identif->setText(m_item.Identif);
    }
}

void OfferItemCard::accept()
{
    // An empty description is refused, and the form page is brought back because the user may be
    // on the picture page.
    if (m_popis->text().isEmpty()) {
        m_s.prompter.warning(QStringLiteral("Musíte vyplnit popis položky."));
        m_pages->setCurrentIndex(0);
        m_popis->setFocus();
        return;
    }
    if (!m_popisLimit->fits()) {
        m_s.prompter.warning(TextLimit::tooLongText(QStringLiteral("Popis položky"), kPopisWidth));
        m_pages->setCurrentIndex(0);
        m_popis->setFocus();
        return;
    }
    // Repeats the minimum-quantity rule, so an accepted item never has a quantity below 0.0001.
    if (m_item.PocetMJ < 0.0001)
        numberEdited(ItemField::PocetMJ, 0.0001);
    m_item.Popis = m_popis->text();
    m_item.Katalog = m_katalog->text();
    m_item.BarCode = m_barCode->text();
    m_item.PLU = m_plu->text();
    m_item.Zkratka = m_zkratka->text();
    m_item.Poznamka = m_poznamka->toPlainText();
    m_item.MJ = m_mj->text();
    m_item.Poradi = m_poradi->value();
    m_item.Nakladova = m_cost->isChecked();
    m_item.IgnorHr = m_locked->isChecked();
    // QList::value gives a default choice for an out-of-range index, so the stored level code is
    // then empty.
    m_item.CenHladina = m_levels.value(m_level->currentIndex()).code;
    // An accepted item is always an ordinary one: the heading and text flags are cleared.
    m_item.Nadpisova = m_item.Textova = false;
    // Precision is applied last, once every field has been written into m_item.
    applyPrecision(m_item);
    QDialog::accept();
}
