/*
 * Asks for a recipient address and whether to attach the offer's documents. A note explains how
 * the mail will leave: straight through the SMTP server when the loaded SMTP settings are enabled,
 * otherwise as a new message in the default mail program. With a session, a settings button opens
 * MailSettingsDialog and refreshes the note afterwards. Without a session, no button is added and
 * default-constructed settings decide the note. accept closes only when isPlainMailAddress accepts
 * the text, and address() returns it trimmed.
 */
#include "output/ui/SendMailDialog.h"

#include "core/Prompter.h"
#include "output/MailSecrets.h"
#include "output/OfferMail.h"
#include "output/SmtpClient.h"
#include "output/ui/MailSettingsDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace output {

SendMailDialog::SendMailDialog(Prompter &prompter, const QString &address, QWidget *parent, Session *session)
    : QDialog(parent), m_prompter(prompter), m_session(session)
{
    setObjectName(QStringLiteral("TfrmPoslatMail"));
    setWindowTitle(QStringLiteral("Odeslat e-mail"));

    m_address = new QLineEdit(address, this);
    m_address->setMaxLength(255);
    m_address->setMinimumWidth(320);
    m_documents = new QCheckBox(QStringLiteral("připojit i &dokumenty z nabídky"), this);
    m_documents->setChecked(false);

    auto *form = new QFormLayout;
    auto *label = new QLabel(QStringLiteral("&E-mailová adresa"), this);
    label->setBuddy(m_address);
    form->addRow(label, m_address);
    // The empty label places the checkbox in the field column, under the address.
    form->addRow(QString(), m_documents);

    m_note = new QLabel(this);
    m_note->setWordWrap(true);
    // Plain text keeps the host and sender values from being read as markup.
    m_note->setTextFormat(Qt::PlainText);
    m_note->setMinimumWidth(420);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Storno"));
    // OK goes through this class's accept so the address is validated before the dialog closes.
    connect(buttons, &QDialogButtonBox::accepted, this, &SendMailDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_note);
    layout->addStretch();
    // Without a session there is nothing to configure, so the buttons go directly under the note.
    if (m_session) {
        m_settings = new QPushButton(QStringLiteral("&Nastavení odesílání..."), this);
        connect(m_settings, &QPushButton::clicked, this, &SendMailDialog::openSettings);
        auto *row = new QHBoxLayout;
        row->addWidget(m_settings);
        row->addStretch();
        row->addWidget(buttons);
        layout->addLayout(row);
    } else {
        layout->addWidget(buttons);
    }
    updateNote();
    // Selecting the pre-filled address lets typing replace it at once.
    m_address->setFocus();
    m_address->selectAll();
}

void SendMailDialog::updateNote()
{
    // The settings are loaded again on every call, so the note follows whatever was last saved.
    const SmtpSettings smtp = m_session ? loadSmtpSettings(*m_session) : SmtpSettings{};
    if (smtp.enabled)
        m_note->setText(QStringLiteral("Nabídka v PDF se odešle přímo přes server SMTP %1 z adresy %2. Text zprávy je "
                                       "text firmy z nastavení odesílání.")
                            .arg(smtp.host, smtp.sender));
    else
        m_note->setText(QStringLiteral("Nabídka v PDF se připojí k nové zprávě ve výchozím poštovním programu, "
                                       "kde ji zkontrolujete a odešlete."));
}

void SendMailDialog::openSettings()
{
    if (!m_session)
        return;
    MailSettingsDialog dialog(*m_session, programSecrets(), this);
    dialog.exec();
    // The note is refreshed whether or not the settings dialog was accepted, since the saved
    // settings may have changed either way.
    updateNote();
}

QString SendMailDialog::address() const { return m_address->text().trimmed(); }

bool SendMailDialog::withDocuments() const { return m_documents->isChecked(); }

void SendMailDialog::accept()
{
    if (!isPlainMailAddress(m_address->text())) {
        // After the warning, focus goes back to the address and the dialog stays open.
        m_prompter.warning(kInvalidMailAddress);
        m_address->setFocus();
        return;
    }
    QDialog::accept();
}

} // namespace output
