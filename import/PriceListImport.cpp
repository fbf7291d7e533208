// The price-list run: phase I writes every source row into Zasoby flagged (Chyba True, the run's
// mark in Znacka), phase II recalculates exactly the flagged rows of this run.
#include "import/ImportRunSupport.h"

#include "addressbook/TableStamps.h"
#include "core/Progress.h"
#include "core/Prompter.h"
#include "core/Session.h"
#include "core/db/Database.h"
#include "core/db/RowReader.h"
#include "pricelist/ItemRecalculation.h"
#include "pricelist/PriceArithmetic.h"
#include "pricelist/SheetsAndGroups.h"

#include <QSqlError>
#include <QVariant>

namespace import::detail {

namespace {

using Style = Protocol::Style;

// Every column of Zasoby but ID, in the order of the insert.
const QStringList &itemColumns()
{
    static const QStringList columns = {
        QStringLiteral("Sklad"),       QStringLiteral("Skupina"),     QStringLiteral("Popis"),
        QStringLiteral("Katalog"),     QStringLiteral("BarCode"),     QStringLiteral("Poznamka"),
        QStringLiteral("NakCena"),     QStringLiteral("PrCenaSDPH"),  QStringLiteral("PrCenaBDPH"),
        QStringLiteral("SDPH"),        QStringLiteral("SazbaDPH"),    QStringLiteral("TextMJ"),
        QStringLiteral("Nakladova"),   QStringLiteral("PLU"),         QStringLiteral("Zkratka"),
        QStringLiteral("Zaok"),        QStringLiteral("Marze"),       QStringLiteral("CenSkupina"),
        QStringLiteral("Prepocitat"),  QStringLiteral("Chyba"),       QStringLiteral("Identif"),
        QStringLiteral("Znacka"),      QStringLiteral("PrCenaSDPH1"), QStringLiteral("PrCenaBDPH1"),
        QStringLiteral("SDPH1"),       QStringLiteral("CenHlad1"),    QStringLiteral("PrCenaSDPH2"),
        QStringLiteral("PrCenaBDPH2"), QStringLiteral("SDPH2"),       QStringLiteral("CenHlad2"),
        QStringLiteral("PrCenaSDPH3"), QStringLiteral("PrCenaBDPH3"), QStringLiteral("SDPH3"),
        QStringLiteral("CenHlad3"),    QStringLiteral("TypHodnoty"),  QStringLiteral("Rabat"),
        QStringLiteral("Dostupnost"),  QStringLiteral("Obrazek"),     QStringLiteral("RepID"),
    };
    return columns;
}

// The reference column of Zasoby for a RefField code; empty for anything else.
QString referenceColumn(const QString &code)
{
    static const QList<std::pair<QString, QString>> map = {
        {QStringLiteral("KATALOG"), QStringLiteral("Katalog")}, {QStringLiteral("BARCODE"), QStringLiteral("BarCode")},
        {QStringLiteral("PLU"), QStringLiteral("PLU")},         {QStringLiteral("ZKRATKA"), QStringLiteral("Zkratka")},
        {QStringLiteral("POPIS"), QStringLiteral("Popis")},
    };
    for (const auto &[c, column] : map)
        if (c == code.trimmed().toUpper())
            return column;
    return {};
}

// Snapshot of the items this run updates, taken before their first update (temporary table of
// the connection), from which an interruption puts them back.
const QString kSnapshot = QStringLiteral("ImportPuvodniZasoby");

QString nonNull(const QString &s) { return s.isNull() ? QStringLiteral("") : s; }
QString cut(const QString &s, int width) { return nonNull(width > 0 ? s.left(width) : s); }

QString sheetName(Database &db, qint64 id)
{
    for (const pricelist::Sheet &sheet : pricelist::loadSheets(db))
        if (sheet.ID == id)
            return sheet.Nazev;
    return {};
}

// The values one source row gives, before they go into a statement.
struct RowValues
{
    std::array<QString, PriceFieldCount> texts;
    std::array<double, PriceFieldCount> numbers{};
    double rate = 0;
    double net = 0, gross = 0;
};

} // namespace

RunResult runPriceList(Session &s, const Definition &given, Protocol &p, const RunOptions &o)
{
    RunResult r;
    Definition d = given;
    dropVanishedPlaces(s.company, d);
    const PriceListSettings &set = d.price;
    r.mark = QDateTime::currentDateTime();
    writeStart(p, QStringLiteral("Import ceníku"));
    const auto fail = [&](const QString &line) {
        if (!line.isEmpty())
            p.add(line, Style::Red);
        r.outcome = RunOutcome::Failed;
        writeEnd(p);
        return r;
    };

    if (set.needsNewItemPlace() && (set.idListu <= 0 || set.idSkup <= 0))
        return fail(QStringLiteral(
            "!CHYBA - list nebo skupina pro zařazení nových položek již neexistuje - opravte definici importu"));
    if (set.porovnavat && set.hledatPouzeV) {
        if (set.idListuHledatV <= 0)
            return fail(QStringLiteral("!CHYBA - list, ve kterém má program hledat referenční položku (filtr) již "
                                       "neexistuje - opravte definici importu"));
        if (set.hledatVeSkup && set.idSkupHledatV <= 0)
            return fail(QStringLiteral("!CHYBA - skupina, ve které má program hledat referenční položku (filtr) již "
                                       "neexistuje - opravte definici importu"));
    }
    const QString refColumn = set.porovnavat ? referenceColumn(d.refField) : QString();
    if (set.porovnavat && (refColumn.isEmpty() || d.refDbField.isEmpty()))
        return fail(QStringLiteral("!CHYBA - ") + kReferenceMissingText);

    Source source;
    const QString file = o.fileName.isEmpty() ? d.dbFileName : o.fileName;
    if (!openSource(d, file, p, source))
        return fail({});
    SourceReader &reader = *source.reader;

    // Price groups with their level rows, read once for phase II.
    pricelist::ItemRecalculator recalculator(s);

    // Candidates, read once: items this run creates are never among them.
    Matcher matcher;
    QString filterSql;
    QVariantMap filterParams;
    if (set.porovnavat) {
        if (set.hledatPouzeV && set.hledatVeSkup) {
            filterSql = QStringLiteral(" WHERE (Sklad = :Sklad) AND (Skupina = :Skupina)");
            filterParams = {{QStringLiteral("Sklad"), set.idListuHledatV}, {QStringLiteral("Skupina"), set.idSkupHledatV}};
        } else if (set.hledatPouzeV) {
            filterSql = QStringLiteral(" WHERE Sklad = :Sklad");
            filterParams = {{QStringLiteral("Sklad"), set.idListuHledatV}};
        }
        RowReader candidates(s.company, QStringLiteral("SELECT ID, ") + refColumn + QStringLiteral(" FROM Zasoby") + filterSql,
                             filterParams);
        while (candidates.next())
            matcher.add(candidates.text(1), candidates.integer(0));
        if (!candidates.ok())
            return fail(QStringLiteral("!CHYBA při čtení ceníku: ") + s.company.lastError());
        matcher.finish();
    }

    // The first row is read ahead: an empty source is told before anything starts.
    bool pending = reader.next();
    if (!pending && !reader.errorText().isEmpty())
        return fail(readErrorLine({}, reader.errorText()));
    if (!pending) {
        p.add(QStringLiteral("• zdrojová databáze je prázdná"));
        writeTotals(p, r, true);
        writeEnd(p);
        return r;
    }

    const int refSourceColumn = set.porovnavat ? source.column(d.refDbField) : -1;
    if (set.porovnavat) {
        const ReferenceOption &ref = priceReferences().value(set.reference, priceReferences().first());
        p.add(QStringLiteral("• zahájen import dat - hledat podle (ref. pol.): ") + ref.text +
              QStringLiteral(", ref. pol. zdroj. databáze: [") + d.refDbField + QLatin1Char(']'));
        if (set.hledatPouzeV) {
            p.add(QStringLiteral("• filtr: zapnutý, hledat ref. pol. - pouze v listu \"") + sheetName(s.company, set.idListuHledatV) +
                  QLatin1Char('"'));
            if (set.hledatVeSkup) {
                const std::optional<pricelist::Group> g = pricelist::loadGroup(s.company, set.idSkupHledatV);
                p.add(QStringLiteral("    - pouze ve skupině \"") +
                      (g ? g->Nazev : QString()) + QLatin1Char('"'));
            }
        } else {
            p.add(QStringLiteral("  - filtr: vypnutý (hledat ref. pol. ve všech listech)"));
        }
    } else {
        p.add(QStringLiteral("• zahájen import dat - přidat vše jako nové"));
    }
    p.add(QStringLiteral("• operace může trvat delší dobu, prosím čekejte..."));
    p.add(QStringLiteral("• I. fáze - import dat ze zdrojového souboru"));

    std::array<FieldValue, PriceFieldCount> fields;
    for (int i = 0; i < PriceFieldCount; ++i)
        fields[size_t(i)] = FieldValue::make(set.fields[size_t(i)], source);
    const bool valueRow = fields[PfHodnota].on;
    const QString valueColumn = set.typHodnota == 1 ? QStringLiteral("Rabat") : QStringLiteral("Marze");
    const bool settingsOnUpdate = !set.nastavNaNove;
    // TypHodnoty goes once into an update: the recalculation setting's kind when it applies,
    // otherwise the kind of the imported value (so an imported rabat is a rabat).
    const bool prepocitatOnUpdate = set.checkPrepocitat && settingsOnUpdate;
    const int typHodnotyNew = set.checkPrepocitat ? set.prepocPodle : (valueRow ? set.typHodnota : 0);
    const int typHodnotyUpdate = prepocitatOnUpdate ? set.prepocPodle : set.typHodnota;
    const bool typHodnotyInUpdate = valueRow || prepocitatOnUpdate;

    // The update names only the ticked fields, in their fixed order; the values are bound.
    QString updateSql = QStringLiteral("UPDATE Zasoby SET Chyba = :Chyba, Znacka = :Znacka");
    const std::array<int, 10> textOrder = {PfPopis, PfKatalog, PfBarCode, PfPoznamka, PfSazbaDPH,
                                           PfTextMJ, PfObrazek, PfPLU, PfZkratka, PfNakCena};
    for (int f : textOrder)
        if (fields[size_t(f)].on)
            updateSql += QStringLiteral(", ") + priceFields()[size_t(f)].column + QStringLiteral(" = :") +
                         priceFields()[size_t(f)].column;
    if (valueRow)
        updateSql += QStringLiteral(", ") + valueColumn + QStringLiteral(" = :") + valueColumn;
    if (typHodnotyInUpdate)
        updateSql += QStringLiteral(", TypHodnoty = :TypHodnoty");
    if (fields[PfProdCena].on)
        updateSql += QStringLiteral(", PrCenaBDPH = :PrCenaBDPH, PrCenaSDPH = :PrCenaSDPH");
    if (settingsOnUpdate) {
        if (set.checkCenSkup)
            updateSql += QStringLiteral(", CenSkupina = :CenSkupina");
        if (set.checkIdentif)
            updateSql += QStringLiteral(", Identif = :Identif");
        if (set.checkZaokrouhleni)
            updateSql += QStringLiteral(", Zaok = :Zaok");
        if (set.checkTypCeny)
            updateSql += QStringLiteral(", SDPH = :SDPH");
        if (set.checkPrepocitat)
            updateSql += QStringLiteral(", Prepocitat = :Prepocitat");
    }
    updateSql += QStringLiteral(" WHERE ID = :IDZaznamu");

    QStringList insertColumns = itemColumns();
    const QString insertSql = QStringLiteral("INSERT INTO Zasoby (") + insertColumns.join(QStringLiteral(", ")) +
                              QStringLiteral(") VALUES (:") + insertColumns.join(QStringLiteral(", :")) + QLatin1Char(')');
    const QString columnList = QStringLiteral("ID, ") + itemColumns().join(QStringLiteral(", "));

    bool interrupted = false;
    bool failed = false;
    {
        stamps::SuspendedStamping quiet(s, {stamps::kZasoby, stamps::kSkupiny});
        s.progress.clearCancel();
        Database &db = s.company;
        db.exec(QStringLiteral("DROP TABLE IF EXISTS ") + kSnapshot, {}, {}, false);
        if (!db.exec(QStringLiteral("CREATE TEMP TABLE ") + kSnapshot + QStringLiteral(" AS SELECT ") + columnList +
                         QStringLiteral(" FROM Zasoby WHERE 1 = 0"),
                     {}, {}, false) ||
            !db.exec(QStringLiteral("CREATE UNIQUE INDEX ") + kSnapshot + QStringLiteral("_ID ON ") + kSnapshot +
                         QStringLiteral(" (ID)"),
                     {}, {}, false))
            return fail(QStringLiteral("!CHYBA při ukládání do databáze: ") + db.lastError());

        QSqlQuery verify = db.prepare(QStringLiteral("SELECT ") + (refColumn.isEmpty() ? QStringLiteral("Popis") : refColumn) +
                                      QStringLiteral(", SazbaDPH FROM Zasoby WHERE ID = :ID"));
        verify.setForwardOnly(true);
        QSqlQuery snapshot = db.prepare(QStringLiteral("INSERT INTO ") + kSnapshot + QStringLiteral(" (") + columnList +
                                        QStringLiteral(") SELECT ") + columnList +
                                        QStringLiteral(" FROM Zasoby WHERE ID = :ID AND NOT EXISTS (SELECT 1 FROM ") +
                                        kSnapshot + QStringLiteral(" WHERE ID = :Puvodni)"));
        QSqlQuery update = db.prepare(updateSql);
        QSqlQuery insert = db.prepare(insertSql);

        HeldRecords held(s, QStringLiteral("Zasoby"));
        held.refresh();
        Batches batches(db);
        batches.begin();
        const int batchSize = qMax(1, o.batchSize);
        const int checkEvery = qMax(1, o.checkEvery);
        if (o.progress)
            o.progress(0, source.rows);

        qint64 row = 0;
        RowValues v;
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

            // 1. Matching by the reference column, letter case ignored.
            qint64 matched = 0;
            double storedRate = 0;
            if (set.porovnavat) {
                if (refSourceColumn < 0) {
                    p.add(readErrorLine({}, QStringLiteral("sloupec \"") + d.refDbField +
                                                QStringLiteral("\" ve zdrojové tabulce není")),
                          Style::Red);
                    failed = true;
                    break;
                }
                const QString ref = reader.text(refSourceColumn);
                if (ref.isEmpty()) {
                    p.add(QStringLiteral("• varování: zdroj. řádek č. ") + QString::number(row) +
                          QStringLiteral(" - prázdná referenční položka (") + d.refDbField + QLatin1Char(')'));
                } else {
                    for (qint64 id : matcher.candidates(ref)) {
                        verify.bindValue(QStringLiteral(":ID"), id);
                        if (verify.exec() && verify.next() && sameReference(verify.value(0).toString(), ref)) {
                            matched = id;
                            storedRate = verify.value(1).toDouble();
                        }
                        verify.finish();
                        if (matched)
                            break;
                    }
                }
                if (!matched && !set.novaPolozka) {
                    ++r.skipped;
                    goto nextRow;
                }
            }
            if (matched && held.held(matched)) {
                p.add(QStringLiteral("• varování: zdroj. řádek č. ") + QString::number(row) +
                      QStringLiteral(" - položka je právě otevřená na jiné stanici, řádek nebyl naimportován"));
                ++r.skipped;
                goto nextRow;
            }

            // 2. The mapped values, texts cut to their columns.
            {
                QString error;
                QString failedField;
                v.rate = matched ? storedRate : 0;
                for (int f = 0; f < PriceFieldCount && failedField.isEmpty(); ++f) {
                    const FieldValue &fv = fields[size_t(f)];
                    if (!fv.on)
                        continue;
                    const TargetField &tf = priceFields()[size_t(f)];
                    if (tf.numeric) {
                        double n = 0;
                        if (!fv.number(reader, &n, &error))
                            failedField = f == PfHodnota ? QStringLiteral("\"Marze\" nebo \"Rabat\"")
                                                         : QLatin1Char('"') + tf.column + QLatin1Char('"');
                        v.numbers[size_t(f)] = n;
                        if (f == PfSazbaDPH)
                            v.rate = n;
                    } else {
                        QString t;
                        if (!fv.text(reader, &t, &error))
                            failedField = QLatin1Char('"') + tf.column + QLatin1Char('"');
                        v.texts[size_t(f)] = cut(t, tf.width);
                    }
                }
                if (!failedField.isEmpty()) {
                    p.add(readErrorLine(failedField, error), Style::Red);
                    failed = true;
                    break;
                }
                if (fields[PfProdCena].on) {
                    const double price = v.numbers[PfProdCena];
                    if (set.prodCenaTypCeny == 1) {
                        v.gross = price;
                        v.net = double(pricing::PrepocetDPH(true, pricing::DphBezDane, v.rate, price));
                    } else {
                        v.net = price;
                        v.gross = double(pricing::PrepocetDPH(false, pricing::DphSDani, v.rate, price));
                    }
                }
            }

            // 3. The statement.
            {
                QSqlQuery *q = nullptr;
                if (matched) {
                    snapshot.bindValue(QStringLiteral(":ID"), matched);
                    snapshot.bindValue(QStringLiteral(":Puvodni"), matched);
                    if (!db.execPrepared(snapshot)) {
                        p.add(QStringLiteral("!CHYBA při ukládání do databáze: ") + snapshot.lastError().text(), Style::Red);
                        failed = true;
                        break;
                    }
                    q = &update;
                    q->bindValue(QStringLiteral(":Chyba"), 1);
                    q->bindValue(QStringLiteral(":Znacka"), r.mark);
                    for (int f : textOrder)
                        if (fields[size_t(f)].on) {
                            const TargetField &tf = priceFields()[size_t(f)];
                            q->bindValue(QLatin1Char(':') + tf.column,
                                         tf.numeric ? QVariant(v.numbers[size_t(f)]) : QVariant(v.texts[size_t(f)]));
                        }
                    if (valueRow)
                        q->bindValue(QLatin1Char(':') + valueColumn, v.numbers[PfHodnota]);
                    if (typHodnotyInUpdate)
                        q->bindValue(QStringLiteral(":TypHodnoty"), typHodnotyUpdate);
                    if (fields[PfProdCena].on) {
                        q->bindValue(QStringLiteral(":PrCenaBDPH"), v.net);
                        q->bindValue(QStringLiteral(":PrCenaSDPH"), v.gross);
                    }
                    if (settingsOnUpdate) {
                        if (set.checkCenSkup)
                            q->bindValue(QStringLiteral(":CenSkupina"), cut(set.cenSkupina, 10));
                        if (set.checkIdentif)
                            q->bindValue(QStringLiteral(":Identif"), cut(set.identif, 255));
                        if (set.checkZaokrouhleni)
                            q->bindValue(QStringLiteral(":Zaok"), set.zaokrouhleni);
                        if (set.checkTypCeny)
                            q->bindValue(QStringLiteral(":SDPH"), set.typCeny == 1 ? 1 : 0);
                        if (set.checkPrepocitat)
                            q->bindValue(QStringLiteral(":Prepocitat"), set.prepocitat == 0 ? 1 : 0);
                    }
                    q->bindValue(QStringLiteral(":IDZaznamu"), matched);
                } else {
                    q = &insert;
                    const QString empty = QStringLiteral("");
                    auto text = [&](int f) { return fields[size_t(f)].on ? v.texts[size_t(f)] : empty; };
                    auto number = [&](int f) { return fields[size_t(f)].on ? v.numbers[size_t(f)] : 0.0; };
                    q->bindValue(QStringLiteral(":Sklad"), set.idListu);
                    q->bindValue(QStringLiteral(":Skupina"), set.idSkup);
                    q->bindValue(QStringLiteral(":Popis"), text(PfPopis));
                    q->bindValue(QStringLiteral(":Katalog"), text(PfKatalog));
                    q->bindValue(QStringLiteral(":BarCode"), text(PfBarCode));
                    q->bindValue(QStringLiteral(":Poznamka"), text(PfPoznamka));
                    q->bindValue(QStringLiteral(":NakCena"), number(PfNakCena));
                    q->bindValue(QStringLiteral(":PrCenaSDPH"), fields[PfProdCena].on ? v.gross : 0.0);
                    q->bindValue(QStringLiteral(":PrCenaBDPH"), fields[PfProdCena].on ? v.net : 0.0);
                    q->bindValue(QStringLiteral(":SDPH"), set.checkTypCeny && set.typCeny == 1 ? 1 : 0);
                    q->bindValue(QStringLiteral(":SazbaDPH"), number(PfSazbaDPH));
                    q->bindValue(QStringLiteral(":TextMJ"), text(PfTextMJ));
                    q->bindValue(QStringLiteral(":Nakladova"), 0);
                    q->bindValue(QStringLiteral(":PLU"), text(PfPLU));
                    q->bindValue(QStringLiteral(":Zkratka"), text(PfZkratka));
                    q->bindValue(QStringLiteral(":Zaok"), set.checkZaokrouhleni ? set.zaokrouhleni : 0);
                    q->bindValue(QStringLiteral(":Marze"), valueRow && set.typHodnota == 0 ? v.numbers[PfHodnota] : 0.0);
                    q->bindValue(QStringLiteral(":Rabat"), valueRow && set.typHodnota == 1 ? v.numbers[PfHodnota] : 0.0);
                    q->bindValue(QStringLiteral(":CenSkupina"), set.checkCenSkup ? cut(set.cenSkupina, 10) : empty);
                    q->bindValue(QStringLiteral(":Prepocitat"), set.checkPrepocitat && set.prepocitat == 0 ? 1 : 0);
                    q->bindValue(QStringLiteral(":Chyba"), 1);
                    q->bindValue(QStringLiteral(":Identif"), set.checkIdentif ? cut(set.identif, 255) : empty);
                    q->bindValue(QStringLiteral(":Znacka"), r.mark);
                    for (const char *n : {"1", "2", "3"}) {
                        q->bindValue(QStringLiteral(":PrCenaSDPH") + QLatin1String(n), 0.0);
                        q->bindValue(QStringLiteral(":PrCenaBDPH") + QLatin1String(n), 0.0);
                        q->bindValue(QStringLiteral(":SDPH") + QLatin1String(n), 0);
                        q->bindValue(QStringLiteral(":CenHlad") + QLatin1String(n), empty);
                    }
                    q->bindValue(QStringLiteral(":TypHodnoty"), typHodnotyNew);
                    q->bindValue(QStringLiteral(":Dostupnost"), empty);
                    q->bindValue(QStringLiteral(":Obrazek"), text(PfObrazek));
                    q->bindValue(QStringLiteral(":RepID"), Database::newGuid());
                }
                if (!db.execPrepared(*q)) {
                    p.add(QStringLiteral("!CHYBA při ukládání do databáze: ") + q->lastError().text(), Style::Red);
                    failed = true;
                    break;
                }
                if (matched)
                    ++r.updated;
                else
                    ++r.added;
            }

        nextRow:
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
                    // Nothing stays locked while the question waits.
                    batches.commit();
                    if (s.prompter.question(kStopImportQuestion)) {
                        interrupted = true;
                        break;
                    }
                    s.progress.clearCancel();
                    batches.begin();
                }
            }
        }
        // Rows written before a failure stay as written, flagged until recalculated.
        if (!batches.commit() && !failed && !interrupted) {
            p.add(QStringLiteral("!CHYBA při ukládání do databáze: ") + db.lastError(), Style::Red);
            failed = true;
        }
        if (o.progress)
            o.progress(row, source.rows);

        if (interrupted) {
            p.add(QStringLiteral("• stisknuto \"Přerušit\" - probíhá oprava integrity (odstranění nepřepočtených záznamů)..."));
            // Only the rows this run inserted go; the rows it updated get their old values back.
            Transaction t(db);
            QSqlQuery del = db.prepare(QStringLiteral("DELETE FROM Zasoby WHERE Chyba = 1 AND Znacka = :Znacka AND ID NOT IN "
                                                      "(SELECT ID FROM ") + kSnapshot + QLatin1Char(')'));
            del.bindValue(QStringLiteral(":Znacka"), r.mark);
            bool ok = db.execPrepared(del);
            r.removed = ok ? del.numRowsAffected() : 0;
            QStringList assignments;
            for (const QString &c : itemColumns())
                assignments << c + QStringLiteral(" = o.") + c;
            QSqlQuery restore = db.prepare(QStringLiteral("UPDATE Zasoby SET ") + assignments.join(QStringLiteral(", ")) +
                                           QStringLiteral(" FROM ") + kSnapshot +
                                           QStringLiteral(" AS o WHERE o.ID = Zasoby.ID"));
            ok = ok && db.execPrepared(restore);
            r.restored = ok ? restore.numRowsAffected() : 0;
            ok = ok && t.commit();
            if (!ok) {
                p.add(QStringLiteral("!CHYBA při ukládání do databáze: ") + db.lastError(), Style::Red);
                r.removed = r.restored = 0;
                failed = true;
            } else {
                p.add(QStringLiteral("• odstraněno nově přidaných záznamů: ") + QString::number(r.removed) +
                      QStringLiteral(", aktualizované záznamy vráceny do původního stavu: ") + QString::number(r.restored));
            }
        } else if (!failed) {
            p.add(QStringLiteral("• II. fáze - přepočet cen importovaných záznamů... [počkejte prosím na dokončení]"));
            s.progress.clearCancel();
            const qint64 total = db.scalar(QStringLiteral("SELECT count(*) FROM Zasoby WHERE Chyba = 1 AND Znacka = :Znacka"),
                                           {{QStringLiteral("Znacka"), r.mark}})
                                     .toLongLong();
            if (o.progress)
                o.progress(0, total);
            pricelist::ItemScope marked;
            marked.mark = r.mark;
            pricelist::RecalcOptions options;
            options.batchSize = qMax(1, qMin(batchSize, 2000));
            options.progress = [&](qint64 done) {
                if (o.progress)
                    o.progress(done, total);
            };
            options.confirmStop = [&] {
                if (s.prompter.question(kStopRecalculationQuestion))
                    return true;
                s.progress.clearCancel();
                return false;
            };
            const pricelist::RecalcResult rr = recalculator.run(marked, options);
            r.recalculated = rr.written;
            if (!rr.ok) {
                for (const QString &line : rr.lines)
                    p.add(QStringLiteral("!CHYBA při ukládání do databáze: ") + line, Style::Red);
                failed = true;
            } else if (rr.stopped) {
                interrupted = true;
            }
        }
        db.exec(QStringLiteral("DROP TABLE IF EXISTS ") + kSnapshot, {}, {}, false);
        s.progress.clearCancel();
    }

    if (!interrupted)
        writeTotals(p, r, true);
    if (interrupted)
        p.add(kInterruptedLine, Style::Bold);
    r.outcome = failed ? RunOutcome::Failed : interrupted ? RunOutcome::Interrupted : RunOutcome::Finished;
    writeEnd(p);
    return r;
}

} // namespace import::detail
