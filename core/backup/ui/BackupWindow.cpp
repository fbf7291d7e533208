/*
 * A backup dialog with two pages, picked by Page: the create page asks for a target folder and
 * whether to include the shared data, and the restore page lists the archives of a folder for
 * restoring or deleting. Both pages share the standard-folder checkbox, the folder edit and the
 * browse button; updateFolder swaps the edit between the session's standard folder and the user's
 * remembered folder. The real work is done by the backup namespace functions. RestoreChoiceDialog
 * picks the parts to write back. runBackupWindow wraps the whole dialog in ExclusiveAccess, so the
 * dialog only runs while the exclusive marker is held and the connections are closed.
 */
#include "core/backup/ui/BackupWindow.h"

#include "core/Prompter.h"
#include "core/Session.h"
#include "core/fs/Paths.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>

// The page is built before the button row, so m_delete (made only by buildRestorePage) already
// exists when the row is laid out.
BackupWindow::BackupWindow(Session &session, Page page, QWidget *parent) : QDialog(parent), m_s(session), m_page(page)
{
    setObjectName(QStringLiteral("TfrmZalohovani"));
    setWindowTitle(QStringLiteral("Zálohování"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(page == Page::Create ? buildCreatePage() : buildRestorePage(), 1);

    m_ok = new QPushButton(page == Page::Create ? QStringLiteral("&Vytvořit zálohu") : QStringLiteral("&Obnovit ze zálohy"), this);
    m_ok->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("Storno"), this);
    cancel->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    // Only the restore page creates m_delete, so the create page has no delete button.
    if (m_delete)
        buttons->addWidget(m_delete);
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    if (page == Page::Create) {
        connect(m_ok, &QPushButton::clicked, this, &BackupWindow::createBackup);
        resize(560, 240);
    } else {
        connect(m_ok, &QPushButton::clicked, this, &BackupWindow::restoreCurrent);
        resize(760, 440);
        // loadList enables or disables m_ok and m_delete, so it must run after both exist and not
        // inside buildRestorePage.
        loadList();
    }
}

QWidget *BackupWindow::buildCreatePage()
{
    auto *page = new QWidget(this);
    // An empty company title falls back to the company name. The same rule is used in
    // RestoreChoiceDialog.
    auto *company = new QLabel(m_s.companyTitle.isEmpty() ? m_s.companyName : m_s.companyTitle, page);
    QFont bold = company->font();
    bold.setBold(true);
    company->setFont(bold);
    m_standard = new QCheckBox(QStringLiteral("zálohu provést do &standardní složky"), page);
    m_standard->setChecked(m_s.userSettings.zalohaStandardni);
    m_shared = new QCheckBox(QStringLiteral("provést také zálohu &společných dat"), page);
    m_shared->setChecked(m_s.userSettings.zalohaSpolecnych);
    m_shared->setToolTip(QStringLiteral("Globální databáze (poznámky, uživatelé, PSČ) a upravené tiskové formuláře"));
    m_folder = new QLineEdit(page);
    m_browse = new QPushButton(QStringLiteral("..."), page);
    m_browse->setAutoDefault(false);
    m_browse->setToolTip(QStringLiteral("Vybrat složku"));
    connect(m_browse, &QPushButton::clicked, this, &BackupWindow::chooseFolder);
    // On the create page a toggle only swaps the folder text; nothing is reloaded.
    connect(m_standard, &QCheckBox::toggled, this, &BackupWindow::updateFolder);

    auto *folderRow = new QHBoxLayout;
    folderRow->addWidget(m_folder, 1);
    folderRow->addWidget(m_browse);
    auto *form = new QFormLayout(page);
    form->addRow(QStringLiteral("Zálohovaná firma:"), company);
    form->addRow(QString(), m_standard);
    auto *folderLabel = new QLabel(QStringLiteral("Složka pro &zálohování:"), page);
    folderLabel->setBuddy(m_folder);
    form->addRow(folderLabel, folderRow);
    form->addRow(QString(), m_shared);
    // Fills the folder edit and sets its enabled state from the checkbox value loaded just above.
    updateFolder();
    return page;
}

QWidget *BackupWindow::buildRestorePage()
{
    auto *page = new QWidget(this);
    m_standard = new QCheckBox(QStringLiteral("záložní soubory načítat ze &standardní složky"), page);
    m_standard->setChecked(m_s.userSettings.zalohaStandardni);
    m_folder = new QLineEdit(page);
    m_browse = new QPushButton(QStringLiteral("..."), page);
    m_browse->setAutoDefault(false);
    m_browse->setToolTip(QStringLiteral("Vybrat složku"));
    connect(m_browse, &QPushButton::clicked, this, &BackupWindow::chooseFolder);
    // On the restore page a toggle changes the folder being listed, so the list is reloaded too.
    connect(m_standard, &QCheckBox::toggled, this, [this] {
        updateFolder();
        loadList();
    });
    // When the standard box is checked the edit is disabled and shows the standard folder, so
    // nothing is remembered. Unchanged text also skips the reload. Otherwise the typed text is
    // remembered as typed, without withSlash, and the list is reloaded.
    connect(m_folder, &QLineEdit::editingFinished, this, [this] {
        if (m_standard->isChecked() || m_folder->text() == m_s.userSettings.zalohySlozka)
            return;
        m_s.userSettings.zalohySlozka = m_folder->text();
        loadList();
    });

    // The four columns match the order of cells built in loadList: file, company, date and time,
    // creator.
    m_grid = new QTableWidget(0, 4, page);
    m_grid->setHorizontalHeaderLabels({QStringLiteral("Soubor"), QStringLiteral("Firma"), QStringLiteral("Datum a čas"),
                                       QStringLiteral("Vytvořil")});
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    m_grid->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    m_grid->horizontalHeader()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    m_grid->horizontalHeader()->setSectionResizeMode(3, QHeaderView::ResizeToContents);
    m_grid->setTabKeyNavigation(false);
    // A double-click acts like OK on the current row.
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, &BackupWindow::restoreCurrent);

    // The parent is the dialog, not the page, because the button sits in the dialog's own button
    // row.
    m_delete = new QPushButton(QStringLiteral("S&mazat zálohu"), this);
    m_delete->setAutoDefault(false);
    connect(m_delete, &QPushButton::clicked, this, &BackupWindow::deleteCurrent);

    auto *folderRow = new QHBoxLayout;
    auto *folderLabel = new QLabel(QStringLiteral("Složka se &zálohami:"), page);
    folderLabel->setBuddy(m_folder);
    folderRow->addWidget(folderLabel);
    folderRow->addWidget(m_folder, 1);
    folderRow->addWidget(m_browse);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_standard);
    layout->addLayout(folderRow);
    auto *listLabel = new QLabel(QStringLiteral("&Záložní soubory (nejnovější nahoře):"), page);
    listLabel->setBuddy(m_grid);
    layout->addWidget(listLabel);
    layout->addWidget(m_grid, 1);
    updateFolder();
    return page;
}

// When the standard box is checked, the folder edit and the browse button are disabled, so the
// standard path can only be shown, never changed.
void BackupWindow::updateFolder()
{
    const bool standard = m_standard->isChecked();
    m_folder->setText(standard ? m_s.backupFolder : m_s.userSettings.zalohySlozka);
    m_folder->setEnabled(!standard);
    m_browse->setEnabled(!standard);
}

void BackupWindow::chooseFolder()
{
    // The folder picker opens at the typed folder, or at the standard folder when the edit is
    // empty.
    const QString start = m_folder->text().isEmpty() ? m_s.backupFolder : m_folder->text();
    const QString chosen = QFileDialog::getExistingDirectory(this, QStringLiteral("Složka pro zálohování"), start);
    if (chosen.isEmpty())
        return;
    m_folder->setText(Paths::withSlash(chosen));
    // On the restore page a chosen folder is remembered at once and listed. The create page
    // remembers its folder only in createBackup.
    if (m_page == Page::Restore) {
        m_s.userSettings.zalohySlozka = m_folder->text();
        loadList();
    }
}

void BackupWindow::createBackup()
{
    // The choices are stored only for an existing folder. backup::createBackup is still called
    // otherwise, and it does its own folder check and reporting.
    const QString folder = m_folder->text().trimmed();
    if (!folder.isEmpty() && QFileInfo(folder).isDir()) {
        // The choices are remembered for the next time (written with the user's settings).
        m_s.userSettings.zalohaStandardni = m_standard->isChecked();
        m_s.userSettings.zalohaSpolecnych = m_shared->isChecked();
        if (!m_standard->isChecked())
            m_s.userSettings.zalohySlozka = Paths::withSlash(folder);
    }
    // The button stays disabled while the backup runs, so it cannot be pressed again during that
    // time.
    m_ok->setEnabled(false);
    const QString path = backup::createBackup(m_s, folder, m_shared->isChecked());
    m_ok->setEnabled(true);
    // An empty path means failure or cancel; the dialog stays open for another try.
    if (!path.isEmpty())
        accept();
}

// Rebuilds the grid from listArchives, so row r always shows m_archives[r]. The newest archive
// comes first and is selected. With no archives, OK and delete are disabled.
void BackupWindow::loadList()
{
    const QString folder = m_folder->text();
    m_archives = backup::listArchives(m_s, folder);
    m_grid->setRowCount(int(m_archives.size()));
    for (int r = 0; r < m_archives.size(); ++r) {
        const backup::ArchiveInfo &a = m_archives[r];
        const QStringList cells{a.soubor, a.agendaName, a.datumCas, a.vytvoril};
        for (int c = 0; c < cells.size(); ++c)
            m_grid->setItem(r, c, new QTableWidgetItem(cells[c]));
    }
    if (!m_archives.isEmpty())
        m_grid->selectRow(0);
    m_ok->setEnabled(!m_archives.isEmpty());
    m_delete->setEnabled(!m_archives.isEmpty());
}

int BackupWindow::currentRow() const
{
    const int r = m_grid->currentRow();
    // Returns -1 when there is no current row, or when a grid row has no matching entry in
    // m_archives, so callers can index m_archives safely.
    return r >= 0 && r < m_archives.size() ? r : -1;
}

void BackupWindow::deleteCurrent()
{
    const int r = currentRow();
    if (r < 0)
        return;
    // Reloads after a deletion so the grid rows and m_archives indices stay aligned.
    if (backup::deleteArchive(m_s, m_archives[r]))
        loadList();
}

void BackupWindow::restoreCurrent()
{
    const int r = currentRow();
    if (r < 0)
        return;
    RestoreChoiceDialog dlg(m_s, m_archives[r], this);
    if (dlg.exec() != QDialog::Accepted)
        return;
    // m_restored is set only on a full restore. runBackupWindow reads it through restored() after
    // exec returns.
    if (backup::restoreArchive(m_s, m_archives[r], dlg.choice())) {
        m_restored = true;
        accept();
    }
}

// ---------------------------------------------------------------------------------------------

RestoreChoiceDialog::RestoreChoiceDialog(Session &session, const backup::ArchiveInfo &info, QWidget *parent)
    : QDialog(parent), m_s(session)
{
    // The dialog shows the active company and the archived one side by side, with a warning that
    // the current data will be lost.
    setObjectName(QStringLiteral("TfrmObnovaZalohy"));
    setWindowTitle(QStringLiteral("Obnova ze záložní kopie"));
    auto *warning = new QLabel(QStringLiteral("Upozornění: aktuální data budou nenávratně ztracena !"), this);
    QFont bold = warning->font();
    bold.setBold(true);
    warning->setFont(bold);
    warning->setStyleSheet(QStringLiteral("color: rgb(192, 0, 0);"));
    auto *active = new QLabel(m_s.companyTitle.isEmpty() ? m_s.companyName : m_s.companyTitle, this);
    active->setFont(bold);
    // An archive with no Name falls back to its AgendaFile.
    auto *archived = new QLabel(info.agendaName.isEmpty() ? info.agendaFile : info.agendaName, this);
    archived->setFont(bold);
    // The date and time are added in parentheses only when the archive has one, e.g. "X.ZBF (…)".
    auto *file = new QLabel(info.soubor + (info.datumCas.isEmpty() ? QString() : QStringLiteral(" (") + info.datumCas + QLatin1Char(')')), this);

    m_company = new QCheckBox(QStringLiteral("obnovit databázi &firmy (přepsat aktivní firmu záložní kopií)"), this);
    m_company->setChecked(true);
    m_global = new QCheckBox(QStringLiteral("obnovit &globální databázi (poznámky na ploše, seznam uživatelů a PSČ, ...)"), this);
    // The global and forms boxes can only be used when the archive's info.ini says those parts are
    // inside.
    m_global->setEnabled(info.global);
    m_forms = new QCheckBox(QStringLiteral("obnovit upravené &tiskové formuláře"), this);
    m_forms->setEnabled(info.frm);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Aktivní firma:"), active);
    form->addRow(QStringLiteral("Firma ze zálohy:"), archived);
    form->addRow(QStringLiteral("Záložní soubor:"), file);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Storno"));
    connect(buttons, &QDialogButtonBox::accepted, this, &RestoreChoiceDialog::confirm);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(warning);
    layout->addLayout(form);
    layout->addSpacing(6);
    layout->addWidget(m_company);
    layout->addWidget(m_global);
    layout->addWidget(m_forms);
    layout->addStretch();
    layout->addWidget(buttons);
}

backup::RestoreChoice RestoreChoiceDialog::choice() const
{
    // A disabled box counts as unchecked whatever its state, so a part missing from the archive is
    // never requested.
    return {m_company->isChecked(), m_global->isEnabled() && m_global->isChecked(),
            m_forms->isEnabled() && m_forms->isChecked()};
}

void RestoreChoiceDialog::confirm()
{
    const backup::RestoreChoice c = choice();
    // Choosing nothing shows a message and keeps the dialog open.
    if (!c.company && !c.global && !c.forms) {
        m_s.prompter.information(QStringLiteral("Musíte vybrat, která data chcete obnovit."));
        return;
    }
    // A second confirmation is required. Declining it also keeps the dialog open, so the choice
    // can be changed.
    if (m_s.prompter.question(
            QStringLiteral("Varování: vybraná stávající data budou nenávratně přepsána -  opravdu chcete pokračovat ?")))
        accept();
}

// ---------------------------------------------------------------------------------------------

bool runBackupWindow(Session &session, BackupWindow::Page page, QWidget *parent)
{
    backup::ExclusiveAccess access(session);
    // A refused begin has already shown its message and reconnected, so the function just returns.
    if (!access.begin(page == BackupWindow::Page::Create ? Permission::VytvoreniZalohy : Permission::ObnoveniZalohy))
        return false;
    BackupWindow window(session, page, parent);
    window.exec();
    // After a successful restore there is no reconnect because the program ends. The return value
    // tells the caller whether that happened.
    access.end(!window.restored());
    return window.restored();
}
