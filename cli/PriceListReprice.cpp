/*
 * Runs "pricelist reprice" without windows. All value options are parsed into RepricingSettings,
 * and the VAT-rate filter is read, before the company is opened, so a wrong command line returns 2
 * and changes nothing. Then the sheet, group and price group are resolved in the database, the
 * filter is checked, and the bulk repricing runs over the whole price list. ProgressPrinter shows
 * phases and counts on standard error during the run. When no setting is ticked, the run gets no
 * settings and only recalculates. The result is 0 when the run finishes, 1 when the start fails or
 * the run does not finish, and 2 for a wrong command line or an unknown name.
 */
#include "cli/PriceListReprice.h"
#include "cli/CliSupport.h"

#include "app/startup/Startup.h"
#include "core/Progress.h"
#include "core/Prompter.h"
#include "core/Session.h"
#include "pricelist/Repricing.h"

#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QLocale>

#include <cstdio>

namespace cli {

namespace {


// A number with a decimal point or a decimal comma.
std::optional<double> number(const QString &text)
{
    // The comma is replaced before the C-locale parse, so "1,5" and "1.5" both give 1.5.
    // Surrounding spaces are ignored. A text with both separators, such as "1.234,5", becomes
    // "1.234.5" and is rejected.
    bool ok = false;
    const double v = QLocale::c().toDouble(text.trimmed().replace(QLatin1Char(','), QLatin1Char('.')), &ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}

// "set:VALUE", "add:VALUE" or (when allowed) "mul:VALUE".
std::optional<pricelist::ValueChange> change(const QString &text, bool multiplyAllowed)
{
    // The text is split at the first colon and the action is matched in any case. Example: "ADD:
    // 2,5" gives Increase with 2.5. "mul:1.1" is accepted only when multiplyAllowed; otherwise it
    // fails like an unknown action or an unreadable value.
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return std::nullopt;
    const QString action = text.left(colon).trimmed().toLower();
    const std::optional<double> value = number(text.mid(colon + 1));
    if (!value)
        return std::nullopt;
    pricelist::ValueChange c;
    c.value = *value;
    if (action == QLatin1String("set"))
        c.action = pricelist::ChangeAction::Set;
    else if (action == QLatin1String("add"))
        c.action = pricelist::ChangeAction::Increase;
    else if (action == QLatin1String("mul") && multiplyAllowed)
        c.action = pricelist::ChangeAction::Multiply;
    else
        return std::nullopt;
    return c;
}

// A sheet or a group by its ID or by its name (any case); 0 when there is none.
qint64 findRow(Database &db, const QString &table, const QString &given, qint64 sheet)
{
    bool isId = false;
    // A text that parses as a number is tried only as an ID. With sheet above 0 the ID lookup is
    // restricted to that sheet too, so a group ID from another sheet is not found. Among several
    // name matches the lowest ID wins.
    const qint64 id = given.toLongLong(&isId);
    QString sql = QStringLiteral("SELECT ID FROM %1 WHERE ").arg(table);  // table from a fixed pair
    QVariantMap params;
    if (isId) {
        sql += QStringLiteral("ID = :ID");
        params.insert(QStringLiteral("ID"), id);
    } else {
        sql += QStringLiteral("CZFOLD(Nazev) = CZFOLD(:Nazev)");
        params.insert(QStringLiteral("Nazev"), given);
    }
    if (sheet > 0) {
        sql += QStringLiteral(" AND Sklad = :Sklad");
        params.insert(QStringLiteral("Sklad"), sheet);
    }
    return db.scalar(sql + QStringLiteral(" ORDER BY ID"), params).toLongLong();
}

// Progress on standard error: the phase on its own line, the count a few times a second.
class ProgressPrinter
{
public:
    pricelist::RunFeedback feedback()
    {
        pricelist::RunFeedback f;
        f.checkEvery = 1000;
        // Closes an open count line first, so the phase text starts on its own line.
        f.phase = [this](const QString &text) {
            endLine();
            err(text);
        };
        f.progress = [this](qint64 done, qint64 total) {
            // Nothing is printed while the total is unknown (0 or less), or within 250 ms of the
            // last print unless done has reached total. The first call always prints, because the
            // timer has not started yet. Example: with total 5000, a call with done 5000 always
            // prints and then ends the line.
            if (total <= 0 || (m_timer.isValid() && m_timer.elapsed() < 250 && done < total))
                return;
            m_timer.start();
            std::fprintf(stderr, "\r%lld / %lld", static_cast<long long>(done), static_cast<long long>(total));
            std::fflush(stderr);
            m_open = true;
            if (done >= total)
                endLine();
        };
        return f;
    }
    void endLine()
    {
        // Writes the newline only when a count line is open, so repeated calls add nothing.
        if (m_open)
            std::fprintf(stderr, "\n");
        m_open = false;
    }

private:
    QElapsedTimer m_timer;
    bool m_open = false;
};

} // namespace

bool isPriceListReprice(const QStringList &arguments)
{
    // The program name is skipped, and the word after "pricelist" must be exactly "reprice".
    const qsizetype at = arguments.indexOf(QStringLiteral("pricelist"), 1);
    return at > 0 && arguments.value(at + 1) == QLatin1String("reprice");
}

int priceListReprice(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Přecenění ceníku bez oken: bez filtru všechny položky, jinak jen list, skupina nebo sazba DPH.\n"
        "Bez nastavení se ceny jen přepočtou; s nastavením se nejprve hodnoty nastaví a pak přepočtou.\n"
        "AKCE:HODNOTA je set:HODNOTA (nastavit jednotně), add:HODNOTA (navýšit o) nebo mul:HODNOTA "
        "(vynásobit koef.)."));
    parser.addHelpOption();
    const CommonParserOptions commonOptions(parser);
    // Forwards any option arguments to addOption on this parser, so the declarations below stay
    // short.
    const auto option = [&parser](const auto &...a) { return addOption(parser, a...); };
    const auto sheet = option(QStringLiteral("sheet"), QStringLiteral("Pouze list (ID nebo název)."), QStringLiteral("LIST"));
    const auto group = option(QStringLiteral("group"), QStringLiteral("Pouze skupina (ID, nebo název v listu --sheet)."),
                              QStringLiteral("SKUPINA"));
    const auto rate = option(QStringLiteral("rate"), QStringLiteral("Pouze položky se sazbou DPH (%)."), QStringLiteral("SAZBA"));
    const auto setRate = option(QStringLiteral("set-rate"), QStringLiteral("Nastavit sazbu DPH (%)."), QStringLiteral("SAZBA"));
    const auto purchase = option(QStringLiteral("purchase"), QStringLiteral("Nákupní cena bez DPH: set, add nebo mul."),
                                 QStringLiteral("AKCE:HODNOTA"));
    const auto margin = option(QStringLiteral("margin"), QStringLiteral("Pevná marže (%): set nebo add."), QStringLiteral("AKCE:HODNOTA"));
    const auto discount = option(QStringLiteral("discount"), QStringLiteral("Pevný rabat (%): set nebo add."),
                                 QStringLiteral("AKCE:HODNOTA"));
    const auto price = option(QStringLiteral("price"), QStringLiteral("Základní prodejní cena: set, add nebo mul."),
                              QStringLiteral("AKCE:HODNOTA"));
    const auto priceGroup = option(QStringLiteral("price-group"), QStringLiteral("Cenová skupina (prázdný text ji zruší)."),
                                   QStringLiteral("KOD"));
    const auto rounding = option(QStringLiteral("rounding"), QStringLiteral("Zaokrouhlení: none, crowns nebo tenths."),
                                 QStringLiteral("ZAOK"));
    const auto priceType = option(QStringLiteral("price-type"), QStringLiteral("Typ ceny: net (bez daně) nebo gross (s daní)."),
                                  QStringLiteral("TYP"));
    const auto autoRecalc = option(QStringLiteral("auto-recalc"), QStringLiteral("Automaticky přepočítat: yes nebo no."),
                                   QStringLiteral("ANO"));
    // The default "margin" makes --auto-recalc alone give TypHodnoty 0. --value-type is read only
    // together with --auto-recalc and is ignored otherwise.
    const auto valueType = option(QStringLiteral("value-type"),
                                  QStringLiteral("S --auto-recalc: margin (pevné marže) nebo discount (pevného rabatu)."),
                                  QStringLiteral("TYP"), QStringLiteral("margin"));
    parser.addPositionalArgument(QStringLiteral("pricelist reprice"), QStringLiteral("Přecenění ceníku."));
    parser.process(arguments);

    // The session object exists before the checks, but startCommand runs only after them, so the
    // early usage returns need no endCommand.
    ConsolePrompter prompter;
    SilentProgress progress;
    Session s(prompter, progress);

    const auto usage = [&](const QString &text) {
        err(text);
        return 2;
    };

    // Settings first: a wrong command line changes nothing.
    pricelist::RepricingSettings settings;
    if (parser.isSet(setRate)) {
        const auto v = number(parser.value(setRate));
        if (!v)
            return usage(QStringLiteral("Chybná sazba DPH: ") + parser.value(setRate));
        settings.SazbaDPH = *v;
    }
    // An option that was not given leaves its target empty and counts as success. A given option
    // that cannot be parsed sets the target empty and returns false. Margin and discount pass
    // false, so "mul:" is refused for them.
    const auto changeOf = [&](const QCommandLineOption &o, bool multiply, std::optional<pricelist::ValueChange> &target) {
        if (!parser.isSet(o))
            return true;
        target = change(parser.value(o), multiply);
        return target.has_value();
    };
    if (!changeOf(purchase, true, settings.NakCena))
        return usage(QStringLiteral("Chybná hodnota --purchase: ") + parser.value(purchase));
    if (!changeOf(margin, false, settings.Marze))
        return usage(QStringLiteral("Chybná hodnota --margin: ") + parser.value(margin));
    if (!changeOf(discount, false, settings.Rabat))
        return usage(QStringLiteral("Chybná hodnota --discount: ") + parser.value(discount));
    if (!changeOf(price, true, settings.ProdejniCena))
        return usage(QStringLiteral("Chybná hodnota --price: ") + parser.value(price));
    if (parser.isSet(priceGroup))
        settings.CenSkupina = parser.value(priceGroup).trimmed();
    // The position in the list is stored as Zaok (none 0, crowns 1, tenths 2). The value is
    // lowercased first, so "Crowns" is accepted.
    if (parser.isSet(rounding)) {
        const QStringList names{QStringLiteral("none"), QStringLiteral("crowns"), QStringLiteral("tenths")};
        const qsizetype z = names.indexOf(parser.value(rounding).toLower());
        if (z < 0)
            return usage(QStringLiteral("Chybná hodnota --rounding: ") + parser.value(rounding));
        settings.Zaok = int(z);
    }
    if (parser.isSet(priceType)) {
        const QString t = parser.value(priceType).toLower();
        if (t != QLatin1String("net") && t != QLatin1String("gross"))
            return usage(QStringLiteral("Chybná hodnota --price-type: ") + parser.value(priceType));
        settings.SDPH = t == QLatin1String("gross");
    }
    if (parser.isSet(autoRecalc)) {
        const QString a = parser.value(autoRecalc).toLower();
        const QString t = parser.value(valueType).toLower();
        if ((a != QLatin1String("yes") && a != QLatin1String("no")) || (t != QLatin1String("margin") && t != QLatin1String("discount")))
            return usage(QStringLiteral("Chybná hodnota --auto-recalc nebo --value-type."));
        settings.Prepocitat = a == QLatin1String("yes");
        settings.TypHodnoty = t == QLatin1String("discount") ? 1 : 0;
    }
    // A relative --price (add or mul) is refused together with a price type or a price group. An
    // empty --price-group counts here as well, because it still sets CenSkupina.
    if (settings.ProdejniCena && settings.ProdejniCena->action != pricelist::ChangeAction::Set
        && (settings.SDPH || settings.CenSkupina))
        return usage(QStringLiteral("Se změnou --price o hodnotu nebo koeficientem nelze nastavit --price-type ani --price-group."));
    pricelist::ScopeFilter filter;
    if (parser.isSet(rate)) {
        const auto v = number(parser.value(rate));
        if (!v)
            return usage(QStringLiteral("Chybná sazba DPH: ") + parser.value(rate));
        filter.byRate = true;
        filter.rate = *v;
    }

    // The company is opened only after every check that needs no database has passed.
    if (!startCommand(s, commonOptions.values()))
        return 1;
    const auto finish = [&](int code) { return endCommand(s, code); };

    // The sheet is looked up with no sheet restriction (0). An unknown sheet returns 2 through
    // endCommand.
    if (parser.isSet(sheet)) {
        filter.bySheet = true;
        filter.sheet = findRow(s.company, QStringLiteral("Sklady"), parser.value(sheet), 0);
        if (filter.sheet <= 0) {
            err(QStringLiteral("List ") + parser.value(sheet) + QStringLiteral(" neexistuje."));
            return finish(2);
        }
    }
    if (parser.isSet(group)) {
        filter.byGroup = true;
        // filter.sheet is still 0 without --sheet, so a group name is then matched across all
        // sheets, the lowest ID winning.
        filter.group = findRow(s.company, QStringLiteral("Skupiny"), parser.value(group), filter.sheet);
        if (filter.group <= 0) {
            err(QStringLiteral("Skupina ") + parser.value(group) + QStringLiteral(" neexistuje") +
                (filter.bySheet ? QStringLiteral(" v listu ") + parser.value(sheet) : QString()) + QLatin1Char('.'));
            return finish(2);
        }
        // A group given by its ID names its sheet.
        if (!filter.bySheet) {
            filter.bySheet = true;
            filter.sheet = s.company.scalar(QStringLiteral("SELECT Sklad FROM Skupiny WHERE ID = :ID"),
                                            {{QStringLiteral("ID"), filter.group}}).toLongLong();
        }
    }
    // Example: --group alone sets bySheet through its sheet, so allItems is false. Only with no
    // sheet, no group and no rate does the run cover all items.
    filter.allItems = !filter.bySheet && !filter.byRate;
    // An empty price group is passed on unchanged. Any other code must exist and is replaced by
    // its stored spelling.
    if (settings.CenSkupina && !settings.CenSkupina->isEmpty()) {
        const QVariant code = s.company.scalar(QStringLiteral("SELECT Zkratka FROM CenSkup WHERE CZFOLD(Zkratka) = CZFOLD(:Z) ORDER BY ID"),
                                               {{QStringLiteral("Z"), *settings.CenSkupina}});
        if (!code.isValid()) {
            err(QStringLiteral("Cenová skupina ") + *settings.CenSkupina + QStringLiteral(" neexistuje."));
            return finish(2);
        }
        settings.CenSkupina = code.toString();
    }
    // A non-empty message from checkFilter stops the run with 2 before anything is changed.
    const QString check = pricelist::checkFilter(filter, true);
    if (!check.isEmpty()) {
        err(check);
        return finish(2);
    }

    // The notice is only written to standard error; the run goes on.
    const QString notice = pricelist::otherStationsNotice(s);
    if (!notice.isEmpty())
        err(notice);
    pricelist::RunScope scope;
    scope.kind = pricelist::BulkScope::WholePriceList;
    scope.filter = filter;
    ProgressPrinter printer;
    // When no setting is ticked, nullopt is passed, so the prices are only recalculated.
    const pricelist::BulkRunResult r = pricelist::runRepricing(
        s, scope, settings.anyTicked() ? std::optional<pricelist::RepricingSettings>(settings) : std::nullopt,
        printer.feedback());
    // Closes a count line left open when the run ended before done reached total.
    printer.endLine();
    // The count goes to standard output only for a finished run. Any other outcome returns 1 and
    // prints nothing there.
    if (r.outcome == pricelist::RunOutcome::Finished)
        out(QStringLiteral("Přepočteno položek: %1").arg(r.recalculated));
    return finish(r.outcome == pricelist::RunOutcome::Finished ? 0 : 1);
}

} // namespace cli
