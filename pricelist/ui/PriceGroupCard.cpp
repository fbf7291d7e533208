/*
 * Card for editing a price group: its code, its name, the own-settings flag, the basic-price
 * settings and the table of assigned level rows. Everything works on the copy m_group. Row buttons
 * change m_group.rows, and showRows rebuilds the table from it. Form fields are copied into
 * m_group only by takeEdits at accept. savePriceGroup then receives m_group together with the code
 * the group had when opened, and the card closes only on SaveResult::Saved. editPriceGroup starts
 * a new record when id <= 0; otherwise it prepares the card, which can take a lock, and reloads
 * the stored group.
 */
#include "pricelist/ui/PriceGroupCard.h"

#include "core/Prompter.h"
#include "core/Session.h"
#include "core/locks/RecordLock.h"
#include "pricelist/PriceLevels.h"
#include "pricelist/ui/PercentEdit.h"
#include "pricelist/ui/PriceLevelCard.h"
#include "pricelist/ui/PriceLevelList.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace pricelist;

namespace {

// Bounds-checked lookup: a code outside the list gives an empty cell.
QString word(const QStringList &words, int code) { return code >= 0 && code < words.size() ? words[code] : QString(); }

// Formats up to 15 significant digits without thousands separators, as PercentEdit::setValue does.
QString percent(double v)
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(v, 'g', 15);
}

} // namespace

PriceGroupCard::PriceGroupCard(Session &s, const PriceGroupRecord &group, bool readOnly, QWidget *parent)
    : QDialog(parent), m_s(s), m_group(group), m_storedCode(group.Zkratka), m_readOnly(readOnly)
{
    setWindowTitle(QStringLiteral("Karta cenové skupiny"));
    m_code = new QLineEdit(group.Zkratka, this);
    m_code->setMaxLength(kCodeWidth);
    // Upper-cases the code as it is typed. The cursor is restored because setText moves it to the
    // end, so typing into the middle of "AB" stays in place.
    connect(m_code, &QLineEdit::textEdited, this, [this](const QString &text) {
        const int pos = m_code->cursorPosition();
        m_code->setText(text.toUpper());
        m_code->setCursorPosition(pos);
    });
    m_name = new QLineEdit(group.Popis, this);
    m_name->setMaxLength(kLevelNameWidth);
    auto *top = new QFormLayout;
    top->addRow(QStringLiteral("Zkratka"), m_code);
    top->addRow(QStringLiteral("Název"), m_name);

    m_basic = new QGroupBox(QStringLiteral("Údaje vztažené k Základní prodejní ceně"), this);
    m_priceType = new QComboBox(m_basic);
    m_priceType->addItems(kPriceTypeTexts);
    // Index 1 means with VAT (SDPH) and 0 without; takeEdits maps the index back the same way.
    m_priceType->setCurrentIndex(group.SDPH ? 1 : 0);
    m_rounding = new QComboBox(m_basic);
    m_rounding->addItems(kRoundingTexts);
    m_rounding->setCurrentIndex(group.Zaok);
    m_recalculate = new QCheckBox(QStringLiteral("cenu automaticky přepočítat podle"), m_basic);
    m_recalculate->setChecked(group.Prepocitat);
    m_valueType = new QComboBox(m_basic);
    m_valueType->addItems(kValueTypeTexts);
    m_valueType->setCurrentIndex(group.TypHodnoty);
    m_margin = new PercentEdit(m_basic);
    m_margin->setValue(group.Marze);
    m_discount = new PercentEdit(m_basic);
    m_discount->setValue(group.Rabat);
    auto *basic = new QFormLayout(m_basic);
    basic->addRow(QStringLiteral("Typ ceny"), m_priceType);
    basic->addRow(QStringLiteral("Zaokrouhlení při výpočtu"), m_rounding);
    auto *recalc = new QHBoxLayout;
    recalc->addWidget(m_recalculate);
    recalc->addWidget(m_valueType);
    recalc->addStretch();
    basic->addRow(recalc);
    const auto withPercent = [this](PercentEdit *edit) {
        auto *row = new QHBoxLayout;
        row->addWidget(edit);
        row->addWidget(new QLabel(QStringLiteral("%"), m_basic));
        row->addStretch();
        return row;
    };
    basic->addRow(QStringLiteral("Pevná marže"), withPercent(m_margin));
    basic->addRow(QStringLiteral("Pevný rabat"), withPercent(m_discount));
    m_own = new QCheckBox(QStringLiteral("vlastní nastavení na každé položce v ceníku"), this);
    m_own->setChecked(group.Vlastni);
    // With own per-item settings on, the basic-price box is disabled, but takeEdits still copies
    // its values.
    connect(m_own, &QCheckBox::toggled, this, [this](bool own) { m_basic->setEnabled(!own); });
    m_basic->setEnabled(!group.Vlastni);

    m_levels = new QGroupBox(QStringLiteral("Cenové hladiny přiřazené k cenové skupině"), this);
    // Seven columns, matching the seven cells that showRows builds in the same order.
    m_rows = new QTableWidget(0, 7, m_levels);
    m_rows->setHorizontalHeaderLabels({QStringLiteral("P"), QStringLiteral("Zkratka"), QStringLiteral("Hodnota  %"),
                                       QStringLiteral("Typ "), QStringLiteral("Výchozí cena"),
                                       QStringLiteral("Zaokrouhlení"), QStringLiteral("Typ ceny")});
    m_rows->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_rows->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_rows->setSelectionMode(QAbstractItemView::SingleSelection);
    m_rows->verticalHeader()->hide();
    m_rows->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_rows->horizontalHeader()->setStretchLastSection(true);
    connect(m_rows, &QTableWidget::doubleClicked, this, &PriceGroupCard::editRow);
    auto *levelsLayout = new QVBoxLayout(m_levels);
    levelsLayout->addWidget(m_rows);
    // This note is shown in place of the table while the group has no rows (see updateFrame).
    m_emptyNote = new QLabel(QStringLiteral("Každá skupina může obsahovat neomezený počet hladin, \nmaximálně však 3 fixní "
                                            "hladiny. Hladinu do skupiny přidáte tlačítkem \"Přidat cenovou hladinu\"."),
                             this);
    m_emptyNote->setWordWrap(true);

    auto *rowButtons = new QHBoxLayout;
    // Buttons are stored in m_rowButtons in creation order. updateFrame relies on index 0 being
    // "Přidat cenovou hladinu", the only button that stays usable with no rows.
    const auto rowButton = [&](const QString &text, void (PriceGroupCard::*slot)()) {
        auto *b = new QPushButton(text, this);
        b->setAutoDefault(false);
        b->setEnabled(!readOnly);
        connect(b, &QPushButton::clicked, this, slot);
        rowButtons->addWidget(b);
        m_rowButtons << b;
    };
    rowButton(QStringLiteral("Přidat cenovou hladinu"), &PriceGroupCard::addLevel);
    rowButton(QStringLiteral("Upravit"), &PriceGroupCard::editRow);
    rowButton(QStringLiteral("Vyjmout"), &PriceGroupCard::removeRow);
    rowButton(QStringLiteral("Upravit hodnoty původní cenové hladiny"), &PriceGroupCard::editOriginalLevel);
    rowButtons->addStretch();

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Ok)->setEnabled(!readOnly);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Storno"));
    connect(buttons, &QDialogButtonBox::accepted, this, &PriceGroupCard::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_own);
    layout->addWidget(m_basic);
    layout->addWidget(m_levels, 1);
    layout->addWidget(m_emptyNote, 1, Qt::AlignTop);
    layout->addLayout(rowButtons);
    layout->addWidget(buttons);
    resize(640, 560);
    // Fills the table and sets the table, note and button states for the initial rows.
    showRows(0);
}

void PriceGroupCard::showRows(int current)
{
    // The table is rebuilt from scratch on every call. For example, after the last of 3 rows is
    // removed, showRows(2) clamps the selection to row 1.
    m_rows->setRowCount(int(m_group.rows.size()));
    for (int i = 0; i < m_group.rows.size(); ++i) {
        const PriceGroupRow &r = m_group.rows[i];
        const QString fixed = QStringLiteral("[fixní]");
        // Fixed rows (Prepocitat off) show [fixní] for value, type and base price; rounding and
        // price type are always shown.
        const QStringList cells = {r.Prevzato ? QStringLiteral("✓") : QString(),
                                   r.Zkratka,
                                   r.Prepocitat ? percent(r.Hodnota) : fixed,
                                   r.Prepocitat ? word(kLevelTypeTexts, r.TypHodnoty) : fixed,
                                   r.Prepocitat ? word(kBasePriceTexts, r.VychCena) : fixed,
                                   word(kRoundingTexts, r.Zaok),
                                   word(kPriceTypeTexts, r.SDPH ? 1 : 0)};
        for (int c = 0; c < cells.size(); ++c) {
            auto *item = new QTableWidgetItem(cells[c]);
            if (c == 2)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            m_rows->setItem(i, c, item);
        }
    }
    if (!m_group.rows.isEmpty())
        m_rows->setCurrentCell(qBound(0, current, int(m_group.rows.size()) - 1), 1);
    updateFrame();
}

void PriceGroupCard::updateFrame()
{
    const bool any = !m_group.rows.isEmpty();
    m_levels->setVisible(any);
    m_emptyNote->setVisible(!any);
    // Edit, remove and edit-original all need a current row, so they are disabled when there are
    // no rows or when the card is read-only.
    for (int i = 1; i < m_rowButtons.size(); ++i)
        m_rowButtons[i]->setEnabled(any && !m_readOnly);
}

int PriceGroupCard::currentRow() const
{
    const int r = m_rows->currentRow();
    // Returns -1 when nothing is current or when the index is out of range after rows change.
    return r >= 0 && r < m_group.rows.size() ? r : -1;
}

void PriceGroupCard::addLevel()
{
    const int r = currentRow();
    // The current row's code is passed as the preselection. When addLevelRow returns false,
    // nothing is added and the table is left as is; otherwise the new last row is selected.
    const std::optional<PriceLevel> level =
        choosePriceLevel(m_s, r < 0 ? QString() : m_group.rows[r].Zkratka, true, this);
    if (level && addLevelRow(m_s.prompter, m_group.rows, *level))
        showRows(int(m_group.rows.size()) - 1);
}

void PriceGroupCard::editRow()
{
    const int r = currentRow();
    // Double-click also reaches this slot and bypasses the disabled button, so read-only is
    // checked here too.
    if (r >= 0 && !m_readOnly && editGroupRow(m_s, m_group.rows[r], m_readOnly, this))
        showRows(r);
}

void PriceGroupCard::removeRow()
{
    const int r = currentRow();
    if (r < 0)
        return;
    // The row is removed only from the copy; the stored group changes only when it is saved.
    m_group.rows.removeAt(r);
    showRows(r);
}

void PriceGroupCard::editOriginalLevel()
{
    const int r = currentRow();
    if (r < 0)
        return;
    // This edits the shared level record, not this row, so the user confirms first.
    if (!m_s.prompter.question(QStringLiteral("Změna původní cenové hladiny se promítne i do případných ostatních "
                                              "cenových skupin, ve kterých je tato hladina použita. Pokračovat ?")))
        return;
    PriceGroupRow &row = m_group.rows[r];
    // The level is looked up by code. A level deleted since the row was added yields a warning
    // instead of an edit.
    const std::optional<PriceLevel> level = findPriceLevel(m_s.company, row.Zkratka);
    if (!level) {
        m_s.prompter.warning(QStringLiteral("Chyba: tato cenová hladina již neexistuje!"));
        return;
    }
    const std::optional<PriceLevel> saved = editPriceLevel(m_s, level->ID, this);
    if (!saved)
        return;
    // The code is copied back because the level may have been renamed. Rows marked Prevzato are
    // refreshed from the level; other rows keep their own values.
    row.Zkratka = saved->Zkratka;
    if (row.Prevzato)
        refreshRowFromLevel(m_s, row);
    showRows(r);
}

void PriceGroupCard::takeEdits()
{
    m_group.Zkratka = m_code->text();
    m_group.Popis = m_name->text();
    m_group.Vlastni = m_own->isChecked();
    m_group.SDPH = m_priceType->currentIndex() == 1;
    // A combo with no selection (-1) leaves the stored value unchanged.
    if (m_rounding->currentIndex() >= 0)
        m_group.Zaok = m_rounding->currentIndex();
    m_group.Prepocitat = m_recalculate->isChecked();
    if (m_valueType->currentIndex() >= 0)
        m_group.TypHodnoty = m_valueType->currentIndex();
    m_group.Marze = m_margin->value();
    m_group.Rabat = m_discount->value();
}

void PriceGroupCard::accept()
{
    takeEdits();
    // Whatever m_group holds after savePriceGroup is redrawn into the code field and the table.
    // The dialog stays open unless the result is Saved.
    const SaveResult result = savePriceGroup(m_s, m_group, m_storedCode);
    m_code->setText(m_group.Zkratka);
    showRows(currentRow());
    if (result == SaveResult::Saved)
        QDialog::accept();
}

std::optional<PriceGroupRecord> editPriceGroup(Session &s, qint64 id, QWidget *parent)
{
    bool readOnly = false;
    RecordLock lock;
    PriceGroupRecord group;
    // An id of 0 or less opens a default, unsaved group, subject to mayCreate.
    if (id <= 0) {
        if (!mayCreate(s))
            return std::nullopt;
    } else {
        // prepareCard can switch the card to read-only and fill lock. The lock lives until this
        // function returns, so it covers the whole time the card is open.
        if (!prepareCard(s, kGroupTable, id, readOnly, lock))
            return std::nullopt;
        const std::optional<PriceGroupRecord> stored = loadPriceGroup(s.company, id);
        // Saving a vanished group would create it anew, so the card is not opened at all.
        if (!stored) {  // gone meanwhile: never save it as a new one
            s.prompter.warning(kVanishedText);
            return std::nullopt;
        }
        group = *stored;
    }
    PriceGroupCard card(s, group, readOnly, parent);
    if (card.exec() != QDialog::Accepted)
        return std::nullopt;
    // Returns the group as it stood when the card was accepted.
    return card.group();
}
