#pragma once
#include "core/users/Users.h"

#include <QDialog>
#include <array>

struct Session;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

// The user card "Uživatel". The password fields start empty: no readable password is kept.
class UserCardDialog : public QDialog
{
    Q_OBJECT
public:
    UserCardDialog(Session &session, const UserRecord &record, QWidget *parent = nullptr);
    // The values entered, with the typed password.
    UserEdit edit() const;

    void accept() override;

private:
    void updateEnabled();
    void editPrefilter();
    void chooseStartCompany();

    Session &m_session;
    UserRecord m_record;
    QLineEdit *m_name;
    QLineEdit *m_profile;
    QLineEdit *m_password;
    QLineEdit *m_confirm;
    QSpinBox *m_uzivId;
    QLineEdit *m_phone;
    QLineEdit *m_email;
    std::array<QComboBox *, kModuleCount> m_graded{};
    std::array<QCheckBox *, kPermissionCount> m_checks{};
    QPushButton *m_prefilter;
    QCheckBox *m_useStart;
    QLineEdit *m_startCompany;
    QPushButton *m_chooseCompany;
};
