#pragma once
// What every kvindal-cli command shares: output lines, the start-up without windows, the options
// that say where the program, the data and the company are, and the company named on the command
// line.
#include "app/startup/Startup.h"

#include <QCommandLineOption>
#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <optional>

class QCommandLineParser;
struct Session;

namespace cli {

void out(const QString &line); // a line on standard output
void err(const QString &line); // a line on standard error

// Start-up without windows: the data folder is the local one when none is recorded.
class CliStartupUi : public StartupUi
{
public:
    explicit CliStartupUi(bool setsUp = false) : m_setsUp(setsUp) {}
    std::optional<DataLocation> chooseDataFolder(const QString &localFolder) override { return DataLocation{localFolder, {}}; }
    bool setsUpDataFolder() const override { return m_setsUp; }

private:
    bool m_setsUp;
};

// A company database by name (any case), whatever the name holds; empty if none. The files of
// the data folder, or in server mode the company schemas.
QString companyNamed(Session &s, const QString &wanted);
// Opens the company named on the command line in place of the current one; false (and the
// error through the prompter) when there is none of that name or it cannot be opened.
bool openNamedCompany(Session &s, const QString &wanted);

// --program-folder, --data-folder and --company as the command line gives them.
struct CommonOptions
{
    QString programFolder = QCoreApplication::applicationDirPath();
    std::optional<QString> dataFolder;  // else the one Run.ini records
    std::optional<QString> company;     // else the current company of Run.ini
};

// An option declared on a parser, returned for reading it once the parser has processed.
QCommandLineOption addOption(QCommandLineParser &parser, const QString &name, const QString &text,
                             const QString &valueName = {}, const QString &defaultValue = {});

// The three common options on a parser of QCommandLineParser's kind. Declared before the
// command's own options, so that --help lists them first.
class CommonParserOptions
{
public:
    explicit CommonParserOptions(QCommandLineParser &parser);
    CommonOptions values() const; // once the parser has processed the command line

private:
    QCommandLineParser &m_parser;
    QCommandLineOption m_programFolder;
    QCommandLineOption m_dataFolder;
    QCommandLineOption m_company;
};

// The command line word by word, for the commands whose options depend on their sub-command
// (backup, transfer, xml). Options are "--name VALUE" or "--name=VALUE"; the command's own words
// (at the index given, so many of them) are passed over.
class ArgumentWalk
{
public:
    ArgumentWalk(const QStringList &args, int commandAt, int commandWords);
    // Index of the first word that is neither an option nor the value of one of the valued
    // options; -1 when there is none.
    static int firstWord(const QStringList &args, const QStringList &valued);

    bool next();                             // on to the next argument; false at the end
    const QString &name() const { return m_name; } // the word, or the option without "=VALUE"
    bool hasValue() const { return m_hasValue; }    // given as "--name=VALUE"
    bool isOption() const { return m_name.startsWith(QLatin1Char('-')); }
    QString value();                         // after "=", else the next word; a fault when none
    // Takes --program-folder, --data-folder and (with company) --company into options; false
    // when the argument is none of them.
    bool takeCommon(CommonOptions &options, bool company = true);
    void fail() { m_ok = false; }
    bool ok() const { return m_ok; }

private:
    const QStringList &m_args;
    int m_commandAt;
    int m_commandWords;
    int m_index = -1;
    QString m_name;
    QString m_value;
    bool m_hasValue = false;
    bool m_ok = true;
};

// The valued common options, for ArgumentWalk::firstWord.
const QStringList &commonValuedOptions();

// The session's folders as the command line names them.
void setFolders(Session &s, const CommonOptions &options);
// Sets the folders, starts the program without windows and opens the company the command line
// names; false when either fails (the databases are closed again when the company could not be
// opened).
bool startCommand(Session &s, const CommonOptions &options);
// Closes the databases at the end of a command; returns the exit status given.
int endCommand(Session &s, int status);

} // namespace cli
