/*
 * Moves or copies the marked ids in bulk, either items into a group or groups into a sheet. The
 * user picks a target sheet, a group, or both, depending on the mode. accept checks that the
 * targets were chosen, turns the dialog into a progress view and calls run. run dispatches to
 * copyGroups, moveGroups, copyItems or moveItems, passing a progress callback that pumps the event
 * loop so a Přerušit click can set m_stop. The dialog ends accepted only when run reports success.
 */
#include "pricelist/ui/MoveDialog.h"

#include "core/Prompter.h"
#include "core/Session.h"
#include "pricelist/SheetsAndGroups.h"
#include "pricelist/ui/GroupSelectList.h"
#include "pricelist/ui/SheetList.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

using namespace pricelist;

namespace {

// Picks the intro text by mode and by copy versus move. The trailing return covers a value outside
// the enum.
QString introText(MoveDialog::Mode mode, bool copy)
{
    switch (mode) {
    case MoveDialog::Mode::ItemsToGroup:
        return copy ? QStringLiteral("Tato volba zkopíruje označené položky do zvolené skupiny. Vyberte skupinu, do které "
                                     "chcete položky zkopírovat.")
                    : QStringLiteral("Tato volba přesune označené položky do zvolené skupiny. Vyberte skupinu, do které "
                                     "chcete položky přesunout.");
    case MoveDialog::Mode::GroupsToSheet:
        return copy ? QStringLiteral("Tato volba zkopíruje označené skupiny do zvoleného listu. Vyberte list, do kterého "
                                     "chcete skupiny zkopírovat.")
                    : QStringLiteral("Tato volba přesune označené skupiny do zvoleného listu. Vyberte list, do kterého "
                                     "chcete skupiny přesunout.");
    case MoveDialog::Mode::ItemsToSheet:
        return copy ? QStringLiteral("Tato volba zkopíruje označené položky do zvoleného listu. Vyberte list (a skupinu), "
                                     "do kterého chcete položky zkopírovat.")
                    : QStringLiteral("Tato volba přesune označené položky do zvoleného listu. Vyberte list (a skupinu), "
                                     "do kterého chcete položky přesunout.");
    }
    return {};
}

} // namespace

MoveDialog::MoveDialog(Session &s, Mode mode, bool copy, qint64 currentSheet, const QList<qint64> &ids, QWidget *parent)
    : QDialog(parent), m_s(s), m_mode(mode), m_copy(copy), m_ids(ids)
{
    setWindowTitle(QStringLiteral("Hromadné operace"));
    // Items into a group of their own sheet: the sheet is given.
    if (mode == Mode::ItemsToGroup)
        m_sheet = currentSheet;
    auto *intro = new QLabel(introText(mode, copy), this);
    intro->setWordWrap(true);
    m_sheetName = new QLineEdit(this);
    m_sheetName->setReadOnly(true);
    m_groupName = new QLineEdit(this);
    m_groupName->setReadOnly(true);
    auto *sheetButton = new QPushButton(QStringLiteral("..."), this);
    auto *groupButton = new QPushButton(QStringLiteral("..."), this);
    for (QPushButton *b : {sheetButton, groupButton}) {
        b->setAutoDefault(false);
        b->setFixedWidth(28);
    }
    connect(sheetButton, &QPushButton::clicked, this, &MoveDialog::chooseSheet);
    connect(groupButton, &QPushButton::clicked, this, &MoveDialog::chooseGroup);

    auto *grid = new QGridLayout;
    auto *sheetLabel = new QLabel(QStringLiteral("List"), this);
    auto *groupLabel = new QLabel(QStringLiteral("Skupina"), this);
    grid->addWidget(sheetLabel, 0, 0);
    grid->addWidget(m_sheetName, 0, 1);
    grid->addWidget(sheetButton, 0, 2);
    grid->addWidget(groupLabel, 1, 0);
    grid->addWidget(m_groupName, 1, 1);
    grid->addWidget(groupButton, 1, 2);
    // The sheet row is hidden when the sheet is given (ItemsToGroup). The group row is hidden when
    // whole groups move (GroupsToSheet). ItemsToSheet shows both rows.
    for (QWidget *w : {static_cast<QWidget *>(sheetLabel), static_cast<QWidget *>(m_sheetName),
                       static_cast<QWidget *>(sheetButton)})
        w->setVisible(mode != Mode::ItemsToGroup);
    for (QWidget *w : {static_cast<QWidget *>(groupLabel), static_cast<QWidget *>(m_groupName),
                       static_cast<QWidget *>(groupButton)})
        w->setVisible(mode != Mode::GroupsToSheet);
    // The two picker buttons are collected here so accept can disable them for the duration of the
    // run.
    m_choices << sheetButton << groupButton;

    m_progress = new QProgressBar(this);
    m_progress->hide();
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("Storno"), this);
    m_interrupt = new QPushButton(QStringLiteral("Přerušit"), this);
    m_interrupt->hide();
    connect(m_ok, &QPushButton::clicked, this, &MoveDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Přerušit only sets a flag. The progress callback reads it the next time the operation
    // reports progress.
    connect(m_interrupt, &QPushButton::clicked, this, [this] { m_stop = true; });
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_interrupt);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addLayout(grid);
    layout->addWidget(m_progress);
    layout->addLayout(buttons);
    resize(460, sizeHint().height());
}

void MoveDialog::chooseSheet()
{
    // The current sheet is passed as the preselection. A cancelled choice returns early and leaves
    // the sheet, group and names unchanged.
    const std::optional<qint64> sheet = ::chooseSheet(m_s, SheetList::Mode::Select, m_sheet, this);
    if (!sheet)
        return;
    m_sheet = *sheet;
    // The name is found by scanning every sheet. If no sheet matches the ID, the field keeps its
    // previous text.
    for (const Sheet &x : loadSheets(m_s.company))
        if (x.ID == m_sheet)
            m_sheetName->setText(x.Nazev);
    // Changing the sheet clears the group, because chooseGroup offers groups of m_sheet and the
    // old group may belong to the previous sheet.
    m_group = 0;
    m_groupName->clear();
}

void MoveDialog::chooseGroup()
{
    // An ID of 0 means no sheet has been chosen yet.
    if (!m_sheet) {
        m_s.prompter.warning(QStringLiteral("Nejprve vyberte list."));
        return;
    }
    const std::optional<qint64> group = ::chooseGroup(m_s, m_sheet, m_group, this);
    if (!group)
        return;
    m_group = *group;
    // When the group cannot be loaded, the default Group gives an empty name.
    m_groupName->setText(loadGroup(m_s.company, m_group).value_or(Group{}).Nazev);
}

void MoveDialog::accept()
{
    // A sheet is required unless the mode is ItemsToGroup, and a group is required unless the mode
    // is GroupsToSheet. For example, ItemsToSheet requires both; a failed check keeps the dialog
    // open.
    if (m_mode != Mode::ItemsToGroup && !m_sheet) {
        m_s.prompter.warning(QStringLiteral("Musíte vybrat list."));
        return;
    }
    if (m_mode != Mode::GroupsToSheet && !m_group) {
        m_s.prompter.warning(QStringLiteral("Musíte vybrat skupinu."));
        return;
    }
    // OK and Storno are hidden so a running operation can be neither restarted nor closed; only
    // Přerušit remains.
    m_ok->hide();
    m_cancel->hide();
    m_interrupt->show();
    for (QWidget *w : std::as_const(m_choices))
        w->setEnabled(false);
    // The range runs from 0 to the number of ids, matching the count that the callback reports as
    // done.
    m_progress->setRange(0, int(m_ids.size()));
    m_progress->show();
    if (run())
        QDialog::accept();
    else
        QDialog::reject();
}

bool MoveDialog::run()
{
    // The total argument is ignored. processEvents repaints the bar and delivers a Přerušit click,
    // and returning false asks the operation to stop.
    const RunProgress progress = [this](qint64 done, qint64) {
        m_progress->setValue(int(done));
        QCoreApplication::processEvents();
        return !m_stop;
    };
    RunResult r;
    // Only GroupsToSheet uses m_sheet as the target. Both item modes send items to m_group; the
    // sheet only served to pick that group.
    if (m_mode == Mode::GroupsToSheet)
        r = m_copy ? copyGroups(m_s, m_ids, m_sheet, progress) : moveGroups(m_s, m_ids, m_sheet, progress);
    else
        r = m_copy ? copyItems(m_s, m_ids, m_group, progress) : moveItems(m_s, m_ids, m_group, progress);
    // Reported once after the run, even when the run was not ok.
    if (r.basicGroupSkipped)
        m_s.prompter.information(kBasicGroupNotice);
    return r.ok;
}

bool runMoveDialog(Session &s, MoveDialog::Mode mode, bool copy, qint64 currentSheet, const QList<qint64> &ids,
                   QWidget *parent)
{
    MoveDialog dialog(s, mode, copy, currentSheet, ids, parent);
    // True only when accept ended with QDialog::accept, meaning run returned ok.
    return dialog.exec() == QDialog::Accepted;
}
