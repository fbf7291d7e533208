/*
 * Builds the repricing dialog on top of BulkWizard from an option checkbox, an intro text and a
 * settings page. On that page each price value has a checkbox that enables its action and value
 * widgets. updateRows keeps these enabled states in line with the checkboxes. It also unchecks the
 * price type and price group when the basic sale price is changed by anything other than Set.
 * settings() turns the checked rows into a RepricingSettings, and run() passes it with the scope
 * and the feedback to runRepricing. startRepricing checks the right first and reports whether the
 * wizard ended accepted.
 */
#include "pricelist/ui/RepricingWizard.h"

#include "core/Session.h"
#include "pricelist/PriceListData.h"
#include "pricelist/ui/PriceGroupList.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

using namespace pricelist;

namespace {

// changeOf casts the combo index straight to ChangeAction, so these entries must stay in the
// enum's order. The two-action list is the first two entries of the three-action list, so margin
// and discount cannot be multiplied.
const QStringList kThreeActions{QStringLiteral("Nastavit jednotně"), QStringLiteral("Navýšit o"), QStringLiteral("Vynásobit koef.")};
const QStringList kTwoActions{QStringLiteral("Nastavit jednotně"), QStringLiteral("Navýšit o")};

QComboBox *combo(const QStringList &items, QWidget *parent)
{
    auto *c = new QComboBox(parent);
    c->addItems(items);
    return c;
}

// The range allows negative values with the given number of decimals. The suffix is only for
// display and does not change value().
QDoubleSpinBox *number(int decimals, QWidget *parent, const QString &suffix = {})
{
    auto *e = new QDoubleSpinBox(parent);
    e->setDecimals(decimals);
    e->setRange(-999999999.0, 999999999.0);
    e->setSuffix(suffix);
    e->setMinimumWidth(130);
    return e;
}

QToolButton *smallButton(const QString &text, const QString &tip, QWidget *parent)
{
    auto *b = new QToolButton(parent);
    b->setText(text);
    b->setToolTip(tip);
    return b;
}

// An unchecked row gives nullopt, so its field stays unset. A checked row pairs the action index,
// cast to ChangeAction, with the spin box value.
std::optional<ValueChange> changeOf(const QCheckBox *on, const QComboBox *action, const QDoubleSpinBox *value)
{
    if (!on->isChecked())
        return std::nullopt;
    return ValueChange{ChangeAction(action->currentIndex()), value->value()};
}

} // namespace

RepricingWizard::RepricingWizard(Session &s, const RunScope &scope, QWidget *parent)
    : BulkWizard(s, true, scope, parent)
{
    setObjectName(QStringLiteral("RepricingWizard"));
    setWindowTitle(QStringLiteral("Hromadné operace - přecenění"));
    // m_withSettings must exist before build() receives it. buildSettings() runs as an argument,
    // so every row widget is created before build() starts.
    m_withSettings = new QCheckBox(QStringLiteral("&hromadně nastavit také vybrané cenové hodnoty"), this);
    build(QStringLiteral("Tato funkce přepočítá prodejní ceny v ceníku. Pokud chcete také hromadně změnit cenové údaje na "
                         "položkách (např. nastavit jinou cenovou skupinu, změnit pevný rabat, apod.) zaškrtněte volbu "
                         "\"hromadně nastavit také vybrané cenové hodnoty\""),
          m_withSettings, buildSettings(), QStringLiteral("Pracuji, prosím čekejte..."));
}

QWidget *RepricingWizard::buildSettings()
{
    auto *page = new QWidget(this);
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(heading(QStringLiteral("Nastavit na položky"), page));

    m_rate = new QCheckBox(QStringLiteral("sazbu DPH"), page);
    // The VAT rate is a whole number from 0 to 100.
    m_rateValue = new QSpinBox(page);
    m_rateValue->setRange(0, 100);
    m_rateValue->setSuffix(QStringLiteral(" %"));
    m_purchase = new QCheckBox(QStringLiteral("nákupní cenu bez DPH"), page);
    m_purchaseAction = combo(kThreeActions, page);
    m_purchaseValue = number(2, page);
    m_margin = new QCheckBox(QStringLiteral("pevnou marži *)"), page);
    m_marginAction = combo(kTwoActions, page);
    m_marginValue = number(2, page, QStringLiteral(" %"));
    m_discount = new QCheckBox(QStringLiteral("pevný rabat *)"), page);
    m_discountAction = combo(kTwoActions, page);
    m_discountValue = number(2, page, QStringLiteral(" %"));
    m_price = new QCheckBox(QStringLiteral("zákl. prodejní cenu"), page);
    m_priceAction = combo(kThreeActions, page);
    m_priceValue = number(2, page);
    m_group = new QCheckBox(QStringLiteral("Cenovou skupinu"), page);
    m_groupCode = new QLineEdit(page);
    // The price group code can only be set through the "..." chooser or emptied with "x".
    m_groupCode->setReadOnly(true);
    m_groupChoose = smallButton(QStringLiteral("..."), QStringLiteral("Výběr cenové skupiny"), page);
    m_groupClear = smallButton(QStringLiteral("x"), QStringLiteral("Zrušení cenové skupiny"), page);
    m_rounding = new QCheckBox(QStringLiteral("Zaokrouhlení při výpočtu *)"), page);
    // settings() passes the rounding combo's index as Zaok, so the order of these entries is
    // meaningful.
    m_roundingValue = combo({QStringLiteral("nezaokrouhlovat"), QStringLiteral("na koruny"), QStringLiteral("na desetníky")}, page);
    m_type = new QCheckBox(QStringLiteral("Typ ceny *)"), page);
    m_typeValue = combo({QStringLiteral("bez daně"), QStringLiteral("s daní")}, page);
    m_auto = new QCheckBox(QStringLiteral("Aut. přepočítat *)"), page);
    m_autoValue = combo({QStringLiteral("ano"), QStringLiteral("ne")}, page);
    // For automatic recalculation, index 0 ("ano") means Prepocitat is true. The second combo's
    // index (0 for margin, 1 for discount) becomes TypHodnoty.
    m_autoKind = combo({QStringLiteral("pevné marže"), QStringLiteral("pevného rabatu")}, page);

    auto *grid = new QGridLayout;
    int row = 0;
    // Puts the checkbox in column 0, the action in column 1 and the value in column 2, skipping a
    // null widget. Each call moves to the next grid row. The stretch in column 3 keeps the widgets
    // packed to the left.
    const auto add = [&](QCheckBox *box, QWidget *action, QWidget *value) {
        grid->addWidget(box, row, 0);
        if (action)
            grid->addWidget(action, row, 1);
        if (value)
            grid->addWidget(value, row, 2);
        ++row;
    };
    add(m_rate, nullptr, m_rateValue);
    add(m_purchase, m_purchaseAction, m_purchaseValue);
    add(m_margin, m_marginAction, m_marginValue);
    add(m_discount, m_discountAction, m_discountValue);
    add(m_price, m_priceAction, m_priceValue);
    auto *groupBox = new QWidget(page);
    auto *groupRow = new QHBoxLayout(groupBox);
    groupRow->setContentsMargins(0, 0, 0, 0);
    groupRow->addWidget(m_groupCode, 1);
    groupRow->addWidget(m_groupChoose);
    groupRow->addWidget(m_groupClear);
    add(m_group, nullptr, groupBox);
    add(m_rounding, m_roundingValue, nullptr);
    add(m_type, m_typeValue, nullptr);
    add(m_auto, m_autoValue, m_autoKind);
    grid->setColumnStretch(3, 1);
    layout->addLayout(grid);
    auto *note = new QLabel(QStringLiteral("Pozor: hodnoty nastavené v cenové skupině mají přednost! Proměnné označené *) "
                                           "proto mohou mít po přepočtu jinou hodnotu, než je nastavené v této funkci."),
                            page);
    note->setWordWrap(true);
    layout->addWidget(note);
    layout->addStretch();

    // Only the checkboxes and the price action affect the enabled states, so only they rerun
    // updateRows.
    for (QCheckBox *c : {m_rate, m_purchase, m_margin, m_discount, m_price, m_group, m_rounding, m_type, m_auto})
        connect(c, &QCheckBox::toggled, this, &RepricingWizard::updateRows);
    connect(m_priceAction, &QComboBox::currentIndexChanged, this, &RepricingWizard::updateRows);
    connect(m_groupChoose, &QToolButton::clicked, this, [this] {
        // The chooser is preselected with the first group whose abbreviation matches the field
        // case-insensitively, or with 0 when none matches. The field changes only when a group is
        // actually chosen.
        qint64 current = 0;
        for (const PriceGroupRecord &g : loadPriceGroups(m_s.company, false))
            if (!current && g.Zkratka.compare(m_groupCode->text(), Qt::CaseInsensitive) == 0)
                current = g.ID;
        if (const std::optional<PriceGroupRecord> g = choosePriceGroup(m_s, current, this))
            m_groupCode->setText(g->Zkratka);
    });
    connect(m_groupClear, &QToolButton::clicked, m_groupCode, &QLineEdit::clear);
    // The first run leaves every value widget disabled because all the checkboxes start unchecked.
    updateRows();
    return page;
}

void RepricingWizard::updateRows()
{
    // A raised or multiplied basic sale price leaves no room for a price type or price group.
    const bool priceChanged = m_price->isChecked() && m_priceAction->currentIndex() != int(ChangeAction::Set);
    // With the price checked and its action other than Set, the type and group boxes are unchecked
    // and disabled. Unchecking a box emits toggled, which reruns this method once more and reaches
    // the same state. Switching the action back to Set enables the boxes again but leaves them
    // unchecked.
    for (QCheckBox *c : {m_type, m_group}) {
        if (priceChanged)
            c->setChecked(false);
        c->setEnabled(!priceChanged);
    }
    m_rateValue->setEnabled(m_rate->isChecked());
    for (auto [box, action, value] : {std::tuple{m_purchase, m_purchaseAction, m_purchaseValue},
                                      std::tuple{m_margin, m_marginAction, m_marginValue},
                                      std::tuple{m_discount, m_discountAction, m_discountValue},
                                      std::tuple{m_price, m_priceAction, m_priceValue}}) {
        action->setEnabled(box->isChecked());
        value->setEnabled(box->isChecked());
    }
    for (QWidget *w : {static_cast<QWidget *>(m_groupCode), static_cast<QWidget *>(m_groupChoose),
                       static_cast<QWidget *>(m_groupClear)})
        w->setEnabled(m_group->isChecked());
    m_roundingValue->setEnabled(m_rounding->isChecked());
    m_typeValue->setEnabled(m_type->isChecked());
    m_autoValue->setEnabled(m_auto->isChecked());
    m_autoKind->setEnabled(m_auto->isChecked());
}

bool RepricingWizard::withSettings() const { return m_withSettings->isChecked(); }

std::optional<RepricingSettings> RepricingWizard::settings() const
{
    // Without the option the result is nullopt. Otherwise each unchecked row leaves its field at
    // its default.
    if (!m_withSettings->isChecked())
        return std::nullopt;
    RepricingSettings s;
    if (m_rate->isChecked())
        s.SazbaDPH = m_rateValue->value();
    s.NakCena = changeOf(m_purchase, m_purchaseAction, m_purchaseValue);
    s.Marze = changeOf(m_margin, m_marginAction, m_marginValue);
    s.Rabat = changeOf(m_discount, m_discountAction, m_discountValue);
    s.ProdejniCena = changeOf(m_price, m_priceAction, m_priceValue);
    if (m_group->isChecked())
        s.CenSkupina = m_groupCode->text();
    if (m_rounding->isChecked())
        s.Zaok = m_roundingValue->currentIndex();
    if (m_type->isChecked())
        s.SDPH = m_typeValue->currentIndex() == 1;
    if (m_auto->isChecked()) {
        s.Prepocitat = m_autoValue->currentIndex() == 0;
        s.TypHodnoty = m_autoKind->currentIndex();
    }
    return s;
}

void RepricingWizard::run(const RunScope &scope, const RunFeedback &feedback)
{
    // When the option is off, settings() gives nullopt, so runRepricing receives no price values
    // to set.
    runRepricing(m_s, scope, settings(), feedback);
}

bool startRepricing(Session &s, const RunScope &scope, QWidget *parent, const std::function<void(qint64)> &groupStarted)
{
    // Without the right, this returns false and never shows the wizard. Otherwise groupStarted
    // goes to the wizard, and the result is true only when exec() returns Accepted.
    if (!mayReprice(s))
        return false;
    RepricingWizard wizard(s, scope, parent);
    wizard.setGroupStarted(groupStarted);
    return wizard.exec() == QDialog::Accepted;
}
