/*
 * Implements the identifier list as a Select-mode CodeListDialog. Rows come from loadIdentifiers,
 * the card is opened through editIdentifier, and deletion goes through deleteIdentifier.
 * chooseIdentifier checks the Open right, runs the list, and reads the chosen identifier again by
 * its ID.
 */
#include "pricelist/ui/IdentifierList.h"

#include "core/Session.h"
#include "core/users/Rights.h"
#include "pricelist/ui/IdentifierCard.h"

#include <QShortcut>

using namespace pricelist;

IdentifierList::IdentifierList(Session &s, QWidget *parent)
    : CodeListDialog(s, Mode::Select, QStringLiteral("Seznam identifikátorů"), QStringLiteral("Popis"), QString(), parent)
{
    // F3 adds an identifier here, as it does in the identifier editor.
    connect(new QShortcut(QKeySequence(Qt::Key_F3), this), &QShortcut::activated, this, &IdentifierList::add);
    reload(0);
}

QList<CodeListDialog::Row> IdentifierList::readRows()
{
    QList<Row> rows;
    for (const Identifier &i : loadIdentifiers(m_s.company))
        rows.append({i.ID, i.Zkratka, i.Popis});
    return rows;
}

qint64 IdentifierList::editRow(qint64 id)
{
    const std::optional<Identifier> saved = editIdentifier(m_s, id, this);
    // nullopt, from a refusal or a cancel, becomes 0, so the base class does not reload after add.
    return saved ? saved->ID : 0;
}

bool IdentifierList::deleteRow(qint64 id) { return deleteIdentifier(m_s, id); }

std::optional<Identifier> chooseIdentifier(Session &s, QWidget *parent)
{
    if (!checkRight(s, Module::Cenik, Access::Open))
        return std::nullopt;
    IdentifierList list(s, parent);
    if (list.exec() != QDialog::Accepted)
        return std::nullopt;
    // The identifier is read again by ID rather than taken from the row, which holds only ID, code
    // and name.
    return loadIdentifier(s.company, list.selectedId());
}
