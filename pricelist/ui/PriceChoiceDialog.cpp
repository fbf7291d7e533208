/*
 * Lets the user choose what a price column shows, starting from the current choice. Radio buttons
 * pick the kind. pickLevel fills the level id and code from the price-level list and ticks the
 * level button. accept refuses a Level choice that has no code and then sets the kind. choosePrice
 * returns the edited copy only on OK.
 */
#include "pricelist/ui/PriceChoiceDialog.h"

#include "core/Prompter.h"
#include "core/Session.h"
#include "pricelist/ui/PriceGroupList.h"
#include "pricelist/ui/PriceLevelList.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

PriceChoiceDialog::PriceChoiceDialog(Session &s, const QString &caption, const PriceChoice &current, QWidget *parent)
    : QDialog(parent), m_s(s), m_choice(current)
{
    setWindowTitle(QStringLiteral("Výběr ceny"));
    auto *frame = new QGroupBox(caption, this);
    m_none = new QRadioButton(QStringLiteral("netisknout"), frame);
    m_basic = new QRadioButton(QStringLiteral("základní prodejní cenu"), frame);
    m_level = new QRadioButton(QStringLiteral("cen. hladinu se zkratkou"), frame);
    m_code = new QLineEdit(current.levelCode, frame);
    m_code->setReadOnly(true);
    m_code->setMaximumWidth(110);
    auto *pick = new QPushButton(QStringLiteral("..."), frame);
    pick->setFixedWidth(32);
    pick->setAutoDefault(false);
    connect(pick, &QPushButton::clicked, this, &PriceChoiceDialog::pickLevel);
    (current.kind == PriceChoice::NoPrice ? m_none : current.kind == PriceChoice::Level ? m_level : m_basic)
        ->setChecked(true);
    auto *grid = new QGridLayout(frame);
    grid->addWidget(m_none, 0, 0, 1, 3);
    grid->addWidget(m_basic, 1, 0, 1, 3);
    grid->addWidget(m_level, 2, 0);
    grid->addWidget(m_code, 2, 1);
    grid->addWidget(pick, 2, 2);

    auto *note = new QLabel(QStringLiteral("Skutečná cena hladiny na položce vyplývá z definice hladiny v "
                                           "<a href=\"#\">cenové skupině</a>, do které položka patří."), this);
    note->setWordWrap(true);
    // The link target is ignored; activating the link just opens the price-group list.
    connect(note, &QLabel::linkActivated, this, [this] { openPriceGroupList(m_s, this); });

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Storno"));
    connect(buttons, &QDialogButtonBox::accepted, this, &PriceChoiceDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(frame);
    layout->addWidget(note);
    layout->addWidget(buttons);
}

void PriceChoiceDialog::pickLevel()
{
    // The shown code is passed as the preselection. A cancelled pick changes nothing.
    if (const auto level = choosePriceLevel(m_s, m_code->text(), false, this)) {
        m_choice.levelId = level->ID;
        m_choice.levelCode = level->Zkratka;
        m_code->setText(level->Zkratka);
        m_level->setChecked(true);
    }
}

void PriceChoiceDialog::accept()
{
    // The code comes only from the current choice or from pickLevel, so a Level choice without a
    // code has no level behind it.
    if (m_level->isChecked() && m_choice.levelCode.isEmpty()) {
        m_s.prompter.warning(QStringLiteral("Vyberte cenovou hladinu."));
        return;
    }
    // Choosing NoPrice or BasicPrice keeps levelId and levelCode in the result; only kind changes.
    m_choice.kind = m_none->isChecked() ? PriceChoice::NoPrice
                    : m_basic->isChecked() ? PriceChoice::BasicPrice
                                           : PriceChoice::Level;
    QDialog::accept();
}

std::optional<PriceChoice> choosePrice(Session &s, const QString &caption, const PriceChoice &current, QWidget *parent)
{
    PriceChoiceDialog dialog(s, caption, current, parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.choice();
}
