/*
 * Runs the print dialog. It lists the reports of the source module and lets the user print,
 * preview or save to PDF, or, in export modules, write a workbook file; it also keeps the user's
 * report list. The constructor builds the widgets, loads the catalogue and the stored default
 * report, printer and export file through the module's keys, then switches the widgets for export
 * mode. Print, preview and PDF all go through run(): prepareRun writes the run's files,
 * runReportRunner executes them while events are processed, runFailure reports errors, and
 * afterRun marks an offer sent and closes. List edits and new defaults wait in members until
 * done() writes them, and the temporary files gathered in m_written are removed there and in the
 * destructor.
 */
#include "output/ui/PrintDialog.h"

#include "core/Progress.h"
#include "core/Prompter.h"
#include "core/Session.h"
#include "core/settings/Settings.h"
#include "output/DefaultProgram.h"
#include "output/ui/ReportPropertiesDialog.h"
#include "output/MailSecrets.h"
#include "output/SmtpClient.h"
#include "output/ui/MailSettingsDialog.h"
#include "output/ui/SendMailDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPrinterInfo>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace output {

namespace {

// Range 1 to 9999, used for the first page, the last page and the number of copies.
QSpinBox *pageSpin(int value, QWidget *parent)
{
    auto *spin = new QSpinBox(parent);
    spin->setRange(1, 9999);
    spin->setValue(value);
    return spin;
}

// Auto-default is off so Enter still reaches the dialog's default button instead of a tool button.
QPushButton *toolButton(const QString &text, const QString &hint, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setToolTip(hint);
    b->setAutoDefault(false);
    return b;
}

} // namespace

// m_openFile reports success only when the desktop actually opened the file; both workbook export
// and template editing go through it.
PrintDialog::PrintDialog(Session &s, const PrintSource &source, std::optional<int> onlyKind, QWidget *parent)
    : QDialog(parent), m_s(s), m_source(source), m_keys(moduleKeys(source.module)),
      m_exportMode(isExportModule(source.module)),
      m_openFile([](const QString &path) { return openWithDefaultProgram(path) == OpenResult::Opened; })
{
    // The wait message stays up for the whole constructor, which loads the catalogue and stored
    // values.
    ProgressScope wait(s.progress, QStringLiteral("Příprava tiskového procesu...\n[čekejte prosím]"));
    setObjectName(QStringLiteral("TfrmTisk"));
    setWindowTitle(QStringLiteral("Tisk"));

    m_list = new QTreeWidget(this);
    m_list->setRootIsDecorated(false);
    m_list->setHeaderLabels({QStringLiteral("Název sestavy"), QStringLiteral("Popis")});
    m_list->header()->resizeSection(0, 260);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_list, &QTreeWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        QMenu menu(this);
        menu.addAction(QStringLiteral("Nastavit sestavu jako výchozí pro tento tisk"), this, &PrintDialog::setDefaultReport);
        menu.exec(m_list->viewport()->mapToGlobal(pos));
    });
    connect(m_list, &QTreeWidget::currentItemChanged, this, &PrintDialog::updateButtons);

    // Printer, its default and the report's default.
    auto *printerBox = new QGroupBox(QStringLiteral("Tiskárna"), this);
    m_printerBox = printerBox;
    m_printer = new QComboBox(printerBox);
    // The names are read once. A stored default printer is a position in this list, not a name, so
    // a later change in the system's printers can shift which printer that position means.
    const QStringList printers = QPrinterInfo::availablePrinterNames();
    m_printer->addItems(printers);
    auto *defaults = new QToolButton(printerBox);
    defaults->setText(QStringLiteral("Výchozí"));
    defaults->setPopupMode(QToolButton::InstantPopup);
    auto *defaultsMenu = new QMenu(defaults);
    // The action is kept so export mode can disable it; the report action below stays usable
    // there.
    m_defaultPrinterAction =
        defaultsMenu->addAction(QStringLiteral(">> tiskárnu jako výchozí pro tento tisk"), this, &PrintDialog::setDefaultPrinter);
    defaultsMenu->addAction(QStringLiteral(">> sestavu jako výchozí pro tento tisk"), this, &PrintDialog::setDefaultReport);
    defaults->setMenu(defaultsMenu);
    auto *printerRow = new QHBoxLayout(printerBox);
    printerRow->addWidget(m_printer, 1);
    printerRow->addWidget(defaults);

    auto *rangeBox = new QGroupBox(QStringLiteral("Rozsah tisku"), this);
    m_rangeBox = rangeBox;
    m_from = pageSpin(1, rangeBox);
    m_to = pageSpin(9999, rangeBox);
    m_copies = pageSpin(1, rangeBox);
    auto *rangeRow = new QHBoxLayout(rangeBox);
    rangeRow->addWidget(new QLabel(QStringLiteral("od stránky"), rangeBox));
    rangeRow->addWidget(m_from);
    rangeRow->addWidget(new QLabel(QStringLiteral("do stránky"), rangeBox));
    rangeRow->addWidget(m_to);
    rangeRow->addSpacing(12);
    rangeRow->addWidget(new QLabel(QStringLiteral("počet kopií"), rangeBox));
    rangeRow->addWidget(m_copies);

    // Extra functions: the maintenance of the report list.
    m_extra = new QGroupBox(QStringLiteral("Přídavné funkce"), this);
    m_maintain = new QCheckBox(QStringLiteral("upravit tisk. sestavu"), m_extra);
    m_maintenance = new QWidget(m_extra);
    auto *maintenanceRow = new QHBoxLayout(m_maintenance);
    maintenanceRow->setContentsMargins(0, 0, 0, 0);
    // The labels and the handlers below are paired by position, and the loop runs over all five,
    // so both arrays must keep the same order and length.
    const std::pair<const char *, const char *> tools[] = {
        {"Upravit", "Upravit tiskovou sestavu v editoru formulářů"},
        {"Vyjmout", "Vyjmout tiskovou sestavu"},
        {"Kopie", "Vytvořit kopii tiskové sestavy"},
        {"Přidat", "Přidat novou sestavu z disku"},
        {"Vlastnosti", "Vlastnosti tiskové sestavy"},
    };
    void (PrintDialog::*const handlers[])() = {&PrintDialog::editReport, &PrintDialog::deleteReport, &PrintDialog::copyReport,
                                          &PrintDialog::addReport, &PrintDialog::reportProperties};
    for (int i = 0; i < 5; ++i) {
        QPushButton *b = toolButton(QString::fromUtf8(tools[i].first), QString::fromUtf8(tools[i].second), m_maintenance);
        connect(b, &QPushButton::clicked, this, handlers[i]);
        maintenanceRow->addWidget(b);
    }
    maintenanceRow->addStretch();
    // The maintenance buttons appear only while the box is checked. A checked box also keeps the
    // dialog open after a run (see afterRun).
    m_maintenance->setVisible(false);
    connect(m_maintain, &QCheckBox::toggled, m_maintenance, &QWidget::setVisible);
    // Export mode: the workbook to write.
    m_exportRow = new QWidget(m_extra);
    auto *exportRow = new QHBoxLayout(m_exportRow);
    exportRow->setContentsMargins(0, 0, 0, 0);
    m_exportFile = new QLineEdit(m_exportRow);
    m_exportFile->setMaxLength(255);
    auto *exportLabel = new QLabel(QStringLiteral("&Soubor:"), m_exportRow);
    exportLabel->setBuddy(m_exportFile);
    auto *browse = toolButton(QStringLiteral("..."), QStringLiteral("Vybrat soubor, do kterého se má ceník exportovat"), m_exportRow);
    browse->setMaximumWidth(36);
    connect(browse, &QPushButton::clicked, this, &PrintDialog::chooseExportFile);
    exportRow->addWidget(exportLabel);
    exportRow->addWidget(m_exportFile, 1);
    exportRow->addWidget(browse);

    auto *extraLayout = new QVBoxLayout(m_extra);
    extraLayout->addWidget(m_exportRow);
    extraLayout->addWidget(m_maintain);
    extraLayout->addWidget(m_maintenance);

    m_buttonBar = new QWidget(this);
    auto *bar = new QHBoxLayout(m_buttonBar);
    bar->setContentsMargins(0, 0, 0, 0);
    m_print = new QPushButton(QStringLiteral("&Tisk"), m_buttonBar);
    m_print->setDefault(true);
    auto *previewButton = new QPushButton(QStringLiteral("&Náhled"), m_buttonBar);
    auto *pdfButton = m_pdf = new QPushButton(QStringLiteral("Do &PDF"), m_buttonBar);
    pdfButton->setToolTip(QStringLiteral("Uložit sestavu do souboru PDF"));
    m_export = new QPushButton(QStringLiteral("&Export"), m_buttonBar);
    auto *closeButton = new QPushButton(QStringLiteral("Zavřít"), m_buttonBar);
    // Only the Print button stays auto-default, so Enter prints; in export mode the constructor
    // makes Export the default instead.
    for (QPushButton *b : {previewButton, pdfButton, closeButton, m_export})
        b->setAutoDefault(false);
    connect(m_print, &QPushButton::clicked, this, &PrintDialog::print);
    connect(m_export, &QPushButton::clicked, this, &PrintDialog::exportWorkbookFile);
    connect(previewButton, &QPushButton::clicked, this, &PrintDialog::preview);
    // A lambda is needed because exportPdf takes a file argument; the empty default makes it ask
    // for a file.
    connect(pdfButton, &QPushButton::clicked, this, [this] { exportPdf(); });
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);
    bar->addStretch();
    bar->addWidget(m_print);
    bar->addWidget(m_export);
    bar->addWidget(previewButton);
    bar->addWidget(pdfButton);
    bar->addWidget(closeButton);

    // The e-mail line; its link is reached with Tab and followed with Enter.
    m_mailLine = new QLabel(QStringLiteral("Chcete-li poslat nabídku e-mailem, klepněte <a href=\"mail\">zde</a>"), this);
    m_mailLine->setObjectName(QStringLiteral("mailLine"));
    m_mailLine->setTextFormat(Qt::RichText);
    m_mailLine->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    m_mailLine->setFocusPolicy(Qt::StrongFocus);
    connect(m_mailLine, &QLabel::linkActivated, this, [this] { sendByMail(); });

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Tiskové sestavy:"), this));
    layout->addWidget(m_list, 1);
    layout->addWidget(m_mailLine);
    auto *middle = new QHBoxLayout;
    middle->addWidget(printerBox, 1);
    middle->addWidget(rangeBox);
    layout->addLayout(middle);
    layout->addWidget(m_extra);
    layout->addWidget(m_buttonBar);
    resize(720, 480);

    // The list, the default report and the default printer.
    m_reports = reportCatalogue(s, source.module, onlyKind);
    // When several rows share the stored file name, the last one wins. With no stored default, or
    // no match, the first row is selected.
    const QString defaultReport = m_keys.report ? loadUserValue(s, UserStore::Company, m_keys.report) : QString();
    int select = 0;
    for (int i = 0; i < m_reports.size(); ++i)
        if (!defaultReport.isEmpty() && m_reports[i].Soubor == defaultReport)
            select = i;
    fillList(select);
    const QString storedPrinter = m_keys.printer ? loadUserValue(s, UserStore::Company, m_keys.printer) : QString();
    // A stored value that is not a number gives -1. For example, with three printers a stored "2"
    // selects the third, and a stored "5" selects none. With nothing stored, the system default
    // printer is chosen, or none if it is not in the list.
    const int stored = SettingsValue::toInt(storedPrinter, -1);
    if (storedPrinter.isEmpty())
        m_printer->setCurrentIndex(int(printers.indexOf(QPrinterInfo::defaultPrinterName())));
    else  // a position outside the list leaves no printer chosen
        m_printer->setCurrentIndex(stored < printers.size() ? stored : -1);

    // Export mode: no printer, range or copies; "Export" and the export file instead of "Tisk".
    m_printer->setEnabled(!m_exportMode);
    m_defaultPrinterAction->setEnabled(!m_exportMode);
    m_rangeBox->setEnabled(!m_exportMode);
    m_print->setVisible(!m_exportMode);
    m_pdf->setVisible(!m_exportMode);
    m_export->setVisible(m_exportMode);
    m_exportRow->setVisible(m_exportMode);
    m_extra->setTitle(m_exportMode ? QStringLiteral("Exportovat do souboru") : QStringLiteral("Přídavné funkce"));
    // Export becomes the default button, and the remembered export file is filled in.
    if (m_exportMode) {
        m_export->setDefault(true);
        m_print->setDefault(false);
        if (m_keys.exportFile)
            m_exportFile->setText(loadUserValue(s, UserStore::Company, m_keys.exportFile));
    }
}

// Covers a dialog destroyed without done(). done() clears the list, so files are not removed
// twice.
PrintDialog::~PrintDialog()
{
    for (const QString &f : std::as_const(m_written))
        QFile::remove(f);
}

// Rebuilds the list from m_reports and shows user reports in italics. The selection is clamped:
// after the last of four rows is removed at 3, row 2 is selected.
void PrintDialog::fillList(int select)
{
    m_list->clear();
    for (const ReportRow &r : std::as_const(m_reports)) {
        auto *item = new QTreeWidgetItem(m_list, {r.Nazev, r.Popis});
        if (!r.Original) {
            QFont font = item->font(0);
            font.setItalic(true);
            item->setFont(0, font);
        }
    }
    if (!m_reports.isEmpty())
        m_list->setCurrentItem(m_list->topLevelItem(std::clamp(select, 0, int(m_reports.size()) - 1)));
    updateButtons();
}

int PrintDialog::currentReport() const
{
    QTreeWidgetItem *item = m_list->currentItem();
    return item ? m_list->indexOfTopLevelItem(item) : -1;
}

// The e-mail line shows only for an offer report in the offers module.
void PrintDialog::updateButtons()
{
    m_print->setEnabled(currentReport() >= 0);
    m_export->setEnabled(currentReport() >= 0);
    const int i = currentReport();
    m_mailLine->setVisible(m_source.module == ModuleNabidky && i >= 0 && m_reports[i].TypSest == KindNabidka);
}

void PrintDialog::sendByMail()
{
    const int i = currentReport();
    // The same condition as updateButtons is checked again, so a call with no matching report does
    // nothing.
    if (m_source.module != ModuleNabidky || i < 0 || m_reports[i].TypSest != KindNabidka)
        return;
    const auto whileWaiting = [] { QCoreApplication::processEvents(); };
    XdgEmailHandOff desktop(whileWaiting);
    // The user's settings choose at the moment of sending: the mail program or SMTP.
    ChosenHandOff chosen(m_s, desktop, programSecrets(), [this](const QString &prompt) { return askSmtpPassword(this, prompt); },
                         whileWaiting);
    // A handler set in m_mailHandOff overrides the one chosen from the user's settings; m_askMail
    // likewise replaces the address dialog.
    MailHandOff &handOff = m_mailHandOff ? *m_mailHandOff : chosen;
    const auto ask = [this](const QString &address) -> std::optional<MailDetails> {
        if (m_askMail)
            return m_askMail(address);
        SendMailDialog dialog(m_s.prompter, address, this, &m_s);
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        return MailDetails{dialog.address(), dialog.withDocuments()};
    };
    setBusy(true);
    const MailOutcome outcome = sendOfferByMail(m_s, m_source, m_reports[i], handOff, ask, whileWaiting);
    setBusy(false);
    // The flag only ever turns on, so one successful send keeps the offer marked for the rest of
    // the dialog.
    if (outcome.markedSent)
        m_markedSent = true;
}

RunSettings PrintDialog::settings() const
{
    RunSettings r;
    // With no printer chosen, the name is empty.
    r.printerName = m_printer->currentIndex() >= 0 ? m_printer->currentText() : QString();
    r.pageFrom = m_from->value();
    r.pageTo = m_to->value();
    r.copies = m_copies->value();
    return r;
}

void PrintDialog::setBusy(bool busy)
{
    for (QWidget *w : {static_cast<QWidget *>(m_list), m_printerBox, static_cast<QWidget *>(m_extra), m_buttonBar})
        w->setEnabled(!busy);
    // The range box returns enabled only outside export mode, matching the constructor.
    m_rangeBox->setEnabled(!busy && !m_exportMode);
}

// Returns false when no report is selected, the files cannot be prepared, or the run failed. A run
// that could not start still goes to afterRun, but with nothing marked sent.
bool PrintDialog::run(Operation op, const RunSettings &runSettings)
{
    const int i = currentReport();
    if (i < 0)
        return false;
    const std::optional<RunFiles> files = prepareRun(m_s, m_source, m_reports[i], op, runSettings, m_written);
    if (!files)
        return false;
    setBusy(true);
    RunnerResult result;
    const bool started = runReportRunner(m_s, *files, [] { QCoreApplication::processEvents(); }, nullptr, &result);
    setBusy(false);
    if (started) {
        // A run that failed says why and leaves the form open for another try.
        const QString failure = runFailure(m_s, result, op, runSettings.exportFile);
        if (!failure.isEmpty()) {
            m_s.prompter.error(failure);
            return false;
        }
    }
    afterRun(started);
    return true;
}

// The current report is read again here; run has already checked that one is selected. The offer
// is marked sent only after a finished run of an offer report.
void PrintDialog::afterRun(bool done)
{
    const ReportRow &r = m_reports[currentReport()];
    if (done && m_source.module == ModuleNabidky && r.TypSest == KindNabidka && offerToMarkSent(m_s, m_source.offerId))
        m_markedSent = true;
    if (!m_maintain->isChecked())
        accept();
}

void PrintDialog::print()
{
    // The button is hidden in export mode; the guard also covers direct calls.
    if (m_exportMode)
        return;
    run(Operation::Print, settings());
}

void PrintDialog::preview()
{
    if (m_exportMode) {
        m_s.prompter.information(kPreviewOnlyWhenPrinting);
        return;
    }
    run(Operation::Preview, settings());
}

void PrintDialog::exportWorkbookFile()
{
    const int i = currentReport();
    // The data set is built for the report's kind. The file name is passed as typed, and
    // exportToWorkbook opens the result through m_openFile.
    if (!m_exportMode || i < 0)
        return;
    std::optional<DotNetDataSet> data = reportDataSet(m_s, m_source, m_reports[i].TypSest);
    if (!data)
        return;
    setBusy(true);
    exportToWorkbook(m_s, m_reports[i], *data, m_exportFile->text(), m_openFile);
    setBusy(false);
}

void PrintDialog::chooseExportFile()
{
    const QString current = m_exportFile->text().trimmed();
    // The file dialog starts in the folder of the current path, or in the home folder when the
    // field is empty.
    const QString folder = current.isEmpty() ? QDir::homePath() : QFileInfo(current).absolutePath();
    QFileDialog dialog(this, QStringLiteral("Uložit do souboru"), folder,
                       QStringLiteral("Soubory MS Excel (*.xlsx);;Všechny soubory (*)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("xlsx"));
    // The program asks itself before an existing file is replaced, when the export runs.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (!current.isEmpty())
        dialog.selectFile(QFileInfo(current).fileName());
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        m_exportFile->setText(dialog.selectedFiles().constFirst());
}

void PrintDialog::exportPdf(const QString &file)
{
    const int i = currentReport();
    if (i < 0)
        return;
    RunSettings r = settings();
    r.exportFile = file;
    // With no file given, the user picks one, starting from a suggested name in the home folder.
    // Cancel ends the call, and a name without a suffix gets ".pdf", so "nabidka" becomes
    // "nabidka.pdf".
    if (r.exportFile.isEmpty()) {
        r.exportFile = QFileDialog::getSaveFileName(this, QStringLiteral("Uložit do souboru"),
                                                    QDir::home().filePath(suggestedPdfName(m_s, m_source, m_reports[i])),
                                                    QStringLiteral("Soubory PDF (*.pdf);;Všechny soubory (*)"));
        if (r.exportFile.isEmpty())
            return;
        if (QFileInfo(r.exportFile).suffix().isEmpty())
            r.exportFile += QStringLiteral(".pdf");
    }
    // Any existing file at that path is deleted before the run, even if the run then fails.
    QFile::remove(r.exportFile);
    run(Operation::PdfExport, r);
}

void PrintDialog::editReport()
{
    const int i = currentReport();
    if (i < 0)
        return;
    // Reports that ship with the program can be edited only in builder mode; otherwise the user is
    // told to make a copy.
    if (m_reports[i].Original && !m_s.builderMode) {
        m_s.prompter.information(QStringLiteral(
            "Tato sestava je součástí programu a nelze ji editovat přímo - můžete však vytvořit kopii sestavy (tlačítkem "
            "\"Vytvořit kopii tiskové sestavy\") a tu potom libovolně upravovat."));
        return;
    }
    // In export mode, the workbook template is opened in the desktop's default program instead of
    // the report runner.
    if (m_exportMode) {
        // A workbook template is edited in the desktop's spreadsheet program.
        const QString path = formPath(m_s, m_reports[i].Soubor, reportExtension(m_source.module));
        if (path.isEmpty() || !QFileInfo(path).isFile()) {
            // When the path could not be resolved, the message shows the print folder, the file
            // name and the module's extension joined together; shipped reports add a hint to
            // reinstall.
            QString text = QStringLiteral("Převodní šablona - soubor \"")
                           + (path.isEmpty() ? m_s.printFolder + m_reports[i].Soubor + reportExtension(m_source.module) : path)
                           + QStringLiteral("\" neexistuje.");
            if (m_reports[i].Original)
                text += QStringLiteral("\n\nProveďte reinstalaci programu.");
            m_s.prompter.warning(text);
        } else if (!m_openFile || !m_openFile(path)) {
            m_s.prompter.warning(noSpreadsheetProgramText());
        }
        return;
    }
    // Editing goes through the report runner, but unlike run() it never calls afterRun, so the
    // dialog stays open.
    const std::optional<RunFiles> files = prepareRun(m_s, m_source, m_reports[i], Operation::Edit, settings(), m_written);
    if (!files)
        return;
    setBusy(true);
    RunnerResult result;
    const bool started = runReportRunner(m_s, *files, [] { QCoreApplication::processEvents(); }, nullptr, &result);
    setBusy(false);
    if (const QString failure = started ? runFailure(m_s, result, Operation::Edit) : QString(); !failure.isEmpty())
        m_s.prompter.error(failure);
}

void PrintDialog::deleteReport()
{
    const int i = currentReport();
    if (i < 0)
        return;
    if (m_reports[i].Original) {
        m_s.prompter.information(QStringLiteral("Tato sestava je součástí programu a nelze ji smazat."));
        return;
    }
    if (!m_s.prompter.question(QStringLiteral("Opravdu chcete vyjmout tiskovou sestavu ?")))
        return;
    // The removal lives in memory until done() saves the list. fillList(i) then selects the row
    // that moved up into place, or the new last row.
    m_reports.removeAt(i);
    m_changed = true;
    fillList(i);
}

void PrintDialog::copyReport()
{
    const int i = currentReport();
    if (i < 0)
        return;
    ReportPropertiesDialog dialog(m_s, m_source.module, ReportPropertiesDialog::Mode::Copy, m_reports[i], this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The copy goes to the end of the list and is selected, so the optional edit that follows
    // opens the copy, not the original.
    m_reports.append(dialog.row());
    m_changed = true;
    fillList(int(m_reports.size()) - 1);
    if (m_s.prompter.question(QStringLiteral("Chcete zkopírovanou sestavu upravit pomocí editoru formulářů ?")))
        editReport();
}

void PrintDialog::addReport()
{
    ReportPropertiesDialog dialog(m_s, m_source.module, ReportPropertiesDialog::Mode::Add, ReportRow{}, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    m_reports.append(dialog.row());
    m_changed = true;
    fillList(int(m_reports.size()) - 1);
}

void PrintDialog::reportProperties()
{
    const int i = currentReport();
    if (i < 0)
        return;
    ReportPropertiesDialog dialog(m_s, m_source.module, ReportPropertiesDialog::Mode::Edit, m_reports[i], this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The row is replaced in place and saved with the list in done().
    m_reports[i] = dialog.row();
    m_changed = true;
    fillList(i);
}

void PrintDialog::setDefaultPrinter()
{
    if (m_printer->currentIndex() < 0)
        return;
    // A position in the printer list is kept, not a name; it is saved only in done().
    m_newDefaultPrinter = m_printer->currentIndex();
    m_s.prompter.information(QStringLiteral("Tiskárna ") + m_printer->currentText()
                             + QStringLiteral(" byla nastavena jako výchozí pro tuto tiskovou funkci."));
}

void PrintDialog::setDefaultReport()
{
    const int i = currentReport();
    if (i < 0)
        return;
    m_newDefaultReport = m_reports[i].Soubor;
    m_s.prompter.information(QStringLiteral("Sestava \"") + m_reports[i].Nazev + QStringLiteral("\" byla nastavena jako výchozí."));
}

// Runs on both accept and reject, Close included, so list changes and new defaults are saved
// either way. When saving the list fails, m_changed stays set. The written files are removed and
// the list cleared, so the destructor has nothing left to remove.
void PrintDialog::done(int result)
{
    if (m_changed && saveUserReports(m_s, m_source.module, m_reports))
        m_changed = false;
    if (m_newDefaultReport && m_keys.report)
        saveUserValue(m_s, UserStore::Company, m_keys.report, *m_newDefaultReport);
    if (m_newDefaultPrinter && m_keys.printer)
        saveUserValue(m_s, UserStore::Company, m_keys.printer, QString::number(*m_newDefaultPrinter));
    if (m_exportMode && m_keys.exportFile)
        saveUserValue(m_s, UserStore::Company, m_keys.exportFile, m_exportFile->text().trimmed());
    m_newDefaultReport.reset();
    m_newDefaultPrinter.reset();
    for (const QString &f : std::as_const(m_written))
        QFile::remove(f);
    m_written.clear();
    QDialog::done(result);
}

} // namespace output
