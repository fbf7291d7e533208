/*
 * Loads one Money table wholly into memory, through a dBase reader or a CSV reader, and serves it
 * through a record cursor. The cursor walks an order vector of record numbers rather than the rows
 * themselves. setIndex rebuilds that order by stable-sorting per-record key parts, and find
 * binary-searches it. locateTable chooses the file and makeTable builds the matching table type.
 * open must succeed before setIndex, and find matches nothing until setIndex has named at least
 * one field.
 */
#include "import/MoneyTables.h"

#include "core/fs/Paths.h"
#include "import/CsvReader.h"
#include "import/DbfReader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>

namespace import::money {

namespace {

// One value of an index field: numbers sort before texts, numbers by value, texts folded.
struct KeyPart
{
    bool isNumber = false;
    double value = 0;
    QString folded;

    // A trimmed value that readNumber accepts becomes a number; any other value becomes
    // case-folded text, so "abc" and "ABC" compare equal.
    static KeyPart of(const QString &text)
    {
        KeyPart k;
        const QString t = text.trimmed();
        double v = 0;
        if (!t.isEmpty() && readNumber(t, &v)) {
            k.isNumber = true;
            k.value = v;
        } else {
            k.folded = t.toCaseFolded();
        }
        return k;
    }
    // An empty value is the number 0, as the engine reads an empty numeric field.
    static KeyPart ofField(const QString &text) { return text.trimmed().isEmpty() ? KeyPart{true, 0, {}} : of(text); }

    // Numbers sort before texts, so the number 5 against the text "A" gives -1; texts compare as
    // folded strings.
    int compare(const KeyPart &o) const
    {
        if (isNumber != o.isNumber)
            return isNumber ? -1 : 1;
        if (isNumber)
            return value < o.value ? -1 : value > o.value ? 1 : 0;
        return folded.compare(o.folded);
    }
};

// The table held in memory, as both readers deliver it: field names and the records' texts.
class LoadedTable : public MoneyTable
{
public:
    // close runs first, so a failed load leaves the table empty and closed. On success the order
    // is reset to file order 0..n-1.
    bool open(const QString &basePath, QString *error) override
    {
        close();
        const QString file = fileName(basePath);
        if (!load(file, error))
            return false;
        m_order.resize(m_rows.size());
        for (int i = 0; i < m_order.size(); ++i)
            m_order[i] = i;
        m_open = true;
        m_pos = 0;
        return true;
    }

    void close() override
    {
        m_fields.clear();
        m_rows.clear();
        m_order.clear();
        m_keys.clear();
        m_indexFields.clear();
        m_unreadable.clear();
        m_open = false;
        m_pos = 0;
    }

    qint64 recordCount() const override { return m_rows.size(); }

    bool first() override
    {
        m_pos = 0;
        return !eof();
    }

    // The position stops at the end and never goes past it, so calling next again still reports
    // eof.
    bool next() override
    {
        if (m_pos < m_order.size())
            ++m_pos;
        return !eof();
    }

    bool eof() const override { return !m_open || m_pos >= m_order.size(); }

    bool hasField(const QString &name) const override { return fieldIndex(name) >= 0; }
    QStringList unreadableFields() const override { return m_unreadable; }

    // The row is reached through m_order, so values follow the current index. A row with fewer
    // values than fields reads as empty through value().
    QString text(const QString &field) const override
    {
        const int f = fieldIndex(field);
        if (f < 0 || eof())
            return {};
        return m_rows[m_order[m_pos]].value(f);
    }

    // An empty value gives 0 with ok true; text that is not a number gives 0 with ok false.
    double number(const QString &field, bool *ok) const override
    {
        const QString t = text(field).trimmed();
        double v = 0;
        const bool good = t.isEmpty() || readNumber(t, &v);
        if (ok)
            *ok = good;
        return good ? v : 0;
    }

    // Only the part before the first space or 'T' is parsed. ISO form is tried first, then
    // d.M.yyyy. Empty or "0" gives an invalid date with ok still true.
    QDate date(const QString &field, bool *ok) const override
    {
        const QString t = text(field).trimmed();
        if (ok)
            *ok = true;
        if (t.isEmpty() || t == QLatin1String("0"))
            return {};
        // A time after the date is ignored.
        const QString day = t.section(QLatin1Char(' '), 0, 0).section(QLatin1Char('T'), 0, 0);
        QDate d = QDate::fromString(day, Qt::ISODate);
        if (!d.isValid())
            d = QDate::fromString(day, QStringLiteral("d.M.yyyy"));
        if (ok)
            *ok = d.isValid();
        return d;
    }

    // Numbers are checked before the word lists, so "0" is no and "2" is yes. Unknown text such as
    // "x" gives false with ok false.
    bool flag(const QString &field, bool *ok) const override
    {
        const QString t = text(field).trimmed();
        if (ok)
            *ok = true;
        double v = 0;
        if (t.isEmpty())
            return false;
        if (readNumber(t, &v))
            return v != 0;
        for (const char *yes : {"T", "Y", "True", "A", "Ano"})
            if (t.compare(QLatin1String(yes), Qt::CaseInsensitive) == 0)
                return true;
        for (const char *no : {"F", "N", "False", "Ne"})
            if (t.compare(QLatin1String(no), Qt::CaseInsensitive) == 0)
                return false;
        if (ok)
            *ok = false;
        return false;
    }

    // Every part must name an existing field before anything changes, so a false return leaves the
    // previous index in place. Keys are built once per record, and the stable sort keeps file
    // order among equal keys. The cursor returns to the first record afterwards.
    bool setIndex(const QString &name) override
    {
        if (!m_open)
            return false;
        QVector<int> fields;
        if (!name.trimmed().isEmpty()) {
            for (const QString &part : name.split(QLatin1Char('+'))) {
                const int f = fieldIndex(part.trimmed());
                if (f < 0)
                    return false;
                fields.append(f);
            }
        }
        m_indexFields = fields;
        m_keys.resize(m_rows.size());
        for (int r = 0; r < m_rows.size(); ++r) {
            m_keys[r].clear();
            for (int f : fields)
                m_keys[r].append(KeyPart::ofField(m_rows[r].value(f)));
        }
        for (int i = 0; i < m_order.size(); ++i)
            m_order[i] = i;
        std::stable_sort(m_order.begin(), m_order.end(), [this](int a, int b) { return compareKeys(m_keys[a], m_keys[b], int(m_indexFields.size())) < 0; });
        m_pos = 0;
        return true;
    }

    // n is the number of key values compared. With no index, an empty key, or more values than
    // index fields, the cursor goes to the end. For an index "A+B", the key {"3"} compares only A
    // and finds the first record whose A is 3.
    bool find(const QStringList &key) override
    {
        const int n = int(qMin<qsizetype>(key.size(), m_indexFields.size()));
        if (!m_open || n == 0 || key.size() > m_indexFields.size()) {
            m_pos = m_order.size();
            return false;
        }
        QVector<KeyPart> wanted;
        for (const QString &k : key)
            wanted.append(KeyPart::ofField(k));
        // lower_bound is valid here because m_order is sorted by the same compareKeys. The
        // searched value 0 is unused, since the lambda compares against wanted.
        const auto it = std::lower_bound(m_order.begin(), m_order.end(), 0, [&](int row, int) {
            return compareKeys(m_keys[row], wanted, n) < 0;
        });
        m_pos = int(it - m_order.begin());
        // A miss also moves the cursor to the end, so eof is true after a failed find.
        if (m_pos < m_order.size() && compareKeys(m_keys[m_order[m_pos]], wanted, n) == 0)
            return true;
        m_pos = m_order.size();
        return false;
    }

protected:
    virtual bool load(const QString &file, QString *error) = 0;

    // Reads every row of an opened reader, texts trimmed at the right (dBase pads with spaces).
    bool readAll(SourceReader &reader, QString *error)
    {
        // The reader's column names become the field names. Trailing blanks are removed, so a
        // padded dBase "ABC   " reads as "ABC". On a reader error the rows already read are
        // dropped and the reader's text is returned. m_unreadable is left as load filled it.
        m_fields = reader.columns();
        while (reader.next()) {
            QStringList row;
            row.reserve(m_fields.size());
            for (int f = 0; f < m_fields.size(); ++f) {
                QString t = reader.text(f);
                while (!t.isEmpty() && t.back().isSpace())
                    t.chop(1);
                row.append(t);
            }
            m_rows.append(row);
        }
        if (!reader.errorText().isEmpty()) {
            *error = reader.errorText();
            m_fields.clear();
            m_rows.clear();
            return false;
        }
        return true;
    }

private:
    // Only the first n parts are compared, which lets find match on leading fields.
    static int compareKeys(const QVector<KeyPart> &a, const QVector<KeyPart> &b, int n)
    {
        for (int i = 0; i < n; ++i)
            if (const int c = a[i].compare(b[i]))
                return c;
        return 0;
    }

    // An exact name match wins; otherwise the first case-insensitive match is used, and -1 is
    // returned when there is none.
    int fieldIndex(const QString &name) const
    {
        const int exact = int(m_fields.indexOf(name));
        if (exact >= 0)
            return exact;
        for (int i = 0; i < m_fields.size(); ++i)
            if (m_fields[i].compare(name, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    }

protected:
    QStringList m_unreadable;

private:
    QStringList m_fields;
    QVector<QStringList> m_rows;
    QVector<int> m_order;                // record numbers in the current order
    QVector<QVector<KeyPart>> m_keys;    // per record, the index fields' values
    QVector<int> m_indexFields;
    int m_pos = 0;
    bool m_open = false;
};

// The file name with the extension appended is looked up by Paths::findNoCase in basePath's
// folder.
QString withExtension(const QString &basePath, const QString &extension)
{
    const QFileInfo info(basePath);
    return Paths::findNoCase(info.path(), info.fileName() + extension);
}

// Money's own file when it is a dBase table. The dBase library opens only names ending in .dbf,
// so the file is reached through a link of that name in a private temporary folder.
class DatTable : public LoadedTable
{
public:
    QString fileName(const QString &basePath) const override { return withExtension(basePath, QStringLiteral(".dat")); }

protected:
    // A missing file is reported before any temporary folder is made.
    bool load(const QString &file, QString *error) override
    {
        if (!QFileInfo(file).isFile()) {
            *error = QStringLiteral("soubor %1 neexistuje").arg(QDir::toNativeSeparators(file));
            return false;
        }
        // The temporary folder and its link are removed when load returns. That is acceptable
        // because readAll has already copied every row into memory.
        QTemporaryDir dir;
        const QString link = dir.filePath(QFileInfo(file).completeBaseName() + QStringLiteral(".dbf"));
        if (!dir.isValid() || !QFile::link(QFileInfo(file).absoluteFilePath(), link)) {
            *error = QStringLiteral("nelze připravit dočasnou složku pro čtení souboru %1").arg(QDir::toNativeSeparators(file));
            return false;
        }
        DbfReader reader;
        // The reader's own error text is replaced by a message naming the file as not a dBase
        // table.
        if (!reader.open(link, error)) {
            *error = QStringLiteral("soubor %1 není tabulka dBase/FoxPro").arg(QDir::toNativeSeparators(file));
            return false;
        }
        // Memo fields live in a file of their own that the dBase reader does not read.
        const QStringList columns = reader.columns();
        // Fields of types M, G, B and P are recorded as unreadable but still read like the other
        // columns.
        for (int f = 0; f < columns.size(); ++f)
            if (QByteArrayLiteral("MGBP").contains(reader.fieldType(f)))
                m_unreadable << columns[f];
        return readAll(reader, error);
    }
};

// The exchange file: semicolon-separated text, the field names in the first line.
class CsvTable : public LoadedTable
{
public:
    QString fileName(const QString &basePath) const override { return withExtension(basePath, QStringLiteral(".csv")); }

protected:
    // Only the first table the CSV reader offers is read.
    bool load(const QString &file, QString *error) override
    {
        CsvReader reader;
        if (!reader.open(file, error))
            return false;
        if (!reader.selectTable(reader.tables().value(0), error))
            return false;
        return readAll(reader, error);
    }
};

} // namespace

// Uses the index's rule for equality, so an empty value equals any value that reads as the number
// 0, and texts match regardless of letter case.
bool sameKeyValue(const QString &a, const QString &b) { return KeyPart::ofField(a).compare(KeyPart::ofField(b)) == 0; }

// An empty or blank folder returns None with an empty basePath. Otherwise basePath is set even
// when no file is found.
TableFile locateTable(const QString &folder, const QString &table)
{
    TableFile f;
    if (folder.trimmed().isEmpty())
        return f;
    f.basePath = Paths::withSlash(folder) + table;
    // .dat is tried before .csv, so a folder holding both is read as dBase.
    for (const auto &[format, extension] :
         {std::pair{TableFormat::Dat, QStringLiteral(".dat")}, std::pair{TableFormat::Csv, QStringLiteral(".csv")}}) {
        const QString path = withExtension(f.basePath, extension);
        if (QFileInfo(path).isFile()) {
            f.format = format;
            f.path = path;
            return f;
        }
    }
    return f;
}

// None, or no file found, yields nullptr, which the caller must check before opening.
std::unique_ptr<MoneyTable> makeTable(TableFormat format)
{
    switch (format) {
    case TableFormat::Dat:
        return std::make_unique<DatTable>();
    case TableFormat::Csv:
        return std::make_unique<CsvTable>();
    case TableFormat::None:
        break;
    }
    return nullptr;
}

} // namespace import::money
