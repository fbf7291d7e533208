#include "RawSqlite.h"

#include "core/db/czech/CzechText.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <sys/resource.h>

namespace raw {

namespace {

[[noreturn]] void fail(sqlite3 *db, const char *what)
{
    // When sqlite3_open_v2 could not allocate a handle, db is null and there is no engine message
    // to print.
    std::fprintf(stderr, "raw SQLite: %s: %s\n", what, db ? sqlite3_errmsg(db) : "out of memory");
    std::exit(2);
}

// A line of /proc/self/status in MiB.
double statusMiB(const char *key)
{
    FILE *f = std::fopen("/proc/self/status", "r");
    if (!f)
        return 0;
    char line[256];
    double value = 0;
    // The key includes its colon, so "VmRSS:" cannot match a longer field name that merely starts
    // the same way.
    const size_t n = std::strlen(key);
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, key, n) == 0) {
            // atof skips the blanks after the key and stops at " kB", so "VmRSS:   204800 kB"
            // gives 204800 / 1024 = 200 MiB.
            value = std::atof(line + n) / 1024.0;
            break;
        }
    std::fclose(f);
    return value;
}

} // namespace

sqlite3 *open(const char *path, const char *pragmas)
{
    sqlite3 *db = nullptr;
    // SQLITE_OPEN_CREATE is not passed, so a missing file fails here instead of becoming an empty
    // database.
    if (sqlite3_open_v2(path, &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        fail(db, path);
    if (czech::registerOn(db) != SQLITE_OK)
        fail(db, "Czech collation");
    sqlite3_busy_timeout(db, 10000);
    if (pragmas && !exec(db, pragmas))
        fail(db, pragmas);
    return db;
}

void close(sqlite3 *db) { sqlite3_close_v2(db); }

bool exec(sqlite3 *db, const char *sql)
{
    char *message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK)
        return true;
    std::fprintf(stderr, "raw SQLite: %s: %s\n", sql, message ? message : "?");
    sqlite3_free(message);
    return false;
}

sqlite3_stmt *prepare(sqlite3 *db, const char *sql)
{
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK)
        fail(db, sql);
    return stmt;
}

int64_t scalar(sqlite3 *db, const char *sql)
{
    sqlite3_stmt *stmt = prepare(db, sql);
    const int64_t v = sqlite3_step(stmt) == SQLITE_ROW ? sqlite3_column_int64(stmt, 0) : 0;
    sqlite3_finalize(stmt);
    return v;
}

void Timer::restart()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    // The start is one 64-bit nanosecond count, which seconds() subtracts from the current
    // reading.
    m_start = int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

double Timer::seconds() const
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(int64_t(t.tv_sec) * 1000000000 + t.tv_nsec - m_start) / 1e9;
}

double cpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    const auto sec = [](const timeval &t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return sec(u.ru_utime) + sec(u.ru_stime);
}

double rssMiB() { return statusMiB("VmRSS:"); }
double peakRssMiB() { return statusMiB("VmHWM:"); }

void resetPeakMemory()
{
    // Writing 5 resets VmHWM to the current RSS.
    if (FILE *f = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", f);
        std::fclose(f);
    }
}

void printComparison(const char *label, double kvindalSeconds, double rawSeconds)
{
    // The ratio says how many times slower the program was, e.g. 1.234 / 0.567 = 2.18x; a raw time
    // of zero prints 0.00x instead of dividing by zero.
    std::printf("%s: kvindal %.3f s | raw SQLite %.3f s | %.2fx\n", label, kvindalSeconds, rawSeconds,
                rawSeconds > 0 ? kvindalSeconds / rawSeconds : 0.0);
    std::fflush(stdout);
}

void printMemory(const char *label)
{
    std::printf("%s: memory now %.1f MiB, peak %.1f MiB\n", label, rssMiB(), peakRssMiB());
    std::fflush(stdout);
}

} // namespace raw
