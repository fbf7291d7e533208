/*
 * Asks where the data folder lives: either the fixed local folder passed in, or an existing
 * network folder that is typed in or browsed for, optionally with PostgreSQL server settings. The
 * constructor fills the server fields from the given connection, and updateState enables the
 * network path only while that choice is checked. accept keeps the dialog open while the network
 * folder is missing or the database name is empty. After acceptance, chosenLocation returns the
 * folder, and the server settings only when the server group is checked.
 */
#include "app/ui/DataFolderDialog.h"

#include "app/ui/Help.h"
#include "core/Prompter.h"
#include "core/fs/Paths.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// libpq's sslmode values, each with what it means for the user; empty is libpq's default.
const QList<QPair<QString, QString>> &sslModes()
{
    // A function-local static built on the first call and shared by every dialog; each pair is
    // value then label, so the constructor shows second and stores first as item data.
    static const QList<QPair<QString, QString>> modes = {
        {QString(), QStringLiteral("výchozí (šifrovat, umí-li to server)")},
        {QStringLiteral("disable"), QStringLiteral("nešifrovat")},
        {QStringLiteral("allow"), QStringLiteral("šifrovat, vyžaduje-li to server")},
        {QStringLiteral("require"), QStringLiteral("vždy šifrovat")},
        {QStringLiteral("verify-ca"), QStringLiteral("vždy šifrovat a ověřit certifikát serveru")},
        {QStringLiteral("verify-full"), QStringLiteral("vždy šifrovat, ověřit certifikát i název serveru")},
    };
    return modes;
}

} // namespace

DataFolderDialog::DataFolderDialog(const QString &localFolder, Prompter &prompter, QWidget *parent,
                                   const ServerConnection &server)
    : QDialog(parent), m_localFolder(localFolder), m_prompter(prompter)
{
    setWindowTitle(QStringLiteral("Umístění datové složky"));
    auto *intro = new QLabel(QStringLiteral(
        "Datová složka je místo, kde jsou uloženy databáze programu (ceník, adresář, nabídky a další údaje).\n"
        "Pokud program používáte v síti, musí každá další stanice ukazovat na sdílenou datovou složku."), this);
    intro->setWordWrap(true);

    m_local = new QRadioButton(QStringLiteral("lokální umístění"), this);
    auto *localNote = new QLabel(QStringLiteral("Datová složka bude umístěna na tomto počítači:"), this);
    // Read-only: the local choice always yields the caller's folder, never typed text.
    m_localPath = new QLineEdit(localFolder, this);
    m_localPath->setReadOnly(true);
    m_localPath->setObjectName(QStringLiteral("localPath"));

    m_network = new QRadioButton(QStringLiteral("síťové umístění *"), this);
    auto *networkNote = new QLabel(QStringLiteral("Datová složka je umístěna na jiném počítači v síti:"), this);
    m_networkPath = new QLineEdit(this);
    m_networkPath->setObjectName(QStringLiteral("networkPath"));
    m_browse = new QPushButton(QStringLiteral("..."), this);
    m_browse->setFixedWidth(32);
    auto *remark = new QLabel(QStringLiteral(
        "* Síťová složka musí mít nastavena práva pro čtení i zápis a musí být připojena jako síťová jednotka "
        "(přípojný bod); cesty UNC (\\\\server\\složka) nepoužívejte."), this);
    remark->setWordWrap(true);

    auto *grid = new QGridLayout;
    grid->addWidget(m_local, 0, 0, 1, 2);
    grid->addWidget(localNote, 1, 0, 1, 2);
    grid->addWidget(m_localPath, 2, 0, 1, 2);
    grid->addWidget(m_network, 3, 0, 1, 2);
    grid->addWidget(networkNote, 4, 0, 1, 2);
    grid->addWidget(m_networkPath, 5, 0);
    grid->addWidget(m_browse, 5, 1);

    // The databases on a server; the data folder above keeps the files.
    m_server = new QGroupBox(QStringLiteral("databáze na databázovém serveru Post&greSQL"), this);
    m_server->setCheckable(true);
    m_host = new QLineEdit(server.host, m_server);
    m_host->setPlaceholderText(QStringLiteral("tento počítač"));
    m_port = new QSpinBox(m_server);
    // This is the TCP port range; QSpinBox clamps a stored port outside it to the nearest bound in
    // setValue.
    m_port->setRange(1, 65535);
    m_port->setValue(server.port);
    m_database = new QLineEdit(server.database, m_server);
    m_database->setObjectName(QStringLiteral("serverDatabase"));
    m_user = new QLineEdit(server.user, m_server);
    m_user->setPlaceholderText(QStringLiteral("přihlašovací jméno v systému"));
    m_sslMode = new QComboBox(m_server);
    for (const auto &mode : sslModes())
        m_sslMode->addItem(mode.second, mode.first);
    if (m_sslMode->findData(server.sslMode) < 0)  // a value written by hand, e.g. "prefer"
        m_sslMode->addItem(server.sslMode, server.sslMode);
    // After the possible addition, findData always finds the value, so the current item matches
    // server.sslMode; a hand-written "prefer" becomes the last item, with the raw value as its
    // text.
    m_sslMode->setCurrentIndex(m_sslMode->findData(server.sslMode));
    auto *serverNote = new QLabel(QStringLiteral(
        "Pro kancelář s více stanicemi: databáze budou na serveru, datová složka zůstane pro dokumenty, formuláře, "
        "poznámky a zálohy. Heslo se neukládá; program je převezme ze souboru ~/.pgpass, jinak se na ně zeptá."), m_server);
    serverNote->setWordWrap(true);
    auto *hostRow = new QHBoxLayout;
    hostRow->addWidget(m_host, 1);
    auto *portLabel = new QLabel(QStringLiteral("&Port:"), m_server);
    portLabel->setBuddy(m_port);
    hostRow->addWidget(portLabel);
    hostRow->addWidget(m_port);
    auto *form = new QFormLayout(m_server);
    form->addRow(serverNote);
    auto *hostLabel = new QLabel(QStringLiteral("&Server:"), m_server);
    hostLabel->setBuddy(m_host);
    form->addRow(hostLabel, hostRow);
    form->addRow(QStringLiteral("&Databáze:"), m_database);
    form->addRow(QStringLiteral("&Uživatel:"), m_user);
    form->addRow(QStringLiteral("Ši&frování:"), m_sslMode);
    // The group starts checked only for set settings; unchecked, chosenLocation drops whatever the
    // server fields hold.
    m_server->setChecked(server.isSet());

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Storno"));
    buttons->button(QDialogButtonBox::Help)->setText(QStringLiteral("Nápověda"));
    connect(buttons, &QDialogButtonBox::accepted, this, &DataFolderDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The same help page as F1 in keyPressEvent.
    connect(buttons, &QDialogButtonBox::helpRequested, this, [] { Help::show(QStringLiteral("pgSitovyProvoz.htm")); });

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addLayout(grid);
    layout->addWidget(remark);
    layout->addWidget(m_server);
    layout->addWidget(buttons);

    // Both radio buttons share this parent and are auto-exclusive, so checking one unchecks the
    // other and m_local's toggled signal alone reports every change.
    m_local->setChecked(true);
    connect(m_local, &QRadioButton::toggled, this, &DataFolderDialog::updateState);
    connect(m_browse, &QPushButton::clicked, this, [this] {
        const QString dir = QFileDialog::getExistingDirectory(this, QStringLiteral("Datová složka"), m_networkPath->text());
        if (!dir.isEmpty())
            m_networkPath->setText(dir);
    });
    // Called directly because setChecked ran before the connection existed; otherwise the network
    // widgets would start enabled.
    updateState();
    // The width is fixed at 520 and the height follows the layout's hint.
    resize(520, sizeHint().height());
}

void DataFolderDialog::updateState()
{
    const bool network = m_network->isChecked();
    m_networkPath->setEnabled(network);
    m_browse->setEnabled(network);
}

QString DataFolderDialog::chosenFolder() const
{
    // The network path is trimmed and passed through Paths::withSlash; the local folder is
    // returned exactly as given.
    return m_local->isChecked() ? m_localFolder : Paths::withSlash(m_networkPath->text().trimmed());
}

DataLocation DataFolderDialog::chosenLocation() const
{
    // The server part starts default-constructed, and readConfiguration writes a server to Run.ini
    // only when it reports isSet.
    DataLocation location{chosenFolder(), {}};
    if (m_server->isChecked()) {
        location.server.host = m_host->text().trimmed();
        location.server.port = m_port->value();
        location.server.database = m_database->text().trimmed();
        location.server.user = m_user->text().trimmed();
        // The item data is returned, not the label: empty for libpq's default, or the hand-written
        // value.
        location.server.sslMode = m_sslMode->currentData().toString();
    }
    return location;
}

void DataFolderDialog::accept()
{
    // Only the network choice is checked here; a missing local folder is created later by
    // readConfiguration.
    if (m_network->isChecked()) {
        const QString path = m_networkPath->text().trimmed();
        // Returning without QDialog::accept keeps the dialog open with the user's input intact.
        if (path.isEmpty() || !QFileInfo(path).isDir()) {
            m_prompter.warning(QStringLiteral("Složka ") + path + QStringLiteral(" neexistuje! Zadejte platné umístění."));
            return;
        }
    }
    // Only the database name is required; host and user may stay empty, as their placeholders
    // suggest.
    if (m_server->isChecked() && m_database->text().trimmed().isEmpty()) {
        m_prompter.warning(QStringLiteral("Zadejte název databáze na serveru."));
        m_database->setFocus();
        return;
    }
    QDialog::accept();
}

void DataFolderDialog::keyPressEvent(QKeyEvent *event)
{
    // F1 is consumed here; every other key reaches QDialog, so Esc still rejects the dialog.
    if (event->key() == Qt::Key_F1) {
        Help::show(QStringLiteral("pgSitovyProvoz.htm"));
        return;
    }
    QDialog::keyPressEvent(event);
}
