#pragma once
#include "core/Progress.h"
#include "core/Prompter.h"
#include "core/Session.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class Database;

// A company for benchmarks: N items spread over M groups (and a sheet per 20 groups), with
// computed and fixed price levels and price groups of every kind. Items name their price group
// in assorted letter case, some name none or a vanished one; all are marked Chyba.
struct CompanyShape
{
    qint64 items = 100000;
    int groups = 50;
    quint32 seed = 1;
};

// Copies the empty company template of the build to <folder>/<name>.MDB; the path, or empty.
QString copyEmptyCompany(const QString &folder, const QString &name);
// Fills the open company database; false when a statement failed.
bool fillCompany(Database &db, const CompanyShape &shape);
// Adds `count` companies with Czech names, streets and places to the address book, in one transaction.
bool fillAddressBook(Database &db, qint64 count);

// "bench_x [items] [groups]": the shape the command line asks for, else the default one.
CompanyShape shapeFromArguments(const QStringList &args);
// A company generated to the shape in a temporary folder, open in a session of its own without
// windows (a copy of the empty company template, the lock folder beside it). Prints the time of
// the generating; ok() is false (said on standard error) when it failed.
class GeneratedCompany
{
public:
    explicit GeneratedCompany(const CompanyShape &shape);
    bool ok() const { return m_ok; }
    Session &session() { return m_session; }
    Progress &progress() { return m_progress; }
    QString filePath(const QString &name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
    ConsolePrompter m_prompter;
    SilentProgress m_progress;
    Session m_session;
    bool m_ok = false;
};
