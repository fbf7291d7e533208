#pragma once
#include "core/users/Users.h"

#include <QDialog>

class QLineEdit;

// The splash as password dialog: "Zadejte heslo", a masked field, "OK" and "Zpět".
class LoginDialog : public QDialog
{
    Q_OBJECT
public:
    explicit LoginDialog(QWidget *parent = nullptr);
    QString password() const;

private:
    QLineEdit *m_password;
};

// Asks for the password with a LoginDialog, hiding the splash while it asks.
class GuiLoginUi : public LoginUi
{
public:
    explicit GuiLoginUi(QWidget *splash = nullptr) : m_splash(splash) {}
    ~GuiLoginUi() override;
    std::optional<QString> askPassword() override;

private:
    QWidget *m_splash;
    bool m_splashHidden = false;
};
