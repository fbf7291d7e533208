/*
 * Builds the frameless password window that stands in for the splash, and adapts it to LoginUi for
 * loginUser. GuiLoginUi::askPassword hides a visible splash, runs a new modal LoginDialog on each
 * call and returns the field's text only when OK accepted it. The destructor shows the splash
 * again only if askPassword hid it.
 */
#include "core/users/ui/LoginDialog.h"

#include "core/db/Upgrade.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

LoginDialog::LoginDialog(QWidget *parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    // Looks like the splash it replaces.
    setObjectName(QStringLiteral("login"));
    // The object-name selector limits the background to the dialog itself; the label rule colours
    // every label inside.
    setStyleSheet(QStringLiteral("#login { background: #1f4e79; } QLabel { color: white; }"));
    setWindowTitle(QStringLiteral("Kvindal"));
    setModal(true);

    auto *name = new QLabel(QStringLiteral("Kvindal"), this);
    QFont f = name->font();
    f.setPointSize(28);
    f.setBold(true);
    name->setFont(f);
    auto *version = new QLabel(QStringLiteral("Verze ") + QLatin1String(kProgramVersion), this);
    auto *prompt = new QLabel(QStringLiteral("Zadejte heslo"), this);
    m_password = new QLineEdit(this);
    m_password->setEchoMode(QLineEdit::Password);
    // Fifteen characters, the same limit as the password fields of the user card.
    m_password->setMaxLength(15);
    prompt->setBuddy(m_password);

    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    auto *back = new QPushButton(QStringLiteral("Zpět"), this);
    // Enter in the field accepts the dialog.
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(back, &QPushButton::clicked, this, &QDialog::reject);

    auto *fieldRow = new QHBoxLayout;
    fieldRow->addWidget(prompt);
    fieldRow->addWidget(m_password, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(back);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(32, 28, 32, 24);
    layout->addWidget(name);
    layout->addWidget(version);
    layout->addStretch();
    layout->addLayout(fieldRow);
    layout->addLayout(buttons);
    setFixedSize(420, 240);
    // Typing can start at once without clicking the field.
    m_password->setFocus();
}

QString LoginDialog::password() const { return m_password->text(); }

GuiLoginUi::~GuiLoginUi()
{
    // A splash that was already hidden before asking stays hidden.
    if (m_splash && m_splashHidden)
        m_splash->show();
}

std::optional<QString> GuiLoginUi::askPassword()
{
    if (m_splash && m_splash->isVisible()) {
        m_splash->hide();
        m_splashHidden = true;
    }
    LoginDialog dlg;
    // Zpět or Esc gives nullopt, and loginUser then returns false.
    if (dlg.exec() != QDialog::Accepted)
        return std::nullopt;
    return dlg.password();
}
