/*
 * Builds the offer-list filter dialog from an OfferFilter and turns its widgets back into one. The
 * constructor lays out one grid row per condition, pairing a check box with its fields and
 * recording each pair in m_rows. updateEnabled uses that list to grey out fields whose condition
 * is off, and to grey out every condition when the active box is cleared. The company is held as
 * an id and a name picked from the address book rather than typed. accept commits every date field
 * and then asks filterProblem about the assembled filter, closing only when both pass.
 */
#include "offers/ui/OfferFilterDialog.h"

#include "addressbook/ui/AddressBookWindows.h"
#include "core/DateFormat.h"
#include "core/Prompter.h"
#include "offers/ui/DateField.h"
#include "core/Session.h"
#include "offers/OfferData.h"
#include "offers/OfferEditing.h"
#include "offers/ui/NumberEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace offers;

namespace {
// Shown in the company field only while no company id is set; filter() takes the name from
// m_companyName, so this prompt never reaches the filter.
const QString kChooseCompanyText = QStringLiteral("vyberte z adresáře firem >>>");
} // namespace

OfferFilterDialog::OfferFilterDialog(Session &s, const OfferFilter &f, QWidget *parent)
    : QDialog(parent), m_s(s), m_companyId(f.companyId), m_companyName(f.companyName)
{
    setWindowTitle(QStringLiteral("Filtr"));
    m_active = new QCheckBox(
        QStringLiteral("filtr aktivní (chcete-li vypnout filtr, zrušte zaškrtnutí tohoto přepínače)"), this);
    m_active->setChecked(true);

    auto *group = new QGroupBox(QStringLiteral("Zobrazovat jen nabídky"), this);
    auto *grid = new QGridLayout(group);
    int line = 0;
    // Each condition's check box re-runs updateEnabled when toggled, so its fields follow it at
    // once.
    const auto check = [&](const QString &text, bool on) {
        auto *c = new QCheckBox(text, group);
        c->setChecked(on);
        connect(c, &QCheckBox::toggled, this, &OfferFilterDialog::updateEnabled);
        return c;
    };
    // Puts the check box in column 0 and its fields, packed left by a stretch, in column 1, then
    // records the pair in m_rows. updateEnabled only sees rows added here, so a row built any
    // other way would never be enabled or disabled.
    const auto row = [&](QCheckBox *c, const QList<QWidget *> &fields) {
        grid->addWidget(c, line, 0);
        auto *box = new QHBoxLayout;
        for (QWidget *w : fields)
            box->addWidget(w);
        box->addStretch();
        grid->addLayout(box, line++, 1);
        m_rows.append({c, fields});
    };
    // The width becomes the maximum length, so typed text cannot outgrow the stored column; the
    // pixel width is fixed separately.
    const auto text = [&](const QString &value, int width) {
        auto *e = new QLineEdit(value, group);
        e->setMaxLength(width);
        e->setMinimumWidth(260);
        return e;
    };
    const QDate today = QDate::currentDate();
    // An invalid (unset) date in the stored filter shows as today, so a range that was never set
    // opens as today to today.
    const auto date = [&](const QDate &d) {
        auto *e = new DateField(m_s.prompter, group);
        e->setValue(d.isValid() ? d : today);
        return e;
    };
    const auto label = [&](const QString &t) { return new QLabel(t, group); };

    m_byState = check(QStringLiteral("se stavem"), f.byState);
    m_state = new QComboBox(group);
    m_state->addItems(stateTexts());
    // Clamped so a stored index outside the combo, such as -1 or kStateCount, selects the first or
    // last state instead of none.
    m_state->setCurrentIndex(qBound(0, f.state, kStateCount - 1));
    row(m_byState, {m_state});
    m_unsettled = check(QStringLiteral("nevyřízené"), f.unsettled);
    row(m_unsettled, {});

    m_byCompany = check(QStringLiteral("s názvem firmy (z adresáře)"), f.byCompany);
    // With company id 0 the field shows the prompt; otherwise it shows the remembered name.
    m_company = new QLineEdit(m_companyId ? m_companyName : kChooseCompanyText, group);
    m_company->setReadOnly(true);
    m_company->setMinimumWidth(260);
    auto *chooser = new QToolButton(group);
    chooser->setText(QStringLiteral("..."));
    chooser->setToolTip(QStringLiteral("Výběr firmy z adresáře"));
    connect(chooser, &QToolButton::clicked, this, &OfferFilterDialog::chooseCompany);
    row(m_byCompany, {m_company, chooser});

    m_byCompanyText = check(QStringLiteral("s názvem firmy obsahující text"), f.byCompanyText);
    m_companyText = text(f.companyText, kPopisWidth);
    row(m_byCompanyText, {m_companyText});

    m_byIssued = check(QStringLiteral("s datem vystavení"), f.byIssued);
    m_issuedFrom = date(f.issuedFrom);
    m_issuedTo = date(f.issuedTo);
    row(m_byIssued, {label(QStringLiteral("od")), m_issuedFrom, label(QStringLiteral("do")), m_issuedTo});
    m_byValid = check(QStringLiteral("s datem platnosti"), f.byValid);
    m_validFrom = date(f.validFrom);
    m_validTo = date(f.validTo);
    row(m_byValid, {label(QStringLiteral("od")), m_validFrom, label(QStringLiteral("do")), m_validTo});
    m_bySettled = check(QStringLiteral("s datem vyřízení (zamítnutí)"), f.bySettled);
    m_settledFrom = date(f.settledFrom);
    m_settledTo = date(f.settledTo);
    row(m_bySettled, {label(QStringLiteral("od")), m_settledFrom, label(QStringLiteral("do")), m_settledTo});

    m_byDescription = check(QStringLiteral("s popisem obsahující text"), f.byDescription);
    m_description = text(f.description, kPopisWidth);
    row(m_byDescription, {m_description});

    m_byAmount = check(QStringLiteral("s celk. částkou"), f.byAmount);
    m_withVat = new QRadioButton(QStringLiteral("s DPH"), group);
    m_withoutVat = new QRadioButton(QStringLiteral("bez DPH"), group);
    (f.amountWithVat ? m_withVat : m_withoutVat)->setChecked(true);
    m_amountFrom = new NumberEdit(2, group);
    m_amountFrom->setValue(f.amountFrom);
    m_amountTo = new NumberEdit(2, group);
    m_amountTo->setValue(f.amountTo);
    row(m_byAmount, {m_withVat, m_withoutVat, label(QStringLiteral("od")), m_amountFrom, label(QStringLiteral("do")),
                     m_amountTo});

    m_byIssuer = check(QStringLiteral("se jménem \"Vystavil\" (i část)"), f.byIssuer);
    m_issuer = text(f.issuer, kPopisWidth);
    row(m_byIssuer, {m_issuer});

    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(QStringLiteral("Storno"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &OfferFilterDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_active, &QCheckBox::toggled, this, &OfferFilterDialog::updateEnabled);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_active);
    layout->addWidget(group);
    layout->addWidget(buttons);
    // Run once so the starting enabled state matches the loaded check boxes.
    updateEnabled();
}

void OfferFilterDialog::updateEnabled()
{
    // A field is enabled only when the filter is active and its own condition is ticked. For
    // example, ticking "se stavem" while "filtr aktivní" is off still leaves the state combo grey.
    for (const auto &[check, fields] : std::as_const(m_rows)) {
        check->setEnabled(m_active->isChecked());
        for (QWidget *w : fields)
            w->setEnabled(m_active->isChecked() && check->isChecked());
    }
}

void OfferFilterDialog::chooseCompany()
{
    // If the chooser is cancelled or the customer cannot be read, the previously chosen company is
    // kept unchanged.
    const std::optional<qint64> id = chooseCompanyAddress(m_s, this);
    if (!id)
        return;
    const std::optional<Customer> c = readCustomer(m_s, *id);
    if (!c)
        return;
    m_companyId = *id;
    m_companyName = c->Nazev;
    m_company->setText(m_companyName);
}

// Reads the widgets as they stand; accept commits the date fields before calling this, so their
// typed text is taken into account.
OfferFilter OfferFilterDialog::filter() const
{
    OfferFilter f;
    f.active = m_active->isChecked();
    f.byState = m_byState->isChecked();
    f.state = m_state->currentIndex();
    f.unsettled = m_unsettled->isChecked();
    f.byCompany = m_byCompany->isChecked();
    f.companyId = m_companyId;
    f.companyName = m_companyName;
    f.byCompanyText = m_byCompanyText->isChecked();
    f.companyText = m_companyText->text();
    f.byIssued = m_byIssued->isChecked();
    f.issuedFrom = m_issuedFrom->value();
    f.issuedTo = m_issuedTo->value();
    f.byValid = m_byValid->isChecked();
    f.validFrom = m_validFrom->value();
    f.validTo = m_validTo->value();
    f.bySettled = m_bySettled->isChecked();
    f.settledFrom = m_settledFrom->value();
    f.settledTo = m_settledTo->value();
    f.byDescription = m_byDescription->isChecked();
    f.description = m_description->text();
    f.byAmount = m_byAmount->isChecked();
    f.amountWithVat = m_withVat->isChecked();
    f.amountFrom = m_amountFrom->value();
    f.amountTo = m_amountTo->value();
    f.byIssuer = m_byIssuer->isChecked();
    f.issuer = m_issuer->text();
    return f;
}

void OfferFilterDialog::accept()
{
    // The first date field that refuses to commit stops the accept and leaves the dialog open.
    for (DateField *d : {m_issuedFrom, m_issuedTo, m_validFrom, m_validTo, m_settledFrom, m_settledTo})
        if (!d->commit())
            return;
    // filterProblem judges the whole filter; a non-empty text is shown as a warning and the dialog
    // stays open for correction.
    const QString problem = filterProblem(filter());
    if (!problem.isEmpty()) {
        m_s.prompter.warning(problem);
        return;
    }
    QDialog::accept();
}
