/*
 * Implements what the price-list export and PDF commands share. PriceListOptions adds its options
 * to the caller's parser in its constructor and keeps a reference to it, so the parser must
 * outlive it and must have processed the arguments before file, problem, apply or formName read
 * any values. problem() checks only the option values. apply() repeats that check, then resolves
 * sheets, groups and price levels in the company database and fills the request's context and
 * settings. formName then reads what apply set (the dealer flag and groupsShown) to pick the form.
 * StderrProgress keeps one redrawn line per phase on standard error and ends it when a new phase
 * starts or the progress is hidden.
 */
#include "cli/PriceListOptions.h"

#include "cli/CliSupport.h"

#include "core/Session.h"
#include "core/db/Database.h"
#include "core/settings/Settings.h"
#include "output/PriceListTables.h"
#include "output/ReportCatalogue.h"

#include <QCommandLineParser>

#include <cstdio>

namespace cli {

void StderrProgress::show(const QString &message, bool)
{
    // Any percentage line of the previous phase is closed first. Carriage returns and newlines in
    // the message become spaces, so the later "\r" redraw stays on a single line.
    endLine();
    m_message = QString(message).replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    // Resetting to -1 makes the first setPercent of each phase print, even when it reports 0.
    m_percent = -1;
}

void StderrProgress::hide() { endLine(); }

void StderrProgress::setPercent(int p)
{
    // A repeated percentage writes nothing. Otherwise "\r" returns to the line start and the
    // message and new percentage overwrite the previous ones.
    if (p == m_percent)
        return;
    m_percent = p;
    std::fprintf(stderr, "\r%s %d %%", m_message.toLocal8Bit().constData(), p);
    std::fflush(stderr);
    m_open = true;
}

void StderrProgress::endLine()
{
    // The newline is written only when a percentage line is open. A phase without percentages
    // leaves no blank line, and repeated calls add nothing.
    if (m_open)
        std::fprintf(stderr, "\n");
    m_open = false;
}

// A text that parses as a whole number is tried only as an ID, so a sheet whose name is all digits
// cannot be found by name. Names are compared through CZFOLD on both sides. With several matches,
// the lowest Poradi and then the lowest ID wins. A missing row converts to 0.
qint64 findSheet(Database &db, const QString &given)
{
    bool isId = false;
    const qint64 id = given.toLongLong(&isId);
    if (isId)
        return db.scalar(QStringLiteral("SELECT ID FROM Sklady WHERE ID = :ID"), {{QStringLiteral("ID"), id}}).toLongLong();
    return db.scalar(QStringLiteral("SELECT ID FROM Sklady WHERE CZFOLD(Nazev) = CZFOLD(:Nazev) ORDER BY Poradi, ID"),
                     {{QStringLiteral("Nazev"), given}}).toLongLong();
}

// The options are added to the parser in member declaration order, which is the order --help lists
// them. m_group stays empty without withGroupFilter, and apply() then treats the group list as
// empty.
PriceListOptions::PriceListOptions(QCommandLineParser &parser, bool withGroupFilter)
    : m_parser(parser)
    , m_sheet(addOption(parser, QStringLiteral("sheet"), QStringLiteral("List (ID nebo název); lze opakovat."), QStringLiteral("LIST")))
    , m_group(withGroupFilter ? std::optional(addOption(parser, QStringLiteral("group"), QStringLiteral("Skladová skupina (ID); lze opakovat."),
                                                        QStringLiteral("N")))
                              : std::nullopt)
    , m_dealer(addOption(parser, QStringLiteral("dealer"), QStringLiteral("Sloupec dealerského ceníku; lze opakovat."),
                         QStringLiteral("HLADINA[:s]")))
    , m_basic(addOption(parser, QStringLiteral("basic-when-no-level"),
                        QStringLiteral("Kde hladina na položce neexistuje, tisknout základní prodejní cenu.")))
    , m_noGroups(addOption(parser, QStringLiteral("no-groups"), QStringLiteral("Bez skladových skupin.")))
    , m_groups(addOption(parser, QStringLiteral("groups"), QStringLiteral("Se skladovými skupinami.")))
    , m_noSheetName(addOption(parser, QStringLiteral("no-sheet-name"), QStringLiteral("Netisknout název listu.")))
    , m_title(addOption(parser, QStringLiteral("title"), QStringLiteral("Vlastní nadpis ceníku."), QStringLiteral("TEXT")))
{
}

QString PriceListOptions::file(const QString &commandWord) const
{
    // Example: positional "pricelist export a.xlsx" gives at = 1, the file "a.xlsx", and size 3,
    // which is not above at + 2, so the file is returned. With an extra "b.xlsx" the size is 4 and
    // the result is empty. Without the command word, at is -1 and the result is empty as well.
    const QStringList positional = m_parser.positionalArguments();
    const qsizetype at = positional.indexOf(commandWord);
    const QString file = positional.value(at + 1).trimmed();
    return at < 0 || positional.size() > at + 2 ? QString() : file;
}

QString PriceListOptions::problem() const
{
    // Only the option values are looked at here. The dealer-count limit also keeps the column
    // index in apply() inside settings.columns.
    if (m_parser.isSet(m_noGroups) && m_parser.isSet(m_groups))
        return QStringLiteral("Volby --groups a --no-groups nelze použít současně.");
    if (m_parser.values(m_dealer).size() > pricelist::kPrintColumns)
        return QStringLiteral("Dealerský ceník má nejvýše %1 sloupců.").arg(pricelist::kPrintColumns);
    if (m_parser.value(m_title).size() > pricelist::kPrintTitleWidth)
        return QStringLiteral("Nadpis ceníku má nejvýše %1 znaků.").arg(pricelist::kPrintTitleWidth);
    return {};
}

bool PriceListOptions::apply(Session &s, pricelist::PrintRequest &request, QString *error) const
{
    // The request may already be partly filled when a later sheet, group or level fails. The
    // caller must not use it after a false return.
    const auto fail = [&](const QString &text) {
        if (error)
            *error = text;
        return false;
    };
    if (const QString p = problem(); !p.isEmpty())
        return fail(p);
    // The context starts from what the session remembers. --no-groups and --groups override it;
    // problem() has already ruled out giving both.
    request.context = pricelist::PrintContext::remembered(s);
    if (m_parser.isSet(m_noGroups))
        request.context.groupsShown = false;
    if (m_parser.isSet(m_groups))
        request.context.groupsShown = true;

    pricelist::PrintSettings &settings = request.settings;
    // The choice stays All unless at least one --sheet resolves. Repeated sheets are kept once, in
    // the order they were first given.
    settings.sheetChoice = pricelist::SheetChoice::All;
    for (const QString &given : m_parser.values(m_sheet)) {
        const qint64 id = findSheet(s.company, given.trimmed());
        if (id <= 0)
            return fail(QStringLiteral("List ") + given + QStringLiteral(" neexistuje."));
        settings.sheetChoice = pricelist::SheetChoice::Chosen;
        if (!settings.sheets.contains(id))
            settings.sheets.append(id);
    }
    // Groups are accepted only by numeric ID, unlike sheets, and each must exist in Skupiny.
    // Without --group, groupChoice keeps the value the request already had.
    for (const QString &given : m_group ? m_parser.values(*m_group) : QStringList()) {
        bool isId = false;
        const qint64 id = given.trimmed().toLongLong(&isId);
        if (!isId || s.company.scalar(QStringLiteral("SELECT ID FROM Skupiny WHERE ID = :ID"), {{QStringLiteral("ID"), id}}).toLongLong() <= 0)
            return fail(QStringLiteral("Skupina ") + given + QStringLiteral(" neexistuje."));
        settings.groupChoice = pricelist::GroupChoice::Chosen;
        if (!settings.groups.contains(id))
            settings.groups.append(id);
    }
    settings.noSheetName = m_parser.isSet(m_noSheetName);
    // Without --title, ownTitle and its text keep their previous values and are not cleared.
    if (m_parser.isSet(m_title)) {
        settings.ownTitle = true;
        settings.ownTitleText = m_parser.value(m_title);
    }
    const QStringList dealer = m_parser.values(m_dealer);
    settings.dealer = !dealer.isEmpty();
    settings.basicWhenNoLevel = m_parser.isSet(m_basic);
    // dealer.size() is at most kPrintColumns because of problem(), so columns[i] stays in range.
    // Column i follows the i-th --dealer, and columns beyond the given count are left as they
    // were.
    for (int i = 0; i < dealer.size(); ++i) {
        QString code = dealer[i].trimmed();
        pricelist::PrintColumn &col = settings.columns[size_t(i)];
        // The suffix is matched in any case and removed before the lookup. Example: "VO:S" gives
        // sdph true and the code "VO".
        if (code.endsWith(QLatin1String(":s"), Qt::CaseInsensitive)) {
            col.sdph = true;
            code.chop(2);
        }
        // "zakl" maps to the basic sale price without a database lookup.
        if (code.compare(QLatin1String("zakl"), Qt::CaseInsensitive) == 0) {
            col.source = pricelist::kBasicPrice;
            col.heading = col.sdph ? QStringLiteral("Cena s DPH") : QStringLiteral("Cena bez DPH");
            continue;
        }
        // The code is matched case-folded, and the database spelling is stored, so "vo" becomes
        // the stored "VO". The heading "VO s DPH" is then cut to kPrintHeadingWidth characters.
        const QVariant level = s.company.scalar(
            QStringLiteral("SELECT Zkratka FROM CenHlad WHERE CZFOLD(Zkratka) = CZFOLD(:Z) ORDER BY ID"), {{QStringLiteral("Z"), code}});
        if (!level.isValid())
            return fail(QStringLiteral("Cenová hladina ") + code + QStringLiteral(" neexistuje."));
        col.source = level.toString();
        col.heading = (col.source + (col.sdph ? QStringLiteral(" s DPH") : QStringLiteral(" bez DPH"))).left(pricelist::kPrintHeadingWidth);
    }
    return true;
}

QString PriceListOptions::formName(Session &s, const pricelist::PrintRequest &request, int module, const QString &named) const
{
    // Example: no name given, a dealer list with 5 columns and groups shown gives "_CEND6SK". With
    // 4 columns or fewer it gives "_CEND4SK". A non-dealer list first tries the user's stored
    // default. A given or stored name that is not a bare file name falls back to the standard
    // name.
    QString name = named.trimmed();
    if (name.isEmpty() && !request.settings.dealer)
        name = loadUserValue(s, UserStore::Company, output::moduleKeys(module).report).trimmed();
    if (name.isEmpty() || !output::isBareName(name)) {
        const QString sk = request.context.groupsShown ? QStringLiteral("SK") : QString();
        name = !request.settings.dealer ? QStringLiteral("_CEN") + sk
             : m_parser.values(m_dealer).size() <= 4 ? QStringLiteral("_CEND4") + sk
                                                     : QStringLiteral("_CEND6") + sk;
    }
    return name;
}

std::optional<output::DotNetDataSet> loadPriceListData(Session &s, const pricelist::PrintRequest &request, Progress &progress)
{
    // Cancellation is cleared before loading. The inner block limits the progress scope to the
    // loading itself, so it has ended before the failure message is written.
    progress.clearCancel();
    output::DotNetDataSet data(QStringLiteral("ReportDataset"));
    {
        ProgressScope scope(progress, QStringLiteral("Načítám data pro tisk/export"), true);
        data = output::priceListDataSet(s, request, progress);
    }
    // An empty table list is treated as a failed load.
    if (data.tables().isEmpty()) {
        err(QStringLiteral("Data ceníku se nepodařilo načíst."));
        return std::nullopt;
    }
    return data;
}

} // namespace cli
