#pragma once
#include "core/users/Users.h"

#include <QDialog>

struct Session;
class QPushButton;
class QTableWidget;

// "Seznam uživatelů": the users with their profiles; add, edit and delete.
class UserListDialog : public QDialog
{
    Q_OBJECT
public:
    explicit UserListDialog(Session &session, QWidget *parent = nullptr);

private:
    void reload(qint64 currentId = 0, int fallbackRow = 0);
    qint64 currentId() const;
    void editUser(bool isNew);
    void removeUser();

    Session &m_session;
    QList<UserRecord> m_users;
    QTableWidget *m_grid;
    QPushButton *m_edit;
    QPushButton *m_remove;
};

// Opens the user list for an administrator; others get the refusal.
void showUserList(Session &session, QWidget *parent = nullptr);
