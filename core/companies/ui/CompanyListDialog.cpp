/*
 * Shows the company list of the session's data folder and lets the user open, add, remove or
 * repair companies, or change the data folder. The constructor builds a read-only folder row, a
 * two-column grid backed by m_list and a column of command buttons, then loads the list. fill()
 * rebuilds the grid and the button states after every change to m_list. Buttons that end the
 * dialog store an Action, and for opening the chosen entry, through finish() before accepting.
 * showCompanyList and chooseCompany check the access right, run the dialog modally and turn that
 * Action into their result.
 */
#include "core/companies/ui/CompanyListDialog.h"

#include "core/Session.h"
#include "core/users/Rights.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

CompanyListDialog::CompanyListDialog(Session &session, Mode mode, DataFolderChooser chooseDataFolder, QWidget *parent)
    : QDialog(parent), m_session(session), m_mode(mode), m_chooseDataFolder(std::move(chooseDataFolder))
{
    setWindowTitle(QStringLiteral("Seznam firem"));
    const bool normal = mode == Mode::Normal;

    auto *folder = new QLineEdit(session.dataFolder, this);
    folder->setReadOnly(true);
    auto *folderButton = new QPushButton(QStringLiteral("..."), this);
    folderButton->setFixedWidth(32);
    folderButton->setAutoDefault(false);
    // Enabled only in normal mode and only when a chooser was given; chooseCompany passes an empty
    // one.
    folderButton->setEnabled(normal && m_chooseDataFolder);
    connect(folderButton, &QPushButton::clicked, this, &CompanyListDialog::redirect);
    auto *folderRow = new QHBoxLayout;
    folderRow->addWidget(new QLabel(QStringLiteral("Datová složka:"), this));
    folderRow->addWidget(folder, 1);
    folderRow->addWidget(folderButton);

    m_grid = new QTableWidget(0, 2, this);
    m_grid->setHorizontalHeaderLabels({QStringLiteral("Název firmy"), QStringLiteral("Databáze")});
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, &CompanyListDialog::openCurrent);

    m_open = new QPushButton(normal ? QStringLiteral("Otevřít") : QStringLiteral("OK"), this);
    m_open->setDefault(true);
    auto *add = new QPushButton(QStringLiteral("Přidat novou firmu"), this);
    m_demo = new QPushButton(QStringLiteral("DEMO"), this);
    m_remove = new QPushButton(QStringLiteral("Vyjmout"), this);
    m_repair = new QPushButton(QStringLiteral("Opravit databáze"), this);
    auto *cancel = new QPushButton(QStringLiteral("Storno"), this);
    // Without auto-default these buttons would take Enter while focused, so Enter always goes to
    // m_open.
    for (QPushButton *b : {add, m_demo, m_remove, m_repair, cancel})
        b->setAutoDefault(false);
    connect(m_open, &QPushButton::clicked, this, &CompanyListDialog::openCurrent);
    connect(add, &QPushButton::clicked, this, &CompanyListDialog::addCompany);
    connect(m_demo, &QPushButton::clicked, this, &CompanyListDialog::addDemo);
    connect(m_remove, &QPushButton::clicked, this, &CompanyListDialog::removeCompany);
    connect(m_repair, &QPushButton::clicked, this, &CompanyListDialog::maintenance);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Choosing mode keeps only m_open and cancel visible; fill() hides m_demo there too.
    add->setVisible(normal);
    m_remove->setVisible(normal);
    m_repair->setVisible(normal);

    auto *commands = new QVBoxLayout;
    for (QPushButton *b : {m_open, add, m_demo, m_remove, m_repair})
        commands->addWidget(b);
    commands->addStretch();
    commands->addWidget(cancel);
    auto *body = new QHBoxLayout;
    body->addWidget(m_grid, 1);
    body->addLayout(commands);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(folderRow);
    layout->addLayout(body);
    resize(600, 360);

    m_list = loadCompanyList(session);
    // The session's company name is upper-cased and given the ".MDB" suffix to find its row by
    // file name, so "abc" selects the row whose file is exactly "ABC.MDB".
    fill(session.companyName.toUpper() + QStringLiteral(".MDB"));
}

void CompanyListDialog::fill(const QString &currentFile)
{
    m_grid->setRowCount(int(m_list.size()));
    // With no matching file the first row is preselected; -1 only when the list is empty.
    int current = m_list.isEmpty() ? -1 : 0;
    for (int i = 0; i < m_list.size(); ++i) {
        m_grid->setItem(i, 0, new QTableWidgetItem(m_list[i].nazev));
        m_grid->setItem(i, 1, new QTableWidgetItem(m_list[i].soubor));
        if (m_list[i].soubor == currentFile)
            current = i;
    }
    if (current >= 0)
        m_grid->selectRow(current);
    const bool any = !m_list.isEmpty();
    m_open->setEnabled(any);
    m_remove->setEnabled(any);
    m_repair->setEnabled(any);
    // The demo button is offered once per list: hidden as soon as hasDemo finds a demo entry, and
    // never shown in choosing mode.
    m_demo->setVisible(m_mode == Mode::Normal && !hasDemo(m_list));
}

int CompanyListDialog::currentRow() const
{
    const int row = m_grid->currentRow();
    // The grid's current row may be -1 with no selection, so a row outside m_list is reported as
    // -1.
    return row >= 0 && row < m_list.size() ? row : -1;
}

void CompanyListDialog::finish(Action action)
{
    // The action is stored before accept() so that exec() returns with action() already set.
    m_action = action;
    accept();
}

void CompanyListDialog::openCurrent()
{
    const int row = currentRow();
    if (row < 0)
        return;
    m_chosen = m_list[row];
    finish(Action::Open);
}

void CompanyListDialog::addCompany()
{
    // A new company is opened right away, while a demo entry only joins the list and the dialog
    // stays open.
    if (const std::optional<CompanyEntry> e = addNewCompany(m_session)) {
        m_list << *e;
        fill(e->soubor);
        m_chosen = *e;
        finish(Action::Open);
    }
}

void CompanyListDialog::addDemo()
{
    if (const std::optional<CompanyEntry> e = addDemoCompany(m_session)) {
        m_list << *e;
        fill(e->soubor);
    }
}

void CompanyListDialog::removeCompany()
{
    const int row = currentRow();
    if (row < 0 || !deleteCompany(m_session, m_list[row]))
        return;
    m_list.removeAt(row);
    // Selects the row that took the removed one's place, or the new last row. Removing row 2 of 3
    // gives min(2, 1) = 1. Removing the only row gives -1 and an empty file name, which selects
    // nothing in the now empty list.
    const int next = qMin(row, int(m_list.size()) - 1);
    fill(next >= 0 ? m_list[next].soubor : QString());
}

void CompanyListDialog::redirect()
{
    if (redirectDataFolder(m_session, m_chooseDataFolder))
        finish(Action::Redirected);
}

void CompanyListDialog::maintenance()
{
    if (confirmMaintenance(m_session))
        finish(Action::Maintenance);
}

CompanyListOutcome showCompanyList(Session &session, const DataFolderChooser &chooseDataFolder, QWidget *parent)
{
    if (!checkRight(session, Module::SeznamAgend, Access::Open))
        return CompanyListOutcome::Closed;
    CompanyListDialog dlg(session, CompanyListDialog::Mode::Normal, chooseDataFolder, parent);
    if (dlg.exec() != QDialog::Accepted)
        return CompanyListOutcome::Closed;
    switch (dlg.action()) {
    case CompanyListDialog::Action::Open:
        if (!openCompanyFromList(session, dlg.chosen()))
            return CompanyListOutcome::OpenFailed;
        // The entry's nova flag separates a freshly added company from an existing one.
        return dlg.chosen().nova ? CompanyListOutcome::OpenedNew : CompanyListOutcome::Opened;
    case CompanyListDialog::Action::Redirected: return CompanyListOutcome::Redirected;
    case CompanyListDialog::Action::Maintenance: return CompanyListOutcome::MaintenanceRequested;
    case CompanyListDialog::Action::None: break;
    }
    return CompanyListOutcome::Closed;
}

std::optional<QString> chooseCompany(Session &session, QWidget *parent)
{
    if (!checkRight(session, Module::SeznamAgend, Access::Open))
        return std::nullopt;
    // No folder chooser is passed, so the folder button stays disabled.
    CompanyListDialog dlg(session, CompanyListDialog::Mode::Choosing, {}, parent);
    if (dlg.exec() != QDialog::Accepted || dlg.action() != CompanyListDialog::Action::Open)
        return std::nullopt;
    return dlg.chosen().databaseName();
}
