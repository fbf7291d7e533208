/*
 * Implements the group card and its entry point editGroup. editGroup checks the Add right for new
 * groups and copies, reads the stored group, refuses groups that basicGroupEditText objects to,
 * and for Edit takes a record lock and reads again under it. New groups and copies have their
 * identity reset. The card sends its two fields, on top of the group it was given, to saveGroup on
 * OK. It closes only when the result is Saved, and editGroup then returns the card's group ID.
 */
#include "pricelist/ui/GroupCard.h"

#include "core/Prompter.h"
#include "core/Session.h"
#include "core/locks/RecordLock.h"
#include "core/users/Rights.h"
#include "pricelist/ui/FormHelpers.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QPushButton>

using namespace pricelist;

GroupCard::GroupCard(Session &s, const Group &group, bool readOnly, QWidget *parent)
    : QDialog(parent), m_s(s), m_group(group)
{
    setWindowTitle(QStringLiteral("Ceníková skupina"));
    m_code = ui::lineEdit(kGroupCodeWidth, this);
    ui::upperCase(m_code);
    m_name = ui::lineEdit(kGroupNameWidth, this);
    m_code->setText(group.Kod);
    m_name->setText(group.Nazev);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Storno"));
    // readOnly comes from prepareRecordCard. Such a card can be viewed and cancelled, but never
    // accepted.
    buttons->button(QDialogButtonBox::Ok)->setEnabled(!readOnly);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *form = new QFormLayout(this);
    form->addRow(QStringLiteral("Kód"), m_code);
    form->addRow(QStringLiteral("Název skupiny"), m_name);
    form->addRow(buttons);
    resize(400, sizeHint().height());
}

void GroupCard::accept()
{
    // Editing starts from a copy of the whole group, so the fields the card does not show (ID,
    // Sklad, Zakladni, RepID) go to saveGroup as they were.
    Group edited = m_group;
    edited.Kod = m_code->text();
    edited.Nazev = m_name->text();
    // On any result other than Saved the card stays open with the typed values, and m_group is
    // left unchanged.
    if (saveGroup(m_s, edited) != SaveResult::Saved) {
        m_name->setFocus();
        return;
    }
    m_group = edited;
    QDialog::accept();
}

qint64 editGroup(Session &s, GroupCardMode mode, qint64 id, qint64 sheet, QWidget *parent)
{
    bool readOnly = false;
    // The lock is a local of this function, so it stays held while the card runs in exec below and
    // is released when editGroup returns.
    RecordLock lock;
    Group group;
    group.Sklad = sheet;
    // New and Copy need the Add right; Edit does not ask for it here.
    if (mode != GroupCardMode::Edit && !checkRight(s, Module::Cenik, Access::Add))
        return 0;
    // Copy reads the stored group too and uses it as the template for the new one.
    if (mode != GroupCardMode::New) {
        const std::optional<Group> stored = loadGroup(s.company, id);
        if (!stored) {
            s.prompter.warning(kVanishedText);
            return 0;
        }
        group = *stored;
    }
    if (mode == GroupCardMode::Edit) {
        const QString refusal = basicGroupEditText(group);
        if (!refusal.isEmpty()) {
            s.prompter.warning(refusal);
            return 0;
        }
        if (!prepareRecordCard(s, kGroupsTable, id, readOnly, lock))
            return 0;
        // Read again under the lock: the group may have changed or gone before it was taken.
        const std::optional<Group> locked = loadGroup(s.company, id);
        if (!locked) {
            s.prompter.warning(kVanishedText);
            return 0;
        }
        group = *locked;
    } else {
        // For New and Copy: no ID, not the basic group, no RepID. Sklad is set again because, for
        // a copy, the read above replaced the value set from `sheet`, so a copy always lands in
        // `sheet`.
        group.ID = 0;
        group.Zakladni = false;
        group.RepID.clear();
        group.Sklad = sheet;
    }
    GroupCard card(s, group, readOnly, parent);
    // A cancelled card and a failed check both give 0.
    return card.exec() == QDialog::Accepted ? card.group().ID : 0;
}
