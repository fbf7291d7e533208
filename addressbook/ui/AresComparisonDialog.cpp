/*
 * Builds a dialog that shows each card value beside the register's value, with the differing
 * register values in bold red. The dialog only reports the user's answer through its result and
 * changes nothing itself.
 */
#include "addressbook/ui/AresComparisonDialog.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

AresComparisonDialog::AresComparisonDialog(const ares::Verification &v, QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Ověření dle registru ARES"));
    auto *layout = new QVBoxLayout(this);
    auto *heading = new QLabel(QStringLiteral("Výsledek ověření IČ %1").arg(v.ico), this);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    layout->addWidget(heading);
    layout->addWidget(
        new QLabel(QStringLiteral("Z databáze ARES byly získány údaje odlišné od současného vyplnění adresní karty:"), this));

    auto *grid = new QGridLayout;
    const auto header = [&](const QString &text, int column) {
        auto *l = new QLabel(text, this);
        l->setFont(bold);
        grid->addWidget(l, 0, column);
    };
    header(QStringLiteral("Kvindal"), 1);
    header(QStringLiteral("Databáze ARES"), 2);
    const QStringList labels = {QStringLiteral("Název"), QStringLiteral("Ulice"), QStringLiteral("PSČ"), QStringLiteral("Místo")};
    // The captions are indexed in step with v.card: name, street, post code and town. Row 0 holds
    // the headers, so entry i goes to grid row i + 1.
    for (size_t i = 0; i < v.card.size(); ++i) {
        const int row = int(i) + 1;
        grid->addWidget(new QLabel(labels[qsizetype(i)], this), row, 0);
        grid->addWidget(new QLabel(v.card[i], this), row, 1);
        auto *reg = new QLabel(v.registry[i], this);
        // The register labels are named registry0, registry1 and so on, so they can be found by
        // object name.
        reg->setObjectName(QStringLiteral("registry%1").arg(i));
        if (v.differs(i)) {
            reg->setFont(bold);
            reg->setStyleSheet(QStringLiteral("color: red"));
        }
        grid->addWidget(reg, row, 2);
    }
    // The two value columns share the extra width, and the caption column keeps its own width.
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(2, 1);
    grid->setHorizontalSpacing(16);
    layout->addLayout(grid);
    layout->addWidget(new QLabel(QStringLiteral("Chcete adresní kartu aktualizovat výše uvedenými hodnotami?"), this));

    auto *buttons = new QDialogButtonBox(this);
    // The YesRole button emits accepted and the NoRole button emits rejected, which map to accept
    // and reject. "Ano" is the default for Enter.
    buttons->addButton(QStringLiteral("Ano"), QDialogButtonBox::YesRole)->setDefault(true);
    buttons->addButton(QStringLiteral("Ne"), QDialogButtonBox::NoRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}
