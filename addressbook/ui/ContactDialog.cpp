/*
 * Edits one contact. The constructor fills the widgets from the given Contact. contact() writes
 * the edited values onto a copy of it, so members the dialog does not show keep their values.
 * accept refuses to close while the surname is blank. The title combos offer common titles but
 * take any text. The post code and e-mail fields get the shared side buttons from cardui.
 */
#include "addressbook/ui/ContactDialog.h"

#include "addressbook/ui/CardHelpers.h"
#include "core/Prompter.h"
#include "core/Session.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

using namespace addressbook;

namespace {

QComboBox *titleBox(const QStringList &titles, int maxLength, const QString &value, QWidget *parent)
{
    auto *c = new QComboBox(parent);
    // NoInsert keeps typed titles out of the drop-down list, and the line edit's maximum length
    // applies to free text as well.
    c->setEditable(true);  // free text is allowed
    c->setInsertPolicy(QComboBox::NoInsert);
    c->addItems(titles);
    c->lineEdit()->setMaxLength(maxLength);
    // On an editable combo this sets the edit text even when the value is not in the list.
    c->setCurrentText(value);
    return c;
}

} // namespace

ContactDialog::ContactDialog(Session &s, const Contact &contact, QWidget *parent)
    : QDialog(parent), m_s(s), m_contact(contact)
{
    setWindowTitle(QStringLiteral("Kontakt adresy"));
    m_titulPred = titleBox({"Doc.", "Dr.", "Ing.", "JUDr.", "Mgr.", "MUDr.", "MVDr.", "PaeDr.", "PhMr.", "Prof.", "PhDr.",
                            "RNDr.", "RSDr."},
                           Width::TitulPred, contact.titulPred, this);
    m_titulZa = titleBox({"CSc.", "DrSc."}, Width::TitulZa, contact.titulZa, this);
    // A line edit limited to the column width and preset with the contact's value.
    const auto edit = [this](int width, const QString &value) {
        QLineEdit *e = cardui::lineEdit(width, this);
        e->setText(value);
        return e;
    };
    m_prijmeni = edit(Width::Prijmeni, contact.prijmeni);
    m_jmeno = edit(Width::Jmeno, contact.jmeno);
    m_funkce = edit(Width::Funkce, contact.funkce);
    m_ulice = edit(Width::Ulice, contact.ulice);
    m_psc = edit(Width::Psc, contact.psc);
    m_misto = edit(Width::Misto, contact.misto);
    m_telefon = edit(Width::Telefon, contact.telefon);
    m_mobil = edit(Width::Mobil, contact.mobil);
    m_email = edit(Width::Email, contact.email);
    m_poznamka = new QPlainTextEdit(contact.poznamka, this);
    m_zobrazit = new QCheckBox(QStringLiteral("primární kontakt (zobrazí se v nabídce)"), this);
    m_zobrazit->setChecked(contact.zobrazit);

    auto *grid = new QGridLayout;
    int row = 0;
    // Each call puts the caption in column 0, the field in column 1 and an optional side button in
    // column 2, then moves to the next row.
    const auto line = [&](const QString &label, QWidget *field, QWidget *side = nullptr) {
        grid->addWidget(new QLabel(label, this), row, 0);
        grid->addWidget(field, row, 1);
        if (side)
            grid->addWidget(side, row, 2);
        ++row;
    };
    line(QStringLiteral("Titul před"), m_titulPred);
    line(QStringLiteral("Příjmení"), m_prijmeni);
    line(QStringLiteral("Jméno"), m_jmeno);
    line(QStringLiteral("Titul za"), m_titulZa);
    line(QStringLiteral("Funkce"), m_funkce);
    line(QStringLiteral("Ulice"), m_ulice);
    // wirePostCode links the post code and town fields, and returns the "..." button that sits
    // beside the post code.
    line(QStringLiteral("PSČ"), m_psc, cardui::wirePostCode(s, m_psc, m_misto, this));
    line(QStringLiteral("Místo"), m_misto);
    line(QStringLiteral("Telefon"), m_telefon);
    line(QStringLiteral("Mobil"), m_mobil);
    line(QStringLiteral("E-mail"), m_email, cardui::mailButton(m_email, this));
    // The note caption is aligned to the top because the text editor is tall; the editor and
    // checkbox span both field columns.
    grid->addWidget(new QLabel(QStringLiteral("Poznámka"), this), row, 0, Qt::AlignTop);
    grid->addWidget(m_poznamka, row++, 1, 1, 2);
    grid->addWidget(m_zobrazit, row++, 1, 1, 2);

    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(QStringLiteral("Storno"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &ContactDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &ContactDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(buttons);
    m_prijmeni->setFocus();
}

Contact ContactDialog::contact() const
{
    // Starting from the stored contact keeps the members that have no widget here.
    Contact c = m_contact;
    c.titulPred = m_titulPred->currentText();
    c.titulZa = m_titulZa->currentText();
    c.prijmeni = m_prijmeni->text();
    c.jmeno = m_jmeno->text();
    c.funkce = m_funkce->text();
    c.ulice = m_ulice->text();
    c.psc = m_psc->text();
    c.misto = m_misto->text();
    c.telefon = m_telefon->text();
    c.mobil = m_mobil->text();
    c.email = m_email->text();
    c.poznamka = m_poznamka->toPlainText();
    c.zobrazit = m_zobrazit->isChecked();
    return c;
}

void ContactDialog::accept()
{
    // A surname of only spaces counts as empty; focus returns to it and the dialog stays open.
    if (m_prijmeni->text().trimmed().isEmpty()) {
        m_s.prompter.information(QStringLiteral("Musíte vyplnit alespoň Příjmení."));
        m_prijmeni->setFocus();
        return;
    }
    QDialog::accept();
}
