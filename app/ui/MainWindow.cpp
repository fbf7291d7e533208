/*
 * Builds the home window and links each big button and each "Ostatní" menu entry to a module
 * opener that takes the shared Session. After actions that can change the company, its settings or
 * the data, it refreshes the status bar, the logo and the notes board. m_exiting is set on every
 * way out: closing, a failed or redirected company switch, a maintenance request and a finished
 * restore. closeEvent then accepts without calling exitProgram again. The version and company
 * labels are watched by eventFilter, which turns a double-click on them into the About box or the
 * company list.
 */
#include "app/ui/MainWindow.h"

#include "app/startup/Startup.h"
#include "app/ui/AboutDialog.h"
#include "app/ui/DataFolderDialog.h"
#include "app/ui/Help.h"
#include "addressbook/ui/AddressBookWindows.h"
#include "core/Prompter.h"
#include "core/Session.h"
#include "core/backup/Backup.h"
#include "core/backup/ui/BackupWindow.h"
#include "core/companies/CompanyList.h"
#include "core/companies/ui/CompanyListDialog.h"
#include "core/db/Upgrade.h"
#include "core/notes/ui/NotesBoard.h"
#include "core/settings/Settings.h"
#include "core/settings/ui/SettingsDialog.h"
#include "core/users/Users.h"
#include "core/users/ui/UserListDialog.h"
#include "import/ui/ImportWizard.h"
#include "pricelist/ui/PriceGroupList.h"
#include "pricelist/ui/PriceListBulkCommands.h"
#include "pricelist/ui/PriceLevelList.h"
#include "pricelist/ui/PriceListWindow.h"
#include "offers/ui/OfferListWindow.h"
#include "offers/ui/TemplateList.h"
#include "output/ui/PrintForms.h"
#include "output/ui/XmlExportDialog.h"
#include "transfer/ui/TransferDialog.h"
#include "output/ui/StatisticsOutput.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QStatusBar>
#include <QVBoxLayout>

MainWindow::MainWindow(Session &session, QWidget *parent) : QMainWindow(parent), m_session(session)
{
    setWindowTitle(QStringLiteral("Kvindal"));

    auto *offers = bigButton(QStringLiteral("&Nabídky"), QStringLiteral("Seznam nabídek"));
    auto *prices = bigButton(QStringLiteral("&Ceník"), QStringLiteral("Ceník zboží a služeb"));
    auto *addresses = bigButton(QStringLiteral("&Adresář"), QStringLiteral("Adresář firem a kontaktů"));
    auto *other = bigButton(QStringLiteral("&Ostatní"), QStringLiteral("Další funkce programu"));
    auto *quit = bigButton(QStringLiteral("&Konec"), QStringLiteral("Ukončení programu"));
    // Every module button goes through runOnce, so the button stays disabled while its opener
    // runs. The offer list gets printing, XML export and statistics passed in as hooks.
    connect(offers, &QPushButton::clicked, this, [this, offers] {
        runOnce(offers, [this] {
            OfferListHooks hooks;
            hooks.printList = output::printOffers;
            hooks.printNewOffer = output::printOffer;
            hooks.exportXml = output::exportOffersToXml;
            hooks.statistics = output::openStatistics;
            openOfferList(m_session, this, hooks);
        });
    });
    connect(prices, &QPushButton::clicked, this, [this, prices] { runOnce(prices, [this] { openPriceList(m_session, this); }); });
    connect(addresses, &QPushButton::clicked, this, [this, addresses] { runOnce(addresses, [this] { openAddressBook(m_session, this, output::printAddressList, output::exportAddressesToXml); }); });
    // This button has no click handler: the attached menu pops up when it is pressed.
    other->setMenu(buildOtherMenu());
    // Closing goes through closeEvent, and so through exitProgram.
    connect(quit, &QPushButton::clicked, this, &QWidget::close);

    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {offers, prices, addresses, other})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(quit);

    m_logo = new QLabel(this);
    m_logo->setAlignment(Qt::AlignRight | Qt::AlignBottom);

    // The board prints a note through this callback, which adds the session to the note's title
    // and detail.
    m_board = new NotesBoard(
        m_session,
        [this](const QString &nazev, const QString &detail, QWidget *parent) {
            output::printNote(m_session, nazev, detail, parent);
        },
        this);
    auto *body = new QHBoxLayout;
    // Stretch 1 gives the board all spare width, while the logo keeps its own size in the bottom
    // right corner.
    body->addWidget(m_board, 1);
    body->addWidget(m_logo, 0, Qt::AlignBottom);

    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    layout->addLayout(buttons);
    layout->addSpacing(6);
    layout->addLayout(body, 1);
    setCentralWidget(central);

    m_company = new QLabel(this);
    m_company->setToolTip(QStringLiteral("Název aktuální firmy"));
    m_user = new QLabel(this);
    m_user->setToolTip(QStringLiteral("Přihlášený uživatel"));
    m_version = new QLabel(QStringLiteral("Verze ") + QLatin1String(kProgramVersion), this);
    m_version->setToolTip(QStringLiteral("Verze programu"));
    // Both labels report to this window's eventFilter, where a double-click opens the About box
    // (version) or the company list (company).
    m_version->installEventFilter(this);
    m_company->installEventFilter(this);
    statusBar()->addWidget(m_company, 3);
    statusBar()->addWidget(m_user, 2);
    statusBar()->addPermanentWidget(m_version);

    // F1 is answered for every window by Help::installF1 (pgUvod.htm here).
    auto *purchase = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q), this);
    connect(purchase, &QShortcut::activated, this, &MainWindow::togglePurchasePrices);

    resize(900, 560);
    // Fills the status bar and logo from the session as it stands, then loads the board with the
    // notes id kept in the user's settings.
    refreshStatus();
    m_board->reload(m_session.userSettings.poznamkyId);
}

QPushButton *MainWindow::bigButton(const QString &text, const QString &tip)
{
    auto *b = new QPushButton(text, this);
    b->setToolTip(tip);
    b->setMinimumSize(120, 64);
    QFont f = b->font();
    // Three points above the button's default font, in bold: a 9 pt default becomes 12 pt.
    f.setPointSize(f.pointSize() + 3);
    f.setBold(true);
    b->setFont(f);
    return b;
}

QMenu *MainWindow::buildOtherMenu()
{
    auto *menu = new QMenu(this);
    connect(menu->addAction(QStringLiteral("Nastavení programu")), &QAction::triggered, this, [this] {
        // The status bar is refreshed only when openSettingsDialog returns true.
        if (openSettingsDialog(m_session, this, chooseTemplateCode))
            refreshStatus();
    });
    connect(menu->addAction(QStringLiteral("Seznam uživatelů")), &QAction::triggered, this,
            [this] { showUserList(m_session, this); });
    connect(menu->addAction(QStringLiteral("Statistika nabídek")), &QAction::triggered, this,
            [this] { output::openStatistics(m_session, this); });
    connect(menu->addAction(QStringLiteral("Import dat")), &QAction::triggered, this,
            [this] { openImportWizard(m_session, this); });
    QMenu *transfer = menu->addMenu(QStringLiteral("Přenos adresáře/ceníku na jiný PC"));
    connect(transfer->addAction(QStringLiteral("Exportovat na jiný počítač")), &QAction::triggered, this,
            [this] { openTransferDialog(m_session, transfer::Direction::Export, this); });
    connect(transfer->addAction(QStringLiteral("Importovat z jiného počítače")), &QAction::triggered, this,
            [this] { openTransferDialog(m_session, transfer::Direction::Import, this); });
    QMenu *prices = menu->addMenu(QStringLiteral("Operace s ceníkem"));
    connect(prices->addAction(QStringLiteral("Seznam cenových skupin")), &QAction::triggered, this,
            [this] { openPriceGroupList(m_session, this); });
    connect(prices->addAction(QStringLiteral("Seznam cenových hladin")), &QAction::triggered, this,
            [this] { openPriceLevelList(m_session, this); });
    connect(prices->addAction(QStringLiteral("Přecenění nákupních a prodejních cen")), &QAction::triggered, this,
            [this] { startWholeListRepricing(m_session, this); });
    connect(prices->addAction(QStringLiteral("Hromadné nastavení údajů na položkách")), &QAction::triggered, this,
            [this] { startWholeListBulkChange(m_session, this); });
    QMenu *backup = menu->addMenu(QStringLiteral("Zálohování"));
    // runBackup(true) opens the create page and runBackup(false) the restore page.
    connect(backup->addAction(QStringLiteral("Vytvoření zálohy")), &QAction::triggered, this,
            [this] { runBackup(true); });
    connect(backup->addAction(QStringLiteral("Obnovení dat ze zálohy")), &QAction::triggered, this,
            [this] { runBackup(false); });
    menu->addSeparator();
    connect(menu->addAction(QStringLiteral("O aplikaci...")), &QAction::triggered, this, &MainWindow::showAbout);
    connect(menu->addAction(QStringLiteral("Seznam firem")), &QAction::triggered, this, &MainWindow::showCompanyList);
    return menu;
}

void MainWindow::runOnce(QPushButton *button, const std::function<void()> &open)
{
    // A click while the previous one is still being handled is ignored.
    if (!button->isEnabled())
        return;
    // open() runs synchronously, so the button is enabled again only after open returns.
    button->setEnabled(false);
    open();
    button->setEnabled(true);
}

void MainWindow::showAbout()
{
    AboutDialog dlg(this);
    dlg.exec();
}

void MainWindow::refreshStatus()
{
    // A company title, when set, is shown instead of the company name.
    m_company->setText(m_session.companyTitle.isEmpty() ? m_session.companyName : m_session.companyTitle);
    m_user->setText(m_session.user.jmeno);
    const QPixmap logo = companyLogo(m_session);
    // The logo is scaled to fit 240×120 and keeps its proportions: a 480×120 image becomes 240×60.
    // A null logo clears the label.
    m_logo->setPixmap(logo.isNull() ? QPixmap() : logo.scaled(240, 120, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void MainWindow::showCompanyList()
{
    // The leading :: calls the free function, not this member of the same name. The chooser lambda
    // is what the company list calls when the user changes the data location.
    const CompanyListOutcome outcome = ::showCompanyList(
        m_session,
        [this](const QString &local) -> std::optional<DataLocation> {
            // The server named now is shown; the folder choice starts as the dialog's own.
            const std::shared_ptr<ServerConnection> current = readServerSettings(m_session);
            // When no server is configured (null pointer), an empty ServerConnection is passed, so
            // no server is preselected.
            DataFolderDialog dlg(local, m_session.prompter, this, current ? *current : ServerConnection());
            return dlg.exec() == QDialog::Accepted ? std::optional<DataLocation>(dlg.chosenLocation()) : std::nullopt;
        },
        this);
    switch (outcome) {
    case CompanyListOutcome::Closed:
        return;
    case CompanyListOutcome::OpenedNew:
        // A new company gets its first values and the settings dialog, just as at start-up.
        askNewCompanyData();
        return;
    case CompanyListOutcome::Opened:
        // After a switch to another company, the labels, the logo and the board are reloaded for
        // it.
        refreshStatus();
        m_board->reload(m_session.userSettings.poznamkyId);
        return;
    case CompanyListOutcome::OpenFailed:
    case CompanyListOutcome::Redirected:
        // Ends at once: the connections are gone or Run.ini already points elsewhere.
        m_exiting = true;
        // m_exiting is set before exiting, so a later closeEvent does not call exitProgram on
        // connections that are gone; exit code 1 marks this end.
        QApplication::exit(1);
        return;
    case CompanyListOutcome::MaintenanceRequested:
        // The order is: mark exiting, close the session with exitProgram, start the maintenance
        // tool, then leave with code 0. Setting the flag first keeps closeEvent from calling
        // exitProgram a second time.
        m_exiting = true;
        exitProgram(m_session);
        runMaintenanceTool(m_session);
        QApplication::exit(0);
        return;
    }
}

void MainWindow::runBackup(bool create)
{
    // A false result keeps the program running: the status is refreshed and the board reloads the
    // notes it already shows (currentId), not the id from the settings. A true result leads to the
    // end below.
    if (!runBackupWindow(m_session, create ? BackupWindow::Page::Create : BackupWindow::Page::Restore, this)) {
        refreshStatus();
        m_board->reload(m_board->currentId());
        return;
    }
    // The open connections would point to replaced files: only Run.ini is written, then the end.
    m_session.prompter.information(backup::kRestoreDoneText);
    if (!writeConfiguration(m_session))
        m_session.prompter.error(runIniWriteFailedText(m_session));
    m_exiting = true;
    QApplication::exit(0);
}

void MainWindow::askNewCompanyData()
{
    loadCompanySettings(m_session);  // the new company's first values
    // Refreshed twice: once so the new company shows while the dialog is open, and again to take
    // in what the user entered there.
    refreshStatus();
    openSettingsDialog(m_session, this, chooseTemplateCode);
    refreshStatus();
    m_board->reload(m_session.userSettings.poznamkyId);
}

// Only passes the session to the free function of the same name, so that the Ctrl+Q shortcut can
// be connected to a member.
void MainWindow::togglePurchasePrices()
{
    ::togglePurchasePrices(m_session);
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    // Only double-clicks on the two watched labels are handled and consumed; every other event
    // goes to the base class.
    if (event->type() == QEvent::MouseButtonDblClick) {
        if (watched == m_version) {
            showAbout();
            return true;
        }
        if (watched == m_company) {
            showCompanyList();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    if (m_exiting) {  // a second "Konec" while the exit runs, or an exit already done
        event->accept();
        return;
    }
    // Set before exitProgram runs, so a second close that arrives meanwhile is accepted at once
    // without starting it again.
    m_exiting = true;
    exitProgram(m_session);
    event->accept();
}
