#pragma once
// What "pricelist export" and "pricelist pdf" share: the progress on standard error, the options
// of the price list and their checks, the print settings made from them, the choice of the
// template or report, and the reading of the price list's data.
#include "core/Progress.h"
#include "output/DotNetDataSet.h"
#include "pricelist/PriceListPrint.h"

#include <QCommandLineOption>
#include <QString>
#include <QStringList>

#include <optional>

class Database;
class QCommandLineParser;
struct Session;

namespace cli {

// The working window's message and percentage on standard error, one line per phase.
class StderrProgress : public Progress
{
public:
    void show(const QString &message, bool) override;
    void hide() override;
    void setPercent(int p) override;

private:
    void endLine();
    QString m_message;
    int m_percent = -1;
    bool m_open = false;
};

// A sheet by its ID or its name (any case); 0 when there is none.
qint64 findSheet(Database &db, const QString &given);

// The price-list options of the command line, applied to a request as "Tisk - export ceníku"
// would make them. Without --sheet all sheets; with --group only those groups (by ID). A dealer
// column is a level code or "zakl" (basic sale price), with ":s" for the price with VAT.
// Declared after the common options and the command's own template or report option, so that
// --help lists them in that order.
class PriceListOptions
{
public:
    // withGroupFilter: --group N, which only the PDF takes.
    PriceListOptions(QCommandLineParser &parser, bool withGroupFilter);

    // The one file after the command word ("export", "pdf"); empty when the positional
    // arguments are anything else.
    QString file(const QString &commandWord) const;
    // A wrong combination found without opening anything; empty when there is none.
    QString problem() const;
    // The request's context and settings as the command line chooses them; false with the
    // message in *error (a wrong command line: a sheet, group or level that does not exist).
    bool apply(Session &s, pricelist::PrintRequest &request, QString *error) const;
    // The template or report: the one named, else the user's default of the module (none for a
    // dealer price list), else the standard one for the dealer columns and the groups.
    QString formName(Session &s, const pricelist::PrintRequest &request, int module, const QString &named) const;

private:
    QCommandLineParser &m_parser;
    QCommandLineOption m_sheet;
    std::optional<QCommandLineOption> m_group;
    QCommandLineOption m_dealer;
    QCommandLineOption m_basic;
    QCommandLineOption m_noGroups;
    QCommandLineOption m_groups;
    QCommandLineOption m_noSheetName;
    QCommandLineOption m_title;
};

// The price list's data for the request, with the working window's message; nullopt (said on
// standard error) when nothing could be read.
std::optional<output::DotNetDataSet> loadPriceListData(Session &s, const pricelist::PrintRequest &request, Progress &progress);

} // namespace cli
