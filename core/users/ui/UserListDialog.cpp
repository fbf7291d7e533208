/*
 * Shows every user in a read-only two-column grid beside add, edit, remove and close buttons, and
 * edits one user at a time through UserCardDialog. Each change is saved or deleted through the
 * Users functions on the session, then reload reads the whole list again from m_session.global and
 * restores a selection. The grid rows follow m_users in the same order, so a grid row index is
 * also an index into m_users, which currentId relies on.
 */
#include "core/users/ui/UserListDialog.h"

#include "core/Prompter.h"
#include "core/Session.h"
#include "core/users/ui/UserCardDialog.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

UserListDialog::UserListDialog(Session &session, QWidget *parent) : QDialog(parent), m_session(session)
{
    setWindowTitle(QStringLiteral("Seznam uživatelů"));
    m_grid = new QTableWidget(0, 2, this);
    m_grid->setHorizontalHeaderLabels({QStringLiteral("Jméno uživatele"), QStringLiteral("Profil")});
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, [this] { editUser(false); });

    auto *add = new QPushButton(QStringLiteral("Přidat"), this);
    m_edit = new QPushButton(QStringLiteral("Opravit"), this);
    m_remove = new QPushButton(QStringLiteral("Vyjmout"), this);
    auto *close = new QPushButton(QStringLiteral("Zavřít"), this);
    // With auto-default off, a button does not become the default on focus, so pressing Enter does
    // not press whichever button was used last.
    for (QPushButton *b : {add, m_edit, m_remove, close})
        b->setAutoDefault(false);
    connect(add, &QPushButton::clicked, this, [this] { editUser(true); });
    connect(m_edit, &QPushButton::clicked, this, [this] { editUser(false); });
    connect(m_remove, &QPushButton::clicked, this, &UserListDialog::removeUser);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    auto *commands = new QVBoxLayout;
    commands->addWidget(add);
    commands->addWidget(m_edit);
    commands->addWidget(m_remove);
    commands->addStretch();
    commands->addWidget(close);
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(m_grid, 1);
    layout->addLayout(commands);
    resize(480, 320);
    reload();
}

// Selects the row whose id equals currentId; failing that, fallbackRow clamped into the list, e.g.
// fallbackRow 5 with three users selects row 2. An empty list gets no selection and disables edit
// and remove.
void UserListDialog::reload(qint64 currentId, int fallbackRow)
{
    m_users = loadUsers(m_session.global);
    m_grid->setRowCount(int(m_users.size()));
    int current = -1;
    for (int i = 0; i < m_users.size(); ++i) {
        m_grid->setItem(i, 0, new QTableWidgetItem(m_users[i].user.jmeno));
        m_grid->setItem(i, 1, new QTableWidgetItem(m_users[i].user.konfigurace));
        if (m_users[i].id == currentId)
            current = i;
    }
    if (current < 0 && !m_users.isEmpty())
        current = qBound(0, fallbackRow, int(m_users.size()) - 1);
    if (current >= 0)
        m_grid->selectRow(current);
    m_edit->setEnabled(!m_users.isEmpty());
    m_remove->setEnabled(!m_users.isEmpty());
}

qint64 UserListDialog::currentId() const
{
    const int row = m_grid->currentRow();
    // 0 means no user: no current row, or a row outside m_users.
    return row >= 0 && row < m_users.size() ? m_users[row].id : 0;
}

void UserListDialog::editUser(bool isNew)
{
    UserRecord record;
    if (isNew) {
        record = newUserRecord(m_session.global);
    } else {
        const int row = m_grid->currentRow();
        // The record is read again instead of taken from m_users, so a user deleted meanwhile is
        // noticed; the list is then reloaded near the same row.
        const std::optional<UserRecord> r = loadUser(m_session.global, currentId());
        if (!r) {
            m_session.prompter.warning(QStringLiteral(
                "Při obnově tabulky došlo k chybě, požadovaný záznam byl pravděpodobně smazán jiným uživatelem."));
            reload(0, row);
            return;
        }
        record = *r;
    }
    // The list's checks reopen the card with the values entered until they pass or the user cancels.
    UserCardDialog card(m_session, record, this);
    UserEdit e;
    do {
        if (card.exec() != QDialog::Accepted)
            return;
        e = card.edit();
    } while (!checkUserForSave(m_session, e));
    const qint64 id = saveUser(m_session, e);
    // When saveUser returns 0, the edited record's id is used; if that is 0 as well, reload falls
    // back to the first row.
    reload(id ? id : record.id);
}

void UserListDialog::removeUser()
{
    // The row is taken before the deletion, so reload selects the row now in its place, or the
    // last row if the removed one was last.
    const int row = m_grid->currentRow();
    const qint64 id = currentId();
    if (id == 0)
        return;
    deleteUser(m_session, id);
    reload(0, row);
}

void showUserList(Session &session, QWidget *parent)
{
    if (!checkRight(session, Permission::Administrator))
        return;
    UserListDialog dlg(session, parent);
    dlg.exec();
}
