/*
 * Edits one post code and its town. Read-only mode only disables OK, so the fields can still be
 * typed in and Storno closes. accept normalises the post code in place, then refuses to close
 * while either field is empty.
 */
#include "addressbook/ui/PostCodeDialog.h"

#include "addressbook/PostCodes.h"
#include "addressbook/ui/CardHelpers.h"
#include "core/Prompter.h"
#include "core/Session.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

PostCodeDialog::PostCodeDialog(Session &s, const QString &psc, const QString &misto, bool readOnly, QWidget *parent)
    : QDialog(parent), m_s(s)
{
    setWindowTitle(QStringLiteral("Detail PSČ"));
    m_psc = cardui::lineEdit(postcodes::Width::PSC, this);
    m_psc->setText(psc);
    m_misto = cardui::lineEdit(postcodes::Width::Misto, this);
    m_misto->setText(misto);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("PSČ"), m_psc);
    form->addRow(QStringLiteral("Místo"), m_misto);
    auto *buttons = new QDialogButtonBox(this);
    QPushButton *ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setDefault(true);
    ok->setEnabled(!readOnly);
    buttons->addButton(QStringLiteral("Storno"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &PostCodeDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &PostCodeDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

QString PostCodeDialog::psc() const { return m_psc->text(); }
QString PostCodeDialog::misto() const { return m_misto->text(); }

void PostCodeDialog::accept()
{
    // The normalised text is written back to the field, so the check below and psc() both see the
    // same value the user now sees.
    m_psc->setText(postcodes::normalise(m_psc->text()));
    if (m_psc->text().isEmpty() || m_misto->text().isEmpty()) {
        m_s.prompter.information(postcodes::kMissingText);
        // The dialog stays open for correction.
        return;
    }
    QDialog::accept();
}
