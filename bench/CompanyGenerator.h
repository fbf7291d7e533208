#pragma once
#include <QString>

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
