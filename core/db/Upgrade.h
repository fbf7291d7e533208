#pragma once
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

class Database;
class Prompter;
class Progress;

inline constexpr int kGlobalVersion = 5;    // structure version of Global.MDB this program expects
inline constexpr int kCompanyVersion = 10;  // structure version of company databases
inline constexpr const char *kProgramVersion = "2.14";

// One additive step: skipped when (table, column) is already in the column catalogue
// (column empty: when the table has any column). Statements run in order; then, when
// defaultValue is valid, the column is set to it on every row; with fillGuids every row gets a
// new RepID.
struct UpgradeStep {
    QString table;
    QString column;
    QStringList statements;
    QVariant defaultValue;
    bool fillGuids = false;
};

const std::vector<UpgradeStep> &globalUpgradeSteps();
const std::vector<UpgradeStep> &companyUpgradeSteps();

// Pairs "TABLE.COLUMN" in upper case of every table of the database.
QSet<QString> columnCatalogue(Database &db);

// Brings a database to the program's structure version. companyName is empty for Global.MDB.
// Refuses a newer database and any change while another station is connected; the version is
// written only when every step has run (all steps are one transaction).
bool upgradeDatabase(Database &db, const QString &companyName, Prompter &prompter, Progress &progress);

// Creates the indexes of the program's template that the database lacks and drops the retired
// ones it still has (databases made by earlier builds). Indexes only speed things up: one that
// cannot be made or dropped is left as it is, and nothing changes while another station has the
// database open (tried again at the next opening). False only when the connection, closed for
// the other-stations test, could not be opened again.
bool ensureTemplateIndexes(Database &db, const QString &templatePath, Progress &progress);
// Indexes earlier builds made and this one drops.
const QStringList &retiredIndexes();

// The warning shown for a database newer than the program.
QString newerDatabaseText(const QString &companyName, int dbVersion);
