#include "output/ui/SendMailDialog.h"

#include "core/Prompter.h"
#include "output/OfferMail.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace output {

SendMailDialog::SendMailDialog(Prompter &prompter, const QString &address, QWidget *parent)
    : QDialog(parent), m_prompter(prompter)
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
    form->addRow(QString(), m_documents);

    auto *note = new QLabel(QStringLiteral("Nabídka v PDF se připojí k nové zprávě ve výchozím poštovním programu, "
                                           "kde ji zkontrolujete a odešlete."),
                            this);
    note->setWordWrap(true);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Storno"));
    connect(buttons, &QDialogButtonBox::accepted, this, &SendMailDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(note);
    layout->addStretch();
    layout->addWidget(buttons);
    m_address->setFocus();
    m_address->selectAll();
}

QString SendMailDialog::address() const { return m_address->text().trimmed(); }

bool SendMailDialog::withDocuments() const { return m_documents->isChecked(); }

void SendMailDialog::accept()
{
    if (!isPlainMailAddress(m_address->text())) {
        m_prompter.warning(kInvalidMailAddress);
        m_address->setFocus();
        return;
    }
    QDialog::accept();
}

} // namespace output
