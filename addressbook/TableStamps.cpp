#include "addressbook/TableStamps.h"

#include "core/Session.h"
#include "core/db/CompanyDatabase.h"
#include "core/db/ServerConnection.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QtEndian>
#include <cstring>

namespace stamps {

namespace {

// In the order of tableStampPaths: 01, 02, 03.
int watchedIndex(const QString &table)
{
    const QString upper = table.toUpper();
    if (upper == kAdresar)
        return 0;
    if (upper == kZasoby)
        return 1;
    if (upper == kSkupiny)
        return 2;
    return -1;
}

double now()
{
    const QDateTime t = QDateTime::currentDateTime();
    return QDate(1899, 12, 30).daysTo(t.date()) + t.time().msecsSinceStartOfDay() / 86400000.0;
}

QByteArray encode(double value)
{
    quint64 bits;
    std::memcpy(&bits, &value, sizeof bits);
    bits = qToLittleEndian(bits);
    return QByteArray(reinterpret_cast<const char *>(&bits), sizeof bits);
}

// Stamps live in the shared lock folder: a link planted under a stamp's name is removed, never
// followed (the save would replace the file it points to).
void dropPlantedLink(const QString &path)
{
    if (QFileInfo(path).isSymLink())
        QFile::remove(path);
}

bool writeFile(const QString &path, double value)
{
    dropPlantedLink(path);
    QSaveFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(encode(value)) == 8 && f.commit();
}

// Server mode: a stamp is a row of public.Razitka (company schema, table, value), written on the
// company connection right after the change, so inside the change's transaction: another
// station sees the new stamp together with the data, never before it. The session is const for
// the stamps' callers; the row is written through its company connection all the same.
bool onServer(const Session &s) { return serverOf(s.company) != nullptr && s.company.isOpen(); }

QVariantMap stampKey(const Session &s, const QString &table)
{
    return {{QStringLiteral("Firma"), schemaOf(s.company)}, {QStringLiteral("Tabulka"), table.toUpper()}};
}

void writeRow(const Session &s, const QString &table, double value)
{
    QVariantMap params = stampKey(s, table);
    params.insert(QStringLiteral("Hodnota"), value);
    const_cast<Database &>(s.company)
        .exec(QStringLiteral("INSERT INTO public.Razitka (Firma, Tabulka, Hodnota) VALUES (:Firma, :Tabulka, :Hodnota) "
                             "ON CONFLICT (Firma, Tabulka) DO UPDATE SET Hodnota = EXCLUDED.Hodnota"),
              params, {}, false);
}

double readRow(const Session &s, const QString &table)
{
    const QVariant stored = const_cast<Database &>(s.company)
                                .scalar(QStringLiteral("SELECT Hodnota FROM public.Razitka WHERE Firma = :Firma "
                                                       "AND Tabulka = :Tabulka"),
                                        stampKey(s, table));
    if (stored.isValid())
        return stored.toDouble();
    const double value = now();
    writeRow(s, table, value);
    return value;
}

} // namespace

QString changedTable(const QString &sql)
{
    static const QLatin1String prefixes[] = {QLatin1String("INSERT INTO "), QLatin1String("UPDATE "),
                                             QLatin1String("DELETE FROM ")};
    const QString text = sql.trimmed();
    for (const QLatin1String &prefix : prefixes) {
        if (!text.startsWith(prefix, Qt::CaseInsensitive))
            continue;
        qsizetype end = prefix.size();
        while (end < text.size() && !text[end].isSpace() && text[end] != QLatin1Char('('))
            ++end;
        return text.mid(prefix.size(), end - prefix.size());
    }
    return {};
}

QString stampPath(const Session &s, const QString &table)
{
    const int i = watchedIndex(table);
    // Without a lock folder (a session that opened no data folder) there are no stamps.
    return i < 0 || s.lockFolder.isEmpty() ? QString() : tableStampPaths(s.lockFolder, s.companyName).at(i);
}

void write(const Session &s, const QString &table)
{
    if (watchedIndex(table) >= 0 && onServer(s)) {
        writeRow(s, table, now());
        return;
    }
    const QString path = stampPath(s, table);
    if (!path.isEmpty())
        writeFile(path, now());
}

double read(const Session &s, const QString &table)
{
    if (watchedIndex(table) >= 0 && onServer(s))
        return readRow(s, table);
    const QString path = stampPath(s, table);
    if (path.isEmpty())
        return 0;
    dropPlantedLink(path);
    QFile f(path);
    if (!f.exists()) {
        const double value = now();
        writeFile(path, value);
        return value;
    }
    if (!f.open(QIODevice::ReadOnly))
        return now();
    const QByteArray data = f.read(8);
    if (data.size() != 8)
        return now();
    quint64 bits = qFromLittleEndian<quint64>(data.constData());
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

void stampTableChange(const Session &s, const QString &sql)
{
    const QString table = changedTable(sql);
    if (!table.isEmpty())
        write(s, table);
}

void installStamping(Session &s)
{
    s.company.setCompletionHook([&s](const QString &sql) { stampTableChange(s, sql); });
}

SuspendedStamping::SuspendedStamping(Session &s, const QStringList &tables) : m_s(s), m_tables(tables)
{
    for (const QString &t : m_tables)
        write(m_s, t);
    m_s.company.setCompletionHook({});
}

SuspendedStamping::~SuspendedStamping()
{
    installStamping(m_s);
    for (const QString &t : m_tables)
        write(m_s, t);
}

void StampWatch::remember() { m_seen = read(m_s, m_table); }

bool StampWatch::changed()
{
    const double value = read(m_s, m_table);
    if (value == m_seen)
        return false;
    m_seen = value;
    return true;
}

} // namespace stamps
