/*
 * Builds the "O aplikaci" dialog, which shows the product name and the program version centred
 * above one OK button that accepts it.
 */
#include "app/ui/AboutDialog.h"

#include "core/db/Upgrade.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

AboutDialog::AboutDialog(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("O aplikaci"));
    auto *name = new QLabel(QStringLiteral("<h2>Kvindal</h2>"), this);
    // kProgramVersion is read as Latin-1 text, so only Latin-1 characters show correctly.
    auto *version = new QLabel(QStringLiteral("Verze ") + QLatin1String(kProgramVersion), this);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(name, 0, Qt::AlignHCenter);
    layout->addWidget(version, 0, Qt::AlignHCenter);
    layout->addWidget(buttons);
    setMinimumWidth(280);
}
