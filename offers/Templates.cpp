/*
 * Lists, finds, applies, saves and deletes offer templates stored in NabSablony. readTemplates is
 * the single reader: every lookup adds its own WHERE clause to it and reads columns by the
 * position set in kColumns. Codes are matched case-insensitively, with CZFOLD on the column and
 * case folding on the value. saveTemplate checks the code before it inserts or updates a row.
 * deleteTemplate checks the right, then that the row still exists, then the lock, and only then
 * deletes.
 */
#include "offers/Templates.h"

#include "core/Prompter.h"
#include "core/Session.h"
#include "core/db/Database.h"
#include "core/locks/RecordLock.h"
#include "offers/OfferList.h"

#include <QSqlQuery>

namespace offers {

namespace {

// readTemplates reads these columns by index 0 to 7, so their order must stay as listed.
const QString kColumns =
    QStringLiteral("ID, Zkratka, Nazev, Nadpis, TextPred, TextZa, AutoPlatnostDo, AutoPlatnostPocet");

// `where` is appended straight after the table name, so it must begin with a space. The rows come
// in ID order.
QList<OfferTemplate> readTemplates(Database &db, const QString &where = {}, const QVariantMap &params = {})
{
    QList<OfferTemplate> list;
    QSqlQuery q = db.query(QStringLiteral("SELECT %1 FROM NabSablony%2 ORDER BY ID").arg(kColumns, where), params);
    while (q.next()) {
        OfferTemplate t;
        t.ID = q.value(0).toLongLong();
        t.Zkratka = q.value(1).toString();
        t.Nazev = q.value(2).toString();
        t.Nadpis = q.value(3).toString();
        t.TextPred = q.value(4).toString();
        t.TextZa = q.value(5).toString();
        t.AutoPlatnostDo = q.value(6).toInt() != 0;
        t.AutoPlatnostPocet = q.value(7).toInt();
        list.append(t);
    }
    return list;
}

// Any row with the folded code counts, including the template being edited; saveTemplate skips the
// check when the code is unchanged apart from case.
bool codeTaken(Database &db, const QString &code)
{
    return db
        .scalar(QStringLiteral("SELECT ID FROM NabSablony WHERE CZFOLD(Zkratka) = :Zkratka"),
                {{QStringLiteral("Zkratka"), code.toCaseFolded()}})
        .isValid();
}

} // namespace

QList<OfferTemplate> loadTemplates(Database &db) { return readTemplates(db); }

std::optional<OfferTemplate> loadTemplate(Database &db, qint64 id)
{
    const QList<OfferTemplate> list = readTemplates(db, QStringLiteral(" WHERE ID = :ID"), {{QStringLiteral("ID"), id}});
    // IDs are unique, so at most one row matches.
    return list.isEmpty() ? std::nullopt : std::optional(list.first());
}

std::optional<OfferTemplate> findTemplate(Database &db, const QString &zkratka)
{
    // A blank code finds nothing and runs no query; the code is trimmed before it is compared.
    if (zkratka.trimmed().isEmpty())
        return std::nullopt;
    const QList<OfferTemplate> list = readTemplates(db, QStringLiteral(" WHERE CZFOLD(Zkratka) = :Zkratka"),
                                                    {{QStringLiteral("Zkratka"), zkratka.trimmed().toCaseFolded()}});
    return list.isEmpty() ? std::nullopt : std::optional(list.first());
}

void applyTemplate(OfferHeader &header, const OfferTemplate &t)
{
    header.TextPred = t.TextPred;
    header.TextZa = t.TextZa;
    // The heading is cut to kPopisWidth characters.
    header.Nadpis = t.Nadpis.left(kPopisWidth);
    // Validity is set only when the template asks for it and the issue date is valid. Otherwise
    // DatPlatnosti is left as it was.
    if (t.AutoPlatnostDo && header.DatVystaveni.isValid())
        header.DatPlatnosti = header.DatVystaveni.addDays(t.AutoPlatnostPocet);
}

TemplateSave saveTemplate(Session &s, OfferTemplate &t, const QString &storedCode)
{
    // The trimmed code is written back into `t`, so the caller sees what was stored.
    t.Zkratka = t.Zkratka.trimmed();
    if (t.Zkratka.isEmpty()) {
        s.prompter.warning(QStringLiteral("Musíte zadat zkratku."));
        return TemplateSave::KeepOpen;
    }
    // Codes compare without regard to case, so a code changed only in case is still unique.
    if (t.Zkratka.compare(storedCode, Qt::CaseInsensitive) != 0 && codeTaken(s.company, t.Zkratka)) {
        s.prompter.information(QStringLiteral("Zkratka \"%1\" již v seznamu existuje, zadejte jinou.").arg(t.Zkratka));
        return TemplateSave::KeepOpen;
    }
    const QVariantMap p = {
        {QStringLiteral("Zkratka"), t.Zkratka},
        {QStringLiteral("Nazev"), t.Nazev},
        {QStringLiteral("TextPred"), t.TextPred},
        {QStringLiteral("TextZa"), t.TextZa},
        {QStringLiteral("Nadpis"), t.Nadpis},
        {QStringLiteral("AutoPlatnostDo"), t.AutoPlatnostDo ? 1 : 0},
        {QStringLiteral("AutoPlatnostPocet"), t.AutoPlatnostPocet},
    };
    // ID 0 marks a new template.
    if (t.ID == 0) {
        if (!s.company.exec(QStringLiteral("INSERT INTO NabSablony (Zkratka, Nazev, TextPred, TextZa, Nadpis, "
                                           "AutoPlatnostDo, AutoPlatnostPocet) VALUES (:Zkratka, :Nazev, :TextPred, "
                                           ":TextZa, :Nadpis, :AutoPlatnostDo, :AutoPlatnostPocet)"),
                            p))
            return TemplateSave::Failed;
        // The new ID is stored in `t` before the reload check, so `t` carries it even when Failed
        // is returned.
        t.ID = s.company.lastInsertId();
        // Reading the new row back confirms that the insert stored a row under that ID.
        if (!loadTemplate(s.company, t.ID)) {
            s.prompter.error(kNewRowMissingText);
            return TemplateSave::Failed;
        }
        return TemplateSave::Saved;
    }
    QVariantMap update = p;
    update.insert(QStringLiteral("ID"), t.ID);
    if (!s.company.updateRow(QStringLiteral("UPDATE NabSablony SET Zkratka = :Zkratka, Nazev = :Nazev, TextPred = :TextPred, "
                                            "TextZa = :TextZa, Nadpis = :Nadpis, AutoPlatnostDo = :AutoPlatnostDo, "
                                            "AutoPlatnostPocet = :AutoPlatnostPocet WHERE ID = :ID"),
                             update))
        return TemplateSave::Failed;
    return TemplateSave::Saved;
}

bool deleteTemplate(Session &s, qint64 id)
{
    // Deleting needs the Delete right on the Nabidky module.
    if (!checkRight(s, Module::Nabidky, Access::Delete))
        return false;
    if (!loadTemplate(s.company, id)) {
        s.prompter.warning(kLostRecordText);
        return false;
    }
    // A template locked by another record lock is not deleted.
    if (lockedForDelete(s, kTemplateTable, id))
        return false;
    return s.company.exec(QStringLiteral("DELETE FROM NabSablony WHERE ID = :ID"), {{QStringLiteral("ID"), id}},
                          kTemplateTable);
}

} // namespace offers
