/*
 * Lists the saved price-list print settings of the session's company in a two-column tree and lets
 * the user rename one, delete one or take one with OK. m_rows holds the loaded records in the same
 * order as the tree's top-level items, so a tree row index maps straight to its record. Every
 * change goes through reload(), which rebuilds both and chooses the current row. accept() reads
 * the chosen entry again by ID before closing, so m_chosen holds the stored record rather than the
 * listed copy.
 */
#include "pricelist/ui/PrintSettingsChooser.h"

#include "core/Prompter.h"
#include "core/Session.h"
#include "pricelist/PriceListData.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace pricelist;

PrintSettingsChooser::PrintSettingsChooser(Session &s, QWidget *parent) : QDialog(parent), m_s(s)
{
    setObjectName(QStringLiteral("TfrmVyberFiltru"));
    setWindowTitle(QStringLiteral("Výběr nastavení"));

    m_list = new QTreeWidget(this);
    m_list->setRootIsDecorated(false);
    m_list->setHeaderLabels({QStringLiteral("Název nastavení"), QStringLiteral("Uložil")});
    m_list->header()->resizeSection(0, 300);
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, &PrintSettingsChooser::accept);
    auto *label = new QLabel(QStringLiteral("&Uložená nastavení:"), this);
    label->setBuddy(m_list);

    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setDefault(true);
    m_rename = new QPushButton(QStringLiteral("&Opravit název"), this);
    m_remove = new QPushButton(QStringLiteral("&Vyjmout"), this);
    auto *cancel = new QPushButton(QStringLiteral("Storno"), this);
    for (QPushButton *b : {m_rename, m_remove, cancel})
        b->setAutoDefault(false);
    connect(m_ok, &QPushButton::clicked, this, &PrintSettingsChooser::accept);
    connect(m_rename, &QPushButton::clicked, this, &PrintSettingsChooser::rename);
    connect(m_remove, &QPushButton::clicked, this, &PrintSettingsChooser::remove);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_rename);
    buttons->addWidget(m_remove);
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(m_list, 1);
    layout->addLayout(buttons);
    resize(520, 360);
    reload(0);
}

// Maps the current tree item to its row index and then to m_rows. It gives 0 when there is no
// current item or no matching row, and every caller stops on 0.
qint64 PrintSettingsChooser::currentId() const
{
    const int row = m_list->currentItem() ? m_list->indexOfTopLevelItem(m_list->currentItem()) : -1;
    return row >= 0 && row < m_rows.size() ? m_rows[row].ID : 0;
}

// Both m_rows and the tree are rebuilt together so that their indexes stay aligned.
void PrintSettingsChooser::reload(qint64 id, int fallbackRow)
{
    m_rows = loadSavedPrintSettings(m_s.company);
    m_list->clear();
    int current = -1;
    for (int i = 0; i < m_rows.size(); ++i) {
        new QTreeWidgetItem(m_list, {m_rows[i].Nazev, m_rows[i].Konfigurace});
        if (m_rows[i].ID == id)
            current = i;
    }
    // When `id` is not found, fallbackRow is clamped into range. For example, fallbackRow 5 with 3
    // rows gives row 2. An empty list leaves no current item.
    if (current < 0 && !m_rows.isEmpty())
        current = std::clamp(fallbackRow, 0, int(m_rows.size()) - 1);
    if (current >= 0)
        m_list->setCurrentItem(m_list->topLevelItem(current));
    updateButtons();
}

void PrintSettingsChooser::updateButtons()
{
    // OK, rename and delete are enabled only while at least one row exists.
    const bool any = !m_rows.isEmpty();
    m_ok->setEnabled(any);
    m_rename->setEnabled(any);
    m_remove->setEnabled(any);
}

void PrintSettingsChooser::rename()
{
    const qint64 id = currentId();
    if (!id)
        return;
    // A nonzero ID means a current item exists, so it is dereferenced here. The prompt starts from
    // the current name, and a false return from the input leaves everything unchanged.
    QString name = m_list->currentItem()->text(0);
    if (!m_s.prompter.input(QStringLiteral("Opravit název"), QStringLiteral("Název nastavení:"), name))
        return;
    // A blank or whitespace-only name is refused with a warning, and nothing is stored.
    name = name.trimmed();
    if (name.isEmpty()) {
        m_s.prompter.warning(QStringLiteral("Musíte zadat název."));
        return;
    }
    renamePrintSettings(m_s, id, name);
    // Reloading by ID keeps the renamed entry current even if its position changes.
    reload(id);
}

void PrintSettingsChooser::remove()
{
    const qint64 id = currentId();
    if (!id || !m_s.prompter.question(QStringLiteral("Opravdu chcete vyjmout tento záznam ?")))
        return;
    // The row is taken before deleting because after the reload it is the only way to find the
    // place again. Whether the delete succeeds or not, that row index becomes current after the
    // reload. If the last entry was deleted, the clamp picks the new last one.
    const int row = m_list->indexOfTopLevelItem(m_list->currentItem());
    if (!deletePrintSettings(m_s, id)) {
        reload(0, row);
        return;
    }
    // The entry that followed the deleted one becomes current.
    reload(0, row);
}

void PrintSettingsChooser::accept()
{
    const qint64 id = currentId();
    if (!id)
        return;
    // The entry is read again by ID. If it has gone, the warning is shown, the list is reloaded
    // with its first row current, and the dialog stays open.
    m_chosen = loadSavedPrintSetting(m_s.company, id);
    if (!m_chosen) {
        m_s.prompter.warning(kVanishedText);
        reload(0);
        return;
    }
    QDialog::accept();
}
