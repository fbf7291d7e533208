/*
 * Implements the identifier card and editIdentifier. For a stored identifier, editIdentifier takes
 * the record lock first and then reads the identifier. For a new one it only checks that creating
 * is allowed. On OK the card sends the edited values, together with the code it was opened with,
 * to saveIdentifier and closes only on Saved. editIdentifier returns the card's identifier, or
 * nullopt when refused or cancelled.
 */
#include "pricelist/ui/IdentifierCard.h"

#include "core/Prompter.h"
#include "core/Session.h"
#include "core/locks/RecordLock.h"
#include "pricelist/SheetsAndGroups.h"
#include "pricelist/ui/FormHelpers.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

using namespace pricelist;

IdentifierCard::IdentifierCard(Session &s, const Identifier &identifier, bool readOnly, QWidget *parent)
    : QDialog(parent), m_s(s), m_identifier(identifier), m_storedCode(identifier.Zkratka)
{
    setWindowTitle(QStringLiteral("Identifikátor"));
    m_code = ui::lineEdit(kCodeWidth, this);
    ui::upperCase(m_code);
    m_name = ui::lineEdit(kLevelNameWidth, this);
    m_unused = new QCheckBox(QStringLiteral("nepoužívat v \"rozpisu identifikátorů\" v nabídce"), this);
    m_code->setText(identifier.Zkratka);
    m_name->setText(identifier.Popis);
    m_unused->setChecked(identifier.Nepouzivat);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Storno"));
    // A read-only card, as set by prepareRecordCard, cannot be accepted.
    buttons->button(QDialogButtonBox::Ok)->setEnabled(!readOnly);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *form = new QFormLayout(this);
    form->addRow(QStringLiteral("Zkratka"), m_code);
    form->addRow(QStringLiteral("Název"), m_name);
    form->addRow(m_unused);
    form->addRow(buttons);
}

void IdentifierCard::accept()
{
    Identifier edited = m_identifier;
    edited.Zkratka = m_code->text();
    edited.Popis = m_name->text();
    edited.Nepouzivat = m_unused->isChecked();
    // Any result other than Saved keeps the card open with the typed values and focus on the code.
    if (saveIdentifier(m_s, edited, m_storedCode) != SaveResult::Saved) {
        m_code->setFocus();
        return;
    }
    m_identifier = edited;
    QDialog::accept();
}

std::optional<Identifier> editIdentifier(Session &s, qint64 id, QWidget *parent)
{
    bool readOnly = false;
    // The lock is held until this function returns, which covers the whole exec of the card.
    RecordLock lock;
    Identifier identifier;
    // Any id of 0 or below opens an empty card for a new identifier.
    if (id <= 0) {
        if (!mayCreate(s))
            return std::nullopt;
    } else {
        // The lock is taken before the read, so the card shows the record as it stood once locked.
        if (!prepareRecordCard(s, kIdentifierTable, id, readOnly, lock))
            return std::nullopt;
        const std::optional<Identifier> stored = loadIdentifier(s.company, id);
        if (!stored) {  // gone meanwhile: never save it as a new one
            s.prompter.warning(kVanishedText);
            return std::nullopt;
        }
        identifier = *stored;
    }
    IdentifierCard card(s, identifier, readOnly, parent);
    if (card.exec() != QDialog::Accepted)
        return std::nullopt;
    // The values returned are the ones that saveIdentifier accepted.
    return card.identifier();
}
