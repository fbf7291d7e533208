/*
 * Edits one price level's calculation parameters in a dialog that serves two uses. On a level's
 * own card, OK saves through savePriceLevel together with the code the card was opened with. On
 * the card of a level's row in a price group, OK only copies the values into m_row. Both
 * constructors call build and then load, which put the shared pricing::LevelRow values into the
 * widgets; store reads them back. updateFields hides the formula fields of a fixed level and greys
 * out the parameters while a row takes them over. editPriceLevel and editGroupRow wrap the two
 * uses with the right, lock and existence checks.
 */
#include "pricelist/ui/PriceLevelCard.h"

#include "core/Prompter.h"
#include "core/Session.h"
#include "pricelist/PriceLevels.h"
#include "pricelist/ui/PercentEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace pricelist;

namespace {

QComboBox *combo(const QStringList &items, QWidget *parent)
{
    auto *c = new QComboBox(parent);
    c->addItems(items);
    return c;
}

// Codes are upper case.
void upperCase(QLineEdit *edit)
{
    // textEdited fires only on user edits, so the setText inside does not fire it again. The
    // cursor position is restored because setText moves the cursor to the end.
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString &text) {
        const int pos = edit->cursorPosition();
        edit->setText(text.toUpper());
        edit->setCursorPosition(pos);
    });
}

// A stored code without a word keeps its value unless the user picks another.
int comboValue(const QComboBox *c, int stored) { return c->currentIndex() < 0 ? stored : c->currentIndex(); }

} // namespace

// m_storedCode keeps the code the level was opened with and is passed to savePriceLevel, so a
// changed code can be told apart from the stored one.
PriceLevelCard::PriceLevelCard(Session &s, const PriceLevel &level, bool readOnly, QWidget *parent)
    : QDialog(parent), m_s(s), m_forRow(false), m_level(level), m_storedCode(level.Zkratka)
{
    build(false, readOnly);
    m_code->setText(level.Zkratka);
    m_name->setText(level.Popis);
    load(level);
}

// On a row card m_level stays default-constructed. The name shown is the one passed in, taken from
// the level found by the row's code.
PriceLevelCard::PriceLevelCard(Session &s, const PriceGroupRow &row, const QString &name, bool readOnly,
                               QWidget *parent)
    : QDialog(parent), m_s(s), m_forRow(true), m_row(row)
{
    build(true, readOnly);
    m_code->setText(row.Zkratka);
    m_name->setText(name);
    m_takeOver->setChecked(row.Prevzato);
    load(row);
}

void PriceLevelCard::build(bool forRow, bool readOnly)
{
    setWindowTitle(QStringLiteral("Cenová hladina"));
    m_code = new QLineEdit(this);
    m_code->setMaxLength(kCodeWidth);
    upperCase(m_code);
    m_name = new QLineEdit(this);
    m_name->setMaxLength(kLevelNameWidth);
    // On a group row the code and the name belong to the level, so they cannot be changed here.
    m_code->setReadOnly(forRow);
    m_name->setReadOnly(forRow);
    m_fixed = new QCheckBox(QStringLiteral("fixní cenová hladina"), this);
    m_value = new PercentEdit(this);
    m_type = combo(kLevelTypeTexts, this);
    m_base = combo(kBasePriceTexts, this);
    m_rounding = combo(kRoundingTexts, this);
    m_priceType = combo(kPriceTypeTexts, this);

    m_form = new QFormLayout;
    m_form->addRow(QStringLiteral("Zkratka"), m_code);
    m_form->addRow(QStringLiteral("Název"), m_name);
    if (forRow) {
        // m_takeOver is created only for a row card and stays null on a level's own card.
        // updateFields checks it for null, and accept uses it only when m_forRow is set.
        m_takeOver = new QCheckBox(QStringLiteral("převzít nastavení z původní cenové hladiny"), this);
        m_form->addRow(m_takeOver);
        connect(m_takeOver, &QCheckBox::toggled, this, &PriceLevelCard::updateFields);
    }
    m_form->addRow(m_fixed);
    m_form->addRow(QStringLiteral("Hodnota %"), m_value);
    m_form->addRow(QStringLiteral("Typ"), m_type);
    m_form->addRow(QStringLiteral("Vychozí cena"), m_base);
    m_form->addRow(QStringLiteral("Zaokrouhlení při výpočtu"), m_rounding);
    m_form->addRow(QStringLiteral("Typ ceny"), m_priceType);
    connect(m_fixed, &QCheckBox::toggled, this, &PriceLevelCard::updateFields);

    auto *note = new QLabel(QStringLiteral(
        "Tip: nastavte hladině stejný typ ceny, jaký má základní prodejní cena položek v ceníku. Cena vypočtená "
        "směrem dolů z ceny s daní se totiž může nepatrně lišit od ceny vypočtené nahoru z ceny bez daně."), this);
    note->setWordWrap(true);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    // A read-only card can still be viewed and cancelled; only OK is disabled.
    buttons->button(QDialogButtonBox::Ok)->setEnabled(!readOnly);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Storno"));
    // OK runs the overridden accept, which stores or saves, and it closes the dialog only when
    // that succeeds.
    connect(buttons, &QDialogButtonBox::accepted, this, &PriceLevelCard::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(m_form);
    layout->addWidget(note);
    layout->addWidget(buttons);
    setMinimumWidth(420);
}

void PriceLevelCard::load(const pricing::LevelRow &v)
{
    // The box shows the inverse of Prepocitat: a fixed level is one that is not recalculated.
    m_fixed->setChecked(!v.Prepocitat);
    m_value->setValue(v.Hodnota);
    m_type->setCurrentIndex(v.TypHodnoty);
    m_base->setCurrentIndex(v.VychCena);
    m_rounding->setCurrentIndex(v.Zaok);
    // Index 1 of the price-type list stands for SDPH set and index 0 for SDPH not set; store reads
    // the index back the same way.
    m_priceType->setCurrentIndex(v.SDPH ? 1 : 0);
    updateFields();
}

void PriceLevelCard::store(pricing::LevelRow &v) const
{
    v.Prepocitat = !m_fixed->isChecked();
    v.Hodnota = m_value->value();
    // When a stored value has no entry in its list, the combo has no current entry (index -1).
    // comboValue then writes back the value the row already had.
    v.TypHodnoty = comboValue(m_type, v.TypHodnoty);
    v.VychCena = comboValue(m_base, v.VychCena);
    v.Zaok = comboValue(m_rounding, v.Zaok);
    v.SDPH = m_priceType->currentIndex() == 1;
}

void PriceLevelCard::updateFields()
{
    // A fixed level has no formula.
    const bool computed = !m_fixed->isChecked();
    // For a fixed level the value, type and base-price rows are hidden, while rounding and price
    // type stay visible.
    for (QWidget *w : {static_cast<QWidget *>(m_value), static_cast<QWidget *>(m_type), static_cast<QWidget *>(m_base)})
        m_form->setRowVisible(w, computed);
    // On a level's own card m_takeOver is null, so every parameter can be edited. On a row card,
    // ticking take-over greys out all the parameters, the fixed box included.
    const bool own = !m_takeOver || !m_takeOver->isChecked();
    for (QWidget *w : {static_cast<QWidget *>(m_fixed), static_cast<QWidget *>(m_value), static_cast<QWidget *>(m_type),
                       static_cast<QWidget *>(m_base), static_cast<QWidget *>(m_rounding),
                       static_cast<QWidget *>(m_priceType)})
        w->setEnabled(own);
}

void PriceLevelCard::accept()
{
    // The row card only fills m_row and writes nothing to the database. The group card stores the
    // row when the group is saved.
    if (m_forRow) {
        store(m_row);
        m_row.Prevzato = m_takeOver->isChecked();
        QDialog::accept();
        return;
    }
    PriceLevel edited = m_level;
    edited.Zkratka = m_code->text();
    edited.Popis = m_name->text();
    store(edited);
    // For any result other than Saved the card stays open. The code field is reset to the code
    // held in edited after the call.
    if (savePriceLevel(m_s, edited, m_storedCode) != SaveResult::Saved) {
        m_code->setText(edited.Zkratka);
        return;
    }
    // m_level is replaced only after a successful save, so level() returns the saved record.
    m_level = edited;
    QDialog::accept();
}

std::optional<PriceLevel> editPriceLevel(Session &s, qint64 id, QWidget *parent)
{
    bool readOnly = false;
    RecordLock lock;
    PriceLevel level;
    // An id of 0 or below means a new level. Only the create right is checked, and level stays
    // default-constructed.
    if (id <= 0) {
        if (!mayCreate(s))
            return std::nullopt;
    } else {
        // prepareCard can switch the card to read-only and fills lock. The lock is a local of this
        // function, so it is held for as long as the card is open.
        if (!prepareCard(s, kLevelTable, id, readOnly, lock))
            return std::nullopt;
        const std::optional<PriceLevel> stored = loadPriceLevel(s.company, id);
        if (!stored) {  // gone meanwhile: never save it as a new one
            s.prompter.warning(kVanishedText);
            return std::nullopt;
        }
        level = *stored;
    }
    PriceLevelCard card(s, level, readOnly, parent);
    if (card.exec() != QDialog::Accepted)
        return std::nullopt;
    // Reached only after OK, which succeeds only once savePriceLevel has returned Saved.
    return card.level();
}

bool editGroupRow(Session &s, PriceGroupRow &row, bool readOnly, QWidget *parent)
{
    // The level is looked up by the row's code each time. A level deleted since the group was read
    // stops the edit with a warning.
    const std::optional<PriceLevel> level = findPriceLevel(s.company, row.Zkratka);
    if (!level) {
        s.prompter.warning(QStringLiteral("Tato cenová hladina již neexistuje!"));
        return false;
    }
    PriceLevelCard card(s, row, level->Popis, readOnly, parent);
    if (card.exec() != QDialog::Accepted)
        return false;
    // The caller's row changes only after OK; on Cancel it keeps its values.
    row = card.row();
    // With take-over ticked, the row's parameters are refreshed from the level, replacing whatever
    // the greyed-out fields held.
    if (row.Prevzato)
        refreshRowFromLevel(s, row);
    return true;
}
