/*
 * Builds the report-properties form and fills it from the given row, or from the copy that copyOf
 * proposes in copy mode; add mode starts empty. On OK, accept turns the fields into a ReportRow
 * and checks it with checkReportProperties. In copy mode it then copies the source's form file; in
 * the other modes it checks that the form file exists. Only then does it store the row for row()
 * and close. Edit mode locks the file, kind and browse controls, and for a built-in row it also
 * disables OK, which accept checks again.
 */
#include "output/ui/ReportPropertiesDialog.h"

#include "core/Session.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace output {

ReportPropertiesDialog::ReportPropertiesDialog(Session &s, int module, Mode mode, const ReportRow &row, QWidget *parent)
    : QDialog(parent), m_s(s), m_module(module), m_mode(mode), m_source(row)
{
    setObjectName(QStringLiteral("TfrmSestVlast"));
    setWindowTitle(QStringLiteral("Vlastnosti tiskové sestavy"));
    const QString type = reportExtension(module).toUpper();

    m_name = new QLineEdit(this);
    m_name->setMaxLength(kReportNameWidth);
    m_description = new QLineEdit(this);
    m_description->setMaxLength(kReportTextWidth);
    m_kind = new QComboBox(this);
    m_kind->addItems(reportKinds(module));
    m_file = new QLineEdit(this);
    m_file->setMaxLength(kReportTextWidth);
    m_browse = new QPushButton(QStringLiteral("..."), this);
    m_browse->setFixedWidth(32);
    auto *fileRow = new QHBoxLayout;
    fileRow->addWidget(m_file, 1);
    fileRow->addWidget(m_browse);
    fileRow->addWidget(new QLabel(type, this));
    // Only edit mode can show a built-in row, so add and copy always show the "uživatelská" label.
    const bool builtIn = mode == Mode::Edit && row.Original;
    auto *origin = new QLabel(builtIn ? QStringLiteral("programová (nelze provádět změny)") : QStringLiteral("uživatelská"), this);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Název sestavy:"), m_name);
    form->addRow(QStringLiteral("Popis:"), m_description);
    form->addRow(QStringLiteral("Typ sestavy:"), m_kind);
    form->addRow(QStringLiteral("Soubor:"), fileRow);
    form->addRow(QStringLiteral("Sestava:"), origin);

    auto *buttons = new QDialogButtonBox(this);
    m_ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Storno"), QDialogButtonBox::RejectRole);
    m_ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_browse, &QPushButton::clicked, this, &ReportPropertiesDialog::chooseFile);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    resize(520, sizeHint().height());

    if (mode == Mode::Add)
        return;
    // m_source keeps the original row, so accept can still copy the original's form file under the
    // new name.
    ReportRow shown = mode == Mode::Copy ? copyOf(s, row, reportExtension(module)) : row;
    m_name->setText(shown.Nazev);
    m_description->setText(shown.Popis);
    // TypSest is 1-based and the combo index is 0-based. With three kinds, TypSest 2 gives index
    // 1, 0 gives 0 after clamping, and 7 gives 2. The max keeps the upper bound at 0 when the list
    // is empty.
    m_kind->setCurrentIndex(std::clamp(shown.TypSest - 1, 0, std::max(0, m_kind->count() - 1)));
    m_file->setText(shown.Soubor.trimmed().toUpper());
    if (mode == Mode::Edit) {
        m_file->setEnabled(false);
        m_browse->setEnabled(false);
        m_kind->setEnabled(false);
        m_ok->setEnabled(!builtIn);
    }
}

void ReportPropertiesDialog::chooseFile()
{
    const QString type = QLatin1Char('*') + reportExtension(m_module);
    const QString file = QFileDialog::getOpenFileName(this, QStringLiteral("Vyberte formulářový soubor"), m_s.printFolder,
                                                      QStringLiteral("Formulářové soubory (%1)").arg(type));
    // A cancelled dialog returns an empty name and leaves the field unchanged. Otherwise only the
    // base name is stored, with no folder or last extension: ".../offer.v2.frx" becomes
    // "offer.v2".
    if (!file.isEmpty())
        m_file->setText(QFileInfo(file).completeBaseName());
}

void ReportPropertiesDialog::accept()
{
    if (!m_ok->isEnabled())  // a built-in report cannot be changed
        return;
    ReportRow r;
    r.Nazev = m_name->text().trimmed();
    r.Popis = m_description->text();
    r.Soubor = m_file->text().trimmed();
    // This turns the 0-based combo index back into the 1-based kind.
    r.TypSest = m_kind->currentIndex() + 1;
    // On a failed check the dialog stays open so the entries can be corrected.
    if (!checkReportProperties(m_s.prompter, r))
        return;
    if (m_mode == Mode::Copy) {
        switch (copyReportForm(m_s, m_source.Soubor, r.Soubor, reportExtension(m_module))) {
        case CopyResult::Declined: return;
        // Declined keeps the form open. Failed closes it as rejected, so m_result is never set.
        case CopyResult::Failed: QDialog::reject(); return;
        case CopyResult::Copied: break;
        }
    } else if (!checkFormFileExists(m_s, r.Soubor, reportExtension(m_module))) {
        return;
    }
    // m_result is set only here, so row() returns a default-constructed row unless the dialog was
    // accepted.
    m_result = r;
    QDialog::accept();
}

} // namespace output
