/*
 * Edits one document link, a description and a file path, either when adding a link or when
 * correcting one. The Options passed in supply the field widths and the shared folder. They also
 * provide isShared, which decides whether a path already lies in the shared folder, and accept,
 * which makes the final check and action; the dialog only gathers input. Whenever the path text
 * changes, linkChanged shows or hides the shared-folder row and disables browsing for shared
 * paths. The copy option is offered only when adding.
 */
#include "core/ui/DocumentLinkForm.h"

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

DocumentLinkForm::DocumentLinkForm(Session &s, const Options &options, const QString &popis, const QString &soubor,
                                   bool copy, bool adding, QWidget *parent)
    : QDialog(parent), m_s(s), m_options(options)
{
    setWindowTitle(adding ? QStringLiteral("Přidat odkaz na dokument") : QStringLiteral("Opravit odkaz na dokument"));
    m_popis = new QLineEdit(popis, this);
    // Both edits are limited to the widths from Options, and chooseFile cuts the suggested
    // description to the same width.
    m_popis->setMaxLength(options.popisWidth);
    m_soubor = new QLineEdit(soubor, this);
    m_soubor->setMaxLength(options.souborWidth);
    m_soubor->setMinimumWidth(380);
    m_browse = new QToolButton(this);
    m_browse->setText(QStringLiteral("..."));
    m_browse->setToolTip(QStringLiteral("Vyberte požadovaný soubor"));
    connect(m_browse, &QToolButton::clicked, this, &DocumentLinkForm::chooseFile);
    m_folderLabel = new QLabel(QStringLiteral("Umístění sdílené složky"), this);
    m_folder = new QLineEdit(options.sharedFolder, this);
    m_folder->setReadOnly(true);
    m_copy = new QCheckBox(QStringLiteral("Zkopírovat dokument do sdílené složky"), this);
    m_copy->setChecked(copy);
    // The box exists either way but is shown only when adding; copyFile tests visibility, so when
    // correcting it reports false.
    m_copy->setVisible(adding);
    // textChanged also fires for the setText in chooseFile, so a picked file updates the
    // shared-folder row too.
    connect(m_soubor, &QLineEdit::textChanged, this, &DocumentLinkForm::linkChanged);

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
    connect(buttons, &QDialogButtonBox::accepted, this, &DocumentLinkForm::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &DocumentLinkForm::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(buttons);
    // Called once so the starting path sets the row's visibility before the dialog is shown.
    linkChanged();
}

void DocumentLinkForm::linkChanged()
{
    // The path is trimmed before the test, matching what soubor returns.
    const bool shared = m_options.isShared(m_soubor->text().trimmed());
    m_browse->setEnabled(!shared);
    m_folderLabel->setVisible(shared);
    m_folder->setVisible(shared);
}

bool DocumentLinkForm::chooseFile()
{
    // Opens in the folder remembered in the user settings, and a pick stores that file's folder
    // back for next time.
    const QString file = QFileDialog::getOpenFileName(this, QStringLiteral("Vyberte požadovaný soubor"),
                                                      m_s.userSettings.posledniSlozkaDoc);
    if (file.isEmpty())
        return false;
    const QFileInfo fi(file);
    m_s.userSettings.posledniSlozkaDoc = fi.path();
    m_soubor->setText(file);
    // The description is replaced by the file name without its last extension, cut to the
    // description width: report.final.pdf gives report.final.
    m_popis->setText(fi.completeBaseName().left(m_options.popisWidth));
    return true;
}

QString DocumentLinkForm::popis() const { return m_popis->text(); }
QString DocumentLinkForm::soubor() const { return m_soubor->text().trimmed(); }
bool DocumentLinkForm::copyFile() const { return !m_copy->isHidden() && m_copy->isChecked(); }

void DocumentLinkForm::accept()
{
    // The dialog closes only when Options accept returns true; otherwise it stays open with the
    // input kept.
    if (m_options.accept(m_soubor->text(), copyFile()))
        QDialog::accept();
}
