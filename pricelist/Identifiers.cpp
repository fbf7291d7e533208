/*
 * Reads, validates, writes and deletes rows of SezIdentif, and edits the code list kept on an
 * item. All reads go through identifiersWhere, which appends an optional WHERE clause and orders
 * by ID. saveIdentifier normalises the record in place before its checks, so the caller holds the
 * normalised form even when saving is refused. deleteIdentifier checks rights, re-reads, locks and
 * asks before deleting. The two list helpers work on an in-memory code list and report problems
 * through the prompter.
 */
#include "pricelist/Identifiers.h"

#include "core/Prompter.h"
#include "core/Session.h"
#include "core/db/Database.h"
#include "core/locks/RecordLock.h"
#include "core/users/Rights.h"

#include <QSqlQuery>

namespace pricelist {

namespace {

QList<Identifier> identifiersWhere(Database &db, const QString &where, const QVariantMap &params)
{
    QList<Identifier> out;
    QSqlQuery q = db.query(QStringLiteral("SELECT ID, Zkratka, Popis, Nepouzivat FROM SezIdentif %1 ORDER BY ID").arg(where), params);
    while (q.next())
        out.append({q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString(), q.value(3).toBool()});
    return out;
}

} // namespace

QList<Identifier> loadIdentifiers(Database &db) { return identifiersWhere(db, {}, {}); }

std::optional<Identifier> loadIdentifier(Database &db, qint64 id)
{
    const QList<Identifier> l = identifiersWhere(db, QStringLiteral("WHERE ID = :ID"), {{QStringLiteral("ID"), id}});
    return l.isEmpty() ? std::nullopt : std::optional<Identifier>(l.first());
}

SaveResult saveIdentifier(Session &s, Identifier &identifier, const QString &storedCode)
{
    // For example, " ab " becomes "AB" before being cut to kCodeWidth characters.
    identifier.Zkratka = identifier.Zkratka.trimmed().toUpper().left(kCodeWidth);
    identifier.Popis = identifier.Popis.left(kLevelNameWidth);
    if (identifier.Zkratka.isEmpty()) {
        s.prompter.warning(QStringLiteral("Musíte zadat zkratku."));
        return SaveResult::KeepOpen;
    }
    if (identifier.Zkratka.contains(QLatin1Char('_'))) {
        s.prompter.warning(QStringLiteral("Zkratka nesmí obsahovat znak \"_\"."));
        return SaveResult::KeepOpen;
    }
    // A record with ID 0 or below counts as new and is inserted.
    const bool isNew = identifier.ID <= 0;
    // An existing record keeping its stored code skips the lookup, so it is not refused for
    // matching its own row.
    if ((isNew || identifier.Zkratka != storedCode)
        && !identifiersWhere(s.company, QStringLiteral("WHERE Zkratka = :Zkratka"), {{QStringLiteral("Zkratka"), identifier.Zkratka}})
                .isEmpty()) {
        s.prompter.information(QStringLiteral("Zkratka \"%1\" již v seznamu existuje, zadejte jinou.").arg(identifier.Zkratka));
        return SaveResult::KeepOpen;
    }
    QSqlQuery q = s.company.prepare(
        isNew ? QStringLiteral("INSERT INTO SezIdentif (Zkratka, Popis, Nepouzivat) VALUES (:Zkratka, :Popis, :Nepouzivat)")
              : QStringLiteral("UPDATE SezIdentif SET Zkratka = :Zkratka, Popis = :Popis, Nepouzivat = :Nepouzivat WHERE ID = :ID"));
    q.bindValue(QStringLiteral(":Zkratka"), identifier.Zkratka);
    // A null description is written as empty text rather than NULL.
    q.bindValue(QStringLiteral(":Popis"), identifier.Popis.isNull() ? QStringLiteral("") : identifier.Popis);
    q.bindValue(QStringLiteral(":Nepouzivat"), int(identifier.Nepouzivat));
    if (!isNew)
        q.bindValue(QStringLiteral(":ID"), identifier.ID);
    // Zero affected rows, such as an update of a row deleted meanwhile, also counts as a failure.
    if (!s.company.execPrepared(q) || q.numRowsAffected() < 1) {
        s.prompter.error(Database::writeErrorText());
        return SaveResult::KeepOpen;
    }
    if (isNew)
        identifier.ID = s.company.lastInsertId();
    return SaveResult::Saved;
}

bool deleteIdentifier(Session &s, qint64 id)
{
    if (!checkRight(s, Module::Cenik, Access::Delete))
        return false;
    const std::optional<Identifier> found = loadIdentifier(s.company, id);
    if (!found) {
        s.prompter.warning(kVanishedText);
        return false;
    }
    // The lock check follows the re-read, so a row removed in the meantime is reported as vanished
    // rather than as locked.
    if (lockedForDelete(s, kIdentifierTable, id))
        return false;
    if (!s.prompter.question(QStringLiteral("Opravdu chcete smazat identifikátor %1?").arg(found->Zkratka)))
        return false;
    return s.company.exec(QStringLiteral("DELETE FROM SezIdentif WHERE ID = :ID"), {{QStringLiteral("ID"), id}}, kIdentifierTable);
}

bool addIdentifierCode(Prompter &p, QStringList &codes, const QString &code)
{
    // The comparison ignores case, so with "AB" listed, adding "ab" is refused and the list stays
    // as it was.
    for (const QString &c : std::as_const(codes)) {
        if (c.compare(code, Qt::CaseInsensitive) == 0) {
            p.information(QStringLiteral("Zkratka \"%1\" již v seznamu existuje.").arg(code));
            return false;
        }
    }
    codes.append(code);
    return true;
}

std::optional<QString> identifierText(Prompter &p, const QStringList &codes)
{
    const QString text = joinIdentifiers(codes);
    // kIdentifWidth bounds the joined text including its separators; for example, the codes A and
    // B join to five characters.
    if (text.size() > kIdentifWidth) {
        p.warning(QStringLiteral(
            "Maximální délka řetězce (včetně separátorů) může být 255. Vymažte některé položky ze seznamu."));
        return std::nullopt;
    }
    return text;
}

} // namespace pricelist
