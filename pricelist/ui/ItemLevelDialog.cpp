/*
 * Shows one price level of an item: read-only rows that describe the level's settings in words,
 * and its two prices, ordered by the level's SDPH flag. The first price is a PercentEdit that can
 * be typed only when the level is fixed (Prepocitat false) and the dialog is not read-only. Each
 * edit goes into the dialog's own copy of the level, pricing::recomputeLevel is run with the item,
 * and the second field is refreshed. editItemLevel copies that level back to the caller only on
 * OK.
 */
#include "pricelist/ui/ItemLevelDialog.h"

#include "core/Prompter.h"
#include "core/Session.h"
#include "pricelist/PriceListData.h"
#include "pricelist/ui/PercentEdit.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>

using namespace pricelist;

namespace {

// Uses up to 15 significant digits in the user's locale, so 21 shows as "21" rather than
// "21.000000". Unlike percent() in PriceGroupCard, group separators are not turned off here.
QString amount(double v) { return QLocale().toString(v, 'g', 15); }

// QStringList::value gives an empty string for a code outside the list, so an unknown code leaves
// the field blank instead of failing.
QString word(const QStringList &words, int code) { return words.value(code); }

} // namespace

ItemLevelDialog::ItemLevelDialog(Session &s, const pricing::ItemLevel &level, const pricing::ItemPricing &item,
                                 bool readOnly, QWidget *parent)
    : QDialog(parent), m_s(s), m_level(level), m_item(item)
{
    setWindowTitle(QStringLiteral("Cenová hladina"));
    // A level whose prices are not recalculated is fixed. Only then is the first price editable,
    // and only then do the descriptive rows read "fixní".
    const bool fixed = !level.Prepocitat;
    // Display-only rows are read-only and take no focus, so Tab moves only between the price edit
    // and the buttons.
    const auto shown = [this](const QString &text) {
        auto *e = new QLineEdit(text, this);
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
        return e;
    };
    const QString fixedWord = QStringLiteral("fixní");
    m_first = new PercentEdit(this);
    // The first field holds the price that matches SDPH: with VAT when it is set, without VAT
    // otherwise. The second field shows the other price.
    m_first->setValue(level.SDPH ? level.PrCenaSDPH : level.PrCenaBDPH);
    m_first->setReadOnly(!fixed || readOnly);
    // Needed because a read-only edit still receives key presses; eventFilter turns them into a
    // notice on recalculated levels.
    m_first->installEventFilter(this);
    m_second = shown(QString());
    showSecond();
    connect(m_first, &QLineEdit::textEdited, this, &ItemLevelDialog::firstEdited);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Hladina"), shown(level.Zkratka));
    form->addRow(QStringLiteral("Sazba DPH"), shown(amount(item.SazbaDPH) + QStringLiteral(" %")));
    // The two price labels swap with SDPH, so each label names the price in its own row.
    form->addRow(QStringLiteral("Cena ") + word(kPriceTypeTexts, level.SDPH ? 1 : 0), m_first);
    form->addRow(QStringLiteral("Cena ") + word(kPriceTypeTexts, level.SDPH ? 0 : 1), m_second);
    form->addRow(QStringLiteral("Zaokrouhlení"), shown(word(kRoundingTexts, level.Zaok)));
    form->addRow(QStringLiteral("Výchozí cena"), shown(fixed ? fixedWord : word(kBasePriceTexts, level.VychCena)));
    form->addRow(QStringLiteral("Typ"), shown(fixed ? fixedWord : word(kLevelTypeTexts, level.TypHodnoty)));
    form->addRow(QStringLiteral("Hodnota"), shown(fixed ? fixedWord : amount(level.Hodnota) + QStringLiteral(" %")));

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Storno"));
    // In read-only mode the dialog can only be rejected, so editItemLevel returns false and the
    // caller's level is not touched.
    buttons->button(QDialogButtonBox::Ok)->setEnabled(!readOnly);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

// Connected to textEdited, not textChanged, so setValue in the constructor does not trigger a
// recalculation.
void ItemLevelDialog::firstEdited()
{
    (m_level.SDPH ? m_level.PrCenaSDPH : m_level.PrCenaBDPH) = m_first->value();
    pricing::recomputeLevel(m_level, m_item);
    showSecond();
}

void ItemLevelDialog::showSecond() { m_second->setText(amount(m_level.SDPH ? m_level.PrCenaBDPH : m_level.PrCenaSDPH)); }

bool ItemLevelDialog::eventFilter(QObject *watched, QEvent *event)
{
    // Only recalculated levels are guarded. A single digit key is swallowed (returning true) after
    // the notice; every other key passes through.
    if (watched == m_first && event->type() == QEvent::KeyPress && m_level.Prepocitat) {
        const QString text = static_cast<QKeyEvent *>(event)->text();
        if (text.size() == 1 && text[0].isDigit()) {
            m_s.prompter.information(QStringLiteral("Manuální změnu ceny lze provádět pouze u fixních hladin!"));
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

bool editItemLevel(Session &s, pricing::ItemLevel &level, const pricing::ItemPricing &item, bool readOnly,
                   QWidget *parent)
{
    ItemLevelDialog dialog(s, level, item, readOnly, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // The caller's level is replaced only after OK; on cancel it keeps its old prices.
    level = dialog.level();
    return true;
}
