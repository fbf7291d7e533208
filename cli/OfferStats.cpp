/*
 * Prints offer statistics by month as CSV or JSON. The format and dates are checked before
 * start-up, so a wrong command line returns 2 without opening any database. An optional customer
 * is resolved by IČO in Adresar and must match exactly one row. computeStatistics then fills the
 * months; CSV writes a header of column keys and one line per month, while JSON writes the period,
 * the months, a total row, a summary and the customer when one was chosen. Every path after
 * startCommand ends through endCommand.
 */
#include "cli/OfferStats.h"

#include "cli/CliSupport.h"
#include "core/Prompter.h"
#include "core/Session.h"
#include "offers/OfferStatistics.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlQuery>

#include <algorithm>
#include <cmath>

namespace cli {

using namespace offers;

namespace {

QDate parseDate(const QString &text)
{
    const QString t = text.trimmed();
    // ISO dates are tried first, then day.month.year, where the day and month may have one digit.
    QDate d = QDate::fromString(t, Qt::ISODate);
    if (!d.isValid())
        d = QDate::fromString(t, QStringLiteral("d.M.yyyy"));
    return d;
}

// Numbers for machines: "." as the decimal point, no grouping.
QString csvValue(const StatisticsColumn &c, const QVariant &v)
{
    switch (c.kind) {
    case StatisticsColumn::Month:
        // A month value that is not a date is written as the text it holds.
        return v.userType() == QMetaType::QDate ? v.toDate().toString(QStringLiteral("yyyy-MM")) : v.toString();
    case StatisticsColumn::Count: return QString::number(v.toLongLong());
    case StatisticsColumn::Money: return QString::number(v.toDouble(), 'f', 2);
    // A missing rate gives an empty field rather than 0.
    case StatisticsColumn::Rate: return v.isValid() ? QString::number(v.toDouble(), 'f', 4) : QString();
    }
    return {};
}

QJsonValue jsonValue(const StatisticsColumn &c, const QVariant &v)
{
    switch (c.kind) {
    case StatisticsColumn::Month:
        return v.userType() == QMetaType::QDate ? QJsonValue(v.toDate().toString(QStringLiteral("yyyy-MM"))) : QJsonValue(v.toString());
    case StatisticsColumn::Count: return v.toLongLong();
    // Rounded to cents: 7.125 becomes round(712.5) / 100 = 7.13.
    case StatisticsColumn::Money: return std::round(v.toDouble() * 100) / 100;
    // Rates keep four decimals; a missing one is JSON null.
    case StatisticsColumn::Rate: return v.isValid() ? QJsonValue(std::round(v.toDouble() * 10000) / 10000) : QJsonValue();
    }
    return {};
}

QJsonObject jsonRow(const QList<StatisticsColumn> &columns, const QVariantList &values)
{
    QJsonObject o;
    for (int i = 0; i < columns.size(); ++i)
        o.insert(columns[i].key, jsonValue(columns[i], values.value(i)));
    return o;
}

} // namespace

int offerStats(Session &s, const OfferStatsOptions &o)
{
    const QString usage = QStringLiteral(
        "Použití: kvindal-cli offer stats [--from DATUM] [--to DATUM] [--customer IČO] [--format csv|json]");
    // No format means CSV; the name is compared without regard to case.
    const QString format = o.format.isEmpty() ? QStringLiteral("csv") : o.format.toLower();
    if (format != QLatin1String("csv") && format != QLatin1String("json")) {
        s.prompter.error(QStringLiteral("Neznámý formát \"%1\" (csv nebo json).\n").arg(o.format) + usage);
        return 2;
    }
    const QDate today = QDate::currentDate();
    StatisticsFilter f = defaultStatisticsFilter(today);
    // The period is always a date range, whatever the default filter chose.
    f.period = StatisticsPeriod::Dates;
    f.from = o.from.isEmpty() ? QDate() : parseDate(o.from);
    f.to = o.to.isEmpty() ? QDate() : parseDate(o.to);
    if ((!o.from.isEmpty() && !f.from.isValid()) || (!o.to.isEmpty() && !f.to.isValid())) {
        s.prompter.error(QStringLiteral("Neplatné datum \"%1\" (rrrr-mm-dd nebo d.m.rrrr).\n")
                             .arg(!o.from.isEmpty() && !f.from.isValid() ? o.from : o.to)
                         + usage);
        return 2;
    }
    // With neither date the whole current year is taken; with only --from the range runs to the
    // end of the current year, or ends on --from itself when that lies later; with only --to it
    // starts on the first day of --to's year.
    if (!f.to.isValid())
        f.to = f.from.isValid() ? std::max(f.from, QDate(today.year(), 12, 31)) : QDate(today.year(), 12, 31);
    if (!f.from.isValid())
        f.from = QDate(f.to.year(), 1, 1);
    // Reached only when both dates were given and --to lies before --from.
    if (f.from > f.to) {
        s.prompter.error(QStringLiteral("Datum --from je pozdější než --to."));
        return 2;
    }

    if (!startCommand(s, o.where))
        return 1;
    int result = 0;
    if (!o.customer.isEmpty()) {
        QSqlQuery rows = s.company.query(QStringLiteral("SELECT ID, Nazev FROM Adresar WHERE ICO = :ICO ORDER BY ID"),
                                         {{QStringLiteral("ICO"), o.customer.trimmed()}});
        QList<qint64> ids;
        QString name;
        while (rows.next()) {
            ids << rows.value(0).toLongLong();
            // The name is used only when exactly one row matched, so it is then that row's name.
            name = rows.value(1).toString();
        }
        if (ids.isEmpty()) {
            s.prompter.error(QStringLiteral("V adresáři není firma s IČO ") + o.customer + QLatin1Char('.'));
            result = 1;
        } else if (ids.size() > 1) {
            s.prompter.error(QStringLiteral("IČO %1 má v adresáři %2 firmy; statistika jedné firmy je nejasná.")
                                 .arg(o.customer)
                                 .arg(ids.size()));
            result = 1;
        } else {
            f.customerId = ids.first();
            f.customerName = name;
        }
    }
    if (result == 0) {
        const OfferStatistics st = computeStatistics(s, f);
        // Whether profit is shown decides the columns, and so both the CSV header and the JSON
        // keys.
        const QList<StatisticsColumn> columns = statisticsColumns(st.profitShown);
        if (!st.ok) {
            s.prompter.error(QStringLiteral("Statistiku nabídek se nepodařilo načíst z databáze."));
            result = 1;
        } else if (format == QLatin1String("csv")) {
            QStringList keys;
            for (const StatisticsColumn &c : columns)
                keys << c.key;
            out(keys.join(QLatin1Char(',')));
            for (const MonthFigures &m : st.months) {
                const QVariantList values = statisticsRow(m, st.profitShown);
                QStringList fields;
                for (int i = 0; i < columns.size(); ++i)
                    fields << csvValue(columns[i], values.value(i));
                out(fields.join(QLatin1Char(',')));
            }
        } else {
            QJsonArray months;
            for (const MonthFigures &m : st.months)
                months.append(jsonRow(columns, statisticsRow(m, st.profitShown)));
            QJsonObject total = jsonRow(columns, statisticsTotalRow(st));
            // The total row has no month, so its "mesic" key is dropped.
            total.remove(QStringLiteral("mesic"));
            QJsonObject summary{
                {QStringLiteral("nabidky"), st.summary.count},
                {QStringLiteral("celkem_bez_dph"), std::round(st.summary.net * 100) / 100},
                {QStringLiteral("prumer_bez_dph"), std::round(st.summary.averageNet * 100) / 100},
                {QStringLiteral("uspesnost"),
                 st.summary.acceptanceRate ? QJsonValue(std::round(*st.summary.acceptanceRate * 10000) / 10000) : QJsonValue()},
                {QStringLiteral("prumerna_doba_dny"),
                 st.summary.averageDays ? QJsonValue(std::round(*st.summary.averageDays * 10) / 10) : QJsonValue()},
            };
            if (st.profitShown)
                summary.insert(QStringLiteral("zisk"), std::round(st.summary.profit * 100) / 100);
            QJsonObject doc{{QStringLiteral("od"), f.from.toString(Qt::ISODate)},
                            {QStringLiteral("do"), f.to.toString(Qt::ISODate)},
                            {QStringLiteral("mesice"), months},
                            {QStringLiteral("celkem"), total},
                            {QStringLiteral("souhrn"), summary}};
            // customerId is set above only when the IČO matched exactly one company.
            if (f.customerId > 0)
                doc.insert(QStringLiteral("odberatel"), QJsonObject{{QStringLiteral("ico"), o.customer.trimmed()},
                                                                     {QStringLiteral("nazev"), f.customerName}});
            // trimmed() drops the trailing newline of toJson, since out() adds its own.
            out(QString::fromUtf8(QJsonDocument(doc).toJson(QJsonDocument::Indented)).trimmed());
        }
    }
    // A failed customer lookup or computation still closes the databases, returning 1.
    return endCommand(s, result);
}

} // namespace cli
