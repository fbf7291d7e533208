/*
 * Shows the XML export dialog for offers or companies, writes the file on OK and can start an
 * external program afterwards. The constructor lays out and wires the widgets, then fills them
 * from the choices stored for the kind. updateEnabled keeps the program row usable only while its
 * box is ticked. confirm validates the target and writes through exportOffersXml or
 * exportAddressesXml with the current time. It then closes the dialog, starts the program and
 * stores the choices. The two free functions run the dialog modally for the offer list and the
 * address list.
 */
#include "output/ui/XmlExportDialog.h"

#include "core/Prompter.h"
#include "core/Session.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace output {

XmlExportDialog::XmlExportDialog(Session &s, XmlKind kind, const QList<qint64> &ids, QWidget *parent)
    : QDialog(parent), m_s(s), m_kind(kind), m_ids(ids)
{
    setObjectName(QStringLiteral("TfrmExpXML"));
    setWindowTitle(QStringLiteral("Export do XML"));

    m_file = new QLineEdit(this);
    m_fileButton = new QPushButton(QStringLiteral("..."), this);
    m_fileButton->setFixedWidth(32);
    m_fileButton->setToolTip(QStringLiteral("Vybrat exportní soubor"));
    m_run = new QCheckBox(QStringLiteral("po dokončení spustit externí program"), this);
    m_program = new QLineEdit(this);
    m_programButton = new QPushButton(QStringLiteral("..."), this);
    m_programButton->setFixedWidth(32);
    m_programButton->setToolTip(QStringLiteral("Vybrat externí program"));
    m_parameter = new QCheckBox(QStringLiteral("jako parametr přidat exportní soubor"), this);

    auto *fileLabel = new QLabel(QStringLiteral("&Exportovat do souboru:"), this);
    fileLabel->setBuddy(m_file);
    auto *grid = new QGridLayout;
    grid->addWidget(fileLabel, 0, 0, 1, 2);
    grid->addWidget(m_file, 1, 0);
    grid->addWidget(m_fileButton, 1, 1);
    grid->addWidget(m_run, 2, 0, 1, 2);
    grid->addWidget(m_program, 3, 0);
    grid->addWidget(m_programButton, 3, 1);
    grid->addWidget(m_parameter, 4, 0, 1, 2);
    grid->setColumnStretch(0, 1);

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Zpět"), QDialogButtonBox::RejectRole);
    QPushButton *help = buttons->addButton(QStringLiteral("Nápověda"), QDialogButtonBox::HelpRole);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &XmlExportDialog::confirm);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(help, &QPushButton::clicked, this, [this] {
        // The program answers F1 with this window's help page.
        QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
        QCoreApplication::sendEvent(this, &f1);
    });
    connect(m_fileButton, &QPushButton::clicked, this, &XmlExportDialog::chooseFile);
    connect(m_programButton, &QPushButton::clicked, this, &XmlExportDialog::chooseProgram);
    connect(m_run, &QCheckBox::toggled, this, &XmlExportDialog::updateEnabled);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addStretch();
    layout->addWidget(buttons);

    const XmlExportChoices c = loadXmlExportChoices(s, kind);
    m_file->setText(c.file);
    m_program->setText(c.program);
    m_run->setChecked(c.runProgram);
    m_parameter->setChecked(c.addParameter);
    // Called once here because setChecked emits toggled only when the state changes, so an
    // unticked stored choice would otherwise leave the program row enabled.
    updateEnabled();
    // The width is fixed at 520 pixels, and the height is only as tall as the layout needs.
    resize(520, sizeHint().height());
}

XmlExportChoices XmlExportDialog::choices() const
{
    return {m_file->text(), m_program->text(), m_run->isChecked(), m_parameter->isChecked()};
}

void XmlExportDialog::updateEnabled()
{
    const bool on = m_run->isChecked();
    m_program->setEnabled(on);
    m_programButton->setEnabled(on);
    m_parameter->setEnabled(on);
}

void XmlExportDialog::chooseFile()
{
    // Starts in the folder of the path already typed, and preselects that file when the field is
    // not blank.
    QFileDialog d(this, QStringLiteral("Exportovat do souboru"), QFileInfo(m_file->text().trimmed()).path(),
                  QStringLiteral("Soubory XML (*.xml);;Všechny soubory (*)"));
    d.setAcceptMode(QFileDialog::AcceptSave);
    // A name typed without a suffix gets ".xml" appended by the dialog.
    d.setDefaultSuffix(QStringLiteral("xml"));
    if (!m_file->text().trimmed().isEmpty())
        d.selectFile(m_file->text().trimmed());
    if (d.exec() == QDialog::Accepted && !d.selectedFiles().isEmpty())
        m_file->setText(d.selectedFiles().first());
}

void XmlExportDialog::chooseProgram()
{
    // Programs on this platform carry no extension, so every file is offered.
    const QString file = QFileDialog::getOpenFileName(this, QStringLiteral("Vyberte externí program"),
                                                      QFileInfo(m_program->text().trimmed()).path(),
                                                      QStringLiteral("Všechny soubory (*)"));
    if (!file.isEmpty())
        m_program->setText(file);
}

void XmlExportDialog::confirm()
{
    XmlExportChoices c = choices();
    // When the target is refused, confirm returns and the dialog stays open for correction.
    if (!checkXmlExportTarget(c, m_s.prompter))
        return;
    // Only the trimmed file name is written to, while the untrimmed field text is what gets
    // remembered later through choices().
    c.file = c.file.trimmed();
    QString error;
    const bool ok = m_kind == XmlKind::Offers
                        ? exportOffersXml(m_s, m_ids, c.file, QDateTime::currentDateTime(), &error)
                        : exportAddressesXml(m_s, m_ids, c.file, QDateTime::currentDateTime(), &error);
    if (!ok) {
        m_s.prompter.error(xmlWriteErrorText(error));
        return;
    }
    // Closing comes before the program starts, so a failed start is only a warning after a
    // successful export and never keeps the dialog open.
    accept();
    if (c.runProgram && !startXmlExportProgram(c))
        m_s.prompter.warning(QStringLiteral("Externí program \"") + c.program.trimmed()
                             + QStringLiteral("\" nelze spustit."));
    // Choices are stored only after a successful write, even when the program failed to start,
    // whereas a write error or Zpět leaves the stored choices unchanged.
    saveXmlExportChoices(m_s, m_kind, choices());
}

void exportOffersToXml(Session &s, qint64 current, const QList<qint64> &marked, QWidget *parent)
{
    // With an empty list no dialog is shown at all.
    const QList<qint64> ids = offerExportOrder(marked, current);
    if (ids.isEmpty())
        return;
    XmlExportDialog d(s, XmlKind::Offers, ids, parent);
    d.exec();
}

void exportAddressesToXml(Session &s, const QList<qint64> &companyIds, QWidget *parent)
{
    // Unlike the offer variant, there is no empty check here, so the dialog opens even for an
    // empty company list.
    XmlExportDialog d(s, XmlKind::Addresses, companyIds, parent);
    d.exec();
}

} // namespace output
