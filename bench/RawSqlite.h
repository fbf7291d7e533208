#pragma once
// The same work done straight on SQLite's C API, beside the program's figure in the same run:
// a connection of its own to the benchmark's file, the Czech collation on the same collator as
// the program's, and small helpers to time and to read memory. Header-only, for bench/ alone.

#include <QCollator>
#include <QElapsedTimer>
#include <QLocale>
#include <QString>

#include <sqlite3.h>

#include <cstdio>
#include <cstring>
#include <ctime>

namespace raw {

inline QCollator czechCollator()
{
    QCollator c(QLocale(QLocale::Czech, QLocale::CzechRepublic));
    c.setCaseSensitivity(Qt::CaseSensitive);
    return c;
}

inline int czechCompare(void *arg, int len1, const void *s1, int len2, const void *s2)
{
    auto *collator = static_cast<QCollator *>(arg);
    return collator->compare(QString::fromUtf8(static_cast<const char *>(s1), len1),
                             QString::fromUtf8(static_cast<const char *>(s2), len2));
}

inline void czechFold(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const QByteArray folded = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(argv[0])),
                                                sqlite3_value_bytes(argv[0]))
                                  .toCaseFolded()
                                  .toUtf8();
    sqlite3_result_text(ctx, folded.constData(), int(folded.size()), SQLITE_TRANSIENT);
}

// One connection; CZECH and CZFOLD registered so that statements naming it (and indexes in it) work.
class Connection
{
public:
    explicit Connection(const QString &path)
    {
        if (sqlite3_open_v2(path.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
            std::fprintf(stderr, "raw: cannot open %s\n", qPrintable(path));
            return;
        }
        sqlite3_create_collation(m_db, "CZECH", SQLITE_UTF8, &m_collator, czechCompare);
        sqlite3_create_function(m_db, "CZFOLD", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, czechFold, nullptr,
                                nullptr);
    }
    ~Connection() { sqlite3_close(m_db); }
    sqlite3 *handle() const { return m_db; }
    bool exec(const char *sql) { return sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

private:
    sqlite3 *m_db = nullptr;
    QCollator m_collator = czechCollator();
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

// VmRSS or VmHWM of this process in MiB.
inline double memoryMiB(const char *key)
{
    FILE *f = std::fopen("/proc/self/status", "r");
    if (!f)
        return 0;
    char line[256];
    double value = 0;
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, key, std::strlen(key)) == 0)
            value = std::atof(line + std::strlen(key)) / 1024.0;
    std::fclose(f);
    return value;
}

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
