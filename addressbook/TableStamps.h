#pragma once
#include <QString>
#include <QStringList>

struct Session;

// Table change stamps: stations sharing a data folder notice each other's changes to the address
// book (ADRESAR) and the price list (ZASOBY, SKUPINY) through LOCK/<nn><agenda>.tsf. A stamp
// file holds 8 bytes, a little-endian double: local date-time as days since 30 December 1899.
// Stamp files never cause a message; a failed write is skipped, a failed read gives "now".
namespace stamps {

inline const QString kAdresar = QStringLiteral("ADRESAR");
inline const QString kZasoby = QStringLiteral("ZASOBY");
inline const QString kSkupiny = QStringLiteral("SKUPINY");

// The table a statement changes: the word after "INSERT INTO", "UPDATE" or "DELETE FROM" (any
// case), ending at white space, "(" or the end of the text; empty for other statements.
QString changedTable(const QString &sql);

// The stamp file of a watched table (any case); empty for other tables and without a lock folder.
QString stampPath(const Session &s, const QString &table);
// Writes the current local date-time into the table's stamp file; other tables do nothing.
void write(const Session &s, const QString &table);
// The stamp of a watched table. A missing file is created holding "now"; an unreadable one
// gives "now". 0 for tables that are not watched and without a lock folder.
double read(const Session &s, const QString &table);

// The completion hook of the company connection: stamps the table the statement changed.
void stampTableChange(const Session &s, const QString &sql);
// Installs stampTableChange on s.company. Call at every company opening.
void installStamping(Session &s);

// Bulk runs (imports, repricing): write the stamps of the tables they change, suspend stamping
// for the run, and write the stamps once more at its end.
//     stamps::SuspendedStamping quiet(session, {stamps::kZasoby, stamps::kSkupiny});
class SuspendedStamping
{
public:
    SuspendedStamping(Session &s, const QStringList &tables);
    ~SuspendedStamping();
    SuspendedStamping(const SuspendedStamping &) = delete;
    SuspendedStamping &operator=(const SuspendedStamping &) = delete;

private:
    Session &m_s;
    QStringList m_tables;
};

// What one list last saw of a stamp. The list remembers the stamp when it loads and asks
// changed() before it opens a card; any difference counts, so clock differences between
// stations cannot hide a change.
class StampWatch
{
public:
    StampWatch(const Session &s, const QString &table) : m_s(s), m_table(table) {}
    void remember();
    // True when the stamp differs from the value last seen; the new value is remembered.
    bool changed();

private:
    const Session &m_s;
    QString m_table;
    double m_seen = -1;
};

} // namespace stamps
