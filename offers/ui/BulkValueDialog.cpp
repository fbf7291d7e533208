/*
 * Builds the bulk-value dialog for one Kind: a two-decimal percent field, three mode radio buttons
 * that are shown and laid out only for the kinds other than SazbaDPH, a note and OK, Storno and
 * Kalkulačka buttons. The caller runs exec() and then reads value() and mode(); the dialog itself
 * changes no items.
 */
#include "offers/ui/BulkValueDialog.h"

#include "offers/ui/Calculator.h"
#include "offers/ui/NumberEdit.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace offers;

BulkValueDialog::BulkValueDialog(Prompter &prompter, Kind kind, QWidget *parent) : QDialog(parent)
{
    // w1 names the value in the title, w2 what is set, w3 what it is added to.
    static const QString w1[] = {QStringLiteral("slevy"), QStringLiteral("marže"), QStringLiteral("rabatu"),
                                 QStringLiteral("% sazby DPH")};
    // w2 and w3 have three entries only; index 3 (SazbaDPH) is never read from them because the
    // branch below skips that kind.
    static const QString w2[] = {QStringLiteral("slevu"), QStringLiteral("marži"), QStringLiteral("rabat")};
    static const QString w3[] = {QStringLiteral("slevě"), QStringLiteral("marži"), QStringLiteral("rabatu")};
    // k indexes the word tables in the enum's order: Sleva 0, Marze 1, Rabat 2, SazbaDPH 3.
    const int k = int(kind);
    setWindowTitle(QStringLiteral("Hromadné nastavení ") + w1[k]);

    m_value = new NumberEdit(2, this);
    m_value->setValue(0);
    auto *valueRow = new QHBoxLayout;
    valueRow->addWidget(new QLabel(QStringLiteral("Zadejte výši ") + w1[k], this));
    valueRow->addWidget(m_value);
    valueRow->addWidget(new QLabel(QStringLiteral("%"), this));
    valueRow->addStretch();

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(valueRow);
    m_set = new QRadioButton(this);
    m_add = new QRadioButton(this);
    m_clear = new QRadioButton(this);
    // Set is the starting choice. For SazbaDPH the buttons stay hidden but m_set stays checked, so
    // mode() always returns Set there.
    m_set->setChecked(true);
    if (kind != Kind::SazbaDPH) {
        m_set->setText(w2[k] + QStringLiteral(" nastavit na položky jednotně"));
        m_add->setText(w2[k] + QStringLiteral(" připočíst ke stávající ") + w3[k] + QStringLiteral(" na položkách"));
        m_clear->setText(QStringLiteral("vynulovat ") + w2[k] + QStringLiteral(" na položkách"));
        for (QRadioButton *b : {m_set, m_add, m_clear})
            layout->addWidget(b);
        // Clear ignores the value, so the field is disabled while m_clear is checked and enabled
        // again as soon as another mode is chosen.
        connect(m_clear, &QRadioButton::toggled, m_value, [this](bool on) { m_value->setEnabled(!on); });
    } else {
        for (QRadioButton *b : {m_set, m_add, m_clear})
            b->hide();
    }
    auto *note = new QLabel(QStringLiteral("Funkce ovlivní pouze označené položky nabídky, není-li označena žádná "
                                           "položka, ovlivní všechny položky. Uzamčené položky zůstanou beze změny."),
                            this);
    note->setWordWrap(true);
    layout->addWidget(note);

    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(QStringLiteral("Storno"), QDialogButtonBox::RejectRole);
    QPushButton *calculator = buttons->addButton(QStringLiteral("Kalkulačka"), QDialogButtonBox::ActionRole);
    // Not auto-default, so Enter in the value field still reaches the default OK button.
    calculator->setAutoDefault(false);
    // The prompter is captured by reference and must outlive the dialog.
    connect(calculator, &QPushButton::clicked, this, [&prompter] { startCalculator(prompter); });
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // Focus and selection on the value, so the first keystroke replaces the initial 0.
    m_value->setFocus();
    m_value->selectAll();
}

double BulkValueDialog::value() const { return m_value->value(); }

BulkMode BulkValueDialog::mode() const
{
    // Clear is tested first, then Add, with Set as the fallback. The three buttons share a parent
    // and are auto-exclusive, so at most one is checked.
    return m_clear->isChecked() ? BulkMode::Clear : m_add->isChecked() ? BulkMode::Add : BulkMode::Set;
}
