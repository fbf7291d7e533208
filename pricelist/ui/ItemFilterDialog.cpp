/*
 * Edits the price-list item filter in a modal dialog. Each criterion row has a checkbox that
 * enables that row's fields. The constructor fills the widgets from the given filter, and filter()
 * reads them back into a new ItemFilter. The price group and identifiers fields are read-only and
 * change only through their buttons. OK is refused with a warning while filterProblem reports a
 * problem, so editItemFilter returns a filter only once it has passed that check, and returns
 * nothing on Storno or closing.
 */
#include "pricelist/ui/ItemFilterDialog.h"

#include "core/Prompter.h"
#include "core/Session.h"
#include "pricelist/PriceListData.h"
#include "pricelist/ui/FormHelpers.h"
#include "pricelist/ui/IdentifierEditor.h"
#include "pricelist/ui/PriceGroupList.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace pricelist;

namespace {

// Builds the narrow buttons placed beside fields. Auto-default is off, so a focused one does not
// become the default button that Enter presses instead of OK.
QPushButton *smallButton(const QString &text, const QString &tip, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setToolTip(tip);
    b->setAutoDefault(false);
    b->setFixedWidth(28);
    return b;
}

} // namespace

ItemFilterDialog::ItemFilterDialog(Session &s, const ItemFilter &f, QWidget *parent) : QDialog(parent), m_s(s)
{
    setWindowTitle(QStringLiteral("Filtr"));
    m_active = new QCheckBox(
        QStringLiteral("filtr aktivní (chcete-li vypnout filtr, zrušte zaškrtnutí tohoto přepínače)"), this);
    // Opening the dialog switches the filter on.
    m_active->setChecked(true);

    auto *frame = new QGroupBox(QStringLiteral("Zobrazovat jen položky"), this);
    m_byDescription = new QCheckBox(QStringLiteral("s popisem položky"), frame);
    m_description = ui::lineEdit(kFilterDescriptionWidth, frame);
    m_descriptionPart = new QCheckBox(QStringLiteral("jen část"), frame);
    m_byCatalogue = new QCheckBox(QStringLiteral("s katalogem"), frame);
    m_catalogue = ui::lineEdit(kFilterCatalogueWidth, frame);
    m_cataloguePart = new QCheckBox(QStringLiteral("jen část"), frame);
    m_byPriceGroup = new QCheckBox(QStringLiteral("s cen. skupinou"), frame);
    m_priceGroup = new QLineEdit(frame);
    m_priceGroup->setReadOnly(true);
    auto *chooseGroup = smallButton(QStringLiteral("..."), QStringLiteral("Výběr cenové skupiny"), frame);
    auto *clearGroup = smallButton(QStringLiteral("x"), QStringLiteral("Zrušení cenové skupiny"), frame);
    m_byAvailability = new QCheckBox(QStringLiteral("s dostupností"), frame);
    m_availability = new QComboBox(frame);
    for (const Availability &a : availabilities())
        m_availability->addItem(a.text);
    m_byIdentifiers = new QCheckBox(QStringLiteral("s identifikátory"), frame);
    m_identifiers = new QLineEdit(frame);
    m_identifiers->setReadOnly(true);
    auto *editIdentif = smallButton(QStringLiteral("..."), QStringLiteral("Úprava identifikátorů"), frame);

    // The chooser opens on the group whose Zkratka matches the field's text, compared
    // case-insensitively. The !current test keeps the first match. With no match, current stays 0.
    // If the chooser returns no group, the field keeps its text.
    connect(chooseGroup, &QPushButton::clicked, this, [this] {
        qint64 current = 0;
        for (const PriceGroupRecord &g : loadPriceGroups(m_s.company, false))
            if (!current && g.Zkratka.compare(m_priceGroup->text(), Qt::CaseInsensitive) == 0)
                current = g.ID;
        if (const std::optional<PriceGroupRecord> g = choosePriceGroup(m_s, current, this))
            m_priceGroup->setText(g->Zkratka);
    });
    // Only the text is emptied; the byPriceGroup box keeps its state.
    connect(clearGroup, &QPushButton::clicked, m_priceGroup, &QLineEdit::clear);
    // The editor starts from the field's current text; an empty result leaves the field as it was.
    connect(editIdentif, &QPushButton::clicked, this, [this] {
        if (const std::optional<QString> text = editIdentifiers(m_s, m_identifiers->text(), this))
            m_identifiers->setText(*text);
    });

    auto *grid = new QGridLayout(frame);
    grid->addWidget(m_byDescription, 0, 0);
    grid->addWidget(m_description, 0, 1, 1, 3);
    grid->addWidget(m_descriptionPart, 0, 4);
    grid->addWidget(m_byCatalogue, 1, 0);
    grid->addWidget(m_catalogue, 1, 1, 1, 3);
    grid->addWidget(m_cataloguePart, 1, 4);
    grid->addWidget(m_byPriceGroup, 2, 0);
    grid->addWidget(m_priceGroup, 2, 1);
    grid->addWidget(chooseGroup, 2, 2);
    grid->addWidget(clearGroup, 2, 3);
    grid->addWidget(m_byAvailability, 3, 0);
    grid->addWidget(m_availability, 3, 1, 1, 3);
    grid->addWidget(m_byIdentifiers, 4, 0);
    grid->addWidget(m_identifiers, 4, 1);
    grid->addWidget(editIdentif, 4, 2);

    // Maps each criterion checkbox to every widget it enables, buttons included. updateRows walks
    // only this list, so a new row must be added here to follow its box.
    m_rows = {{m_byDescription, {m_description, m_descriptionPart}},
              {m_byCatalogue, {m_catalogue, m_cataloguePart}},
              {m_byPriceGroup, {m_priceGroup, chooseGroup, clearGroup}},
              {m_byAvailability, {m_availability}},
              {m_byIdentifiers, {m_identifiers, editIdentif}}};
    for (const auto &[box, fields] : std::as_const(m_rows))
        connect(box, &QCheckBox::toggled, this, &ItemFilterDialog::updateRows);

    // The toggled connections already exist, so each setChecked that changes a box runs
    // updateRows.
    m_byDescription->setChecked(f.byDescription);
    m_description->setText(f.description);
    m_descriptionPart->setChecked(f.descriptionPart);
    m_byCatalogue->setChecked(f.byCatalogue);
    m_catalogue->setText(f.catalogue);
    m_cataloguePart->setChecked(f.cataloguePart);
    m_byPriceGroup->setChecked(f.byPriceGroup);
    m_priceGroup->setText(f.priceGroup);
    m_byAvailability->setChecked(f.byAvailability);
    m_availability->setCurrentIndex(f.availability);
    m_byIdentifiers->setChecked(f.byIdentifiers);
    m_identifiers->setText(f.identifiers);
    // toggled fires only on a change, so boxes that stay unchecked never ran updateRows; this call
    // disables their fields.
    updateRows();

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Storno"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_active);
    layout->addWidget(frame);
    layout->addWidget(buttons);
}

void ItemFilterDialog::updateRows()
{
    // Disabled fields keep their text, and filter() still returns it next to the unchecked flag.
    for (const auto &[box, fields] : std::as_const(m_rows))
        for (QWidget *w : fields)
            w->setEnabled(box->isChecked());
}

ItemFilter ItemFilterDialog::filter() const
{
    ItemFilter f;
    // m_active starts checked, so the returned filter is active unless the user unchecked it.
    f.active = m_active->isChecked();
    f.byDescription = m_byDescription->isChecked();
    f.description = m_description->text();
    f.descriptionPart = m_descriptionPart->isChecked();
    f.byCatalogue = m_byCatalogue->isChecked();
    f.catalogue = m_catalogue->text();
    f.cataloguePart = m_cataloguePart->isChecked();
    f.byPriceGroup = m_byPriceGroup->isChecked();
    f.priceGroup = m_priceGroup->text();
    f.byAvailability = m_byAvailability->isChecked();
    // currentIndex is -1 when no entry is current, for example with an empty combo; qMax stores 0
    // in that case.
    f.availability = qMax(0, m_availability->currentIndex());
    f.byIdentifiers = m_byIdentifiers->isChecked();
    f.identifiers = m_identifiers->text();
    return f;
}

void ItemFilterDialog::accept()
{
    // A non-empty text from filterProblem keeps the dialog open with all edits in place, so the
    // user can correct them after the warning.
    const QString problem = filterProblem(filter());
    if (!problem.isEmpty()) {
        m_s.prompter.warning(problem);
        return;
    }
    QDialog::accept();
}

// The dialog is a local object, so filter() is read while its widgets still exist. Storno, Esc or
// closing give nullopt, and the caller's filter is left untouched.
std::optional<ItemFilter> editItemFilter(Session &s, const ItemFilter &filter, QWidget *parent)
{
    ItemFilterDialog dialog(s, filter, parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.filter();
}
