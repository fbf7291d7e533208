#pragma once

// The baseline of every benchmark: the same work done straight on the SQLite C API, linked
// against the same SQLite and the same Czech collation as the program, so that a benchmark can
// print the program's figure beside the engine's in one run. No Qt in here.
//
//   sqlite3 *db = raw::open(path);                 // CZECH and CZFOLD registered
//   raw::Timer t;  ... work ...  double s = t.seconds();
//   raw::printComparison("recalculation 100 000", kvindalSeconds, s);
//   raw::printMemory("recalculation 100 000");

#include <sqlite3.h>

#include <cstdint>

namespace raw {

// Opens an existing database file read-write with CZECH and CZFOLD registered and a 10 s busy
// timeout; pragmas (e.g. "PRAGMA cache_size = -65536") are run after opening when given. Ends
// the benchmark with a message on failure.
sqlite3 *open(const char *path, const char *pragmas = nullptr);
void close(sqlite3 *db);

// Runs statements without results; false, with the engine's message on stderr, on failure.
bool exec(sqlite3 *db, const char *sql);
// Prepares one statement; ends the benchmark with the engine's message on failure.
sqlite3_stmt *prepare(sqlite3 *db, const char *sql);
// First column of the first row as an integer (0 when there is none).
int64_t scalar(sqlite3 *db, const char *sql);

// Wall-clock time since construction or restart().
class Timer
{
public:
    Timer() { restart(); }
    void restart();
    double seconds() const;
    double milliseconds() const { return seconds() * 1000.0; }

private:
    int64_t m_start = 0;
};

// CPU time (user + system) of this process in seconds.
double cpuSeconds();
// Resident memory of this process now and at its peak since the last resetPeakMemory(), in MiB.
double rssMiB();
double peakRssMiB();
void resetPeakMemory();

// "<label>: kvindal 1.234 s | raw SQLite 0.567 s | 2.18x"
void printComparison(const char *label, double kvindalSeconds, double rawSeconds);
// "<label>: memory now 123.4 MiB, peak 234.5 MiB"
void printMemory(const char *label);

} // namespace raw
