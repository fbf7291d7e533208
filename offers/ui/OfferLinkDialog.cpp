#include "offers/ui/OfferLinkDialog.h"

#include "core/Session.h"
#include "offers/OfferEditing.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace offers;

OfferLinkDialog::OfferLinkDialog(Session &s, qint64 offerId, const DocumentLink &link, bool adding, QWidget *parent)
    : QDialog(parent), m_s(s), m_offerId(offerId), m_link(link)
{
    setWindowTitle(adding ? QStringLiteral("Přidat odkaz na dokument") : QStringLiteral("Opravit odkaz na dokument"));
    m_popis = new QLineEdit(link.Popis, this);
    m_popis->setMaxLength(kPopisWidth);
    m_soubor = new QLineEdit(link.File, this);
    m_soubor->setMaxLength(kSouborWidth);
    m_soubor->setMinimumWidth(380);
    m_browse = new QToolButton(this);
    m_browse->setText(QStringLiteral("..."));
    m_browse->setToolTip(QStringLiteral("Vyberte požadovaný soubor"));
    connect(m_browse, &QToolButton::clicked, this, &OfferLinkDialog::chooseFile);
    m_folderLabel = new QLabel(QStringLiteral("Umístění sdílené složky"), this);
    m_folder = new QLineEdit(sharedOfferFolder(s, offerId), this);
    m_folder->setReadOnly(true);
    m_copy = new QCheckBox(QStringLiteral("Zkopírovat dokument do sdílené složky"), this);
    m_copy->setChecked(link.CopyFile);
    m_copy->setVisible(adding);
    connect(m_soubor, &QLineEdit::textChanged, this, &OfferLinkDialog::linkChanged);

    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Popis dokumentu"), this), 0, 0);
    grid->addWidget(m_popis, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Odkaz na soubor"), this), 1, 0);
    grid->addWidget(m_soubor, 1, 1);
    grid->addWidget(m_browse, 1, 2);
    grid->addWidget(m_folderLabel, 2, 0);
    grid->addWidget(m_folder, 2, 1);
    grid->addWidget(m_copy, 3, 1);
    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(QStringLiteral("Storno"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &OfferLinkDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &OfferLinkDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(buttons);
    linkChanged();
}

void OfferLinkDialog::linkChanged()
{
    const bool shared = isSharedReference(m_soubor->text().trimmed());
    m_browse->setEnabled(!shared);
    m_folderLabel->setVisible(shared);
    m_folder->setVisible(shared);
}

bool OfferLinkDialog::chooseFile()
{
    const QString file = QFileDialog::getOpenFileName(this, QStringLiteral("Vyberte požadovaný soubor"),
                                                      m_s.userSettings.posledniSlozkaDoc);
    if (file.isEmpty())
        return false;
    const QFileInfo fi(file);
    m_s.userSettings.posledniSlozkaDoc = fi.path();
    m_soubor->setText(file);
    m_popis->setText(fi.completeBaseName().left(kPopisWidth));
    return true;
}

DocumentLink OfferLinkDialog::link() const
{
    DocumentLink l = m_link;
    l.Popis = m_popis->text();
    l.File = m_soubor->text().trimmed();
    l.CopyFile = !m_copy->isHidden() && m_copy->isChecked();
    return l;
}

void OfferLinkDialog::accept()
{
    if (offers::acceptLink(m_s, m_offerId, m_soubor->text(), !m_copy->isHidden() && m_copy->isChecked()))
        QDialog::accept();
}
