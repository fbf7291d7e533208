/*
 * Edits one UserRecord: the constructor fills fields, combo boxes and check boxes from it, edit()
 * reads them back into a UserEdit, and accept() closes only when checkUserCard passes. The
 * prefilter has no widget of its own; editPrefilter writes it into the copied m_record, which
 * edit() starts from, so it reaches the result only through edit(). The widget arrays are indexed
 * like CurrentUser's graded and yesNo arrays, so both label arrays must follow the enum order.
 */
#include "core/users/ui/UserCardDialog.h"

#include "core/Session.h"
#include "core/companies/ui/CompanyListDialog.h"
#include "core/users/ui/PrefilterDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// Labels in Module enum order; index i labels m_graded[i] and graded[i].
const std::array<const char *, kModuleCount> kGradedLabels = {
    "Modul Nabídky", "Modul Adresář", "Modul Ceník", "Poznámky na ploše", "Seznam firem (agend) v programu", "Import dat",
};
// Labels in Permission enum order; index i labels m_checks[i] and yesNo[i].
const std::array<const char *, kPermissionCount> kCheckLabels = {
    "administrátor (uživatel může upravovat přístupová práva)",
    "hromadné přecenění nákupních/prodejních cen v ceníku",
    "hromadné nastavení údajů na položkách v ceníku",
    "nastavení programu - údaje o firmě",
    "nastavení programu - globální nastavení",
    "nastavení programu - nastavení profilu uživatele",
    "zálohování - vytvoření zálohy",
    "zálohování - obnovení dat ze zálohy",
    "zobrazovat nákupní ceny",
    "právo zamykat a odemykat doklady",
    "zobrazovat všechny nabídky",
    "přenos adresáře/ceníku na jiný PC - export",
    "přenos adresáře/ceníku na jiný PC - import",
};

// The length limit only stops typing beyond it.
QLineEdit *textField(QWidget *parent, int maxLength, const QString &text = {})
{
    auto *e = new QLineEdit(text, parent);
    e->setMaxLength(maxLength);
    return e;
}

} // namespace

UserCardDialog::UserCardDialog(Session &session, const UserRecord &record, QWidget *parent)
    : QDialog(parent), m_session(session), m_record(record)
{
    setWindowTitle(QStringLiteral("Uživatel"));
    const CurrentUser &u = record.user;

    m_name = textField(this, 50, u.jmeno);
    // Ten characters; the edit handler keeps the text upper-case as it is typed.
    m_profile = textField(this, 10, u.konfigurace);
    // textEdited fires only on user edits, so the setText here does not trigger it again; the
    // cursor is restored because setText moves it to the end.
    connect(m_profile, &QLineEdit::textEdited, this, [this](const QString &t) {
        const int pos = m_profile->cursorPosition();
        m_profile->setText(t.toUpper());
        m_profile->setCursorPosition(pos);
    });
    // The password fields start empty; left empty for an existing user they keep the stored
    // password through UserEdit::keepsPassword.
    m_password = textField(this, 15);
    m_confirm = textField(this, 15);
    m_password->setEchoMode(QLineEdit::Password);
    m_confirm->setEchoMode(QLineEdit::Password);
    m_uzivId = new QSpinBox(this);
    m_uzivId->setRange(1, 999999999);
    // A record with UzivID 0 shows 1, the lowest value the spin box allows.
    m_uzivId->setValue(qMax(1, u.uzivId));
    // Only a new user may change the number, which is why checkUserForSave checks uniqueness only
    // for new users.
    m_uzivId->setEnabled(record.id == 0);
    m_phone = textField(this, 50, u.telefon);
    m_email = textField(this, 50, u.email);

    auto *fields = new QGridLayout;
    const auto field = [&](int row, int column, const QString &label, QWidget *w) {
        fields->addWidget(new QLabel(label, this), row, column * 2);
        fields->addWidget(w, row, column * 2 + 1);
    };
    field(0, 0, QStringLiteral("Jméno uživatele"), m_name);
    field(1, 0, QStringLiteral("Název profilu"), m_profile);
    field(2, 0, QStringLiteral("Heslo"), m_password);
    field(3, 0, QStringLiteral("Potvrzení hesla"), m_confirm);
    field(0, 1, QStringLiteral("ID uživatele"), m_uzivId);
    field(1, 1, QStringLiteral("Telefon"), m_phone);
    field(2, 1, QStringLiteral("E-mail"), m_email);

    // Graded rights on the left, the yes/no rights on the right.
    auto *rights = new QGroupBox(QStringLiteral("Přístupová práva"), this);
    auto *graded = new QGridLayout;
    for (int i = 0; i < kModuleCount; ++i) {
        m_graded[i] = new QComboBox(rights);
        m_graded[i]->addItems(gradedRightTexts());
        // fromRow clamps levels to 0..3, so the index always names one of the four texts.
        m_graded[i]->setCurrentIndex(u.graded[i]);
        graded->addWidget(new QLabel(QString::fromUtf8(kGradedLabels[i]), rights), i, 0);
        graded->addWidget(m_graded[i], i, 1);
    }
    graded->setRowStretch(kModuleCount, 1);
    auto *checks = new QVBoxLayout;
    for (int i = 0; i < kPermissionCount; ++i) {
        m_checks[i] = new QCheckBox(QString::fromUtf8(kCheckLabels[i]), rights);
        m_checks[i]->setChecked(u.yesNo[i]);
        checks->addWidget(m_checks[i]);
        // The prefilter button goes directly under the all-offers box it depends on.
        if (Permission(i) == Permission::VsechnyNabidky) {
            m_prefilter = new QPushButton(QStringLiteral("Pre-filtr seznamu nabídek"), rights);
            checks->addWidget(m_prefilter, 0, Qt::AlignLeft);
        }
    }
    auto *rightsLayout = new QHBoxLayout(rights);
    rightsLayout->addLayout(graded);
    rightsLayout->addSpacing(16);
    rightsLayout->addLayout(checks);
    // Connected after the loop because m_prefilter is created inside it; both toggles share
    // updateEnabled.
    connect(m_checks[size_t(Permission::VsechnyNabidky)], &QCheckBox::toggled, this, &UserCardDialog::updateEnabled);
    connect(m_prefilter, &QPushButton::clicked, this, &UserCardDialog::editPrefilter);

    m_useStart = new QCheckBox(QStringLiteral("po přihlášení se přepnout do firmy"), this);
    m_useStart->setChecked(u.useStartDbName);
    m_startCompany = new QLineEdit(u.startDbName, this);
    // Read-only so the company name can only come from the chooser.
    m_startCompany->setReadOnly(true);
    m_chooseCompany = new QPushButton(QStringLiteral("..."), this);
    m_chooseCompany->setFixedWidth(32);
    connect(m_useStart, &QCheckBox::toggled, this, &UserCardDialog::updateEnabled);
    connect(m_chooseCompany, &QPushButton::clicked, this, &UserCardDialog::chooseStartCompany);
    auto *startRow = new QHBoxLayout;
    startRow->addWidget(m_useStart);
    startRow->addWidget(m_startCompany, 1);
    startRow->addWidget(m_chooseCompany);

    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(QStringLiteral("Storno"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(rights);
    layout->addLayout(startRow);
    layout->addWidget(buttons);
    // Sets the initial enabled state from the loaded record.
    updateEnabled();
}

void UserCardDialog::updateEnabled()
{
    // The prefilter matters only for a user who does not see all offers.
    m_prefilter->setEnabled(!m_checks[size_t(Permission::VsechnyNabidky)]->isChecked());
    // Unticking leaves the company name in place; checkUserCard refuses a ticked box with no
    // company.
    m_chooseCompany->setEnabled(m_useStart->isChecked());
}

UserEdit UserCardDialog::edit() const
{
    // Starting from m_record carries ID, stored hash and the prefilter into the result unchanged.
    UserEdit e{m_record, m_password->text()};
    CurrentUser &u = e.record.user;
    u.jmeno = m_name->text();
    // Upper-cased again in case the text was set without the edit handler; toParams upper-cases as
    // well.
    u.konfigurace = m_profile->text().toUpper();
    u.uzivId = m_uzivId->value();
    u.telefon = m_phone->text();
    u.email = m_email->text();
    for (int i = 0; i < kModuleCount; ++i)
        u.graded[i] = m_graded[i]->currentIndex();
    for (int i = 0; i < kPermissionCount; ++i)
        u.yesNo[i] = m_checks[i]->isChecked();
    u.useStartDbName = m_useStart->isChecked();
    u.startDbName = m_startCompany->text();
    return e;
}

// Builds a fresh edit on each OK; a failed check leaves the dialog open with its fields as typed.
void UserCardDialog::accept()
{
    if (checkUserCard(m_session.prompter, edit(), m_confirm->text()))
        QDialog::accept();
}

void UserCardDialog::editPrefilter()
{
    PrefilterDialog dlg(m_session, m_record.user.prefiltr, this);
    if (dlg.exec() == QDialog::Accepted)
        m_record.user.prefiltr = dlg.prefilter();
}

void UserCardDialog::chooseStartCompany()
{
    // A cancelled chooser returns nullopt and leaves the company name unchanged.
    if (const std::optional<QString> name = chooseCompany(m_session, this))
        m_startCompany->setText(*name);
}
