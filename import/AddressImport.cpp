// The address-book run: one phase, each source row updates the matched company or adds one.
#include "import/ImportRunSupport.h"

#include "addressbook/TableStamps.h"
#include "core/Progress.h"
#include "core/Prompter.h"
#include "core/Session.h"
#include "core/db/Database.h"
#include "core/db/RowReader.h"
#include "core/db/Savepoint.h"
#include "core/db/Statement.h"

#include <QUuid>
#include <QVariant>

namespace import::detail {

namespace {

using Style = Protocol::Style;

// Maps a reference code, trimmed and upper-cased, to the Adresar column used for matching, e.g. "
// eankod" gives "EANKod". An unknown code gives an empty string, which runAddressBook reports as a
// missing reference before anything is read.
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

// Shortens to width characters when width is positive and keeps the whole text otherwise, e.g.
// ("abcdef", 3) gives "abc". A null result is turned into an empty, non-null string.
QString cut(const QString &s, int width)
{
    const QString t = width > 0 ? s.left(width) : s;
    return t.isNull() ? QStringLiteral("") : t;
}

// One source row of the address book: matched, then the company updated or added. The statements
// run on the engine's API, prepared once; the values that are the same for every row are bound once.
class AddressRowWriter : public RowWriter
{
public:
    // The three statements are declared after m_fields and m_set, so they are built last and
    // updateSql() can already read both. m_verify reads the reference column, or Nazev when there
    // is none, for one ID.
    AddressRowWriter(Session &s, const Definition &d, SourceReader &reader, const Matcher &matcher, const HeldRecords &held,
                     Protocol &p, const QString &refColumn, int refSourceColumn,
                     const std::array<FieldValue, AddressFieldCount> &fields, const QDateTime &mark)
        : m_db(s.company), m_d(d), m_set(d.address), m_reader(reader), m_matcher(matcher), m_held(held), m_p(p),
          m_refSourceColumn(refSourceColumn), m_fields(fields),
          m_verify(s.company, QStringLiteral("SELECT ") + (refColumn.isEmpty() ? QStringLiteral("Nazev") : refColumn) +
                                  QStringLiteral(" FROM Adresar WHERE ID = :ID")),
          m_update(s.company, updateSql()),
          m_insert(s.company, QStringLiteral(
              "INSERT INTO Adresar (Nazev, Ulice, Misto, Psc, Stat, ICO, Telefon, Fax, Email, WWW, Poznamka, DIC, EANKod, "
              "CenHladina, Zprava, RepID, Znacka) VALUES (:Nazev, :Ulice, :Misto, :Psc, :Stat, :ICO, :Telefon, :Fax, :Email, "
              ":WWW, :Poznamka, :DIC, :EANKod, :CenHladina, :Zprava, :RepID, :Znacka)"))
    {
        // Parameter indexes are looked up once per field. Znacka gets the run's mark and
        // CenHladina has the same value for every row, so both are bound here; write() binds only
        // the field values and the ID or RepID.
        const QByteArray markText = Statement::dateTimeText(mark);
        for (int f : kUpdateOrder) {
            m_updateAt[size_t(f)] = m_update.parameter(addressFields()[size_t(f)].column);
            m_insertAt[size_t(f)] = m_insert.parameter(addressFields()[size_t(f)].column);
        }
        m_update.bindUtf8(m_update.parameter(QStringLiteral("Znacka")), markText);
        // This is the same condition updateSql() uses to add CenHladina, so the parameter is bound
        // exactly when the SQL has it. The insert always binds CenHladina, empty when checkCenHlad
        // is off.
        if (levelOnUpdate())
            m_update.bindText(m_update.parameter(QStringLiteral("CenHladina")), cut(m_set.cenHlad, 10));
        m_updateIdAt = m_update.parameter(QStringLiteral("IDZaznamu"));
        m_insert.bindUtf8(m_insert.parameter(QStringLiteral("Znacka")), markText);
        m_insert.bindText(m_insert.parameter(QStringLiteral("CenHladina")),
                          m_set.checkCenHlad ? cut(m_set.cenHlad, 10) : QStringLiteral(""));
        m_insertRepIdAt = m_insert.parameter(QStringLiteral("RepID"));
    }

    // Reports the first statement that failed to prepare; runAddressBook checks this before any
    // row is written.
    QString error() const
    {
        for (const Statement *q : {&m_verify, &m_update, &m_insert})
            if (!q->ok())
                return q->error();
        return {};
    }

    // The reference column was missing: the run ends without its totals.
    bool withoutTotals() const { return m_withoutTotals; }

    bool write(qint64 row, RunResult &r) override
    {
        // matched holds the Adresar ID that was found, with 0 meaning no match; it also chooses
        // insert over update below.
        qint64 matched = 0;
        if (m_set.porovnavat) {
            // Without a source column for the reference no row can be matched, so the row fails at
            // once and the run writes no totals.
            if (m_refSourceColumn < 0) {
                m_p.add(missingReferenceLine(m_d.refDbField), Style::Red);
                m_withoutTotals = true;
                return false;
            }
            const QString ref = m_reader.text(m_refSourceColumn);
            if (ref.isEmpty())
                m_p.add(emptyReferenceLine(row, m_d.refDbField));
            else
                matched = m_matcher.find(ref, m_verify);
            // Reset after every lookup so the same prepared query can run again for the next row.
            m_verify.reset();
        }
        // A row is skipped when porovnavat is on, nothing matched and novaPolozka is off (e.g. an
        // empty or unknown reference), or when the matched company is held elsewhere. Otherwise it
        // updates when matched and adds when not.
        const bool skip = (m_set.porovnavat && !matched && !m_set.novaPolozka) || (matched && m_held.held(matched));
        if (matched && m_held.held(matched))
            m_p.add(QStringLiteral("• varování: zdroj. řádek č. ") + QString::number(row) +
                    QStringLiteral(" - firma je právě otevřená na jiné stanici, řádek nebyl naimportován"));
        if (skip) {
            ++r.skipped;
            return true;
        }
        QString error, failedField;
        // Every value is first reset to empty, so a field that is off carries an empty string into
        // the insert. The loop stops at the first field that cannot be read, and the row fails
        // with that field's name.
        for (int f = 0; f < AddressFieldCount && failedField.isEmpty(); ++f) {
            const FieldValue &fv = m_fields[size_t(f)];
            m_values[size_t(f)] = QStringLiteral("");
            if (!fv.on)
                continue;
            QString t;
            if (!fv.text(m_reader, &t, &error))
                failedField = QLatin1Char('"') + addressFields()[size_t(f)].column + QLatin1Char('"');
            m_values[size_t(f)] = cut(t, addressFields()[size_t(f)].width);
        }
        if (!failedField.isEmpty()) {
            m_p.add(readErrorLine(failedField, error), Style::Red);
            return false;
        }
        // An update binds only the fields that are on, matching the SET list of updateSql(); an
        // insert binds every field in kUpdateOrder.
        Statement &q = matched ? m_update : m_insert;
        for (int f : kUpdateOrder)
            if (!matched || m_fields[size_t(f)].on)
                q.bindText((matched ? m_updateAt : m_insertAt)[size_t(f)], m_values[size_t(f)]);
        // The update targets the matched ID; each inserted company gets a fresh upper-case braced
        // UUID as RepID.
        if (matched)
            q.bindInteger(m_updateIdAt, matched);
        else
            q.bindUtf8(m_insertRepIdAt, QUuid::createUuid().toByteArray(QUuid::WithBraces).toUpper());
        // A failed row leaves the rows before it in the batch (a savepoint on the server, where it
        // would abort the batch).
        RowSavepoint saved(m_db);
        if (!saved.end(q.exec())) {
            m_p.add(QStringLiteral("!CHYBA při ukládání do databáze: ") + q.error(), Style::Red);
            return false;
        }
        // The counts change only after the statement and its savepoint have both succeeded.
        if (matched)
            ++r.updated;
        else
            ++r.added;
        return true;
    }

private:
    // Shared by the constructor and updateSql() so the SET column and its binding stay in step.
    bool levelOnUpdate() const { return m_set.checkCenHlad && !m_set.nastavNaNove; }

    // Builds the SET list from the fields that are on, always starting with Znacka. With two
    // fields on, it sets Znacka and those two columns, plus CenHladina when levelOnUpdate(), for
    // the row whose ID is bound as IDZaznamu.
    QString updateSql() const
    {
        QString sql = QStringLiteral("UPDATE Adresar SET Znacka = :Znacka");
        for (int f : kUpdateOrder)
            if (m_fields[size_t(f)].on)
                sql += QStringLiteral(", ") + addressFields()[size_t(f)].column + QStringLiteral(" = :") +
                       addressFields()[size_t(f)].column;
        if (levelOnUpdate())
            sql += QStringLiteral(", CenHladina = :CenHladina");
        return sql + QStringLiteral(" WHERE ID = :IDZaznamu");
    }

    Database &m_db;
    const Definition &m_d;
    const AddressSettings &m_set;
    SourceReader &m_reader;
    const Matcher &m_matcher;
    const HeldRecords &m_held;
    Protocol &m_p;
    int m_refSourceColumn;
    const std::array<FieldValue, AddressFieldCount> &m_fields;
    std::array<QString, AddressFieldCount> m_values;
    std::array<int, AddressFieldCount> m_updateAt{}, m_insertAt{};
    int m_updateIdAt = 0, m_insertRepIdAt = 0;
    bool m_withoutTotals = false;
    Statement m_verify;
    Statement m_update;
    Statement m_insert;
};

} // namespace

// Runs the whole address-book import. It checks the reference setting, opens the source, loads the
// match candidates and reads one row ahead. Then it lets writeRows() drive AddressRowWriter and
// finally writes the totals and the end of the protocol.
RunResult runAddressBook(Session &s, const Definition &d, Protocol &p, const RunOptions &o)
{
    RunResult r;
    const AddressSettings &set = d.address;
    r.mark = QDateTime::currentDateTime();
    writeStart(p, QStringLiteral("Import adresáře"));
    // Every early exit goes through fail, which logs a line when one is given, marks the run
    // Failed and closes the protocol before returning the partial result.
    const auto fail = [&](const QString &line) {
        if (!line.isEmpty())
            p.add(line, Style::Red);
        r.outcome = RunOutcome::Failed;
        writeEnd(p);
        return r;
    };
    const QString refColumn = set.porovnavat ? referenceColumn(d.refField) : QString();
    // Checked before the source is opened, so a bad setting fails without touching the file.
    if (set.porovnavat && (refColumn.isEmpty() || d.refDbField.isEmpty()))
        return fail(QStringLiteral("!CHYBA - ") + kReferenceMissingText);

    Source source;
    const QString file = o.fileName.isEmpty() ? d.dbFileName : o.fileName;
    if (!openSource(d, file, p, source))
        return fail({});
    SourceReader &reader = *source.reader;

    Matcher matcher;
    // With porovnavat on, every ID and its reference value from Adresar is loaded first, and
    // finish() is called once after the last add and before any lookup.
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
    // A false first read is an error only when the reader reports error text; otherwise the source
    // is empty and the run ends with zero totals.
    if (!pending && !reader.errorText().isEmpty())
        return fail(readErrorLine({}, reader.errorText()));
    if (!pending) {
        p.add(QStringLiteral("• zdrojová databáze je prázdná"));
        writeTotals(p, r, false);
        writeEnd(p);
        return r;
    }
    // This is -1 when the source has no such column, and write() then fails the first row.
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
    bool interrupted = false;
    bool failed = false;
    bool withoutTotals = false;
    {
        // The block bounds the suspended stamping, the held-record list and the writer, so they
        // end before the totals are written, including on the early return below.
        stamps::SuspendedStamping quiet(s, {stamps::kAdresar});
        // Cleared before and after the rows, so a cancel request from earlier work does not stop
        // this run and one left by this run does not carry on.
        s.progress.clearCancel();
        HeldRecords held(s, QStringLiteral("Adresar"));
        AddressRowWriter writer(s, d, reader, matcher, held, p, refColumn, refSourceColumn, fields, r.mark);
        if (const QString error = writer.error(); !error.isEmpty())
            return fail(QStringLiteral("!CHYBA při ukládání do databáze: ") + error);
        const RowsEnd end = writeRows(s, source, pending, writer, held, kStopAddressImportQuestion, p, r, o);
        failed = end == RowsEnd::Failed;
        interrupted = end == RowsEnd::Interrupted;
        withoutTotals = writer.withoutTotals();
        s.progress.clearCancel();
    }
    if (interrupted)
        p.add(kInterruptedLine, Style::Bold);
    else if (!withoutTotals)
        writeTotals(p, r, false);
    // Failed takes precedence over Interrupted.
    r.outcome = failed ? RunOutcome::Failed : interrupted ? RunOutcome::Interrupted : RunOutcome::Finished;
    writeEnd(p);
    return r;
}

} // namespace import::detail
