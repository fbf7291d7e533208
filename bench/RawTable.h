#pragma once
// Qt conveniences over the raw SQLite baseline (raw/RawSqlite.h) for the list and offer
// benchmarks: a connection and statements that take and give QString, a stopwatch with CPU time,
// and a table of the program's figure beside the raw one, in milliseconds.

#include "raw/RawSqlite.h"

#include <QCollator>
#include <QElapsedTimer>
#include <QLocale>
#include <QString>

#include <cstdio>
#include <cstring>
#include <ctime>

namespace raw {

// The collator the program's in-memory sorts use, for the same work done beside the engine.
inline QCollator czechCollator()
{
    QCollator c(QLocale(QLocale::Czech, QLocale::CzechRepublic));
    c.setCaseSensitivity(Qt::CaseSensitive);
    return c;
}

// One connection of the baseline, CZECH and CZFOLD registered as in the program.
class Connection
{
public:
    explicit Connection(const QString &path) : m_db(raw::open(path.toUtf8().constData())) {}
    ~Connection() { raw::close(m_db); }
    sqlite3 *handle() const { return m_db; }
    bool exec(const char *sql) { return raw::exec(m_db, sql); }

private:
    sqlite3 *m_db = nullptr;
};

// A prepared statement, finalized on leaving the scope.
class Statement
{
public:
    Statement(const Connection &c, const QString &sql)
    {
        const QByteArray text = sql.toUtf8();
        if (sqlite3_prepare_v2(c.handle(), text.constData(), int(text.size()), &m_stmt, nullptr) != SQLITE_OK)
            std::fprintf(stderr, "raw: %s: %s\n", text.constData(), sqlite3_errmsg(c.handle()));
    }
    ~Statement() { sqlite3_finalize(m_stmt); }
    sqlite3_stmt *operator*() const { return m_stmt; }
    bool step() { return sqlite3_step(m_stmt) == SQLITE_ROW; }
    bool run()
    {
        const int rc = sqlite3_step(m_stmt);
        sqlite3_reset(m_stmt);
        return rc == SQLITE_DONE || rc == SQLITE_ROW;
    }
    void bind(int index, const QString &value)
    {
        const QByteArray bytes = value.toUtf8();
        sqlite3_bind_text(m_stmt, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
    }
    QString text(int column) const
    {
        const auto *data = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
        return data ? QString::fromUtf8(data, sqlite3_column_bytes(m_stmt, column)) : QString();
    }

private:
    sqlite3_stmt *m_stmt = nullptr;
};

// Wall-clock and CPU time since start(), in ms: on a busy machine the CPU time tells what the
// code costs.
struct Stopwatch
{
    QElapsedTimer wall;
    double cpuStart = 0;
    static double cpu()
    {
        timespec t{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
    }
    void start()
    {
        wall.start();
        cpuStart = cpu();
    }
    double ms() const { return wall.nsecsElapsed() / 1e6; }
    double cpuMs() const { return cpu() - cpuStart; }
};

// One line of a table: what was done, the program's time, the raw time and their ratio.
inline void report(const char *what, double program, double rawMs, const char *note = "")
{
    std::printf("%-34s %9.1f ms %9.1f ms %6.1fx %s\n", what, program, rawMs, rawMs > 0 ? program / rawMs : 0.0, note);
}

inline void header(const char *title)
{
    std::printf("%-34s %12s %12s %7s\n", title, "program", "raw SQLite", "ratio");
}

} // namespace raw
