/*
 * Shared plumbing of the command-line commands: printing lines, finding and opening a company by
 * name, declaring the common folder and company options on a QCommandLineParser, and ArgumentWalk,
 * a word-by-word reader for commands whose options depend on the sub-command. startCommand applies
 * the folders, starts the program without windows and opens a named company. endCommand closes the
 * company database and then the global one and passes the exit status through unchanged, so a
 * command can return its result through it.
 */
#include "cli/CliSupport.h"

#include "core/Prompter.h"
#include "core/Session.h"
#include "core/companies/CompanyList.h"
#include "core/db/CompanyDatabase.h"
#include "core/db/ServerConnection.h"
#include "core/fs/Paths.h"

#include <QCommandLineParser>
#include <QDir>

#include <cstdio>

namespace cli {

void out(const QString &line) { std::printf("%s\n", qUtf8Printable(line)); }
void err(const QString &line) { std::fprintf(stderr, "%s\n", qUtf8Printable(line)); }

QString companyNamed(Session &s, const QString &wanted)
{
    // The comparison ignores case and the first matching name wins.
    for (const QString &n : companyDatabaseNames(s))
        if (n.compare(wanted, Qt::CaseInsensitive) == 0)
            // The server keeps the names in lower case; the program names its companies in upper
            // case there, as the company list does (the archives' and Run.ini's names).
            return serverOf(s.global) ? n.toUpper() : n;
    return {};
}

bool openNamedCompany(Session &s, const QString &wanted)
{
    const QString name = companyNamed(s, wanted);
    if (name.isEmpty() || !openCompanyDatabase(s, name)) {
        s.prompter.error(QStringLiteral("Nelze otevřít firmu ") + wanted);
        return false;
    }
    return true;
}

QCommandLineOption addOption(QCommandLineParser &parser, const QString &name, const QString &text,
                             const QString &valueName, const QString &defaultValue)
{
    QCommandLineOption o(name, text, valueName, defaultValue);
    parser.addOption(o);
    return o;
}

CommonParserOptions::CommonParserOptions(QCommandLineParser &parser)
    : m_parser(parser)
    , m_programFolder(addOption(parser, QStringLiteral("program-folder"), QStringLiteral("Složka programu."),
                                QStringLiteral("DIR"), QCoreApplication::applicationDirPath()))
    , m_dataFolder(addOption(parser, QStringLiteral("data-folder"), QStringLiteral("Datová složka."), QStringLiteral("DIR")))
    , m_company(addOption(parser, QStringLiteral("company"), QStringLiteral("Firma (jinak aktuální firma z Run.ini)."),
                          QStringLiteral("NAME")))
{
}

CommonOptions CommonParserOptions::values() const
{
    CommonOptions o;
    o.programFolder = m_parser.value(m_programFolder);
    // Only options actually given fill the optionals; the program folder always has a value
    // through its default.
    if (m_parser.isSet(m_dataFolder))
        o.dataFolder = m_parser.value(m_dataFolder);
    if (m_parser.isSet(m_company))
        o.company = m_parser.value(m_company);
    return o;
}

const QStringList &commonValuedOptions()
{
    static const QStringList valued = {QStringLiteral("--program-folder"), QStringLiteral("--data-folder"),
                                       QStringLiteral("--company")};
    return valued;
}

ArgumentWalk::ArgumentWalk(const QStringList &args, int commandAt, int commandWords)
    : m_args(args), m_commandAt(commandAt), m_commandWords(commandWords)
{
}

int ArgumentWalk::firstWord(const QStringList &args, const QStringList &valued)
{
    for (int i = 0; i < args.size(); ++i) {
        // A valued option also consumes the next word; "--data-folder=X" is not in the list but
        // starts with '-', so it is passed over too. E.g. "--company X import run" gives index 2.
        if (valued.contains(args[i])) {
            ++i;
            continue;
        }
        if (!args[i].startsWith(QLatin1Char('-')))
            return i;
    }
    return -1;
}

bool ArgumentWalk::next()
{
    ++m_index;
    // The command's words are jumped over; with commandAt 1 and commandWords 2 the indexes visited
    // are 0, 3, 4 and on.
    if (m_index >= m_commandAt && m_index < m_commandAt + m_commandWords)
        m_index = m_commandAt + m_commandWords;
    if (m_index >= m_args.size())
        return false;
    m_name = m_args[m_index];
    // Only "--" options are split at '='; a plain word such as "a=b" stays whole. section(1) keeps
    // everything after the first '=', so "--folder=a=b" gives the value "a=b".
    m_hasValue = m_name.startsWith(QLatin1String("--")) && m_name.contains(QLatin1Char('='));
    m_value.clear();
    if (m_hasValue) {
        m_value = m_name.section(QLatin1Char('='), 1);
        m_name = m_name.section(QLatin1Char('='), 0, 0);
    }
    return true;
}

QString ArgumentWalk::value()
{
    if (m_hasValue)
        return m_value;
    // The next word is taken whatever it is, so "--folder --shared" gives "--shared" as the
    // folder.
    if (m_index + 1 < m_args.size())
        return m_args[++m_index];
    // A missing value marks the whole walk as failed; the caller learns it through ok().
    m_ok = false;
    return {};
}

bool ArgumentWalk::takeCommon(CommonOptions &options, bool company)
{
    // An empty folder or company counts as not given.
    const auto given = [](const QString &v) { return v.isEmpty() ? std::nullopt : std::optional<QString>(v); };
    if (m_name == QLatin1String("--program-folder"))
        options.programFolder = value();
    else if (m_name == QLatin1String("--data-folder"))
        options.dataFolder = given(value());
    else if (company && m_name == QLatin1String("--company"))
        options.company = given(value());
    else
        return false;
    return true;
}

void setFolders(Session &s, const CommonOptions &options)
{
    // Relative folders are resolved against the working directory; the data folder is changed only
    // when one was given.
    s.programFolder = Paths::withSlash(QDir(options.programFolder).absolutePath());
    if (options.dataFolder)
        s.dataFolder = Paths::withSlash(QDir(*options.dataFolder).absolutePath());
}

bool startCommand(Session &s, const CommonOptions &options)
{
    setFolders(s, options);
    CliStartupUi ui;
    if (!startProgram(s, ui))
        return false;
    if (options.company && !openNamedCompany(s, *options.company)) {
        // endCommand closes the databases startProgram opened, since the command stops here.
        endCommand(s, 1);
        return false;
    }
    return true;
}

int endCommand(Session &s, int status)
{
    s.company.close();
    s.global.close();
    return status;
}

} // namespace cli
