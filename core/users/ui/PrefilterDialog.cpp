/*
 * Lists every user, plus entry 0 for offers created without login, as checkable items ticked from
 * the given prefilter string, and joins the ticked numbers back with ";". Each item keeps its
 * UzivID under Qt::UserRole, which prefilter() reads, so the shown name is never parsed. The
 * dialog neither reads nor writes the user table after construction.
 */
#include "core/users/ui/PrefilterDialog.h"

#include "core/Session.h"
#include "core/users/Users.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

PrefilterDialog::PrefilterDialog(Session &session, const QString &prefilter, QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Prefiltr"));
    m_list = new QListWidget(this);
    // Captures prefilter and m_list by reference; it is only called inside the constructor.
    auto add = [&](int uzivId, const QString &name) {
        auto *item = new QListWidgetItem(name, m_list);
        item->setData(Qt::UserRole, uzivId);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // Uses prefilterContains, so "11" in the prefilter does not tick user 1.
        item->setCheckState(prefilterContains(prefilter, uzivId) ? Qt::Checked : Qt::Unchecked);
    };
    // Number 0 is the owner of offers created without a logged-in user, the UzivID of the default
    // CurrentUser.
    add(0, QStringLiteral("[uživatel bez jména]"));
    // Users come in UzivID order; a failed read leaves only entry 0.
    for (const UserRecord &r : loadUsers(session.global))
        add(r.user.uzivId, r.user.jmeno);

    auto *note = new QLabel(QStringLiteral(
        "Vlastníkem nabídky je uživatel, který ji jako první vytvořil. Nabídky vytvořené bez přihlášení uživatele "
        "patří uživateli \"[uživatel bez jména]\". Upravovaný uživatel bude do výběru vždy přidán."), this);
    note->setWordWrap(true);

    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(QStringLiteral("Storno"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Zobrazovat pouze nabídky následujících uživatelů:"), this));
    layout->addWidget(m_list);
    layout->addWidget(note);
    layout->addWidget(buttons);
    resize(380, 360);
}

QString PrefilterDialog::prefilter() const
{
    // E.g. ticking entry 0 and user 5 gives "0;5"; ticking nothing gives an empty string, which
    // saveUser completes with the user's own number when that user does not see all offers.
    QStringList ids;
    for (int i = 0; i < m_list->count(); ++i) {
        if (m_list->item(i)->checkState() == Qt::Checked)
            ids << m_list->item(i)->data(Qt::UserRole).toString();
    }
    return ids.join(QLatin1Char(';'));
}
