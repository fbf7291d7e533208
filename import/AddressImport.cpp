// The address-book run: one phase, each source row updates the matched company or adds one.
#include "import/ImportRunSupport.h"

#include "addressbook/TableStamps.h"
#include "core/Progress.h"
#include "core/Prompter.h"
#include "core/Session.h"
#include "core/db/Database.h"
#include "core/db/RowReader.h"

#include <QSqlError>
#include <QVariant>

namespace import::detail {

namespace {

using Style = Protocol::Style;

QString referenceColumn(const QString &code)
{
    static const QList<std::pair<QString, QString>> map = {
        {QStringLiteral("ICO"), QStringLiteral("ICO")},
        {QStringLiteral("EANKOD"), QStringLiteral("EANKod")},
        {QStringLiteral("NAZEV"), QStringLiteral("Nazev")},
    };
    for (const auto &[c, column] : map)
        if (c == code.trimmed().toUpper())
            return column;
    return {};
}

// The fields in the order of the update statement.
constexpr std::array<int, AddressFieldCount> kUpdateOrder = {AfNazev, AfUlice, AfMisto, AfPSC, AfStat, AfICO, AfTelefon,
                                                             AfFax, AfEmail, AfInternet, AfPoznamka, AfDIC, AfEAN, AfZprava};

QString cut(const QString &s, int width)
{
    const QString t = width > 0 ? s.left(width) : s;
    return t.isNull() ? QStringLiteral("") : t;
}

} // namespace

RunResult runAddressBook(Session &s, const Definition &d, Protocol &p, const RunOptions &o)
{
    RunResult r;
    const AddressSettings &set = d.address;
    r.mark = QDateTime::currentDateTime();
    writeStart(p, QStringLiteral("Import adresáře"));
    const auto fail = [&](const QString &line) {
        if (!line.isEmpty())
            p.add(line, Style::Red);
        r.outcome = RunOutcome::Failed;
        writeEnd(p);
        return r;
    };
    const QString refColumn = set.porovnavat ? referenceColumn(d.refField) : QString();
    if (set.porovnavat && (refColumn.isEmpty() || d.refDbField.isEmpty()))
        return fail(QStringLiteral("!CHYBA - ") + kReferenceMissingText);

    Source source;
    const QString file = o.fileName.isEmpty() ? d.dbFileName : o.fileName;
    if (!openSource(d, file, p, source))
        return fail({});
    SourceReader &reader = *source.reader;

    Matcher matcher;
    if (set.porovnavat) {
        RowReader candidates(s.company, QStringLiteral("SELECT ID, ") + refColumn + QStringLiteral(" FROM Adresar"));
        while (candidates.next())
            matcher.add(candidates.text(1), candidates.integer(0));
        if (!candidates.ok())
            return fail(QStringLiteral("!CHYBA při čtení adresáře: ") + s.company.lastError());
        matcher.finish();
    }

    // The first row is read ahead: an empty source is told before anything starts.
    bool pending = reader.next();
    if (!pending && !reader.errorText().isEmpty())
        return fail(readErrorLine({}, reader.errorText()));
    if (!pending) {
        p.add(QStringLiteral("• zdrojová databáze je prázdná"));
        writeTotals(p, r, false);
        writeEnd(p);
        return r;
    }
    const int refSourceColumn = set.porovnavat ? source.column(d.refDbField) : -1;
    if (set.porovnavat) {
        const ReferenceOption &ref = addressReferences().value(set.reference, addressReferences().first());
        p.add(QStringLiteral("• zahájen import dat - hledat podle (ref. pol.): ") + ref.text +
              QStringLiteral(", ref. pol. zdroj. databáze: [") + d.refDbField + QLatin1Char(']'));
    } else {
        p.add(QStringLiteral("• zahájen import dat - přidat vše jako nové"));
    }
    p.add(QStringLiteral("• operace může trvat delší dobu, prosím čekejte..."));

    std::array<FieldValue, AddressFieldCount> fields;
    for (int i = 0; i < AddressFieldCount; ++i)
        fields[size_t(i)] = FieldValue::make(set.fields[size_t(i)], source);
    const bool levelOnUpdate = set.checkCenHlad && !set.nastavNaNove;
    QString updateSql = QStringLiteral("UPDATE Adresar SET Znacka = :Znacka");
    for (int f : kUpdateOrder)
        if (fields[size_t(f)].on)
            updateSql += QStringLiteral(", ") + addressFields()[size_t(f)].column + QStringLiteral(" = :") +
                         addressFields()[size_t(f)].column;
    if (levelOnUpdate)
        updateSql += QStringLiteral(", CenHladina = :CenHladina");
    updateSql += QStringLiteral(" WHERE ID = :IDZaznamu");
    const QString insertSql = QStringLiteral(
        "INSERT INTO Adresar (Nazev, Ulice, Misto, Psc, Stat, ICO, Telefon, Fax, Email, WWW, Poznamka, DIC, EANKod, "
        "CenHladina, Zprava, RepID, Znacka) VALUES (:Nazev, :Ulice, :Misto, :Psc, :Stat, :ICO, :Telefon, :Fax, :Email, "
        ":WWW, :Poznamka, :DIC, :EANKod, :CenHladina, :Zprava, :RepID, :Znacka)");

    bool interrupted = false;
    bool failed = false;
    bool withoutTotals = false;
    {
        stamps::SuspendedStamping quiet(s, {stamps::kAdresar});
        s.progress.clearCancel();
        Database &db = s.company;
        QSqlQuery verify = db.prepare(QStringLiteral("SELECT ") + (refColumn.isEmpty() ? QStringLiteral("Nazev") : refColumn) +
                                      QStringLiteral(" FROM Adresar WHERE ID = :ID"));
        verify.setForwardOnly(true);
        QSqlQuery update = db.prepare(updateSql);
        QSqlQuery insert = db.prepare(insertSql);
        HeldRecords held(s, QStringLiteral("Adresar"));
        held.refresh();
        Batches batches(db);
        batches.begin();
        const int batchSize = qMax(1, o.batchSize);
        const int checkEvery = qMax(1, o.checkEvery);
        if (o.progress)
            o.progress(0, source.rows);
        std::array<QString, AddressFieldCount> values;

        qint64 row = 0;
        for (;;) {
            if (!pending && !reader.next()) {
                if (!reader.errorText().isEmpty()) {
                    p.add(readErrorLine({}, reader.errorText()), Style::Red);
                    failed = true;
                }
                break;
            }
            pending = false;
            ++row;
            ++r.sourceRows;
            qint64 matched = 0;
            if (set.porovnavat) {
                if (refSourceColumn < 0) {
                    p.add(readErrorLine({}, QStringLiteral("sloupec \"") + d.refDbField +
                                                QStringLiteral("\" ve zdrojové tabulce není")),
                          Style::Red);
                    failed = withoutTotals = true;
                    break;
                }
                const QString ref = reader.text(refSourceColumn);
                if (ref.isEmpty()) {
                    p.add(QStringLiteral("• varování: zdroj. řádek č. ") + QString::number(row) +
                          QStringLiteral(" - prázdná referenční položka (") + d.refDbField + QLatin1Char(')'));
                } else {
                    for (qint64 id : matcher.candidates(ref)) {
                        verify.bindValue(QStringLiteral(":ID"), id);
                        if (verify.exec() && verify.next() && sameReference(verify.value(0).toString(), ref))
                            matched = id;
                        verify.finish();
                        if (matched)
                            break;
                    }
                }
            }
            const bool skip = (set.porovnavat && !matched && !set.novaPolozka) || (matched && held.held(matched));
            if (matched && held.held(matched))
                p.add(QStringLiteral("• varování: zdroj. řádek č. ") + QString::number(row) +
                      QStringLiteral(" - firma je právě otevřená na jiné stanici, řádek nebyl naimportován"));
            if (skip) {
                ++r.skipped;
            } else {
                QString error, failedField;
                for (int f = 0; f < AddressFieldCount && failedField.isEmpty(); ++f) {
                    const FieldValue &fv = fields[size_t(f)];
                    values[size_t(f)] = QStringLiteral("");
                    if (!fv.on)
                        continue;
                    QString t;
                    if (!fv.text(reader, &t, &error))
                        failedField = QLatin1Char('"') + addressFields()[size_t(f)].column + QLatin1Char('"');
                    values[size_t(f)] = cut(t, addressFields()[size_t(f)].width);
                }
                if (!failedField.isEmpty()) {
                    p.add(readErrorLine(failedField, error), Style::Red);
                    failed = true;
                    break;
                }
                QSqlQuery &q = matched ? update : insert;
                q.bindValue(QStringLiteral(":Znacka"), r.mark);
                for (int f : kUpdateOrder)
                    if (!matched || fields[size_t(f)].on)
                        q.bindValue(QLatin1Char(':') + addressFields()[size_t(f)].column, values[size_t(f)]);
                if (matched) {
                    if (levelOnUpdate)
                        q.bindValue(QStringLiteral(":CenHladina"), cut(set.cenHlad, 10));
                    q.bindValue(QStringLiteral(":IDZaznamu"), matched);
                } else {
                    q.bindValue(QStringLiteral(":CenHladina"), set.checkCenHlad ? cut(set.cenHlad, 10) : QStringLiteral(""));
                    q.bindValue(QStringLiteral(":RepID"), Database::newGuid());
                }
                if (!db.execPrepared(q)) {
                    p.add(QStringLiteral("!CHYBA při ukládání do databáze: ") + q.lastError().text(), Style::Red);
                    failed = true;
                    break;
                }
                if (matched)
                    ++r.updated;
                else
                    ++r.added;
            }
            if (row % batchSize == 0) {
                if (!batches.row(1)) {
                    p.add(QStringLiteral("!CHYBA při ukládání do databáze: ") + db.lastError(), Style::Red);
                    failed = true;
                    break;
                }
                held.refresh();
            }
            if (row % checkEvery == 0) {
                if (o.progress)
                    o.progress(row, source.rows);
                if (s.progress.cancelRequested()) {
                    batches.commit();
                    if (s.prompter.question(kStopAddressImportQuestion)) {
                        interrupted = true;
                        break;
                    }
                    s.progress.clearCancel();
                    batches.begin();
                }
            }
        }
        if (!batches.commit() && !failed && !interrupted) {
            p.add(QStringLiteral("!CHYBA při ukládání do databáze: ") + db.lastError(), Style::Red);
            failed = true;
        }
        if (o.progress)
            o.progress(row, source.rows);
        s.progress.clearCancel();
    }
    if (interrupted)
        p.add(kInterruptedLine, Style::Bold);
    else if (!withoutTotals)
        writeTotals(p, r, false);
    r.outcome = failed ? RunOutcome::Failed : interrupted ? RunOutcome::Interrupted : RunOutcome::Finished;
    writeEnd(p);
    return r;
}

} // namespace import::detail
