#include "app/ui/DataFolderDialog.h"

#include "app/ui/Help.h"
#include "core/Prompter.h"
#include "core/fs/Paths.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

DataFolderDialog::DataFolderDialog(const QString &localFolder, Prompter &prompter, QWidget *parent)
    : QDialog(parent), m_localFolder(localFolder), m_prompter(prompter)
{
    setWindowTitle(QStringLiteral("Umístění datové složky"));
    auto *intro = new QLabel(QStringLiteral(
        "Datová složka je místo, kde jsou uloženy databáze programu (ceník, adresář, nabídky a další údaje).\n"
        "Pokud program používáte v síti, musí každá další stanice ukazovat na sdílenou datovou složku."), this);
    intro->setWordWrap(true);

    m_local = new QRadioButton(QStringLiteral("lokální umístění"), this);
    auto *localNote = new QLabel(QStringLiteral("Datová složka bude umístěna na tomto počítači:"), this);
    m_localPath = new QLineEdit(localFolder, this);
    m_localPath->setReadOnly(true);

    m_network = new QRadioButton(QStringLiteral("síťové umístění *"), this);
    auto *networkNote = new QLabel(QStringLiteral("Datová složka je umístěna na jiném počítači v síti:"), this);
    m_networkPath = new QLineEdit(this);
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

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Storno"));
    buttons->button(QDialogButtonBox::Help)->setText(QStringLiteral("Nápověda"));
    connect(buttons, &QDialogButtonBox::accepted, this, &DataFolderDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::helpRequested, this, [] { Help::show(QStringLiteral("pgSitovyProvoz.htm")); });

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addLayout(grid);
    layout->addWidget(remark);
    layout->addWidget(buttons);

    m_local->setChecked(true);
    connect(m_local, &QRadioButton::toggled, this, &DataFolderDialog::updateState);
    connect(m_browse, &QPushButton::clicked, this, [this] {
        const QString dir = QFileDialog::getExistingDirectory(this, QStringLiteral("Datová složka"), m_networkPath->text());
        if (!dir.isEmpty())
            m_networkPath->setText(dir);
    });
    updateState();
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
    return m_local->isChecked() ? m_localFolder : Paths::withSlash(m_networkPath->text().trimmed());
}

void DataFolderDialog::accept()
{
    if (m_network->isChecked()) {
        const QString path = m_networkPath->text().trimmed();
        if (path.isEmpty() || !QFileInfo(path).isDir()) {
            m_prompter.warning(QStringLiteral("Složka ") + path + QStringLiteral(" neexistuje! Zadejte platné umístění."));
            return;
        }
    }
    QDialog::accept();
}

void DataFolderDialog::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F1) {
        Help::show(QStringLiteral("pgSitovyProvoz.htm"));
        return;
    }
    QDialog::keyPressEvent(event);
}
