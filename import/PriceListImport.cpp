// The price-list run: phase I writes every source row into Zasoby flagged (Chyba True, the run's
// mark in Znacka), phase II recalculates exactly the flagged rows of this run.
#include "import/ImportRunSupport.h"

#include "addressbook/TableStamps.h"
#include "core/Progress.h"
#include "core/Prompter.h"
#include "core/Session.h"
#include "core/db/Database.h"
#include "core/db/RowReader.h"
#include "core/db/Savepoint.h"
#include "core/db/ServerConnection.h"
#include "core/db/Statement.h"
#include "pricelist/ItemRecalculation.h"
#include "pricelist/PriceArithmetic.h"
#include "pricelist/SheetsAndGroups.h"

#include <QScopeGuard>
#include <QSqlError>
#include <QUuid>
#include <QVariant>

#include <memory>
#include <optional>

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

// The fields an update names, in their fixed order.
constexpr std::array<int, 10> kTextOrder = {PfPopis, PfKatalog, PfBarCode, PfPoznamka, PfSazbaDPH,
                                            PfTextMJ, PfObrazek, PfPLU, PfZkratka, PfNakCena};

// The indexed text columns an update may leave out when the row keeps its stored value: the engine
// rewrites every index entry of an assigned column (three indexes each here, in Czech order) even
// when the value stays, and a supplier's weekly list mostly repeats its descriptions and codes.
constexpr std::array<int, 5> kIndexedTexts = {PfPopis, PfKatalog, PfBarCode, PfPLU, PfZkratka};

// Phase I of the price list: one source row matched, snapshotted when it updates an item, and
// written. The statements run on the engine's API, prepared once; the values that are the same
// for every row of the run are bound once.
class PriceRowWriter : public RowWriter
{
public:
    PriceRowWriter(Session &s, const Definition &d, SourceReader &reader, const Matcher &matcher, const HeldRecords &held,
                   Protocol &p, const QString &refColumn, int refSourceColumn, const std::array<FieldValue, PriceFieldCount> &fields,
                   const QDateTime &mark)
        : m_s(s), m_d(d), m_set(d.price), m_reader(reader), m_matcher(matcher), m_held(held), m_p(p),
          m_refSourceColumn(refSourceColumn), m_fields(fields),
          m_verify(s.company, QStringLiteral("SELECT ") + (refColumn.isEmpty() ? QStringLiteral("Popis") : refColumn) +
                                  QStringLiteral(", SazbaDPH, Popis, Katalog, BarCode, PLU, Zkratka FROM Zasoby WHERE ID = :ID")),
          m_snapshot(s.company, QStringLiteral("INSERT INTO ") + kSnapshot + QStringLiteral(" (") + columnList() +
                                    QStringLiteral(") SELECT ") + columnList() +
                                    QStringLiteral(" FROM Zasoby WHERE ID = :ID AND NOT EXISTS (SELECT 1 FROM ") + kSnapshot +
                                    QStringLiteral(" WHERE ID = :Puvodni)")),
          m_insert(s.company, insertSql(1)),
          m_insertChunk(s.company, insertSql(kInsertChunk))
    {
        m_markText = Statement::dateTimeText(mark);
        bindConstants(m_insert, 1);
        bindConstants(m_insertChunk, kInsertChunk);
        m_pending.reserve(kInsertChunk);
    }

    // The statements could not be prepared: the engine's message.
    QString error() const
    {
        for (const Statement *q : {&m_verify, &m_snapshot, &m_insert, &m_insertChunk})
            if (!q->ok())
                return q->error();
        return update(0).q.ok() ? QString() : update(0).q.error();
    }

    static QString columnList() { return QStringLiteral("ID, ") + itemColumns().join(QStringLiteral(", ")); }

    bool write(qint64 row, RunResult &r) override
    {
        // 1. Matching by the reference column, letter case ignored.
        qint64 matched = 0;
        double storedRate = 0;
        if (m_set.porovnavat) {
            if (m_refSourceColumn < 0) {
                m_p.add(missingReferenceLine(m_d.refDbField), Style::Red);
                return false;
            }
            const QString ref = m_reader.text(m_refSourceColumn);
            if (ref.isEmpty())
                m_p.add(emptyReferenceLine(row, m_d.refDbField));
            else
                matched = m_matcher.find(ref, m_verify);
            if (matched) {
                storedRate = m_verify.real(1);
                for (size_t i = 0; i < kIndexedTexts.size(); ++i)
                    m_stored[i] = m_verify.isText(2 + int(i)) ? m_verify.text(2 + int(i)) : QString();
            }
            m_verify.reset();
            if (!matched && !m_set.novaPolozka) {
                ++r.skipped;
                return true;
            }
        }
        if (matched && m_held.held(matched)) {
            m_p.add(QStringLiteral("• varování: zdroj. řádek č. ") + QString::number(row) +
                    QStringLiteral(" - položka je právě otevřená na jiné stanici, řádek nebyl naimportován"));
            ++r.skipped;
            return true;
        }

        // 2. The mapped values, texts cut to their columns.
        RowValues &v = m_values;
        QString error;
        QString failedField;
        v.rate = matched ? storedRate : 0;
        for (int f = 0; f < PriceFieldCount && failedField.isEmpty(); ++f) {
            const FieldValue &fv = m_fields[size_t(f)];
            if (!fv.on)
                continue;
            const TargetField &tf = priceFields()[size_t(f)];
            if (tf.numeric) {
                double n = 0;
                if (!fv.number(m_reader, &n, &error))
                    failedField = f == PfHodnota ? QStringLiteral("\"Marze\" nebo \"Rabat\"")
                                                 : QLatin1Char('"') + tf.column + QLatin1Char('"');
                v.numbers[size_t(f)] = n;
                if (f == PfSazbaDPH)
                    v.rate = n;
            } else {
                QString t;
                if (!fv.text(m_reader, &t, &error))
                    failedField = QLatin1Char('"') + tf.column + QLatin1Char('"');
                v.texts[size_t(f)] = cut(t, tf.width);
            }
        }
        if (!failedField.isEmpty()) {
            m_p.add(readErrorLine(failedField, error), Style::Red);
            return false;
        }
        if (m_fields[PfProdCena].on) {
            const double price = v.numbers[PfProdCena];
            if (m_set.prodCenaTypCeny == 1) {
                v.gross = price;
                v.net = double(pricing::PrepocetDPH(true, pricing::DphBezDane, v.rate, price));
            } else {
                v.net = price;
                v.gross = double(pricing::PrepocetDPH(false, pricing::DphSDani, v.rate, price));
            }
        }

        // 3. The statement.
        if (matched) {
            // The snapshot and the update stand or go together, and a failed one leaves the rows
            // before it in the batch (a savepoint on the server, where it would abort the batch).
            RowSavepoint saved(m_s.company);
            m_snapshot.bindInteger(1, matched);
            m_snapshot.bindInteger(2, matched);
            if (!m_snapshot.exec())
                return failed(m_snapshot);
            // The indexed texts that stay as stored are left out of the update.
            int kept = 0;
            for (size_t i = 0; i < kIndexedTexts.size(); ++i) {
                const QString &stored = m_stored[i];
                if (m_fields[size_t(kIndexedTexts[i])].on && !stored.isNull() && stored == v.texts[size_t(kIndexedTexts[i])])
                    kept |= 1 << i;
            }
            Update &u = update(kept);
            for (int f : kTextOrder)
                if (m_fields[size_t(f)].on) {
                    if (priceFields()[size_t(f)].numeric)
                        u.q.bindReal(u.at[size_t(f)], v.numbers[size_t(f)]);
                    else
                        u.q.bindText(u.at[size_t(f)], v.texts[size_t(f)]);
                }
            if (m_fields[PfHodnota].on)
                u.q.bindReal(u.at[PfHodnota], v.numbers[PfHodnota]);
            if (m_fields[PfProdCena].on) {
                u.q.bindReal(u.netAt, v.net);
                u.q.bindReal(u.grossAt, v.gross);
            }
            u.q.bindInteger(u.idAt, matched);
            if (!u.q.exec())
                return failed(u.q);
            if (!saved.end(true))
                return failed(m_s.company.lastError());
            ++r.updated;
        } else {
            // New items go in statements of several rows: a statement per row cost the engine as
            // much again as the row (cursors on the table and every index opened and closed).
            m_pending.push_back({v, QUuid::createUuid().toByteArray(QUuid::WithBraces).toUpper()});
            if (int(m_pending.size()) == kInsertChunk && !flush(r))
                return false;
        }
        return true;
    }

    // Writes the new items still waiting; false after the red line.
    bool flush(RunResult &r) override
    {
        if (m_pending.empty())
            return true;
        // The rows go once, whatever becomes of them: a run that failed here flushes again at its
        // end and must not write (or count) them twice.
        const auto once = qScopeGuard([this] { m_pending.clear(); });
        const bool chunk = int(m_pending.size()) == kInsertChunk;
        if (chunk) {
            for (size_t i = 0; i < m_pending.size(); ++i)
                bindNew(m_insertChunk, int(i) * kInsertColumns, m_pending[i]);
            RowSavepoint saved(m_s.company);
            if (saved.end(m_insertChunk.exec())) {
                r.added += kInsertChunk;
                return true;
            }
            // SQLite's OR FAIL kept the rows before the bad one and the run ends there; they are
            // counted by their RepID. The server undid the whole statement (back to the
            // savepoint): there the rows go again one by one, up to the bad one, so that the
            // same rows stay.
            if (!serverOf(m_s.company)) {
                Statement stored(m_s.company, QStringLiteral("SELECT 1 FROM Zasoby WHERE RepID = :RepID"));
                for (const NewItem &item : m_pending) {
                    stored.bindUtf8(1, item.repId);
                    if (stored.next())
                        ++r.added;
                    stored.reset();
                }
                return failed(m_insertChunk);
            }
        }
        for (const NewItem &item : m_pending) {
            bindNew(m_insert, 0, item);
            RowSavepoint saved(m_s.company);
            if (!saved.end(m_insert.exec()))
                return failed(m_insert);
            ++r.added;
        }
        return true;
    }

private:
    static constexpr int kInsertColumns = 39;  // itemColumns()
    static constexpr int kInsertChunk = 32;
    struct NewItem
    {
        RowValues v;
        QByteArray repId;
    };

    static QString insertSql(int rows)
    {
        QStringList values;
        for (int i = 0; i < rows; ++i) {
            QStringList names;
            for (const QString &c : itemColumns())
                // A suffix that no column name ends in, so that ":PrCenaSDPH" of row 1 is not ":PrCenaSDPH1".
                names << QLatin1Char(':') + c + (rows > 1 ? QStringLiteral("_") + QString::number(i) : QString());
            values << QLatin1Char('(') + names.join(QStringLiteral(", ")) + QLatin1Char(')');
        }
        // A statement of several rows that may be aborted halfway keeps a copy of every page it
        // touches (the engine's statement journal), which cost more than it saved. A failure here
        // is a failure of the run whichever way it is undone; FAIL keeps the rows before it, as
        // a statement per row did, and the engine rolls the batch back on a disk error.
        return (rows > 1 ? QStringLiteral("INSERT OR FAIL INTO Zasoby (") : QStringLiteral("INSERT INTO Zasoby (")) +
               itemColumns().join(QStringLiteral(", ")) + QStringLiteral(") VALUES ") + values.join(QStringLiteral(", "));
    }

    // The values of a new item that come from its row, at the positions of itemColumns() after base;
    // a field not mapped keeps the empty value bound once.
    void bindNew(Statement &q, int base, const NewItem &item) const
    {
        const RowValues &v = item.v;
        const auto text = [&](int column, int f) {
            if (m_fields[size_t(f)].on)
                q.bindText(base + column, v.texts[size_t(f)]);
        };
        const auto number = [&](int column, int f) {
            if (m_fields[size_t(f)].on)
                q.bindReal(base + column, v.numbers[size_t(f)]);
        };
        text(3, PfPopis);
        text(4, PfKatalog);
        text(5, PfBarCode);
        text(6, PfPoznamka);
        number(7, PfNakCena);
        if (m_fields[PfProdCena].on) {
            q.bindReal(base + 8, v.gross);
            q.bindReal(base + 9, v.net);
        }
        number(11, PfSazbaDPH);
        text(12, PfTextMJ);
        text(14, PfPLU);
        text(15, PfZkratka);
        if (m_fields[PfHodnota].on)
            q.bindReal(base + (m_set.typHodnota == 1 ? 36 : 17), v.numbers[PfHodnota]);
        text(38, PfObrazek);
        q.bindUtf8(base + 39, item.repId);
    }

    QString valueColumn() const { return m_set.typHodnota == 1 ? QStringLiteral("Rabat") : QStringLiteral("Marze"); }
    bool settingsOnUpdate() const { return !m_set.nastavNaNove; }
    // TypHodnoty goes once into an update: the recalculation setting's kind when it applies,
    // otherwise the kind of the imported value (so an imported rabat is a rabat).
    bool prepocitatOnUpdate() const { return m_set.checkPrepocitat && settingsOnUpdate(); }
    bool typHodnotyInUpdate() const { return m_fields[PfHodnota].on || prepocitatOnUpdate(); }

    // The update names only the ticked fields, in their fixed order; the values are bound.
    QString updateSql(int kept) const
    {
        const auto keptField = [kept](int f) {
            for (size_t i = 0; i < kIndexedTexts.size(); ++i)
                if (kIndexedTexts[i] == f)
                    return (kept & (1 << i)) != 0;
            return false;
        };
        QString sql = QStringLiteral("UPDATE Zasoby SET Chyba = :Chyba, Znacka = :Znacka");
        for (int f : kTextOrder)
            if (m_fields[size_t(f)].on && !keptField(f))
                sql += QStringLiteral(", ") + priceFields()[size_t(f)].column + QStringLiteral(" = :") +
                       priceFields()[size_t(f)].column;
        if (m_fields[PfHodnota].on)
            sql += QStringLiteral(", ") + valueColumn() + QStringLiteral(" = :") + valueColumn();
        if (typHodnotyInUpdate())
            sql += QStringLiteral(", TypHodnoty = :TypHodnoty");
        if (m_fields[PfProdCena].on)
            sql += QStringLiteral(", PrCenaBDPH = :PrCenaBDPH, PrCenaSDPH = :PrCenaSDPH");
        if (settingsOnUpdate()) {
            if (m_set.checkCenSkup)
                sql += QStringLiteral(", CenSkupina = :CenSkupina");
            if (m_set.checkIdentif)
                sql += QStringLiteral(", Identif = :Identif");
            if (m_set.checkZaokrouhleni)
                sql += QStringLiteral(", Zaok = :Zaok");
            if (m_set.checkTypCeny)
                sql += QStringLiteral(", SDPH = :SDPH");
            if (m_set.checkPrepocitat)
                sql += QStringLiteral(", Prepocitat = :Prepocitat");
        }
        return sql + QStringLiteral(" WHERE ID = :IDZaznamu");
    }

    // An update statement for the indexed texts kept (a bit per kIndexedTexts), with the positions
    // of its per-row parameters; the values the same for every row are bound once.
    struct Update
    {
        Statement q;
        std::array<int, PriceFieldCount> at{};
        int netAt = 0, grossAt = 0, idAt = 0;
        Update(Database &db, const QString &sql) : q(db, sql) {}
    };

    Update &update(int kept) const
    {
        std::unique_ptr<Update> &slot = m_updates[size_t(kept)];
        if (slot)
            return *slot;
        slot = std::make_unique<Update>(m_s.company, updateSql(kept));
        Update &u = *slot;
        const auto named = [&u](const char *name) { return u.q.parameter(QLatin1String(name)); };
        for (int f : kTextOrder)
            u.at[size_t(f)] = u.q.parameter(priceFields()[size_t(f)].column);
        u.at[PfHodnota] = u.q.parameter(valueColumn());
        u.netAt = named("PrCenaBDPH");
        u.grossAt = named("PrCenaSDPH");
        u.idAt = named("IDZaznamu");
        const PriceListSettings &set = m_set;
        u.q.bindInteger(named("Chyba"), 1);
        u.q.bindUtf8(named("Znacka"), m_markText);
        if (typHodnotyInUpdate())
            u.q.bindInteger(named("TypHodnoty"), prepocitatOnUpdate() ? set.prepocPodle : set.typHodnota);
        if (settingsOnUpdate()) {
            if (set.checkCenSkup)
                u.q.bindText(named("CenSkupina"), cut(set.cenSkupina, 10));
            if (set.checkIdentif)
                u.q.bindText(named("Identif"), cut(set.identif, 255));
            if (set.checkZaokrouhleni)
                u.q.bindInteger(named("Zaok"), set.zaokrouhleni);
            if (set.checkTypCeny)
                u.q.bindInteger(named("SDPH"), set.typCeny == 1 ? 1 : 0);
            if (set.checkPrepocitat)
                u.q.bindInteger(named("Prepocitat"), set.prepocitat == 0 ? 1 : 0);
        }
        return u;
    }

    void bindConstants(Statement &insert, int rows)
    {
        for (int i = 0; i < rows; ++i)
            bindInsertConstants(insert, i * kInsertColumns);
    }

    void bindInsertConstants(Statement &q, int base)
    {
        const QByteArray &markText = m_markText;
        const QString empty = QStringLiteral("");
        const PriceListSettings &set = m_set;

        // Every column of the insert in itemColumns() order; the mapped ones are bound again per row.
        int at = base + 1;
        q.bindInteger(at++, set.idListu);                                             // Sklad
        q.bindInteger(at++, set.idSkup);                                              // Skupina
        for (int i = 0; i < 4; ++i)                                                   // Popis, Katalog, BarCode, Poznamka
            q.bindText(at++, empty);
        q.bindReal(at++, 0.0);                                                        // NakCena
        q.bindReal(at++, 0.0);                                                        // PrCenaSDPH
        q.bindReal(at++, 0.0);                                                        // PrCenaBDPH
        q.bindInteger(at++, set.checkTypCeny && set.typCeny == 1 ? 1 : 0);            // SDPH
        q.bindReal(at++, 0.0);                                                        // SazbaDPH
        q.bindText(at++, empty);                                                      // TextMJ
        q.bindInteger(at++, 0);                                                       // Nakladova
        q.bindText(at++, empty);                                                      // PLU
        q.bindText(at++, empty);                                                      // Zkratka
        q.bindInteger(at++, set.checkZaokrouhleni ? set.zaokrouhleni : 0);            // Zaok
        q.bindReal(at++, 0.0);                                                        // Marze
        q.bindText(at++, set.checkCenSkup ? cut(set.cenSkupina, 10) : empty);         // CenSkupina
        q.bindInteger(at++, set.checkPrepocitat && set.prepocitat == 0 ? 1 : 0);      // Prepocitat
        q.bindInteger(at++, 1);                                                       // Chyba
        q.bindText(at++, set.checkIdentif ? cut(set.identif, 255) : empty);           // Identif
        q.bindUtf8(at++, markText);                                                   // Znacka
        for (int n = 0; n < 3; ++n) {                                                 // PrCenaSDPHn, PrCenaBDPHn, SDPHn, CenHladn
            q.bindReal(at++, 0.0);
            q.bindReal(at++, 0.0);
            q.bindInteger(at++, 0);
            q.bindText(at++, empty);
        }
        q.bindInteger(at++, set.checkPrepocitat ? set.prepocPodle : (m_fields[PfHodnota].on ? set.typHodnota : 0));  // TypHodnoty
        q.bindReal(at++, 0.0);                                                        // Rabat
        q.bindText(at++, empty);                                                      // Dostupnost
        q.bindText(at++, empty);                                                      // Obrazek
        Q_ASSERT(at == base + 39);                                                    // RepID, per row
    }

    bool failed(const Statement &q) { return failed(q.error()); }
    bool failed(const QString &error)
    {
        m_p.add(QStringLiteral("!CHYBA při ukládání do databáze: ") + error, Style::Red);
        return false;
    }

    Session &m_s;
    const Definition &m_d;
    const PriceListSettings &m_set;
    SourceReader &m_reader;
    const Matcher &m_matcher;
    const HeldRecords &m_held;
    Protocol &m_p;
    int m_refSourceColumn;
    const std::array<FieldValue, PriceFieldCount> &m_fields;
    RowValues m_values;
    QByteArray m_markText;
    // The matched item's stored indexed texts (null: not stored as text).
    std::array<QString, kIndexedTexts.size()> m_stored;
    Statement m_verify;
    Statement m_snapshot;
    Statement m_insert;
    Statement m_insertChunk;
    std::vector<NewItem> m_pending;
    // Prepared as the rows need them.
    mutable std::array<std::unique_ptr<Update>, 1 << kIndexedTexts.size()> m_updates;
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
    bool interrupted = false;
    bool failed = false;
    {
        stamps::SuspendedStamping quiet(s, {stamps::kZasoby, stamps::kSkupiny});
        s.progress.clearCancel();
        Database &db = s.company;
        db.exec(QStringLiteral("DROP TABLE IF EXISTS ") + kSnapshot, {}, {}, false);
        if (!db.exec(QStringLiteral("CREATE TEMP TABLE ") + kSnapshot + QStringLiteral(" AS SELECT ") +
                         PriceRowWriter::columnList() + QStringLiteral(" FROM Zasoby WHERE 1 = 0"),
                     {}, {}, false) ||
            !db.exec(QStringLiteral("CREATE UNIQUE INDEX ") + kSnapshot + QStringLiteral("_ID ON ") + kSnapshot +
                         QStringLiteral(" (ID)"),
                     {}, {}, false))
            return fail(QStringLiteral("!CHYBA při ukládání do databáze: ") + db.lastError());

        HeldRecords held(s, QStringLiteral("Zasoby"));
        std::optional<PriceRowWriter> writer;
        writer.emplace(s, d, reader, matcher, held, p, refColumn, refSourceColumn, fields, r.mark);
        if (const QString error = writer->error(); !error.isEmpty()) {
            writer.reset();
            db.exec(QStringLiteral("DROP TABLE IF EXISTS ") + kSnapshot, {}, {}, false);
            return fail(QStringLiteral("!CHYBA při ukládání do databáze: ") + error);
        }
        const RowsEnd end = writeRows(s, source, pending, *writer, held, kStopImportQuestion, p, r, o);
        // Its statements end before the snapshot table is dropped or the rows are put back.
        writer.reset();
        failed = end == RowsEnd::Failed;
        interrupted = end == RowsEnd::Interrupted;
        const int batchSize = qMax(1, o.batchSize);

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
            options.batchSize = batchSize;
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
