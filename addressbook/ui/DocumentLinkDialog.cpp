#include "addressbook/ui/DocumentLinkDialog.h"

#include "addressbook/ui/CardHelpers.h"
#include "core/Session.h"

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

using namespace addressbook;

DocumentLinkDialog::DocumentLinkDialog(Session &s, qint64 companyId, const DocumentLink &link, bool adding, QWidget *parent)
    : QDialog(parent), m_s(s), m_companyId(companyId), m_link(link)
{
    setWindowTitle(adding ? QStringLiteral("Přidat odkaz na dokument") : QStringLiteral("Opravit odkaz na dokument"));
    m_popis = cardui::lineEdit(Width::Popis, this);
    m_popis->setText(link.popis);
    m_soubor = cardui::lineEdit(Width::Soubor, this);
    m_soubor->setText(link.file);
    m_soubor->setMinimumWidth(380);
    m_browse = cardui::sideButton(QStringLiteral("..."), QStringLiteral("Vyberte požadovaný soubor"), this);
    connect(m_browse, &QToolButton::clicked, this, &DocumentLinkDialog::chooseFile);
    m_folderLabel = new QLabel(QStringLiteral("Umístění sdílené složky"), this);
    m_folder = new QLineEdit(sharedFolder(s, companyId), this);
    m_folder->setReadOnly(true);
    m_copy = new QCheckBox(QStringLiteral("Zkopírovat dokument do sdílené složky"), this);
    m_copy->setChecked(link.copyFile);
    m_copy->setVisible(adding);
    connect(m_soubor, &QLineEdit::textChanged, this, &DocumentLinkDialog::linkChanged);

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
    connect(buttons, &QDialogButtonBox::accepted, this, &DocumentLinkDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &DocumentLinkDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(buttons);
    linkChanged();
}

void DocumentLinkDialog::linkChanged()
{
    const bool shared = isSharedLink(m_soubor->text().trimmed());
    m_browse->setEnabled(!shared);
    m_folderLabel->setVisible(shared);
    m_folder->setVisible(shared);
}

bool DocumentLinkDialog::chooseFile()
{
    const QString file = QFileDialog::getOpenFileName(this, QStringLiteral("Vyberte požadovaný soubor"),
                                                      m_s.userSettings.posledniSlozkaDoc);
    if (file.isEmpty())
        return false;
    const QFileInfo fi(file);
    m_s.userSettings.posledniSlozkaDoc = fi.path();
    m_soubor->setText(file);
    m_popis->setText(fi.completeBaseName().left(Width::Popis));
    return true;
}

DocumentLink DocumentLinkDialog::link() const
{
    DocumentLink l = m_link;
    l.popis = m_popis->text();
    l.file = m_soubor->text().trimmed();
    l.copyFile = !m_copy->isHidden() && m_copy->isChecked();
    return l;
}

void DocumentLinkDialog::accept()
{
    if (acceptLink(m_s, m_companyId, m_soubor->text(), !m_copy->isHidden() && m_copy->isChecked()))
        QDialog::accept();
}
