#pragma once
#include "TestSupport.h"
#include "core/backup/Archive.h"
#include "addressbook/TableStamps.h"
#include "core/db/Database.h"
#include "core/db/ServerConnection.h"
#include "core/db/Statement.h"
#include "transfer/RowCopier.h"
#include "transfer/Transfer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <functional>

#include <zip.h>

// Helpers shared by the transfer tests: sessions on companies made from the real templates,
// packages made by hand, and dumps of a company's tables.
namespace transferfixture {

// A session with its company made from a template (0001.res empty, 0003.res demonstration).
struct Station : TestSession {
    explicit Station(const QString &templateName = QStringLiteral("0001.res"), const QString &name = QStringLiteral("FIRMA"))
    {
        opened = openCompany(templateName, name);
    }
    Database &db() { return session.company; }
    qint64 add(const QString &table, const QVariantMap &values)
    {
        const QStringList columns = values.keys();
        const QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (:%3)")
                                .arg(table, columns.join(QStringLiteral(", ")), columns.join(QStringLiteral(", :")));
        return db().exec(sql, values, {}, false) ? db().lastInsertId() : 0;
    }
    int count(const QString &sql, const QVariantMap &params = {}) { return db().scalar(sql, params).toInt(); }
    bool opened = false;
};

// Every table of a database row by row, each value with its type: equal dumps mean equal data.
// On the server the tables of the connection's schema, named in lower case as its catalogue
// names them (identity counters are no tables there).
inline QStringList fullDump(Database &db)
{
    QStringList out;
    QStringList tables;
    QSqlQuery t = db.query(serverOf(db) ? QStringLiteral("SELECT table_name FROM information_schema.tables WHERE table_schema = "
                                                         "current_schema() AND table_type = 'BASE TABLE' ORDER BY table_name")
                                        : QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"));
    while (t.next())
        tables << t.value(0).toString();
    // A dump of nothing would make every comparison of two dumps pass.
    if (tables.isEmpty())
        return {QStringLiteral("no tables: ") + db.lastError()};
    for (const QString &table : tables) {
        const bool hasId = columnNames(db, table).contains(QStringLiteral("ID"), Qt::CaseInsensitive);
        QSqlQuery q = db.query(QStringLiteral("SELECT * FROM \"%1\"%2").arg(table, hasId ? QStringLiteral(" ORDER BY ID") : QString()));
        while (q.next()) {
            QStringList row{table};
            for (int i = 0; i < q.record().count(); ++i)
                row << (q.value(i).isNull() ? QStringLiteral("NULL") : q.value(i).toString() + QLatin1Char('/') + q.value(i).typeName());
            out << row.join(QLatin1Char('|'));
        }
    }
    return out;
}

// The transferred tables without IDs: references shown as the RepID or code of the row they
// point at, rows sorted. Two installations with the same address book and price list dump alike.
inline QStringList logicalDump(Database &db)
{
    struct Ref {
        QString column, table, key;
    };
    const QList<std::pair<QString, QList<Ref>>> tables = {
        {QStringLiteral("Adresar"), {}},
        {QStringLiteral("Kontakty"), {{QStringLiteral("CisloAdr"), QStringLiteral("Adresar"), QStringLiteral("RepID")}}},
        {QStringLiteral("Sklady"), {}},
        {QStringLiteral("Skupiny"), {{QStringLiteral("Sklad"), QStringLiteral("Sklady"), QStringLiteral("RepID")}}},
        {QStringLiteral("Zasoby"),
         {{QStringLiteral("Sklad"), QStringLiteral("Sklady"), QStringLiteral("RepID")},
          {QStringLiteral("Skupina"), QStringLiteral("Skupiny"), QStringLiteral("RepID")}}},
        {QStringLiteral("CenHlad"), {}},
        {QStringLiteral("CenSkup"), {}},
        {QStringLiteral("CenSkupPol"), {{QStringLiteral("IDCenSkup"), QStringLiteral("CenSkup"), QStringLiteral("Zkratka")}}},
    };
    QStringList out;
    for (const auto &[table, refs] : tables) {
        const QSqlRecord rec = db.handle().record(table);
        QStringList select;
        for (int i = 0; i < rec.count(); ++i) {
            const QString c = rec.fieldName(i);
            if (c == QLatin1String("ID"))
                continue;
            bool isRef = false;
            for (const Ref &r : refs)
                if (r.column == c) {
                    select << QStringLiteral("(SELECT %1 FROM %2 WHERE ID = t.%3)").arg(r.key, r.table, c);
                    isRef = true;
                }
            if (!isRef)
                select << QStringLiteral("t.") + c;
        }
        QStringList rows;
        QSqlQuery q = db.query(QStringLiteral("SELECT %1 FROM %2 t").arg(select.join(QStringLiteral(", ")), table));
        while (q.next()) {
            QStringList row{table};
            for (int i = 0; i < select.size(); ++i)
                row << (q.value(i).isNull() ? QStringLiteral("NULL") : q.value(i).toString());
            rows << row.join(QLatin1Char('|'));
        }
        rows.sort();
        out << rows;
    }
    return out;
}

// A package made by hand: the empty-company template filled by the callback, zipped under the
// given entry names (the database under each of them), plus extra entries with fixed content.
inline bool makePackage(const QString &zipPath, const QString &workDir, const std::function<void(Database &)> &fill,
                        const QStringList &entryNames = {transfer::kEntryName},
                        const QList<std::pair<QString, QByteArray>> &extra = {})
{
    const QString file = workDir + QStringLiteral("/hand-made.mdb");
    QFile::remove(file);
    if (!QFile::copy(TestFolders::buildTemplate(QStringLiteral("0001.res")), file))
        return false;
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    {
        Database db(QStringLiteral("hand-made"));
        if (!db.open(file))
            return false;
        if (fill)
            fill(db);
    }
    QFile::remove(zipPath);
    int err = 0;
    zip_t *za = zip_open(QFile::encodeName(zipPath).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!za)
        return false;
    QList<QByteArray> keep;
    for (const QString &name : entryNames) {
        zip_source_t *src = zip_source_file(za, QFile::encodeName(file).constData(), 0, -1);
        if (zip_file_add(za, name.toUtf8().constData(), src, ZIP_FL_ENC_UTF_8) < 0)
            return false;
    }
    for (const auto &e : extra) {
        keep.append(e.second);
        zip_source_t *src = zip_source_buffer(za, keep.last().constData(), zip_uint64_t(keep.last().size()), 0);
        if (zip_file_add(za, e.first.toUtf8().constData(), src, ZIP_FL_ENC_UTF_8) < 0)
            return false;
    }
    return zip_close(za) == 0;
}

// Whether the change stamp of a watched table was written: a file in the lock folder, or on the
// server a row of public.Razitka.
inline bool stamped(Session &s, const QString &table)
{
    if (serverOf(s.company))
        return s.company
                   .scalar(QStringLiteral("SELECT count(*) FROM public.Razitka WHERE Firma = :F AND Tabulka = :T"),
                           {{QStringLiteral("F"), schemaOf(s.company)}, {QStringLiteral("T"), table.toUpper()}})
                   .toInt()
            > 0;
    return QFileInfo::exists(stamps::stampPath(s, table));
}

inline QStringList entryNames(const QString &archivePath)
{
    QStringList names;
    int err = 0;
    zip_t *za = zip_open(QFile::encodeName(archivePath).constData(), ZIP_RDONLY, &err);
    if (!za)
        return names;
    for (zip_int64_t i = 0; i < zip_get_num_entries(za, 0); ++i)
        names << QString::fromUtf8(zip_get_name(za, zip_uint64_t(i), 0));
    zip_discard(za);
    return names;
}

// Stops the run at the n-th look at the cancel flag.
class CancelAt : public SilentProgress
{
public:
    explicit CancelAt(int n) : m_left(n) {}
    bool cancelRequested() override
    {
        if (--m_left == 0)
            requestCancel();
        return Progress::cancelRequested();
    }
    int polls() const { return -m_left; }

private:
    int m_left;
};

} // namespace transferfixture
