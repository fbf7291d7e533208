/*
 * Builds the settings page of the bulk text change and plugs it into BulkWizard, which supplies
 * the welcome, filter, confirm and working pages through build(). Each text field, the note, the
 * identifiers and the availability has a checkbox that enables its own editor. settings() turns
 * only the checked rows into set values, leaving the rest unset. The result is checked by
 * checkBulkSettings on the Settings step and handed to runBulkChange with the scope and feedback
 * when the base class runs. startBulkChange tests mayBulkChange before the wizard is shown
 * modally.
 */
#include "pricelist/ui/BulkChangeWizard.h"

#include "core/Prompter.h"
#include "core/Session.h"
#include "pricelist/PriceListData.h"
#include "pricelist/ui/IdentifierEditor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

using namespace pricelist;

// false is BulkWizard's repricing flag: the filter page gets no VAT-rate row and the cancel button
// reads "Zavřít".
BulkChangeWizard::BulkChangeWizard(Session &s, const RunScope &scope, QWidget *parent)
    : BulkWizard(s, false, scope, parent)
{
    setObjectName(QStringLiteral("BulkChangeWizard"));
    setWindowTitle(QStringLiteral("Hromadné operace - nastavení textových údajů"));
    // No extra widget goes on the welcome page (nullptr); the title is already set, because
    // build() uses windowTitle() for the welcome and confirm headings.
    build(QStringLiteral("Tato funkce nastaví vybrané textové údaje (popis, katalog, čárový kód, identifikátory, "
                         "dostupnost apod.) na všech zvolených položkách ceníku. Ceny položek se nemění."),
          nullptr, buildSettings(), QStringLiteral("Nastavení údajů na položkách, prosím čekejte..."));
}

QWidget *BulkChangeWizard::buildSettings()
{
    auto *page = new QWidget(this);
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(heading(QStringLiteral("Nastavit na položky"), page));

    auto *grid = new QGridLayout;
    int row = 0;
    // Each pair is a label and the field's maximum length. Their order must match the targets
    // array in settings(), which assigns by index; width 50 marks the one long row.
    const QList<std::pair<QString, int>> texts{{QStringLiteral("Popis"), 50},          {QStringLiteral("Katalog"), 20},
                                               {QStringLiteral("Čárový kód"), 20},     {QStringLiteral("PLU"), 6},
                                               {QStringLiteral("Zkratku"), 20},        {QStringLiteral("Měrnou jednotku"), 10}};
    for (const auto &[label, width] : texts) {
        auto *box = new QCheckBox(label, page);
        auto *edit = new QLineEdit(page);
        edit->setMaxLength(width);
        // Short fields stay short; the description takes the row.
        if (width < 50)
            edit->setMaximumWidth(fontMetrics().horizontalAdvance(QLatin1Char('M')) * qMax(width, 8) + 16);
        grid->addWidget(box, row, 0);
        // Short editors are left-aligned, so they keep their maximum width instead of stretching
        // over columns 1 to 3.
        if (width < 50)
            grid->addWidget(edit, row, 1, 1, 3, Qt::AlignLeft);
        else
            grid->addWidget(edit, row, 1, 1, 3);
        // Index i of m_texts is index i of the targets in settings().
        m_texts.append({box, edit});
        ++row;
    }
    m_note = new QCheckBox(QStringLiteral("Poznámku"), page);
    m_noteValue = new QPlainTextEdit(page);
    m_noteValue->setTabChangesFocus(true);
    // About four text lines tall.
    m_noteValue->setMaximumHeight(fontMetrics().lineSpacing() * 4 + 12);
    grid->addWidget(m_note, row, 0, Qt::AlignTop);
    grid->addWidget(m_noteValue, row, 1, 1, 3);
    ++row;
    m_identifiers = new QCheckBox(QStringLiteral("Identifikátory"), page);
    m_identifierAction = new QComboBox(page);
    m_identifierAction->addItems({QStringLiteral("Nastavit jednotně"), QStringLiteral("Přidat"), QStringLiteral("Odebrat")});
    m_identifierText = new QLineEdit(page);
    // The identifier text is changed only through the dialog behind the "..." button.
    m_identifierText->setReadOnly(true);
    m_identifierEdit = new QToolButton(page);
    m_identifierEdit->setText(QStringLiteral("..."));
    m_identifierEdit->setToolTip(QStringLiteral("Úprava identifikátorů"));
    grid->addWidget(m_identifiers, row, 0);
    grid->addWidget(m_identifierAction, row, 1);
    grid->addWidget(m_identifierText, row, 2);
    grid->addWidget(m_identifierEdit, row, 3);
    ++row;
    m_availability = new QCheckBox(QStringLiteral("Dostupnost"), page);
    m_availabilityValue = new QComboBox(page);
    for (const Availability &a : availabilities())
        m_availabilityValue->addItem(a.text);
    grid->addWidget(m_availability, row, 0);
    grid->addWidget(m_availabilityValue, row, 1, 1, 2, Qt::AlignLeft);
    // Only column 2, the identifier text, takes spare width.
    grid->setColumnStretch(2, 1);
    layout->addLayout(grid);
    layout->addStretch();

    for (const auto &[box, edit] : m_texts)
        connect(box, &QCheckBox::toggled, this, &BulkChangeWizard::updateRows);
    for (QCheckBox *c : {m_note, m_identifiers, m_availability})
        connect(c, &QCheckBox::toggled, this, &BulkChangeWizard::updateRows);
    // An empty optional from editIdentifiers leaves the shown text as it was.
    connect(m_identifierEdit, &QToolButton::clicked, this, [this] {
        if (const std::optional<QString> text = editIdentifiers(m_s, m_identifierText->text(), this))
            m_identifierText->setText(*text);
    });
    // Run once so the editors start disabled while their boxes are unchecked.
    updateRows();
    return page;
}

void BulkChangeWizard::updateRows()
{
    // A disabled editor keeps its value, but settings() ignores it while the box is unchecked.
    for (const auto &[box, edit] : m_texts)
        edit->setEnabled(box->isChecked());
    m_noteValue->setEnabled(m_note->isChecked());
    for (QWidget *w : {static_cast<QWidget *>(m_identifierAction), static_cast<QWidget *>(m_identifierText),
                       static_cast<QWidget *>(m_identifierEdit)})
        w->setEnabled(m_identifiers->isChecked());
    m_availabilityValue->setEnabled(m_availability->isChecked());
}

BulkChangeSettings BulkChangeWizard::settings() const
{
    BulkChangeSettings s;
    // Six targets for the six text rows, in the same order as the labels in buildSettings().
    std::optional<QString> *targets[] = {&s.Popis, &s.Katalog, &s.BarCode, &s.PLU, &s.Zkratka, &s.TextMJ};
    for (int i = 0; i < m_texts.size(); ++i)
        if (m_texts[i].first->isChecked())
            *targets[i] = m_texts[i].second->text();
    if (m_note->isChecked())
        s.Poznamka = m_noteValue->toPlainText();
    if (m_identifiers->isChecked()) {
        s.Identif = m_identifierText->text();
        // The combo index is cast straight to IdentifierAction, so its three items must stay in
        // the enum's order.
        s.identifierAction = IdentifierAction(m_identifierAction->currentIndex());
    }
    if (m_availability->isChecked())
        s.Dostupnost = availabilities().value(m_availabilityValue->currentIndex()).code;
    return s;
}

bool BulkChangeWizard::settingsAccepted()
{
    // A non-empty text names the problem; returning false keeps the wizard on the Settings page.
    const QString problem = checkBulkSettings(settings());
    if (problem.isEmpty())
        return true;
    m_s.prompter.warning(problem);
    return false;
}

void BulkChangeWizard::run(const RunScope &scope, const RunFeedback &feedback)
{
    // Called by BulkWizard::start() once Next is pressed on the confirm page.
    runBulkChange(m_s, scope, settings(), feedback);
}

bool startBulkChange(Session &s, const RunScope &scope, QWidget *parent, const std::function<void(qint64)> &groupStarted)
{
    // Without the right the wizard is never shown and the result is false.
    if (!mayBulkChange(s))
        return false;
    BulkChangeWizard wizard(s, scope, parent);
    wizard.setGroupStarted(groupStarted);
    // start() always ends with accept(), so any run, stopped or not, gives true; only cancelling
    // before the run gives false.
    return wizard.exec() == QDialog::Accepted;
}
